/*
 * Takes drafts set by the user and drafts arriving as control messages through one shared path
 * that stores and announces them; only the user's are also noted as own changes and sent out.
 */
#include "conversationstore/ConversationDraftController.h"

#include "conversationstore/ConversationDataBase.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"

ConversationDraftController::ConversationDraftController(QObject *parent)
    : ConversationDataControllerBase(parent)
{
}

void ConversationDraftController::setDraftByUser(const DraftMessage &draft)
{
    // A draft that is empty or that the store does not take is neither noted nor sent.
    if (processDraftMessage(draft)) {
        noteOwnChange(draft.conversationId(), ConversationOwnChanges::Draft);
        sendDraftMessage(draft);
    }
}

void ConversationDraftController::processControlMessage(const Message &message)
{
    if (isOwnControlOfType(message, MessageMinorType::DraftMessage, "ConversationDraftController::processControlMessage"))
        processDraftMessage(DraftMessage(message));
}

bool ConversationDraftController::processDraftMessage(const DraftMessage &draft)
{
    Conversation conversation;
    // The empty check short-circuits, so the store is not asked about an empty draft; otherwise
    // updateDraft fills in the conversation announced below.
    if (draft.isEmpty() || !dataBase()->updateDraft(draft, &conversation))
        return false;
    put(conversation);
    emit draftChanged(conversation);
    return true;
}

void ConversationDraftController::sendDraftMessage(const DraftMessage &draft)
{
    Message message;
    message.setContent(draft);
    emit sendMessage(message);
}
