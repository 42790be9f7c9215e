#pragma once

#include "testserver/ChatServerRecord.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class ChannelTestService;
class ChatArchiveTestService;
class ConversationListTestService;
class GroupsTestService;

// Keeps the test server's stack mode up with what happened: each message the chat server
// routed (read from its record) goes into the archives, and every chat, group or channel
// that changed is listed anew in the conversation list of each of its accounts (a group's of
// each member, a channel's of each follower) with its newest message as the owner sees it,
// and taken out of the lists of those who left; each owner's pins and mutes go with its
// entries, and what an account sends only itself lists no chat. The record is read on before each archive
// page and list is answered, so that a client signing in again finds what was written up
// to then. Owned by the test server's main; its thread.
class ConversationFeed
{
public:
    struct Hosts {
        QString chat;
        QString group;
        QString bot;
    };

    ConversationFeed(const QString &recordPath, const Hosts &hosts, ChatArchiveTestService *archive,
                     ConversationListTestService *conversations, const GroupsTestService *groups,
                     const ChannelTestService *channels);

    // Reads what the server routed since the last read.
    void readOn();
    // A group's or a channel's members changed (`gone` left it), or its data or posts.
    void groupChanged(const QString &groupId, const QStringList &gone);
    void channelChanged(const QString &channelId, const QStringList &gone);

    // A conversation entry as the list sends it: the chat, its kind ("USER", "GROUP",
    // "CHANNEL", "BOT"), its newest message (id, time, stanza text, state digit) and the
    // owner's unseen count.
    static QJsonObject entry(const QString &id, const QString &type, const QString &lastId, qint64 lastTime,
                             const QString &lastMessage = QString(), const QString &lastState = QStringLiteral("3"),
                             int unseen = 0);
    // A channel's entry, its newest post (as the archive sends it, or empty) as the message.
    static QJsonObject channelEntry(const QString &channelId, const QJsonObject &newestPost, const QString &chatHost);

private:
    struct ListedChat {
        QString owner;
        QString partner;
        QString partnerHost;
    };
    // The chats and groups one read of the record changed, in the order first changed.
    struct Changed {
        QVector<ListedChat> chats;
        QHash<QString, int> chatPlaces;
        QStringList groups;
        QSet<QString> groupSet;

        void addChat(const ListedChat &chat);
        void dropChat(const QString &owner, const QString &partner);
        void addGroup(const QString &groupId);
    };

    // One routed message into the archives, and what it changed.
    void take(const ChatServerRecord::Message &message, Changed &changed);
    void listChat(const QString &owner, const QString &partner, const QString &partnerHost);
    void listGroup(const QString &groupId);
    // A pin or mute record of its owner's: kept, and the conversation listed anew for the
    // owner; false for any other message.
    bool takeSetting(const ChatServerRecord::Message &message);
    // A draft record an account sent itself: the newest of each conversation kept, and the
    // conversation listed anew for the owner, as the service lists a draft on every device;
    // false for any other message.
    bool takeDraft(const ChatServerRecord::Message &message);
    // The owner's entry of the conversation a record of theirs names made again.
    void listAnew(const QString &owner, const ChatServerRecord::Message &message);
    // A bot chat's entry for its owner, with the owner's pin and mute.
    void listBotSetting(const QString &owner, const QString &botId);
    // The entry with the owner's pin, mute and draft of its conversation.
    QJsonObject withSettings(const QString &owner, QJsonObject entry) const;
    // The entry of a chat whose newest archive item is `item`.
    static QJsonObject itemEntry(const QString &id, const QString &type, const QJsonObject &item, int unseen,
                                 const QString &lastMessage);

    ChatServerRecord m_record;
    Hosts m_hosts;
    ChatArchiveTestService *m_archive;
    ConversationListTestService *m_conversations;
    const GroupsTestService *m_groups;
    const ChannelTestService *m_channels;
    // Per owner, per conversation (its id without the host), the entry fields it set.
    QHash<QString, QHash<QString, QHash<QString, bool>>> m_settings;
    struct Draft {
        QString text;
        QString replyId;
        qint64 time = 0;
    };
    // Per owner, per conversation (its id without the host), the newest draft.
    QHash<QString, QHash<QString, Draft>> m_drafts;
};
