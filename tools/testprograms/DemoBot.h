#pragma once

#include "AnsweredMessages.h"

#include "xmpp/KelvaniXMPPClient.h"

#include <QJsonObject>
#include <QObject>

class Message;
class ServerInfo;

// The local stack's demo bot: its own account on the chat server's bot host, which
// answers a start with its start text and keyboard, and each key pressed (or text written)
// with the data file's answer to that command and the keyboard again; each message once,
// also one the server hands again after a restart. Reads what users
// write itself; the messaging client only carries the stanzas. Lives in the answering
// peer's process; its thread.
class DemoBot : public QObject
{
    Q_OBJECT

public:
    // `bot` is the data file's bot ("id", "keyboard", "answers"); `account` its chat-server
    // record; what it answered is kept in `answeredFile`.
    DemoBot(const QJsonObject &bot, const ServerInfo &account, const QString &answeredFile, QObject *parent = nullptr);

    // Connects the bot's account; false when the record cannot be used. Connect it before
    // the peer's own account: a client names the process's chat domain as it connects.
    bool connectToServer();

signals:
    // The bot answered a user: for the launcher's log.
    void answered(const QString &user, const QString &command);

private:
    void received(const Message &message, const QString &senderJid);
    // Sends `text` with the keyboard to the user, stamped after `askedTime`.
    void answer(const QString &userAddress, const QString &text, qint64 askedTime);
    QString answerTo(const QString &command, const QString &text) const;

    KelvaniXMPPClient m_client;
    QJsonObject m_bot;
    QByteArray m_keyboard;
    QString m_id;
    AnsweredMessages m_answered;
};
