#pragma once

#include "testserver/ChatServerRecord.h"

#include <QJsonObject>
#include <QString>

class ChatArchiveTestService;
class ConversationListTestService;
class GroupsTestService;

// Brings what the chat server routed into the test server's stack mode: each message read
// from the server's record goes into the archives, and every chat it changed is listed
// anew, with its newest message as its owner sees it, in the conversation list of each of
// its accounts (a group's of each member). Read on before each archive page and list is
// answered, so that a client signing in again finds what was written up to then. Owned by
// the test server's main; its thread.
class ChatRecordFeed
{
public:
    struct Hosts {
        QString chat;
        QString group;
        QString bot;
    };

    ChatRecordFeed(const QString &recordPath, const Hosts &hosts, ChatArchiveTestService *archive,
                   ConversationListTestService *conversations, const GroupsTestService *groups);

    // Reads what the server routed since the last read.
    void readOn();

private:
    void listChat(const QString &owner, const QString &partner, const QString &partnerHost);
    void listGroup(const QString &groupId);
    // The conversation entry of a chat whose newest message is `item`.
    static QJsonObject entry(const QString &id, const QString &type, const QJsonObject &item, int unseen,
                             const QString &lastMessage);

    ChatServerRecord m_record;
    Hosts m_hosts;
    ChatArchiveTestService *m_archive;
    ConversationListTestService *m_conversations;
    const GroupsTestService *m_groups;
};
