#include "testserver/ConversationFeed.h"

#include "testserver/ChannelTestService.h"
#include "testserver/ChatArchiveTestService.h"
#include "testserver/ConversationListTestService.h"
#include "testserver/GroupsTestService.h"

#include <QDateTime>
#include <QJsonValue>

namespace {

const QString kUserType = QStringLiteral("USER");
const QString kBotType = QStringLiteral("BOT");
const QString kGroupType = QStringLiteral("GROUP");
const QString kChannelType = QStringLiteral("CHANNEL");
const QString kLastSeen = QStringLiteral("LastSeen");
const QString kMessagePart = QStringLiteral("M");
const QString kSender = QStringLiteral("F");
const QString kId = QStringLiteral("I");
const QString kBody = QStringLiteral("B");
const QString kState = QStringLiteral("MS");
const QString kMinorType = QStringLiteral("MINOR_TYPE");
const QString kGroupLeave = QStringLiteral("GROUP_LEAVE");
const QString kSecondaryUserId = QStringLiteral("SECONDARY_USER_ID");
const QString kConversationId = QStringLiteral("CONVERSATION_ID");
const QString kConversationType = QStringLiteral("CONVERSATION_TYPE");
const QString kConversationDeleted = QStringLiteral("CONVERSATION_DELETED");
const QString kConversationCleared = QStringLiteral("CONVERSATION_CLEARED");
const QString kControlMessage = QStringLiteral("CONTROL_MESSAGE");
const QString kMajorType = QStringLiteral("MAJOR_TYPE");
const QString kPinned = QStringLiteral("Pinned");
const QString kMute = QStringLiteral("Mute");

// The owner's settings of a conversation: the control kind that sets one, its record's key,
// the word that turns it on, and the list entry's field.
struct Setting {
    QString minorType;
    QString recordKey;
    QString onWord;
    QString entryKey;
};
const Setting kSettings[] = {
    {QStringLiteral("UPDATE_CONVERSATION_PIN_STATUS"), QStringLiteral("PIN_STATUS"), QStringLiteral("PIN"), kPinned},
    {QStringLiteral("UPDATE_CONVERSATION_MUTE_STATUS"), QStringLiteral("MUTE_STATUS"), QStringLiteral("MUTE"), kMute},
};

QString user(const QString &address)
{
    return address.section(QLatin1Char('@'), 0, 0);
}

QString host(const QString &address)
{
    return address.section(QLatin1Char('@'), 1);
}

// An item's fields as the bodies of its stanza, each value as text.
QList<QPair<QString, QString>> bodiesOf(const QJsonObject &message)
{
    QList<QPair<QString, QString>> keys;
    for (auto it = message.constBegin(); it != message.constEnd(); ++it) {
        const QJsonValue value = it.value();
        keys.append({it.key(), value.isString() ? value.toString() : QString::number(qint64(value.toDouble()))});
    }
    return keys;
}

} // namespace

ConversationFeed::ConversationFeed(const QString &recordPath, const Hosts &hosts, ChatArchiveTestService *archive,
                                   ConversationListTestService *conversations, const GroupsTestService *groups,
                                   const ChannelTestService *channels)
    : m_record(recordPath), m_hosts(hosts), m_archive(archive), m_conversations(conversations), m_groups(groups),
      m_channels(channels)
{
}

void ConversationFeed::groupChanged(const QString &groupId, const QStringList &gone)
{
    for (const QString &member : gone)
        m_conversations->removeConversation(groupId, member);
    listGroup(groupId);
}

void ConversationFeed::channelChanged(const QString &channelId, const QStringList &gone)
{
    for (const QString &follower : gone)
        m_conversations->removeConversation(channelId, follower);
    const QJsonObject newest = m_channels->heldPosts(channelId).value(0);
    for (const QString &follower : m_channels->followersOf(channelId))
        m_conversations->putConversation(channelEntry(channelId, newest, m_hosts.chat), follower);
}

QJsonObject ConversationFeed::channelEntry(const QString &channelId, const QJsonObject &newestPost, const QString &chatHost)
{
    if (newestPost.isEmpty()) {
        // A channel without a post yet is listed by when it last changed (made, followed,
        // edited), as the service keeps a conversation's last activity, so that it does not
        // stand below every other until its first post.
        QJsonObject listed = entry(channelId, kChannelType, QString(), 0, QString());
        listed.insert(kLastSeen, QString::number(QDateTime::currentMSecsSinceEpoch()));
        return listed;
    }
    const QString lastId = newestPost.value(QStringLiteral("MESSAGE_ID")).toString();
    const qint64 lastTime = qint64(newestPost.value(QStringLiteral("SEND_TIME_IN_GMT")).toDouble());
    // A post reaches a follower from the channel's address.
    const QString last = ConversationListTestService::stanzaText(
            QStringLiteral("chat"), channelId + QLatin1Char('@') + chatHost, QString(), lastId,
            newestPost.value(QStringLiteral("MESSAGE_BODY")).toString(),
            {{QStringLiteral("MAJOR_TYPE"), QStringLiteral("CHANNEL_CHAT")},
             {kMinorType, newestPost.value(kMinorType).toString()},
             {QStringLiteral("CHANNEL_ID"), channelId},
             {QStringLiteral("SEND_TIME_IN_GMT"), QString::number(lastTime)}});
    return entry(channelId, kChannelType, lastId, lastTime, last);
}

void ConversationFeed::readOn()
{
    for (QList<ChatServerRecord::Message> messages = m_record.readNew(); !messages.isEmpty();
         messages = m_record.readNew()) {
        // Each chat a read changed is listed once, after the read: a burst of thousands of
        // texts costs one look at each chat, not one per text.
        Changed changed;
        for (const ChatServerRecord::Message &message : qAsConst(messages))
            take(message, changed);
        for (const ListedChat &chat : qAsConst(changed.chats))
            listChat(chat.owner, chat.partner, chat.partnerHost);
        for (const QString &groupId : qAsConst(changed.groups))
            listGroup(groupId);
    }
}

void ConversationFeed::take(const ChatServerRecord::Message &message, Changed &changed)
{
    // The service's rooms take their members' word only: what anybody else said in a room
    // (prosody's rooms here let any account in) is in no group's history. A leaver's client
    // tells the room once the service took the leave: that word of its own is the group's.
    const QString room = user(message.to);
    const QString sender = user(message.from);
    const bool ownLeave = message.keys.value(kMinorType).toString() == kGroupLeave
                          && message.keys.value(kSecondaryUserId).toString() == sender && m_groups->hasLeft(room, sender);
    if (message.groupChat && !m_groups->memberNames(room).contains(sender) && !ownLeave)
        return;
    if (!m_archive->addRouted(message))
        return;
    if (message.groupChat) {
        changed.addGroup(user(message.to));
        return;
    }
    const QString minor = message.keys.value(kMinorType).toString();
    const QString conversation = message.keys.value(kConversationId).toString();
    if (takeSetting(message))
        return;
    // What an account sends itself alone (its clock probe, a seen or draft record of its
    // own) is its own business, no chat of the account with itself.
    if (message.keys.value(kMajorType).toString() == kControlMessage && user(message.from) == user(message.to)
        && minor != kConversationDeleted && minor != kConversationCleared)
        return;
    if (minor == kConversationDeleted || minor == kConversationCleared) {
        // The owner's own business: a deleted chat leaves the owner's list.
        if (message.keys.value(kConversationType).toString() == kGroupType) {
            changed.addGroup(user(conversation));
        } else if (minor == kConversationDeleted) {
            changed.dropChat(user(message.from), user(conversation));
            m_conversations->removeConversation(user(conversation), user(message.from));
        } else {
            changed.addChat({user(message.from), user(conversation), m_hosts.chat});
        }
        return;
    }
    // Each side that is an account lists the chat; a bot keeps no list.
    if (host(message.from) != m_hosts.bot)
        changed.addChat({user(message.from), user(message.to), host(message.to)});
    if (host(message.to) != m_hosts.bot)
        changed.addChat({user(message.to), user(message.from), host(message.from)});
}

void ConversationFeed::Changed::addChat(const ListedChat &chat)
{
    const QString key = chat.owner + QLatin1Char('|') + chat.partner;
    if (chatPlaces.contains(key))
        return;
    chatPlaces.insert(key, chats.size());
    chats.append(chat);
}

void ConversationFeed::Changed::dropChat(const QString &owner, const QString &partner)
{
    // A chat deleted after its texts of the same read is not listed again for them.
    const auto place = chatPlaces.find(owner + QLatin1Char('|') + partner);
    if (place == chatPlaces.end())
        return;
    chats[place.value()].owner.clear();
    chatPlaces.erase(place);
}

void ConversationFeed::Changed::addGroup(const QString &groupId)
{
    if (!groupSet.contains(groupId)) {
        groupSet.insert(groupId);
        groups.append(groupId);
    }
}

void ConversationFeed::listChat(const QString &owner, const QString &partner, const QString &partnerHost)
{
    if (owner.isEmpty())
        return;
    int unseen = 0;
    const QJsonObject newest = m_archive->newestChatItem(owner, partner, &unseen);
    const bool bot = partnerHost == m_hosts.bot;
    QString last;
    if (!newest.isEmpty()) {
        const QString sender = newest.value(kSender).toString();
        const QString recipient = (user(sender) == owner ? partner + QLatin1Char('@') + partnerHost
                                                         : owner + QLatin1Char('@') + m_hosts.chat);
        last = ConversationListTestService::stanzaText(QStringLiteral("chat"), sender, recipient, newest.value(kId).toString(),
                                                       newest.value(kBody).toString(),
                                                       bodiesOf(newest.value(kMessagePart).toObject()));
    }
    m_conversations->putConversation(
            withSettings(owner, itemEntry(partner + QLatin1Char('@') + partnerHost, bot ? kBotType : kUserType, newest,
                                          bot ? 0 : unseen, last)),
            owner);
}

void ConversationFeed::listGroup(const QString &groupId)
{
    for (const QString &member : m_groups->memberNames(groupId)) {
        const QJsonObject newest = m_archive->newestGroupItem(member, groupId);
        QString last;
        if (!newest.isEmpty()) {
            // A room message comes from the room, the member's address as the nickname.
            last = ConversationListTestService::stanzaText(
                    QStringLiteral("groupchat"),
                    groupId + QLatin1Char('@') + m_hosts.group + QLatin1Char('/') + newest.value(kSender).toString(),
                    QString(), newest.value(kId).toString(), newest.value(kBody).toString(),
                    bodiesOf(newest.value(kMessagePart).toObject()));
        }
        m_conversations->putConversation(withSettings(member, itemEntry(groupId, kGroupType, newest, 0, last)), member);
    }
}

bool ConversationFeed::takeSetting(const ChatServerRecord::Message &message)
{
    const QString minor = message.keys.value(kMinorType).toString();
    for (const Setting &setting : kSettings) {
        if (minor != setting.minorType)
            continue;
        const QString owner = user(message.from);
        const QString conversation = message.keys.value(kConversationId).toString();
        const bool on = message.keys.value(setting.recordKey).toString() == setting.onWord;
        m_settings[owner][user(conversation)][setting.entryKey] = on;
        // The owner's list names the conversation anew with it.
        if (message.keys.value(kConversationType).toString() == kGroupType)
            listGroup(user(conversation));
        else if (message.keys.value(kConversationType).toString() == kUserType)
            listChat(owner, user(conversation), m_hosts.chat);
        return true;
    }
    return false;
}

QJsonObject ConversationFeed::withSettings(const QString &owner, QJsonObject entry) const
{
    const QHash<QString, bool> settings = m_settings.value(owner).value(user(entry.value(QStringLiteral("Id")).toString()));
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        entry.insert(it.key(), it.value() ? QStringLiteral("1") : QStringLiteral("0"));
    return entry;
}

QJsonObject ConversationFeed::itemEntry(const QString &id, const QString &type, const QJsonObject &item, int unseen,
                                        const QString &lastMessage)
{
    return entry(id, type, item.value(kId).toString(), ChatArchiveTestService::sendTimeOf(item), lastMessage,
                 item.value(kState).toString(QStringLiteral("3")), unseen);
}

QJsonObject ConversationFeed::entry(const QString &id, const QString &type, const QString &lastId, qint64 lastTime,
                                    const QString &lastMessage, const QString &lastState, int unseen)
{
    QJsonObject listed{{QStringLiteral("Id"), id},
                       {QStringLiteral("Type"), type},
                       {QStringLiteral("LastMessageId"), lastId},
                       {QStringLiteral("LastMessageTime"), QString::number(lastTime)},
                       {QStringLiteral("LastMessageState"), lastState},
                       {QStringLiteral("UnreadCount"), QString::number(unseen)},
                       {kMute, QStringLiteral("0")},
                       {kPinned, QStringLiteral("0")}};
    if (!lastMessage.isEmpty())
        listed.insert(QStringLiteral("LastMessage"), lastMessage);
    return listed;
}
