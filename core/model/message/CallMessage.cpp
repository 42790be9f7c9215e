/*
 * Converts call records to and from JSON, and works out from the caller's name and the duration
 * how a call went for the signed-in user.
 */
#include "model/message/CallMessage.h"

#include "model/JsonRead.h"
#include "runtime/Globals.h"

namespace {
const QString kCaller = QStringLiteral("CALLER");
const QString kCallee = QStringLiteral("CALLEE");
const QString kDuration = QStringLiteral("DURATION");
} // namespace

void CallMessage::clear()
{
    m_caller.clear();
    m_callee.clear();
    m_duration = 0;
}

bool CallMessage::isEmpty() const
{
    return m_caller.isEmpty() || m_callee.isEmpty();
}

QJsonObject CallMessage::toJson() const
{
    QJsonObject json{{kCallee, m_callee}, {kCaller, m_caller}};
    if (m_duration != 0)
        json.insert(kDuration, QString::number(m_duration));
    return json;
}

bool CallMessage::fromJson(const QJsonObject &json)
{
    m_callee = json.value(kCallee).toString();
    m_caller = json.value(kCaller).toString();
    m_duration = JsonRead::stringOrWholeInt(json.value(kDuration));
    return !isEmpty();
}

bool CallMessage::isOutgoing() const
{
    // Compared afresh on each call and case-sensitively, so the answer follows whoever is signed
    // in at that moment.
    return m_caller == Globals::userName();
}

bool CallMessage::isMissed() const
{
    // A call of 0 seconds placed by this user is unanswered but not missed.
    return m_duration == 0 && !isOutgoing();
}
