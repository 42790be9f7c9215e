/*
 * Carries a composer draft as text, reply id, time and force flag on top of the conversation
 * fields of the base. Reading fills each field from its own key and then reports whether the
 * conversation and the time are present.
 */
#include "model/control/DraftMessage.h"

#include "model/JsonRead.h"
#include "model/control/ControlJson.h"
#include "model/message/MessageKeys.h"
#include "model/message/Message.h"
#include "model/message/MessageMinorType.h"

namespace {
const QString DraftMessageKey = QStringLiteral("DRAFT_MESSAGE");
const QString DraftReplyMessageIdKey = QStringLiteral("DRAFT_REPLY_MESSAGE_ID");
const QString ForceKey = QStringLiteral("FORCE");
}

DraftMessage::DraftMessage(const Message &message)
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::DraftMessage);
}

void DraftMessage::clear()
{
    clearConversation();
    m_draftMessage.clear();
    m_draftReplyMessageId.clear();
    m_updateTimestamp = 0;
    m_force = false;
}

bool DraftMessage::isEmpty() const
{
    // The text is left out of the test, because a draft with empty text is a valid change: it says
    // the composer was emptied.
    return conversationIsEmpty() || m_updateTimestamp == 0;
}

QJsonObject DraftMessage::toJson() const
{
    QJsonObject json = conversationJson();
    json.insert(DraftMessageKey, m_draftMessage);
    json.insert(DraftReplyMessageIdKey, m_draftReplyMessageId);
    // numberText(0) would write "0", so no time gets its own case. Both "0" and the empty string
    // read back as 0, which keeps the round trip intact.
    json.insert(MessageKeys::kUpdateTimestamp,
                m_updateTimestamp == 0 ? QString() : ControlJson::numberText(m_updateTimestamp));
    json.insert(ForceKey, JsonRead::flagText(m_force));
    return json;
}

bool DraftMessage::fromJson(const QJsonObject &json)
{
    readConversation(json);
    setDraftMessage(json);
    setDraftReplyMessageId(json);
    setUpdateTimestamp(json);
    setForce(json);
    return !isEmpty();
}

void DraftMessage::setDraftMessage(const QJsonObject &json)
{
    m_draftMessage = JsonRead::text(json, DraftMessageKey);
}

void DraftMessage::setDraftReplyMessageId(const QJsonObject &json)
{
    m_draftReplyMessageId = JsonRead::text(json, DraftReplyMessageIdKey);
}

void DraftMessage::setUpdateTimestamp(const QJsonObject &json)
{
    m_updateTimestamp = ControlJson::readNumber(json, MessageKeys::kUpdateTimestamp);
}

void DraftMessage::setForce(const QJsonObject &json)
{
    // The value goes through the number reader, so "true" reads as 0 and gives false, as a missing
    // key does.
    m_force = ControlJson::readNumber(json, ForceKey) == 1;
}

bool DraftMessage::operator==(const DraftMessage &other) const
{
    // Two drafts that differ only in text compare equal, so a caller that changes the text must
    // also set a new time for the change to show in a comparison.
    return conversationId() == other.conversationId() && conversationType() == other.conversationType()
           && m_draftReplyMessageId == other.m_draftReplyMessageId && m_updateTimestamp == other.m_updateTimestamp;
}
