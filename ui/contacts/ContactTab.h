#pragma once

#include "model/entity/Contact.h"

#include <QHash>
#include <QString>
#include <QWidget>

class ConversationMuteStatusUpdate;

// The list of the user's contacts, one for the whole run, created on first use without a
// parent and never deleted. This form only keeps the contacts the side panel hands it; the
// list itself is built on it. GUI thread.
class ContactTab : public QWidget
{
    Q_OBJECT

public:
    static ContactTab *instance();

    void setContactList(QHash<QString, Contact> contacts);
    void addContact(Contact contact);
    void removeContact(QString memberId);
    void muteStatusUpdated(ConversationMuteStatusUpdate update);

    // The contact kept under a member id; an empty record when there is none.
    Contact contact(const QString &memberId) const { return m_contacts.value(memberId); }

private:
    ContactTab();

    QHash<QString, Contact> m_contacts;
};
