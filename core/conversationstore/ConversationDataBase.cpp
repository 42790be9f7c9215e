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

#include <QStringList>

namespace {

const QString kDatabaseName = QStringLiteral("conversationsDataBase");
const QString kConversationIdsKey = QStringLiteral("_conversationIds");
const QString kConversationKeyPrefix = QStringLiteral("_conversation_");
const QString kRequestTimeKey = QStringLiteral("conversationListRequestTime");
const QChar kIdSeparator = QLatin1Char(',');

void warn(const char *operation, const QString &what)
{
    KLOG(Logger::Warning, QStringLiteral("ConversationDataBase::") + QLatin1String(operation)
                                  + QStringLiteral(" | ") + what);
}

void debug(const char *operation, const QString &what)
{
    KLOG(Logger::Debug, QStringLiteral("ConversationDataBase::") + QLatin1String(operation)
                                + QStringLiteral(" | ") + what);
}

} // namespace

ConversationDataBase::ConversationDataBase(QObject *parent)
    : QObject(parent)
{
    open();
}

void ConversationDataBase::open()
{
    m_database.setDBName(kDatabaseName, true);
    if (!m_database.isOpened())
        warn("open", QStringLiteral("could not open ") + kDatabaseName);
}

bool ConversationDataBase::isOpened() const
{
    return m_database.isOpened();
}

void ConversationDataBase::removeDataBase()
{
    m_database.remove();
}

QSet<QString> ConversationDataBase::loadConversationIds() const
{
    QString text;
    if (!m_database.getString(kConversationIdsKey, text))
        return {};
    const QStringList ids = text.split(kIdSeparator, Qt::SkipEmptyParts);
    return QSet<QString>(ids.cbegin(), ids.cend());
}

bool ConversationDataBase::saveConversationIds(const QSet<QString> &ids)
{
    if (m_database.putString(kConversationIdsKey, QStringList(ids.cbegin(), ids.cend()).join(kIdSeparator)))
        return true;
    warn("saveConversationIds", QStringLiteral("write failed"));
    return false;
}

bool ConversationDataBase::containsConversationId(const QString &id) const
{
    return loadConversationIds().contains(id);
}

bool ConversationDataBase::addConversationId(const QString &id)
{
    QSet<QString> ids = loadConversationIds();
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
    QSet<QString> ids = loadConversationIds();
    if (!ids.remove(id))
        return true;
    return saveConversationIds(ids);
}

QString ConversationDataBase::conversationKey(const QString &id)
{
    return kConversationKeyPrefix + id;
}

bool ConversationDataBase::addConversationData(const Conversation &conversation)
{
    if (conversation.isEmpty()) {
        warn("addConversationData", QStringLiteral("refused, no id or type: ") + conversation.id());
        return false;
    }
    if (m_database.putJsonObject(conversationKey(conversation.id()), conversation.toDBJson()))
        return true;
    warn("addConversationData", QStringLiteral("write failed: ") + conversation.id());
    return false;
}

bool ConversationDataBase::addConversation(const Conversation &conversation, bool notify)
{
    // The record goes first: a record whose id is not listed is never read, so a failure
    // between the two writes leaves no listed id without its record.
    QSet<QString> ids = loadConversationIds();
    const bool listed = ids.contains(conversation.id());
    if (!addConversationData(conversation))
        return false;
    if (!listed) {
        ids.insert(conversation.id());
        if (!saveConversationIds(ids))
            return false;
    }
    if (notify) {
        if (listed)
            emit conversationUpdated(conversation);
        else
            emit conversationAdded(conversation);
    }
    return true;
}

QHash<QString, Conversation> ConversationDataBase::addConversations(const QHash<QString, Conversation> &conversations)
{
    QSet<QString> ids = loadConversationIds();
    QHash<QString, Conversation> stored;
    QStringList newIds;
    for (const Conversation &conversation : conversations) {
        if (!addConversationData(conversation))
            continue;
        stored.insert(conversation.id(), conversation);
        if (!ids.contains(conversation.id())) {
            ids.insert(conversation.id());
            newIds << conversation.id();
        }
    }
    if (!newIds.isEmpty() && !saveConversationIds(ids)) {
        for (const QString &id : qAsConst(newIds))
            stored.remove(id);
    }
    return stored;
}

bool ConversationDataBase::loadConversation(const QString &id, Conversation *out) const
{
    if (!containsConversationId(id)) {
        debug("loadConversation", QStringLiteral("id do not exist: ") + id);
        return false;
    }
    return readConversation(id, out);
}

bool ConversationDataBase::readConversation(const QString &id, Conversation *out) const
{
    QJsonObject json;
    if (!m_database.getJsonObject(conversationKey(id), json)) {
        debug("loadConversation", QStringLiteral("could not load data: ") + id);
        return false;
    }
    if (!out->fromDBJson(json)) {
        debug("loadConversation", QStringLiteral("fromDBJson failed: ") + id);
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
        if (readConversation(id, &conversation))
            conversations.insert(conversation.id(), conversation);
    }
    return conversations;
}

bool ConversationDataBase::removeConversationData(const QString &id)
{
    const QString key = conversationKey(id);
    if (!m_database.contains(key) || m_database.removeKey(key))
        return true;
    warn("removeConversationData", QStringLiteral("record left behind: ") + id);
    return false;
}

bool ConversationDataBase::removeConversation(const QString &id)
{
    // The id set decides what is stored: once the id is gone the conversation is gone,
    // even if its record could not be deleted.
    if (!removeConversationId(id)) {
        warn("removeConversation", QStringLiteral("still stored: ") + id);
        return false;
    }
    removeConversationData(id);
    emit conversationRemoved(id);
    return true;
}

bool ConversationDataBase::putStrings(const QHash<QString, QString> &values)
{
    bool all = true;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!m_database.putString(it.key(), it.value())) {
            warn("putStrings", QStringLiteral("write failed: ") + it.key());
            all = false;
        }
    }
    return all;
}

qint64 ConversationDataBase::conversationListRequestTime() const
{
    qint64 requestTime = 0;
    if (!m_database.isOpened() || !m_database.getLongLong(kRequestTimeKey, requestTime))
        return 0;
    return requestTime;
}

bool ConversationDataBase::setConversationListRequestTime(qint64 requestTime)
{
    if (m_database.isOpened() && m_database.putLongLong(kRequestTimeKey, requestTime))
        return true;
    warn("setConversationListRequestTime", QStringLiteral("write failed"));
    return false;
}

void ConversationDataBase::conversationRequestTimeChanged(qlonglong reqTime)
{
    setConversationListRequestTime(reqTime);
}

template <typename Rule>
bool ConversationDataBase::applyRule(const QString &id, Conversation *out, Rule rule)
{
    Conversation conversation;
    if (!loadConversation(id, &conversation) || !rule(conversation))
        return false;
    // The load found the id listed, so only the record needs writing.
    if (!addConversationData(conversation))
        return false;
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
    return applyRule(id, out, [](Conversation &c) {
        c.setUnreadCount(1);
        return true;
    });
}
