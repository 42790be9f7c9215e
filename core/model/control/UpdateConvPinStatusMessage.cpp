/*
 * Binds the general flag record to the pin key and its two words; all reading and writing is
 * inherited.
 */
#include "model/control/UpdateConvPinStatusMessage.h"

#include "model/control/ControlJson.h"
#include "model/message/Message.h"
#include "model/message/MessageMinorType.h"

namespace {
// Unlike a mute change, a pin change without a time still counts.
const ConversationFlagRecord::FlagSpec &pinSpec()
{
    // Built on the first call and shared by all pin records, so the returned reference stays valid
    // after the call.
    static const ConversationFlagRecord::FlagSpec spec{QStringLiteral("PIN_STATUS"), QStringLiteral("PIN"),
                                                       QStringLiteral("UNPIN"), false};
    return spec;
}
} // namespace

UpdateConvPinStatusMessage::UpdateConvPinStatusMessage()
    : ConversationFlagRecord(pinSpec())
{
}

UpdateConvPinStatusMessage::UpdateConvPinStatusMessage(const Message &message)
    : UpdateConvPinStatusMessage()
{
    // The delegated constructor has already given the base its key and words, which reading
    // depends on.
    ControlJson::readFromMessage(*this, message, MessageMinorType::UpdateConversationPinStatus);
}
