#pragma once

#include <QSet>
#include <QString>

// The ids of the messages one of the stack's answering programs (the peer, a demo bot) has
// answered, kept in a file of its own, so that a message the chat server delivers again
// after a restart (an unacknowledged one, an offline one) is not answered twice. The file
// holds one id a line and grows by one line an answer. Its program's thread.
class AnsweredMessages
{
public:
    // Reads the ids `path` holds (none when it is missing).
    explicit AnsweredMessages(const QString &path);

    bool contains(const QString &messageId) const { return m_ids.contains(messageId); }
    // Notes the message as answered; false when it could not be written down.
    bool add(const QString &messageId);

private:
    QString m_path;
    QSet<QString> m_ids;
};
