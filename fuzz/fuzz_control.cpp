// The payload of a control message, read as every control record.
#include "FuzzSupport.h"

#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ChannelControlMessages.h"
#include "model/control/CloudContact.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/ConversationDeletedMessage.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/control/DraftMessage.h"
#include "model/control/EditMessage.h"
#include "model/control/GroupControlMessages.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/control/RemoveForwardTagMessage.h"
#include "model/control/SeenMessage.h"
#include "model/control/SelfSeenMessage.h"
#include "model/control/UpdateConvPinStatusMessage.h"
#include "model/control/UserProfileChangeMessage.h"

// Input that does not parse as a JSON object becomes an empty one, so the readers also meet a
// payload with every field absent. The drill compares no values: this target finds a crash in a
// reader or writer, not a field that was read wrongly.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The payload is parsed once and the same object goes to each record in the order listed. A
    // control record missing from this list is not exercised here; one added needs a default
    // constructor and `fromJson`, while the write-and-read-again steps follow from its having
    // `toJson` or `fromDBJson`.
    Fuzz::drillAll<ChannelBulkMessageRemovedMessage, ChannelChangeMetadataMessage,
                   ChannelMembershipRemoveMessage, ChannelMembershipAddMessage,
                   ChannelMembershipChangeRoleMessage, ChannelEditMessage, CloudContact,
                   ConversationClearedMessage, ConversationDeletedMessage,
                   ConversationMuteStatusUpdate, DraftMessage, EditMessage,
                   GroupInvitationMessage, GroupLeaveMessage, GroupRemoveMessage, GroupJoinMessage,
                   GroupJoinByLinkMessage, GroupChangeRoleMessage, GroupMetaDataChangedMessage,
                   MessageDeletedMessage, RemoveForwardTagMessage, SeenMessage, SelfSeenMessage,
                   UpdateConvPinStatusMessage, UserProfileChangeMessage>(Fuzz::object(data, size));
    return 0;
}
