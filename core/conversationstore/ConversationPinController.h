#pragma once

#include "conversationstore/ConversationDataControllerBase.h"
#include "model/control/UpdateConvPinStatusMessage.h"

// Keeps each conversation's pin flag, set by the user here or on the user's other
// devices. Owned by the conversation data handler; core thread.
class ConversationPinController : public ConversationDataControllerBase
{
    Q_OBJECT

public:
    explicit ConversationPinController(QObject *parent = nullptr);

    // Pinning or unpinning by the user; sent to the other devices only when applied.
    void setPinStatusByUser(const UpdateConvPinStatusMessage &pin);
    // An UPDATE_CONVERSATION_PIN_STATUS from the user's other devices; any other
    // account's is refused.
    bool processControlMessage(const Message &message);
    bool processPinStatus(const UpdateConvPinStatusMessage &pin);
    // Stores the flag; true only when the working set lists the conversation, which is
    // then announced.
    bool setPinStatus(const UpdateConvPinStatusMessage &pin);
    void sendPinStatus(const UpdateConvPinStatusMessage &pin);

signals:
    void pinStatusChanged(Conversation conv);
};
