/*
 * Maps upload session types to their wire words and back through one shared table, so the two
 * directions cannot drift apart.
 */
#include "model/file/UploadSessionType.h"

#include "model/WordTable.h"

namespace {

// The array size is part of the return type, so a new row needs the 2 changed too.
const WordEntry (&words())[2]
{
    static const WordEntry table[] = {
        {UploadSessionType::Normal, QStringLiteral("normal")},
        {UploadSessionType::Static, QStringLiteral("static")},
    };
    return table;
}

} // namespace

namespace UploadSessionType {

QString toString(int type)
{
    return wordOf(words(), type);
}

Type fromString(const QString &word)
{
    return Type(valueOf(words(), word, None));
}

} // namespace UploadSessionType
