#pragma once

#include "conversations/ChatWindowPointer.h"
#include "model/command/Command.h"
#include "model/conversation/ChatWidgetData.h"

#include <QEvent>
#include <QList>
#include <QPointF>
#include <QVariant>
#include <QWidget>

class BotData;
class ChannelBulkMessageRemovedMessage;
class ChannelInfo;
class Contact;
class ConversationClearedMessage;
class DraftMessage;
class GroupInfo;
class LVReply;
class Members;
class Message;
class MessageForwardInfo;
class MessagePair;
class MessageReply;
class UnreadCountChange;

// One row of the conversation list and, once its chat view exists, the owner of its
// conversation's chat window. Keeps its own copy of the conversation's data; answers about
// the conversation arrive here through the conversation tab. Owned by the tab; GUI thread.
class ChatWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ChatWidget(QWidget *parent = nullptr);

    // Stores the data (every embedded record) and refreshes the row from it.
    void setChatWidgetData(const ChatWidgetData &data);
    ChatWidgetData chatWidgetData() const { return m_data; }
    QString conversationId() const { return m_data.conversationId(); }
    int conversationType() const { return m_data.conversationType(); }
    bool isPinned() const { return m_data.conversation().pinned(); }

    // The conversation's chat window; none until the chat view is built.
    ChatWindow *chatWindow() const { return nullptr; }

    void select();
    void deselect();
    bool isSelected() const { return m_selected; }

    // Answers about the conversation that change the row's own data.
    void setPinned(bool pinned);
    void muteStatusUpdated(const QString &conversationId, int muteStatus);
    void unreadCountChanged(const UnreadCountChange &change);
    void channelDataUpdated(const ChannelInfo &channel);
    void groupDataUpdated(const GroupInfo &group);
    void botDataUpdated(const BotData &bot);
    void setSimpleChatContact(const Contact &contact);
    void userBlocked(const Contact &contact);

    // Answers for the chat window; without a window the row keeps its last state.
    void setMembersInfo(const Members &members);
    void messagePairAdded(const MessagePair &pair);
    void chatMessageResponse(const MessageReply &reply);
    void likesViewsResult(const LVReply &reply);
    void messageStateChanged(const QString &messageId, int state);
    void setForwardInfo(const MessageForwardInfo &info);
    void changeComposingState(bool composing);
    void resetChatWindow(const Conversation &conversation);
    void botRemoveKeyboard();
    void messageAdded(const Message &message);
    void setDraftReplyMessage(const Message &message);
    void lastMessageDeleted(const Conversation &conversation);
    void deleteMessage(const Message &message);
    void deleteChannelMessage(const ChannelBulkMessageRemovedMessage &removed);
    void setDraftMessage(const DraftMessage &draft);
    void conversationCleared(const ConversationClearedMessage &cleared);
    void hideLoadingSign();

signals:
    void command(Command command, QVariant request);
    void clicked(ChatWidget *chatWidget);
    void forwardMessage(QList<Message> messages);
    void exitForwardState();
    void stickerClicked(QString packageId);
    void onTouch(QEvent::Type type, QPointF point);
    void showContactProfile(Contact contact);
    void mouseEntered(ChatWidget *chatWidget);
    void mouseLeft();
    void escapePressed();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ChatWidgetData m_data;
    bool m_selected = false;
};
