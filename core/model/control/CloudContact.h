#pragma once

#include "runtime/AbstractJsonable.h"

#include <QString>

// One entry of the user's address book as the server keeps it after a contact sync
// (an element of the "Sync Get" reply's "Contacts").
class CloudContact : public AbstractJsonable
{
public:
    CloudContact() = default;

    void clear() override;
    // Empty when the user name or the number is empty.
    bool isEmpty() const override;
    // "IsRegistered" is "1" or "0".
    QJsonObject toJson() const override;
    // "IsRegistered" is true only for the string "1".
    bool fromJson(const QJsonObject &json) override;

    // The user's name on the service when the number is registered.
    QString username() const { return m_username; }
    void setUsername(const QString &username) { m_username = username; }

    QString number() const { return m_number; }
    void setNumber(const QString &number) { m_number = number; }

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    bool isRegistered() const { return m_isRegistered; }
    void setIsRegistered(bool isRegistered) { m_isRegistered = isRegistered; }

private:
    QString m_username;
    QString m_number;
    QString m_name;
    bool m_isRegistered = false;
};
