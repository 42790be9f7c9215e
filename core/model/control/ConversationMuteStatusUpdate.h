#pragma once

#include "model/control/ConversationFlagRecord.h"

#include <QMetaType>

class Message;

// A conversation was muted or unmuted (minor type UPDATE_CONVERSATION_MUTE_STATUS);
// "MUTE_STATUS" is "MUTE" or "UNMUTE". Also a command-bus value.
class ConversationMuteStatusUpdate : public ConversationFlagRecord
{
public:
    ConversationMuteStatusUpdate();
    // The record carried by such a message; empty for any other minor type.
    explicit ConversationMuteStatusUpdate(const Message &message);

    // The user's change, made now: stamped with the server-corrected clock, as every mute
    // change from a profile page is.
    static ConversationMuteStatusUpdate madeNow(int conversationType, const QString &conversationId, bool muted);
    // For the conversation of that type and id.
    bool concerns(int conversationType, const QString &conversationId) const;

    bool muteStatus() const { return flag(); }
    void setMuteStatus(bool muteStatus) { setFlag(muteStatus); }
    void setMuteStatus(const QJsonObject &json) { setFlag(json); }
};

Q_DECLARE_METATYPE(ConversationMuteStatusUpdate)
