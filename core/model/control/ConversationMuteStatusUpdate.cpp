/*
 * Supplies the mute key and words to the shared flag record, which does the reading and writing. A
 * record starts as unmuted with no conversation, then is filled from a message or by madeNow.
 */
#include "model/control/ConversationMuteStatusUpdate.h"

#include "model/control/ControlJson.h"
#include "model/message/Message.h"
#include "model/message/MessageMinorType.h"
#include "runtime/ServerTime.h"

namespace {
// The time is part of the key: a mute change without one is not acted on.
const ConversationFlagRecord::FlagSpec &muteSpec()
{
    // The base keeps the address of this spec, so it has to be static. As a function-local static
    // it is also built on first use, even if a record is created during static initialization.
    static const ConversationFlagRecord::FlagSpec spec{QStringLiteral("MUTE_STATUS"), QStringLiteral("MUTE"),
                                                       QStringLiteral("UNMUTE"), true};
    return spec;
}
} // namespace

ConversationMuteStatusUpdate::ConversationMuteStatusUpdate()
    : ConversationFlagRecord(muteSpec())
{
}

// Delegating first sets the spec, which fromJson needs for the key and the on-word.
ConversationMuteStatusUpdate::ConversationMuteStatusUpdate(const Message &message)
    : ConversationMuteStatusUpdate()
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::UpdateConversationMuteStatus);
}

ConversationMuteStatusUpdate ConversationMuteStatusUpdate::madeNow(int conversationType, const QString &conversationId,
                                                                   bool muted)
{
    ConversationMuteStatusUpdate update;
    update.setConversationType(conversationType);
    update.setConversationId(conversationId);
    update.setMuteStatus(muted);
    update.setUpdateTimestamp(ServerTime::currentMSecsSinceEpoch());
    return update;
}

bool ConversationMuteStatusUpdate::concerns(int type, const QString &id) const
{
    // An empty id matches nothing, so an unfilled record does not concern a conversation that has
    // no id either.
    return conversationType() == type && !id.isEmpty() && conversationId() == id;
}
