#include "conversationstore/ConversationDataControllerBase.h"

ConversationDataControllerBase::ConversationDataControllerBase(QObject *parent)
    : CommandReceiver(parent)
{
}

bool ConversationDataControllerBase::refresh(const QString &key, const Conversation &conversation)
{
    if (!m_conversations->contains(key))
        return false;
    m_conversations->insert(conversation.id(), conversation);
    return true;
}

void ConversationDataControllerBase::put(const Conversation &conversation)
{
    m_conversations->insert(conversation.id(), conversation);
}
