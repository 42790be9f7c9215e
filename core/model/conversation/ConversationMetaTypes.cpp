#include "model/conversation/ConversationMetaTypes.h"

#include "model/conversation/ChannelMessageCondition.h"
#include "model/conversation/ChatWidgetData.h"
#include "model/conversation/Conversation.h"
#include "model/conversation/ConversationFilter.h"
#include "model/conversation/ConversationFilterResult.h"
#include "model/conversation/ConversationTabUnreadCount.h"
#include "model/command/GroupAddMemberPair.h"
#include "model/command/GroupChangeRoleRequest.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageRequest.h"
#include "model/conversation/MessageStateChange.h"
#include "model/conversation/NotificationMessage.h"
#include "model/conversation/SelectiveConversationFilterResult.h"
#include "model/conversation/UISetting.h"
#include "model/conversation/UnreadCountChange.h"
#include "model/entity/Session.h"

void registerConversationMetaTypes()
{
    qRegisterMetaType<Conversation>("Conversation");
    qRegisterMetaType<ChatWidgetData>("ChatWidgetData");
    qRegisterMetaType<ConversationFilter>("ConversationFilter");
    qRegisterMetaType<ConversationFilterResult>("ConversationFilterResult");
    qRegisterMetaType<SelectiveConversationFilterResult>("SelectiveConversationFilterResult");
    qRegisterMetaType<ConversationTabUnreadCount>("ConversationTabUnreadCount");

    qRegisterMetaType<MessageRequest>("MessageRequest");
    qRegisterMetaType<MessageReply>("MessageReply");
    qRegisterMetaType<MessageStateChange>("MessageStateChange");
    qRegisterMetaType<NotificationMessage>("NotificationMessage");
    qRegisterMetaType<UISetting>("UISetting");
    qRegisterMetaType<UnreadCountChange>("UnreadCountChange");
    qRegisterMetaType<GroupAddMemberPair>("GroupAddMemberPair");
    qRegisterMetaType<GroupChangeRoleRequest>("GroupChangeRoleRequest");
    qRegisterMetaType<ChannelMessageCondition>("ChannelMessageCondition");

    // The active-sessions answer is a list of sessions.
    qRegisterMetaType<Session>("Session");
    qRegisterMetaType<QList<Session>>("QList<Session>");
}
