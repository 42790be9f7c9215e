/*
 * Holds chat histories as JSON archive items and serves them in pages, each filtered for the
 * account that signed the request. Items enter by send time through addChatItem and addGroupItem,
 * or in arrival order through addRouted, which also passes control records to applyControl. Edits
 * and seen marks change the shared item, while deletions and clearings go to side tables by
 * account. A page request checks the signer, runs the beforeAnswer hook, filters the history
 * through seenBy and cuts the page in pageOf. Messages from addMessage live in a separate table
 * that page() uses only for a pair of accounts with no entry in chats.
 */
#include "testserver/ChatArchiveTestService.h"

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

#include <QJsonArray>

#include <algorithm>

namespace {

const QByteArray kPath = "/CAPI/Userchat/Archive/";
const QByteArray kGroupPath = "/CAPI/Groupchat/Archive/";
const QString kResultCode = QStringLiteral("ResultCode");
const QString kUserId = QStringLiteral("UserId");
const QString kGroupId = QStringLiteral("GroupId");
const QString kMessageId = QStringLiteral("MessageId");
const QString kCount = QStringLiteral("Count");
const QString kMessages = QStringLiteral("Messages");
const QString kMoreMessagesExists = QStringLiteral("MoreMessagesExists");
const QString kChatHost = QStringLiteral("@chat.kelvani.test");
const QString kMessagePart = QStringLiteral("M");
const QString kId = QStringLiteral("I");
const QString kSendTime = QStringLiteral("SEND_TIME_IN_GMT");
const QString kSender = QStringLiteral("F");
const QString kBody = QStringLiteral("B");
const QString kCondition = QStringLiteral("S");
const QString kState = QStringLiteral("MS");
const QString kMajorType = QStringLiteral("MAJOR_TYPE");
const QString kMinorType = QStringLiteral("MINOR_TYPE");
const QString kControlMessage = QStringLiteral("CONTROL_MESSAGE");
const QString kMessageIds = QStringLiteral("MESSAGE_IDS");
const QString kSecondaryMessageId = QStringLiteral("SECONDARY_MESSAGE_ID");
const QString kStanzaMessageId = QStringLiteral("MESSAGE_ID");
const QString kDeleteInReceiver = QStringLiteral("DELETE_IN_RECEIVER");
const QString kEditedText = QStringLiteral("EDITED_TEXT");
const QString kUpdateTimestamp = QStringLiteral("UPDATE_TIMESTAMP");
const QString kConversationId = QStringLiteral("CONVERSATION_ID");
const QString kConversationType = QStringLiteral("CONVERSATION_TYPE");
const QString kClearTimestamp = QStringLiteral("CLEAR_TIMESTAMP");
const QString kGroupConversation = QStringLiteral("GROUP");
const QString kTrue = QStringLiteral("TRUE");
const QString kDeleted = QStringLiteral("DELETED");
const QString kEdited = QStringLiteral("EDITED");
// The state is compared as text. A routed message starts at "2" and a seen notice raises it to
// "3".
const QString kSeenDigit = QStringLiteral("3");
const QString kSentDigit = QStringLiteral("2");
// Stands in deletedFor where an account name would, so one entry covers every viewer.
const QString kEverybody = QStringLiteral("*");
// The kinds of messages an archive keeps.
const QStringList kRoomNotices{QStringLiteral("GROUP_LEAVE"),        QStringLiteral("GROUP_REMOVE"),
                               QStringLiteral("GROUP_JOIN"),         QStringLiteral("GROUP_JOIN_BY_LINK"),
                               QStringLiteral("GROUP_CHANGE_ROLE"),  QStringLiteral("GROUP_CHANGE_METADATA"),
                               QStringLiteral("GROUP_CREATED")};
const QStringList kContentTypes{QStringLiteral("SIMPLE_CHAT"), QStringLiteral("GROUP_CHAT"), QStringLiteral("BOT")};
constexpr int kSignatureRefused = 311;

QString user(const QString &address)
{
    return address.section(QLatin1Char('@'), 0, 0);
}

// Needs a history already in send time order. The new item goes after those of equal time: into
// times 10, 20, 30 a second 20 is placed at index 2, so ties keep the order in which they were
// added.
void insertByTime(QList<QJsonObject> &history, const QJsonObject &item)
{
    const qint64 time = ChatArchiveTestService::sendTimeOf(item);
    const auto later = std::upper_bound(history.begin(), history.end(), time, [](qint64 at, const QJsonObject &other) {
        return at < ChatArchiveTestService::sendTimeOf(other);
    });
    history.insert(later, item);
}

// Splits a comma-separated list and drops empty parts, so "a,,b" gives a and b, and a missing key
// gives an empty list.
QStringList idsOf(const QJsonObject &keys, const QString &key)
{
    return keys.value(key).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace

ChatArchiveTestService::ChatArchiveTestService(TestHttpServer *server,
                                               const WebApiTestService *service)
    : service(service)
{
    // Both routes capture this object, which therefore has to stay alive and in place while the
    // server can still call them.
    server->setRoute(kPath, [this](const RecordedRequest &request) { return page(request); });
    server->setRoute(kGroupPath, [this](const RecordedRequest &request) { return groupPage(request); });
}

void ChatArchiveTestService::addMessage(const QString &partner, const QString &id,
                                        qint64 sendTime, bool deleted)
{
    QList<Entry> &history = histories[partner];
    history.append(Entry{id, sendTime, deleted});
    // The stable sort keeps messages of equal send time in the order they were added, which makes
    // the pages predictable.
    std::stable_sort(history.begin(), history.end(),
                     [](const Entry &a, const Entry &b) { return a.sendTime < b.sendTime; });
}

qint64 ChatArchiveTestService::sendTimeOf(const QJsonObject &item)
{
    const QJsonValue time = item.value(kMessagePart).toObject().value(kSendTime);
    // Text that is no number and a missing time both give 0. Such an item still shows in a chat
    // that was never cleared, because the cutoff there is -1.
    return time.isString() ? time.toString().toLongLong() : qint64(time.toDouble());
}

// The # keeps groups apart from account pairs in historyIds and clearedBefore, which hold both
// kinds of key. The groups table itself goes by the bare id: group g1 is found there as g1, but
// its cutoff is under #g1.
QString ChatArchiveTestService::groupKey(const QString &groupId)
{
    return QLatin1Char('#') + groupId;
}

// Has to give the same keys as groupKey and pairKey do for the readers, or a clearing would be
// stored where seenBy and isShownTo do not look.
QString ChatArchiveTestService::conversationKey(const QString &owner, const QJsonObject &keys)
{
    const QString conversation = user(keys.value(kConversationId).toString());
    return keys.value(kConversationType).toString() == kGroupConversation ? groupKey(conversation)
                                                                           : pairKey(owner, conversation);
}

// Sorts a routed message into one of three cases: a control record to apply, a content message or
// room notice to append, or something to ignore. It returns false for a major type that is not
// archived and for an id the chat already holds.
bool ChatArchiveTestService::addRouted(const ChatServerRecord::Message &message)
{
    const QString sender = user(message.from);
    const QString key = message.groupChat ? groupKey(user(message.to)) : pairKey(sender, user(message.to));
    // Indexing creates the history if there was none. From then on page() answers this pair from
    // chats, even while the list is empty, and no longer from the addMessage table.
    QList<QJsonObject> &history = message.groupChat ? groups[user(message.to)] : chats[key];
    const QString major = message.keys.value(kMajorType).toString();
    // A room's notices (a member left, the group renamed) are its history, as the service
    // keeps them: the group's pages and its list entry show them like its texts.
    const bool roomNotice = message.groupChat && major == kControlMessage
                            && kRoomNotices.contains(message.keys.value(kMinorType).toString());
    if (major == kControlMessage && !roomNotice) {
        // A record the account sends only itself (for its other devices) is about the chat
        // it names: a message of it deleted for the account, say.
        const QString named = user(message.keys.value(kConversationId).toString());
        // When alice sends herself a record that names bob, the chat meant is alice|bob, while the
        // key worked out above would be alice|alice.
        if (!message.groupChat && sender == user(message.to) && !named.isEmpty()
            && message.keys.value(kConversationType).toString() != kGroupConversation) {
            const QString namedKey = pairKey(sender, named);
            // This may add an entry to chats, which can move the others, so the history reference
            // taken above must not be used after it.
            applyControl(message, namedKey, chats[namedKey]);
        } else {
            applyControl(message, key, history);
        }
        return true;
    }
    if (!roomNotice && !kContentTypes.contains(major))
        return false;
    // A message sent again (after a lost connection) is kept once; the ids by chat, since a
    // look through the chat's history for each made a long chat's burst quadratic.
    QSet<QString> &ids = knownIds(key, history);
    // The ids were collected before the append below. Collected after it, they would already
    // include this message and a first delivery would pass for a repeat.
    if (ids.contains(message.id))
        return false;
    ids.insert(message.id);
    QJsonObject routed = item(message.from, message.id, message.body, message.keys);
    // item() marks everything as seen. A routed message has to start as sent, or newestChatItem
    // would not count it as unseen and markSeenDownward would stop at it.
    routed.insert(kState, kSentDigit);
    // Without a time of its own the item would read as sent at 0, and a later clearing of the chat
    // would hide it however new it is.
    if (!routed.value(kMessagePart).toObject().contains(kSendTime)) {
        QJsonObject keys = message.keys;
        keys.insert(kSendTime, QString::number(message.sendTime()));
        routed.insert(kMessagePart, keys);
    }
    // In the order the server routed them: the senders' clocks may disagree by a little,
    // and an answer must never page out before what it answers.
    history.append(routed);
    return true;
}

// Seen notices come from the addressee, edits and deletions for both sides from the sender;
// anyone deletes any message of the chat for themselves; clearing or deleting a chat is its
// owner's alone. An edited item says when it was edited.
void ChatArchiveTestService::applyControl(const ChatServerRecord::Message &message, const QString &key,
                                          QList<QJsonObject> &history)
{
    const QString actor = user(message.from);
    const QString minor = message.keys.value(kMinorType).toString();
    if (minor == QLatin1String("CONVERSATION_CLEARED") || minor == QLatin1String("CONVERSATION_DELETED")) {
        bool ok = false;
        const qint64 cleared = message.keys.value(kClearTimestamp).toString().toLongLong(&ok);
        // Only a cutoff is stored, for this account alone, and the items stay for the other side.
        // When the record has no readable clear time, its own send time serves. The key comes from
        // the conversation the record names, not from the history passed in.
        clearedBefore[conversationKey(actor, message.keys)][actor] = ok ? cleared : message.sendTime();
        return;
    }
    QStringList ids = idsOf(message.keys, kMessageIds);
    // A record's secondary id travels as the message id of its stanza.
    for (const QString &key : {kSecondaryMessageId, kStanzaMessageId}) {
        if (message.keys.contains(key))
            ids << message.keys.value(key).toString();
    }
    // A seen notice depends on the order of the history, not just on matching ids, so it takes its
    // own walk instead of the loop below.
    if (minor == QLatin1String("SEEN")) {
        markSeenDownward(actor, ids, history);
        return;
    }
    for (QJsonObject &kept : history) {
        if (!ids.contains(kept.value(kId).toString()))
            continue;
        const bool own = user(kept.value(kSender).toString()) == actor;
        const bool forBoth = message.keys.value(kDeleteInReceiver).toString() == kTrue;
        // Anyone takes a message out of their own view; for both sides only its author.
        if (minor == QLatin1String("MESSAGE_DELETED") && (own || !forBoth)) {
            // The item itself is left alone, since the two sides may see it differently. If bob
            // deletes alice's m1 for himself, the set of m1 gains bob; if alice deletes it for
            // both, it gains *. A request by bob to delete it for both changes nothing. The table
            // goes by message id alone, so ids must differ between chats.
            deletedFor[kept.value(kId).toString()] << (forBoth ? kEverybody : actor);
        } else if (minor == QLatin1String("EDIT_MESSAGE") && own) {
            // An edit changes the shared item, so every viewer gets the new text. Its id, send
            // time and place in the history stay, which keeps anchors and paging valid.
            kept.insert(kBody, message.keys.value(kEditedText).toString());
            kept.insert(kCondition, kEdited);
            // toObject() returns a copy, so the changed part has to be put back into the item.
            QJsonObject part = kept.value(kMessagePart).toObject();
            part.insert(kUpdateTimestamp, message.keys.value(kUpdateTimestamp).toString());
            kept.insert(kMessagePart, part);
        }
    }
    Q_UNUSED(key);
}

void ChatArchiveTestService::markSeenDownward(const QString &reader, const QStringList &ids, QList<QJsonObject> &history)
{
    // A notice names the newest of what was read (at most twenty); the read goes on down from
    // each, as the clients take it, over the reader's own messages, until one was seen already.
    for (const QString &id : ids) {
        // Searches from the newest end, where a notice usually points. An id that is not in the
        // history leaves position at -1, and the walk below does not run.
        int position = int(history.size()) - 1;
        while (position >= 0 && history.at(position).value(kId).toString() != id)
            --position;
        // Say the history is m1 seen, m2 sent, b1 from bob, m3 sent. When bob's notice names m3,
        // the walk marks m3, passes over b1, marks m2 and stops at m1. The state belongs to the
        // item, so in a group the first reader's notice marks it for all.
        for (; position >= 0; --position) {
            QJsonObject &kept = history[position];
            if (user(kept.value(kSender).toString()) == reader)
                continue;
            if (kept.value(kState).toString() == kSeenDigit)
                break;
            kept.insert(kState, kSeenDigit);
        }
    }
}

QList<QJsonObject> ChatArchiveTestService::seenBy(const QString &owner, const QString &key,
                                                  const QList<QJsonObject> &history) const
{
    // The default of -1 lies below any normal send time, 0 included, so an owner who never cleared
    // the chat sees all of it.
    const qint64 cleared = clearedBefore.value(key).value(owner, -1);
    QList<QJsonObject> shown;
    // Each entry is taken by value, so the deleted mark below goes on the copy and the other
    // accounts still see the stored item as it was.
    for (QJsonObject entry : history) {
        // The cutoff itself is included: a clearing at 2000 hides an item sent at 2000 and keeps
        // one sent at 2001.
        if (sendTimeOf(entry) <= cleared)
            continue;
        // A deleted item stays in the result with its mark and takes up a place in the page count,
        // unlike a cleared one, which is left out.
        if (isDeletedFor(owner, entry))
            entry.insert(kCondition, kDeleted);
        shown.append(entry);
    }
    return shown;
}

bool ChatArchiveTestService::isDeletedFor(const QString &owner, const QJsonObject &entry) const
{
    const auto deleted = deletedFor.constFind(entry.value(kId).toString());
    return deleted != deletedFor.constEnd() && (deleted->contains(kEverybody) || deleted->contains(owner));
}

bool ChatArchiveTestService::isShownTo(const QString &owner, const QString &key, const QJsonObject &entry) const
{
    // What `seenBy` keeps and does not mark deleted, read in place: the feed asks this of a
    // chat at every change, and a copy of the whole history each time made a long chat's
    // burst quadratic.
    return sendTimeOf(entry) > clearedBefore.value(key).value(owner, -1)
        && entry.value(kCondition).toString() != kDeleted && !isDeletedFor(owner, entry);
}

// Walks from the end of the stored order, so for routed messages the newest is the last to arrive,
// whatever its send time says. Without unseen it stops at the first item shown; with it the whole
// history is read, because unseen items may lie anywhere below.
QJsonObject ChatArchiveTestService::newestChatItem(const QString &owner, const QString &partner, int *unseen) const
{
    const QString key = pairKey(owner, partner);
    const QList<QJsonObject> history = chats.value(key);
    QJsonObject newest;
    int count = 0;
    for (auto it = history.crbegin(); it != history.crend(); ++it) {
        if (!isShownTo(owner, key, *it))
            continue;
        if (newest.isEmpty())
            newest = *it;
        if (!unseen)
            break;
        // Counts just what the partner sent; the owner's own messages that the partner has not
        // read yet do not add to it.
        if (user(it->value(kSender).toString()) != owner && it->value(kState).toString() != kSeenDigit)
            ++count;
    }
    if (unseen)
        *unseen = count;
    return newest;
}

QJsonObject ChatArchiveTestService::newestGroupItem(const QString &owner, const QString &groupId) const
{
    const QString key = groupKey(groupId);
    const QList<QJsonObject> history = groups.value(groupId);
    for (auto it = history.crbegin(); it != history.crend(); ++it) {
        if (isShownTo(owner, key, *it))
            return *it;
    }
    return QJsonObject();
}

// Builds the set on first use and then returns the stored one, so whoever appends to a history
// must add the id here too, as addRouted does. The reference holds until another chat's set is
// added or removed.
QSet<QString> &ChatArchiveTestService::knownIds(const QString &key, const QList<QJsonObject> &history)
{
    const auto known = historyIds.find(key);
    if (known != historyIds.end())
        return known.value();
    // The items given before anything was routed to the chat are known from then on.
    QSet<QString> &ids = historyIds[key];
    for (const QJsonObject &kept : history)
        ids.insert(kept.value(kId).toString());
    return ids;
}

// Puts the smaller name first, so both directions share one history: alice to bob and bob to alice
// both give alice|bob.
QString ChatArchiveTestService::pairKey(const QString &one, const QString &other)
{
    return one < other ? one + QLatin1Char('|') + other : other + QLatin1Char('|') + one;
}

void ChatArchiveTestService::addChatItem(const QString &sender, const QString &recipient, const QJsonObject &item)
{
    const QString key = pairKey(sender, recipient);
    insertByTime(chats[key], item);
    // Drops the cached ids so that the next routed message collects them again. Otherwise a routed
    // copy of this item would not be recognised and would be kept twice.
    historyIds.remove(key);
}

void ChatArchiveTestService::addGroupItem(const QString &groupId, const QJsonObject &item)
{
    insertByTime(groups[groupId], item);
    historyIds.remove(groupKey(groupId));
}

QJsonObject ChatArchiveTestService::item(const QString &senderAddress, const QString &id, const QString &text,
                                         const QJsonObject &message)
{
    return QJsonObject{
        {kMessagePart, message},
        {QStringLiteral("F"), senderAddress},
        {kId, id},
        {QStringLiteral("B"), text},
        {QStringLiteral("S"), QStringLiteral("NORMAL")},
        {QStringLiteral("MS"), QStringLiteral("3")},
    };
}

ScriptedReply ChatArchiveTestService::page(const RecordedRequest &request) const
{
    const QJsonObject body = request.json();
    const QString signer = service->signerOf(body);
    if (signer.isEmpty())
        return ScriptedReply::json({{kResultCode, kSignatureRefused}});
    // The hook may add messages or change them, so it has to run before the history is looked up.
    // Unsigned requests return earlier and do not set it off.
    if (beforeAnswer)
        beforeAnswer();
    const QString partner = body.value(kUserId).toString();
    const QString key = pairKey(signer, partner);
    const auto chat = chats.constFind(key);
    if (chat != chats.constEnd())
        return pageOf(seenBy(signer, key, *chat), body, kUserId);
    QList<QJsonObject> history;
    // These items are built anew for each request, always as sent by the partner. They do not pass
    // through seenBy, so an entry's own deleted flag alone decides its condition.
    for (const Entry &entry : histories.value(partner)) {
        QJsonObject message = item(partner + kChatHost, entry.id, QStringLiteral("message ") + entry.id,
                                   QJsonObject{{QStringLiteral("MAJOR_TYPE"), QStringLiteral("SIMPLE_CHAT")},
                                               {QStringLiteral("MINOR_TYPE"), QStringLiteral("TEXT")},
                                               {kSendTime, entry.sendTime}});
        message.insert(QStringLiteral("S"), entry.deleted ? QStringLiteral("DELETED") : QStringLiteral("NORMAL"));
        message.insert(QStringLiteral("MS"), QStringLiteral("1"));
        history.append(message);
    }
    return pageOf(history, body, kUserId);
}

ScriptedReply ChatArchiveTestService::groupPage(const RecordedRequest &request) const
{
    const QJsonObject body = request.json();
    const QString signer = service->signerOf(body);
    if (signer.isEmpty())
        return ScriptedReply::json({{kResultCode, kSignatureRefused}});
    if (beforeAnswer)
        beforeAnswer();
    const QString group = body.value(kGroupId).toString();
    return pageOf(seenBy(signer, groupKey(group), groups.value(group)), body, kGroupId);
}

// Cuts a page from a history the caller has already filtered for the viewer. With m1 to m5, anchor
// m4 and count 2, end is 3 and begin is 1, so the page is m2, m3 and more is "1". Anchor m2 with
// the same count gives just m1 and "0".
ScriptedReply ChatArchiveTestService::pageOf(const QList<QJsonObject> &history, const QJsonObject &body,
                                             const QString &chatKey) const
{
    const QString chat = body.value(chatKey).toString();
    const QString anchor = body.value(kMessageId).toString();
    // A count travels as a number or as the text of one.
    const QJsonValue countValue = body.value(kCount);
    const int count = countValue.isString() ? countValue.toString().toInt() : countValue.toInt();
    // The anchor must be present as text, though it may be empty, which asks for the newest page.
    // A count that is not a number reads as 0 and is refused here.
    if (chat.isEmpty() || !body.value(kMessageId).isString() || count <= 0)
        return ScriptedReply::json({{kResultCode, kBadRequest}});

    // Everything older than the anchor; everything when there is none.
    int end = history.size();
    if (!anchor.isEmpty()) {
        const auto found = std::find_if(history.cbegin(), history.cend(),
                                        [&anchor](const QJsonObject &e) { return e.value(kId).toString() == anchor; });
        // An unknown anchor sets end to 0, which gives an empty page and no more to fetch. An
        // anchor the viewer has cleared away counts as unknown too, since the search covers the
        // filtered history.
        end = found == history.cend() ? 0 : int(found - history.cbegin());
    }
    const int begin = std::max(0, end - count);
    QJsonArray items;
    for (int i = begin; i < end; ++i)
        items.append(history.at(i));
    return ScriptedReply::json({{kResultCode, 200},
                                {chatKey, chat},
                                {kMessages, items},
                                {kMoreMessagesExists, begin > 0 ? QStringLiteral("1") : QStringLiteral("0")}});
}
