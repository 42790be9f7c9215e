#pragma once

#include "model/entity/CustomKey.h"

#include <QMetaType>
#include <QString>

// A pressed key with the bot conversation it was pressed in. The conversation id never
// travels in the key's JSON form.
class CustomKeyClick : public CustomKey
{
public:
    CustomKeyClick() = default;
    ~CustomKeyClick() override = default;

    // The bot conversation's id, which is the bot's id.
    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString &conversationId) { m_conversationId = conversationId; }

    void clear() override;
    // Empty without a conversation id or without a command.
    bool isEmpty() const override;

private:
    QString m_conversationId;
};

Q_DECLARE_METATYPE(CustomKeyClick)
