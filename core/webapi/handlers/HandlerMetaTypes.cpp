/*
 * Registers signal argument types with Qt, which must know them by name to copy them into queued
 * calls.
 */
#include "webapi/handlers/HandlerMetaTypes.h"

#include "model/conversation/Conversation.h"
#include "webapi/handlers/ArchiveCall.h"
#include "webapi/handlers/ArchiveCallResult.h"

#include <QHash>

using ConversationTable = QHash<QString, Conversation>;

void registerHandlerMetaTypes()
{
    qRegisterMetaType<ArchiveCall>("ArchiveCall");
    qRegisterMetaType<ArchiveCallResult>("ArchiveCallResult");
    // Spelled as in a normalized signal signature, without a space.
    qRegisterMetaType<ConversationTable>("QHash<QString,Conversation>");
}
