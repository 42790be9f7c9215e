#pragma once

#include "conversationstore/ConversationDataControllerBase.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/conversation/NotificationMessage.h"

// Keeps each conversation's mute flag, set by the user here or on the user's other
// devices, and decides which incoming messages raise a desktop notification. Owned by the
// conversation data handler; core thread.
class ConversationMuteController : public ConversationDataControllerBase
{
    Q_OBJECT

public:
    explicit ConversationMuteController(QObject *parent = nullptr);

    // Muting or unmuting by the user; sent to the other devices only when applied.
    void setMuteStatusByUser(const ConversationMuteStatusUpdate &mute);
    // An UPDATE_CONVERSATION_MUTE_STATUS from the user's other devices; any other
    // account's is refused.
    bool processControlMessage(const Message &message);
    bool processMuteStatus(const ConversationMuteStatusUpdate &mute);
    // Stores the flag; true only when the working set lists the conversation, which is
    // then announced.
    bool setMuteStatus(const ConversationMuteStatusUpdate &mute);
    void sendMuteStatus(const ConversationMuteStatusUpdate &mute);

    // Answers CMD_Notification for another account's message in a listed conversation
    // that is not muted, while the user's preferences allow notifications.
    void notification(const NotificationMessage &notification);

signals:
    void muteStatusChanged(Conversation conv);
};
