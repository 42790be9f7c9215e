/*
 * Keeps the two ids that membership notices share and moves them to and from JSON, the first under
 * a key chosen by the derived class.
 */
#include "model/control/ScopedControlRecord.h"

#include "model/JsonRead.h"
#include "model/message/MessageKeys.h"

void ScopedControlRecord::clear()
{
    // The key pointer stays as it is, so a cleared record can be filled again.
    m_scopeId.clear();
    m_secondaryUserId.clear();
}

bool ScopedControlRecord::isEmpty() const
{
    return m_scopeId.isEmpty() || m_secondaryUserId.isEmpty();
}

QJsonObject ScopedControlRecord::toJson() const
{
    return QJsonObject{
        {*m_scopeKey, m_scopeId},
        {MessageKeys::kSecondaryUserId, m_secondaryUserId},
    };
}

bool ScopedControlRecord::fromJson(const QJsonObject &json)
{
    setScopeId(json);
    setSecondaryUserId(json);
    // The qualified call bypasses overrides, so the result covers these two ids only and does not
    // depend on fields a derived class has yet to read.
    return !ScopedControlRecord::isEmpty();
}

void ScopedControlRecord::setScopeId(const QJsonObject &json)
{
    m_scopeId = JsonRead::text(json, *m_scopeKey);
}

void ScopedControlRecord::setSecondaryUserId(const QJsonObject &json)
{
    m_secondaryUserId = JsonRead::text(json, MessageKeys::kSecondaryUserId);
}
