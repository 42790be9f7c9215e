#pragma once

#include "model/message/Message.h"
#include "xmpp/BlockList.h"
#include "xmpp/SMAcknowledgement.h"
#include "xmpp/SMPacket.h"
#include "xmpp/ServerInfo.h"
#include "xmpp/XMPPStreamClient.h"

#include <QSet>
#include <QTimer>
#include <QXmppIq.h>
#include <QXmppMessage.h>

#include <functional>

class LastSeenExtension;
class MessageExtension;
class MUCExtention;
class PrivacyManagement;
class QXmppDataForm;
class QXmppMessage;
class StreamManagementExtention;

// The messaging client of one account: builds its connection from a chat-server record,
// keeps exactly one outgoing message in flight until the server's stream-management count,
// a receipt or the room's copy shows that it arrived, resends and finally gives it up on
// its own timer, enables carbons and joins the group rooms on every connection. Owned by
// the messaging manager; core thread.
class KelvaniXMPPClient : public XMPPStreamClient
{
    Q_OBJECT

public:
    explicit KelvaniXMPPClient(QObject *parent = nullptr);
    ~KelvaniXMPPClient() override;

    // Stores a usable record and connects with it. False, the stored record and the chat
    // domains unchanged, for a record that is not chat over "tls"/"tls2" or while a
    // connection is being made or up.
    bool connectToChatServer(const ServerInfo &info);
    // Connects with the stored record (the resource follows the current device id).
    bool connectToChatServer();
    // Connection settings of a usable record; false, `configuration` untouched, otherwise.
    static bool configurationFromServerInfo(const ServerInfo &info, QXmppConfiguration *configuration);
    void setServerInfo(const ServerInfo &info);
    ServerInfo serverInfo() const { return m_serverInfo; }

    // Starts sending one message; false while another is in flight. A time-sync message
    // always goes, and the message in flight is dropped without a signal (its sender
    // still holds it).
    bool SendMessage(const Message &message);
    // The message in flight at the last shutdown: sent from the copy it was written from.
    bool sendRestoredMessage(const Message &message);
    // The message in flight; an empty record when none.
    Message messageInFlight() const { return m_lastSentMessage; }
    // Typing notification to a user: "composing" or "paused".
    void sendChatState(const QString &userId, bool composing);
    // Forgets nothing: the room stays known and a later `setRoom` rejoins it.
    void leaveRoom(const QString &groupId);
    // The room addresses the client holds, and those joined.
    QStringList roomJids() const;
    QStringList joinedRoomJids() const;
    // Whether every room joined when the stream came up has answered (joined or refused);
    // false while the stream is down.
    bool roomsSettled() const { return m_roomsSettled; }

    // Asks the server for a user's last activity (by user id).
    void sendLastSeenRequest(const QString &userId);
    // Blocks or unblocks a user (by member id) through the privacy list.
    void blockUser(const QString &userId, bool block);
    // Reads the privacy list again, as after a connection.
    void requestBlockList();
    LastSeenExtension *lastSeenExtension() const { return m_lastSeen; }

    // Who the user talks with, by user id on the chat or bot host: the managers' answer
    // (a contact, a partner the user wrote to, a bot of the user's, a member of one of the
    // user's groups). Nobody until set.
    void setCorrespondentCheck(std::function<bool(const QString &userId)> check);
    // Whether a sender (its address as the server stamped it) may learn that the user is
    // online: the server, the user's own account, one of the client's rooms and the
    // occupants it shows to be users the check names, and those users. Only they have
    // their requests answered and their records' receipt requests granted.
    bool talksWith(const QString &senderJid);

    // Test hook: the resend interval in milliseconds instead of 10000; 0 returns to it.
    void setRetryIntervalOverride(int milliseconds) { m_retryIntervalOverrideMs = milliseconds; }

    // The full address the client signs in as: user "@" domain "/" resource.
    QString fullJid();

    // Streams after which a message whose stanza was written on each, and never
    // acknowledged, is given up: a message the server will not take must not hold the
    // queue and the connection for good.
    static constexpr int StreamsBeforeGivingUp = 3;

signals:
    void delivery(const QString &jid, const QString &id);
    // Every received message record, with the full address it came from.
    void receivedKelvani(const Message &tmp, const QString &senderJid);
    // The message in flight reached the server; carries its final send time.
    void messageSent(const Message &msg);
    void composingStateChanged(const QString &chatId, bool composingState);
    // Relayed from the last-seen extension: seconds since the user's last activity.
    void lastSeen(QString id, int seconds);
    // Relayed from the privacy extension: the server's block list, an accepted edit of it,
    // and a change the account's other clients must learn.
    void receivedBlockList(BlockList list);
    void receivedBlock();
    void sendPrivacySyncMessage();
    // The message in flight was bounced or given up; the client has forgotten it already,
    // so the next one may be sent from a slot of this signal.
    void cancelSendMessage(const Message &msg);
    // A message given up earlier reached the server after all: the server's count reached
    // its stanza, or its echo or its addressee's receipt came. Carries the final send time.
    void givenUpMessageArrived(const Message &msg);
    // A received message could not be stored: it was not acknowledged, and the stream is
    // being ended so that the server keeps it for a later connection.
    void receivedMessageNotKept();
    // Every room joined when the stream came up has answered: the session is whole.
    void roomsSettledChanged(bool settled);

public slots:
    void receivedIq(const QXmppIq &iq);
    void receivedDelivery(const QString &jid, const QString &id);
    // Sends the receipt a record asked for, when its sender is one the user talks with.
    void answerReceiptRequest(const QString &senderJid, const QString &messageId);
    // A text without a record the client reads: kept nowhere, and refused with a message
    // error ("feature-not-implemented") so that the sender's client shows it undelivered.
    // Never to an error, the server, the user's own account, a room (whose text reached
    // every occupant, and which takes an occupant's error as its client's fault) or a
    // sender the user does not talk with, to whom silence is what a user away gives.
    void refuseUnreadableText(const QString &senderJid, const QString &messageId, QXmppMessage::Type type);
    void recievedSMEnable();
    void receivedSMAnswer(uint num);
    void sendSMPacket(const SMPacket &sm);
    void _receivedKelvani(const Message &msg, const QString &senderJid);
    void _cancelSendMessage(const QString &messageID);
    // An error bounce of a message: it cancels the message in flight only when the server
    // or the message's addressee sent it.
    void receivedBounce(const QString &messageID, const QString &senderJid);
    void retrySend();
    void setRooms(const QStringList &jidList);
    void setRoom(const QString &jid);
    void roomConfigReceived(const QXmppDataForm &data);
    void roomJoined();

private slots:
    // A room joined when the stream came up answered, joined or refused.
    void roomAnswered();
    void _connectedSlot();
    // The stream ended: a message whose stanza it carried unacknowledged counts it, and is
    // given up at once when the server ended the stream over a refused stanza.
    void streamEnded();

private:
    void activateCarbon();
    void joinCurrentRooms();
    void setRoomsSettled(bool settled);
    void addRoom(const QString &groupId);
    void sendMessagePacket();
    // Whether the server's last count is its count now: every request was answered, and no
    // stanza was written since the last one.
    bool serverCountIsCurrent() const;
    void lastMessageSent();
    void discardLastMessage();
    void startRetryTimer();
    bool isInFlight(const QString &messageId) const;
    // The bare address the message goes to (its room for a group message).
    QString recipientOf(const Message &sent);
    QString inFlightRecipient() { return recipientOf(m_lastSentMessage); }
    // A copy of the message that only the user's own account or room occupant can have
    // sent.
    bool isOwnEcho(const QString &senderJid, const Message &sent);
    // The addressee of the message: its user, or in its room the user's own occupant.
    bool isFromAddressee(const QString &senderJid, const Message &sent);
    // Remembers the message in flight as given up, with where its stanza stands.
    void rememberGivenUp();
    // A given-up message that `arrived` says reached the server is reported and forgotten.
    void reportGivenUpArrival(const QString &messageId, const std::function<bool(const Message &)> &arrived);
    // Given-up messages whose stanza the server's count `h` reached on this stream.
    void takeLateCount(quint32 h);
    // A domain of the chat server's own (chat, group or bot host).
    static bool isServerDomain(const QString &bareJid);
    void refuseForInFlight(const char *what, const QString &senderJid);
    bool isProto2() const;

    StreamManagementExtention *m_streamManagement = nullptr;
    MessageExtension *m_messages = nullptr;
    MUCExtention *m_rooms = nullptr;
    PrivacyManagement *m_privacy = nullptr;
    LastSeenExtension *m_lastSeen = nullptr;
    Message m_lastSentMessage;
    quint32 m_lastServerCount = 0;
    // The counting epoch the last count was given in, and the stanzas this stream had
    // written when it wrote its last request.
    quint32 m_lastServerCountEpoch = 0;
    quint32 m_outboundAtLastRequest = 0;
    // While the acknowledgement of a message is being reported: a message handed over then
    // follows an answer that showed the server alive.
    bool m_handingOnAfterAcknowledgement = false;
    SMAcknowledgement::CountBefore m_counterBefore;
    bool m_lastPacketIsMessage = false;
    // Requests written on this stream and not answered yet, and of those the ones written
    // before the stanza of the message in flight.
    int m_requestsUnanswered = 0;
    int m_answersBeforeStanza = 0;
    // The server confirmed stream management on the current stream.
    bool m_streamManagementOn = false;
    // The stanza of the message in flight was written on the current stream, and the
    // streams that ended after carrying the message of `m_countedMessageId` unacknowledged.
    bool m_stanzaOnThisStream = false;
    int m_streamsEndedUnacknowledged = 0;
    // The last messages given up, newest last, with the count before their stanza: a
    // stanza that did reach the server is reported when its count, echo or receipt comes.
    struct GivenUp {
        Message message;
        SMAcknowledgement::CountBefore before;
    };
    QList<GivenUp> m_givenUp;
    QString m_countedMessageId;
    QTimer m_retryTimer;
    int m_retryCount = 0;
    int m_retryIntervalOverrideMs = 0;
    QSet<QString> m_roomsToBeAdded;
    // The rooms joined when the stream came up that have not answered yet.
    QSet<QString> m_roomsAwaited;
    bool m_roomsSettled = false;
    Message m_stanzaMessage;
    ServerInfo m_serverInfo;
    std::function<bool(const QString &)> m_correspondents;
};
