#pragma once

#include "model/control/ConversationFlagRecord.h"

#include <QMetaType>

class Message;

// A conversation was pinned or unpinned (minor type UPDATE_CONVERSATION_PIN_STATUS);
// "PIN_STATUS" is "PIN" or "UNPIN". Also a command-bus value.
class UpdateConvPinStatusMessage : public ConversationFlagRecord
{
public:
    UpdateConvPinStatusMessage();
    // The record carried by such a message; empty for any other minor type.
    explicit UpdateConvPinStatusMessage(const Message &message);

    bool pinStatus() const { return flag(); }
    void setPinStatus(bool pinStatus) { setFlag(pinStatus); }
    void setPinStatus(const QJsonObject &json) { setFlag(json); }
};

Q_DECLARE_METATYPE(UpdateConvPinStatusMessage)
