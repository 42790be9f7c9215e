/*
 * Collects like changes and sends them one batch at a time. A change enters m_pendingLikes, moves
 * to m_sendingLikes when startSendingLikes takes it, and leaves on the SendLike reply. The
 * repeating timer drives both new batches and resends, and is stopped once both maps are empty. An
 * answer is handled in two places: result lowers m_sendsOut and processReply empties the batch.
 */
#include "managers/likes/LikeManager.h"

#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"

#include <QJsonObject>

namespace {

const QString kDatabaseName = QStringLiteral("likeManagerDB");
const QString kLikesToBeSent = QStringLiteral("likesToBeSent");
const QString kLiked = QStringLiteral("1");
const QString kUnliked = QStringLiteral("0");

// A last send this far back lets the first like after a start go out at once.
QDateTime longAgo()
{
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

} // namespace

LikeManager::LikeManager(QObject *parent)
    : StoredManager(kDatabaseName, parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_lastSendTime(longAgo())
{
    m_timer.setSingleShot(false);
    m_timer.setInterval(kSendIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &LikeManager::startSendingLikes);
}

void LikeManager::setSendInterval(int ms)
{
    m_timer.setInterval(ms);
}

void LikeManager::startLoading()
{
    openDatabase();
    m_lastSendTime = longAgo();
    QJsonObject stored;
    if (database().getJsonObject(kLikesToBeSent, stored)) {
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            m_pendingLikes.insert(it.key(), it.value().toBool(false));
    }
    emit loadingFinished();
}

void LikeManager::webApiWired()
{
    m_webApiWired = true;
    // Restored changes wait one timer interval instead of going out immediately.
    if (!m_pendingLikes.isEmpty())
        armTimer();
}

void LikeManager::addLikePair(const LikePair &like)
{
    addLike(like.messageId(), like.liked());
}

void LikeManager::addLike(const QString &messageId, bool liked)
{
    if (messageId.isEmpty())
        return;
    // Only pending changes are compared: repeating a like changes nothing, an unlike removes it.
    // If the like is already in flight, the unlike is queued as a change of its own.
    const auto found = m_pendingLikes.constFind(messageId);
    if (found == m_pendingLikes.constEnd())
        m_pendingLikes.insert(messageId, liked);
    else if (found.value() != liked)
        m_pendingLikes.remove(messageId);
    saveLikes();
    if (!m_webApiWired || m_pendingLikes.isEmpty() || m_timer.isActive())
        return;
    // secsTo drops fractions, so 5.9 s since the last batch counts as 5 and waits for the timer,
    // while 6 s sends now.
    if (m_lastSendTime.secsTo(m_clock()) <= kSendIntervalMs / 1000)
        armTimer();
    else
        startSendingLikes();
}

void LikeManager::startSendingLikes()
{
    if (!m_sendingLikes.isEmpty()) {
        if (m_sendsOut == 0)
            startLikeSend(m_sendingLikes);
        return;
    }
    if (m_pendingLikes.isEmpty()) {
        m_timer.stop();
        return;
    }
    // With 250 pending, successive batches take 100, 100 and 50, each after the one before is
    // confirmed.
    for (auto it = m_pendingLikes.begin(); it != m_pendingLikes.end() && m_sendingLikes.size() < kMaxBatch;) {
        m_sendingLikes.insert(it.key(), it.value());
        it = m_pendingLikes.erase(it);
    }
    startLikeSend(m_sendingLikes);
    m_lastSendTime = m_clock();
}

void LikeManager::startLikeSend(const QHash<QString, bool> &likes)
{
    QJsonObject messageLikes;
    for (auto it = likes.constBegin(); it != likes.constEnd(); ++it)
        messageLikes.insert(it.key(), it.value() ? kLiked : kUnliked);
    // Counted before the signal, since a directly connected receiver may answer before emit
    // returns.
    ++m_sendsOut;
    // The timer runs while a batch is out, so a failed or lost send goes again by itself.
    armTimer();
    emit start(ApiProcedure::SendLike, {{ApiKeys::MessageLikes, messageLikes}});
}

void LikeManager::armTimer()
{
    if (!m_timer.isActive())
        m_timer.start();
}

void LikeManager::result(ApiProcedure::Type pro, int resultCode)
{
    Q_UNUSED(resultCode);
    // The batch itself stays, so after a failure the next tick finds no send out and repeats it.
    if (pro == ApiProcedure::SendLike && m_sendsOut > 0)
        --m_sendsOut;
}

void LikeManager::processReply(ApiProcedure::Type procedure, QJsonObject managerInput)
{
    Q_UNUSED(managerInput);
    if (procedure != ApiProcedure::SendLike)
        return;
    m_sendingLikes.clear();
    // Saving after the clear removes the confirmed batch from the store and keeps what is still
    // pending.
    saveLikes();
}

// The batch in flight is stored with the pending changes, which are newer and win, so a
// restart loses nothing the server has not confirmed.
void LikeManager::saveLikes()
{
    QJsonObject stored;
    for (auto it = m_sendingLikes.constBegin(); it != m_sendingLikes.constEnd(); ++it)
        stored.insert(it.key(), it.value());
    for (auto it = m_pendingLikes.constBegin(); it != m_pendingLikes.constEnd(); ++it)
        stored.insert(it.key(), it.value());
    database().putJsonObject(kLikesToBeSent, stored);
}

void LikeManager::knockStart()
{
    // Empties memory without calling saveLikes, which would write an empty object over the stored
    // changes.
    m_pendingLikes.clear();
    m_sendingLikes.clear();
    m_sendsOut = 0;
    StoredManager::knockStart();
}
