#pragma once

#include "model/message/Message.h"

#include <QXmppClientExtension.h>
#include <QXmppMessage.h>

// Turns each received message stanza into one event: a `Message` record (carbon copies
// unwrapped), a typing-state change, the cancellation of a message the server bounced, a
// delivery receipt, or a text the client cannot read. Answers nothing itself: it reports
// receipt requests and unreadable texts, and the messaging client decides. Installed after
// the stream-management extension; core thread.
class MessageExtension : public QXmppClientExtension
{
    Q_OBJECT

public:
    MessageExtension() = default;

    // Takes "message" elements that give a record, a typing state, a bounce (error 404 or
    // 406), a receipt, a forged carbon (dropped) or a text without a record; others go on to
    // the next extensions. A room's record is authored by the member the room vouches for,
    // and dropped without one.
    bool handleStanza(const QDomElement &element) override;

signals:
    // `senderJid` is the stanza's sender as the server stamped it (of the forwarded
    // message, for a carbon copy).
    void receivedKelvaniMessage(const Message &rcv, const QString &senderJid);
    void receivedKelvaniChangeComposingState(const QString &chatId, bool composingState);
    // A bounce of the message `messageID`, from `senderJid` as the server stamped it.
    void cancelSendMessage(const QString &messageID, const QString &senderJid);
    // A delivery receipt for the message `messageId`, from `senderJid` as the server stamped
    // it.
    void receivedKelvaniDelivery(const QString &senderJid, const QString &messageId);
    // A one-to-one record taken (no copy of another device's) asks for a receipt; reported
    // before the record itself.
    void receiptRequested(const QString &senderJid, const QString &messageId);
    // A message the server addressed to the user (no copy of another device's, no error)
    // carrying a text but no record the client reads, as a client of another make writes
    // it; nothing of it is kept.
    void receivedUnreadableText(const QString &senderJid, const QString &messageId, QXmppMessage::Type type);

private:
    // Whether the stanza holds a body with text in it and no record of the service's.
    static bool carriesText(const QDomElement &element);
    // The bare address the client's rooms vouch for behind an occupant; empty when none.
    QString roomMemberAddress(const QString &occupantJid);
};
