/*
 * Builds a message's one-line summary from up to two parts. A group notice takes the whole line;
 * otherwise the word for the message's kind comes before its body. The kind is found in one of two
 * tables: by minor type, or by file type once the minor type says the message is a file.
 */
#include "bubbles/MessageUtility.h"

#include "bubbles/GroupNoticeText.h"
#include "files/FileNamingPattern.h"
#include "model/message/FileMessage.h"
#include "model/message/Message.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"

#include <QCoreApplication>

#include <cstddef>

namespace {

// Has to match the context literal in the tables' QT_TRANSLATE_NOOP entries, or the lookups would
// return the keys themselves.
const char kContext[] = "MessageUtility";

struct KindWord {
    int type;
    const char *key;
};

// The kinds with a word of their own, by minor type (a file is worded by its file type).
const KindWord kMinorTypeWords[] = {
    {MessageMinorType::Sticker, QT_TRANSLATE_NOOP("MessageUtility", "_Sticker")},
    {MessageMinorType::Location, QT_TRANSLATE_NOOP("MessageUtility", "_Location")},
    {MessageMinorType::Poll, QT_TRANSLATE_NOOP("MessageUtility", "_MsgMinorType_Poll")},
    {MessageMinorType::Call, QT_TRANSLATE_NOOP("MessageUtility", "_MsgMinorType_Call")},
};

const KindWord kFileTypeWords[] = {
    {MessageFileType::Image, QT_TRANSLATE_NOOP("MessageUtility", "_MsgFileType_Image")},
    {MessageFileType::Video, QT_TRANSLATE_NOOP("MessageUtility", "_MsgFileType_Video")},
    {MessageFileType::Gif, QT_TRANSLATE_NOOP("MessageUtility", "_MsgFileType_Gif")},
    {MessageFileType::PushToTalk, QT_TRANSLATE_NOOP("MessageUtility", "_MsgFileType_PushToTalk")},
    {MessageFileType::Other, QT_TRANSLATE_NOOP("MessageUtility", "_MsgFileType_Other")},
};

// The table's length is deduced from the array, so a new row needs no count to be changed.
template <std::size_t N>
QString wordFor(const KindWord (&table)[N], int type)
{
    for (const KindWord &word : table) {
        if (word.type == type)
            return QCoreApplication::translate(kContext, word.key);
    }
    // A type without a row, such as a plain text, gives an empty word and not an error.
    return QString();
}

} // namespace

QString MessageUtility::getMessageSummary(const Message &message)
{
    // Asked first, so that the body of a group notice never gets into the summary.
    const QString notice = groupNoticeText(message);
    if (!notice.isEmpty())
        return notice;
    // A text "hi  there" becomes " hi there": no word, the fixed space, then the simplified body.
    return kindText(message) + QLatin1Char(' ') + message.messageBody().simplified();
}

QString MessageUtility::kindText(const Message &message)
{
    if (message.minorType() != MessageMinorType::File)
        return wordFor(kMinorTypeWords, message.minorType());
    const FileMessage file(message);
    const QString word = wordFor(kFileTypeWords, file.getFileType());
    // Another file has no picture to go by: its name tells the reader which one it is.
    if (file.getFileType() == MessageFileType::Other)
        return word + QStringLiteral(": ") + FileNamingPattern::shownFileName(file.getFileName());
    return word;
}
