/*
 * Keeps conversations on disk as one JSON record per id plus a single text listing the ids. A
 * large list can be handed over at once: it is served from memory while writeNextPart stores it
 * piece by piece, and finishList then saves the ids and, last, the list's request time. Reads and
 * changes work meanwhile, since lookups ask the memory copy first and a write or removal settles
 * the id so that the older copy is not written over it. The update methods share applyRule: load,
 * change, store, hand back.
 */
#include "conversationstore/ConversationDataBase.h"

#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/control/DraftMessage.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/control/SeenMessage.h"
#include "model/control/SelfSeenMessage.h"
#include "model/control/UpdateConvPinStatusMessage.h"
#include "model/message/Message.h"
#include "platform/Logger.h"
#include "runtime/ParallelChunks.h"

#include <QStringList>

namespace {

const QString kDatabaseName = QStringLiteral("conversationsDataBase");
const QString kConversationIdsKey = QStringLiteral("_conversationIds");
// Put before an id to make its record's key: id 42 is stored under _conversation_42.
const QString kConversationKeyPrefix = QStringLiteral("_conversation_");
const QString kRequestTimeKey = QStringLiteral("conversationListRequestTime");
const QString kOwnChangesKey = QStringLiteral("conversationOwnChanges");
// Joins the ids into one text, so an id must not contain it: "a,b" would be read back as two ids.
const QChar kIdSeparator = QLatin1Char(',');
// Records one worker prepares at the least: fewer are prepared by the core thread alone.
constexpr int kSmallestParallelRun = 128;

} // namespace

ConversationDataBase::ConversationDataBase(QObject *parent)
    : QObject(parent)
    , m_listWriting(this)
{
    open();
}

ConversationDataBase::~ConversationDataBase()
{
    // Records still waiting exist in memory only, so the list is finished before the members go.
    finishWritingList();
}

void ConversationDataBase::open()
{
    m_database.setDBName(kDatabaseName, true);
    if (!m_database.isOpened())
        KLOG(Logger::Warning, QStringLiteral("could not open ") + kDatabaseName);
}

bool ConversationDataBase::isOpened() const
{
    return m_database.isOpened();
}

void ConversationDataBase::removeDataBase()
{
    // Stopped before anything is cleared. Unlike the destructor, this drops the waiting records:
    // writing them would put back what is being removed.
    m_listWriting.stop();
    m_list.clear();
    m_settled.clear();
    m_writeOrder.clear();
    m_writtenUnlisted.clear();
    m_writingList = false;
    m_requestTimeHeld = false;
    m_database.remove();
}

QSet<QString> ConversationDataBase::loadConversationIds() const
{
    // The stored text lags behind while a list is being written, so two sets in memory complete
    // it. With a and b stored, a list of b, c and d, c already written and d removed, the result
    // is a, b and c: c comes from m_writtenUnlisted, and d is settled and so left out.
    QSet<QString> ids = storedIds();
    for (auto it = m_list.cbegin(); it != m_list.cend(); ++it) {
        if (!m_settled.contains(it.key()))
            ids.insert(it.key());
    }
    return ids.unite(m_writtenUnlisted);
}

QSet<QString> ConversationDataBase::storedIds() const
{
    QString text;
    if (!m_database.getString(kConversationIdsKey, text))
        return {};
    // Skipping empty parts makes the text of an empty set read back as no ids, not as one empty
    // id.
    const QStringList ids = text.split(kIdSeparator, Qt::SkipEmptyParts);
    return QSet<QString>(ids.cbegin(), ids.cend());
}

bool ConversationDataBase::saveConversationIds(const QSet<QString> &ids)
{
    if (m_database.putString(kConversationIdsKey, QStringList(ids.cbegin(), ids.cend()).join(kIdSeparator)))
        return true;
    KLOG(Logger::Warning, QStringLiteral("write failed"));
    return false;
}

bool ConversationDataBase::containsConversationId(const QString &id) const
{
    // The two lookups in memory come first because storedIds reads and splits the whole text on
    // each call.
    return unwritten(id) || m_writtenUnlisted.contains(id) || storedIds().contains(id);
}

bool ConversationDataBase::addConversationId(const QString &id)
{
    // Listed, an id must have its record on disk: one of a list being written goes first.
    const Conversation *record = unwritten(id);
    // Writing the record also settles the id and puts it into m_writtenUnlisted; it is taken out
    // again below, where the id joins the stored text.
    if (record && !addConversationData(Conversation(*record)))
        return false;
    QSet<QString> ids = storedIds();
    m_writtenUnlisted.remove(id);
    if (ids.contains(id))
        return true;
    ids.insert(id);
    return saveConversationIds(ids);
}

bool ConversationDataBase::removeConversationId(const QString &id)
{
    // A closed database reads as empty, which says nothing about what it holds.
    if (!m_database.isOpened())
        return false;
    // Settled even when the id is not in the stored text yet: otherwise the list's next part would
    // write the removed conversation back.
    settle(id);
    m_writtenUnlisted.remove(id);
    QSet<QString> ids = storedIds();
    // An id that was not listed is already gone, which counts as success and needs no write.
    if (!ids.remove(id))
        return true;
    return saveConversationIds(ids);
}

QString ConversationDataBase::conversationKey(const QString &id)
{
    return kConversationKeyPrefix + id;
}

// Writes the record alone. Outside a list being written the id stays unlisted, so a new
// conversation also needs addConversationId before it can be loaded.
bool ConversationDataBase::addConversationData(const Conversation &conversation)
{
    if (conversation.isEmpty()) {
        KLOG(Logger::Warning, QStringLiteral("refused, no id or type: ") + conversation.id());
        return false;
    }
    const QString id = conversation.id();
    if (m_database.putJsonObject(conversationKey(id), conversation.toDBJson())) {
        // A record of a list being written is written now, newer than the list's: it is
        // listed with the rest.
        if (unwritten(id)) {
            settle(id);
            m_writtenUnlisted.insert(id);
        }
        return true;
    }
    KLOG(Logger::Warning, QStringLiteral("write failed: ") + conversation.id());
    return false;
}

bool ConversationDataBase::addConversation(const Conversation &conversation, bool notify)
{
    // The record goes first: a record whose id is not listed is never read, so a failure
    // between the two writes leaves no listed id without its record.
    const bool listed = containsConversationId(conversation.id());
    if (!addConversationData(conversation) || !addConversationId(conversation.id()))
        return false;
    if (notify) {
        if (listed)
            emit conversationUpdated(conversation);
        else
            emit conversationAdded(conversation);
    }
    return true;
}

// Returns just the conversations that are both written and listed, which may be fewer than were
// passed in. The records go to disk first and the id text is saved once for all of them, not once
// for each.
QHash<QString, Conversation> ConversationDataBase::addConversations(const QHash<QString, Conversation> &conversations)
{
    QVector<Conversation> storable;
    storable.reserve(conversations.size());
    for (const Conversation &conversation : conversations) {
        if (conversation.isEmpty())
            KLOG(Logger::Warning, QStringLiteral("refused, no id or type: ") + conversation.id());
        else
            storable.append(conversation);
    }
    QHash<QString, Conversation> stored;
    if (writeRecords(storable)) {
        for (const Conversation &conversation : qAsConst(storable))
            stored.insert(conversation.id(), conversation);
    } else {
        // The one write failed whole: each record alone keeps what can be kept.
        for (const Conversation &conversation : qAsConst(storable)) {
            if (addConversationData(conversation))
                stored.insert(conversation.id(), conversation);
        }
    }
    QSet<QString> ids = storedIds();
    QStringList newIds;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        settle(it.key());
        m_writtenUnlisted.remove(it.key());
        if (!ids.contains(it.key())) {
            ids.insert(it.key());
            newIds << it.key();
        }
    }
    // Without the id text the new records cannot be found again, so they leave the result; those
    // listed before stay. Of three written records with one listed earlier, a failed save returns
    // that one.
    if (!newIds.isEmpty() && !saveConversationIds(ids)) {
        for (const QString &id : qAsConst(newIds))
            stored.remove(id);
    }
    return stored;
}

// Makes the stored forms and writes them in one call. False means that the call failed as a whole,
// and both callers then try each record by itself.
bool ConversationDataBase::writeRecords(const QVector<Conversation> &conversations)
{
    if (conversations.isEmpty())
        return true;
    QVector<QPair<QString, QJsonObject>> records(conversations.size());
    // The pointer is taken once, before the workers start: each fills its own indexes through it,
    // and none calls a non-const method of the shared vector, which could detach it.
    QPair<QString, QJsonObject> *out = records.data();
    // A record's stored form is most of what storing a large list costs: made side by side.
    ParallelChunks::forEach(conversations.size(), kSmallestParallelRun, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            out[i] = {conversationKey(conversations.at(i).id()), conversations.at(i).toDBJson()};
    });
    if (m_database.putJsonObjects(records))
        return true;
    KLOG(Logger::Warning, QStringLiteral("the list's write failed; writing each record alone"));
    return false;
}

// Accepts a whole list and returns what was accepted at once, before its records are on disk. From
// then on lookups find them in m_list, while writeNextPart stores them in the order of
// m_writeOrder.
QHash<QString, Conversation> ConversationDataBase::takeConversationList(
        const QHash<QString, Conversation> &conversations)
{
    // An earlier list must be done first, since m_list, m_writeOrder and m_settled describe one
    // list at a time.
    finishWritingList();
    if (!m_database.isOpened()) {
        KLOG(Logger::Warning, QStringLiteral("the database is not open"));
        return {};
    }
    // A list whose every entry is fit and filed under its own id is kept as it came, its
    // records shared with the caller's: a copy of tens of thousands would cost the core
    // thread as much to make now as to free later.
    bool fit = true;
    for (auto it = conversations.cbegin(); it != conversations.cend() && fit; ++it)
        fit = !it->isEmpty() && it->id() == it.key();
    QHash<QString, Conversation> taken = conversations;
    if (!fit) {
        taken.clear();
        for (const Conversation &conversation : conversations) {
            if (conversation.isEmpty())
                KLOG(Logger::Warning, QStringLiteral("refused, no id or type: ") + conversation.id());
            else
                taken.insert(conversation.id(), conversation);
        }
    }
    m_writeOrder.reserve(taken.size());
    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
        m_writeOrder.append(it.key());
    m_list = taken;
    m_writingList = true;
    m_listWriting.start([this](int count) { return writeNextPart(count); });
    return taken;
}

// The list's record while memory still holds the valid copy, or null once the id is settled or was
// never in the list. The pointer leads into m_list and must not be kept past a change to it.
const Conversation *ConversationDataBase::unwritten(const QString &id) const
{
    if (m_list.isEmpty() || m_settled.contains(id))
        return nullptr;
    const auto found = m_list.constFind(id);
    return found == m_list.cend() ? nullptr : &*found;
}

// Marks the memory copy as outdated without erasing it from m_list. Ids outside the list are
// ignored, so m_settled never outgrows m_list, and finishList can take the difference of their
// sizes as the number of failed records.
void ConversationDataBase::settle(const QString &id)
{
    if (m_list.contains(id))
        m_settled.insert(id);
}

bool ConversationDataBase::isWritingList() const
{
    return m_writingList;
}

void ConversationDataBase::finishWritingList()
{
    m_listWriting.finish();
}

// Stores up to count waiting records and returns how many ids still wait: five ids in parts of two
// give 3, 1 and 0. The part that reaches 0 also closes the list.
int ConversationDataBase::writeNextPart(int count)
{
    // After removeDataBase or finishList there is nothing to write, and finishList must not run
    // again.
    if (!m_writingList)
        return 0;
    QVector<Conversation> part;
    for (int taken = 0; taken < count && !m_writeOrder.isEmpty(); ++taken) {
        // An id written, changed or removed since the list came is passed over.
        if (const Conversation *record = unwritten(m_writeOrder.takeFirst()))
            part.append(*record);
    }
    const bool whole = writeRecords(part);
    for (const Conversation &conversation : qAsConst(part)) {
        // A record that fails here too is not tried again, as its id has left m_writeOrder. It
        // stays unsettled and is still served from m_list until finishList clears it.
        if (whole || addConversationData(conversation)) {
            settle(conversation.id());
            m_writtenUnlisted.insert(conversation.id());
        }
    }
    const int waiting = m_writeOrder.size();
    // Sent before finishList, so a receiver called directly still sees isWritingList as true, even
    // with 0 waiting.
    emit partWritten(waiting);
    if (waiting == 0)
        finishList();
    return waiting;
}

void ConversationDataBase::finishList()
{
    // Must be false before the held request time is handed on below, or
    // setConversationListRequestTime would hold it again instead of writing it.
    m_writingList = false;
    // What no write could take stays in memory only: the next start asks for the list again.
    if (m_settled.size() < m_list.size())
        KLOG(Logger::Warning, QStringLiteral("%1 records could not be written")
                                      .arg(m_list.size() - m_settled.size()));
    m_list.clear();
    m_settled.clear();
    m_writeOrder.clear();
    // Merged with the stored ids rather than replacing them: conversations that were stored before
    // and are not in the list stay listed.
    QSet<QString> ids = storedIds();
    ids.unite(m_writtenUnlisted);
    const bool listed = saveConversationIds(ids);
    // If the save failed, the set is kept so that the written records can still be found in this
    // run. The request time is then not stored either, as it would vouch for a list that the next
    // start cannot read.
    if (listed)
        m_writtenUnlisted.clear();
    if (m_requestTimeHeld) {
        m_requestTimeHeld = false;
        if (listed)
            setConversationListRequestTime(m_heldRequestTime);
    }
    emit listWritten();
}

bool ConversationDataBase::loadConversation(const QString &id, Conversation *out) const
{
    if (!containsConversationId(id)) {
        KLOG(Logger::Debug, QStringLiteral("id do not exist: ") + id);
        return false;
    }
    return readConversation(id, out);
}

// Reads without checking that the id is listed, which is left to the caller. A list record not yet
// written is copied from memory, since the disk may hold an older one or none.
bool ConversationDataBase::readConversation(const QString &id, Conversation *out) const
{
    if (const Conversation *record = unwritten(id)) {
        *out = *record;
        return true;
    }
    QJsonObject json;
    if (!m_database.getJsonObject(conversationKey(id), json)) {
        KLOG(Logger::Debug, QStringLiteral("could not load data: ") + id);
        return false;
    }
    if (!out->fromDBJson(json)) {
        KLOG(Logger::Debug, QStringLiteral("fromDBJson failed: ") + id);
        return false;
    }
    return true;
}

QHash<QString, Conversation> ConversationDataBase::loadAllConversations() const
{
    QHash<QString, Conversation> conversations;
    const QSet<QString> ids = loadConversationIds();
    conversations.reserve(ids.size());
    for (const QString &id : ids) {
        Conversation conversation;
        // The ids come from loadConversationIds, so loadConversation's check, which would split
        // the id text again for each one, is not needed. A record that cannot be read is left out.
        if (readConversation(id, &conversation))
            conversations.insert(conversation.id(), conversation);
    }
    return conversations;
}

bool ConversationDataBase::removeConversationData(const QString &id)
{
    settle(id);
    m_writtenUnlisted.remove(id);
    const QString key = conversationKey(id);
    // A missing record counts as removed, for instance when the list had not reached it yet.
    if (!m_database.contains(key) || m_database.removeKey(key))
        return true;
    KLOG(Logger::Warning, QStringLiteral("record left behind: ") + id);
    return false;
}

bool ConversationDataBase::removeConversation(const QString &id)
{
    // The id set decides what is stored: once the id is gone the conversation is gone,
    // even if its record could not be deleted.
    if (!removeConversationId(id)) {
        KLOG(Logger::Warning, QStringLiteral("still stored: ") + id);
        return false;
    }
    removeConversationData(id);
    emit conversationRemoved(id);
    return true;
}

// Goes on after a failed write, so false means that at least one value is missing, not that none
// was stored. No values give true.
bool ConversationDataBase::putStrings(const QHash<QString, QString> &values)
{
    bool all = true;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!m_database.putString(it.key(), it.value())) {
            KLOG(Logger::Warning, QStringLiteral("write failed: ") + it.key());
            all = false;
        }
    }
    return all;
}

qint64 ConversationDataBase::conversationListRequestTime() const
{
    // A held time is reported as if it were stored, so a caller gets back what it set while the
    // list is still being written.
    if (m_requestTimeHeld)
        return m_heldRequestTime;
    qint64 requestTime = 0;
    if (!m_database.isOpened() || !m_database.getLongLong(kRequestTimeKey, requestTime))
        return 0;
    return requestTime;
}

bool ConversationDataBase::setConversationListRequestTime(qint64 requestTime)
{
    // True here means accepted, not yet on disk. Written at once, the time would claim a complete
    // list even if the program ended halfway through its records. A later call replaces the held
    // time.
    if (m_writingList && m_database.isOpened()) {
        // It goes after the list's last record and its ids.
        m_heldRequestTime = requestTime;
        m_requestTimeHeld = true;
        return true;
    }
    if (m_database.isOpened() && m_database.putLongLong(kRequestTimeKey, requestTime))
        return true;
    KLOG(Logger::Warning, QStringLiteral("write failed"));
    return false;
}

QJsonObject ConversationDataBase::ownChanges() const
{
    QJsonObject changes;
    if (m_database.isOpened())
        m_database.getJsonObject(kOwnChangesKey, changes);
    return changes;
}

bool ConversationDataBase::setOwnChanges(const QJsonObject &changes)
{
    if (m_database.isOpened() && m_database.putJsonObject(kOwnChangesKey, changes))
        return true;
    KLOG(Logger::Warning, QStringLiteral("write failed"));
    return false;
}

void ConversationDataBase::conversationRequestTimeChanged(qlonglong reqTime)
{
    setConversationListRequestTime(reqTime);
}

// Loads the conversation, lets the rule change the copy and stores it. An unknown id, a rule that
// returns false or a failed write gives false, with nothing stored and out untouched. During a
// list's writing the copy comes from memory, and storing it settles the id.
template <typename Rule>
bool ConversationDataBase::applyRule(const QString &id, Conversation *out, Rule rule)
{
    Conversation conversation;
    if (!loadConversation(id, &conversation) || !rule(conversation))
        return false;
    // The load found the id listed, so only the record needs writing.
    if (!addConversationData(conversation))
        return false;
    // Filled after the write, so the caller is never handed a state that was not stored; null is
    // allowed for callers that do not need it.
    if (out)
        *out = conversation;
    return true;
}

bool ConversationDataBase::updateLastMessage(const Message &message, bool *unreadIncreased,
                                             Conversation *out, bool fromArchive)
{
    bool raised = false;
    const bool stored = applyRule(message.from(), out, [&](Conversation &c) {
        return c.processForLastMessage(message, &raised, fromArchive);
    });
    *unreadIncreased = stored && raised;
    return stored;
}

bool ConversationDataBase::updateLastMessageByEdit(const Message &edit, Conversation *out)
{
    return applyRule(edit.from(), out, [&](Conversation &c) { return c.applyEdit(edit); });
}

bool ConversationDataBase::updateLastMessageByEditedPost(const Message &post, Conversation *out)
{
    return applyRule(post.from(), out, [&](Conversation &c) { return c.applyEditedPost(post); });
}

bool ConversationDataBase::updateLastMessageByDelete(const MessageDeletedMessage &deleted,
                                                     const QList<Message> &removed, const Message &newestLeft,
                                                     Conversation *out)
{
    // Refused before the load, so an empty notice never reaches the rule.
    if (deleted.isEmpty())
        return false;
    return applyRule(deleted.conversationId(), out,
                     [&](Conversation &c) { return c.applyDelete(deleted, removed, newestLeft); });
}

bool ConversationDataBase::updateLastMessageByBulkRemove(const ChannelBulkMessageRemovedMessage &removed,
                                                         const QList<Message> &removedPosts,
                                                         const Message &newestLeft, qint64 time, Conversation *out)
{
    if (removed.isEmpty())
        return false;
    return applyRule(removed.channelId(), out, [&](Conversation &c) {
        return c.applyChannelBulkRemove(removed, removedPosts, newestLeft, time);
    });
}

bool ConversationDataBase::updateMuteStatus(const ConversationMuteStatusUpdate &mute, Conversation *out)
{
    return applyRule(mute.conversationId(), out, [&](Conversation &c) { return c.applyMuteStatus(mute); });
}

bool ConversationDataBase::updatePinStatus(const UpdateConvPinStatusMessage &pin, Conversation *out)
{
    return applyRule(pin.conversationId(), out, [&](Conversation &c) { return c.applyPinStatus(pin); });
}

bool ConversationDataBase::updateDraft(const DraftMessage &draft, Conversation *out)
{
    return applyRule(draft.conversationId(), out, [&](Conversation &c) { return c.applyDraftMessage(draft); });
}

bool ConversationDataBase::updateByClear(const ConversationClearedMessage &cleared, Conversation *out)
{
    return applyRule(cleared.conversationId(), out, [&](Conversation &c) { return c.applyCleared(cleared); });
}

bool ConversationDataBase::processSeen(const SeenMessage &seen, Conversation *out)
{
    // This notice names its conversation by from(), while the self-seen one below carries a
    // conversation id of its own.
    return applyRule(seen.from(), out, [&](Conversation &c) { return c.applySeen(seen); });
}

bool ConversationDataBase::processSelfSeen(const SelfSeenMessage &selfSeen, Conversation *out)
{
    return applyRule(selfSeen.conversationId(), out,
                     [&](Conversation &c) { return c.applySelfSeen(selfSeen); });
}

bool ConversationDataBase::markConversationSeen(const QString &id, Conversation *out)
{
    return applyRule(id, out, [](Conversation &c) { return c.markAsSeen(); });
}

bool ConversationDataBase::resetUnreadCount(const QString &id, Conversation *out)
{
    return applyRule(id, out, [](Conversation &c) { return c.markAsRead(); });
}

bool ConversationDataBase::setUnreadCountTo1(const QString &id, Conversation *out)
{
    // This rule accepts in every case, so the record is written even when the count was already 1;
    // a count of 5 becomes 1, not 6.
    return applyRule(id, out, [](Conversation &c) {
        c.setUnreadCount(1);
        return true;
    });
}
