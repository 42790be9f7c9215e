/*
 * Gives the controllers of single conversation aspects their common steps: noting a change the
 * user made here, bringing a written record into the working set, and sorting control messages by
 * type and sender. The shared pointers must be set before a working set step runs, since refresh
 * and put use theirs unchecked.
 */
#include "conversationstore/ConversationDataControllerBase.h"

#include "conversationstore/ConversationDataBase.h"
#include "platform/Logger.h"

ConversationDataControllerBase::ConversationDataControllerBase(QObject *parent)
    : CommandReceiver(parent)
{
}

void ConversationDataControllerBase::noteOwnChange(const QString &conversationId,
                                                   ConversationOwnChanges::Field field)
{
    if (!m_ownChanges)
        return;
    m_ownChanges->note(conversationId, field);
    // The whole set of noted changes is written after each note, so a restart finds it again.
    if (m_dataBase)
        m_dataBase->setOwnChanges(m_ownChanges->toJson());
}

bool ConversationDataControllerBase::refresh(const QString &key, const Conversation &conversation)
{
    // The test uses `key` but the entry goes in under the record's own id, so both must name the
    // same conversation.
    if (!m_conversations->contains(key))
        return false;
    m_conversations->insert(conversation.id(), conversation);
    return true;
}

void ConversationDataControllerBase::put(const Conversation &conversation)
{
    m_conversations->insert(conversation.id(), conversation);
}

bool ConversationDataControllerBase::isFromOwnAccount(const Message &message)
{
    return message.isMine() && message.isToSelf();
}

bool ConversationDataControllerBase::isControlOfType(const Message &message, int minorType)
{
    return message.isControlMessage() && message.minorType() == minorType;
}

bool ConversationDataControllerBase::isOwnControlOfType(const Message &message, int minorType,
                                                        const char *operation)
{
    // The type is tested first, so a message of another kind returns false without a warning.
    if (!isControlOfType(message, minorType))
        return false;
    if (isFromOwnAccount(message))
        return true;
    KLOG(Logger::Warning, QLatin1String(operation) + QStringLiteral(" | refused a control message of another account: ")
                                  + message.from());
    return false;
}
