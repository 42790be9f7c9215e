/*
 * Registers ChatRecipient with Qt's meta-type system, so that queued signals can carry it.
 */
#include "managers/chats/ChatMetaTypes.h"

#include "managers/chats/ChatRecipient.h"

void registerChatMetaTypes()
{
    qRegisterMetaType<ChatRecipient>("ChatRecipient");
}
