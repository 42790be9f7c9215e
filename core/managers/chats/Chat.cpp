/*
 * Keeps a chat's messages in a database of its own: a message record lies under its id, and a
 * contiguous run of numbers, whose two ends are the bounds, maps places in send-time order to
 * those ids. Operations pass through ensureOpen(), which opens the store on demand and at the
 * first opening checks the bounds, the format version and the positions. Memory holds the bounds,
 * an index in both directions and a limited cache of messages. Adding and removing write the
 * records, shifted positions and bounds as one batch and change memory only after it succeeded,
 * and changes to stored messages are announced by signal after their write. When the chat falls
 * idle the index and cache are dropped and the store is closed, while the bounds stay for a cheap
 * reopening.
 */
#include "managers/chats/Chat.h"

#include "managers/chats/ChatDatabasePool.h"
#include "managers/messaging/DateTimeCalibrator.h"
#include "model/control/ChannelControlMessages.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/EditMessage.h"
#include "model/control/SeenMessage.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageRequest.h"
#include "model/message/FileMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageKeys.h"
#include "model/message/MessageMinorType.h"
#include "platform/HeapReturn.h"
#include "platform/Logger.h"
#include "runtime/CryptoHelper.h"
#include "runtime/DataBaseBatch.h"
#include "runtime/Globals.h"
#include "runtime/StorageHealth.h"

#include <QJsonObject>
#include <QSet>
#include <QThread>

#include <limits>

namespace {

const QString kDataFolderPrefix = QStringLiteral("Data/");
const QString kChatDbVersionKey = QStringLiteral("chatDbVersion");
const QString kChatDataKey = QStringLiteral("chatData");
const QString kMaxCounterKey = QStringLiteral("maxCounter");
const QString kMinCounterKey = QStringLiteral("minCounter");
const QString kLastSentTimeKey = QStringLiteral("lastSentTime");
const QString kFirstSentTimeKey = QStringLiteral("firstSentTime");
// The newest clear time of the chat: nothing sent at or before it is stored again.
const QString kClearedBeforeKey = QStringLiteral("clearedBefore");

// The send times "chatData" names when the chat has no newest or oldest message.
constexpr qint64 kNoLastSentTime = 0;
// Far above present millisecond times, as the last-time default is below them: the pair describes
// an empty interval, matching bounds whose maximum is below their minimum.
constexpr qint64 kNoFirstSentTime = 10000000000000LL;
// How far from position 1 lost bounds are looked for.
constexpr int kRecoveryReach = 10000;

// Positions may be zero or negative, since older messages are put in front of the first one; keys
// are then texts such as "12", "0" or "-3".
QString positionKey(int position)
{
    return QString::number(position);
}

// Message ids share the database with the position records and the chat's own records,
// so an id that reads as one of those would overwrite it.
bool isStorableId(const QString &id)
{
    if (id.isEmpty() || id == kChatDataKey || id == kChatDbVersionKey || id == kClearedBeforeKey)
        return false;
    bool isNumber = false;
    // Only the exact spelling of a position is refused: "12" would collide with position 12, while
    // "012" also parses as 12 but differs from the key "12" and is accepted. A number too large
    // for an int fails to parse and cannot be a position either.
    const int number = id.toInt(&isNumber);
    return !(isNumber && positionKey(number) == id);
}

// One value shared by all chats; a negative one means that nothing was chosen. Keeping it inside
// the function avoids any dependence on the order in which static objects are initialised.
int &keptWhileIdleOverride()
{
    static int milliseconds = -1;
    return milliseconds;
}

// Zero is a valid choice and lets go as soon as the timer fires; only a negative value falls back
// to the built-in time.
int keptWhileIdleMs()
{
    const int chosen = keptWhileIdleOverride();
    return chosen < 0 ? Chat::kKeptWhileIdleMs : chosen;
}

} // namespace

Chat::Chat(QObject *parent)
    : QObject(parent)
{
    // Moves with the chat, should it be made on one thread and used on another.
    m_idle.setParent(this);
    // The timer does not repeat by itself: letGoWhenIdle() starts it again for the time still
    // missing, and noteUse() starts it for the next stretch of use.
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &Chat::letGoWhenIdle);
}

// Applies to every chat. A timer already running keeps its old interval, but the new limit is what
// letGoWhenIdle() compares with when that timer fires.
void Chat::setKeptWhileIdleMs(int milliseconds)
{
    keptWhileIdleOverride() = milliseconds;
}

void Chat::noteUse()
{
    // Every use restarts only this clock, which is cheap; the running timer is left alone and
    // reads the clock when it fires.
    m_sinceUse.start();
    // One timer a chat, started once for a stretch of use, not at every operation; a chat
    // used off its own thread keeps what it read, as it did before.
    if (!m_idle.isActive() && m_idle.thread() == QThread::currentThread())
        m_idle.start(keptWhileIdleMs());
}

void Chat::letGoWhenIdle()
{
    const qint64 idle = m_sinceUse.elapsed();
    if (idle < keptWhileIdleMs()) {
        // With a limit of 1000 ms and a last use 700 ms after the timer started, it fires at 1000,
        // finds 300 ms of idleness and waits 700 more, so the chat lets go at 1700.
        m_idle.start(int(keptWhileIdleMs() - idle));
        return;
    }
    // Everything here is what the store holds: positions, ids and records are read from it
    // again when the chat is next used. The bounds and the receipt's memory stay.
    m_counterIndex = {};
    m_positionOfId = {};
    m_messageCache = {};
    // A store in use stays open although the caches are already gone; the next use starts the
    // timer again and so brings another attempt. After closing, m_loaded is still true, which lets
    // ensureOpen() skip the full load.
    if (m_db.isOpened() && !isInUse())
        closeDatabase();
    HeapReturn::giveBackFreePages();
}

// touch() handed the pool this object's address, so it has to be taken back before the object
// goes.
Chat::~Chat()
{
    ChatDatabasePool::instance().forget(this);
}

// Opens nothing by itself. Until the id is set and the mode is StoredMode, ensureOpen() refuses
// and the operations behind it find nothing to work on.
void Chat::setChatId(const QString &chatId, int chatMode)
{
    m_chatId = chatId;
    m_chatMode = chatMode;
}

// The name is "Data/" followed by the 40 hex digits of the id's SHA-1, so any id gives a valid
// folder name of fixed length. The stored history is found only through this name: a change to the
// prefix or the hash would leave existing chats behind.
QString Chat::dbName(const QString &chatId)
{
    const QByteArray digest = CryptoHelper::hash(chatId.toUtf8(), CryptoHelper::SHA1).toHex();
    return kDataFolderPrefix + QString::fromLatin1(digest);
}

// ---- Opening ----

bool Chat::ensureOpen()
{
    // A chat without an id or in another mode has no store; callers treat false as an empty chat
    // or a refused change.
    if (m_chatId.isEmpty() || m_chatMode != StoredMode)
        return false;
    noteUse();
    if (m_db.isOpened()) {
        ChatDatabasePool::instance().touch(this);
        return true;
    }
    // The first opening goes through the whole check in loadDB(). That method returns nothing, so
    // the state of the database tells whether it worked.
    if (!m_loaded) {
        loadDB();
        return m_db.isOpened();
    }
    // Closed while idle: the bounds and caches in memory are still those on disk.
    m_db.setDBName(dbName(m_chatId), true);
    if (!m_db.isOpened()) {
        KLOG(Logger::Warning, QStringLiteral("db is not open: ") + m_chatId);
        return false;
    }
    ChatDatabasePool::instance().touch(this);
    return true;
}

// The order matters: bounds first, since the version check has to know whether messages exist,
// then the version, which may remove messages of an older format, and only then the positions,
// which are walked outwards from the bounds.
void Chat::loadDB()
{
    m_db.setDBName(dbName(m_chatId), true);
    // m_loaded stays false here, so the next use tries the complete load again instead of the
    // short reopening.
    if (!m_db.isOpened()) {
        KLOG(Logger::Warning, QStringLiteral("db is not open: ") + m_chatId);
        // Kept as it is, closed (its records are unreadable without it), and said once.
        if (m_db.isDamaged())
            noteLostHistory();
        return;
    }
    ChatDatabasePool::instance().touch(this);
    m_loaded = true;
    bool damaged = false;
    if (!loadChatData()) {
        // The bounds must be empty before a recovery, because recoverBounds() widens a range
        // already in memory instead of replacing it.
        resetCounters();
        // A chat that was opened before always has its bounds record; without it the chat
        // would write its next messages over the stored ones. Lost beside other records
        // (damaged files), part of the history may be lost with it.
        if (m_db.contains(kChatDbVersionKey) || m_db.holdsRecords()) {
            KLOG(Logger::Warning, QStringLiteral("bounds lost, recovering "
                                                 "them from the stored positions: ") + m_chatId);
            recoverLostBounds();
            damaged = true;
        }
        saveChatData();
    }
    // checkVersion() stands on the left of the || so that it also runs when damage was already
    // found.
    damaged = !checkVersion() || damaged;
    qint64 lostFrom = kNoLastSentTime;
    const bool positionsLost = repairPositions(&lostFrom);
    if (positionsLost || m_db.wasRepaired() || damaged) {
        // Bounds or version lost: nothing tells where the loss lies. Damaged files may
        // also have taken the newest messages with the bounds that named them.
        m_lostSince = damaged ? kNoLastSentTime : positionsLost ? lostFrom : std::numeric_limits<qint64>::max();
        // A file repair may have lost messages newer than the newest one left, so the loss starts
        // no later than that message's send time. An empty chat yields zero, which means the whole
        // history.
        if (m_db.wasRepaired())
            m_lostSince = qMin(m_lostSince, sendTimeOf(messageIdAt(m_maxCounter), kNoLastSentTime));
        noteLostHistory();
    }
    // Both ends count: bounds of -2 and 5 hold 8 messages. A maximum below the minimum means an
    // empty chat.
    const int count = m_maxCounter >= m_minCounter ? m_maxCounter - m_minCounter + 1 : 0;
    if (count >= 1)
        loadByCounter(m_maxCounter);
    if (count >= 2)
        loadByCounter(m_maxCounter - 1);
}

// False for a missing record as well as for one without two numbers; the bounds in memory are then
// untouched and the caller resets them.
bool Chat::loadChatData()
{
    QJsonObject data;
    if (!m_db.getJsonObject(kChatDataKey, data))
        return false;
    const QJsonValue max = data.value(kMaxCounterKey);
    const QJsonValue min = data.value(kMinCounterKey);
    if (!max.isDouble() || !min.isDouble()) {
        KLOG(Logger::Warning, QStringLiteral("unreadable bounds: ") + m_chatId);
        return false;
    }
    // toInt() gives its default for a number that is not whole or does not fit an int, so such a
    // bound reads as that of an empty chat.
    m_maxCounter = max.toInt(EmptyMaxCounter);
    m_minCounter = min.toInt(EmptyMinCounter);
    return true;
}

void Chat::recoverLostBounds()
{
    // The range is contiguous and began at position 1; it drifts only as far as messages
    // were put in front or removed from its ends, so the search goes outwards from there.
    for (int distance = 0; distance < kRecoveryReach; ++distance) {
        // The search alternates around the start: positions 1 and 0, then 2 and -1, then 3 and -2,
        // up to 10000 and -9999. The first position found is enough, as recoverBounds() follows
        // the run from there in both directions.
        if (recoverBounds(1 + distance) || recoverBounds(-distance))
            return;
    }
}

// Looks only at whether position records exist, not at the messages they name; at opening,
// repairPositions() checks those afterwards. False means there is nothing at the anchor and the
// bounds are unchanged.
bool Chat::recoverBounds(int anchor)
{
    if (!m_db.contains(positionKey(anchor)))
        return false;
    int max = anchor;
    while (m_db.contains(positionKey(max + 1)))
        ++max;
    int min = anchor;
    while (m_db.contains(positionKey(min - 1)))
        --min;
    // A range already known is only ever widened: with 1 to 5 in memory and an anchor of 6 where 6
    // and 7 exist on disk, the result is 1 to 7.
    if (m_maxCounter >= m_minCounter) {
        max = qMax(max, m_maxCounter);
        min = qMin(min, m_minCounter);
    }
    m_maxCounter = max;
    m_minCounter = min;
    return true;
}

// False is returned only when messages exist and their version record is present but unreadable,
// which the caller counts as damage.
bool Chat::checkVersion()
{
    int version = 0;
    const bool readable = m_db.getInt(kChatDbVersionKey, version);
    if (!readable)
        version = 0;
    const bool holdsMessages = m_maxCounter >= m_minCounter;
    // The conversion to unsigned turns a negative number into a large one, so only 0 and 1 fail
    // this test.
    if (holdsMessages && quint32(version) > 1)
        return true;
    if (holdsMessages && !readable && m_db.contains(kChatDbVersionKey)) {
        // A version record that cannot be read is damage, not an older format: the
        // messages stay.
        KLOG(Logger::Warning, QStringLiteral("unreadable version record: ") + m_chatId);
        m_db.putInt(kChatDbVersionKey, DbVersion);
        return false;
    }
    // Messages get here with version 0 or 1, or with no version record at all. They go before the
    // new number is written, so a process stopped in between finds the old state and goes on with
    // the removal at the next opening.
    if (holdsMessages)
        removeAllMessages();
    m_db.putInt(kChatDbVersionKey, DbVersion);
    return true;
}

// Changes memory only. These values put the first message at position 1, and their order, maximum
// below minimum, is the test for an empty chat used throughout.
void Chat::resetCounters()
{
    m_maxCounter = EmptyMaxCounter;
    m_minCounter = EmptyMinCounter;
}

void Chat::noteLostHistory()
{
    // Both the load and a failed opening can come here, and the latter again at each retry; the
    // flag keeps the health note and the signal to one.
    if (m_lostHistory)
        return;
    m_lostHistory = true;
    KLOG(Logger::Warning, QStringLiteral("part of the stored history was lost: ") + m_chatId);
    StorageHealth::noteHistoryDamaged();
    emit historyDamaged(m_chatId);
}

// Closes gaps in the run and takes in positions lying just outside the bounds. For ids a, b,
// (unreadable), d, e at 1 to 5, the kept list is a, b, d, e: d moves to 3, e to 4, position 5 is
// removed and lostFrom becomes the send time of b. The result is true only if a place inside the
// bounds was lost; dropping a duplicate or adopting an outside position repairs silently.
bool Chat::repairPositions(qint64 *lostFrom)
{
    const bool empty = m_maxCounter < m_minCounter;
    // An empty chat's first message goes to position 1, and older ones below it.
    const int anchor = empty ? EmptyMaxCounter + 1 : m_minCounter;
    int low = anchor;
    int high = empty ? EmptyMaxCounter : m_maxCounter;
    // An interrupted write can leave positions past the recorded ends, so the run is followed on
    // both sides until the first number without a record.
    while (m_db.contains(positionKey(high + 1)))
        ++high;
    while (m_db.contains(positionKey(low - 1)))
        --low;
    QHash<int, QString> onDisk;
    QStringList kept;
    QSet<QString> seen;
    int keptBelow = 0;
    bool changed = false;
    bool lost = false;
    // The message kept just below the lowest place in the bounds found empty.
    QString lowestLostAbove;
    for (int position = low; position <= high; ++position) {
        const bool inBounds = !empty && inRange(position);
        QString id;
        QJsonObject record;
        // A place counts only if it names an id and that id has a readable record; anything less
        // leaves a gap to be closed.
        if (!m_db.getString(positionKey(position), id) || id.isEmpty() || !m_db.getJsonObject(id, record)) {
            changed = true;
            // Only the first lost place matters here. If nothing was kept before it, the id stays
            // empty and the loss is dated from zero.
            if (inBounds && !lost && !kept.isEmpty())
                lowestLostAbove = kept.last();
            lost = lost || inBounds;
            continue;
        }
        // Noted before the duplicate test, so that the write loop below compares against what the
        // disk really holds, duplicates included.
        onDisk.insert(position, id);
        // Of an id found at several positions the lowest one is kept; the others are closed up
        // like gaps.
        if (seen.contains(id)) {
            changed = true;
            continue;
        }
        changed = changed || !inBounds;
        seen.insert(id);
        kept.append(id);
        if (position < anchor)
            ++keptBelow;
    }
    if (!changed)
        return false;
    *lostFrom = sendTimeOf(lowestLostAbove, kNoLastSentTime);

    // The anchor keeps its number and the messages below it stay below: with anchor 1 and messages
    // kept at -1, 0, 1, 2 and 3, keptBelow is 2 and the new bounds are -1 and 3.
    const int min = kept.isEmpty() ? EmptyMinCounter : anchor - keptBelow;
    const int max = kept.isEmpty() ? EmptyMaxCounter : min + kept.size() - 1;
    DataBaseBatch batch;
    for (int position = low; position <= high; ++position) {
        // Covers the whole old run, so that leftovers outside the new bounds are removed;
        // positions that already hold the right id are not written again.
        const bool keeps = position >= min && position <= max;
        if (!keeps)
            batch.remove(positionKey(position));
        else if (onDisk.value(position) != kept.at(position - min))
            batch.putString(positionKey(position), kept.at(position - min));
    }
    const qint64 last = kept.isEmpty() ? kNoLastSentTime : sendTimeOf(kept.last(), kNoLastSentTime);
    const qint64 first = kept.isEmpty() ? kNoFirstSentTime : sendTimeOf(kept.first(), kNoFirstSentTime);
    batch.putJsonObject(kChatDataKey, chatDataJson(max, min, last, first));
    KLOG(Logger::Warning, QStringLiteral("positions repaired (%1 kept of %2 places): ")
                              .arg(kept.size()).arg(high - low + 1) + m_chatId);
    if (!m_db.write(batch)) {
        // Healed at the next opening: until then the chat reads what is on disk.
        KLOG(Logger::Warning, QStringLiteral("write failed: ") + m_chatId);
        return lost;
    }
    // Ids may have moved, so both directions of the index go. The message cache may stay because
    // it is keyed by id, not by position.
    m_counterIndex.clear();
    m_positionOfId.clear();
    m_maxCounter = max;
    m_minCounter = min;
    return lost;
}

// Takes the time from the cache or the record, and the fallback for an empty id or a missing or
// unreadable record. A message read here enters the cache, which may empty that cache first.
qint64 Chat::sendTimeOf(const QString &messageId, qint64 fallback)
{
    if (messageId.isEmpty())
        return fallback;
    const auto cached = m_messageCache.constFind(messageId);
    if (cached != m_messageCache.constEnd())
        return cached->sendTimeInGmt();
    QJsonObject record;
    Message message;
    if (!m_db.getJsonObject(messageId, record) || !message.fromDBJson(record))
        return fallback;
    cacheMessage(messageId, message);
    return message.sendTimeInGmt();
}

QJsonObject Chat::chatDataJson()
{
    Message newest;
    Message oldest;
    const qint64 last = messageAt(m_maxCounter, newest) ? newest.sendTimeInGmt() : kNoLastSentTime;
    const qint64 first = messageAt(m_minCounter, oldest) ? oldest.sendTimeInGmt() : kNoFirstSentTime;
    return chatDataJson(m_maxCounter, m_minCounter, last, first);
}

QJsonObject Chat::chatDataJson(int maxCounter, int minCounter, qint64 lastSentTime, qint64 firstSentTime)
{
    // JSON numbers are doubles in Qt, which represent whole numbers exactly up to 2^53, well
    // beyond these millisecond times.
    return {
        {kMaxCounterKey, maxCounter},
        {kMinCounterKey, minCounter},
        {kLastSentTimeKey, double(lastSentTime)},
        {kFirstSentTimeKey, double(firstSentTime)},
    };
}

bool Chat::saveChatData()
{
    if (m_db.putJsonObject(kChatDataKey, chatDataJson()))
        return true;
    KLOG(Logger::Warning, QStringLiteral("write failed: ") + m_chatId);
    return false;
}

// ---- Positions ----

QString Chat::messageIdAt(int position)
{
    // What is read from disk here is deliberately not indexed: callers ask for ids in the middle
    // of planning a move, and the index follows once the write succeeded. An empty text means no
    // record.
    const auto found = m_counterIndex.constFind(position);
    if (found != m_counterIndex.constEnd())
        return *found;
    QString id;
    m_db.getString(positionKey(position), id);
    return id;
}

void Chat::cacheMessage(const QString &id, const Message &message)
{
    // Every message a session took in stayed here whole: past the bound the cache starts
    // again, and what is asked for later is read from the store.
    if (m_messageCache.size() >= kMaxCachedMessages && !m_messageCache.contains(id))
        m_messageCache.clear();
    // The call can empty the whole cache, so no iterator or reference into m_messageCache may be
    // held across it. The position index is not emptied with it, hence an indexed id may have no
    // cached message.
    m_messageCache.insert(id, message);
    noteUse();
}

bool Chat::loadByCounter(int position)
{
    const QString id = messageIdAt(position);
    if (id.isEmpty())
        return false;
    if (!m_messageCache.contains(id)) {
        QJsonObject record;
        if (!m_db.getJsonObject(id, record))
            return false;
        Message message;
        if (!message.fromDBJson(record)) {
            KLOG(Logger::Warning, QStringLiteral("unreadable message: ") + id);
            return false;
        }
        cacheMessage(id, message);
    }
    // Indexed only after the message proved readable, or was already in the cache.
    indexPosition(position, id);
    return true;
}

// True means that the position lies within the bounds, not that its message could be read: an
// unreadable one comes out as a default message, which is why callers also test isEmpty().
bool Chat::messageAt(int position, Message &message)
{
    if (m_maxCounter < m_minCounter || !inRange(position))
        return false;
    const QString known = m_counterIndex.value(position);
    // Either half may be missing, the index entry or the cached message, as the cache can be
    // emptied on its own; loadByCounter() restores both.
    if (known.isEmpty() || !m_messageCache.contains(known))
        loadByCounter(position);
    message = m_messageCache.value(m_counterIndex.value(position));
    return true;
}

void Chat::indexPosition(int position, const QString &messageId)
{
    const QString previous = m_counterIndex.value(position);
    // The old id loses its entry only if that entry still names this place. When b moves from 2 to
    // 3 to make room, 3 is indexed first; indexing the new message at 2 then finds b already at 3
    // and must leave it there.
    if (!previous.isEmpty() && previous != messageId && m_positionOfId.value(previous) == position)
        m_positionOfId.remove(previous);
    m_counterIndex.insert(position, messageId);
    m_positionOfId.insert(messageId, position);
}

// Keeps the same rule as indexPosition(): an id that has meanwhile been indexed elsewhere keeps
// its new place.
void Chat::unindexPosition(int position)
{
    const QString id = m_counterIndex.take(position);
    if (!id.isEmpty() && m_positionOfId.value(id) == position)
        m_positionOfId.remove(id);
}

// The disk comes first, so a failed write leaves the index as it was.
bool Chat::setCounterId(int position, const QString &messageId)
{
    if (!m_db.putString(positionKey(position), messageId)) {
        KLOG(Logger::Warning, QStringLiteral("write failed: ") + m_chatId);
        return false;
    }
    indexPosition(position, messageId);
    return true;
}

int Chat::counterOf(const QString &messageId, bool *found)
{
    *found = true;
    const auto known = m_positionOfId.constFind(messageId);
    if (known != m_positionOfId.constEnd())
        return *known;
    // Positions are written only after their message, so an id without a record has none.
    if (!messageId.isEmpty() && m_db.contains(messageId)) {
        // Walks from the newest position down and indexes each id it passes, so the reading done
        // for one lookup serves the following ones.
        for (int position = m_maxCounter; position >= m_minCounter; --position) {
            // The id of an indexed position is also in m_positionOfId and would have been found
            // above, so the disk read can be spared.
            if (m_counterIndex.contains(position))
                continue;
            QString id;
            if (!m_db.getString(positionKey(position), id))
                continue;
            indexPosition(position, id);
            if (id == messageId)
                return position;
        }
        // Its place may lie past bounds whose write was cut off: the bounds take that place
        // in, or the message would take a second one and be shown twice.
        int stray = 0;
        if (strayPositionOf(messageId, &stray)) {
            KLOG(Logger::Warning, QStringLiteral("stale bounds recovered: ") + m_chatId);
            recoverBounds(stray);
            saveChatData();
            indexPosition(stray, messageId);
            return stray;
        }
    }
    *found = false;
    // Zero is also a valid position, for instance of a message put in front of the first one, so
    // only `found` tells the two apart.
    return 0;
}

// Follows the positions directly above and then directly below the bounds, each time up to the
// first missing record; a position beyond a gap is not found.
bool Chat::strayPositionOf(const QString &messageId, int *position)
{
    QString id;
    for (int p = m_maxCounter + 1; m_db.getString(positionKey(p), id); ++p) {
        if (id == messageId) {
            *position = p;
            return true;
        }
    }
    for (int p = m_minCounter - 1; m_db.getString(positionKey(p), id); --p) {
        if (id == messageId) {
            *position = p;
            return true;
        }
    }
    return false;
}

// A position left over from a message that no longer has a record does not count as taken and may
// be written over.
bool Chat::positionIsTaken(int position)
{
    QString id;
    return m_db.getString(positionKey(position), id) && !id.isEmpty() && m_db.contains(id);
}

// Plans without writing. With send times 100, 200 and 300 at positions 1 to 3, a message of 300 or
// later goes to 4, one before 100 goes to 0, and one of 150 is handed to roomForTime(). A time
// equal to the newest counts as after it, so messages of the same time keep the order in which
// they came.
Chat::Placement Chat::placementForTime(qint64 sendTime)
{
    for (int attempt = 0;; ++attempt) {
        const bool empty = m_maxCounter < m_minCounter;
        Message newest;
        Message oldest;
        const qint64 last = messageAt(m_maxCounter, newest) ? newest.sendTimeInGmt() : kNoLastSentTime;
        const qint64 first = messageAt(m_minCounter, oldest) ? oldest.sendTimeInGmt() : kNoFirstSentTime;
        if (!empty && first <= sendTime && sendTime < last)
            return roomForTime(sendTime);
        const bool after = empty || sendTime >= last;
        const int position = after ? (empty ? EmptyMaxCounter + 1 : m_maxCounter + 1) : m_minCounter - 1;
        // A taken place beyond the end means the bounds are behind the disk, and writing there
        // would overwrite a message's position. After the recovery the newest and oldest differ,
        // so the case is chosen afresh, and the attempt count limits this to one repetition.
        if (attempt == 0 && positionIsTaken(position)) {
            KLOG(Logger::Warning, QStringLiteral("stale bounds recovered: ") + m_chatId);
            recoverBounds(position);
            continue;
        }
        Placement placement;
        placement.position = position;
        placement.maxCounter = after ? position : m_maxCounter;
        placement.minCounter = empty || !after ? position : m_minCounter;
        return placement;
    }
}

Chat::Placement Chat::roomForTime(qint64 sendTime)
{
    // Positions follow send times, so walking down from the newest finds the same place
    // as a full scan while reading only the messages above it.
    int below = m_maxCounter;
    Message message;
    // Stops at the first message not later than the given one, so a message of equal time ends up
    // above it.
    while (below > m_minCounter && messageAt(below, message) && message.sendTimeInGmt() > sendTime)
        --below;
    Placement placement;
    placement.position = below + 1;
    placement.maxCounter = m_maxCounter + 1;
    placement.minCounter = m_minCounter;
    // With times 100, 200 and 300 at 1 to 3 and a new message of 200, the walk stops at 2: the new
    // one takes 3, the old third moves to 4 and the maximum becomes 4.
    for (int position = m_maxCounter; position > below; --position)
        placement.moved.append({position + 1, messageIdAt(position)});
    return placement;
}

// Carries out a plan in one write. The plan must come from the current bounds, as its moves name
// ids as they stood then. withRecord is false when the record is already on disk and only its
// place is missing.
bool Chat::place(const Placement &placement, const Message &message, bool withRecord)
{
    const QString id = message.messageId();
    DataBaseBatch batch;
    if (withRecord)
        batch.putJsonObject(id, message.toDBJson());
    for (const auto &move : placement.moved)
        batch.putString(positionKey(move.first), move.second);
    batch.putString(positionKey(placement.position), id);
    const qint64 time = message.sendTimeInGmt();
    // If the new message is not at this end, the present end message stays the end one, perhaps
    // one number higher; m_maxCounter still holds the old bound here, which finds it.
    const qint64 last = placement.position == placement.maxCounter
                                ? time : sendTimeOf(messageIdAt(m_maxCounter), kNoLastSentTime);
    const qint64 first = placement.position == placement.minCounter
                                 ? time : sendTimeOf(messageIdAt(m_minCounter), kNoFirstSentTime);
    batch.putJsonObject(kChatDataKey, chatDataJson(placement.maxCounter, placement.minCounter, last, first));
    if (!m_db.write(batch)) {
        KLOG(Logger::Warning, QStringLiteral("write failed: ") + id);
        return false;
    }
    for (const auto &move : placement.moved)
        indexPosition(move.first, move.second);
    indexPosition(placement.position, id);
    m_maxCounter = placement.maxCounter;
    m_minCounter = placement.minCounter;
    cacheMessage(id, message);
    return true;
}

// ---- Reading ----

int Chat::messageCount()
{
    if (!ensureOpen())
        return 0;
    return m_maxCounter >= m_minCounter ? m_maxCounter - m_minCounter + 1 : 0;
}

// Tells only that a record exists; isPlaced() tells whether it also has a position.
bool Chat::contains(const QString &messageId)
{
    return ensureOpen() && !messageId.isEmpty() && m_db.contains(messageId);
}

// The store must already be open. The result says whether the message could be read: a placement
// that fails below leaves it readable, and it is tried again at the next load from disk.
bool Chat::loadMessage(const QString &messageId)
{
    QJsonObject record;
    if (!m_db.getJsonObject(messageId, record))
        return false;
    Message message;
    if (!message.fromDBJson(record))
        return false;
    cacheMessage(messageId, message);
    bool found = false;
    const int position = counterOf(messageId, &found);
    if (found) {
        indexPosition(position, messageId);
    } else {
        // A message without a position (an earlier version wrote the record alone before
        // a full disk or a kill) takes its place now.
        place(placementForTime(message.sendTimeInGmt()), message, false);
    }
    return true;
}

// A read that may write: a record found without a position is placed by loadMessage(), which can
// shift other positions and the bounds.
bool Chat::getMessage(const QString &messageId, Message &message)
{
    if (!ensureOpen() || messageId.isEmpty())
        return false;
    if (!m_messageCache.contains(messageId) && !loadMessage(messageId))
        return false;
    message = m_messageCache.value(messageId);
    return true;
}

// Asks the disk before the cache, so a change is based only on a message that still has its
// record.
bool Chat::findStored(const QString &messageId, Message &message)
{
    return contains(messageId) && getMessage(messageId, message);
}

bool Chat::lastMessage(Message &message)
{
    return ensureOpen() && messageAt(m_maxCounter, message);
}

// May walk the whole chat if its newest messages are deleted, not shown or unreadable; an empty
// message is the answer when none qualifies.
Message Chat::newestShownMessage()
{
    if (!ensureOpen())
        return Message();
    Message message;
    for (int position = m_maxCounter; position >= m_minCounter; --position) {
        if (messageAt(position, message) && !message.isEmpty() && message.isShownInChat()
            && message.condition() != MessageCondition::Deleted)
            return message;
    }
    return Message();
}

// Marks the partner's messages as seen and builds the notice about them. If nothing changed, the
// newest message is still reported once; m_lastReceiptFor stops a repetition for the same one.
bool Chat::seenReceipt(Message &receipt)
{
    Message newest;
    if (!lastMessage(newest) || newest.isMine())
        return false;
    QStringList seen = markReadFrom(newest.messageId(), Reader::User);
    if (seen.isEmpty()) {
        if (newest.messageId() == m_lastReceiptFor)
            return false;
        seen.append(newest.messageId());
    }
    m_lastReceiptFor = newest.messageId();
    // The walk that filled the list goes downwards, so the ids kept by the cut are the newest.
    seen = seen.mid(0, MaxSeenReceiptIds);
    SeenMessage notice;
    notice.set(m_chatId, newest.messageId(), seen);
    receipt = Message();
    receipt.setContent(notice);
    return true;
}

int Chat::unreadCount()
{
    if (!ensureOpen())
        return 0;
    const QString me = Globals::userName();
    int unread = 0;
    Message message;
    for (int position = m_maxCounter; position >= m_minCounter; --position) {
        if (!messageAt(position, message) || message.isEmpty())
            continue;
        // Counting ends at the first message that is seen or the user's own. Reading down through
        // unseen, unseen, own, unseen gives 2, since what lies below the user's own message counts
        // as read.
        if (message.state() == MessageState::Seen || message.userId() == me)
            break;
        ++unread;
    }
    return unread;
}

// Gives the newest first, after skipping `start` positions: with bounds 1 to 10, start 2 and count
// 3 it reads 8, 7 and 6. An unreadable place uses up one of the count, so the list can be shorter
// before the beginning of the chat is reached.
QList<Message> Chat::newestMessages(int start, int count)
{
    QList<Message> messages;
    if (!ensureOpen())
        return messages;
    Message message;
    for (int k = 0; k < count; ++k) {
        const int position = m_maxCounter - start - k;
        if (position < m_minCounter)
            break;
        if (messageAt(position, message) && !message.isEmpty())
            messages.append(message);
    }
    return messages;
}

// The named message itself is not included. False means that it is unknown or already the oldest,
// so that the caller can look for the page elsewhere; positions are appended from new to old.
bool Chat::messagesBefore(const QString &messageId, int count, QList<Message> &messages)
{
    if (!ensureOpen())
        return false;
    bool found = false;
    const int position = counterOf(messageId, &found);
    if (!found || position - 1 < m_minCounter)
        return false;
    Message message;
    for (int k = 0; k < count && position - 1 - k >= m_minCounter; ++k) {
        if (messageAt(position - 1 - k, message) && !message.isEmpty())
            messages.append(message);
    }
    return true;
}

bool Chat::getPage(const MessageRequest &request, MessageReply &reply)
{
    if (isEmpty() || request.conversationId() != m_chatId)
        return false;
    QList<Message> messages;
    if (!request.fromMessageId().isEmpty()) {
        if (!messagesBefore(request.fromMessageId(), request.count(), messages))
            return false;
    } else {
        messages = newestMessages(0, request.count());
        if (messages.isEmpty())
            return false;
    }
    reply = MessageReply(request);
    reply.setMessages(messages);
    const QList<Message> page = reply.messages();
    // The last message of the page is its oldest, so more exist unless it sits at the lowest
    // position: 20 messages from bounds 1 to 50 end at 31, and more are announced. Reading the
    // page has indexed its positions, hence the plain lookup.
    reply.setMoreMessagesExist(!page.isEmpty()
                               && m_positionOfId.value(page.last().messageId(), 0) != m_minCounter);
    fillRepliedMessages(reply);
    return true;
}

void Chat::fillRepliedMessages(MessageReply &reply)
{
    Message replied;
    const QList<Message> page = reply.messages();
    for (const Message &message : page) {
        // A reply whose original is not stored here simply goes without it.
        if (message.isReply() && findStored(message.replyOnMessageId(), replied))
            reply.insertRepliedMessage(replied);
    }
}

// ---- Writing ----

bool Chat::storeMessage(const Message &message)
{
    // The cache follows only a successful write; callers change a copy, so after a failure the
    // earlier version is still what the chat shows.
    if (!m_db.putJsonObject(message.messageId(), message.toDBJson())) {
        KLOG(Logger::Warning, QStringLiteral("write failed: ") + message.messageId());
        return false;
    }
    cacheMessage(message.messageId(), message);
    return true;
}

bool Chat::writeCounter(int position, const Message &message)
{
    // The message first: a position never points at a record that is not there.
    return storeMessage(message) && setCounterId(position, message.messageId());
}

bool Chat::addMessage(const Message &message, bool *isNewest)
{
    const bool opened = ensureOpen();
    // Set before the first possible return, so the caller never reads an old value after a
    // refusal.
    if (isNewest)
        *isNewest = false;
    // `from` names the conversation here, not the author, so a message of another chat is refused.
    if (message.isEmpty() || message.from() != m_chatId)
        return false;
    if (!isStorableId(message.messageId())) {
        KLOG(Logger::Warning, QStringLiteral("refused message id: ") + message.messageId());
        return false;
    }
    if (!opened) {
        // Not stored, as surely as a failed write: whoever took the message must know.
        StorageHealth::noteWrite(false, StorageHealth::isFull());
        return false;
    }

    Message incoming = message;
    int position = 0;
    bool placed = false;
    if (m_db.contains(message.messageId())) {
        position = counterOf(message.messageId(), &placed);
        Message stored;
        // A message already known keeps the local fields of its stored copy; one marked deleted
        // passes nothing on, and the incoming message stands as it came.
        if (getMessage(message.messageId(), stored) && stored.condition() != MessageCondition::Deleted)
            incoming.copyDBFields(stored);
        // Reading the stored copy may have given it its position.
        if (!placed)
            position = counterOf(message.messageId(), &placed);
    }
    if (!placed) {
        // The record, its place, what moves for it and the bounds in one write: a failed
        // write (a full disk) leaves the chat as it was, on disk and in memory, and the
        // message is placed when it comes again.
        const Placement placement = placementForTime(incoming.sendTimeInGmt());
        if (!place(placement, incoming, true))
            return false;
        if (isNewest)
            *isNewest = placement.position == m_maxCounter;
        return true;
    }
    // A message that has a place is rewritten there, even if its send time differs now. The bounds
    // record is saved as well because it carries the send times of both ends.
    const bool written = writeCounter(position, incoming);
    const bool saved = saveChatData();
    if (isNewest)
        *isNewest = position == m_maxCounter;
    return written && saved;
}

// Like every lookup through counterOf(), this may widen stale bounds and save them.
bool Chat::isPlaced(const QString &messageId)
{
    bool found = false;
    if (ensureOpen())
        counterOf(messageId, &found);
    return found;
}

// Works on its own copy, so a refused change or failed write leaves the caller's message
// untouched, and listeners hear only of states that are on disk.
bool Chat::applyState(Message message, int state)
{
    if (message.isEmpty() || !canChangeState(message, state))
        return false;
    message.setState(state);
    if (!storeMessage(message))
        return false;
    announce(&Chat::messageStateChanged, message);
    return true;
}

// A state normally only rises, so a late or repeated report cannot take a message back.
bool Chat::canChangeState(const Message &message, int state)
{
    if (state == MessageState::None)
        return false;
    if (message.majorType() == MessageMajorType::SimpleChat && message.state() == MessageState::NotSent
        && state == MessageState::Seen)
        return false;
    // The exception to the rising order: a failed message may go back to any state from NotSent
    // on, which a new attempt at sending needs.
    if (message.state() == MessageState::Failedsend)
        return state >= MessageState::NotSent && state <= MessageState::Failedsend;
    return message.state() < state;
}

bool Chat::setMessageState(const QString &messageId, int state)
{
    Message message;
    return getMessage(messageId, message) && applyState(message, state);
}

QStringList Chat::getMessageIds(const QString &messageId, int state)
{
    QStringList changed;
    // States outside the known range change nothing.
    if (state <= MessageState::None || state > MessageState::Failedsend || !ensureOpen())
        return changed;
    if (state != MessageState::Seen) {
        if (setMessageState(messageId, state))
            changed.append(messageId);
        return changed;
    }
    bool found = false;
    const int start = counterOf(messageId, &found);
    if (!found)
        return changed;
    // Seen also covers older messages. Nothing is passed over here, so the walk ends at the first
    // message that cannot turn seen.
    return markSeenDownFrom(start, [](const Message &) { return false; });
}

QStringList Chat::markReadFrom(const QString &messageId, Reader reader)
{
    QStringList changed;
    if (!ensureOpen())
        return changed;
    bool found = false;
    const int start = counterOf(messageId, &found);
    if (!found)
        return changed;
    // The reader's own, and those that never left (failed), are not the reader's to see.
    return markSeenDownFrom(start, [reader](const Message &message) {
        // For Reader::User the user's own messages match and are passed over; for the other reader
        // it is the partner's messages that match.
        return message.isMine() == (reader == Reader::User) || message.state() == MessageState::Failedsend;
    });
}

// Rests on seen messages forming a closed block at the old end: a message passed over is skipped,
// but the first one that cannot turn seen ends the walk. Going down through delivered, own,
// delivered, seen with the user's own passed over, two are marked and nothing below is read.
QStringList Chat::markSeenDownFrom(int start, const std::function<bool(const Message &)> &passedOver)
{
    QStringList changed;
    QList<Message> marked;
    Message message;
    for (int position = start; position >= m_minCounter; --position) {
        if (!messageAt(position, message))
            break;
        if (!message.isEmpty() && passedOver(message))
            continue;
        if (message.isEmpty() || !canChangeState(message, MessageState::Seen))
            break;
        message.setState(MessageState::Seen);
        marked.append(message);
        // A full group is written before the walk goes on. If that fails, the ids of earlier
        // groups are still returned, as those are stored and announced.
        if (marked.size() == kSeenMarksPerWrite && !writeSeenMarks(&marked, &changed))
            return changed;
    }
    writeSeenMarks(&marked, &changed);
    return changed;
}

// Writes a group of changed copies together, and only then updates the cache, signals and collects
// the ids. The list is emptied after a failure too: those messages keep their old state and can be
// marked by a later call.
bool Chat::writeSeenMarks(QList<Message> *marked, QStringList *changed)
{
    if (marked->isEmpty())
        return true;
    QVector<QPair<QString, QJsonObject>> records;
    records.reserve(marked->size());
    for (const Message &message : qAsConst(*marked))
        records.append({message.messageId(), message.toDBJson()});
    const bool written = m_db.putJsonObjects(records);
    if (!written) {
        KLOG(Logger::Warning, QStringLiteral("write failed: ") + m_chatId);
    } else {
        for (const Message &message : qAsConst(*marked)) {
            cacheMessage(message.messageId(), message);
            announce(&Chat::messageStateChanged, message);
            changed->append(message.messageId());
        }
    }
    marked->clear();
    return written;
}

// Ids covered by an earlier one add nothing: if the walk from the fifth message already marked the
// third, asking for the third finds it seen and returns an empty list.
QStringList Chat::markMessagesSeen(const QStringList &messageIds)
{
    QStringList changed;
    for (const QString &id : messageIds)
        changed += getMessageIds(id, MessageState::Seen);
    return changed;
}

// Unlike a state, a condition has no order: any value replaces the present one.
bool Chat::setMessageCondition(const QString &messageId, int condition)
{
    Message message;
    if (!findStored(messageId, message))
        return false;
    message.setCondition(condition);
    if (!storeMessage(message))
        return false;
    announce(&Chat::messageConditionChanged, message);
    return true;
}

bool Chat::editMessage(const Message &controlMessage)
{
    if (controlMessage.minorType() != MessageMinorType::EditMessage)
        return false;
    const EditMessage edit(controlMessage);
    Message message;
    if (edit.isEmpty() || !findStored(edit.secondaryMessageId(), message))
        return false;
    // Only the author of the stored message may change its text.
    if (message.userId() != controlMessage.userId()) {
        KLOG(Logger::Warning, QStringLiteral("refused edit by another user: ")
                                  + edit.secondaryMessageId());
        return false;
    }
    message.setReceivedBody(edit.editedText());
    message.setCondition(MessageCondition::Edited);
    // addServerCopy() compares this time to decide which of two edits stands.
    message.setEditTime(edit.updateTimestamp());
    if (!storeMessage(message))
        return false;
    announce(&Chat::messageEdited, message);
    return true;
}

// Merges a copy from the server with what is stored here. True means that the message is stored
// and placed; `kept` must be a valid pointer and is then the version that stands.
bool Chat::addServerCopy(const Message &copy, Message *kept)
{
    if (!ensureOpen() || copy.from() != m_chatId)
        return false;
    qint64 clearedBefore = 0;
    // The clear time itself is included: after clearing at 500 a copy sent at 500 is refused and
    // one sent at 501 is taken. Without this, fetching history would bring cleared messages back.
    if (m_db.getLongLong(kClearedBeforeKey, clearedBefore) && copy.sendTimeInGmt() <= clearedBefore)
        return false;
    Message stored;
    if (!findStored(copy.messageId(), stored)) {
        if (!addMessage(copy))
            return false;
        *kept = copy;
        return true;
    }
    // A deletion made here holds whatever the copy says: it is placed, nothing more.
    if (stored.condition() == MessageCondition::Deleted) {
        *kept = stored;
        return isPlaced(stored.messageId()) || addMessage(stored);
    }
    Message merged = copy;
    // An edit made here stands against a copy that knows of no later one.
    if (stored.condition() == MessageCondition::Edited
        && !(copy.condition() == MessageCondition::Edited && copy.editTime() > stored.editTime())) {
        // With a local edit at 900, a copy edited at 800 or not at all keeps the local text, while
        // a copy edited at 950 replaces it.
        merged.setReceivedBody(stored.messageBody());
        merged.setEditTime(stored.editTime());
        merged.setCondition(MessageCondition::Edited);
    }
    if (!addMessage(merged))
        return false;
    // The stored copy kept its local condition; the merged one is what stands.
    if (merged.condition() != stored.condition() && !setMessageCondition(merged.messageId(), merged.condition()))
        return false;
    // Read back rather than copied from `merged`, so that it includes the fields addMessage()
    // carried over from the stored copy.
    return getMessage(merged.messageId(), *kept);
}

// Nothing changes for an edit that names another channel or a post not stored here.
bool Chat::editChannelMessage(const ChannelEditMessage &edit)
{
    Message message;
    if (edit.isEmpty() || edit.channelId() != m_chatId || !getMessage(edit.originalMessageId(), message))
        return false;
    message.setReceivedBody(edit.messageContent());
    message.setCondition(MessageCondition::Edited);
    if (!storeMessage(message))
        return false;
    announce(&Chat::messageEdited, message);
    return true;
}

bool Chat::removeForwardTag(const QString &messageId)
{
    Message message;
    if (!findStored(messageId, message))
        return false;
    // The forward keys are overwritten with an empty text. The change is announced as an edit,
    // although the message's condition stays as it was.
    for (const QString &key : {MessageKeys::kForwardGroupType, MessageKeys::kForwardMessageId,
                               MessageKeys::kForwardUserId})
        message.insertJsonValue(key, QString());
    if (!storeMessage(message))
        return false;
    announce(&Chat::messageEdited, message);
    return true;
}

Message Chat::placedArrival(const Message &arrival)
{
    Message placed = arrival;
    Message newest;
    // In an empty chat there is nothing to compare with, and a known message already has its
    // place.
    if (!lastMessage(newest) || contains(arrival.messageId()))
        return placed;
    // Each device sets its clock from the server's to within half the slowest echo its
    // measurement takes: two devices' clocks may differ by up to that slowest echo, and one
    // device's clock may move back by as much at its next measurement.
    const auto within = [&](qint64 time) {
        // Only an arrival stamped earlier than the other message, by at most the permitted delay,
        // is adjusted; equal or later stamps stay.
        const qint64 behind = time - arrival.sendTimeInGmt();
        return behind > 0 && behind <= DateTimeCalibrator::kMaxDelayMs;
    };
    if (within(newest.sendTimeInGmt())) {
        // Taking the newest message's time is enough to come after it, as placementForTime() puts
        // equal times behind: an arrival stamped 990 under a newest of 1000 becomes 1000 and goes
        // to the end.
        placed.setSendTimeInGmt(newest.sendTimeInGmt());
        return placed;
    }
    // The server hands on one sender's messages in the order they were written. Stamped that
    // little below the same sender's message above it (which took the time of a message it
    // followed, or was stamped before a new measurement), it follows that message too, so
    // that the partner's texts keep their order; a stamp further below is the message's
    // place, whichever road it came by.
    qint64 earlier = 0;
    if (!arrival.isMine() && senderTimeAbove(arrival.userId(), arrival.sendTimeInGmt(), &earlier) && within(earlier))
        placed.setSendTimeInGmt(earlier);
    return placed;
}

bool Chat::senderTimeAbove(const QString &userId, qint64 sendTime, qint64 *time)
{
    // The same walk the placement takes: the messages it would put the arrival below.
    Message message;
    for (int position = m_maxCounter; position >= m_minCounter && messageAt(position, message)
                                      && message.sendTimeInGmt() > sendTime;
         --position) {
        // The first hit on the way down is the newest message of that sender above the arrival, so
        // taking its time places the arrival after all of them.
        if (!message.isMine() && message.userId() == userId) {
            *time = message.sendTimeInGmt();
            return true;
        }
    }
    return false;
}

void Chat::updateSendTime(const Message &message)
{
    Message stored;
    if (!findStored(message.messageId(), stored))
        return;
    // Only the record changes; the message keeps its position.
    stored.setSendTimeInGmt(message.sendTimeInGmt());
    storeMessage(stored);
}

void Chat::setFilePath(const Message &message)
{
    const FileMessage file(message);
    Message stored;
    if (file.getFileType() == MessageFileType::None || !getMessage(message.messageId(), stored))
        return;
    stored.setFileInfo(file);
    storeMessage(stored);
}

void Chat::setLikesAndViews(const QString &messageId, int likes, int views)
{
    Message stored;
    if (likes < 0 || views < 0 || !findStored(messageId, stored))
        return;
    stored.setLikes(likes);
    // Likes follow the given number, but views never fall: with 40 stored, a report of 35 leaves
    // 40.
    if (views > stored.views())
        stored.setViews(views);
    storeMessage(stored);
}

void Chat::setLiked(const QString &messageId, bool liked)
{
    Message stored;
    if (!findStored(messageId, stored))
        return;
    stored.setLiked(liked);
    // Counts relative to the stored number, so this is to be called once per change: 4 likes
    // become 5 with true and 4 again with false.
    stored.setLikes(stored.likes() + (liked ? 1 : -1));
    storeMessage(stored);
}

void Chat::announce(void (Chat::*signal)(Message), const Message &message)
{
    // A counter rather than a flag, since a listener may change another message and so nest a
    // second announcement within the first.
    ++m_announcing;
    emit(this->*signal)(message);
    --m_announcing;
}

// ---- Removing ----

bool Chat::removeMessage(int position)
{
    if (!ensureOpen() || m_maxCounter < m_minCounter)
        return false;
    if (!inRange(position))
        return false;
    const QString id = messageIdAt(position);
    // The shorter side moves one place to close the gap, and its outermost position goes;
    // all of it and the bounds in one write, so that a kill leaves no id at two positions.
    QVector<QPair<int, QString>> moved;
    int max = m_maxCounter;
    int min = m_minCounter;
    int dropped = position;
    // The last message gone, the bounds return to their starting values and the next message gets
    // position 1 again.
    if (max == min) {
        max = EmptyMaxCounter;
        min = EmptyMinCounter;
    } else if (max - position < position - min) {
        // Bounds 1 to 10, removing 8: two places lie above and seven below, so 9 moves to 8, 10 to
        // 9, and position 10 goes.
        for (int p = position; p < max; ++p)
            moved.append({p, messageIdAt(p + 1)});
        dropped = max--;
    } else {
        // Bounds 1 to 10, removing 3: 2 moves to 3, 1 to 2, position 1 goes and the minimum
        // becomes 2. Equal distances are handled on this side too.
        for (int p = position; p > min; --p)
            moved.append({p, messageIdAt(p - 1)});
        dropped = min++;
    }
    // Disk and index still show the old layout, so the planned moves are asked first to learn
    // which id will sit at a new end.
    const auto idAfter = [&](int p) {
        for (const auto &move : qAsConst(moved)) {
            if (move.first == p)
                return move.second;
        }
        return messageIdAt(p);
    };
    DataBaseBatch batch;
    for (const auto &move : qAsConst(moved))
        batch.putString(positionKey(move.first), move.second);
    batch.remove(positionKey(dropped));
    if (!id.isEmpty())
        batch.remove(id);
    const bool empty = max < min;
    const qint64 last = empty ? kNoLastSentTime : sendTimeOf(idAfter(max), kNoLastSentTime);
    const qint64 first = empty ? kNoFirstSentTime : sendTimeOf(idAfter(min), kNoFirstSentTime);
    batch.putJsonObject(kChatDataKey, chatDataJson(max, min, last, first));
    if (!m_db.write(batch)) {
        KLOG(Logger::Warning, QStringLiteral("write failed: ") + m_chatId);
        return false;
    }
    for (const auto &move : qAsConst(moved))
        indexPosition(move.first, move.second);
    // After a move the dropped place still names an id that is now indexed next to it;
    // unindexPosition() leaves that new entry alone.
    unindexPosition(dropped);
    m_positionOfId.remove(id);
    m_messageCache.remove(id);
    m_maxCounter = max;
    m_minCounter = min;
    return true;
}

void Chat::removeAllMessages()
{
    if (!ensureOpen())
        return;
    // Always takes the lowest position, for which nothing has to move. The minimum is read again
    // after each removal, and the loop ends when the bounds are those of an empty chat; a failed
    // write stops it, as the same position would come up for ever.
    for (int position = m_minCounter; position <= m_maxCounter; position = m_minCounter) {
        if (!removeMessage(position))
            break;
    }
}

void Chat::clearMessages(const ConversationClearedMessage &cleared)
{
    if (cleared.conversationId() != m_chatId || !ensureOpen())
        return;
    qint64 clearedBefore = 0;
    // The stored clear time only rises, so an older clearing arriving late does not reopen the
    // period. It is written before the removal, so addServerCopy() refuses the cleared messages
    // even if the removal is cut short.
    if (!m_db.getLongLong(kClearedBeforeKey, clearedBefore) || clearedBefore < cleared.clearTimestamp())
        m_db.putLongLong(kClearedBeforeKey, cleared.clearTimestamp());
    Message message;
    if (lastMessage(message) && cleared.clearTimestamp() >= message.sendTimeInGmt()) {
        removeAllMessages();
        return;
    }
    while (m_maxCounter >= m_minCounter && messageAt(m_minCounter, message)) {
        // Positions follow send times, so the first later message ends the walk: with times 100,
        // 200 and 300, clearing at 200 removes the first two.
        if (cleared.clearTimestamp() < message.sendTimeInGmt())
            break;
        if (!removeMessage(m_minCounter))
            break;
    }
}

void Chat::remove()
{
    m_counterIndex.clear();
    m_positionOfId.clear();
    m_messageCache.clear();
    ChatDatabasePool::instance().forget(this);
    m_db.remove(dbName(m_chatId));
    // The next use goes through loadDB() again, which sets the bounds anew; those still in memory
    // are not relied on until then.
    m_loaded = false;
}

// Leaves m_loaded and the bounds as they are, which is what lets ensureOpen() reopen without
// repeating the checks.
void Chat::closeDatabase()
{
    ChatDatabasePool::instance().forget(this);
    m_db.close();
    emit databaseClosed(m_chatId);
}
