#pragma once

#include "runtime/AbstractData.h"

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

// One history page request: `count` messages of chat `chatId` older than `messageId`, or
// the newest ones when `messageId` is empty. A value record.
class ArchiveCall : public AbstractData
{
public:
    ArchiveCall() = default;
    ArchiveCall(const QString &chatId, const QString &messageId, int count);
    ArchiveCall(const ArchiveCall &) = default;
    ArchiveCall &operator=(const ArchiveCall &) = default;
    virtual ~ArchiveCall() = default;

    void clear() override;
    // True when there is no chat or nothing to ask for.
    bool isEmpty() const override;

    bool operator==(const ArchiveCall &other) const;
    bool operator!=(const ArchiveCall &other) const { return !(*this == other); }

    QString chatId() const { return m_chatId; }
    void setChatId(const QString &chatId) { m_chatId = chatId; }
    void clearChatId() { m_chatId.clear(); }

    QString messageId() const { return m_messageId; }
    void setMessageId(const QString &messageId) { m_messageId = messageId; }
    void clearMessageId() { m_messageId.clear(); }

    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }

private:
    QString m_chatId;
    QString m_messageId;
    int m_count = 0;
};

// Agrees with operator==, so calls can be counted in a hash table.
uint qHash(const ArchiveCall &call, uint seed = 0);

Q_DECLARE_METATYPE(ArchiveCall)
