#pragma once

#include "model/control/ConversationControlRecord.h"

#include <QMetaType>

class Message;

// The composer draft of a conversation changed (minor type DRAFT_MESSAGE). Travels
// between the user's devices and, alone, between the interface and the core.
class DraftMessage : public ConversationControlRecord
{
public:
    DraftMessage() = default;
    // The record carried by a DRAFT_MESSAGE message; empty for any other minor type.
    explicit DraftMessage(const Message &message);

    void clear() override;
    // Empty when the conversation id is empty, the type is none or the time is 0.
    bool isEmpty() const override;
    // A time of 0 is written as an empty string; "FORCE" as "1" or "0".
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;

    QString draftMessage() const { return m_draftMessage; }
    void setDraftMessage(const QString &draftMessage) { m_draftMessage = draftMessage; }
    void setDraftMessage(const QJsonObject &json);

    QString draftReplyMessageId() const { return m_draftReplyMessageId; }
    void setDraftReplyMessageId(const QString &draftReplyMessageId) { m_draftReplyMessageId = draftReplyMessageId; }
    void setDraftReplyMessageId(const QJsonObject &json);

    qint64 updateTimestamp() const { return m_updateTimestamp; }
    void setUpdateTimestamp(qint64 updateTimestamp) { m_updateTimestamp = updateTimestamp; }
    void setUpdateTimestamp(const QJsonObject &json);

    // Apply the draft even when its text is empty, so an emptied composer empties on
    // the other side too.
    bool force() const { return m_force; }
    void setForce(bool force) { m_force = force; }
    // True only when the string reads as the integer 1 ("1", "01").
    void setForce(const QJsonObject &json);

    // Same conversation, reply id and time; the text and the force flag are not compared.
    bool operator==(const DraftMessage &other) const;
    bool operator!=(const DraftMessage &other) const { return !(*this == other); }

private:
    QString m_draftMessage;
    QString m_draftReplyMessageId;
    qint64 m_updateTimestamp = 0;
    bool m_force = false;
};

Q_DECLARE_METATYPE(DraftMessage)
