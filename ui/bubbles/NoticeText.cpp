#include "bubbles/NoticeText.h"

#include "bubbles/GroupNoticeText.h"

#include "model/message/Message.h"
#include "model/message/MessageMinorType.h"

#include <QCoreApplication>
#include <QHash>

namespace {

const char kContext[] = "NoticeText";

// The changes told in the interface's own words: the texts they carry on the wire are
// English, whatever the reader's language.
const QHash<int, const char *> &ownWords()
{
    static const QHash<int, const char *> words = {
        {MessageMinorType::ChannelChangeMetadata, QT_TRANSLATE_NOOP("NoticeText", "_ChannelEdited")},
    };
    return words;
}

} // namespace

QString noticeText(const Message &message)
{
    const QString groupNotice = groupNoticeText(message);
    if (!groupNotice.isEmpty())
        return groupNotice;
    if (const char *key = ownWords().value(message.minorType(), nullptr))
        return QCoreApplication::translate(kContext, key);
    return message.botText().trimmed();
}
