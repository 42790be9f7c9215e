#pragma once

#include "managers/StoredManager.h"
#include "managers/messaging/DateTimeCalibrator.h"
#include "managers/messaging/OutgoingMessageQueue.h"
#include "model/message/Message.h"
#include "runtime/InPlaceRecord.h"
#include "xmpp/KelvaniXMPPClient.h"
#include "xmpp/XMPPConnectionHandler.h"

#include <QTimer>
#include <QXmppClient.h>
#include <QXmppLogger.h>
#include <QXmppMessage.h>

#include <optional>

class ServerInfo;

// The messaging manager: turns the "Salam" reply into a chat connection and keeps the
// chosen chat-server record in "xmppManagerDBname", sends every outgoing message through a
// stored queue one at a time, measures the server-time offset on every connection, and
// reports what the client receives and how each message ended. While the device cannot
// store (a full disk) nothing is sent, an acknowledged message is never sent again, and
// after an incoming message that could not be kept the connection waits. Created and
// owned by the central manager; core thread, like its client, connection handler and
// calibrator.
class XMPPManager : public StoredManager
{
    Q_OBJECT

public:
    explicit XMPPManager(QObject *parent = nullptr);
    ~XMPPManager() override;

    // Connects with the stored chat-server record; false when there is none to use.
    bool connectToServerUsingCredentials();
    // Connects with the stored record, or asks for "Salam" when that is not possible.
    void connectOrStartSalam();
    void setSalamAuthValue(const QString &value);
    void setSalamEncMethod(const QString &value);
    // The chat session as the user is shown it (`XMPPConnectionHandler::sessionState`).
    QXmppClient::State clientState() const;
    // Stops the chat connection for the rest of the run.
    void stopChatConnection();

    // Completes the message (own user id, an id when it has none, the server-corrected
    // send time), queues it and sends it when its turn comes. Returns the completed
    // message; `queued` (when given) tells whether the queue took it. A message that
    // cannot be stored is reported through `messageSendFailed`.
    Message sendMessage(const Message &message, bool *queued = nullptr);
    void sendChatState(const QString &chatId, QXmppMessage::State state);
    // Tells the user's other devices to read the block list again.
    void sendPrivacySyncMessage();
    // Adds the user (by member id) to the server's block list, or takes it off; an empty id
    // changes nothing.
    void blockUser(const QString &userId, bool block);
    // Reads the server's block list again (another client of the account changed it).
    void requestBlockList();
    // Asks for a user's last activity; an empty id asks nothing.
    void requestLastSeen(const QString &userId);

    // The ids waiting in the queue, oldest first, and the current message's id.
    QStringList queuedMessageIds() const { return m_queue.readQueue(); }
    QString currentMessageId() const;
    // Whether sending waits for the device's store to take writes again.
    bool isWaitingForStore() const { return m_storeUnwritable || m_unrecorded.has_value(); }
    // Keeps a text of the user's that its chat's store could not take (a full disk), as
    // shown (waiting or failed; a later call for the same id replaces it): in a record whose
    // room was taken at start, so that it is still there after a restart. False when it does
    // not fit. Each is handed out again by `releaseKeptMessages`.
    bool keepUnstoredMessage(const Message &message);
    // Hands every kept text out through `keptMessageToStore`, oldest first; those stored (no
    // write failed meanwhile) are no longer kept. Called once the managers have loaded, when
    // the store takes writes again before anything leaves, and before a new text or an
    // outcome reaches a chat, so that each goes in where it was typed.
    void releaseKeptMessages();
    bool isKept(const QString &messageId) const;
    // The room of the kept texts' record, in bytes.
    static constexpr int KeptFailedBytes = 256 * 1024;

    // How often a waiting queue tries the store again, in milliseconds: at first, and at the
    // longest after each failed try doubled the wait.
    static constexpr int StoreRetryMs = 1000;
    static constexpr int MaxStoreRetryMs = 16000;

    KelvaniXMPPClient &chatClient() { return m_client; }
    XMPPConnectionHandler &connectionHandler() { return m_handler; }
    DateTimeCalibrator &calibrator() { return m_calibrator; }

signals:
    // A message from the chat server (the time-sync echo excepted).
    void incommingMessage(Message msg);
    // The server acknowledged the message (SEEN receipts are not reported). It stays queued
    // until the report has been stored (reported again until it can be): a process ended
    // before that reports it again at its next start, without sending it again.
    void messageSent(Message msg);
    // The message was given up, or could not even be queued. One given up whose stanza did
    // reach the server is reported through `messageSent` when that is learnt.
    void messageSendFailed(Message msg);
    // A text of the user's that could not be stored then: it belongs in its chat now, in
    // the state it carries.
    void keptMessageToStore(Message msg);
    // The block or unblock last asked for is in force on the server.
    void userBlocked();
    // The server's block list, after every reading.
    void receivedBlockList(BlockList list);
    // The chat connection is up; the server-corrected time of the connection.
    void xmppChatClientConnected(qlonglong time);
    void chatServerStateChanged(QXmppClient::State state);
    void composingStateChanged(QString chatId, bool composingState);

public slots:
    void startLoading() override;
    void knockStart() override;
    void removeAllDbs() override;
    void processReply(ApiProcedure::Type procedure, QJsonObject replyObject) override;
    void result(ApiProcedure::Type pro, int resultCode) override;
    // Asks the web API for the chat servers and the credentials.
    void startSalam();
    // The web API took a new device id: the connection comes back under the new resource.
    void newDeviceIdSet();
    void sendMessageSLOT(Message msg);
    void setXmppRooms(QStringList jidList);
    void setXmppRoom(QString jid);
    void removeXmppRoom(QString jid);
    void receivedBlock();

private slots:
    void chatClientConnected();
    void chatClientDisconnected();
    void newMessage(const Message &msg, const QString &senderJid);
    void messageSentSLOT(const Message &msg);
    void cancelMessageSLOT(const Message &msg);
    // A message shown failed reached its addressee after all: it is reported sent.
    void givenUpMessageArrived(const Message &msg);
    void sendCurrentMessageOrQueue();
    void retryStore();
    void receivedMessageNotKept();
    void timeOffsetChanged(qlonglong offset);
    bool sendTimeSyncMessage();
    void logMessage(QXmppLogger::MessageType type, const QString &text);

private:
    // A block-list notice from another client of the account; false for any other message.
    bool takePrivacyNotice(const Message &msg, const QString &senderJid);
    // Own user id, an id when it has none, the send time (the clock looked at first).
    void completeMessage(Message &message);
    bool posesAsOwnAccount(const Message &msg, const QString &senderJid);
    bool addToQueue(const Message &message);
    void sendQueue();
    // The message in flight was acknowledged or given up: reported, then taken out of the
    // queue; what the store could not record yet waits in `m_unrecorded`.
    void settle(const Message &msg, bool acknowledged);
    // Reports and records the waiting outcome; true when none is left.
    bool recordOutcome();
    // Whether the store takes writes; when not, sending waits and the store is tried again.
    bool storeTakesWrites();
    void waitForStore();
    // The mark that the message was acknowledged, written in place before anything else.
    void markAcknowledged(const Message &msg);
    // Whether the mark names the message; its acknowledged send time then in `sendTime`.
    bool isMarkedAcknowledged(const QString &id, qint64 *sendTime) const;
    void restoreMessageInFlight();
    void loadKeptMessages();
    bool writeKeptMessages(const QList<Message> &kept);
    void initTimeOffset();
    void setupLogger();
    void initializeClients(const QJsonObject &reply);
    void decryptChatServerPassword(ServerInfo &info) const;

    // Before the client, which writes to it until its last moment.
    QXmppLogger m_xmppLog;
    KelvaniXMPPClient m_client;
    XMPPConnectionHandler m_handler;
    DateTimeCalibrator m_calibrator;
    OutgoingMessageQueue m_queue;
    qint64 m_lastConnectionTime = 0;
    bool m_deviceChangePending = false;
    // A message that was acknowledged (or given up) and whose outcome is being reported or
    // could not be recorded yet: nothing is sent meanwhile, and it is never sent again.
    struct Outcome {
        Message message;
        bool acknowledged = false;
        bool reported = false;
    };
    std::optional<Outcome> m_unrecorded;
    // A write of the store failed: nothing is sent until one succeeds.
    bool m_storeUnwritable = false;
    QTimer m_storeRetry;
    int m_storeRetryMs = StoreRetryMs;
    std::optional<InPlaceRecord> m_acknowledgedMark;
    std::optional<InPlaceRecord> m_keptFailed;
    QList<Message> m_kept;
    QString m_salamAuthValue;
    QString m_salamEncMethod;
};
