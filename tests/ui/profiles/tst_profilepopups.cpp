#include "kit/DialogManager.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/SearchBar.h"
#include "kit/ToastMessage.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "profiles/ContactTabWidget.h"
#include "profiles/UserProfile.h"
#include "support/WidgetPixels.h"

#include <QLineEdit>
#include <QPointer>
#include <QtTest>

#include <memory>


namespace {

// Stands in for the contacts area's list: records what the tab hands it.
class FakeContactList : public QWidget
{
    Q_OBJECT
public:
    QStringList calls;

signals:
    void contactClicked(Contact contact);
};

// Stands in for the add-contact popup: one command per press of its button.
class FakeAddContact : public AbstractPopUp
{
    Q_OBJECT
public:
    using AbstractPopUp::AbstractPopUp;
    void add(const Contact &c) { emit command(CMD_AddContact, QVariant::fromValue(c)); }

signals:
    void command(Command c, QVariant value);
};

} // namespace

class tst_ProfilePopups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tabPassesListCallsThrough();
    void tabHidesBeforeContactOpens();
    void tabShowClearsSearch();
    void tabReusesOneAddContactPopup();
    void tabDarkensOnlyItsCardUnderAddContact();

    void submitSendsEditedCopy_data();
    void submitSendsEditedCopy();
    void enterInAFieldSubmits_data();
    void enterInAFieldSubmits();
    void answerDecidesStoredRecord_data();
    void answerDecidesStoredRecord();
    void answerWhileAwayOnlyStopsSpinner();

private:
    Contact ownRecord() const;
    void submitWithName(const QString &name);

    std::unique_ptr<QWidget> m_window;
    QPointer<FakeContactList> m_list;
    int m_popupsMade = 0;
    UserProfile *m_editor = nullptr;
    QList<QPair<Command, QVariant>> m_commands;
};

void tst_ProfilePopups::initTestCase()
{
    qRegisterMetaType<Command>("Command");
}

void tst_ProfilePopups::init()
{
    m_popupsMade = 0;
    m_commands.clear();
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 700);
    m_list = new FakeContactList;
    ContactTabWidget::Hooks hooks;
    hooks.list = [this] { return m_list.data(); };
    hooks.setContactList = [this](const QHash<QString, Contact> &c) {
        m_list->calls << QStringLiteral("set %1").arg(c.size());
    };
    hooks.addContact = [this](const Contact &c) { m_list->calls << "add " + c.memberID(); };
    hooks.removeContact = [this](const QString &n) { m_list->calls << "remove " + n; };
    hooks.searchString = [this](const QString &t) { m_list->calls << "search " + t; };
    hooks.clearSearch = [this] { m_list->calls << QStringLiteral("clear"); };
    hooks.onContactClicked = [this](QObject *receiver, std::function<void(const Contact &)> f) {
        QObject::connect(m_list, &FakeContactList::contactClicked, receiver, f);
    };
    hooks.createAddContact = [this](QWidget *parent, std::function<void(Command, const QVariant &)> relay) {
        ++m_popupsMade;
        auto *popup = new FakeAddContact(parent);
        popup->resize(200, 100);
        QObject::connect(popup, &FakeAddContact::command, popup, relay);
        return popup;
    };
    ContactTabWidget::setHooks(hooks);

    m_editor = new UserProfile(m_window.get());
    connect(m_editor, qOverload<Command, QVariant>(&UserProfile::command), this,
            [this](Command c, const QVariant &v) { m_commands.append({c, v}); });
    m_editor->setProfileData(ownRecord());
    ToastMessage::setMainWindow(m_window.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void tst_ProfilePopups::cleanup()
{
    ToastMessage::deleteInstance();
    m_window.reset();
    delete m_list.data();
    ContactTabWidget::setHooks({});
}

Contact tst_ProfilePopups::ownRecord() const
{
    Contact me(QStringLiteral("989120000000"), QStringLiteral("989120000000"), QString(), QString());
    me.setNickname(QStringLiteral("Old Name"));
    me.setMotto(QStringLiteral("old motto"));
    me.setKelvaniId(QStringLiteral("oldid"));
    return me;
}

void tst_ProfilePopups::submitWithName(const QString &name)
{
    m_editor->nameField()->setText(name);
    m_editor->idField()->setText(QStringLiteral("newid"));
    m_editor->submitPressed();
}

// The tab takes the one list in, clears its search and passes the window's calls through.
void tst_ProfilePopups::tabPassesListCallsThrough()
{
    ContactTabWidget tab(m_window.get());
    QCOMPARE(m_list->parentWidget(), &tab);
    QCOMPARE(m_list->calls, QStringList({"clear"}));
    m_list->calls.clear();
    tab.setContactList({{"1", Contact()}, {"2", Contact()}});
    tab.addContact(Contact(QStringLiteral("3"), QString(), QString(), QString()));
    tab.removeContact(QStringLiteral("4"));
    QCOMPARE(m_list->calls, QStringList({"set 2", "add 3", "remove 4"}));
}

// A clicked contact hides the tab before the window hears of it, so the profile opens alone.
void tst_ProfilePopups::tabHidesBeforeContactOpens()
{
    ContactTabWidget tab(m_window.get());
    tab.show();
    bool hiddenFirst = false;
    QString opened;
    connect(&tab, &ContactTabWidget::contactClicked, this, [&](const Contact &c) {
        hiddenFirst = tab.isHidden();
        opened = c.memberID();
    });
    emit m_list->contactClicked(Contact(QStringLiteral("77"), QString(), QString(), QString()));
    QCOMPARE(opened, QStringLiteral("77"));
    QVERIFY(hiddenFirst);

    tab.show();
    QTest::mouseClick(tab.closeButton(), Qt::LeftButton);
    QVERIFY(tab.isHidden());
}

// Every showing starts with an empty search, which reaches the list as an empty filter.
void tst_ProfilePopups::tabShowClearsSearch()
{
    ContactTabWidget tab(m_window.get());
    tab.show();
    tab.searchBar()->setText(QStringLiteral("ali"));
    QVERIFY(m_list->calls.contains("search ali"));
    m_list->calls.clear();
    tab.showContactTab();
    QVERIFY(tab.searchBar()->text().isEmpty());
    QCOMPARE(m_list->calls, QStringList({"search "}));
}

// Pressing add again shows the same popup in the same layer; its commands reach the window.
void tst_ProfilePopups::tabReusesOneAddContactPopup()
{
    ContactTabWidget tab(m_window.get());
    tab.resize(360, 550);
    tab.show();
    QList<Command> relayed;
    connect(&tab, &ContactTabWidget::command, this, [&](Command c, const QVariant &) { relayed << c; });
    tab.addButton()->click();
    DialogManager *host = tab.dialogHost();
    QVERIFY(host && host->isVisible());
    auto *popup = qobject_cast<FakeAddContact *>(host->popup());
    QVERIFY(popup && popup->isVisible());
    popup->hide();
    tab.addButton()->click();
    tab.addButton()->click();
    QCOMPARE(m_popupsMade, 1);
    QCOMPARE(tab.dialogHost(), host);
    QCOMPARE(host->popup(), popup);
    QCOMPARE(tab.findChildren<DialogManager *>().size(), 1);
    popup->add(Contact(QStringLiteral("5"), QString(), QString(), QString()));
    QCOMPARE(relayed, QList<Command>({CMD_AddContact}));
}

// Under the add-contact popup the contacts card darkens inside its rounded corners only: the
// window's own darkening shows beside them already, and a square layer drew black corners.
void tst_ProfilePopups::tabDarkensOnlyItsCardUnderAddContact()
{
    ContactTabWidget tab(m_window.get());
    tab.resize(360, 550);
    tab.show();
    tab.addButton()->click();
    QVERIFY(tab.dialogHost() && tab.dialogHost()->isVisible());
    const QImage card = WidgetPixels::render(tab);
    const QPoint corners[] = {{0, 0}, {card.width() - 1, 0}, {0, card.height() - 1},
                              {card.width() - 1, card.height() - 1}};
    for (const QPoint &corner : corners)
        QVERIFY2(card.pixelColor(corner).alpha() == 0,
                 qPrintable(QStringLiteral("corner (%1, %2) painted, alpha %3")
                                    .arg(corner.x())
                                    .arg(corner.y())
                                    .arg(card.pixelColor(corner).alpha())));
    // Inside the card the layer still darkens.
    const QColor inside = card.pixelColor(card.width() / 2, 12);
    QVERIFY2(inside.lightness() < 200, qPrintable(inside.name()));
}

// A name only showing its hint counts as empty and sends nothing; otherwise the edited
// copy goes out, an empty motto as an empty text, while the stored record stays as it was.
void tst_ProfilePopups::enterInAFieldSubmits_data()
{
    QTest::addColumn<int>("field");
    QTest::newRow("in the name") << 0;
    QTest::newRow("in the motto") << 1;
    QTest::newRow("in the id") << 2;
}

// Enter in any field of the own-profile editor submits it as its button does.
void tst_ProfilePopups::enterInAFieldSubmits()
{
    QFETCH(int, field);
    m_editor->show();
    m_editor->nameField()->setText(QStringLiteral("New Name"));
    m_editor->idField()->setText(QStringLiteral("newid"));
    QWidget *fields[] = {m_editor->nameField(), m_editor->mottoField(), m_editor->idField()};
    fields[field]->setFocus();
    QTest::keyClick(fields[field], Qt::Key_Return);
    QCOMPARE(m_commands.size(), 1);
    QCOMPARE(m_commands.first().first, CMD_SetProfile);
}

void tst_ProfilePopups::submitSendsEditedCopy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("motto");
    QTest::addColumn<bool>("sent");
    QTest::newRow("hint only") << "" << "x" << false;
    QTest::newRow("name, empty motto") << "New Name" << "" << true;
    QTest::newRow("name and motto") << "New Name" << "new motto" << true;
}

void tst_ProfilePopups::submitSendsEditedCopy()
{
    QFETCH(QString, name);
    QFETCH(QString, motto);
    QFETCH(bool, sent);
    if (name.isEmpty())
        m_editor->nameField()->clearText();
    else
        m_editor->nameField()->setText(name);
    if (motto.isEmpty())
        m_editor->mottoField()->clearText();
    else
        m_editor->mottoField()->setText(motto);
    m_editor->idField()->clear();
    m_editor->submitPressed();
    QCOMPARE(m_commands.size(), sent ? 1 : 0);
    QCOMPARE(m_editor->spinner()->isSpinning(), sent);
    if (!sent) {
        QCOMPARE(ToastMessage::instance()->text(), QStringLiteral("_EnterUserName"));
        return;
    }
    QCOMPARE(m_commands.first().first, CMD_SetProfile);
    const Contact request = m_commands.first().second.value<Contact>();
    QCOMPARE(request.nickname(), name);
    QCOMPARE(request.motto(), motto);
    QCOMPARE(request.kelvaniId(), QString());
    QCOMPARE(m_editor->profile().nickname(), QStringLiteral("Old Name"));
}

// Only 200 makes the edit the stored record and closes the popup; 373 and 374 say the id
// is taken, anything else is a network error, and both keep the popup and the old record.
void tst_ProfilePopups::answerDecidesStoredRecord_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("toast");
    QTest::newRow("accepted") << 200 << "";
    QTest::newRow("id taken 373") << 373 << "Kelvani+ Id Already Exists";
    QTest::newRow("id taken 374") << 374 << "Kelvani+ Id Already Exists";
    QTest::newRow("server error") << 500 << "_NetWorkError";
    QTest::newRow("below 200") << 0 << "_NetWorkError";
}

void tst_ProfilePopups::answerDecidesStoredRecord()
{
    QFETCH(int, code);
    QFETCH(QString, toast);
    m_editor->show();
    submitWithName(QStringLiteral("New Name"));
    m_editor->processSetIdResult(code);
    QVERIFY(!m_editor->spinner()->isSpinning());
    const bool accepted = code == 200;
    QCOMPARE(m_editor->isHidden(), accepted);
    QCOMPARE(m_editor->profile().nickname(), accepted ? "New Name" : "Old Name");
    QCOMPARE(m_editor->profile().kelvaniId(), accepted ? "newid" : "oldid");
    if (!accepted) {
        QCOMPARE(ToastMessage::instance()->text(), toast);
        QCOMPARE(m_editor->nameField()->getText(0, -1), QStringLiteral("New Name"));
    }
    // A second answer after the first changes nothing.
    m_editor->processSetIdResult(200);
    QCOMPARE(m_editor->profile().nickname(), accepted ? "New Name" : "Old Name");
}

// An answer while another window is active stops the spinner without toast or closing.
void tst_ProfilePopups::answerWhileAwayOnlyStopsSpinner()
{
    m_editor->show();
    submitWithName(QStringLiteral("New Name"));
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    m_editor->processSetIdResult(500);
    QVERIFY(!m_editor->spinner()->isSpinning());
    QVERIFY(m_editor->isVisible());
    QVERIFY(ToastMessage::instance()->text().isEmpty());
}

QTEST_MAIN(tst_ProfilePopups)
#include "tst_profilepopups.moc"
