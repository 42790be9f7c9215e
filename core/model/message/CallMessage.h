#pragma once

#include "runtime/AbstractJsonable.h"

#include <QString>

class Message;

// The record of a CALL message: who called whom and how long they talked (0 when the call
// was not answered).
class CallMessage : public AbstractJsonable
{
public:
    CallMessage() { clear(); }
    // The call of a CALL message; empty for call requests, missed calls and every other
    // minor type (MessageContent.cpp).
    explicit CallMessage(const Message &message);
    ~CallMessage() override = default;

    void clear() override;
    // Empty when the caller or the callee is unknown.
    bool isEmpty() const override;
    // The duration is written, as decimal text, only when it is not 0.
    QJsonObject toJson() const override;
    // True when both names were read.
    bool fromJson(const QJsonObject &json) override;

    QString getCaller() const { return m_caller; }
    void setCaller(const QString &caller) { m_caller = caller; }
    QString getCallee() const { return m_callee; }
    void setCallee(const QString &callee) { m_callee = callee; }
    // Seconds.
    int getDuration() const { return m_duration; }
    void setDuration(int duration) { m_duration = duration; }

    // The signed-in user placed the call.
    bool isOutgoing() const;
    // An incoming call that was not answered.
    bool isMissed() const;

private:
    QString m_caller;
    QString m_callee;
    int m_duration = 0;
};
