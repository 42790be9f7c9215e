#pragma once

#include "conversationstore/ConversationDataControllerBase.h"
#include "model/control/DraftMessage.h"

// Keeps each conversation's composer draft: the user's own drafts, which go on to the
// user's other devices, and the drafts those devices send. The newest draft wins. Owned by
// the conversation data handler; core thread.
class ConversationDraftController : public ConversationDataControllerBase
{
    Q_OBJECT

public:
    explicit ConversationDraftController(QObject *parent = nullptr);

    // A draft the user typed here; sent to the other devices only when it changed the
    // stored conversation.
    void setDraftByUser(const DraftMessage &draft);
    // A DRAFT_MESSAGE from the user's other devices; any other account's is refused.
    void processControlMessage(const Message &message);
    // Applies a draft newer than the stored one; false for an empty or older draft.
    bool processDraftMessage(const DraftMessage &draft);
    void sendDraftMessage(const DraftMessage &draft);

signals:
    void draftChanged(Conversation conv);
};
