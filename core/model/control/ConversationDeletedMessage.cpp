/*
 * Passes its work to the update base but leaves the time out of isEmpty, so a deletion with time 0
 * still counts as filled.
 */
#include "model/control/ConversationDeletedMessage.h"

void ConversationDeletedMessage::clear()
{
    clearUpdate();
}

bool ConversationDeletedMessage::isEmpty() const
{
    return conversationIsEmpty();
}

QJsonObject ConversationDeletedMessage::toJson() const
{
    return updateJson();
}

bool ConversationDeletedMessage::fromJson(const QJsonObject &json)
{
    readUpdate(json);
    return !isEmpty();
}
