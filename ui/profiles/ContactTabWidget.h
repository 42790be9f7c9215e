#pragma once

#include "kit/AbstractPopUp.h"
#include "model/command/Command.h"
#include "model/entity/Contact.h"

#include <QHash>
#include <QPointer>
#include <QSize>
#include <QVariant>

#include <functional>

class DialogManager;
class QtMaterialFlatButton;
class QtMaterialIconButton;
class SearchBar;

// The contacts popup of the side menu: a title, a search bar and an add button over the
// one contact list of the interface, and a close button. It keeps no contacts itself: it
// passes the list and its changes through to the contact list, and a clicked contact and
// the add-contact popup's commands up to the window. One add-contact popup and its dialog
// layer are made on the first press and reused. Created once by the window; GUI thread.
class ContactTabWidget : public AbstractPopUp
{
    Q_OBJECT
public:
    // How the tab reaches the contacts area's list and add-contact popup; the window
    // installs them before it creates the tab.
    struct Hooks {
        // The single contact list, taken into the tab's layout.
        std::function<QWidget *()> list;
        std::function<void(const QHash<QString, Contact> &)> setContactList;
        std::function<void(const Contact &)> addContact;
        std::function<void(const QString &)> removeContact;
        std::function<void(const QString &)> searchString;
        std::function<void()> clearSearch;
        // Calls clicked for every contact clicked in the list, for as long as receiver lives.
        std::function<void(QObject *receiver, std::function<void(const Contact &)> clicked)>
            onContactClicked;
        // Makes the add-contact popup; relay must get every command it emits.
        std::function<AbstractPopUp *(QWidget *parent,
                                      std::function<void(Command, const QVariant &)> relay)>
            createAddContact;
    };

    static void setHooks(const Hooks &hooks);

    explicit ContactTabWidget(QWidget *parent = nullptr);

    SearchBar *searchBar() const { return m_searchBar; }
    QtMaterialIconButton *addButton() const { return m_addButton; }
    QtMaterialFlatButton *closeButton() const { return m_closeButton; }
    DialogManager *dialogHost() const { return m_dialogHost; }

signals:
    void contactClicked(Contact);
    void command(Command, QVariant);

public slots:
    void setContactList(QHash<QString, Contact> contacts);
    void searchText(QString text);
    void onContactClicked(Contact contact);
    void showContactTab();
    void addContactClicked();
    void addContact(Contact contact);
    void removeContact(QString number);
    void initSize();
    void arrangeDManager();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSize m_size;
    SearchBar *m_searchBar;
    QtMaterialIconButton *m_addButton;
    QtMaterialFlatButton *m_closeButton;
    DialogManager *m_dialogHost = nullptr;
    QPointer<AbstractPopUp> m_addContactPopup;
};
