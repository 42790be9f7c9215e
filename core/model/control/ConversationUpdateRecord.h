#pragma once

#include "model/control/ConversationControlRecord.h"

// A change to a whole conversation and the time it was made ("UPDATE_TIMESTAMP", always
// written as a number): the base of the delete, mute and pin records, never used alone.
class ConversationUpdateRecord : public ConversationControlRecord
{
public:
    qint64 updateTimestamp() const { return m_updateTimestamp; }
    void setUpdateTimestamp(qint64 updateTimestamp) { m_updateTimestamp = updateTimestamp; }
    void setUpdateTimestamp(const QJsonObject &json);

protected:
    ConversationUpdateRecord() = default;
    ConversationUpdateRecord(const ConversationUpdateRecord &) = default;
    ConversationUpdateRecord &operator=(const ConversationUpdateRecord &) = default;

    // The conversation and the time.
    void clearUpdate();
    void readUpdate(const QJsonObject &json);
    QJsonObject updateJson() const;

private:
    qint64 m_updateTimestamp = 0;
};
