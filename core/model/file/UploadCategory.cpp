/*
 * Maps upload categories to the file server's words and back through one shared table, so both
 * directions agree.
 */
#include "model/file/UploadCategory.h"

#include "model/WordTable.h"

namespace {

const WordEntry (&words())[4]
{
    static const WordEntry table[] = {
        {UploadCategory::Private, QStringLiteral("private")},
        {UploadCategory::Group, QStringLiteral("group")},
        {UploadCategory::Channel, QStringLiteral("channel")},
        {UploadCategory::Avatar, QStringLiteral("avatar")},
    };
    return table;
}

} // namespace

namespace UploadCategory {

QString toString(int type)
{
    return wordOf(words(), type);
}

Type fromString(const QString &word)
{
    // None has no row and serves as the fallback value, so an unknown word gives None.
    return Type(valueOf(words(), word, None));
}

} // namespace UploadCategory
