#include "contacts/ContactsHooks.h"

#include "contacts/AddNewContact.h"
#include "contacts/ContactTab.h"
#include "contacts/EditContact.h"

namespace ContactsHooks {

ContactTabWidget::Hooks contactTabHooks()
{
    ContactTabWidget::Hooks hooks;
    hooks.list = [] { return ContactTab::instance(); };
    hooks.setContactList = [](const QHash<QString, Contact> &contacts) {
        ContactTab::instance()->setContactList(contacts);
    };
    hooks.addContact = [](const Contact &contact) { ContactTab::instance()->addContact(contact); };
    hooks.removeContact = [](const QString &memberId) { ContactTab::instance()->removeContact(memberId); };
    hooks.searchString = [](const QString &text) { ContactTab::instance()->searchString(text); };
    hooks.clearSearch = [] { ContactTab::instance()->clearSearch(); };
    hooks.onContactClicked = [](QObject *receiver, std::function<void(const Contact &)> clicked) {
        QObject::connect(ContactTab::instance(), &ContactTab::contactClicked, receiver, clicked);
    };
    hooks.createAddContact = [](QWidget *parent, std::function<void(Command, const QVariant &)> relay) {
        auto *popup = new AddNewContact(parent);
        QObject::connect(popup, &AddNewContact::command, popup, relay);
        return popup;
    };
    return hooks;
}

void addEditorHooks(ContactProfile::Hooks &hooks)
{
    hooks.createEditor = [](QWidget *page, std::function<void(const Contact &)> edited) {
        auto *editor = new EditContact(page);
        QObject::connect(editor, &EditContact::contactEdited, page, edited);
        return editor;
    };
    hooks.fillEditor = [](AbstractPopUp *editor, const Contact &contact) {
        if (auto *edit = qobject_cast<EditContact *>(editor))
            edit->setContact(contact);
    };
}

} // namespace ContactsHooks
