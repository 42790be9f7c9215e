/*
 * Builds the records and the signed-in session that the conversation tests start from.
 * Conversations get their last message from the message builder that tests also call directly, so
 * id, time and text agree: time 100 gives id "m100" and text "text of m100".
 */
#include "ConversationFixtures.h"

#include "model/conversation/ConversationType.h"
#include "model/conversation/LastMessageCondition.h"
#include "model/message/MessageEnums.h"
#include "runtime/DataBase.h"
#include "runtime/Globals.h"

namespace ConversationFixtures {

const QString Me = QStringLiteral("me");

void setUpSession()
{
    Globals::setUserName(Me);
    Globals::setChatDomain(QStringLiteral("chat.host"));
    Globals::setGroupDomain(QStringLiteral("group.host"));
}

void removeStore()
{
    DataBase().remove(QStringLiteral("conversationsDataBase"));
}

Conversation conversation(const QString &id, const QString &type, qint64 lastMessageTime, int unread)
{
    Conversation c;
    c.setId(id);
    c.setType(conversationTypeFromString(type));
    c.setUnreadCount(unread);
    // Without a positive time there is no last message at all: the condition is Deleted, and the
    // last message's id and time are never set.
    if (lastMessageTime > 0) {
        const int major = c.isChannel() ? MessageMajorType::ChannelChat : MessageMajorType::SimpleChat;
        const QString messageId = QStringLiteral("m") + QString::number(lastMessageTime);
        // The chat's id is also passed as the sender, so this last message is never the user's
        // own.
        c.setLastMessage(message(id, messageId, lastMessageTime, id, major));
        c.setLastMessageId(messageId);
        c.setLastMessageTime(lastMessageTime);
        c.setLastMessageCondition(LastMessageCondition::Valid);
    } else {
        c.setLastMessageCondition(LastMessageCondition::Deleted);
    }
    return c;
}

Message message(const QString &chatId, const QString &id, qint64 time, const QString &sender, int majorType)
{
    Message m(majorType, sender, chatId, QStringLiteral("text of ") + id);
    m.setMessageId(id);
    m.setSendTimeInGmt(time);
    m.setState(MessageState::Sent);
    return m;
}

Message controlMessage(int minorType, const QString &chatId, const QString &sender, const QJsonObject &payload,
                       qint64 time)
{
    Message m;
    m.setMajorType(MessageMajorType::ControlMessage);
    m.setMinorType(minorType);
    // From holds the chat and the user id the sender; tests vary the two separately to imitate
    // other accounts.
    m.setFrom(chatId);
    m.setUserId(sender);
    m.setJsonObject(payload);
    m.setSendTimeInGmt(time);
    return m;
}

} // namespace ConversationFixtures
