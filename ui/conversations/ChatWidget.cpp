#include "conversations/ChatWidget.h"

#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/conversation/UnreadCountChange.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/Contact.h"
#include "model/entity/GroupInfo.h"

#include <QMouseEvent>

ChatWidget::ChatWidget(QWidget *parent)
    : QWidget(parent)
{
}

void ChatWidget::setChatWidgetData(const ChatWidgetData &data)
{
    m_data = data;
    update();
}

void ChatWidget::select()
{
    m_selected = true;
}

void ChatWidget::deselect()
{
    m_selected = false;
}

void ChatWidget::setPinned(bool pinned)
{
    m_data.conversationRef().setPinned(pinned);
    update();
}

void ChatWidget::muteStatusUpdated(const QString &conversationId, int muteStatus)
{
    if (conversationId != m_data.conversationId())
        return;
    m_data.conversationRef().setMute(muteStatus != 0);
    m_data.contactRef().setMute(muteStatus != 0);
    update();
}

void ChatWidget::unreadCountChanged(const UnreadCountChange &change)
{
    m_data.conversationRef().setUnreadCount(change.count());
    update();
}

void ChatWidget::channelDataUpdated(const ChannelInfo &channel)
{
    ChatWidgetData data = m_data;
    data.setChannelInfo(channel);
    setChatWidgetData(data);
}

void ChatWidget::groupDataUpdated(const GroupInfo &group)
{
    ChatWidgetData data = m_data;
    data.setGroupInfo(group);
    setChatWidgetData(data);
}

void ChatWidget::botDataUpdated(const BotData &bot)
{
    if (!m_data.isBot())
        return;
    ChatWidgetData data = m_data;
    data.setBotData(bot);
    setChatWidgetData(data);
}

void ChatWidget::setSimpleChatContact(const Contact &contact)
{
    if (!m_data.isUser() || contact.memberID() != m_data.conversationId())
        return;
    ChatWidgetData data = m_data;
    data.setContact(contact);
    setChatWidgetData(data);
}

void ChatWidget::userBlocked(const Contact &contact)
{
    m_data.contactRef().setBlocked(contact.blocked());
    update();
}

void ChatWidget::setMembersInfo(const Members &) {}
void ChatWidget::messagePairAdded(const MessagePair &) {}
void ChatWidget::chatMessageResponse(const MessageReply &) {}
void ChatWidget::likesViewsResult(const LVReply &) {}
void ChatWidget::messageStateChanged(const QString &, int) {}
void ChatWidget::setForwardInfo(const MessageForwardInfo &) {}
void ChatWidget::changeComposingState(bool) {}
void ChatWidget::resetChatWindow(const Conversation &) {}
void ChatWidget::botRemoveKeyboard() {}
void ChatWidget::messageAdded(const Message &) {}
void ChatWidget::setDraftReplyMessage(const Message &) {}
void ChatWidget::lastMessageDeleted(const Conversation &) {}
void ChatWidget::deleteMessage(const Message &) {}
void ChatWidget::deleteChannelMessage(const ChannelBulkMessageRemovedMessage &) {}
void ChatWidget::setDraftMessage(const DraftMessage &) {}
void ChatWidget::conversationCleared(const ConversationClearedMessage &) {}
void ChatWidget::hideLoadingSign() {}

void ChatWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit clicked(this);
    QWidget::mouseReleaseEvent(event);
}

void ChatWidget::enterEvent(QEvent *event)
{
    emit mouseEntered(this);
    QWidget::enterEvent(event);
}

void ChatWidget::leaveEvent(QEvent *event)
{
    emit mouseLeft();
    QWidget::leaveEvent(event);
}
