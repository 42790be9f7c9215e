#include "contacts/ContactTab.h"

#include "model/control/ConversationMuteStatusUpdate.h"

ContactTab *ContactTab::instance()
{
    static ContactTab *tab = new ContactTab;
    return tab;
}

ContactTab::ContactTab()
    : QWidget(nullptr)
{
}

void ContactTab::setContactList(QHash<QString, Contact> contacts)
{
    for (auto it = contacts.cbegin(); it != contacts.cend(); ++it)
        addContact(it.value());
}

void ContactTab::addContact(Contact contact)
{
    m_contacts.insert(contact.memberID(), contact);
}

void ContactTab::removeContact(QString memberId)
{
    m_contacts.remove(memberId);
}

void ContactTab::muteStatusUpdated(ConversationMuteStatusUpdate update)
{
    auto it = m_contacts.find(update.conversationId());
    if (it != m_contacts.end())
        it->setMute(update.muteStatus());
}
