#include "contacts/AddNewContact.h"
#include "contacts/ContactTab.h"
#include "contacts/ContactWidget.h"
#include "contacts/EditContact.h"
#include "kit/LineEditWithEmoji.h"
#include "managers/Manager.h"
#include "model/command/CommandMetaTypes.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/message/MessageMetaTypes.h"
#include "runtime/DataBase.h"
#include "runtime/Globals.h"
#include "runtime/SettingsStore.h"
#include "support/KeyboardText.h"
#include "support/WebApiServerRig.h"
#include "testserver/ContactsTestService.h"
#include "webapi/ApiKeys.h"
#include "webapi/KelvaniWebApi.h"
#include "webapi/WebApiMetaTypes.h"

#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

const QString kMe = QStringLiteral("u_test");
const QString kMyNumber = QStringLiteral("989120000000");
constexpr int kWaitMs = 20000;

// The user's core on the test server's web API, wired as the core object wires it, with
// its contact answers handed to the contacts list as the window and the side panel do.
struct CoreRig
{
    WebApiServerRig web;
    ContactsTestService contacts{&web.server, &web.service};
    KelvaniWebApi api;
    Manager manager;

    CoreRig()
    {
        web.seedSession();
        contacts.addUser(kMe, kMyNumber, QStringLiteral("me"));
        QObject::connect(&manager, &AbstractManager::start, &api, &KelvaniWebApi::start);
        QObject::connect(api.handler(), &ProcedureHandler::replyReport, &manager, &Manager::replyReport);
        QObject::connect(api.handler(), &ProcedureHandler::result, &manager, &Manager::result);
        QObject::connect(&manager, &CommandReceiver::commandResponse, ContactTab::instance(),
                         [](Command command, const QVariant &value) {
                             ContactTab *list = ContactTab::instance();
                             if (command == CMD_GetContacts)
                                 list->setContactList(value.value<QHash<QString, Contact>>());
                             else if (command == CMD_AddContact)
                                 list->addContact(value.value<Contact>());
                             else if (command == CMD_DeleteContact)
                                 list->removeContact(value.value<Contact>().memberID());
                         });
    }

    bool load()
    {
        QSignalSpy loaded(&manager, &AbstractManager::loadingFinished);
        manager.startLoading();
        return loaded.wait(kWaitMs);
    }
};

QStringList shownNames()
{
    QStringList names;
    for (const ContactWidget *entry : ContactTab::instance()->entries())
        names << entry->contact().displayName();
    return names;
}

} // namespace

class tst_ContactsFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addedRenamedAndDeletedContactFollowsList();
};

void tst_ContactsFlow::initTestCase()
{
    registerCommandMetaTypes();
    registerConversationMetaTypes();
    registerWebApiMetaTypes();
    registerMessageMetaTypes();
}

void tst_ContactsFlow::init()
{
    Globals::setUserName(kMe);
    SettingsStore::instance()->setSetting(ApiKeys::PhoneNo, kMyNumber);
}

void tst_ContactsFlow::cleanup()
{
    delete ContactTab::instance();
    QDir(DataBase::dataFolder()).removeRecursively();
}

// Through the real core and the test server: contacts added with the add-contact popup
// appear in the list in name order as the server answers, a rename through the editor
// moves the entry to its new place, and a deletion takes it out.
void tst_ContactsFlow::addedRenamedAndDeletedContactFollowsList()
{
    CoreRig rig;
    QVERIFY(rig.web.isReady());
    rig.contacts.addUser(QStringLiteral("u_mina"), QStringLiteral("989121111111"), QStringLiteral("mina"));
    rig.contacts.addUser(QStringLiteral("u_omid"), QStringLiteral("989122222222"), QStringLiteral("omid"));
    rig.contacts.addUser(QStringLiteral("u_ali"), QStringLiteral("989123333333"), QStringLiteral("ali"));
    QVERIFY(rig.load());

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(ContactTab::instance());
    auto *add = new AddNewContact(&window);
    auto *edit = new EditContact(&window);
    QObject::connect(add, &AddNewContact::command, &rig.manager, &Manager::processCommand);
    QObject::connect(edit, &EditContact::contactEdited, &rig.manager,
                     [&rig](const Contact &c) { rig.manager.processCommand(CMD_EditContact, QVariant::fromValue(c)); });
    window.resize(400, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const struct {
        const char *first;
        const char *number;
    } typed[] = {{"Mina", "09121111111"}, {"Omid", "+989122222222"}, {"Ali", "09123333333"}};
    for (const auto &person : typed) {
        add->show();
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

    edit->setContact(ContactTab::instance()->contact("u_ali"));
    edit->show();
    edit->firstNameField()->clearText();
    edit->firstNameField()->setFocus();
    KeyboardText::type(edit->firstNameField(), QStringLiteral("Zahra"));
    edit->saveClicked();
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(), QStringList({"Mina", "Omid", "Zahra"}), kWaitMs);

    rig.manager.processCommand(CMD_DeleteContact, QVariant::fromValue(ContactTab::instance()->contact("u_mina")));
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(), QStringList({"Omid", "Zahra"}), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(rig.contacts.book(),
                              QStringList({"989122222222 Omid", "989123333333 Zahra"}), kWaitMs);
}

QTEST_MAIN(tst_ContactsFlow)
#include "tst_contactsflow.moc"
