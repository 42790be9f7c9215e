#pragma once

#include "runtime/AbstractJsonable.h"

#include <QString>

// The channel or group a membership notice is about and the user it names
// ("SECONDARY_USER_ID"). The channel and group notices differ only in the key of the
// first id, which the derived base gives; never used alone.
class ScopedControlRecord : public AbstractJsonable
{
public:
    void clear() override;
    // Empty when the channel or group id or the user is empty.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;

    QString secondaryUserId() const { return m_secondaryUserId; }
    void setSecondaryUserId(const QString &secondaryUserId) { m_secondaryUserId = secondaryUserId; }
    void setSecondaryUserId(const QJsonObject &json);

protected:
    // `scopeKey` must outlive the record (a key constant).
    explicit ScopedControlRecord(const QString &scopeKey) : m_scopeKey(&scopeKey) {}
    ScopedControlRecord(const ScopedControlRecord &) = default;
    ScopedControlRecord &operator=(const ScopedControlRecord &) = default;

    QString scopeId() const { return m_scopeId; }
    void setScopeId(const QString &scopeId) { m_scopeId = scopeId; }
    void setScopeId(const QJsonObject &json);

private:
    const QString *m_scopeKey;
    QString m_scopeId;
    QString m_secondaryUserId;
};
