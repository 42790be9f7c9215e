/*
 * Collects like and view counts for messages and reports views to the server, in batches driven by
 * a timer. `getViews` answers from the stored records at once and queues the request on the main
 * stack; each check moves ids from the stack into a get pass and a store pass, which each allow
 * one request at a time. For a request that went through, `result` comes first and counts a try
 * for each id sent, then `processReply` stores the counters and releases the ids that got both.
 * Replies are gathered per conversation and emitted together at the end of each step.
 */
#include "managers/views/ViewManager.h"

#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "webapi/ApiTrace.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

const QString kDatabaseName = QStringLiteral("viewManagerDB");
const QString kChatId = QStringLiteral("ChatID");
// Maps a local message id to its conversation, for messages that are known to the server under
// another id. One record can thus serve a post shown in several conversations.
const QString kOtherMessages = QStringLiteral("OtherMessages");
const QString kLikes = QStringLiteral("likes");
const QString kViews = QStringLiteral("views");
const QString kDateTime = QStringLiteral("DateTime");
// False while a view is still to be reported, true once the store pass was answered. A record
// without it has no view to report.
const QString kViewStore = QStringLiteral("viewStore");
const QString kMessagesData = QStringLiteral("MessagesData");
const QString kLikeCount = QStringLiteral("l");
const QString kViewCount = QStringLiteral("v");
// A like restarts the countdown unless the tick is further off than this.
constexpr int kLikeRestartBelowMs = 5999;

// Stands for "never checked": the first request finds the last check more than a second old and
// goes out without waiting for a tick.
QDateTime longAgo()
{
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

// The stored DateTime counts seconds from this local midnight, so 86400 means 2 January 2014,
// 00:00. Another start date would shift the meaning of records already stored.
QDateTime dateTimeEpoch()
{
    return QDateTime(QDate(2014, 1, 1), QTime(0, 0));
}

// A whole JSON number that fits an int; -1 (no count known) for anything else.
int count(const QJsonValue &value)
{
    // A missing key or a text gives -1 here, which tells an unknown count from a real 0.
    if (!value.isDouble())
        return -1;
    const double number = value.toDouble();
    // The cast cuts off a fraction, so 2.5 becomes 2, differs from the original and counts as
    // unknown.
    if (number != double(qint64(number)) || number < INT_MIN || number > INT_MAX)
        return -1;
    return int(number);
}

// The pair ("10", "") has the server id "10", the pair ("55", "900") has "900". Records and server
// requests use this id, replies to the interface the local one.
QString serverIdOf(const QString &localId, const QString &second)
{
    return second.isEmpty() ? localId : second;
}

} // namespace

// Both passes run the same code and differ in procedure, input key, limit and `checkStored`. That
// flag is set for the get pass alone and makes it leave views still to be reported.
ViewManager::ViewManager(QObject *parent)
    : StoredManager(kDatabaseName, parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_lastCheckTime(longAgo())
    , m_get{ApiProcedure::VisitedMessagesGet, ApiKeys::MessageIDs, kMaxGetIds, true, {}, {}}
    , m_store{ApiProcedure::VisitedMessagesStore, ApiKeys::VisitedMessageIds, kMaxStoreIds, false, {}, {}}
{
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &ViewManager::startCheckStack);
}

void ViewManager::startLoading()
{
    openDatabase();
    // Ids and tries left from an earlier run are dropped, and a pass still marked busy is freed.
    // Requests waiting on the main stack stay.
    clearInFlight();
    m_lastCheckTime = longAgo();
    emit loadingFinished();
}

void ViewManager::getViews(const LVRequest &request, bool store)
{
    const QString conversationId = request.conversationId();
    const QHash<QString, QString> messages = request.messages();
    for (auto it = messages.constBegin(); it != messages.constEnd(); ++it) {
        const QString serverId = serverIdOf(it.key(), it.value());
        // Without a server id there is no record key, and without a conversation nobody to answer.
        if (serverId.isEmpty() || conversationId.isEmpty())
            continue;
        QJsonObject record;
        if (database().getJsonObject(serverId, record)) {
            checkUpdateJson(request, it.key(), store, record);
            continue;
        }
        if (it.value().isEmpty())
            record.insert(kChatId, conversationId);
        else
            record.insert(kOtherMessages, QJsonObject{{it.key(), conversationId}});
        if (store)
            record.insert(kViewStore, false);
        // The record must be stored before the request joins the stack: the check may run at once,
        // and `takeFromStack` reads the view flag from it.
        database().putJsonObject(serverId, record);
        // Nothing is known yet, so the interface first gets -1 for both counts and the real ones
        // after the server's reply.
        addEntry(conversationId, it.key(), -1, -1);
    }
    addToMainStack(request, false);
    emitReplies();
}

void ViewManager::checkUpdateJson(const LVRequest &request, const QString &localId, bool store, QJsonObject record)
{
    const QString conversationId = request.conversationId();
    const QString second = request.messages().value(localId);
    bool changed = false;
    if (!second.isEmpty()) {
        QJsonObject others = record.value(kOtherMessages).toObject();
        if (others.value(localId).toString() != conversationId) {
            others.insert(localId, conversationId);
            record.insert(kOtherMessages, others);
            changed = true;
        }
    } else if (record.value(kChatId).toString() != conversationId) {
        record.insert(kChatId, conversationId);
        changed = true;
    }
    // Only a missing flag is set. Resetting one that is already true would report the same view
    // again.
    if (store && !record.contains(kViewStore)) {
        record.insert(kViewStore, false);
        changed = true;
    }
    // Most lookups change nothing, and this spares them a database write.
    if (changed)
        database().putJsonObject(serverIdOf(localId, second), record);
    addEntry(conversationId, localId, count(record.value(kLikes)), count(record.value(kViews)));
}

void ViewManager::addToMainStack(const LVRequest &request, bool fromLike)
{
    if (request.isEmpty())
        return;
    bool merged = false;
    // A conversation waits on the stack once: new messages are merged into its entry, which moves
    // to the end. `takeFromStack` starts from there, so the conversation asked for last is served
    // first.
    for (int i = m_mainStack.size() - 1; i >= 0; --i) {
        if (m_mainStack.at(i).conversationId() != request.conversationId())
            continue;
        LVRequest waiting = m_mainStack.takeAt(i);
        waiting.mergeMessages(request.messages());
        m_mainStack.append(waiting);
        merged = true;
        break;
    }
    if (!merged)
        m_mainStack.append(request);

    if (fromLike) {
        const int remaining = m_timer.isActive() ? m_timer.remainingTime() : -1;
        // With 4000 ms left the countdown starts anew, with 7000 ms it runs on. An inactive timer
        // counts as -1 and is started.
        if (remaining <= kLikeRestartBelowMs)
            m_timer.start(m_tickMs);
        return;
    }
    if (m_timer.isActive())
        return;
    // Checks are kept more than a second apart. A clock set back gives a negative difference,
    // which also waits for the tick.
    if (m_lastCheckTime.secsTo(m_clock()) <= 1)
        m_timer.start(m_tickMs);
    else
        startCheckStack();
}

void ViewManager::startCheckStack()
{
    // Ids in flight count as work as well, so the timer keeps running until they are answered or
    // given up.
    if (m_mainStack.isEmpty() && m_get.ids.isEmpty() && m_store.ids.isEmpty()) {
        m_timer.stop();
        return;
    }
    startGetViews();
    startStoreViews();
    m_lastCheckTime = m_clock();
    // The tick runs while anything is queued or in flight, so a failed request goes again
    // without waiting for the next request of the interface.
    startTimer();
}

void ViewManager::startTimer()
{
    // Starting a running QTimer restarts its countdown, so frequent calls would put the tick off
    // again and again.
    if (!m_timer.isActive())
        m_timer.start(m_tickMs);
}

void ViewManager::startGetViews()
{
    startPass(m_get);
}

void ViewManager::startStoreViews()
{
    startPass(m_store);
}

void ViewManager::startPass(InFlight &flight)
{
    // One request per pass at a time; `result` clears the flag. Until then new messages wait on
    // the stack.
    if (flight.busy)
        return;
    // An id the server keeps leaving unanswered is given up, so that it cannot hold its
    // place in the request for ever.
    for (auto it = flight.ids.begin(); it != flight.ids.end();) {
        if (flight.tries.value(*it) < kMaxTries) {
            ++it;
            continue;
        }
        ApiTrace::refused(flight.procedure, QStringLiteral("a post without counters after %1 tries is given up")
                                                    .arg(kMaxTries));
        // Must come before the erase, after which the iterator no longer points to this id.
        flight.tries.remove(*it);
        it = flight.ids.erase(it);
    }
    // Ids left from the last request keep their places and only the rest is filled up: with a
    // limit of 50 and 3 ids left over, at most 47 are added.
    flight.ids.unite(takeFromStack(flight.limit - flight.ids.size(), flight.checkStored));
    if (flight.ids.isEmpty())
        return;
    QStringList ids(flight.ids.cbegin(), flight.ids.cend());
    std::sort(ids.begin(), ids.end());
    // Set before the signal, because a directly connected receiver could call `result` before
    // `emit` returns, and the pass would then stay busy.
    flight.busy = true;
    emit start(flight.procedure, {{flight.inputKey, QJsonArray::fromStringList(ids)}});
}

QSet<QString> ViewManager::takeFromStack(int limit, bool checkStored)
{
    QSet<QString> taken;
    for (int i = m_mainStack.size() - 1; i >= 0 && taken.size() < limit; --i) {
        LVRequest &request = m_mainStack[i];
        // The loop runs over a copy, since `removeMessage` changes the request's own messages.
        const QHash<QString, QString> messages = request.messages();
        for (auto it = messages.constBegin(); it != messages.constEnd() && taken.size() < limit; ++it) {
            const QString serverId = serverIdOf(it.key(), it.value());
            QJsonObject record;
            // A message without a record, or with a record lacking the flag, counts as stored, so
            // the get pass may take it.
            const bool viewStored = !database().getJsonObject(serverId, record)
                                    || record.value(kViewStore).toBool(true);
            // A view still to be reported goes to the store pass first.
            if (checkStored && !viewStored)
                continue;
            // Two local ids of the same post give one server id and take one place. Both leave the
            // stack, and `applyCounters` later answers each through its record.
            taken.insert(serverId);
            request.removeMessage(it.key());
        }
        // The request stays if the limit was reached or some messages were left for the other
        // pass. Going from the end, a removal does not shift the entries still to be visited.
        if (request.count() == 0)
            m_mainStack.removeAt(i);
    }
    return taken;
}

void ViewManager::processReply(ApiProcedure::Type procedure, QJsonObject managerInput)
{
    if (procedure == ApiProcedure::VisitedMessagesStore)
        decomposeViewGet(managerInput, true);
    else if (procedure == ApiProcedure::VisitedMessagesGet)
        decomposeViewGet(managerInput, false);
}

void ViewManager::result(ApiProcedure::Type pro, int resultCode)
{
    InFlight *flight = pro == ApiProcedure::VisitedMessagesStore ? &m_store
                       : pro == ApiProcedure::VisitedMessagesGet ? &m_get
                                                                 : nullptr;
    if (!flight)
        return;
    flight->busy = false;
    // A send the server never answered (the last retry failed, or what came back was no
    // reply of its) says nothing about the ids: an outage must not use up their tries. The
    // reply that follows a success takes the tries of the ids it counts.
    if (resultCode == ApiResultCode::ClientFailure || resultCode == ApiResultCode::Unreadable)
        return;
    // Ids that the reply does not count stay in the pass with this try on them and are sent again,
    // until `startPass` gives them up.
    for (const QString &id : qAsConst(flight->ids))
        ++flight->tries[id];
}

void ViewManager::decomposeViewGet(const QJsonObject &reply, bool store)
{
    InFlight &flight = store ? m_store : m_get;
    const QJsonObject data = reply.value(kMessagesData).toObject();
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        const QJsonObject counters = it.value().toObject();
        const int likes = count(counters.value(kLikeCount));
        const int views = count(counters.value(kViewCount));
        applyCounters(it.key(), likes, views, store);
        // With one count missing, the other is still applied above, but the id stays in the pass
        // and is asked for again.
        if (likes >= 0 && views >= 0) {
            flight.ids.remove(it.key());
            flight.tries.remove(it.key());
        }
    }
    emitReplies();
}

void ViewManager::applyCounters(const QString &serverId, int likes, int views, bool store)
{
    QJsonObject record;
    // Counters for an id without a record are ignored; a reply creates no records.
    if (serverId.isEmpty() || !database().getJsonObject(serverId, record))
        return;
    const int storedViews = count(record.value(kViews));
    // Views never go down: with 40 stored and 35 received, 40 is shown and kept. Likes can be
    // withdrawn, so a received like count replaces the stored one even when it is lower.
    const int shownViews = std::max(storedViews, views);
    if (views >= 0 && views > storedViews)
        record.insert(kViews, views);
    int shownLikes = 0;
    if (likes >= 0) {
        record.insert(kLikes, likes);
        shownLikes = likes;
    }
    record.insert(kDateTime, double(dateTimeEpoch().secsTo(m_clock())));
    if (store)
        record.insert(kViewStore, true);
    database().putJsonObject(serverId, record);

    // The message shown under its server id is answered here, the ones under other ids in the loop
    // below, each in its own conversation with the same counts.
    const QString chatId = record.value(kChatId).toString();
    if (!chatId.isEmpty())
        addEntry(chatId, serverId, shownLikes, shownViews);
    const QJsonObject others = record.value(kOtherMessages).toObject();
    for (auto it = others.constBegin(); it != others.constEnd(); ++it) {
        const QString conversationId = it.value().toString();
        if (!conversationId.isEmpty())
            addEntry(conversationId, it.key(), shownLikes, shownViews);
    }
}

void ViewManager::addEntry(const QString &conversationId, const QString &messageId, int likes, int views)
{
    LVReply reply(conversationId);
    reply.addEntry(messageId, likes, views);
    addReplyForResponse(reply);
}

void ViewManager::addReplyForResponse(const LVReply &reply)
{
    auto found = m_repliesForResponse.find(reply.conversationId());
    // Entries for the same conversation are joined, so it gets one signal instead of one for each
    // message.
    if (found == m_repliesForResponse.end())
        m_repliesForResponse.insert(reply.conversationId(), reply);
    else
        found->addEntries(reply.entries());
}

void ViewManager::emitReplies()
{
    // The replies are moved out first: a receiver may call `getViews` directly, which fills and
    // emits the member while this loop is still running.
    const QHash<QString, LVReply> replies = std::move(m_repliesForResponse);
    m_repliesForResponse.clear();
    for (const LVReply &reply : replies)
        emit viewGetResults(reply);
}

void ViewManager::clearInFlight()
{
    for (InFlight *flight : {&m_get, &m_store}) {
        flight->ids.clear();
        flight->tries.clear();
        flight->busy = false;
    }
}

void ViewManager::knockStart()
{
    // Ids in flight and waiting requests are both dropped, which leaves the next check nothing to
    // send.
    clearInFlight();
    m_mainStack.clear();
    // The timer stops itself on its next tick.
    StoredManager::knockStart();
}
