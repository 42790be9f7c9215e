#include "model/control/ConversationMuteStatusUpdate.h"

#include "model/control/ControlJson.h"
#include "model/message/Message.h"
#include "model/message/MessageMinorType.h"

namespace {
// The time is part of the key: a mute change without one is not acted on.
const ConversationFlagRecord::FlagSpec &muteSpec()
{
    static const ConversationFlagRecord::FlagSpec spec{QStringLiteral("MUTE_STATUS"), QStringLiteral("MUTE"),
                                                       QStringLiteral("UNMUTE"), true};
    return spec;
}
} // namespace

ConversationMuteStatusUpdate::ConversationMuteStatusUpdate()
    : ConversationFlagRecord(muteSpec())
{
}

ConversationMuteStatusUpdate::ConversationMuteStatusUpdate(const Message &message)
    : ConversationMuteStatusUpdate()
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::UpdateConversationMuteStatus);
}
