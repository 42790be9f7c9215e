#pragma once

#include "conversationstore/ConversationDataHandler.h"
#include "conversationstore/ConversationTabController.h"
#include "managers/AbstractManager.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/conversation/NotificationMessage.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Drives the conversation store: the conversation list, drafts, mute, pin and unread
// counts. The store and the tab lists are its members and it is their only door: it turns
// commands, message traffic and the other managers' signals into calls on them and relays
// their signals outward. Created and owned by the central manager; core thread. Ready at
// once when loading; keeps its data through the server-ordered reset.
class ConversationManager : public AbstractManager
{
    Q_OBJECT

public:
    explicit ConversationManager(QObject *parent = nullptr);

    // The conversations as the store holds them, by id.
    const QHash<QString, Conversation> &conversations() const { return m_dataHandler.conversations(); }

    // Takes the conversation data an older version kept beside the one-to-one chats.
    void importConversationData(const QMap<QString, QString> &data);
    // The first list after start.
    void initializeConversations(const QHash<QString, Contact> &contacts, const QHash<QString, GroupInfo> &groups,
                                 const QHash<QString, ChannelInfo> &channels, const QHash<QString, BotData> &bots);
    // A message that arrived, or one of the user's that the server acknowledged: it may
    // become its conversation's last message.
    void processMessage(const Message &msg);
    // A message the user just wrote.
    void processOutgoingMessage(const Message &msg);
    // Only control messages go on to the store.
    void processControlMessage(const Message &msg);
    // Where deletions read the histories of the chats, groups and channels.
    void setHistory(const ConversationHistory &history);
    // A channel post as its edit left it.
    void processEditedPost(const Message &post);

signals:
    void conversationListInitialUserChats(QStringList ids);
    void conversationListInitialBotChats(QStringList ids);
    void conversationAdded(Conversation conv);
    void conversationUpdated(Conversation conv);
    void conversationRemoved(QString id);
    void sendMessage(Message msg);
    void analyzeChatWindowReset(Conversation conv);
    void clearMessages(ConversationClearedMessage ccm);
    void setMessageSeenStates(QString chatId);

public slots:
    void processCommand(Command command, QVariant inputs) override;
    void removeAllDbs() override;
    void processReply(ApiProcedure::Type procedure, QJsonObject managerInput) override;

    void allContactsData(QHash<QString, Contact> contacts);
    void openProfileResponse(Contact contact);
    void contactAdded(Contact contact);
    void channelAdded(ChannelInfo info);
    void channelJoined(ChannelInfo info);
    void groupAdded(GroupInfo info);
    void groupAddedAndSelect(GroupInfo info);
    void simpleChatAdded(Contact contact, Message msg);
    void botAdded(BotData data);
    void removeConversation(QString id);
    void simpleChatContactData(Contact contact);
    void channelData(ChannelInfo info);
    void groupData(GroupInfo info);
    void botData(BotData data);
    void notification(NotificationMessage notification);
    void processSeenMessage(Message msg);
    // Tells the user's other devices that a group or channel was read.
    void sendSelfSeenMessage(QString conversationId);
    void resetUnreadCount(QString conversationId);
    void selectConversation(QString conversationId);
    void receivedArchiveMessages(QList<Message> messages);
    void openGroupProfile(GroupInfo info);
    void openChannelProfile(ChannelInfo info);
    void setConversationUnreadCountTo1(QString conversationId);
    void userListChannelInfosReady(QHash<QString, ChannelInfo> channels);
    void userListGroupInfosReady(QHash<QString, GroupInfo> groups);
    void xmppChatClientConnected(qlonglong time);
    void removedChannelMessages(ChannelBulkMessageRemovedMessage removed);
    void botStarted(Message msg);

private:
    void connectStore();

    // Destroyed in reverse order: the tab lists before the store they listen to.
    ConversationDataHandler m_dataHandler;
    ConversationTabController m_tabController;
};
