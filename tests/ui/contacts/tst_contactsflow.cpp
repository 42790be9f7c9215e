#include "contacts/AddNewContact.h"
#include "contacts/ContactTab.h"
#include "contacts/ContactWidget.h"
#include "contacts/EditContact.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/PopUpWarning.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "profiles/ContactProfile.h"
#include "profiles/ContactTabWidget.h"
#include "profiles/ProfilesController.h"
#include "shell/MessengerMainWindow.h"
#include "support/KeyboardText.h"
#include "support/SignedInDesktop.h"
#include "testserver/ContactsTestService.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

const QString kMyNumber = QStringLiteral("989120000000");
constexpr int kWaitMs = SignedInDesktop::WaitMs;

QStringList shownNames()
{
    QStringList names;
    for (const ContactWidget *entry : ContactTab::instance()->entries())
        names << entry->contact().displayName();
    return names;
}

} // namespace

// The contacts through the whole signed-in program on the test web API: its contacts popup,
// the add-contact popup it opens, the contact's profile and its editor, as a user reaches
// them.
class tst_ContactsFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addedRenamedAndDeletedContactFollowsList();

private:
    MessengerMainWindow *window() const { return m_program.desktop->mainWindow(); }

    SignedInDesktop m_program;
    std::unique_ptr<ContactsTestService> m_contacts;
};

void tst_ContactsFlow::initTestCase()
{
    m_contacts = std::make_unique<ContactsTestService>(&m_program.rig->server, &m_program.rig->service);
    m_contacts->addUser(m_program.rig->service.issuedUsername(), kMyNumber, QStringLiteral("me"));
    m_contacts->addUser(QStringLiteral("u_mina"), QStringLiteral("989121111111"), QStringLiteral("mina"));
    m_contacts->addUser(QStringLiteral("u_omid"), QStringLiteral("989122222222"), QStringLiteral("omid"));
    m_contacts->addUser(QStringLiteral("u_ali"), QStringLiteral("989123333333"), QStringLiteral("ali"));
    QVERIFY(m_program.start());
    QTRY_VERIFY_WITH_TIMEOUT(window() && window()->isVisible(), kWaitMs);
    window()->resize(900, 640);
}

// Contacts added with the contacts popup's add-contact popup appear in the list in name
// order as the server answers, a rename through the profile's editor moves the entry to its
// new place, and a removal confirmed on the profile takes it out, on the server too.
void tst_ContactsFlow::addedRenamedAndDeletedContactFollowsList()
{
    window()->menuClicked(QStringLiteral("ContactList"), nullptr);
    ContactTabWidget *popup = window()->contactTab();
    QTRY_VERIFY(popup->isVisible());
    const struct {
        const char *first;
        const char *number;
    } typed[] = {{"Mina", "09121111111"}, {"Omid", "+989122222222"}, {"Ali", "09123333333"}};
    for (const auto &person : typed) {
        popup->addContactClicked();
        auto *add = popup->findChild<AddNewContact *>();
        QVERIFY(add);
        QTRY_VERIFY(add->isVisible());
        add->firstNameField()->setFocus();
        KeyboardText::type(add->firstNameField(), QLatin1String(person.first));
        add->numberField()->clear();
        KeyboardText::type(add->numberField(), QLatin1String(person.number));
        add->createPressed();
        QVERIFY(add->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(shownNames().contains(QLatin1String(person.first)), kWaitMs);
    }
    QCOMPARE(shownNames(), QStringList({"Ali", "Mina", "Omid"}));
    QCOMPARE(ContactTab::instance()->contact("u_ali").number(), QStringLiteral("989123333333"));

    // A click on the entry opens the contact's profile; its editor renames.
    ProfilesController::instance()->showContactProfile(ContactTab::instance()->contact("u_ali"));
    ContactProfile *profile = ProfilesController::instance()->contactProfile();
    QTRY_VERIFY(profile->isVisible());
    profile->editContactPressed();
    auto *edit = profile->findChild<EditContact *>();
    QVERIFY(edit);
    QTRY_VERIFY(edit->isVisible());
    edit->firstNameField()->clearText();
    edit->firstNameField()->setFocus();
    KeyboardText::type(edit->firstNameField(), QStringLiteral("Zahra"));
    edit->saveClicked();
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(), QStringList({"Mina", "Omid", "Zahra"}), kWaitMs);

    ProfilesController::instance()->showContactProfile(ContactTab::instance()->contact("u_mina"));
    QTRY_VERIFY(profile->isVisible());
    profile->removeContactClicked();
    PopUpWarning::instance()->yesButtonPressed();
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(), QStringList({"Omid", "Zahra"}), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_contacts->book(), QStringList({"989122222222 Omid", "989123333333 Zahra"}), kWaitMs);
}

QTEST_MAIN(tst_ContactsFlow)
#include "tst_contactsflow.moc"
