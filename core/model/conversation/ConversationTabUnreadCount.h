#pragma once

#include "runtime/AbstractData.h"

#include <QMetaType>

// The unread figure of one conversation-list tab (the tab types of `ConversationFilter`).
class ConversationTabUnreadCount : public AbstractData
{
public:
    ConversationTabUnreadCount() = default;
    ConversationTabUnreadCount(int type, int count) : m_type(type), m_count(count) {}

    // Type 0 and count -1.
    void clear() override;
    // Empty when the count is negative; the interface ignores such a value.
    bool isEmpty() const override { return m_count < 0; }

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }

private:
    int m_type = 0;
    int m_count = -1;
};

Q_DECLARE_METATYPE(ConversationTabUnreadCount)
