/*
 * Follows a growing file of JSON lines and turns its complete lines into messages. readNew appends
 * what the file gained to a buffer, cuts the buffer at line ends and gives each line to parse,
 * which reads the JSON fields and leaves the stanza's XML to readStanza. The offset and the
 * unfinished tail carry over between calls, so the two have to change together.
 */
#include "testserver/ChatServerRecord.h"

#include <QFile>
#include <QJsonDocument>
#include <QXmlStreamReader>

namespace {

const QString kKind = QStringLiteral("kind");
const QString kGroupChatKind = QStringLiteral("groupchat");
const QString kChatKind = QStringLiteral("chat");
const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");
const QString kRoom = QStringLiteral("room");
const QString kTime = QStringLiteral("time");
const QString kStanza = QStringLiteral("stanza");
const QString kSendTime = QStringLiteral("SEND_TIME_IN_GMT");
const QLatin1String kBody("body");
const QLatin1String kLang("xml:lang");
const QLatin1String kId("id");
// A read takes at most this much of the file at once.
constexpr qint64 kReadLimit = 16 * 1024 * 1024;

// The stanza's id and bodies; false when it is no message stanza.
bool readStanza(const QString &text, ChatServerRecord::Message *message)
{
    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("message"))
        return false;
    message->id = xml.attributes().value(kId).toString();
    while (xml.readNextStartElement()) {
        if (xml.name() != kBody) {
            // Moves past the whole child; otherwise the loop would step into it and stop at its
            // end tag, missing later bodies.
            xml.skipCurrentElement();
            continue;
        }
        const QString key = xml.attributes().value(kLang).toString();
        const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        if (key.isEmpty())
            message->body = value;
        else
            message->keys.insert(key, value);
    }
    // The loop also ends on broken XML, with the message partly filled, so the error has to be
    // asked for here.
    return !xml.hasError() && !message->id.isEmpty();
}

} // namespace

qint64 ChatServerRecord::Message::sendTime() const
{
    bool ok = false;
    // A missing or non-numeric stamp leaves ok false, and "0" or "-5" fails the range test; these
    // fall back to the server's time.
    const qint64 stamped = keys.value(kSendTime).toString().toLongLong(&ok);
    return ok && stamped > 0 ? stamped : serverTime;
}

ChatServerRecord::ChatServerRecord(const QString &path)
    : m_path(path)
{
}

bool ChatServerRecord::parse(const QByteArray &line, Message *message)
{
    const QJsonObject entry = QJsonDocument::fromJson(line).object();
    const QString kind = entry.value(kKind).toString();
    if (kind != kChatKind && kind != kGroupChatKind)
        return false;
    message->groupChat = kind == kGroupChatKind;
    message->from = entry.value(kFrom).toString();
    message->to = entry.value(message->groupChat ? kRoom : kTo).toString();
    // A chat stanza without an addressee is the sender's to its own account (a pin or mute
    // record of its own, say).
    if (!message->groupChat && message->to.isEmpty())
        message->to = message->from;
    message->serverTime = qint64(entry.value(kTime).toDouble());
    message->stanza = entry.value(kStanza).toString();
    return !message->from.isEmpty() && !message->to.isEmpty() && readStanza(message->stanza, message);
}

QList<ChatServerRecord::Message> ChatServerRecord::readNew()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A record begun anew (a fresh chat server) is read from its start.
    if (file.size() < m_offset) {
        m_offset = 0;
        // The kept tail belongs to the old file and would spoil the first line of the new one.
        m_partial.clear();
    }
    if (!file.seek(m_offset))
        return {};
    const QByteArray read = file.read(kReadLimit);
    m_offset += read.size();
    m_partial += read;
    QList<Message> messages;
    int start = 0;
    for (int end = m_partial.indexOf('\n'); end >= 0; end = m_partial.indexOf('\n', start)) {
        Message message;
        if (parse(m_partial.mid(start, end - start), &message))
            messages.append(message);
        start = end + 1;
    }
    // The offset already counts the tail, so it must stay buffered: from "aaa\nbb" four bytes go
    // and "bb" waits, and a next read of "b\n" completes "bbb".
    m_partial.remove(0, start);
    return messages;
}
