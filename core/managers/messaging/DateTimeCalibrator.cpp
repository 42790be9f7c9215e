#include "managers/messaging/DateTimeCalibrator.h"

#include "model/control/SelfSeenMessage.h"
#include "model/conversation/ConversationType.h"
#include "platform/BootClock.h"
#include "platform/Logger.h"
#include "runtime/Globals.h"
#include "runtime/ServerClockNotice.h"
#include "runtime/ServerTime.h"

#include <QDateTime>

namespace {

// The echo normally comes back within milliseconds; past this the try counts as failed.
constexpr int kEchoWaitMs = 10000;
// A measurement that moves the corrected clock by less than this leaves what is drawn from
// it as it is.
constexpr qint64 kNoticeableMoveMs = 1000;
const QChar kResourceSeparator = QLatin1Char('/');
const QChar kReferenceSeparator = QLatin1Char(' ');
// A move of the clock while away smaller than this is reading jitter, as for the detector.
constexpr qint64 kKeptMoveToleranceMs = 10;

// The node and domain of an address compare without case, the resource exactly.
bool sameFullJid(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return a.section(kResourceSeparator, 0, 0).compare(b.section(kResourceSeparator, 0, 0), Qt::CaseInsensitive) == 0
        && a.section(kResourceSeparator, 1) == b.section(kResourceSeparator, 1);
}

} // namespace

DateTimeCalibrator::DateTimeCalibrator(QObject *parent)
    : QObject(parent)
{
    ServerTime::setOffset(0);
    m_echoTimer.setSingleShot(true);
    connect(&m_echoTimer, &QTimer::timeout, this, &DateTimeCalibrator::echoOverdue);
    connect(&m_detector, &DateTimeChangeDetector::timeChanged, this, &DateTimeCalibrator::systemTimeChanged);
}

qint64 DateTimeCalibrator::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

void DateTimeCalibrator::applyOffset(qint64 offset)
{
    const qint64 moved = offset - ServerTime::offset();
    ServerTime::setOffset(offset);
    emit timeOffsetChanged(offset);
    if (qAbs(moved) >= kNoticeableMoveMs)
        ServerClockNotice::instance()->announce(moved);
}

QString DateTimeCalibrator::clockReference(qint64 offset) const
{
    const QString boot = m_bootClock ? m_bootIdForTests : BootClock::bootId();
    const qint64 sinceBoot = m_bootClock ? m_bootClock() : BootClock::msecsSinceBoot();
    if (boot.isEmpty() || boot.contains(kReferenceSeparator) || sinceBoot <= 0)
        return QString();
    return QStringList{boot, QString::number(now() - sinceBoot), QString::number(offset)}.join(kReferenceSeparator);
}

void DateTimeCalibrator::applyKeptOffset(qint64 offset, const QString &reference)
{
    const QStringList kept = reference.split(kReferenceSeparator);
    const QStringList current = clockReference(offset).split(kReferenceSeparator);
    bool readable = false;
    const qint64 keptStart = kept.value(1).toLongLong(&readable);
    // The wall clock's reading of the machine's start moved by as much as the clock was moved.
    const qint64 moved = current.value(1).toLongLong() - keptStart;
    if (kept.size() != 3 || current.size() != 3 || !readable || kept.first() != current.first()
        || kept.last() != current.last() || qAbs(moved) <= kKeptMoveToleranceMs) {
        applyOffset(offset);
        return;
    }
    KLOG(Logger::Debug, QStringLiteral("moved while away: %1").arg(moved));
    applyOffset(offset - moved);
}

void DateTimeCalibrator::watchClock()
{
    if (!m_detector.isActive())
        m_detector.start();
}

void DateTimeCalibrator::checkClock()
{
    if (m_detector.isActive())
        m_detector.check();
}

bool DateTimeCalibrator::buildTimeSyncMessage(Message *message) const
{
    if (m_synced)
        return false;
    SelfSeenMessage probe;
    probe.setConversationId(Globals::userName());
    probe.setConversationType(ConversationType::User);
    // The local clock without the offset: the probe measures that offset.
    probe.setMsgTimestamp(now());
    message->setContent(probe);
    return true;
}

void DateTimeCalibrator::timeSyncMessageSent(const QString &messageId, const QString &ownJid)
{
    m_outstandingId = messageId;
    m_ownJid = ownJid;
    m_echoTimer.start(m_echoWaitOverrideMs > 0 ? m_echoWaitOverrideMs : kEchoWaitMs);
}

void DateTimeCalibrator::timeSyncGivenUp()
{
    if (m_outstandingId.isEmpty())
        return;
    KLOG(Logger::Debug, m_outstandingId);
    m_outstandingId.clear();
    m_echoTimer.stop();
    forgetAttempts();
    emit calibrationEnded();
}

bool DateTimeCalibrator::processTimeSyncMessage(const Message &message, const QString &senderJid)
{
    if (!message.isTimeSyncMessage() || m_outstandingId.isEmpty())
        return false;
    // Anyone can address a self-seen record to this client; only the server's relay of
    // the client's own message may set the clock.
    if (message.messageId() != m_outstandingId || !sameFullJid(senderJid, m_ownJid)) {
        KLOG(Logger::Warning, QStringLiteral("refused a time-sync echo from ")
                                      + senderJid);
        return false;
    }
    m_outstandingId.clear();
    m_echoTimer.stop();

    const qint64 serverTime = message.sendTimeInGmt();
    const qint64 syncStart = SelfSeenMessage(message).msgTimestamp();
    const qint64 localNow = now();
    const qint64 delay = localNow - syncStart;
    const qint64 offset = serverTime + delay / 2 - localNow;
    KLOG(Logger::Debug, QStringLiteral("delay: %1").arg(delay));
    // A negative delay means the clock moved under the measurement.
    if (delay < 0 || delay > kMaxDelayMs) {
        attemptFailed(delay >= 0, delay, offset);
        return true;
    }
    settle(offset);
    return true;
}

void DateTimeCalibrator::echoOverdue()
{
    if (m_outstandingId.isEmpty())
        return;
    KLOG(Logger::Debug, m_outstandingId);
    m_outstandingId.clear();
    attemptFailed(false, 0, 0);
}

void DateTimeCalibrator::attemptFailed(bool measured, qint64 delay, qint64 offset)
{
    if (measured && (!m_hasBest || delay < m_bestDelay)) {
        m_hasBest = true;
        m_bestDelay = delay;
        m_bestOffset = offset;
    }
    ++m_failedAttempts;
    if (m_failedAttempts < kMaxAttempts) {
        emit needSyncAgain();
        return;
    }
    if (m_hasBest) {
        settle(m_bestOffset);
        return;
    }
    // No echo at all: the offset stays, and the next connection measures again.
    forgetAttempts();
    emit calibrationEnded();
}

void DateTimeCalibrator::settle(qint64 offset)
{
    forgetAttempts();
    applyOffset(offset);
    m_synced = true;
    m_detector.start();
    emit calibrationEnded();
}

void DateTimeCalibrator::forgetAttempts()
{
    m_failedAttempts = 0;
    m_hasBest = false;
    m_bestDelay = 0;
    m_bestOffset = 0;
}

void DateTimeCalibrator::chatClientDisconnected()
{
    m_synced = false;
    m_outstandingId.clear();
    m_echoTimer.stop();
    forgetAttempts();
}

void DateTimeCalibrator::systemTimeChanged(qlonglong change)
{
    KLOG(Logger::Debug, QStringLiteral("%1").arg(change));
    // The server's clock did not move: the offset takes the jump back at once, so that
    // nothing stamped before the new measurement carries the jumped time (a text typed
    // meanwhile would sort among the wrong day's), and the measurement only refines it.
    const qint64 corrected = ServerTime::offset() + change;
    ServerTime::setOffset(corrected);
    emit timeOffsetChanged(corrected);
    // The corrected clock itself stayed; what was drawn since the jump used the jumped one.
    ServerClockNotice::instance()->announce(change);
    m_synced = false;
    forgetAttempts();
    emit needSyncAgain();
}
