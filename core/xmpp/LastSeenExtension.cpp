#include "xmpp/LastSeenExtension.h"

#include "platform/Logger.h"
#include "runtime/ServerTime.h"

#include <QDomElement>
#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppElement.h>
#include <QXmppUtils.h>

namespace {

const QString kIqId = QStringLiteral("dqt_lastSeen");
const QString kQueryElement = QStringLiteral("query");
const QString kXmlnsAttribute = QStringLiteral("xmlns");
const QString kLastActivityNamespace = QStringLiteral("jabber:iq:last");
const QString kSecondsAttribute = QStringLiteral("seconds");
const QChar kAddressSeparator = QLatin1Char('@');
const QString kPresenceElement = QStringLiteral("presence");
const QString kTypeAttribute = QStringLiteral("type");
const QString kFromAttribute = QStringLiteral("from");
const QString kUnavailableType = QStringLiteral("unavailable");
constexpr qint64 kMSecsPerSec = 1000;

} // namespace

LastSeenExtension::LastSeenExtension()
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LastSeenExtension::requestTimedout);
}

bool LastSeenExtension::handleStanza(const QDomElement &element)
{
    if (element.tagName() == kPresenceElement)
        processPresence(element);
    return false;
}

void LastSeenExtension::processPresence(const QDomElement &presence)
{
    if (!client())
        return;
    // Only the chat domain's users; rooms and the user's own other clients say nothing of a
    // partner. The server stamps the sender of every stanza it passes on.
    const QString from = presence.attribute(kFromAttribute);
    const QString id = QXmppUtils::jidToUser(from);
    const QXmppConfiguration &configuration = client()->configuration();
    if (id.isEmpty() || QXmppUtils::jidToDomain(from).compare(configuration.domain(), Qt::CaseInsensitive) != 0
        || id == configuration.user())
        return;
    const QString type = presence.attribute(kTypeAttribute);
    const bool unavailable = type == kUnavailableType;
    // Subscriptions, probes and errors tell nothing of being online.
    if (!type.isEmpty() && !unavailable)
        return;
    const QString resource = QXmppUtils::jidToResource(from);
    const auto followed = m_onlineResources.find(id);
    const bool wasOnline = followed != m_onlineResources.end();
    if (unavailable) {
        if (!wasOnline) {
            rememberOffline(id);
            return;
        }
        // Without a resource the whole account went.
        if (resource.isEmpty())
            followed->clear();
        else
            followed->remove(resource);
        if (!followed->isEmpty())
            return;
        m_onlineResources.erase(followed);
        rememberOffline(id);
    } else if (wasOnline) {
        if (followed->size() < kMaxResourcesPerUser)
            followed->insert(resource);
        return;
    } else {
        if (m_onlineResources.size() >= kMaxFollowedUsers) {
            KLOG(Logger::Warning, QStringLiteral("presence of %1 not followed: %2 users online already")
                                          .arg(id)
                                          .arg(m_onlineResources.size()));
            return;
        }
        m_onlineResources.insert(id, QSet<QString>{resource});
        m_offline.remove(id);
    }
    // An activity time taken before the change says nothing of now.
    m_results.remove(id);
    m_resultReceivedTime.remove(id);
    emit availabilityChanged(id, !unavailable);
}

void LastSeenExtension::rememberOffline(const QString &id)
{
    // Past the bound what was heard of those gone is forgotten: they read unknown again.
    if (m_offline.size() >= kMaxFollowedUsers)
        m_offline.clear();
    m_offline.insert(id);
}

LastSeenExtension::Availability LastSeenExtension::availability(const QString &id) const
{
    if (m_onlineResources.contains(id))
        return Availability::Available;
    return m_offline.contains(id) ? Availability::Unavailable : Availability::Unknown;
}

int LastSeenExtension::followedResources() const
{
    int resources = 0;
    for (const QSet<QString> &online : m_onlineResources)
        resources += online.size();
    return resources;
}

void LastSeenExtension::setClock(const std::function<qint64()> &clock)
{
    m_clock = clock;
}

qint64 LastSeenExtension::now() const
{
    return m_clock ? m_clock() : ServerTime::currentMSecsSinceEpoch();
}

void LastSeenExtension::sendLastSeenRequest(const QString &id)
{
    if (!client() || !client()->isAuthenticated()) {
        KLOG(Logger::Debug, QStringLiteral("client is not authenticated"));
        return;
    }
    if (client()->configuration().domain().isEmpty()) {
        KLOG(Logger::Debug, QStringLiteral("client config domain is empty"));
        return;
    }
    // The pending query will answer this request too.
    if (id == m_current || m_queue.contains(id))
        return;
    if (isResultValid(id) && returnExistingResult(id))
        return;
    start(id);
}

bool LastSeenExtension::isResultValid(const QString &id) const
{
    const auto received = m_resultReceivedTime.constFind(id);
    if (received == m_resultReceivedTime.constEnd())
        return false;
    const qint64 age = now() - *received;
    return age > 0 && age < kReuseWindowMs;
}

bool LastSeenExtension::returnExistingResult(const QString &id)
{
    const auto stored = m_results.constFind(id);
    if (stored == m_results.constEnd()) {
        KLOG(Logger::Debug, QStringLiteral("No results found"));
        return false;
    }
    if (!isResultValid(id)) {
        KLOG(Logger::Debug, QStringLiteral("result is not valid"));
        return false;
    }
    const int elapsed = int((now() - m_resultReceivedTime.value(id)) / kMSecsPerSec);
    KLOG(Logger::Debug, QStringLiteral("returned existing result"));
    emit lastSeen(id, *stored + elapsed);
    return true;
}

void LastSeenExtension::start(const QString &id)
{
    if (!m_current.isEmpty()) {
        m_queue.append(id);
        return;
    }
    m_current = id;
    startCurrent();
}

void LastSeenExtension::startCurrent()
{
    if (m_current.isEmpty())
        return;
    m_timer.start(m_timeoutMs);
    QXmppIq query(QXmppIq::Get);
    query.setId(kIqId);
    query.setTo(m_current + kAddressSeparator + client()->configuration().domain());
    QXmppElement element;
    element.setTagName(kQueryElement);
    element.setAttribute(kXmlnsAttribute, kLastActivityNamespace);
    query.setExtensions({element});
    client()->sendPacket(query);
}

void LastSeenExtension::startNext()
{
    if (!m_current.isEmpty()) {
        KLOG(Logger::Debug, QStringLiteral("current is not empty"));
        return;
    }
    if (m_queue.isEmpty()) {
        KLOG(Logger::Debug, QStringLiteral("queue is empty"));
        return;
    }
    m_current = m_queue.takeFirst();
    startCurrent();
}

void LastSeenExtension::finishCurrent()
{
    KLOG(Logger::Debug, QStringLiteral("clearing current and starting next"));
    m_current.clear();
    startNext();
}

void LastSeenExtension::receivedIq(const QXmppIq &iq)
{
    // An error reply is no answer: its query ends by the time-out.
    if (iq.type() != QXmppIq::Result || iq.id() != kIqId || iq.extensions().isEmpty())
        return;
    // Every query carries the same id: only the user asked for may answer, so that no one
    // else can set another user's time or end the query in flight.
    const QString asked = m_current + kAddressSeparator + client()->configuration().domain();
    if (m_current.isEmpty() || QXmppUtils::jidToBareJid(iq.from()).compare(asked, Qt::CaseInsensitive) != 0) {
        KLOG(Logger::Warning, QStringLiteral("refused an answer from ") + iq.from());
        return;
    }
    m_timer.stop();
    const QString id = iq.from().split(kAddressSeparator, Qt::SkipEmptyParts).value(0);
    const QXmppElement query = iq.extensions().first();
    if (id.isEmpty()) {
        KLOG(Logger::Debug, QStringLiteral("extract id FAILED"));
    } else if (query.tagName() != kQueryElement || query.attribute(kXmlnsAttribute) != kLastActivityNamespace) {
        KLOG(Logger::Debug, QStringLiteral("extract seconds FAILED"));
    } else {
        // A missing or unreadable count reads as 0.
        processResult(id, query.attribute(kSecondsAttribute).toInt());
    }
    finishCurrent();
}

void LastSeenExtension::processResult(const QString &id, int seconds)
{
    // Answers past their reuse window only wait to be replaced: those of users never asked
    // for again go once there are many.
    if (m_results.size() >= kMaxFollowedUsers)
        forgetStaleResults();
    m_results.insert(id, seconds);
    m_resultReceivedTime.insert(id, now());
    emit lastSeen(id, seconds);
}

void LastSeenExtension::forgetStaleResults()
{
    for (auto it = m_resultReceivedTime.begin(); it != m_resultReceivedTime.end();) {
        if (now() - it.value() <= kReuseWindowMs) {
            ++it;
            continue;
        }
        m_results.remove(it.key());
        it = m_resultReceivedTime.erase(it);
    }
}

void LastSeenExtension::requestTimedout()
{
    finishCurrent();
}

void LastSeenExtension::clientConnected()
{
    m_results.clear();
    m_resultReceivedTime.clear();
    // The new session's presences come after its own: what the old one heard is stale.
    m_onlineResources.clear();
    m_offline.clear();
    // The query in flight is forgotten with the old stream; the queue goes on.
    m_current.clear();
    startNext();
}
