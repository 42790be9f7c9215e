/*
 * Carries the new text of an edited message together with the time of the edit and the id of the
 * message it applies to. The record is filled by value, from a message or from JSON, and the time
 * and id decide whether it is usable.
 */
#include "model/control/EditMessage.h"

#include "model/JsonRead.h"
#include "model/control/ControlJson.h"
#include "model/control/ControlKeys.h"
#include "model/message/MessageKeys.h"
#include "model/message/Message.h"
#include "model/message/MessageMinorType.h"

namespace {
const QString EditedTextKey = QStringLiteral("EDITED_TEXT");
}

EditMessage::EditMessage(const QString &editedText, qint64 updateTimestamp, const QString &secondaryMessageId)
    : m_editedText(editedText)
    , m_updateTimestamp(updateTimestamp)
    , m_secondaryMessageId(secondaryMessageId)
{
}

EditMessage::EditMessage(const Message &message)
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::EditMessage);
}

void EditMessage::clear()
{
    m_editedText.clear();
    m_updateTimestamp = 0;
    m_secondaryMessageId.clear();
}

bool EditMessage::isEmpty() const
{
    // Empty text does not count as missing, so an edit that removes all the text is still reported
    // as filled.
    return m_updateTimestamp == 0 || m_secondaryMessageId.isEmpty();
}

QJsonObject EditMessage::toJson() const
{
    return QJsonObject{
        {EditedTextKey, m_editedText},
        {MessageKeys::kUpdateTimestamp, ControlJson::numberText(m_updateTimestamp)},
        {ControlKeys::SecondaryMessageId, m_secondaryMessageId},
    };
}

bool EditMessage::fromJson(const QJsonObject &json)
{
    // The three reads do not depend on each other: if the id is missing, the text and time are
    // still stored and only the result turns false.
    setEditedText(json);
    setUpdateTimestamp(json);
    setSecondaryMessageId(json);
    return !isEmpty();
}

void EditMessage::setEditedText(const QJsonObject &json)
{
    m_editedText = JsonRead::text(json, EditedTextKey);
}

void EditMessage::setUpdateTimestamp(const QJsonObject &json)
{
    m_updateTimestamp = ControlJson::readNumber(json, MessageKeys::kUpdateTimestamp);
}

void EditMessage::setSecondaryMessageId(const QJsonObject &json)
{
    m_secondaryMessageId = JsonRead::text(json, ControlKeys::SecondaryMessageId);
}
