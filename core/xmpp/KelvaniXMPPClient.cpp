#include "xmpp/KelvaniXMPPClient.h"

#include "model/control/EditMessage.h"
#include "model/message/BotAddress.h"
#include "platform/Logger.h"
#include "runtime/DeviceInfoProvider.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"
#include "runtime/StorageHealth.h"
#include "xmpp/KelvaniXMPPMessage.h"
#include "xmpp/LastSeenExtension.h"
#include "xmpp/MUCExtention.h"
#include "xmpp/MessageExtension.h"
#include "xmpp/PrivacyManagement.h"
#include "xmpp/RequestGate.h"
#include "xmpp/StreamManagementExtention.h"

#include <QXmppConfiguration.h>
#include <QXmppElement.h>
#include <QXmppMessage.h>
#include <QXmppMucManager.h>
#include <QXmppPresence.h>
#include <QXmppUtils.h>

namespace {

const QString kCarbonIqId = QStringLiteral("dqtEnableCarbon");
const QString kEnableElement = QStringLiteral("enable");
const QString kCarbonsNamespace = QStringLiteral("urn:xmpp:carbons:2");
const QString kXmlnsAttribute = QStringLiteral("xmlns");
const QString kResourcePrefix = QStringLiteral("desktopqt_");
constexpr int kRetryIntervalMs = 10000;
// Expiries 1 to 3 repeat the request; the fourth gives the message up.
constexpr int kRetriesBeforeGivingUp = 3;
// The stream-management acknowledgement time-out, in seconds.
constexpr int kAcknowledgementTimeoutSeconds = 4;
// Given-up messages watched for a late arrival.
constexpr int kGivenUpRemembered = 32;

} // namespace

KelvaniXMPPClient::KelvaniXMPPClient(QObject *parent)
    : XMPPStreamClient(parent)
{
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &KelvaniXMPPClient::retrySend);

    addExtension(new RequestGate([this](const QString &senderJid) { return talksWith(senderJid); }));

    m_streamManagement = new StreamManagementExtention;
    connect(this, &QXmppClient::connected, m_streamManagement, &StreamManagementExtention::connected,
            Qt::UniqueConnection);
    connect(m_streamManagement, &StreamManagementExtention::recievedSMEnable, this,
            &KelvaniXMPPClient::recievedSMEnable);
    connect(m_streamManagement, &StreamManagementExtention::receivedSMAnswer, this,
            &KelvaniXMPPClient::receivedSMAnswer);
    connect(m_streamManagement, &StreamManagementExtention::sendSMPacket, this, &KelvaniXMPPClient::sendSMPacket);
    addExtension(m_streamManagement);

    m_messages = new MessageExtension;
    addExtension(m_messages);

    connect(m_messages, &MessageExtension::receivedKelvaniDelivery, this, &KelvaniXMPPClient::receivedDelivery);
    connect(m_messages, &MessageExtension::receiptRequested, this, &KelvaniXMPPClient::answerReceiptRequest);
    connect(m_messages, &MessageExtension::receivedUnreadableText, this, &KelvaniXMPPClient::refuseUnreadableText);
    connect(m_messages, &MessageExtension::receivedKelvaniChangeComposingState, this,
            &KelvaniXMPPClient::composingStateChanged);
    connect(m_messages, &MessageExtension::cancelSendMessage, this, &KelvaniXMPPClient::receivedBounce);
    connect(m_messages, &MessageExtension::receivedKelvaniMessage, this, &KelvaniXMPPClient::_receivedKelvani);

    connect(this, &QXmppClient::connected, this, &KelvaniXMPPClient::_connectedSlot, Qt::UniqueConnection);
    connect(this, &QXmppClient::iqReceived, this, &KelvaniXMPPClient::receivedIq);
    connect(this, &QXmppClient::disconnected, this, [this] {
        m_roomsAwaited.clear();
        setRoomsSettled(false);
    });
    connect(this, &QXmppClient::disconnected, this, &KelvaniXMPPClient::streamEnded);

    m_rooms = new MUCExtention;
    addExtension(m_rooms);

    m_privacy = new PrivacyManagement;
    addExtension(m_privacy);
    connect(this, &QXmppClient::connected, m_privacy, &PrivacyManagement::clientConnected);
    connect(this, &QXmppClient::iqReceived, m_privacy, &PrivacyManagement::iqReceived);
    connect(m_privacy, &PrivacyManagement::receivedBlockList, this, &KelvaniXMPPClient::receivedBlockList);
    connect(m_privacy, &PrivacyManagement::receivedBlock, this, &KelvaniXMPPClient::receivedBlock);
    connect(m_privacy, &PrivacyManagement::sendPrivacySyncMessage, this, &KelvaniXMPPClient::sendPrivacySyncMessage);

    m_lastSeen = new LastSeenExtension;
    addExtension(m_lastSeen);
    connect(m_lastSeen, &LastSeenExtension::lastSeen, this, &KelvaniXMPPClient::lastSeen);
    connect(this, &QXmppClient::iqReceived, m_lastSeen, &LastSeenExtension::receivedIq);
    connect(this, &QXmppClient::connected, m_lastSeen, &LastSeenExtension::clientConnected);
}

KelvaniXMPPClient::~KelvaniXMPPClient() = default;

bool KelvaniXMPPClient::configurationFromServerInfo(const ServerInfo &info, QXmppConfiguration *configuration)
{
    if (!info.isUsableForChat())
        return false;
    configuration->setDomain(info.hostname());
    configuration->setHost(info.serverAddress());
    configuration->setPort(quint16(info.portNo()));
    configuration->setUser(info.username());
    configuration->setPassword(info.password());
    configuration->setStreamSecurityMode(info.protocol() == ServerProtocol::Tls ? QXmppConfiguration::TLSRequired
                                                                                : QXmppConfiguration::LegacySSL);
    // The connection handler reconnects, not the library.
    configuration->setAutoReconnectionEnabled(false);
    configuration->setResource(kResourcePrefix + DeviceInfoProvider::getDeviceId());
    configuration->setKeepAliveInterval(0);
    configuration->setKeepAliveTimeout(kAcknowledgementTimeoutSeconds);
    configuration->setIgnoreSslErrors(false);
    return true;
}

bool KelvaniXMPPClient::connectToChatServer(const ServerInfo &info)
{
    // A greeting reply that arrives while connected leaves the record in use alone.
    if (!info.isUsableForChat() || state() != QXmppClient::DisconnectedState)
        return false;
    setServerInfo(info);
    return connectToChatServer();
}

bool KelvaniXMPPClient::connectToChatServer()
{
    if (m_serverInfo.isEmpty() || state() != QXmppClient::DisconnectedState)
        return false;
    QXmppConfiguration config;
    if (!configurationFromServerInfo(m_serverInfo, &config))
        return false;
    // The domains of the stanzas follow the record only when it is really connected with.
    Globals::setChatDomain(m_serverInfo.hostname());
    Globals::setGroupDomain(m_serverInfo.groupHostname());
    XMPPStreamClient::connectToServer(config, QXmppPresence(QXmppPresence::Available));
    return true;
}

void KelvaniXMPPClient::setServerInfo(const ServerInfo &info)
{
    m_serverInfo = info;
    if (m_roomsToBeAdded.isEmpty())
        return;
    KLOG(Logger::Debug, QStringLiteral("adding roomsToBeAdded"));
    setRooms(m_roomsToBeAdded.values());
}

QString KelvaniXMPPClient::fullJid()
{
    const QXmppConfiguration &config = configuration();
    return config.user() + QLatin1Char('@') + config.domain() + QLatin1Char('/') + config.resource();
}

void KelvaniXMPPClient::_connectedSlot()
{
    m_streamManagementOn = false;
    activateCarbon();
    joinCurrentRooms();
}

void KelvaniXMPPClient::activateCarbon()
{
    QXmppIq iq(QXmppIq::Set);
    iq.setId(kCarbonIqId);
    iq.setFrom(fullJid());
    QXmppElement enable;
    enable.setTagName(kEnableElement);
    enable.setAttribute(kXmlnsAttribute, kCarbonsNamespace);
    iq.setExtensions({enable});
    sendPacket(iq);
}

void KelvaniXMPPClient::receivedIq(const QXmppIq &iq)
{
    // Nothing depends on the answer: an error leaves carbons off for this connection.
    if (iq.type() == QXmppIq::Result && iq.id() == kCarbonIqId)
        KLOG(Logger::Debug, QStringLiteral("carbon activated"));
}

bool KelvaniXMPPClient::SendMessage(const Message &message)
{
    KLOG(Logger::Debug, QStringLiteral("%1 / lastSentMessage.isValid: %2")
                  .arg(message.messageId())
                  .arg(m_lastSentMessage.isValid()));
    if (message.isTimeSyncMessage())
        discardLastMessage();
    if (m_lastSentMessage.isValid())
        return false;
    m_retryCount = 0;
    m_lastPacketIsMessage = false;
    m_lastSentMessage = message;
    m_stanzaOnThisStream = false;
    // Sent again (the user's resend keeps the id): its outcome is this send's now.
    for (int i = m_givenUp.size() - 1; i >= 0; --i) {
        if (m_givenUp.at(i).message.messageId() == message.messageId())
            m_givenUp.removeAt(i);
    }
    // The same message handed over again (after a time-sync message took its place, or at
    // a start) keeps the count of the streams it ended; a time-sync message counts none.
    if (!message.isTimeSyncMessage() && message.messageId() != m_countedMessageId) {
        m_countedMessageId = message.messageId();
        m_streamsEndedUnacknowledged = 0;
    }
    // The request before the stanza asks for the server's count, and shows that the server
    // still answers before the stanza is written. A message handed over straight from the
    // acknowledgement of the one before has both from that answer when it counted every
    // stanza this stream wrote and none was written since: it leaves at once with its own
    // request, one round trip instead of two. A message after a pause still asks first, so
    // that nothing is written into a connection that went silent (and sent twice after).
    if (m_handingOnAfterAcknowledgement && serverCountIsCurrent())
        sendMessagePacket();
    else
        sendSMPacket(SMPacket(SMPacket::Request));
    startRetryTimer();
    return true;
}

// The stream is ordered: the answer to a request counts every stanza written before the
// request. With every request answered and no stanza written since the last of them, the
// server has counted nothing new since its last answer.
bool KelvaniXMPPClient::serverCountIsCurrent() const
{
    return m_streamManagementOn && m_requestsUnanswered == 0 && m_lastServerCountEpoch == countingEpoch()
        && m_outboundAtLastRequest == outboundStanzaCount();
}

bool KelvaniXMPPClient::sendRestoredMessage(const Message &message)
{
    m_stanzaMessage = message;
    return SendMessage(message);
}

void KelvaniXMPPClient::discardLastMessage()
{
    KLOG(Logger::Debug, QString());
    m_retryTimer.stop();
    m_lastPacketIsMessage = false;
    m_retryCount = 0;
    m_lastSentMessage.clear();
}

void KelvaniXMPPClient::streamEnded()
{
    m_streamManagementOn = false;
    const bool carried = m_stanzaOnThisStream;
    m_stanzaOnThisStream = false;
    // A stream the client gave up itself says nothing about the message.
    if (!carried || !m_lastSentMessage.isValid() || m_lastSentMessage.isTimeSyncMessage() || isAbandoningStream())
        return;
    // Written on this stream and not acknowledged: the stanza the server refused is its.
    const bool refused = streamRefusedStanza();
    // Ended by the client's own wait for an answer: on a slow line the stanza is still on
    // its way, and the answer behind it, so the stream says nothing of whether the server
    // takes it. Counted, such streams would get a text shown failed that the partner
    // receives. A stream the other side ended counts.
    if (!refused && streamTimedOut())
        return;
    ++m_streamsEndedUnacknowledged;
    if (!refused && m_streamsEndedUnacknowledged < StreamsBeforeGivingUp)
        return;
    KLOG(Logger::Warning, QStringLiteral("gave up %1: %2")
                              .arg(m_lastSentMessage.messageId(),
                                   refused ? QStringLiteral("the server refused it")
                                           : QStringLiteral("written on %1 streams, never acknowledged")
                                                     .arg(m_streamsEndedUnacknowledged)));
    _cancelSendMessage(m_lastSentMessage.messageId());
}

void KelvaniXMPPClient::startRetryTimer()
{
    m_retryTimer.start(m_retryIntervalOverrideMs > 0 ? m_retryIntervalOverrideMs : kRetryIntervalMs);
}

void KelvaniXMPPClient::sendSMPacket(const SMPacket &sm)
{
    // A request before the server confirmed stream management on this stream would be
    // answered out of turn, or not at all.
    if (sm.type() == SMPacket::Request && !m_streamManagementOn)
        return;
    QByteArray data;
    if (!sm.serialize(&data))
        return;
    if (sendStreamManagementPacket(data, sm.type() == SMPacket::Request) && sm.type() == SMPacket::Request) {
        ++m_requestsUnanswered;
        m_outboundAtLastRequest = outboundStanzaCount();
    }
}

void KelvaniXMPPClient::recievedSMEnable()
{
    KLOG(Logger::Debug, QString());
    // A message still in flight from an earlier stream goes on at once on the new one
    // instead of waiting for the next resend.
    m_streamManagementOn = true;
    // Requests of the old stream are never answered on this one.
    m_requestsUnanswered = 0;
    m_answersBeforeStanza = 0;
    if (m_lastSentMessage.isValid()) {
        m_lastPacketIsMessage = false;
        sendSMPacket(SMPacket(SMPacket::Request));
    }
}

void KelvaniXMPPClient::receivedSMAnswer(uint num)
{
    m_lastServerCount = num;
    m_lastServerCountEpoch = countingEpoch();
    if (m_requestsUnanswered > 0)
        --m_requestsUnanswered;
    takeLateCount(num);
    // Answers arrive in the order of the requests: one to a request written before the
    // stanza (a resend that crossed the answer) says nothing about the stanza, and taking
    // it as a refusal would write the stanza a second time.
    if (m_lastPacketIsMessage && m_answersBeforeStanza > 0) {
        --m_answersBeforeStanza;
        return;
    }
    if (!m_lastPacketIsMessage) {
        KLOG(Logger::Debug, QStringLiteral("last sent packet IS NOT a message"));
        if (!m_lastSentMessage.isValid())
            return;
        KLOG(Logger::Debug, QStringLiteral("lastSentMessage.isValid setting counterBefore: %1")
                      .arg(num));
        sendMessagePacket();
        return;
    }
    KLOG(Logger::Debug, QStringLiteral("last sent packet IS a message"));
    m_lastPacketIsMessage = false;
    KLOG(Logger::Debug, QStringLiteral("lastServerCountBeforeMessage: %1 / receivedCount: %2")
                  .arg(m_counterBefore.count)
                  .arg(num));
    if (SMAcknowledgement::acknowledges(m_counterBefore, num, countingEpoch(), m_lastSentMessage.isToSelf(),
                                        m_lastSentMessage.isGroupMessage()))
        lastMessageSent();
}

void KelvaniXMPPClient::takeLateCount(quint32 h)
{
    // A group message is counted by its room's copy only, never by the server's count.
    for (int i = 0; i < m_givenUp.size(); ++i) {
        const GivenUp &given = m_givenUp.at(i);
        if (given.message.isGroupMessage() || given.before.epoch != countingEpoch() || given.before.stanzaPlace == 0
            || qint32(h - given.before.stanzaPlace) < 0)
            continue;
        const Message arrived = given.message;
        m_givenUp.removeAt(i--);
        KLOG(Logger::Warning, QStringLiteral("given up, then counted: ") + arrived.messageId());
        emit givenUpMessageArrived(arrived);
    }
}

void KelvaniXMPPClient::rememberGivenUp()
{
    if (m_lastSentMessage.isTimeSyncMessage())
        return;
    SMAcknowledgement::CountBefore before = m_counterBefore;
    // A stanza not written on this stream has no place the server's count can reach here.
    if (!m_stanzaOnThisStream)
        before.stanzaPlace = 0;
    Message sent = m_lastSentMessage;
    // The time its stanza carried, as an acknowledgement would report it.
    if (m_stanzaMessage.messageId() == sent.messageId())
        sent.setSendTimeInGmt(m_stanzaMessage.sendTimeInGmt());
    m_givenUp.append({sent, before});
    while (m_givenUp.size() > kGivenUpRemembered)
        m_givenUp.removeFirst();
}

void KelvaniXMPPClient::reportGivenUpArrival(const QString &messageId,
                                             const std::function<bool(const Message &)> &arrived)
{
    for (int i = 0; i < m_givenUp.size(); ++i) {
        if (m_givenUp.at(i).message.messageId() != messageId)
            continue;
        const Message given = m_givenUp.at(i).message;
        if (!arrived(given))
            return;
        m_givenUp.removeAt(i);
        KLOG(Logger::Warning, QStringLiteral("given up, then arrived: ") + messageId);
        emit givenUpMessageArrived(given);
        return;
    }
}

void KelvaniXMPPClient::sendMessagePacket()
{
    // A stream being abandoned takes nothing more: what reached the server there could not
    // be told acknowledged.
    if (isAbandoningStream())
        return;
    m_lastSentMessage.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
    m_lastSentMessage.refreshTimeSyncStamp();
    // A message written again is built from the same copy as at its first writing.
    if (m_lastSentMessage.messageId() != m_stanzaMessage.messageId()) {
        m_stanzaMessage = m_lastSentMessage;
        // An edit leaves with the keys its record writes (edited text, time as text, the
        // edited id), whatever form the queued copy held them in.
        const EditMessage edit(m_stanzaMessage);
        if (!edit.isEmpty())
            m_stanzaMessage.mergeJsonObject(edit.toJson());
    } else if (m_lastSentMessage.isTimeSyncMessage())
        m_stanzaMessage = m_lastSentMessage;
    const KelvaniXMPPMessage stanza(m_stanzaMessage, configuration().resource());
    m_counterBefore = SMAcknowledgement::CountBefore{m_lastServerCount, countingEpoch()};
    m_lastPacketIsMessage = true;
    m_answersBeforeStanza = m_requestsUnanswered;
    const quint32 writtenBefore = outboundStanzaCount();
    sendPacket(stanza);
    // Only a stanza that really left has a place the server's count can reach.
    if (outboundStanzaCount() != writtenBefore) {
        m_counterBefore.stanzaPlace = outboundStanzaCount();
        m_stanzaOnThisStream = true;
    }
    sendSMPacket(SMPacket(SMPacket::Request));
}

void KelvaniXMPPClient::lastMessageSent()
{
    const Message copy = m_lastSentMessage;
    m_lastSentMessage.clear();
    m_retryTimer.stop();
    KLOG(Logger::Debug, copy.messageId());
    if (!copy.isValid())
        return;
    m_handingOnAfterAcknowledgement = true;
    emit messageSent(copy);
    m_handingOnAfterAcknowledgement = false;
}

void KelvaniXMPPClient::retrySend()
{
    if (isAuthenticated() && m_lastSentMessage.isValid()) {
        ++m_retryCount;
        if (m_retryCount > kRetriesBeforeGivingUp) {
            _cancelSendMessage(m_lastSentMessage.messageId());
        } else {
            KLOG(Logger::Debug, QString());
            sendSMPacket(SMPacket(SMPacket::Request));
        }
    }
    // Idle or given up, the timer stops: nothing is left to resend.
    if (m_lastSentMessage.isValid())
        startRetryTimer();
}

void KelvaniXMPPClient::_cancelSendMessage(const QString &messageID)
{
    if (!m_lastSentMessage.isValid() || messageID != m_lastSentMessage.messageId())
        return;
    KLOG(Logger::Debug, QString());
    rememberGivenUp();
    // Forgotten before the report, so that the next message can leave at once.
    const Message copy = m_lastSentMessage;
    m_lastSentMessage.clear();
    m_retryTimer.stop();
    emit cancelSendMessage(copy);
}

bool KelvaniXMPPClient::isInFlight(const QString &messageId) const
{
    return m_lastSentMessage.isValid() && messageId == m_lastSentMessage.messageId();
}

QString KelvaniXMPPClient::recipientOf(const Message &sent)
{
    return QXmppUtils::jidToBareJid(KelvaniXMPPMessage(sent, configuration().resource()).to());
}

bool KelvaniXMPPClient::isOwnEcho(const QString &senderJid, const Message &sent)
{
    const QString ownBareJid = configuration().jidBare();
    if (QXmppUtils::jidToBareJid(senderJid).compare(ownBareJid, Qt::CaseInsensitive) == 0)
        return true;
    // The room's copy of a group message: from its room, behind the user's own occupant.
    return sent.isGroupMessage()
        && QXmppUtils::jidToBareJid(senderJid).compare(recipientOf(sent), Qt::CaseInsensitive) == 0
        && m_rooms->memberAddress(senderJid, ownBareJid) == ownBareJid;
}

bool KelvaniXMPPClient::isFromAddressee(const QString &senderJid, const Message &sent)
{
    // In a room every occupant shares the room's address: only the user's own occupant
    // speaks for the message there.
    const bool fromRecipient = QXmppUtils::jidToBareJid(senderJid).compare(recipientOf(sent), Qt::CaseInsensitive) == 0;
    if (sent.isGroupMessage())
        return fromRecipient && m_rooms->isOwnOccupant(senderJid);
    return fromRecipient;
}

void KelvaniXMPPClient::refuseForInFlight(const char *what, const QString &senderJid)
{
    KLOG(Logger::Warning, QStringLiteral("refused %1 of the message in flight %2 from %3")
                              .arg(QLatin1String(what), m_lastSentMessage.messageId(), senderJid));
}

void KelvaniXMPPClient::_receivedKelvani(const Message &msg, const QString &senderJid)
{
    // The user's own message coming back (a room's copy) shows that it arrived; the same
    // id from anyone else shows nothing.
    if (isInFlight(msg.messageId())) {
        if (isOwnEcho(senderJid, m_lastSentMessage))
            lastMessageSent();
        else
            refuseForInFlight("an echo", senderJid);
    } else {
        reportGivenUpArrival(msg.messageId(), [&](const Message &given) { return isOwnEcho(senderJid, given); });
    }
    // Whoever takes the message stores it before this returns: a write that failed meanwhile
    // means it was not kept, and the server must not hear that it arrived.
    const quint64 failedBefore = StorageHealth::failedWritesOnThisThread();
    emit receivedKelvani(msg, senderJid);
    if (StorageHealth::failedWritesOnThisThread() != failedBefore && !isAbandoningStream()) {
        KLOG(Logger::Warning, QStringLiteral("could not keep ") + msg.messageId());
        abandonStream();
        emit receivedMessageNotKept();
    }
}

void KelvaniXMPPClient::receivedDelivery(const QString &jid, const QString &id)
{
    // Only the addressee can say it received the message.
    if (isInFlight(id)) {
        if (isFromAddressee(jid, m_lastSentMessage))
            lastMessageSent();
        else
            refuseForInFlight("a receipt", jid);
    } else {
        reportGivenUpArrival(id, [&](const Message &given) { return isFromAddressee(jid, given); });
    }
    emit delivery(jid, id);
}

void KelvaniXMPPClient::receivedBounce(const QString &messageID, const QString &senderJid)
{
    // The server bounces on the addressee's behalf, or in its own name: a stanza without a
    // sender, or one from a domain of its own. Anybody else's error names nothing of ours.
    const QString bare = QXmppUtils::jidToBareJid(senderJid);
    const bool fromServer = bare.isEmpty() || bare.compare(Globals::chatDomain(), Qt::CaseInsensitive) == 0
        || bare.compare(Globals::groupDomain(), Qt::CaseInsensitive) == 0;
    if (!isInFlight(messageID)) {
        // A given-up message the server counted only to bounce it did not arrive: its count
        // must not show it sent later.
        for (int i = 0; i < m_givenUp.size(); ++i) {
            if (m_givenUp.at(i).message.messageId() == messageID
                && (fromServer || bare.compare(recipientOf(m_givenUp.at(i).message), Qt::CaseInsensitive) == 0)) {
                m_givenUp.removeAt(i);
                return;
            }
        }
        return;
    }
    if (fromServer || bare.compare(inFlightRecipient(), Qt::CaseInsensitive) == 0)
        _cancelSendMessage(messageID);
    else
        refuseForInFlight("a bounce", senderJid);
}

void KelvaniXMPPClient::setCorrespondentCheck(std::function<bool(const QString &userId)> check)
{
    m_correspondents = std::move(check);
}

bool KelvaniXMPPClient::isServerDomain(const QString &bareJid)
{
    if (bareJid.contains(QLatin1Char('@')))
        return false;
    for (const QString &domain : {Globals::chatDomain(), Globals::groupDomain(), BotAddress::botDomain()}) {
        if (!domain.isEmpty() && bareJid.compare(domain, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool KelvaniXMPPClient::talksWith(const QString &senderJid)
{
    const QString bare = QXmppUtils::jidToBareJid(senderJid);
    const QString ownBare = configuration().jidBare();
    if (bare.isEmpty() || isServerDomain(bare) || bare.compare(ownBare, Qt::CaseInsensitive) == 0)
        return true;
    const QString domain = QXmppUtils::jidToDomain(bare);
    if (domain.compare(Globals::groupDomain(), Qt::CaseInsensitive) == 0) {
        if (!roomJids().contains(bare, Qt::CaseInsensitive))
            return false;
        // The room itself, or an occupant the room shows to be a user the user talks with.
        if (QXmppUtils::jidToResource(senderJid).isEmpty())
            return true;
        const QString member = m_rooms->memberAddress(senderJid, ownBare);
        return !member.isEmpty()
            && (member == ownBare || (m_correspondents && m_correspondents(QXmppUtils::jidToUser(member))));
    }
    const bool onOurHosts = domain.compare(Globals::chatDomain(), Qt::CaseInsensitive) == 0
        || domain.compare(BotAddress::botDomain(), Qt::CaseInsensitive) == 0;
    return onOurHosts && m_correspondents && m_correspondents(QXmppUtils::jidToUser(bare));
}

void KelvaniXMPPClient::answerReceiptRequest(const QString &senderJid, const QString &messageId)
{
    if (!talksWith(senderJid)) {
        KLOG(Logger::Warning, QStringLiteral("refused a receipt for %1 from %2: not a sender the "
                                             "user talks with")
                                  .arg(messageId, senderJid));
        return;
    }
    QXmppMessage receipt;
    receipt.setTo(senderJid);
    receipt.setReceiptId(messageId);
    sendPacket(receipt);
}

void KelvaniXMPPClient::refuseUnreadableText(const QString &senderJid, const QString &messageId,
                                             QXmppMessage::Type type)
{
    const QString bare = QXmppUtils::jidToBareJid(senderJid);
    const bool answerable = (type == QXmppMessage::Chat || type == QXmppMessage::Normal) && !bare.isEmpty()
        && !isServerDomain(bare) && bare.compare(configuration().jidBare(), Qt::CaseInsensitive) != 0
        && QXmppUtils::jidToDomain(bare).compare(Globals::groupDomain(), Qt::CaseInsensitive) != 0
        && talksWith(senderJid);
    KLOG(Logger::Warning, QStringLiteral("kept nothing of a text without a record from %1%2")
                              .arg(senderJid, answerable ? QStringLiteral(", told it is not read")
                                                         : QStringLiteral(", told nothing")));
    if (!answerable)
        return;
    QXmppMessage refusal;
    refusal.setType(QXmppMessage::Error);
    refusal.setTo(senderJid);
    refusal.setId(messageId);
    refusal.setError(QXmppStanza::Error(QXmppStanza::Error::Cancel, QXmppStanza::Error::FeatureNotImplemented));
    sendPacket(refusal);
}

void KelvaniXMPPClient::sendLastSeenRequest(const QString &userId)
{
    m_lastSeen->sendLastSeenRequest(userId);
}

void KelvaniXMPPClient::blockUser(const QString &userId, bool block)
{
    m_privacy->sendBlockUser(userId, block);
}

void KelvaniXMPPClient::requestBlockList()
{
    m_privacy->sendGetPrivacyList();
}

void KelvaniXMPPClient::sendChatState(const QString &userId, bool composing)
{
    QXmppMessage message;
    message.setFrom(fullJid());
    message.setTo(userId + QLatin1Char('@') + configuration().domain());
    message.setType(QXmppMessage::Chat);
    message.setState(composing ? QXmppMessage::Composing : QXmppMessage::Paused);
    sendPacket(message);
}

bool KelvaniXMPPClient::isProto2() const
{
    return m_serverInfo.groupProtocol() == GroupProtocol::Proto2;
}

void KelvaniXMPPClient::setRooms(const QStringList &jidList)
{
    if (isProto2())
        return;
    for (const QString &id : jidList)
        setRoom(id);
}

void KelvaniXMPPClient::setRoom(const QString &jid)
{
    if (m_serverInfo.isEmpty()) {
        KLOG(Logger::Debug, QStringLiteral("serverInfo is EMPTY | roomToBeAdded: ") + jid);
        m_roomsToBeAdded.insert(jid);
        return;
    }
    addRoom(jid);
    m_roomsToBeAdded.remove(jid);
}

void KelvaniXMPPClient::addRoom(const QString &groupId)
{
    const QString roomJid = MUCExtention::roomJid(groupId, m_serverInfo.groupHostname());
    for (QXmppMucRoom *room : m_rooms->rooms()) {
        if (room->jid() != roomJid)
            continue;
        if (!room->isJoined() && isAuthenticated())
            room->join();
        return;
    }
    QXmppMucRoom *room = m_rooms->addRoom(roomJid);
    room->setNickName(fullJid());
    connect(room, &QXmppMucRoom::joined, this, &KelvaniXMPPClient::roomJoined);
    connect(room, &QXmppMucRoom::joined, this, &KelvaniXMPPClient::roomAnswered);
    connect(room, &QXmppMucRoom::error, this, &KelvaniXMPPClient::roomAnswered);
    connect(room, &QXmppMucRoom::configurationReceived, this, &KelvaniXMPPClient::roomConfigReceived);
    if (isAuthenticated())
        room->join();
}

void KelvaniXMPPClient::joinCurrentRooms()
{
    m_roomsAwaited.clear();
    if (!isProto2()) {
        const QList<QXmppMucRoom *> rooms = m_rooms->rooms();
        KLOG(Logger::Debug, QStringLiteral("Number of Rooms: %1").arg(rooms.size()));
        for (QXmppMucRoom *room : rooms) {
            // The nick name follows the resource, which may have changed with the device id.
            room->setNickName(fullJid());
            if (!room->isJoined() && isAuthenticated() && room->join())
                m_roomsAwaited.insert(room->jid());
        }
    }
    if (m_roomsAwaited.isEmpty())
        setRoomsSettled(true);
}

void KelvaniXMPPClient::roomAnswered()
{
    auto *room = qobject_cast<QXmppMucRoom *>(sender());
    if (!room || !m_roomsAwaited.remove(room->jid()))
        return;
    if (m_roomsAwaited.isEmpty())
        setRoomsSettled(true);
}

void KelvaniXMPPClient::setRoomsSettled(bool settled)
{
    if (settled == m_roomsSettled)
        return;
    m_roomsSettled = settled;
    emit roomsSettledChanged(settled);
}

void KelvaniXMPPClient::leaveRoom(const QString &groupId)
{
    const QString roomJid = MUCExtention::roomJid(groupId, m_serverInfo.groupHostname());
    for (QXmppMucRoom *room : m_rooms->rooms()) {
        if (room->jid() == roomJid) {
            room->leave(QString());
            return;
        }
    }
}

QStringList KelvaniXMPPClient::roomJids() const
{
    QStringList jids;
    for (const QXmppMucRoom *room : m_rooms->rooms())
        jids << room->jid();
    return jids;
}

QStringList KelvaniXMPPClient::joinedRoomJids() const
{
    QStringList jids;
    for (const QXmppMucRoom *room : m_rooms->rooms()) {
        if (room->isJoined())
            jids << room->jid();
    }
    return jids;
}

void KelvaniXMPPClient::roomConfigReceived(const QXmppDataForm &)
{
    if (!isProto2())
        KLOG(Logger::Debug, QString());
}

void KelvaniXMPPClient::roomJoined()
{
    if (auto *room = qobject_cast<QXmppMucRoom *>(sender()))
        KLOG(Logger::Debug, room->jid());
}
