#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// The chat server's record of the messages it routed, as the local stack's prosody writes it
// (one JSON line per message: "kind" "chat" or "groupchat", the bare "from", "to" or
// "room", the server's "time" and the "stanza"), read on from where the last read ended. A
// line still being written waits for its end; a line that is no such record is skipped.
// Owned by the test server's main; its thread.
class ChatServerRecord
{
public:
    // One routed message, read from its stanza: its addresses (bare), its id, its unkeyed
    // body and its keyed bodies ("MAJOR_TYPE", "SEND_TIME_IN_GMT" ...), and the stanza.
    struct Message {
        bool groupChat = false;
        QString from;
        QString to;      // the addressee, or the room
        QString id;
        QString body;
        QJsonObject keys;
        qint64 serverTime = 0;
        QString stanza;

        // The time the sender stamped, else the server's.
        qint64 sendTime() const;
    };

    explicit ChatServerRecord(const QString &path);

    // The messages written since the last call, in the order the server routed them.
    QList<Message> readNew();
    // A message as the record names it; false for a line that is not one.
    static bool parse(const QByteArray &line, Message *message);

private:
    QString m_path;
    qint64 m_offset = 0;
    QByteArray m_partial;
};
