#pragma once

#include "runtime/AbstractJsonable.h"

#include <QString>

class Message;

// A message was edited (minor type EDIT_MESSAGE): its id, its new text (possibly empty)
// and the time of the edit.
class EditMessage : public AbstractJsonable
{
public:
    EditMessage() = default;
    EditMessage(const QString &editedText, qint64 updateTimestamp, const QString &secondaryMessageId);
    // The record carried by an EDIT_MESSAGE message; empty for any other minor type.
    explicit EditMessage(const Message &message);

    void clear() override;
    // Empty when the time is 0 or the edited message's id is empty.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;

    QString editedText() const { return m_editedText; }
    void setEditedText(const QString &editedText) { m_editedText = editedText; }
    void setEditedText(const QJsonObject &json);

    qint64 updateTimestamp() const { return m_updateTimestamp; }
    void setUpdateTimestamp(qint64 updateTimestamp) { m_updateTimestamp = updateTimestamp; }
    void setUpdateTimestamp(const QJsonObject &json);

    QString secondaryMessageId() const { return m_secondaryMessageId; }
    void setSecondaryMessageId(const QString &secondaryMessageId) { m_secondaryMessageId = secondaryMessageId; }
    void setSecondaryMessageId(const QJsonObject &json);

private:
    QString m_editedText;
    qint64 m_updateTimestamp = 0;
    QString m_secondaryMessageId;
};
