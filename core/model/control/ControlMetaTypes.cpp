/*
 * Makes six control records known to Qt's meta-type system by name. A queued connection looks up
 * its argument types there to copy them, so registration has to come before such a connection is
 * used, and each name must match the one in the signal's signature.
 */
#include "model/control/ControlMetaTypes.h"

#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ChannelControlMessages.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/control/DraftMessage.h"
#include "model/control/UpdateConvPinStatusMessage.h"

void registerControlMetaTypes()
{
    qRegisterMetaType<DraftMessage>("DraftMessage");
    qRegisterMetaType<ConversationMuteStatusUpdate>("ConversationMuteStatusUpdate");
    qRegisterMetaType<UpdateConvPinStatusMessage>("UpdateConvPinStatusMessage");
    qRegisterMetaType<ChannelBulkMessageRemovedMessage>("ChannelBulkMessageRemovedMessage");
    qRegisterMetaType<ConversationClearedMessage>("ConversationClearedMessage");
    qRegisterMetaType<ChannelEditMessage>("ChannelEditMessage");
}
