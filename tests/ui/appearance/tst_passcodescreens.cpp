#include "appearance/EnterPassword.h"
#include "appearance/PasscodeTries.h"
#include "appearance/PasswordPopup.h"
#include "kit/CustomScrollArea.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "managers/Manager.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/Passcode.h"
#include "runtime/SettingsStore.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <signal.h>
#include <unistd.h>

namespace {

const char kChildVariable[] = "KELVANI_PASSCODE_CHILD";
const QString kNone = QStringLiteral("none");

// The stored "_password" for a row: nothing set, a passcode stored by earlier versions
// ("legacy:1234") or one stored now ("1234").
QString storedValue(const QString &stored)
{
    if (stored == kNone)
        return MainSettings::noPasscodeWord();
    if (stored.startsWith(QStringLiteral("legacy:")))
        return Passcode::digestText(stored.mid(7));
    return Passcode::storedForm(stored);
}

// What the settings page does with the popup's value: it stores it in the shared record.
void storeLikeTheSettingsPage(PasswordPopup *popup, QStringList *events)
{
    QObject::connect(popup, &PasswordPopup::newPassword, popup, [events](const QString &value) {
        Globals::mainSettingsInstance()->setPassword(value);
        events->append(QStringLiteral("stored"));
    });
    QObject::connect(popup, &PasswordPopup::command, popup, [events](Command command, const QVariant &) {
        events->append(command == CMD_SaveSetting ? QStringLiteral("saved") : QStringLiteral("other command"));
    });
}

} // namespace

class tst_PasscodeScreens : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void popupFlows_data();
    void popupFlows();
    void lockScreen_data();
    void lockScreen();
    void keypadEnterSubmitsOnce();
    void logoNeverEnlarged();
    void lockPageFitsTheSmallestWindow_data();
    void lockPageFitsTheSmallestWindow();
    void titleKeepsItsMargins_data();
    void titleKeepsItsMargins();
    void keyNotDerivedStoresNothing_data();
    void keyNotDerivedStoresNothing();
    void legacyLockStoredSaltedOnUnlock();
    void wrongTriesWaitLonger();
    void popupTriesWaitAsTheLockDoes_data();
    void popupTriesWaitAsTheLockDoes();
    void setPasscodeSurvivesAKill();
    void reopenedPopupStartsAtItsField_data();
    void reopenedPopupStartsAtItsField();

private:
    std::unique_ptr<QWidget> m_window;
};

void tst_PasscodeScreens::init()
{
    qRegisterMetaType<Command>("Command");
    m_window = std::make_unique<QWidget>();
    m_window->resize(600, 500);
    ToastMessage::setMainWindow(m_window.get());
    m_window->show();
    Globals::mainSettingsInstance()->setPassword(MainSettings::noPasscodeWord());
    PasscodeTries::shared().reset();
}

void tst_PasscodeScreens::cleanup()
{
    PasswordPopup::setStoredFormMaker({});
    // A clock of a test's own goes with it.
    PasscodeTries::shared().reset();
    ToastMessage::deleteInstance();
    m_window.reset();
}

void tst_PasscodeScreens::popupFlows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("reentered");
    // The error shown, or on success what now unlocks ("-" for no lock at all).
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("unlockedBy");

    const int set = PasswordPopup::SetMode;
    const int change = PasswordPopup::ChangeMode;
    const int disable = PasswordPopup::DisableMode;
    QTest::newRow("set") << set << kNone << "" << "127" << "127" << "" << "127";
    QTest::newRow("set: entries differ") << set << kNone << "" << "127" << "128" << "_PasswordNotMatch" << "";
    QTest::newRow("set: empty refused") << set << kNone << "" << "" << "" << "_PasswordEmpty" << "";
    QTest::newRow("change") << change << "1234" << "1234" << "5678" << "5678" << "" << "5678";
    QTest::newRow("change a legacy lock") << change << "legacy:1234" << "1234" << "5678" << "5678" << ""
                                          << "5678";
    QTest::newRow("change: wrong current told before a mismatch")
            << change << "1234" << "4321" << "5678" << "8765" << "_WrongPassword" << "";
    QTest::newRow("change: entries differ") << change << "1234" << "1234" << "5678" << "8765"
                                            << "_PasswordNotMatch" << "";
    QTest::newRow("change: empty refused") << change << "1234" << "1234" << "" << "" << "_PasswordEmpty" << "";
    QTest::newRow("disable") << disable << "1234" << "1234" << "" << "" << "" << "-";
    QTest::newRow("disable a legacy lock") << disable << "legacy:1234" << "1234" << "" << "" << "" << "-";
    QTest::newRow("disable ignores the hidden fields") << disable << "1234" << "1234" << "5" << "6" << "" << "-";
    QTest::newRow("disable: wrong current") << disable << "1234" << "1243" << "" << "" << "_WrongPassword" << "";
}

// The popup's three flows: a success stores the new value, then asks at once for the
// preferences to be saved, and closes empty; a failure shows its error and changes nothing.
void tst_PasscodeScreens::popupFlows()
{
    QFETCH(int, mode);
    QFETCH(QString, stored);
    QFETCH(QString, current);
    QFETCH(QString, fresh);
    QFETCH(QString, reentered);
    QFETCH(QString, error);
    QFETCH(QString, unlockedBy);

    const QString before = storedValue(stored);
    Globals::mainSettingsInstance()->setPassword(before);
    PasswordPopup popup(m_window.get());
    QStringList events;
    storeLikeTheSettingsPage(&popup, &events);
    popup.setMode(mode);
    popup.show();
    QCOMPARE(popup.currentField()->isVisible(), mode != PasswordPopup::SetMode);
    QCOMPARE(popup.newField()->isVisible(), mode != PasswordPopup::DisableMode);
    popup.currentField()->setText(current);
    popup.newField()->setText(fresh);
    popup.reenterField()->setText(reentered);
    QTest::mouseClick(popup.actionButton(), Qt::LeftButton);

    const QString now = Globals::mainSettings().password();
    if (!error.isEmpty()) {
        QCOMPARE(popup.errorLabel()->text(), PasswordPopup::tr(qPrintable(error)));
        QVERIFY(events.isEmpty());
        QCOMPARE(now, before);
        QVERIFY(popup.isVisible());
        QCOMPARE(popup.newField()->text(), fresh);
        return;
    }
    QCOMPARE(events, (QStringList{"stored", "saved"}));
    QVERIFY(!popup.isVisible());
    QVERIFY(popup.errorLabel()->text().isEmpty());
    QVERIFY(popup.currentField()->text().isEmpty() && popup.newField()->text().isEmpty());
    if (unlockedBy == QLatin1String("-")) {
        QCOMPARE(now, MainSettings::noPasscodeWord());
        return;
    }
    QVERIFY(now.size() > 20);
    QVERIFY(Passcode::matches(Globals::mainSettings(), unlockedBy));
    if (!current.isEmpty())
        QVERIFY(!Passcode::matches(Globals::mainSettings(), current));
}

void tst_PasscodeScreens::lockScreen_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("unlocks");
    QTest::addColumn<bool>("toast");
    QTest::newRow("a legacy lock opens") << "legacy:1234" << "1234" << true << false;
    QTest::newRow("a legacy lock stays shut") << "legacy:1234" << "4321" << false << true;
    QTest::newRow("a new lock opens") << "127" << "127" << true << false;
    // Their legacy digests equal 127's (all empty), the stored form does not.
    QTest::newRow("a new lock refuses 351") << "127" << "351" << false << true;
    QTest::newRow("a new lock refuses 381") << "127" << "381" << false << true;
    QTest::newRow("an empty entry does nothing") << "127" << "" << false << false;
}

// The lock screen: the right passcode unlocks; a wrong one shows "_InvalidPassword" and
// stays locked; the field is emptied either way; an empty entry does nothing.
void tst_PasscodeScreens::lockScreen()
{
    QFETCH(QString, stored);
    QFETCH(QString, entered);
    QFETCH(bool, unlocks);
    QFETCH(bool, toast);
    Globals::mainSettingsInstance()->setPassword(storedValue(stored));
    EnterPassword lock(m_window.get());
    lock.resize(m_window->size());
    lock.show();
    QTRY_VERIFY(lock.passwordInput()->hasFocus());
    QSignalSpy unlocked(&lock, &EnterPassword::unlockWindow);
    QTest::keyClicks(lock.passwordInput(), entered);
    QTest::keyClick(lock.passwordInput(), Qt::Key_Return);
    QCOMPARE(unlocked.size(), unlocks ? 1 : 0);
    QCOMPARE(ToastMessage::instance()->text() == EnterPassword::tr("_InvalidPassword"), toast);
    QVERIFY(lock.passwordInput()->text().isEmpty());
}

// The keypad's Enter submits on the press; its release finds the field empty and does
// nothing, so a wrong passcode is told once and a right one unlocks once.
void tst_PasscodeScreens::keypadEnterSubmitsOnce()
{
    Globals::mainSettingsInstance()->setPassword(storedValue(QStringLiteral("legacy:1234")));
    EnterPassword lock(m_window.get());
    lock.show();
    QTRY_VERIFY(lock.passwordInput()->hasFocus());
    QSignalSpy unlocked(&lock, &EnterPassword::unlockWindow);
    QTest::keyClicks(lock.passwordInput(), QStringLiteral("1234"));
    QTest::keyClick(lock.passwordInput(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(unlocked.size(), 1);
}

// The lock page's logo is its picture made smaller, never enlarged (a picture drawn larger
// than its pixels shows their steps).
void tst_PasscodeScreens::logoNeverEnlarged()
{
    EnterPassword lock(m_window.get());
    const QImage source(QStringLiteral(":/Images/Kelvani+logo.png"));
    QPixmap shown;
    for (const QLabel *label : lock.findChildren<QLabel *>()) {
        if (!label->pixmap(Qt::ReturnByValue).isNull())
            shown = label->pixmap(Qt::ReturnByValue);
    }
    QCOMPARE(shown.size(), QSize(128, 128));
    QVERIFY(source.width() >= shown.width() && source.height() >= shown.height());
}

void tst_PasscodeScreens::lockPageFitsTheSmallestWindow_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("resizedBefore");
    QTest::addColumn<int>("logoSide");
    QTest::newRow("scale 100, room to spare") << 1.0 << QSize(600, 500) << false << 128;
    QTest::newRow("scale 100, the smallest window") << 1.0 << QSize(455, 450) << false << 128;
    QTest::newRow("scale 200, the smallest window") << 2.0 << QSize(910, 450) << false << -1;
    QTest::newRow("scale 200, made tall and low again") << 2.0 << QSize(910, 450) << true << -1;
}

// The lock page covers the whole window: in the smallest window at a large scale its column
// is taller than the window, and centred it lost the logo's top and the sign-out button's
// bottom. The logo gives up the missing height, the same however the window came to its
// size; with room it keeps its own side.
void tst_PasscodeScreens::lockPageFitsTheSmallestWindow()
{
    QFETCH(double, factor);
    QFETCH(QSize, window);
    QFETCH(bool, resizedBefore);
    QFETCH(int, logoSide);
    uiScaleFactor = factor;
    const auto restore = qScopeGuard([] { uiScaleFactor = 1.0; });
    m_window->resize(window);
    const auto logoOf = [](const EnterPassword &page) -> QLabel * {
        for (QLabel *label : page.findChildren<QLabel *>()) {
            if (!label->pixmap(Qt::ReturnByValue).isNull())
                return label;
        }
        return nullptr;
    };
    EnterPassword fresh(m_window.get());
    fresh.resize(window);
    fresh.show();
    EnterPassword lock(m_window.get());
    lock.resize(window);
    lock.show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    if (resizedBefore) {
        for (const QSize size : {QSize(910, 1400), QSize(910, 500), window})
            lock.resize(size);
    }
    QLabel *logo = logoOf(lock);
    QVERIFY(logo);
    const int pictureHeight = logo->pixmap(Qt::ReturnByValue).height();
    if (logoSide > 0)
        QCOMPARE(pictureHeight, logoSide);
    const QLabel *freshLogo = logoOf(fresh);
    QCOMPARE(logo->isVisibleTo(&lock), freshLogo->isVisibleTo(&fresh));
    if (logo->isVisibleTo(&lock))
        QCOMPARE(pictureHeight, freshLogo->pixmap(Qt::ReturnByValue).height());
    // A label lower than its picture draws the picture's middle: the logo's top is cut.
    const int shownHeight = logo->contentsRect().height();
    if (logo->isVisible())
        QVERIFY2(logo->y() >= 0 && shownHeight >= pictureHeight,
                 qPrintable(QStringLiteral("%1 of %2 pixels").arg(shownHeight).arg(pictureHeight)));
    const QRect logout = lock.logoutButton()->geometry();
    QVERIFY2(logout.bottom() < lock.height(), qPrintable(QString::number(logout.bottom())));
    QVERIFY(lock.enterButton()->y() >= 0);
}

void tst_PasscodeScreens::titleKeepsItsMargins_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("language");
    QTest::newRow("set, Persian") << int(PasswordPopup::SetMode) << "default";
    QTest::newRow("disable, Persian") << int(PasswordPopup::DisableMode) << "default";
    QTest::newRow("set, English") << int(PasswordPopup::SetMode) << "english";
}

// Under the theme's style sheet, as the main window shows the popup, its title stands 20
// pixels clear of every edge, in either writing direction.
void tst_PasscodeScreens::titleKeepsItsMargins()
{
    QFETCH(int, mode);
    QFETCH(QString, language);
    Globals::mainSettingsInstance()->setLanguage(language);
    LanguageManager::instance()->initLanguage();
    m_window->setStyleSheet(ThemeHandler::instance()->styleSheet());
    PasswordPopup popup(m_window.get());
    popup.setMode(mode);
    popup.resize(300, 500);
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QRect title = popup.titleLabel()->geometry();
    QCOMPARE(title.left(), 20);
    QCOMPARE(title.top(), 20);
    QCOMPARE(popup.width() - 1 - title.right(), 20);
    const QRect text = popup.titleLabel()->fontMetrics().boundingRect(popup.titleLabel()->text());
    QVERIFY(text.width() <= title.width());
    m_window->setStyleSheet(QString());
    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kDefaultWord);
}

void tst_PasscodeScreens::keyNotDerivedStoresNothing_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("stored");
    QTest::newRow("set") << int(PasswordPopup::SetMode) << kNone;
    QTest::newRow("change") << int(PasswordPopup::ChangeMode) << "1234";
}

// When the salted key of a new passcode cannot be derived, the popup says so and stores
// nothing: an empty value would stand as a set lock that no entry opens.
void tst_PasscodeScreens::keyNotDerivedStoresNothing()
{
    QFETCH(int, mode);
    QFETCH(QString, stored);
    const QString before = storedValue(stored);
    Globals::mainSettingsInstance()->setPassword(before);
    PasswordPopup::setStoredFormMaker([](const QString &) { return QString(); });
    PasswordPopup popup(m_window.get());
    QStringList events;
    storeLikeTheSettingsPage(&popup, &events);
    popup.setMode(mode);
    popup.show();
    QTest::keyClicks(popup.currentField(), QStringLiteral("1234"));
    QTest::keyClicks(popup.newField(), QStringLiteral("5678"));
    QTest::keyClicks(popup.reenterField(), QStringLiteral("5678"));
    QTest::mouseClick(popup.actionButton(), Qt::LeftButton);
    QCOMPARE(popup.errorLabel()->text(), PasswordPopup::tr("_PasswordNotSet"));
    QVERIFY(events.isEmpty());
    QCOMPARE(Globals::mainSettings().password(), before);
    QVERIFY(popup.isVisible());
}

// A lock stored by earlier versions (a quick unsalted digest) is stored anew in the salted
// form once its passcode is typed right, and the save is asked at once; a wrong entry
// leaves it as it is.
void tst_PasscodeScreens::legacyLockStoredSaltedOnUnlock()
{
    const QString legacy = storedValue(QStringLiteral("legacy:1234"));
    Globals::mainSettingsInstance()->setPassword(legacy);
    EnterPassword lock(m_window.get());
    lock.show();
    QTRY_VERIFY(lock.passwordInput()->hasFocus());
    QSignalSpy unlocked(&lock, &EnterPassword::unlockWindow);
    QSignalSpy commands(&lock, &EnterPassword::command);
    QTest::keyClicks(lock.passwordInput(), QStringLiteral("4321"));
    QTest::keyClick(lock.passwordInput(), Qt::Key_Return);
    QCOMPARE(Globals::mainSettings().password(), legacy);
    QCOMPARE(commands.size(), 0);

    QTest::keyClicks(lock.passwordInput(), QStringLiteral("1234"));
    QTest::keyClick(lock.passwordInput(), Qt::Key_Return);
    QCOMPARE(unlocked.size(), 1);
    const QString now = Globals::mainSettings().password();
    QVERIFY(now.size() > 20);
    QVERIFY(!Passcode::isLegacyForm(now));
    QVERIFY(Passcode::matches(Globals::mainSettings(), QStringLiteral("1234")));
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().first().value<Command>(), CMD_SaveSetting);

    // Salted now: the next unlock stores nothing again.
    QTest::keyClicks(lock.passwordInput(), QStringLiteral("1234"));
    QTest::keyClick(lock.passwordInput(), Qt::Key_Return);
    QCOMPARE(unlocked.size(), 2);
    QCOMPARE(Globals::mainSettings().password(), now);
    QCOMPARE(commands.size(), 1);
}

// From the third wrong try on, the next try waits, twice as long after each further wrong
// one; a try made sooner is not checked (the right passcode too) and says how long is left.
// The right passcode after the wait unlocks and ends the count.
void tst_PasscodeScreens::wrongTriesWaitLonger()
{
    Globals::mainSettingsInstance()->setPassword(storedValue(QStringLiteral("legacy:1234")));
    EnterPassword lock(m_window.get());
    qint64 clock = 5000;
    lock.setClock([&clock] { return clock; });
    lock.show();
    QTRY_VERIFY(lock.passwordInput()->hasFocus());
    QSignalSpy unlocked(&lock, &EnterPassword::unlockWindow);
    const auto enter = [&lock](const char *passcode) {
        QTest::keyClicks(lock.passwordInput(), QLatin1String(passcode));
        QTest::keyClick(lock.passwordInput(), Qt::Key_Return);
        return ToastMessage::instance()->text();
    };
    const QString wrong = EnterPassword::tr("_InvalidPassword");
    // The text before the seconds left.
    const QString waitText = EnterPassword::tr("_TryAgainLater");
    const QString wait = waitText.left(waitText.indexOf(QStringLiteral("%1")));
    QCOMPARE(enter("1111"), wrong);
    QCOMPARE(enter("2222"), wrong);
    QCOMPARE(enter("3333"), wrong);
    // One second now.
    QVERIFY(enter("1234").startsWith(wait));
    clock += 999;
    QVERIFY(enter("1234").startsWith(wait));
    QCOMPARE(unlocked.size(), 0);
    clock += 1;
    QCOMPARE(enter("4444"), wrong);
    // Two seconds now.
    clock += 1999;
    QVERIFY(enter("1234").startsWith(wait));
    clock += 1;
    QCOMPARE(enter("5555"), wrong);
    // Four seconds now; the longest wait is a minute however many tries.
    clock += 3999;
    QVERIFY(enter("1234").startsWith(wait));
    for (int i = 0; i < 20; ++i) {
        clock += EnterPassword::kLongestDelayMs;
        QCOMPARE(enter("6666"), wrong);
    }
    clock += EnterPassword::kLongestDelayMs - 1;
    QVERIFY(enter("1234").startsWith(wait));
    clock += 1;
    enter("1234");
    QCOMPARE(unlocked.size(), 1);

    // A right passcode ended the count: two wrong tries make nothing wait.
    QCOMPARE(enter("1111"), wrong);
    QCOMPARE(enter("2222"), wrong);
    enter("1234");
    QCOMPARE(unlocked.size(), 2);
}

// A change or a removal of the passcode asks for the current one, and wrong tries there
// wait as they do on the lock page, counted together with it: a try made sooner is not
// checked (the right passcode too) and says how long is left. Before, the popup took
// unlimited wrong current passcodes, a quick way to guess the lock's.
void tst_PasscodeScreens::popupTriesWaitAsTheLockDoes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("wrongOnTheLock");
    QTest::newRow("change") << int(PasswordPopup::ChangeMode) << 0;
    QTest::newRow("removal") << int(PasswordPopup::DisableMode) << 0;
    QTest::newRow("the lock's wrong tries count too") << int(PasswordPopup::ChangeMode) << 2;
}

void tst_PasscodeScreens::popupTriesWaitAsTheLockDoes()
{
    QFETCH(int, mode);
    QFETCH(int, wrongOnTheLock);
    Globals::mainSettingsInstance()->setPassword(storedValue(QStringLiteral("legacy:1234")));
    const QString before = Globals::mainSettings().password();
    qint64 clock = 5000;
    PasscodeTries::shared().setClock([&clock] { return clock; });
    {
        EnterPassword lock(m_window.get());
        lock.show();
        for (int i = 0; i < wrongOnTheLock; ++i) {
            QTest::keyClicks(lock.passwordInput(), QStringLiteral("9999"));
            QTest::keyClick(lock.passwordInput(), Qt::Key_Return);
        }
    }
    PasswordPopup popup(m_window.get());
    QStringList events;
    storeLikeTheSettingsPage(&popup, &events);
    popup.setMode(mode);
    popup.show();
    const auto attempt = [&popup](const char *current) {
        popup.currentField()->setText(QLatin1String(current));
        popup.newField()->setText(QStringLiteral("5678"));
        popup.reenterField()->setText(QStringLiteral("5678"));
        QTest::mouseClick(popup.actionButton(), Qt::LeftButton);
        return popup.errorLabel()->text();
    };
    const QString waitText = PasswordPopup::tr("_TryAgainLater");
    const QString wait = waitText.left(waitText.indexOf(QStringLiteral("%1")));
    for (int i = wrongOnTheLock; i < PasscodeTries::kFreeTries; ++i)
        QCOMPARE(attempt("1111"), PasswordPopup::tr("_WrongPassword"));
    // One second now: the right passcode is not checked yet.
    QVERIFY(attempt("1234").startsWith(wait));
    QCOMPARE(Globals::mainSettings().password(), before);
    QVERIFY(events.isEmpty());
    clock += PasscodeTries::kFirstDelayMs;
    attempt("1234");
    QCOMPARE(events, (QStringList{"stored", "saved"}));
    QVERIFY(!popup.isVisible());
}

void tst_PasscodeScreens::reopenedPopupStartsAtItsField_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("then");
    QTest::newRow("change, then removal") << int(PasswordPopup::ChangeMode) << int(PasswordPopup::DisableMode);
    QTest::newRow("change, then change again") << int(PasswordPopup::ChangeMode) << int(PasswordPopup::ChangeMode);
    QTest::newRow("removal, then change") << int(PasswordPopup::DisableMode) << int(PasswordPopup::ChangeMode);
}

// The settings page keeps one popup for its three rows. In a low window its fields, error
// line, description and note scroll; opened again after being left scrolled down to the note,
// it showed the note with the field the keyboard goes to out of view (typing went into a
// field nobody saw), and the error line of the last opening ("Wrong password" before any try).
void tst_PasscodeScreens::reopenedPopupStartsAtItsField()
{
    QFETCH(int, first);
    QFETCH(int, then);
    Globals::mainSettingsInstance()->setPassword(storedValue(QStringLiteral("1234")));
    PasswordPopup popup(m_window.get());
    popup.setMode(first);
    popup.show();
    popup.resize(300, 220);
    popup.currentField()->setText(QStringLiteral("1111"));
    QTest::mouseClick(popup.actionButton(), Qt::LeftButton);
    QCOMPARE(popup.errorLabel()->text(), PasswordPopup::tr("_WrongPassword"));
    QScrollBar *bar = popup.scrollArea()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    popup.backClicked();
    QVERIFY(!popup.isVisible());

    popup.setMode(then);
    popup.show();
    QCOMPARE(bar->value(), 0);
    const QWidget *view = popup.scrollArea()->viewport();
    const QRect field(popup.currentField()->mapTo(view, QPoint(0, 0)), popup.currentField()->size());
    QVERIFY(view->rect().contains(field));
    QVERIFY(popup.errorLabel()->text().isEmpty());
}

// A passcode set is in the settings database as soon as the popup closes: a program killed
// right then is locked at its next start, by that passcode only.
void tst_PasscodeScreens::setPasscodeSurvivesAKill()
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        Manager manager;
        PasswordPopup popup;
        QStringList events;
        storeLikeTheSettingsPage(&popup, &events);
        connect(&popup, &PasswordPopup::command, &manager, &Manager::processCommand);
        popup.setMode(PasswordPopup::SetMode);
        popup.newField()->setText(QStringLiteral("127"));
        popup.reenterField()->setText(QStringLiteral("127"));
        popup.doActionClicked();
        ::kill(::getpid(), SIGKILL);
        QFAIL("the child outlived its kill");
    }
    // The child opens the settings database, which one process holds at a time.
    SettingsStore::deleteInstance();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("setPasscodeSurvivesAKill")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // The next start: the record as stored, read by the core as it starts.
    Globals::mainSettingsInstance()->clear();
    QVERIFY(!Globals::mainSettings().hasPasscode());
    Manager manager;
    QVERIFY(Globals::mainSettings().hasPasscode());
    EnterPassword lock(m_window.get());
    lock.show();
    QSignalSpy unlocked(&lock, &EnterPassword::unlockWindow);
    for (const char *wrong : {"351", "381"}) {
        lock.passwordInput()->setText(QLatin1String(wrong));
        lock.submitPressed();
    }
    QCOMPARE(unlocked.size(), 0);
    lock.passwordInput()->setText(QStringLiteral("127"));
    lock.submitPressed();
    QCOMPARE(unlocked.size(), 1);
    SettingsStore::deleteInstance();
}

QTEST_MAIN(tst_PasscodeScreens)
#include "tst_passcodescreens.moc"
