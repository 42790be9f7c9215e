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

    bool muteStatus() const { return flag(); }
    void setMuteStatus(bool muteStatus) { setFlag(muteStatus); }
    void setMuteStatus(const QJsonObject &json) { setFlag(json); }
};

Q_DECLARE_METATYPE(ConversationMuteStatusUpdate)
