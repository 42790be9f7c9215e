#include "contacts/AddNewContact.h"
#include "contacts/ContactTab.h"
#include "contacts/ContactWidget.h"
#include "contacts/ContactsHooks.h"
#include "contacts/EditContact.h"
#include "kit/DialogManager.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/SearchBar.h"
#include "kit/ThemeHandler.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "profiles/ContactProfile.h"
#include "profiles/ContactTabWidget.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/CommandRecorder.h"
#include "support/KeyboardText.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Set in the child that takes the screenshots; "update" writes the references anew.
const char kScreenshotVariable[] = "KELVANI_CONTACT_SCREENSHOTS";

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
    Fonts::deleteInstance();
}

// A contact of the address book.
Contact person(const QString &id, const QString &number, const QString &first, const QString &last = QString())
{
    Contact contact(id, number, first, last);
    contact.setIsMyContact(true);
    return contact;
}

// Types into a field as the keyboard would.
void typeInto(QWidget *field, const QString &text)
{
    field->setFocus();
    KeyboardText::type(field, text);
}

} // namespace

class tst_ContactPopups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void numberFieldRefusesOtherText_data();
    void numberFieldRefusesOtherText();
    void createSendsStoredNumber_data();
    void createSendsStoredNumber();
    void enterInAFieldCreates_data();
    void enterInAFieldCreates();
    void invalidCreateKeepsPopupAndOtherError();
    void showingAgainResetsFields();
    void editSendsOnlyChangedNames_data();
    void editSendsOnlyChangedNames();
    void enterInAFieldSavesTheEdit_data();
    void enterInAFieldSavesTheEdit();
    void editShowsNamesAsTyped();
    void contactsPopupHostsTheList();
    void profileEditsThroughEditor();
    void screenshotsMatchReferences();

private:
    std::unique_ptr<QWidget> m_window;
    AddNewContact *m_add = nullptr;
};

void tst_ContactPopups::initTestCase()
{
    qRegisterMetaType<Command>("Command");
    Globals::setUserName(QStringLiteral("989120000000"));
    ThemeHandler::instance();
}

void tst_ContactPopups::init()
{
    // The screenshot child makes its own windows.
    if (!ScreenshotReference::mode(kScreenshotVariable).isEmpty())
        return;
    m_window = std::make_unique<QWidget>();
    m_window->resize(500, 600);
    m_add = new AddNewContact(m_window.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void tst_ContactPopups::cleanup()
{
    m_window.reset();
    ContactTabWidget::setHooks({});
    ContactProfile::setHooks({});
}

void tst_ContactPopups::numberFieldRefusesOtherText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("plus and 12 digits") << "+989121234567" << "+989121234567";
    QTest::newRow("zero and 12 digits") << "0989121234567" << "0989121234567";
    QTest::newRow("a 14th character") << "+9891212345678" << "+989121234567";
    QTest::newRow("1 as first character") << "1" << "";
    QTest::newRow("a digit before the sign") << "9+" << "+";
    QTest::newRow("letters and a second plus") << "+9a8+b" << "+98";
    QTest::newRow("Persian digits") << QStringLiteral("0\u06f9\u06f1") << "0";
    QTest::newRow("a space") << "+98 912" << "+98912";
}

// The number field holds a "+" or a "0" and at most 12 ASCII digits after it; a key that
// would make anything else is refused.
void tst_ContactPopups::numberFieldRefusesOtherText()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    m_add->show();
    QCOMPARE(m_add->numberField()->text(), AddNewContact::kNumberStart);
    m_add->numberField()->clear();
    typeInto(m_add->numberField(), typed);
    QCOMPARE(m_add->numberField()->text(), kept);
}

void tst_ContactPopups::createSendsStoredNumber_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("firstError");
    QTest::addColumn<QString>("numberError");
    const QString invalid = QStringLiteral("_ErrorMobileNumberNotValid");
    QTest::newRow("0 and 10 digits") << "Sara" << "Ahmadi" << "09121234567" << "989121234567" << "" << "";
    QTest::newRow("+98 and 10 digits") << "Sara" << "Ahmadi" << "+989121234567" << "989121234567" << "" << "";
    QTest::newRow("11 characters") << "Sara" << "" << "+9891212345" << "9891212345" << "" << "";
    QTest::newRow("10 characters") << "Sara" << "" << "+989121234" << "" << "" << invalid;
    QTest::newRow("only the first text") << "Sara" << "" << "+98" << "" << "" << invalid;
    QTest::newRow("no first name, good number") << "" << "Ahmadi" << "09121234567" << "" << "_EnterName" << "";
    QTest::newRow("no first name, short number") << "" << "" << "0912" << "" << "_EnterName" << "";
}

// A first name and at least 11 characters of number send the contact with the number as
// digits with the country code and no sign, and hide the popup; otherwise the missing first
// name, else the short number, is said under its field and nothing is sent. An empty last
// name stays unset.
void tst_ContactPopups::createSendsStoredNumber()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, number);
    QFETCH(QString, stored);
    QFETCH(QString, firstError);
    QFETCH(QString, numberError);
    CommandRecorder recorder(m_add);
    m_add->show();
    typeInto(m_add->firstNameField(), first);
    typeInto(m_add->lastNameField(), last);
    m_add->numberField()->clear();
    typeInto(m_add->numberField(), number);
    QTest::mouseClick(m_add->createButton(), Qt::LeftButton);
    QCOMPARE(m_add->firstNameError()->text(), firstError);
    QCOMPARE(m_add->numberError()->text(), numberError);
    QCOMPARE(recorder.count(CMD_AddContact), stored.isEmpty() ? 0 : 1);
    QCOMPARE(m_add->isVisible(), stored.isEmpty());
    if (stored.isEmpty())
        return;
    const Contact sent = recorder.last<Contact>(CMD_AddContact);
    QCOMPARE(sent.number(), stored);
    QCOMPARE(sent.firstName(), first);
    QCOMPARE(sent.lastName(), last);
    QCOMPARE(sent.lastName().isNull(), last.isEmpty());
    QVERIFY(sent.memberID().isEmpty());
}

void tst_ContactPopups::enterInAFieldCreates_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("key");
    QTest::newRow("Enter in the number") << 2 << int(Qt::Key_Return);
    QTest::newRow("Enter in the first name") << 0 << int(Qt::Key_Return);
    QTest::newRow("the keypad's Enter in the last name") << 1 << int(Qt::Key_Enter);
}

// Enter in any field confirms the popup as its "Create" button does: the contact goes out
// and the popup hides.
void tst_ContactPopups::enterInAFieldCreates()
{
    QFETCH(int, field);
    QFETCH(int, key);
    CommandRecorder recorder(m_add);
    m_add->show();
    typeInto(m_add->firstNameField(), QStringLiteral("Sara"));
    typeInto(m_add->lastNameField(), QStringLiteral("Ahmadi"));
    m_add->numberField()->clear();
    typeInto(m_add->numberField(), QStringLiteral("09121234567"));
    QWidget *fields[] = {m_add->firstNameField(), m_add->lastNameField(), m_add->numberField()};
    fields[field]->setFocus();
    QTest::keyClick(fields[field], Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(recorder.count(CMD_AddContact), 1);
    QCOMPARE(recorder.last<Contact>(CMD_AddContact).number(), QStringLiteral("989121234567"));
    QVERIFY(!m_add->isVisible());
}

// After "_EnterName", typing the first name and pressing again with a short number adds the
// number's error and keeps the name's until the popup shows again.
void tst_ContactPopups::invalidCreateKeepsPopupAndOtherError()
{
    m_add->show();
    m_add->createPressed();
    QCOMPARE(m_add->firstNameError()->text(), QStringLiteral("_EnterName"));
    typeInto(m_add->firstNameField(), QStringLiteral("Sara"));
    m_add->createPressed();
    QCOMPARE(m_add->firstNameError()->text(), QStringLiteral("_EnterName"));
    QCOMPARE(m_add->numberError()->text(), QStringLiteral("_ErrorMobileNumberNotValid"));
    QVERIFY(m_add->isVisible());
    m_add->hide();
    m_add->show();
    QVERIFY(m_add->firstNameError()->text().isEmpty());
    QVERIFY(m_add->numberError()->text().isEmpty());
}

// Every showing, after a create or a cancel, starts with empty names (their hints shown),
// "+98" and the first-name field focused.
void tst_ContactPopups::showingAgainResetsFields()
{
    for (const bool created : {true, false}) {
        m_add->show();
        typeInto(m_add->firstNameField(), QStringLiteral("Sara"));
        typeInto(m_add->lastNameField(), QStringLiteral("Ahmadi"));
        typeInto(m_add->numberField(), QStringLiteral("9121234567"));
        if (created)
            QTest::mouseClick(m_add->createButton(), Qt::LeftButton);
        else
            QTest::mouseClick(m_add->cancelButton(), Qt::LeftButton);
        QVERIFY(m_add->isHidden());
        m_add->show();
        QVERIFY(m_add->firstNameField()->isEmpty());
        QVERIFY(m_add->lastNameField()->isEmpty());
        QCOMPARE(m_add->firstNameField()->getText(0, -1), QStringLiteral("_Name"));
        QCOMPARE(m_add->numberField()->text(), QStringLiteral("+98"));
        QTRY_VERIFY(m_add->firstNameField()->hasFocus());
        m_add->hide();
    }
}

void tst_ContactPopups::editSendsOnlyChangedNames_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("sent");
    QTest::newRow("no change") << "Sara" << "" << false;
    QTest::newRow("last name only") << "Sara" << "Ahmadi" << true;
    QTest::newRow("first name emptied") << "" << "" << true;
}

// Save reports the contact with both fields' texts only when one differs from the held
// names (an emptied field gives an empty name); either way the popup hides. A contact
// without a last name empties the field whatever the one before had.
void tst_ContactPopups::editSendsOnlyChangedNames()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(bool, sent);
    auto *edit = new EditContact(m_window.get());
    // The editor is reused: the names of the contact edited before must not stay behind.
    edit->setContact(Contact(QStringLiteral("u0"), QStringLiteral("98913"), QStringLiteral("Old"), QStringLiteral("Name")));
    edit->setContact(Contact(QStringLiteral("u1"), QStringLiteral("98912"), QStringLiteral("Sara"), QString()));
    edit->show();
    QCOMPARE(edit->firstNameField()->getText(0, -1), QStringLiteral("Sara"));
    QVERIFY(edit->lastNameField()->isEmpty());
    QSignalSpy edited(edit, &EditContact::contactEdited);
    if (first.isEmpty())
        edit->firstNameField()->clearText();
    if (!last.isEmpty())
        typeInto(edit->lastNameField(), last);
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
    QVERIFY(edit->isHidden());
    QCOMPARE(edited.size(), sent ? 1 : 0);
    if (!sent)
        return;
    const Contact contact = edited.first().first().value<Contact>();
    QCOMPARE(contact.memberID(), QStringLiteral("u1"));
    QCOMPARE(contact.firstName(), first);
    QCOMPARE(contact.lastName(), last);
}

void tst_ContactPopups::enterInAFieldSavesTheEdit_data()
{
    QTest::addColumn<int>("field");
    QTest::newRow("in the first name") << 0;
    QTest::newRow("in the last name") << 1;
}

// Enter in either name field of the contact editor saves it as its button does (it did
// nothing there).
void tst_ContactPopups::enterInAFieldSavesTheEdit()
{
    QFETCH(int, field);
    auto *edit = new EditContact(m_window.get());
    edit->setContact(Contact(QStringLiteral("u1"), QStringLiteral("98912"), QStringLiteral("Sara"), QString()));
    edit->show();
    QSignalSpy edited(edit, &EditContact::contactEdited);
    typeInto(edit->lastNameField(), QStringLiteral("Ahmadi"));
    QWidget *fields[] = {edit->firstNameField(), edit->lastNameField()};
    fields[field]->setFocus();
    QTest::keyClick(fields[field], Qt::Key_Return);
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited.first().first().value<Contact>().lastName(), QStringLiteral("Ahmadi"));
}

// Names reach the editor's fields as the text they are; cancel only hides.
void tst_ContactPopups::editShowsNamesAsTyped()
{
    auto *edit = new EditContact(m_window.get());
    const QString first = QStringLiteral("<b>Sara</b>");
    const QString last = QStringLiteral("&lt;i&gt;");
    edit->setContact(Contact(QStringLiteral("u1"), QStringLiteral("98912"), first, last));
    edit->show();
    QCOMPARE(edit->firstNameField()->toPlainText(), first);
    QCOMPARE(edit->lastNameField()->toPlainText(), last);
    QSignalSpy edited(edit, &EditContact::contactEdited);
    QTest::mouseClick(edit->cancelButton(), Qt::LeftButton);
    QVERIFY(edit->isHidden());
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
    QCOMPARE(edited.size(), 0);
}

// Through the contacts area's hooks the contacts popup hosts the one list: its search bar
// filters the list, a clicked entry closes the popup and opens the contact, its add button
// shows the add-contact popup whose commands leave through the popup; when the popup goes,
// the list goes with it and the next use gets a new one.
void tst_ContactPopups::contactsPopupHostsTheList()
{
    ContactTabWidget::setHooks(ContactsHooks::contactTabHooks());
    auto *popup = new ContactTabWidget(m_window.get());
    popup->resize(360, 550);
    popup->show();
    ContactTab *list = ContactTab::instance();
    QCOMPARE(list->parentWidget(), popup);
    list->setContactList({{"1", person("1", "98912", "mina")},
                          {"2", person("2", "98913", "omid")}});
    popup->searchBar()->setText(QStringLiteral("OM"));
    QTRY_VERIFY(list->contactWidget("1")->isHidden());
    QVERIFY(!list->contactWidget("2")->isHidden());

    QSignalSpy opened(popup, &ContactTabWidget::contactClicked);
    QTest::mouseClick(list->contactWidget("2"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(opened.size(), 1);
    QVERIFY(popup->isHidden());

    popup->show();
    CommandRecorder recorder(popup);
    popup->addButton()->click();
    auto *add = qobject_cast<AddNewContact *>(popup->dialogHost()->popup());
    QVERIFY(add && add->isVisible());
    typeInto(add->firstNameField(), QStringLiteral("Sara"));
    typeInto(add->numberField(), QStringLiteral("9121234567"));
    add->createPressed();
    QCOMPARE(recorder.last<Contact>(CMD_AddContact).number(), QStringLiteral("989121234567"));

    // The new list may take the freed one's address: the guard tells it was deleted.
    const QPointer<ContactTab> hosted = list;
    delete popup;
    QVERIFY(hosted.isNull());
    QCOMPARE(ContactTab::instance()->entries().size(), 0);
    delete ContactTab::instance();
}

// The contact profile's edit button opens the contacts area's editor filled with the shown
// contact; a save leaves the page as its edit command.
void tst_ContactPopups::profileEditsThroughEditor()
{
    ContactProfile::Hooks hooks;
    ContactsHooks::addEditorHooks(hooks);
    ContactProfile::setHooks(hooks);
    ContactProfile page;
    page.resize(400, 600);
    Contact contact(QStringLiteral("u1"), QStringLiteral("989121111111"), QStringLiteral("Sara"), QString());
    contact.setIsMyContact(true);
    page.setContact(contact);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    CommandRecorder recorder(&page);
    page.editButton()->click();
    auto *edit = page.findChild<EditContact *>();
    QVERIFY(edit);
    QTRY_VERIFY(edit->isVisible());
    QCOMPARE(edit->firstNameField()->getText(0, -1), QStringLiteral("Sara"));
    typeInto(edit->lastNameField(), QStringLiteral("Ahmadi"));
    edit->saveClicked();
    const Contact sent = recorder.last<Contact>(CMD_EditContact);
    QCOMPARE(sent.memberID(), QStringLiteral("u1"));
    QCOMPARE(sent.lastName(), QStringLiteral("Ahmadi"));
}

// On a real X server the entries and both popups look as the committed references, in
// Persian (mirrored) and in English.
void tst_ContactPopups::screenshotsMatchReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    if (mode.isEmpty()) {
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    m_window.reset();
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    QStringList mismatches;
    for (const QString &language : {QStringLiteral("english"), QStringLiteral("default")}) {
        useLanguage(language);
        const QString suffix = language == QLatin1String("english") ? QStringLiteral("-en") : QStringLiteral("-fa");

        QWidget listWindow;
        LanguageManager::setLayoutDirection(&listWindow);
        auto *column = new QVBoxLayout(&listWindow);
        column->setContentsMargins(0, 0, 0, 0);
        ContactTab *list = ContactTab::instance();
        column->addWidget(list);
        list->setContactList({{"1", person("1", "989121234567", "Sara", "Ahmadi")},
                              {"2", person("2", "989351112233", QStringLiteral("\u0645\u06cc\u0646\u0627"))},
                              {"3", person("3", "447700900123", "Omid", "Karimi")}});
        listWindow.resize(360, 200);
        listWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&listWindow));
        // The default avatars are drawn on the thread pool.
        for (ContactWidget *entry : list->entries())
            QTRY_VERIFY(!entry->avatar()->avatarPixmap().isNull());

        QWidget popupWindow;
        LanguageManager::setLayoutDirection(&popupWindow);
        auto *row = new QHBoxLayout(&popupWindow);
        auto *add = new AddNewContact(&popupWindow);
        auto *edit = new EditContact(&popupWindow);
        edit->setContact(Contact("1", "989121234567", "Sara", "Ahmadi"));
        row->addWidget(add, 0, Qt::AlignTop);
        row->addWidget(edit, 0, Qt::AlignTop);
        popupWindow.resize(600, 420);
        popupWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popupWindow));
        // The caret blinks; the shots are taken without it.
        popupWindow.setFocus();

        if (!ScreenshotReference::matches(listWindow.grab().toImage(), references, "entries" + suffix, mode == "update"))
            mismatches << "entries" + suffix;
        if (!ScreenshotReference::matches(popupWindow.grab().toImage(), references, "popups" + suffix, mode == "update"))
            mismatches << "popups" + suffix;
        delete list;
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                   .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

QTEST_MAIN(tst_ContactPopups)
#include "tst_contactpopups.moc"
