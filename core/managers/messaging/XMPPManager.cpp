#include "managers/messaging/XMPPManager.h"

#include "managers/messaging/MessagingKeys.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "platform/Logger.h"
#include "runtime/Base64.h"
#include "runtime/CryptoHelper.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"
#include "runtime/StorageHealth.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "xmpp/ServerInfo.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QXmppUtils.h>
#include <QtEndian>

#include <algorithm>

namespace {

const QString kXmppLogFile = QStringLiteral("/xmppLog.log");
// The acknowledged mark: the SHA-256 of the message id and its send time (8 bytes, big
// endian), in a file of this size.
constexpr int kAcknowledgedMarkBytes = 64;
constexpr int kDigestBytes = 32;

QByteArray idDigest(const QString &id)
{
    return QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256);
}

struct LogPrefix {
    QXmppLogger::MessageType type;
    const char *prefix;
};

const LogPrefix kLogPrefixes[] = {
    {QXmppLogger::DebugMessage, "XMPPManager | XMPP LOG: "},
    {QXmppLogger::InformationMessage, "XMPPManager | XMPP LOG: "},
    {QXmppLogger::WarningMessage, "XMPPManager | XMPP LOG WARNING: "},
    {QXmppLogger::ReceivedMessage, "XMPPManager | XMPP LOG RECV: "},
    {QXmppLogger::SentMessage, "XMPPManager | XMPP LOG SENT: "},
};

bool isSeenReceipt(const Message &message)
{
    return message.majorType() == MessageMajorType::ControlMessage && message.minorType() == MessageMinorType::Seen;
}

// Stanzas carry the users' messages: the log keeps only the opening tag (kind, id,
// addresses), never a body.
QString withoutContent(const QString &stanza)
{
    const int end = stanza.indexOf(QLatin1Char('>'));
    return end < 0 ? stanza : stanza.left(end + 1);
}

} // namespace

XMPPManager::XMPPManager(QObject *parent)
    : StoredManager(MessagingKeys::DatabaseName, parent)
    , m_queue(database())
{
    qRegisterMetaType<BlockList>("BlockList");
    connect(&m_calibrator, &DateTimeCalibrator::timeOffsetChanged, this, &XMPPManager::timeOffsetChanged);
    connect(&m_calibrator, &DateTimeCalibrator::needSyncAgain, this, &XMPPManager::sendTimeSyncMessage);
    connect(&m_calibrator, &DateTimeCalibrator::calibrationEnded, this, &XMPPManager::sendCurrentMessageOrQueue);

    connect(&m_handler, &XMPPConnectionHandler::connected, this, &XMPPManager::chatClientConnected);
    connect(&m_handler, &XMPPConnectionHandler::disconnected, this, &XMPPManager::chatClientDisconnected);
    connect(&m_handler, &XMPPConnectionHandler::disconnected, &m_calibrator, &DateTimeCalibrator::chatClientDisconnected);
    connect(&m_handler, &XMPPConnectionHandler::startSalam, this, &XMPPManager::startSalam);
    connect(&m_handler, &XMPPConnectionHandler::stateChanged, this, &XMPPManager::chatServerStateChanged);
    m_handler.setChatClient(&m_client);

    connect(&m_client, &KelvaniXMPPClient::receivedKelvani, this, &XMPPManager::newMessage);
    connect(&m_client, &KelvaniXMPPClient::messageSent, this, &XMPPManager::messageSentSLOT);
    connect(&m_client, &KelvaniXMPPClient::cancelSendMessage, this, &XMPPManager::cancelMessageSLOT);
    connect(&m_client, &KelvaniXMPPClient::givenUpMessageArrived, this, &XMPPManager::givenUpMessageArrived);
    connect(&m_client, &KelvaniXMPPClient::composingStateChanged, this, &XMPPManager::composingStateChanged);
    connect(&m_client, &KelvaniXMPPClient::receivedBlock, this, &XMPPManager::receivedBlock);
    connect(&m_client, &KelvaniXMPPClient::receivedBlockList, this, &XMPPManager::receivedBlockList);
    connect(&m_client, &KelvaniXMPPClient::sendPrivacySyncMessage, this, &XMPPManager::sendPrivacySyncMessage);
    connect(&m_client, &KelvaniXMPPClient::receivedMessageNotKept, this, &XMPPManager::receivedMessageNotKept);

    m_storeRetry.setSingleShot(true);
    connect(&m_storeRetry, &QTimer::timeout, this, &XMPPManager::retryStore);
}

XMPPManager::~XMPPManager()
{
    // The client outlives nothing it reports to: its signals stop before the members go.
    disconnect(&m_client, nullptr, this, nullptr);
    disconnect(&m_handler, nullptr, this, nullptr);
    disconnect(&m_calibrator, nullptr, this, nullptr);
}

// ---- Loading, reset, logout ----

void XMPPManager::startLoading()
{
    openDatabase();
    m_acknowledgedMark.emplace(DataBase::databasePath(databaseName(), true) + MessagingKeys::AcknowledgedMarkSuffix,
                               kAcknowledgedMarkBytes);
    // Its space is taken now, while there may be some: it is written on a full disk too.
    if (!m_acknowledgedMark->reserve())
        KLOG(Logger::Warning, QStringLiteral("the acknowledged mark could not be made"));
    m_keptFailed.emplace(DataBase::databasePath(databaseName(), true) + MessagingKeys::KeptFailedSuffix,
                         KeptFailedBytes);
    loadKeptMessages();
    m_queue.reload();
    // A process ended between storing a message and listing it (or by an older order of
    // the writes) left a record nothing names: it would stay "not sent" for good.
    m_queue.requeueUnlisted();
    initTimeOffset();
    m_calibrator.watchClock();
    setupLogger();
    restoreMessageInFlight();
    emit loadingFinished();
}

void XMPPManager::setupLogger()
{
    m_xmppLog.setLoggingType(QXmppLogger::SignalLogging);
    m_xmppLog.setMessageTypes(QXmppLogger::AnyMessage);
    m_xmppLog.setLogFilePath(DataBase::dataFolder() + kXmppLogFile);
    connect(&m_xmppLog, &QXmppLogger::message, this, &XMPPManager::logMessage, Qt::UniqueConnection);
    m_client.setLogger(&m_xmppLog);
}

void XMPPManager::logMessage(QXmppLogger::MessageType type, const QString &text)
{
    for (const LogPrefix &entry : kLogPrefixes) {
        if (entry.type != type)
            continue;
        const bool stanza = type == QXmppLogger::ReceivedMessage || type == QXmppLogger::SentMessage;
        KLOG(Logger::Debug, QLatin1String(entry.prefix) + (stanza ? withoutContent(text) : text));
        return;
    }
}

void XMPPManager::knockStart()
{
    stopChatConnection();
    StoredManager::knockStart();
}

void XMPPManager::removeAllDbs()
{
    m_queue.forget();
    m_unrecorded.reset();
    m_storeUnwritable = false;
    m_storeRetry.stop();
    if (m_acknowledgedMark)
        m_acknowledgedMark->remove();
    m_kept.clear();
    if (m_keptFailed)
        m_keptFailed->remove();
    StoredManager::removeAllDbs();
}

// ---- Credentials and connection ----

void XMPPManager::setSalamAuthValue(const QString &value)
{
    m_salamAuthValue = value;
}

void XMPPManager::setSalamEncMethod(const QString &value)
{
    m_salamEncMethod = value;
}

void XMPPManager::startSalam()
{
    emit start(ApiProcedure::Salam);
}

void XMPPManager::connectOrStartSalam()
{
    if (!connectToServerUsingCredentials())
        startSalam();
}

bool XMPPManager::connectToServerUsingCredentials()
{
    KLOG(Logger::Debug, QStringLiteral("device change pending: %1")
                                .arg(m_deviceChangePending));
    QJsonObject stored;
    ServerInfo info;
    if (!database().getJsonObject(MessagingKeys::ChatServerConfig, stored) || !info.fromDBJson(stored))
        return false;
    // Stored after decryption: the password is used as it stands.
    return m_handler.connectToServerUsingInfo(info);
}

void XMPPManager::processReply(ApiProcedure::Type procedure, QJsonObject replyObject)
{
    if (procedure == ApiProcedure::DeactivateUser) {
        if (m_client.state() != QXmppClient::DisconnectedState)
            m_client.disconnectFromServer();
        return;
    }
    if (procedure == ApiProcedure::Salam)
        initializeClients(replyObject);
}

void XMPPManager::result(ApiProcedure::Type pro, int resultCode)
{
    // A failed greeting is asked for again after a back-off rather than left a dead end.
    if (pro == ApiProcedure::Salam && resultCode != ApiResultCode::Success)
        m_handler.salamFailed();
}

void XMPPManager::initializeClients(const QJsonObject &reply)
{
    if (!reply.contains(ApiKeys::Servers)) {
        KLOG(Logger::Debug, QStringLiteral("SALAM does not contain servers"));
        return;
    }
    const QJsonArray servers = reply.value(ApiKeys::Servers).toArray();
    for (const QJsonValue &entry : servers) {
        ServerInfo info;
        if (!info.fromJson(entry.toObject()))
            continue;
        decryptChatServerPassword(info);
        if (!m_handler.connectToServerUsingInfo(info))
            continue;
        if (!database().putJsonObject(MessagingKeys::ChatServerConfig, info.toDBJson()))
            KLOG(Logger::Warning, QStringLiteral("the chat-server record was not stored"));
        return;
    }
    KLOG(Logger::Warning, QStringLiteral("no usable chat server in the Salam reply"));
    // Nothing to connect with: the greeting is asked for again later, unless a
    // connection is being made or up already.
    if (m_client.state() == QXmppClient::DisconnectedState)
        m_handler.salamFailed();
}

void XMPPManager::decryptChatServerPassword(ServerInfo &info) const
{
    if (info.encryptionMode() != EncryptionMode::Encrypted) {
        KLOG(Logger::Debug, QStringLiteral("is not EncryptionMode::Encrypted"));
        return;
    }
    const QByteArray cipherText = Base64::decode(info.password().toUtf8());
    const QByteArray iv = Base64::decode(info.iv().toUtf8());
    QByteArray plain = CryptoHelper::decryptString(cipherText, m_salamAuthValue.toUtf8(), iv, m_salamEncMethod);
    const int zero = plain.indexOf('\0');
    if (zero >= 0)
        plain.truncate(zero);
    // An empty result leaves the record incomplete, and the next server is tried.
    info.setPassword(QString::fromUtf8(plain));
}

QXmppClient::State XMPPManager::clientState() const
{
    return m_handler.sessionState();
}

void XMPPManager::stopChatConnection()
{
    m_handler.disconnectAndStop();
}

void XMPPManager::newDeviceIdSet()
{
    // The resource follows the device id: the connection is made again under the new one.
    m_deviceChangePending = true;
    m_handler.reconnectWithNewResource();
}

void XMPPManager::chatClientConnected()
{
    m_deviceChangePending = false;
    if (!sendTimeSyncMessage())
        sendCurrentMessageOrQueue();
    m_lastConnectionTime = ServerTime::currentMSecsSinceEpoch();
    emit xmppChatClientConnected(m_lastConnectionTime);
    database().putString(MessagingKeys::LastTimeConnected, QString::number(m_lastConnectionTime));
}

void XMPPManager::chatClientDisconnected()
{
    // The queue and the message in flight stay as stored.
}

// ---- Rooms, chat states, block list ----

void XMPPManager::setXmppRooms(QStringList jidList)
{
    m_client.setRooms(jidList);
}

void XMPPManager::setXmppRoom(QString jid)
{
    m_client.setRoom(jid);
}

void XMPPManager::removeXmppRoom(QString jid)
{
    m_client.leaveRoom(jid);
}

void XMPPManager::sendChatState(const QString &chatId, QXmppMessage::State state)
{
    m_client.sendChatState(chatId, state == QXmppMessage::Composing);
}

void XMPPManager::sendPrivacySyncMessage()
{
    Message notice;
    notice.setFrom(Globals::userName());
    notice.setMajorType(MessageMajorType::ControlMessage);
    notice.setMinorType(MessageMinorType::Privacy);
    notice.generateMessageId();
    sendMessage(notice);
}

void XMPPManager::receivedBlock()
{
    // The account's other clients are told by the block list itself, which knows every
    // change of the server's list, this one included.
    emit userBlocked();
}

void XMPPManager::blockUser(const QString &userId, bool block)
{
    // An empty id would name the account itself in the list.
    if (userId.isEmpty()) {
        KLOG(Logger::Warning, QStringLiteral("refused a block request without a user"));
        return;
    }
    m_client.blockUser(userId, block);
}

void XMPPManager::requestBlockList()
{
    m_client.requestBlockList();
}

void XMPPManager::requestLastSeen(const QString &userId)
{
    if (!userId.isEmpty())
        m_client.sendLastSeenRequest(userId);
}

bool XMPPManager::takePrivacyNotice(const Message &msg, const QString &senderJid)
{
    if (msg.majorType() != MessageMajorType::ControlMessage || msg.minorType() != MessageMinorType::Privacy)
        return false;
    // Only the account's own clients speak of its block list; from anyone else the notice
    // is dropped rather than let a stranger make the client read the list on demand.
    const QString ownBareJid = m_client.configuration().jidBare();
    if (QXmppUtils::jidToBareJid(senderJid).compare(ownBareJid, Qt::CaseInsensitive) == 0)
        requestBlockList();
    else
        KLOG(Logger::Warning, QStringLiteral("refused a block-list notice from ") + senderJid);
    return true;
}

// ---- The outgoing queue ----

QString XMPPManager::currentMessageId() const
{
    return m_queue.currentMessageId();
}

void XMPPManager::completeMessage(Message &message)
{
    message.setUserId(Globals::userName());
    if (message.messageId().isEmpty())
        message.generateMessageId();
    m_calibrator.checkClock();
    message.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
}

Message XMPPManager::sendMessage(const Message &message, bool *queued)
{
    Message completed = message;
    completeMessage(completed);
    if (queued)
        *queued = false;
    if (completed.isTimeSyncMessage()) {
        m_client.SendMessage(completed);
        return completed;
    }
    if (!addToQueue(completed)) {
        KLOG(Logger::Warning, QStringLiteral("could not queue ") + completed.messageId());
        emit messageSendFailed(completed);
        // Tried again until it takes writes: the full state ends with the first that does.
        if (StorageHealth::failedWritesOnThisThread() > 0)
            waitForStore();
        return completed;
    }
    if (queued)
        *queued = true;
    sendCurrentMessageOrQueue();
    return completed;
}

void XMPPManager::sendMessageSLOT(Message msg)
{
    sendMessage(msg);
}

bool XMPPManager::addToQueue(const Message &message)
{
    // The list first: a list entry whose record could not be written is dropped at its turn,
    // while a record the list could not take (and a full disk may not let go either) would be
    // listed again at the next start and sent, though the user was shown it failed.
    if (!m_queue.appendToQueue(message.messageId()))
        return false;
    if (m_queue.storeMessage(message))
        return true;
    m_queue.removeFromQueue(message.messageId());
    return false;
}

void XMPPManager::sendCurrentMessageOrQueue()
{
    // An outcome not recorded yet holds everything back: the current id may still name
    // the acknowledged message, which must not leave again.
    if (m_unrecorded)
        return;
    const QString currentId = m_queue.currentMessageId();
    if (!currentId.isEmpty()) {
        Message current;
        if (m_queue.loadMessage(currentId, &current)) {
            // The client refuses it while busy with it or another message; the next trigger
            // tries again. What leaves must be recordable when it is acknowledged.
            if (!m_client.messageInFlight().isValid() && storeTakesWrites())
                m_client.SendMessage(current);
            return;
        }
        KLOG(Logger::Warning, QStringLiteral("unreadable current message ") + currentId);
        m_queue.clearCurrentMessageId();
    }
    sendQueue();
}

void XMPPManager::sendQueue()
{
    if (m_unrecorded || !m_queue.currentMessageId().isEmpty() || m_queue.isEmpty() || !m_client.isConnected())
        return;
    while (!m_queue.isEmpty()) {
        const QString id = m_queue.readQueue().constFirst();
        Message message;
        const bool readable = m_queue.loadMessage(id, &message);
        // The current id is written before the list loses the entry: a process ended
        // between the two leaves the message named twice, sent at most twice (receivers
        // keep one by its id); the other order left it named by nothing, unsent for good.
        // A store that takes neither write sends nothing until it does.
        if (readable && !m_queue.writeCurrentMessageId(id)) {
            waitForStore();
            return;
        }
        QString taken;
        m_queue.takeFirstFromQueue(&taken);
        if (readable) {
            m_client.SendMessage(message);
            return;
        }
        // An entry whose record is gone (sent already under an id listed twice, or
        // unreadable) must not hold up the ones behind it.
        KLOG(Logger::Warning, QStringLiteral("dropped unreadable entry ") + id);
    }
}

bool XMPPManager::storeTakesWrites()
{
    // A full disk still takes a small write into a page the store's file already has, and
    // may not have refused any write yet: only a probe that finds room on the disk lets the
    // message leave, whose outcome must be recordable.
    if (StorageHealth::probe(DataBase::dataFolder()) && m_queue.probeWrite()) {
        m_storeUnwritable = false;
        return true;
    }
    waitForStore();
    return false;
}

void XMPPManager::waitForStore()
{
    if (!m_storeUnwritable) {
        KLOG(Logger::Warning, QStringLiteral("the store takes no writes: sending waits"));
        m_storeRetryMs = StoreRetryMs;
    }
    m_storeUnwritable = true;
    if (!m_storeRetry.isActive())
        m_storeRetry.start(m_storeRetryMs);
}

void XMPPManager::retryStore()
{
    // Room on the disk first: a store whose last page still has space takes a small write
    // while the others, and every new page, are refused.
    if (!StorageHealth::probe(DataBase::dataFolder()) || !recordOutcome() || !storeTakesWrites()) {
        m_storeRetryMs = qMin(2 * m_storeRetryMs, MaxStoreRetryMs);
        m_storeRetry.start(m_storeRetryMs);
        return;
    }
    KLOG(Logger::Debug, QStringLiteral("the store takes writes again"));
    m_storeRetryMs = StoreRetryMs;
    releaseKeptMessages();
    m_handler.releaseConnection();
    sendCurrentMessageOrQueue();
}

void XMPPManager::receivedMessageNotKept()
{
    // The server keeps what the client could not store; it comes again once the store
    // takes writes, not sooner.
    m_handler.holdConnection();
    waitForStore();
}

void XMPPManager::markAcknowledged(const Message &msg)
{
    QByteArray mark = idDigest(msg.messageId());
    char time[sizeof(qint64)];
    qToBigEndian<qint64>(msg.sendTimeInGmt(), time);
    mark.append(time, sizeof time);
    if (!m_acknowledgedMark || !m_acknowledgedMark->write(mark))
        KLOG(Logger::Warning, QStringLiteral("not written for ") + msg.messageId());
}

bool XMPPManager::isMarkedAcknowledged(const QString &id, qint64 *sendTime) const
{
    if (!m_acknowledgedMark)
        return false;
    const QByteArray mark = m_acknowledgedMark->read();
    if (mark.size() < kDigestBytes + int(sizeof(qint64)) || mark.left(kDigestBytes) != idDigest(id))
        return false;
    *sendTime = qFromBigEndian<qint64>(mark.constData() + kDigestBytes);
    return true;
}

void XMPPManager::settle(const Message &msg, bool acknowledged)
{
    m_unrecorded = Outcome{msg, acknowledged, false};
    if (!recordOutcome()) {
        KLOG(Logger::Warning, QStringLiteral("the outcome of %1 waits for the store").arg(msg.messageId()));
        waitForStore();
        return;
    }
    sendCurrentMessageOrQueue();
}

bool XMPPManager::recordOutcome()
{
    if (!m_unrecorded)
        return true;
    Outcome &outcome = *m_unrecorded;
    // Texts kept aside go into their chats first, where they were typed (this one among
    // them), and apart from the report, whose own writes alone say whether it was stored.
    releaseKeptMessages();
    if (!outcome.reported) {
        // The report writes the chat's "sent" or "failed": the message stays queued (its
        // record, the current id) until the report could be stored, and is reported again
        // until then (at the next start too, when the process ends before).
        const quint64 failedBefore = StorageHealth::failedWritesOnThisThread();
        if (!outcome.acknowledged)
            emit messageSendFailed(outcome.message);
        else if (!isSeenReceipt(outcome.message))
            emit messageSent(outcome.message);
        if (StorageHealth::failedWritesOnThisThread() != failedBefore)
            return false;
        outcome.reported = true;
    }
    if (!m_queue.finish(outcome.message.messageId()))
        return false;
    m_unrecorded.reset();
    return true;
}

void XMPPManager::messageSentSLOT(const Message &msg)
{
    if (msg.isTimeSyncMessage()) {
        // Its echo goes on from here; without a measurement under way (a self-seen of the
        // own chat, say) the queue goes on now.
        if (!m_calibrator.isMeasuring())
            sendCurrentMessageOrQueue();
        return;
    }
    // First of all: a full disk may take nothing else, and the next start must not send it
    // again.
    markAcknowledged(msg);
    settle(msg, true);
}

void XMPPManager::cancelMessageSLOT(const Message &msg)
{
    if (msg.isTimeSyncMessage()) {
        // A given-up measurement holds nothing back: the queue goes on.
        if (m_calibrator.isMeasuring())
            m_calibrator.timeSyncGivenUp();
        else
            sendCurrentMessageOrQueue();
        return;
    }
    settle(msg, false);
}

void XMPPManager::givenUpMessageArrived(const Message &msg)
{
    if (msg.isTimeSyncMessage() || isSeenReceipt(msg))
        return;
    // Its failure still waits to be recorded: it is recorded as sent instead, never failed
    // after the sent mark.
    if (m_unrecorded && m_unrecorded->message.messageId() == msg.messageId()) {
        m_unrecorded->message = msg;
        m_unrecorded->acknowledged = true;
        m_unrecorded->reported = false;
        return;
    }
    // The queue let go of it when it was given up: only the chat's mark is left to change.
    releaseKeptMessages();
    emit messageSent(msg);
}

void XMPPManager::restoreMessageInFlight()
{
    const QString currentId = m_queue.currentMessageId();
    if (currentId.isEmpty())
        return;
    Message current;
    if (!m_queue.loadMessage(currentId, &current)) {
        KLOG(Logger::Warning, QStringLiteral("unreadable current message ") + currentId);
        m_queue.clearCurrentMessageId();
        return;
    }
    qint64 acknowledgedTime = 0;
    if (isMarkedAcknowledged(currentId, &acknowledgedTime)) {
        // Acknowledged before the last run could record it: reported and recorded now,
        // never sent again.
        KLOG(Logger::Warning, QStringLiteral("already acknowledged ") + currentId);
        current.setSendTimeInGmt(acknowledgedTime);
        m_unrecorded = Outcome{current, true, false};
        // Once the other managers have loaded: the report goes to them.
        m_storeRetry.start(0);
        return;
    }
    m_client.sendRestoredMessage(current);
}

// ---- Texts shown failed that no store could take ----

void XMPPManager::loadKeptMessages()
{
    m_kept.clear();
    QByteArray bytes = m_keptFailed->read();
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    QString text;
    if (!bytes.isEmpty() && database().unsealed(bytes, text)) {
        const QJsonArray records = QJsonDocument::fromJson(text.toUtf8()).array();
        for (const QJsonValue &record : records) {
            Message message;
            if (message.fromDBJson(record.toObject()) && message.isValid())
                m_kept.append(message);
        }
    }
    // Its room is taken now, while there may be some; what it held stays.
    if (m_kept.isEmpty() && !m_keptFailed->reserve())
        KLOG(Logger::Warning, QStringLiteral("the record of kept texts could not be made"));
}

bool XMPPManager::writeKeptMessages(const QList<Message> &kept)
{
    if (kept.isEmpty())
        return m_keptFailed->write(QByteArray());
    QJsonArray records;
    for (const Message &message : kept)
        records.append(message.toDBJson());
    const QByteArray sealed = database().sealed(QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact)));
    return !sealed.isEmpty() && m_keptFailed->write(sealed);
}

bool XMPPManager::keepUnstoredMessage(const Message &message)
{
    if (!m_keptFailed)
        return false;
    QList<Message> kept = m_kept;
    const auto same = std::find_if(kept.begin(), kept.end(),
                                   [&](const Message &k) { return k.messageId() == message.messageId(); });
    if (same != kept.end())
        *same = message;
    else
        kept.append(message);
    if (!writeKeptMessages(kept)) {
        KLOG(Logger::Warning, QStringLiteral("no room left to keep ") + message.messageId());
        return false;
    }
    m_kept = kept;
    return true;
}

bool XMPPManager::isKept(const QString &messageId) const
{
    return std::any_of(m_kept.cbegin(), m_kept.cend(), [&](const Message &k) { return k.messageId() == messageId; });
}

void XMPPManager::releaseKeptMessages()
{
    if (m_kept.isEmpty())
        return;
    // The signal's receivers may keep again what they cannot store: the list is theirs then.
    const QList<Message> handed = m_kept;
    QList<Message> left;
    for (const Message &message : handed) {
        const quint64 failedBefore = StorageHealth::failedWritesOnThisThread();
        emit keptMessageToStore(message);
        if (StorageHealth::failedWritesOnThisThread() != failedBefore)
            left.append(message);
    }
    if (left.size() == handed.size())
        return;
    // Rewritten in place: on a full disk too, and a kill before it hands out again what
    // its chat already has, which the chat keeps once.
    if (!writeKeptMessages(left))
        KLOG(Logger::Warning, QStringLiteral("the record of kept texts was not rewritten"));
    m_kept = left;
}

bool XMPPManager::posesAsOwnAccount(const Message &msg, const QString &senderJid)
{
    // A record reads as the user's own when its author is the user's name; only the
    // account's own address says so, or a room that vouches for the user behind one of its
    // occupants. A bot account or a foreign host of the same user name speaks for nobody
    // here: it would change what only the user's own devices may.
    if (!msg.isMine())
        return false;
    const QString bare = QXmppUtils::jidToBareJid(senderJid);
    if (bare.compare(m_client.configuration().jidBare(), Qt::CaseInsensitive) == 0)
        return false;
    return QXmppUtils::jidToDomain(bare).compare(Globals::groupDomain(), Qt::CaseInsensitive) != 0;
}

void XMPPManager::newMessage(const Message &msg, const QString &senderJid)
{
    if (m_calibrator.processTimeSyncMessage(msg, senderJid))
        return;
    if (posesAsOwnAccount(msg, senderJid)) {
        KLOG(Logger::Warning, QStringLiteral("refused a %1 record posing as the user's own from %2")
                                      .arg(msg.minorTypeName(), QXmppUtils::jidToBareJid(senderJid)));
        return;
    }
    // The notice concerns the messaging layer alone: no manager sees it.
    if (takePrivacyNotice(msg, senderJid))
        return;
    emit incommingMessage(msg);
}

// ---- Server time ----

void XMPPManager::initTimeOffset()
{
    qint64 offset = 0;
    if (!database().getLongLong(MessagingKeys::ServerTimeOffset, offset))
        return;
    QString reference;
    database().getString(MessagingKeys::ServerTimeReference, reference);
    m_calibrator.applyKeptOffset(offset, reference);
}

void XMPPManager::timeOffsetChanged(qlonglong offset)
{
    database().putLongLong(MessagingKeys::ServerTimeOffset, offset);
    database().putString(MessagingKeys::ServerTimeReference, m_calibrator.clockReference(offset));
}

bool XMPPManager::sendTimeSyncMessage()
{
    // Without a connection there is no echo to wait for; the next connection measures.
    if (!m_client.isConnected())
        return false;
    Message probe;
    if (!m_calibrator.buildTimeSyncMessage(&probe))
        return false;
    completeMessage(probe);
    m_calibrator.timeSyncMessageSent(probe.messageId(), m_client.fullJid());
    m_client.SendMessage(probe);
    return true;
}
