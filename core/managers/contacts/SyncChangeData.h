#pragma once

#include "runtime/AbstractJsonable.h"

#include <QString>

// One change of the user's address book as it is sent to the server's copy ("Sync
// Changes"): what happened to which phone number, and the name it has now. Built and
// queued by `ContactManager`; a plain value.
class SyncChangeData : public AbstractJsonable
{
public:
    enum Action { None = 0, Add = 1, Update = 2, Delete = 3 };

    SyncChangeData() = default;
    SyncChangeData(Action action, const QString &number, const QString &firstName = QString(),
                   const QString &lastName = QString());

    // "Add", "Update", "Delete"; empty for any other value.
    static QString actionToString(int action);
    // The exact words above; anything else is None.
    static Action stringToAction(const QString &word);

    Action action() const { return m_action; }
    void setAction(Action action) { m_action = action; }
    QString number() const { return m_number; }
    void setNumber(const QString &number) { m_number = number; }
    QString firstName() const { return m_firstName; }
    void setFirstName(const QString &firstName) { m_firstName = firstName; }
    QString lastName() const { return m_lastName; }
    void setLastName(const QString &lastName) { m_lastName = lastName; }
    // First and last name with one blank between; whichever is set when only one is.
    QString name() const;

    void clear() override;
    // Nothing to send: no action or no number, or an Add or Update without a name.
    bool isEmpty() const override;
    // {"Action", "Number", "Name"}.
    QJsonObject toJson() const override;
    // "Name" goes into the first name; answers whether the change is worth sending.
    bool fromJson(const QJsonObject &json) override;

private:
    Action m_action = None;
    QString m_number;
    QString m_firstName;
    QString m_lastName;
};
