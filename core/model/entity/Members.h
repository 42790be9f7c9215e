#pragma once

#include "model/entity/Contact.h"

#include <QMap>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>

// A request for the profiles of a set of members and its answer: the chat that asks, the
// member ids asked for (or answered) and a contact per answered id.
class Members
{
public:
    // The conversation id of the chat that asked; the answer goes back to it.
    QString requesterId() const { return m_requesterId; }
    void setRequesterId(const QString &requesterId) { m_requesterId = requesterId; }
    void clearRequesterId() { m_requesterId.clear(); }

    QSet<QString> numbers() const { return m_numbers; }
    void setNumbers(const QSet<QString> &numbers) { m_numbers = numbers; }
    void setNumbers(const QStringList &numbers);
    void insertNumber(const QString &number) { m_numbers.insert(number); }
    void insertNumbers(const QStringList &numbers);
    void uniteNumbers(const QSet<QString> &numbers) { m_numbers.unite(numbers); }
    void removeNumber(const QString &number) { m_numbers.remove(number); }
    int numberCount() const { return m_numbers.size(); }
    // The ids in the set's order.
    QStringList numberList() const { return m_numbers.values(); }

    QMap<QString, Contact> profiles() const { return m_profiles; }
    void setProfiles(const QMap<QString, Contact> &profiles) { m_profiles = profiles; }
    // Stores the contact under its member id, replacing an entry with that id.
    void insertProfile(const Contact &contact) { m_profiles.insert(contact.memberID(), contact); }

    bool isEmpty() const { return m_requesterId.isEmpty(); }

private:
    QString m_requesterId;
    QSet<QString> m_numbers;
    QMap<QString, Contact> m_profiles;
};

Q_DECLARE_METATYPE(Members)
