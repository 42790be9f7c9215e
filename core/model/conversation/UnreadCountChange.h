#pragma once

#include "runtime/AbstractData.h"

#include <QMetaType>
#include <QString>

// A conversation's unread count changed.
class UnreadCountChange : public AbstractData
{
public:
    UnreadCountChange() = default;
    UnreadCountChange(int type, const QString &conversationId, int count)
        : m_type(type), m_conversationId(conversationId), m_count(count) {}

    void clear() override;
    // Empty without a conversation type or id.
    bool isEmpty() const override { return m_type == 0 || m_conversationId.isEmpty(); }

    // A `ConversationType::Type` value.
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString &id) { m_conversationId = id; }
    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }

private:
    int m_type = 0;
    QString m_conversationId;
    int m_count = 0;
};

Q_DECLARE_METATYPE(UnreadCountChange)
