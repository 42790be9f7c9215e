#include "kit/DateConverter.h"
#include "kit/FlatTextArea.h"
#include "kit/LanguageManager.h"
#include "kit/PopUpWarning.h"
#include "kit/PopupManager.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/conversation/ConversationType.h"
#include "profiles/ContactProfile.h"
#include "profiles/ProfileHeader.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>


namespace {

const QString kMe = QStringLiteral("989120000000");

// The core as the page sees it: it answers the page's commands by calling its answer
// slots, and keeps every command it got.
class FakeCore : public QObject
{
public:
    explicit FakeCore(ContactProfile *page)
        : m_page(page)
    {
        connect(page, &ContactProfile::command, this, &FakeCore::receive);
    }

    QList<QPair<Command, QVariant>> commands;
    // What the last-seen answer carries.
    QDateTime lastSeen;

    int count(Command c) const
    {
        int n = 0;
        for (const auto &entry : commands)
            n += entry.first == c;
        return n;
    }

private:
    void receive(Command c, const QVariant &value)
    {
        commands.append({c, value});
        if (c == CMD_LastSeen)
            m_page->setLastSeenTime(value.toString(), lastSeen);
        else if (c == CMD_MuteConversation)
            m_page->setMuteStatus(value.value<ConversationMuteStatusUpdate>());
    }

    ContactProfile *m_page;
};

Contact makeContact(const QString &id, bool inAddressBook, bool blocked)
{
    Contact contact(id, QStringLiteral("989121111111"), QStringLiteral("Sara"), QStringLiteral("Ahmadi"));
    contact.setNickname(QStringLiteral("Sara Ahmadi"));
    contact.setIsMyContact(inAddressBook);
    contact.setBlocked(blocked);
    return contact;
}

bool shown(QWidget *w, QWidget *page)
{
    return w->isVisibleTo(page);
}

} // namespace

class tst_ContactProfile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void headerClosesOnLeftReleaseOnly_data();
    void headerClosesOnLeftReleaseOnly();
    void headerCursorGoesWhenPageHides();
    void rowsFollowKindOfUser_data();
    void rowsFollowKindOfUser();
    void outsideTextShownAsTyped();
    void lastSeenAskedOncePerOpening();
    void lastSeenWithoutTimeAsksAgainOnce();
    void confirmedActionsSendCommands_data();
    void confirmedActionsSendCommands();
    void deleteHistoryIsNotOffered();
    void answeredWarningNoLongerReachesPage();
    void notificationsBoxSendsAndFollowsAnswer();
    void informationRowsKeepTheirSpaces_data();
    void informationRowsKeepTheirSpaces();

private:
    std::unique_ptr<ContactProfile> m_page;
    std::unique_ptr<FakeCore> m_core;
};

void tst_ContactProfile::initTestCase()
{
    qRegisterMetaType<Command>("Command");
    Globals::setUserName(kMe);
}

void tst_ContactProfile::init()
{
    m_page = std::make_unique<ContactProfile>();
    m_core = std::make_unique<FakeCore>(m_page.get());
    m_core->lastSeen = QDateTime::currentDateTime().addSecs(-3600);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

void tst_ContactProfile::cleanup()
{
    m_core.reset();
    m_page.reset();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// The header closes the page on a left release anywhere on it and on its close button; any
// other button leaves the page open.
void tst_ContactProfile::headerClosesOnLeftReleaseOnly_data()
{
    QTest::addColumn<bool>("onCloseButton");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("closes");
    QTest::newRow("left on strip") << false << int(Qt::LeftButton) << true;
    QTest::newRow("right on strip") << false << int(Qt::RightButton) << false;
    QTest::newRow("middle on strip") << false << int(Qt::MiddleButton) << false;
    QTest::newRow("close button") << true << int(Qt::LeftButton) << true;
}

void tst_ContactProfile::headerClosesOnLeftReleaseOnly()
{
    QFETCH(bool, onCloseButton);
    QFETCH(int, button);
    QFETCH(bool, closes);
    ProfileHeader *header = m_page->header();
    QWidget *target = onCloseButton ? static_cast<QWidget *>(header->closeButton()) : header;
    const QPoint where = onCloseButton ? target->rect().center() : QPoint(header->width() / 2, 5);
    QTest::mouseClick(target, Qt::MouseButton(button), Qt::NoModifier, where);
    QCOMPARE(m_page->isHidden(), closes);
}

// The hand shown over the header goes when the mouse leaves and also when a click on the
// header hides the page under the mouse (no leave event comes then).
void tst_ContactProfile::headerCursorGoesWhenPageHides()
{
    ProfileHeader *header = m_page->header();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(header, &enter);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(header, &leave);
    QVERIFY(!QApplication::overrideCursor());

    QApplication::sendEvent(header, &enter);
    QApplication::sendEvent(header, &enter);
    QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, QPoint(header->width() / 2, 5));
    QVERIFY(m_page->isHidden());
    QVERIFY(!QApplication::overrideCursor());
}

// Which rows and buttons the page shows for the user himself, an address-book contact, a
// stranger and a blocked stranger, and what the block button says.
void tst_ContactProfile::rowsFollowKindOfUser_data()
{
    QTest::addColumn<Contact>("contact");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("phone");
    QTest::addColumn<bool>("others");   // notifications box, block, report abuse
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("blockText");
    QTest::newRow("self") << makeContact(kMe, true, false) << "_you" << true << false << false
                          << false << "_blockContact";
    QTest::newRow("address book") << makeContact("111", true, false) << "Sara Ahmadi" << true
                                  << true << true << true << "_blockContact";
    QTest::newRow("stranger") << makeContact("222", false, false) << "Sara Ahmadi" << false
                              << true << false << false << "_UserBlocking";
    QTest::newRow("blocked") << makeContact("333", false, true) << "Sara Ahmadi" << false << true
                             << false << false << "_UserUnblocking";
}

void tst_ContactProfile::rowsFollowKindOfUser()
{
    QFETCH(Contact, contact);
    QFETCH(QString, name);
    QFETCH(bool, phone);
    QFETCH(bool, others);
    QFETCH(bool, remove);
    QFETCH(bool, edit);
    QFETCH(QString, blockText);
    ContactProfile *page = m_page.get();
    page->setContact(contact);
    QCOMPARE(page->nameArea()->toPlainText(), name);
    QCOMPARE(shown(page->phoneLabel(), page), phone);
    QCOMPARE(shown(page->phoneTitle(), page), phone);
    if (phone)
        QCOMPARE(page->phoneLabel()->text(), QStringLiteral("+989121111111"));
    QCOMPARE(shown(page->notificationsBox(), page), others);
    QCOMPARE(shown(page->blockButton(), page), others);
    QCOMPARE(shown(page->reportAbuseButton(), page), others);
    QCOMPARE(shown(page->removeContactButton(), page), remove);
    QCOMPARE(shown(page->editButton(), page), edit);
    QVERIFY(shown(page->sendMessageButton(), page));
    QCOMPARE(page->blockButton()->text(), blockText);
    // Without a public id or motto those rows are hidden rather than empty.
    QVERIFY(!shown(page->userIdLabel(), page));
    QVERIFY(!shown(page->mottoArea(), page));
}

// Names, ids and mottos come from other users: markup in them shows as typed.
void tst_ContactProfile::outsideTextShownAsTyped()
{
    const QString markup = QStringLiteral("<b>Ali</b><img src=x.png>");
    Contact contact = makeContact("444", true, false);
    contact.setName(markup, QString());
    contact.setNickname(markup);
    contact.setKelvaniId(QStringLiteral("<i>abc</i>"));
    contact.setMotto(markup);
    m_page->setContact(contact);
    QCOMPARE(m_page->nameArea()->toPlainText(), contact.displayName());
    QVERIFY(m_page->nameArea()->toPlainText().contains(markup));
    QCOMPARE(m_page->userIdLabel()->text(), QStringLiteral("@<i>abc</i>"));
    QCOMPARE(m_page->userIdLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(m_page->phoneLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(m_page->lastSeenLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(m_page->mottoArea()->getText(0, -1), markup);
    QVERIFY(shown(m_page->userIdLabel(), m_page.get()));
}

// Opening the same user twice while the page is open asks once for the last seen; after
// the page was closed the next opening asks again. A valid answer is shown.
void tst_ContactProfile::lastSeenAskedOncePerOpening()
{
    const Contact contact = makeContact("555", true, false);
    m_page->setContact(contact);
    m_page->setContact(contact);
    QCOMPARE(m_core->count(CMD_LastSeen), 1);
    QCOMPARE(m_core->commands.first().second.toString(), QStringLiteral("555"));
    QCOMPARE(m_page->lastSeenLabel()->text(), DateConverter::lastSeenText(m_core->lastSeen));

    m_page->hide();
    QVERIFY(m_page->contact().isEmpty());
    m_page->show();
    m_page->setContact(contact);
    QCOMPARE(m_core->count(CMD_LastSeen), 2);

    // An answer for somebody else changes nothing.
    m_page->setLastSeenTime(QStringLiteral("999"), QDateTime());
    QCOMPARE(m_core->count(CMD_LastSeen), 2);
}

// A server that hides the user's last seen answers without a time every time: the page
// asks once more, then stops, and shows the neutral text.
void tst_ContactProfile::lastSeenWithoutTimeAsksAgainOnce()
{
    m_core->lastSeen = QDateTime();
    m_page->setContact(makeContact("666", true, false));
    QCOMPARE(m_core->count(CMD_LastSeen), 2);
    QCOMPARE(m_page->lastSeenLabel()->text(), QStringLiteral("_LastSeen..."));
    QVERIFY(shown(m_page->lastSeenLabel(), m_page.get()));

    // Another user starts with a fresh allowance.
    m_page->setContact(makeContact("777", true, false));
    QCOMPARE(m_core->count(CMD_LastSeen), 4);
}

// Each confirmed action sends its command with the shown contact; "no" sends nothing.
void tst_ContactProfile::confirmedActionsSendCommands_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("stillOpen");
    QTest::newRow("block yes") << "block" << true << int(CMD_BlockUser) << true;
    QTest::newRow("block no") << "block" << false << -1 << true;
    QTest::newRow("remove yes") << "remove" << true << int(CMD_DeleteContact) << true;
    QTest::newRow("delete contact yes") << "delete" << true << int(CMD_DeleteContact) << false;
    QTest::newRow("delete list yes") << "list" << true << -1 << true;
}

void tst_ContactProfile::confirmedActionsSendCommands()
{
    QFETCH(QString, action);
    QFETCH(bool, yes);
    QFETCH(int, command);
    QFETCH(bool, stillOpen);
    m_page->setContact(makeContact("888", true, false));
    m_core->commands.clear();
    if (action == "block")
        m_page->blockUserPressed();
    else if (action == "remove")
        m_page->removeContactClicked();
    else if (action == "delete")
        m_page->deleteContactPressed();
    else
        m_page->deleteContactListPressed();
    PopUpWarning *warning = PopUpWarning::instance();
    QVERIFY(warning->isVisible());
    QVERIFY(m_page->isAncestorOf(warning));
    if (yes)
        warning->yesButtonPressed();
    else
        warning->noButtonPressed();

    if (command < 0) {
        QVERIFY(m_core->commands.isEmpty());
    } else {
        QCOMPARE(m_core->commands.size(), 1);
        QCOMPARE(int(m_core->commands.first().first), command);
        const QVariant value = m_core->commands.first().second;
        QCOMPARE(value.value<Contact>().memberID(), QStringLiteral("888"));
        if (command == CMD_BlockUser) {
            QVERIFY(value.value<Contact>().blocked());
            QCOMPARE(m_page->blockButton()->text(), QStringLiteral("_UserUnblocking"));
        }
    }
    QCOMPARE(m_page->isVisible(), stillOpen);
}

// Nothing clears a one-to-one chat's history: the row shows disabled, and clicking it asks
// nothing and sends nothing, rather than confirming a deletion that would not happen.
void tst_ContactProfile::deleteHistoryIsNotOffered()
{
    m_page->setContact(makeContact("889", true, false));
    m_core->commands.clear();
    PopupManager::hideActivePopUp();
    QtMaterialFlatButton *button = m_page->deleteHistoryButton();
    QVERIFY(shown(button, m_page.get()));
    QVERIFY(!button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!PopUpWarning::instance()->isVisible());
    QVERIFY(m_core->commands.isEmpty());
}

// Blocking twice sends blocked then unblocked; once answered, the shared warning's later
// answers (to another page's question) no longer reach this page.
void tst_ContactProfile::answeredWarningNoLongerReachesPage()
{
    m_page->setContact(makeContact("121", false, false));
    m_core->commands.clear();
    m_page->blockUserPressed();
    PopUpWarning::instance()->yesButtonPressed();
    m_page->blockUserPressed();
    QCOMPARE(PopUpWarning::instance()->text(), QStringLiteral("_UnblockUserWarningMessage"));
    PopUpWarning::instance()->yesButtonPressed();
    QCOMPARE(m_core->commands.size(), 2);
    QVERIFY(!m_core->commands.at(1).second.value<Contact>().blocked());
    QCOMPARE(m_page->blockButton()->text(), QStringLiteral("_UserBlocking"));

    PopUpWarning::showWarning(QStringLiteral("other page"), QStringLiteral("BlockUser"), false);
    emit PopUpWarning::instance()->popUpresponse(PopUpWarning::Yes, QStringLiteral("BlockUser"));
    QCOMPARE(m_core->commands.size(), 2);
}

// The box is ticked while notifications are on; a press sends the new mute state, and the
// core's answer for this user (not another, not a group) sets the box.
void tst_ContactProfile::notificationsBoxSendsAndFollowsAnswer()
{
    m_page->setContact(makeContact("131", true, false));
    QtMaterialCheckBox *box = m_page->notificationsBox();
    QCOMPARE(box->text(), QStringLiteral("_ReceivemuteCheckBox"));
    QVERIFY(box->isChecked());
    m_core->commands.clear();
    box->setChecked(false);
    m_page->muteClicked();
    QCOMPARE(m_core->count(CMD_MuteConversation), 1);
    const auto update = m_core->commands.first().second.value<ConversationMuteStatusUpdate>();
    QCOMPARE(update.conversationId(), QStringLiteral("131"));
    QCOMPARE(update.conversationType(), int(ConversationType::User));
    QVERIFY(update.muteStatus());
    QVERIFY(!box->isChecked());
    QVERIFY(m_page->contact().mute());

    ConversationMuteStatusUpdate other;
    other.setConversationId(QStringLiteral("131"));
    other.setConversationType(ConversationType::Group);
    other.setMuteStatus(false);
    m_page->setMuteStatus(other);
    QVERIFY(!box->isChecked());
    other.setConversationType(ConversationType::User);
    m_page->setMuteStatus(other);
    QVERIFY(box->isChecked());
}

void tst_ContactProfile::informationRowsKeepTheirSpaces_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("Persian") << LanguageManager::kDefaultWord;
    QTest::newRow("English") << LanguageManager::kEnglishWord;
}

// At the size the profile shows at, the phone number stands apart from its title, and the
// motto is as tall as its one line: no blank band under it before the next section.
void tst_ContactProfile::informationRowsKeepTheirSpaces()
{
    QFETCH(QString, language);
    Globals::mainSettingsInstance()->setLanguage(language);
    LanguageManager::instance()->initLanguage();
    m_page = std::make_unique<ContactProfile>();
    m_page->setMaximumSize(390, 570);
    Contact contact = makeContact("111", true, false);
    contact.setMotto(QStringLiteral("motto of a friend"));
    m_page->setContact(contact);
    m_page->resize(390, 570);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    QCoreApplication::processEvents();

    const QLabel *title = m_page->phoneTitle();
    const QLabel *number = m_page->phoneLabel();
    // Each label as wide as its text, the row's stretch after them.
    QCOMPARE(title->width(), title->sizeHint().width());
    const bool rightToLeft = language == LanguageManager::kDefaultWord;
    const int gap = rightToLeft ? title->x() - (number->x() + number->width()) : number->x() - (title->x() + title->width());
    QVERIFY2(gap >= 10, qPrintable(QString::number(gap)));

    FlatTextArea *motto = m_page->mottoArea();
    QVERIFY(motto->isVisible());
    QVERIFY2(motto->height() <= motto->fontMetrics().height() + 10, qPrintable(QString::number(motto->height())));
    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kEnglishWord);
    LanguageManager::instance()->initLanguage();
}

QTEST_MAIN(tst_ContactProfile)
#include "tst_contactprofile.moc"
