/*
 * Drives the messenger's main window as a whole and checks its layout, slides, closing, Escape
 * handling, lock, stored geometry, popups and the commands it sends. A typical test sets
 * preferences and language, builds a window with makeWindow, triggers it by a call, a key or a
 * command answer, and then reads the widgets or the recorded commands. The preferences, the popup
 * manager and the pages reached through instance() are shared by the whole process, so init and
 * cleanup reset the preferences and cleanup hides the active popup. Tests that look into
 * animations use a manual clock. The screenshot test starts itself again in a child process under
 * an X server.
 */
#include "appearance/EnterPassword.h"
#include "chat/ChatWindow.h"
#include "chat/ChatWindowTitle.h"
#include "conversations/SidePanel.h"
#include "conversations/SidePanelHeader.h"
#include "kit/AbstractPopUp.h"
#include "kit/DateConverter.h"
#include "kit/LanguageManager.h"
#include "kit/PopupManager.h"
#include "kit/SearchBar.h"
#include "kit/UiScale.h"
#include "media/VideoPlayerWidget.h"
#include "model/command/Command.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/ConnectionState.h"
#include "model/entity/LastSeen.h"
#include "platform/SingleInstanceGuard.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/Passcode.h"
#include "shell/ContentPanel.h"
#include "shell/MessengerMainWindow.h"
#include "updater/UpdateApp.h"
#include "updater/UpdateDownloader.h"
#include "updater/UpdatingPleaseWaitWidget.h"
#include "kit/PopUpWarning.h"
#include "composer/CustomTextEdit.h"
#include "composer/EmojiWidget.h"
#include "composer/StickerEmojiPopUp.h"
#include "stickershop/StickerPackageInfoPage.h"
#include "model/sticker/StickerPackageRequest.h"
#include "contacts/ContactTab.h"
#include "profiles/ContactTabWidget.h"
#include "profiles/CreateChannel.h"
#include "profiles/CreateGroup.h"
#include "model/entity/ChannelIdAvailability.h"
#include "appearance/Setting.h"
#include "market/MarketWidget.h"
#include "model/conversation/NotificationMessage.h"
#include "shell/SideMenu.h"
#include "shell/SlidingMenu.h"
#include "shell/WindowsNotification.h"
#include "support/CommandRecorder.h"
#include "support/ManualAnimationClock.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"
#include "support/UiRecords.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The same name is used to read the mode and to start the child, so the two runs of the screenshot
// test agree on it.
const char kScreenshotVariable[] = "KELVANI_SHELL_SCREENSHOTS";
const QString kEnglish = QStringLiteral("english");
// The settings word for Persian is "default", and the tests expect a right-to-left layout with it.
const QString kPersian = QStringLiteral("default");
// At a scale factor of 1 the layout switches above a width of 700, so 600 gives one panel and 1000
// gives two.
const QSize kOnePanelSize(600, 700);
const QSize kTwoPanelSize(1000, 700);

// The word has to be stored first, as initLanguage takes no argument. Tests call this before they
// build a window, so the window is laid out in the right direction from the start.
void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
}

// Assigns default values into the existing shared object instead of replacing it, so pointers to
// it stay valid.
void resetPreferences()
{
    *Globals::mainSettingsInstance() = MainSettings();
}

// A chat window whose answers to the Escape chain are set by the test, and which writes
// down what the window asks of it.
class EscapeChat : public ChatWindow
{
public:
    bool forwardVisible = false;
    int selected = 0;
    bool takesEscape = false;
    // The log keeps the order of the calls, and tests clear it after their setup so that it holds
    // only what the tested step caused.
    QStringList calls;

    bool isForwardStateVisible() const override { return forwardVisible; }
    int selectedMessageCount() const override { return selected; }
    void deselectMessages() override
    {
        calls << QStringLiteral("deselect");
        selected = 0;
    }
    void onExitForwardState() override
    {
        // Only an exit from a visible forward state is logged, so a call made without one leaves
        // no trace in the expected lists.
        if (forwardVisible)
            calls << QStringLiteral("exitForward");
        forwardVisible = false;
    }
    // Logged even when the chat declines the key. A list with "escape" in it therefore means that
    // the chat was asked, not that it handled the key.
    bool onEscapePressed() override
    {
        calls << QStringLiteral("escape");
        return takesEscape;
    }
    // Only logged, so that panelSlides can check when and how often the window asks for it.
    void initiateChatMessage() override { calls << QStringLiteral("initiate"); }
};

// A popup page with nothing on it.
class PlainPopup : public AbstractPopUp
{
public:
    PlainPopup() { resize(200, 100); }
};

// The animation has to be a QPropertyAnimation whose values are points, as both slides of a panel
// group are.
QPoint animatedPos(QAbstractAnimation *animation, bool end)
{
    auto *property = qobject_cast<QPropertyAnimation *>(animation);
    return (end ? property->endValue() : property->startValue()).toPoint();
}

} // namespace

// Lets a std::function travel through QVariant, which test data columns and QFETCH need. The
// Trigger alias below names this same type, so addColumn<Trigger> works.
Q_DECLARE_METATYPE(std::function<void(MessengerMainWindow *)>)

using Trigger = std::function<void(MessengerMainWindow *)>;

// Qt Test runs init and cleanup around each data row, so a row never inherits the window or the
// preferences of the one before. The shared pages and popups do live on from row to row.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void modeFollowsWidth_data();
    void modeFollowsWidth();
    void twoPanelsShareTheWidth_data();
    void twoPanelsShareTheWidth();
    void initialGeometry_data();
    void initialGeometry();
    void panelSlides_data();
    void panelSlides();
    void closeHidesToTrayOrQuits();
    void escapeChain_data();
    void escapeChain();
    void unclosablePagesOutlastEscape_data();
    void unclosablePagesOutlastEscape();
    void escapeKeyClosesTheDrawerAlone_data();
    void escapeKeyClosesTheDrawerAlone();
    void escapeKeyGivesThePickersKeyboardBack();
    void connectionBringsBackTheLastSeen();
    void appLock();
    void lockHoldsWithoutRepaintLoop();
    void secondStartLinks_data();
    void secondStartLinks();
    void geometryWritesCoalesce();
    void updateDescriptionShownOnce_data();
    void updateDescriptionShownOnce();
    void serverResetSilencesWindow();
    void dockClickShowsHiddenWindow();
    void drawerRowsReachTheirTargets_data();
    void drawerRowsReachTheirTargets();
    void triggersSendTheirCommands_data();
    void triggersSendTheirCommands();
    void stickerPackagePageShowsAndRelays();
    void contactsPopupHoldsTheContactsList();
    void hiddenPagesWaitForFirstUse();
    void stickerRemovalAsksFirst_data();
    void stickerRemovalAsksFirst();
    void logoutAsksFirst_data();
    void logoutAsksFirst();

    void screenshotsMatchReferences();

private:
    MessengerMainWindow *makeWindow(const QSize &size);

    // Owns the window of the running test. Assigning a new one builds it before the old one is
    // destroyed, so a test that must not have two at once resets this first, as appLock does.
    std::unique_ptr<MessengerMainWindow> m_window;
};

// The preferences go first, since useLanguage writes the language into them.
void tst_MainWindow::init()
{
    resetPreferences();
    useLanguage(kEnglish);
}

// The popup is hidden while the window still exists, and the preferences are reset after the
// window is gone, so nothing it stored reaches the next test.
void tst_MainWindow::cleanup()
{
    PopupManager::hideActivePopUp();
    m_window.reset();
    resetPreferences();
}

// The tray check is replaced so that close() hides the window on a machine without a tray too. The
// size is set before show, so the first visible layout already has the wanted mode. The returned
// pointer stays owned by m_window.
MessengerMainWindow *tst_MainWindow::makeWindow(const QSize &size)
{
    m_window = std::make_unique<MessengerMainWindow>();
    m_window->setTrayAvailabilityCheck([] { return true; });
    m_window->resize(size);
    m_window->show();
    return m_window.get();
}

// The layout switches at the Part's width: scale(700) is still one panel.
void tst_MainWindow::modeFollowsWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("mode");
    QTest::newRow("scale(700) is one panel") << scale(700) << int(OnePanelMode);
    // Together with the row above this pins the comparison: a width equal to the limit still
    // counts as one panel, and the limit itself follows the scale factor.
    QTest::newRow("one pixel more is two panels") << scale(700) + 1 << int(TwoPanelMode);
}

void tst_MainWindow::modeFollowsWidth()
{
    QFETCH(int, width);
    QFETCH(int, mode);
    MessengerMainWindow *window = makeWindow(QSize(width, 600));
    QSignalSpy modes(window, &MessengerMainWindow::windowModeChanged);
    // Only the height changes, from 600 to 650, so the mode stays what it was. The one signal
    // expected below therefore comes from a resize as such and not from a switch of mode.
    window->resize(width, 650);
    QCOMPARE(int(window->windowMode()), mode);
    QCOMPARE(modes.size(), 1);
    QCOMPARE(modes.at(0).at(0).value<MainWindowMode>(), MainWindowMode(mode));
    // The content panel keeps a mode of its own, which has to follow the window's.
    QCOMPARE(int(window->contentPanel()->windowMode()), mode);
}

// Side by side, the two panels fill the width with no gap, the side panel on the
// language's side.
void tst_MainWindow::twoPanelsShareTheWidth_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QRect>("side");
    QTest::addColumn<QRect>("content");
    // The side panel takes 350 of the 1000 pixels and the content panel the other 650. Right to
    // left puts the side panel at x = 650, so it ends exactly at the window's right edge.
    QTest::newRow("right to left") << kPersian << QRect(650, 0, 350, 700) << QRect(0, 0, 650, 700);
    QTest::newRow("left to right") << kEnglish << QRect(0, 0, 350, 700) << QRect(350, 0, 650, 700);
}

void tst_MainWindow::twoPanelsShareTheWidth()
{
    QFETCH(QString, language);
    QFETCH(QRect, side);
    QFETCH(QRect, content);
    useLanguage(language);
    MessengerMainWindow *window = makeWindow(kTwoPanelSize);
    QCOMPARE(window->sidePanel()->geometry(), side);
    QCOMPARE(window->contentPanel()->geometry(), content);
    QVERIFY(window->sidePanel()->isVisible());
    QVERIFY(window->contentPanel()->isVisible());
    // The lock page is laid out over the whole window even while it is not locked, so it covers
    // everything from the moment it is shown.
    QCOMPARE(window->lockPage()->geometry(), QRect(QPoint(0, 0), kTwoPanelSize));
}

// The first start takes nine tenths of the available area, centred; a stored place is kept
// while it meets a screen, and one on an unplugged monitor falls back to the centre.
void tst_MainWindow::initialGeometry_data()
{
    // The four numbers are width, height, x and y, in the order in which initialGeometry takes
    // them; -1 stands for a value that was never stored.
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QRect>("expected");
    // Nine tenths of 1920 x 1080 is 1728 x 972. The rest is split evenly: (1920 - 1728) / 2 = 96
    // and (1080 - 972) / 2 = 54.
    const QRect centred(96, 54, 1728, 972);
    QTest::newRow("first start") << QList<int>{-1, -1, -1, -1} << centred;
    // The stored size is kept and only the place is worked out: (1920 - 800) / 2 = 560 and (1080 -
    // 600) / 2 = 240.
    QTest::newRow("stored size, no position") << QList<int>{800, 600, -1, -1} << QRect(560, 240, 800, 600);
    QTest::newRow("stored place on the screen") << QList<int>{800, 600, 10, 20} << QRect(10, 20, 800, 600);
    // The window starts at x = 1800 and y = 900, so a corner of 120 x 180 pixels is still on the
    // screen. That is enough to keep the place.
    QTest::newRow("partly off the screen") << QList<int>{800, 600, 1800, 900} << QRect(1800, 900, 800, 600);
    // x = 2500 lies beyond the only screen's 1920 pixels, so the position is dropped while the
    // size is kept.
    QTest::newRow("on an unplugged monitor") << QList<int>{800, 600, 2500, 100} << QRect(560, 240, 800, 600);
    // A position with one half missing does not count as stored, and with no size stored either
    // the result is the same as on the first start.
    QTest::newRow("only one coordinate stored") << QList<int>{-1, -1, 2500, -1} << centred;
}

void tst_MainWindow::initialGeometry()
{
    QFETCH(QList<int>, stored);
    QFETCH(QRect, expected);
    // The function is static and gets the screens as arguments, so the rows do not depend on the
    // monitors of the machine. The same rectangle serves as the available area and as the only
    // screen.
    const QRect available(0, 0, 1920, 1080);
    QCOMPARE(MessengerMainWindow::initialGeometry(available, {available}, stored[0], stored[1], stored[2], stored[3]),
             expected);
}

// In one-panel mode the two slides move both panels over the whole width with the Part's
// durations and easing, mirrored right to left; the slide to the chat ends in
// initiateChatMessage.
void tst_MainWindow::panelSlides_data()
{
    QTest::addColumn<QString>("language");
    // Multiplies the horizontal offsets. Left to right, the chat comes in from +600 and the side
    // panel leaves to -600; with -1 both directions are mirrored.
    QTest::addColumn<int>("sign");
    QTest::newRow("left to right") << kEnglish << 1;
    QTest::newRow("right to left") << kPersian << -1;
}

void tst_MainWindow::panelSlides()
{
    QFETCH(QString, language);
    QFETCH(int, sign);
    useLanguage(language);
    // The slides advance only when the test moves this clock, so their start values and the state
    // at the start can be read at leisure.
    ManualAnimationClock clock;
    MessengerMainWindow *window = makeWindow(kOnePanelSize);
    const int w = kOnePanelSize.width();
    QVERIFY(window->isSidePanelRaised());
    auto *chat = new EscapeChat;
    window->showChatWindow(chat);
    QSignalSpy raised(window, &MessengerMainWindow::sidePanelRaised);

    window->chatWidgetClicked();
    // A guarded pointer becomes null if the group is deleted, so it cannot dangle once the slide
    // is over.
    QPointer<QParallelAnimationGroup> toChat = window->panelAnimation();
    QVERIFY(toChat);
    QCOMPARE(toChat->animationCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto *slide = qobject_cast<QPropertyAnimation *>(toChat->animationAt(i));
        QCOMPARE(slide->duration(), MessengerMainWindow::kContentPanelSlideMs);
        QCOMPARE(slide->easingCurve().type(), QEasingCurve::OutQuad);
        QCOMPARE(slide->propertyName(), QByteArray("pos"));
    }
    // The group is the parent of its slides, so they are deleted together with it.
    QCOMPARE(toChat->animationAt(0)->parent(), toChat.data());
    QCOMPARE(qobject_cast<QPropertyAnimation *>(toChat->animationAt(0))->targetObject(), window->contentPanel());
    // The content panel is at index 0 and the side panel at index 1, and the order is the same for
    // the slide back. At any moment the two are one window width of 600 pixels apart, so they move
    // as one strip.
    QCOMPARE(animatedPos(toChat->animationAt(0), false), QPoint(sign * w, 0));
    QCOMPARE(animatedPos(toChat->animationAt(0), true), QPoint(0, 0));
    QCOMPARE(animatedPos(toChat->animationAt(1), false), QPoint(0, 0));
    QCOMPARE(animatedPos(toChat->animationAt(1), true), QPoint(-sign * w, 0));
    // The signal and the raised state change when the slide starts, while initiateChatMessage has
    // to wait for its end.
    QCOMPARE(raised.last().at(0).toBool(), false);
    QVERIFY(!window->isSidePanelRaised());
    QVERIFY(!chat->calls.contains(QStringLiteral("initiate")));
    // A little more than the duration, so that the last step is reached and the finishing work has
    // run.
    clock.advanceBy(MessengerMainWindow::kContentPanelSlideMs + 16);
    QCOMPARE(chat->calls.count(QStringLiteral("initiate")), 1);
    QCOMPARE(window->contentPanel()->pos(), QPoint(0, 0));

    // The slide back runs the same positions in reverse with its own duration. Its group is
    // fetched again, since the pointer taken above belongs to the first slide.
    window->sidePanelRaise();
    QPointer<QParallelAnimationGroup> toSide = window->panelAnimation();
    QVERIFY(toSide);
    QCOMPARE(toSide->duration(), MessengerMainWindow::kSidePanelSlideMs);
    QCOMPARE(qobject_cast<QPropertyAnimation *>(toSide->animationAt(1))->easingCurve().type(), QEasingCurve::OutQuad);
    QCOMPARE(animatedPos(toSide->animationAt(0), false), QPoint(0, 0));
    QCOMPARE(animatedPos(toSide->animationAt(0), true), QPoint(sign * w, 0));
    QCOMPARE(animatedPos(toSide->animationAt(1), false), QPoint(-sign * w, 0));
    QCOMPARE(animatedPos(toSide->animationAt(1), true), QPoint(0, 0));
    QCOMPARE(raised.last().at(0).toBool(), true);
    QVERIFY(window->isSidePanelRaised());
    clock.advanceBy(MessengerMainWindow::kSidePanelSlideMs + 16);
    QCOMPARE(window->sidePanel()->pos(), QPoint(0, 0));
    // Still one: returning to the side panel must not ask the chat to start its messages again.
    QCOMPARE(chat->calls.count(QStringLiteral("initiate")), 1);
}

// Close hides to the tray; a maximized window closed, shown and closed again stores that it
// was maximized and comes back in normal state. Without a tray a hidden window could not be
// found again: close stores the window's state and quits as the tray's exit does.
void tst_MainWindow::closeHidesToTrayOrQuits()
{
    MessengerMainWindow *window = makeWindow(kTwoPanelSize);
    // Records from here on, so commands sent while the window was being built are not counted.
    CommandRecorder commands(window);
    window->close();
    QVERIFY(!window->isVisible());

    // The first close below also meets a maximized window. Only the second one is measured, which
    // shows that hiding and showing in between does not lose the maximized state.
    window->showMaximized();
    QVERIFY(window->isMaximized());
    window->close();
    QVERIFY(!window->isVisible());
    window->show();
    QVERIFY(window->isVisible());
    // Drops what the earlier closes sent, so the count below belongs to the next close alone.
    commands.clear();
    window->close();
    QVERIFY(!window->isVisible());
    // The stored flag and the live state differ on purpose: the preferences remember the maximized
    // state while the hidden window itself has gone back to normal.
    QVERIFY(Globals::mainSettings().isMaximized());
    QVERIFY(!window->isMaximized());
    QVERIFY(commands.count(CMD_SaveSetting) >= 1);

    // Swapped on the living window, so the check has to be asked at each close and not once at the
    // start.
    window->setTrayAvailabilityCheck([] { return false; });
    window->showMaximized();
    QVERIFY(window->isMaximized());
    // Created after the closes with a tray, so it counts only what the close without one emits.
    QSignalSpy exit(window, &MessengerMainWindow::trayExit);
    commands.clear();
    window->close();
    QCOMPARE(exit.count(), 1);
    QVERIFY(!window->isVisible());
    QVERIFY(Globals::mainSettings().isMaximized());
    QCOMPARE(commands.count(CMD_SaveSetting), 1);
}

// Escape walks the chain in the Part's order and stops at the first step that applies.
void tst_MainWindow::escapeChain_data()
{
    // The words in setup switch on parts of the scene. The column handled is what the last press
    // returned, chatCalls is the complete log of the chat, and effect names the one visible
    // change, with an empty string for none.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<int>("presses");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QStringList>("chatCalls");
    QTest::addColumn<QString>("effect");
    const QStringList none;
    QTest::newRow("1 popup: only the popup closes")
        << QStringList{"popup", "chatTakesEscape"} << 1 << true << none << QStringLiteral("popup closed");
    // The first press ends at the popup and leaves no trace in the chat; the second finds no popup
    // and is logged once. The log thus holds one entry after two presses.
    QTest::newRow("1 popup: a second press reaches the chat")
        << QStringList{"popup", "chatTakesEscape"} << 2 << true << QStringList{"escape"} << QStringLiteral("popup closed");
    QTest::newRow("2 video player closes before the chat")
        << QStringList{"video", "chatTakesEscape"} << 1 << true << none << QStringLiteral("video closed");
    // Messages are selected as well, but only "exitForward" is expected: the selection has to
    // survive this press.
    QTest::newRow("3a forward state ends, two panels")
        << QStringList{"forward", "selected"} << 1 << true << QStringList{"exitForward"} << QStringLiteral("");
    QTest::newRow("3a forward state ends, one panel back to the chat")
        << QStringList{"forward", "onePanel"} << 1 << true << QStringList{"exitForward"} << QStringLiteral("chat raised");
    QTest::newRow("3b selection cleared") << QStringList{"selected", "chatTakesEscape"} << 1 << true
                                          << QStringList{"deselect"} << QStringLiteral("");
    QTest::newRow("3c the chat takes it") << QStringList{"chatTakesEscape"} << 1 << true
                                          << QStringList{"escape"} << QStringLiteral("");
    // The press changes something and yet returns false. In this step the return value does not
    // say that nothing happened, which also holds for the row with search text.
    QTest::newRow("4 empty search closes the chat") << QStringList{} << 1 << false
                                                    << QStringList{"escape"} << QStringLiteral("chat closed");
    QTest::newRow("4 search text is cleared first") << QStringList{"search"} << 1 << false
                                                    << QStringList{"escape"} << QStringLiteral("search cleared");
    // The chat is asked first and declines. The slide back then goes together with closing the
    // chat, as the check of chatClosed in the test expects.
    QTest::newRow("5 one panel: the side panel slides back")
        << QStringList{"onePanel"} << 1 << true << QStringList{"escape"} << QStringLiteral("side raised");
}

void tst_MainWindow::escapeChain()
{
    QFETCH(QStringList, setup);
    QFETCH(int, presses);
    QFETCH(bool, handled);
    QFETCH(QStringList, chatCalls);
    QFETCH(QString, effect);
    ManualAnimationClock clock;
    MessengerMainWindow *window = makeWindow(setup.contains("onePanel") ? kOnePanelSize : kTwoPanelSize);
    auto *chat = new EscapeChat;
    window->showChatWindow(chat);
    // In one-panel mode the chat has to be in front before Escape is tried, so the slide to it is
    // run to its end here.
    if (setup.contains("onePanel")) {
        window->chatWidgetClicked();
        clock.advanceBy(MessengerMainWindow::kContentPanelSlideMs + 16);
        QVERIFY(!window->isSidePanelRaised());
    }
    // Drops the calls caused by opening the chat and by the slide, such as "initiate". The flags
    // are set afterwards, so the setup itself cannot use them up.
    chat->calls.clear();
    chat->forwardVisible = setup.contains("forward");
    chat->selected = setup.contains("selected") ? 2 : 0;
    chat->takesEscape = setup.contains("chatTakesEscape");
    PlainPopup popup;
    if (setup.contains("popup"))
        PopupManager::showPopUp(&popup, true);
    // The player is one shared object, which is why it is hidden again below and why the spy, not
    // its visibility, tells whether Escape closed it.
    VideoPlayerWidget *video = VideoPlayerWidget::instance();
    QSignalSpy videoClosed(video, &VideoPlayerWidget::close);
    if (setup.contains("video"))
        video->show();
    SearchBar *search = window->sidePanel()->header()->searchBar();
    if (setup.contains("search"))
        search->setText(QStringLiteral("ali"));

    bool last = false;
    for (int i = 0; i < presses; ++i)
        last = window->escapePressed();
    // Done before the comparisons, because a failing one returns at once and would leave the
    // shared player visible for later tests.
    video->hide();

    QCOMPARE(last, handled);
    QCOMPARE(chat->calls, chatCalls);
    // Holds for all rows: the popup was either never shown or has to be closed by the first press.
    QCOMPARE(popup.isVisible(), false);
    if (effect == QLatin1String("video closed"))
        QCOMPARE(videoClosed.size(), 1);
    else
        QCOMPARE(videoClosed.size(), 0);
    const bool chatClosed = window->contentPanel()->hasNoChatWindow();
    QCOMPARE(chatClosed, effect == QLatin1String("chat closed") || effect == QLatin1String("side raised"));
    if (effect == QLatin1String("search cleared"))
        QVERIFY(search->text().isEmpty());
    if (effect == QLatin1String("side raised"))
        QVERIFY(window->isSidePanelRaised());
    if (effect == QLatin1String("chat raised"))
        QVERIFY(!window->isSidePanelRaised());
}

// A page shown as not closable waits for its own answer: Escape, pressed again and again,
// never just closes it nor reaches the chat behind it. The forced update keeps its page; a
// question card takes Escape as the answer of its cancelling button (the logout question's
// No keeps the user signed in), and the deactivated account's notice as its only button,
// which signs out: no row leaves a window that takes no answers for the rest of the run.
void tst_MainWindow::unclosablePagesOutlastEscape_data()
{
    // The trigger that brings the page up, the class name of the page, whether Escape answers it,
    // and whether that answer logs out.
    QTest::addColumn<Trigger>("show");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("signsOut");
    // The triggers take the window as an argument, because the rows are built before the test
    // creates one.
    QTest::newRow("the logout question") << Trigger([](MessengerMainWindow *w) { w->menuClicked(QStringLiteral("Logout"), nullptr); })
                                         << QStringLiteral("PopUpWarning") << true << false;
    QTest::newRow("the forced update") << Trigger([](MessengerMainWindow *w) { w->commandResponse(CMD_ForceUpdate, true); })
                                       << QStringLiteral("ForceUpdateError") << false << false;
    QTest::newRow("the deactivated account")
            << Trigger([](MessengerMainWindow *w) { w->commandResponse(CMD_Logout, QVariant()); })
            << QStringLiteral("PopUpWarning") << true << true;
}

void tst_MainWindow::unclosablePagesOutlastEscape()
{
    QFETCH(Trigger, show);
    QFETCH(QString, page);
    QFETCH(bool, answered);
    QFETCH(bool, signsOut);
    MessengerMainWindow *window = makeWindow(kTwoPanelSize);
    auto *chat = new EscapeChat;
    chat->takesEscape = true;
    window->showChatWindow(chat);
    chat->calls.clear();
    // The spy starts before the page appears, so a logout sent without waiting for an answer is
    // caught as well.
    QSignalSpy commands(window, &MessengerMainWindow::command);
    show(window);
    AbstractPopUp *shown = PopupManager::activePopUp();
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(QString::fromLatin1(shown->metaObject()->className()), page);
    if (answered) {
        // The key goes to the page itself, as it would for a user, and the manager must not name
        // the page any more afterwards.
        QTest::keyClick(shown, Qt::Key_Escape);
        QVERIFY(!shown->isVisible());
        QVERIFY(!PopupManager::activePopUp());
    } else {
        // Two ways in are tried: the window's own handler, which has to report the key as handled,
        // and a key sent to the page. Three rounds show that repeating does not wear the page
        // down.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(window->escapePressed());
            QTest::keyClick(shown, Qt::Key_Escape);
        }
        QCOMPARE(PopupManager::activePopUp(), shown);
        QVERIFY(shown->isVisible());
    }
    // Other commands are allowed. Only a logout is looked for, in the first argument of the
    // command signal.
    bool logoutSent = false;
    for (const QList<QVariant> &sent : qAsConst(commands))
        logoutSent = logoutSent || sent.at(0).value<Command>() == CMD_Logout;
    QCOMPARE(logoutSent, signsOut);
    QVERIFY(chat->calls.isEmpty());
    // Compared only in the rows that keep the user signed in; the row that signs out says nothing
    // about the chat panel.
    if (!signsOut)
        QCOMPARE(window->contentPanel()->currentChatWindow().data(), chat);
}

void tst_MainWindow::escapeKeyClosesTheDrawerAlone_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size");
    QTest::newRow("english, two panels") << kEnglish << kTwoPanelSize;
    QTest::newRow("persian, two panels") << QStringLiteral("default") << kTwoPanelSize;
    QTest::newRow("english, one panel") << kEnglish << kOnePanelSize;
}

// Escape pressed with the drawer open closes the drawer and nothing else: the chat behind
// it stays open and hears nothing of the key.
void tst_MainWindow::escapeKeyClosesTheDrawerAlone()
{
    QFETCH(QString, language);
    QFETCH(QSize, size);
    useLanguage(language);
    ManualAnimationClock clock;
    MessengerMainWindow *window = makeWindow(size);
    auto *chat = new EscapeChat;
    window->showChatWindow(chat);
    chat->calls.clear();
    window->showMenu();
    // Moves the clock well past the opening, so the key meets a drawer that is fully open.
    clock.advanceBy(1000);
    QVERIFY(window->drawer()->sideMenu()->isVisible());
    // A real key press goes to the widget with the focus. The window is the fallback for a
    // platform or a moment where nothing has it.
    QWidget *keyboard = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(keyboard, Qt::Key_Escape);
    clock.advanceBy(1000);
    QVERIFY(!window->drawer()->sideMenu()->isVisible());
    // The drawer around the menu may be hidden later than the menu, so this waits instead of
    // looking once.
    QTRY_VERIFY(!window->drawer()->isVisible());
    QCOMPARE(window->contentPanel()->currentChatWindow().data(), chat);
    QVERIFY(chat->calls.isEmpty());
}

// Emoji picked (the picker has the keyboard) and the picker closed with Escape: the
// composer has the keyboard again, and the next letters are written into it.
void tst_MainWindow::escapeKeyGivesThePickersKeyboardBack()
{
    MessengerMainWindow *window = makeWindow(kTwoPanelSize);
    // Focus exists only in an active window. Without this wait focusWidget() could be null and the
    // key events would have no target.
    QVERIFY(QTest::qWaitForWindowActive(window));
    // A real chat window instead of EscapeChat, because the test needs its composer and types into
    // it.
    auto *chat = new ChatWindow;
    chat->setChatWidgetData(UiRecords::row(QStringLiteral("u7"), ConversationType::User));
    window->showChatWindow(chat);
    auto *composer = chat->findChild<CustomTextEdit *>();
    QVERIFY(composer);
    StickerEmojiPopUp *picker = StickerEmojiPopUp::instance();
    picker->open(chat);
    QTRY_VERIFY(picker->isVisible());
    // Gives the picker the keyboard explicitly, which is the state the test is about; just opening
    // it is not relied on for that.
    picker->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!picker->isVisible());
    QCOMPARE(QApplication::focusWidget(), composer);
    // Sent to whatever has the focus, not to the composer directly, so the text can only arrive
    // there if the focus really came back.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hi"));
    QCOMPARE(composer->toPlainText(), QStringLiteral("hi"));
}

// The partner's last seen comes over the chat connection: a chat opened before it was up
// asks again once the core reports it connected, and the header shows the answer.
void tst_MainWindow::connectionBringsBackTheLastSeen()
{
    MessengerMainWindow *window = makeWindow(kTwoPanelSize);
    auto *chat = new ChatWindow;
    chat->setChatWidgetData(UiRecords::row(QStringLiteral("u7"), ConversationType::User));
    window->showChatWindow(chat);
    // Created after the chat was opened, so a request made on opening is not counted and the one
    // below comes from the connection.
    CommandRecorder commands(window);
    // The chat's own commands are passed on to the window's signal, so that the recorder on the
    // window sees the request.
    connect(chat, &ChatWindow::command, window, &MessengerMainWindow::command);
    // A connection still being set up must not cause a request, as there is nobody to answer it
    // yet.
    window->commandResponse(CMD_ChatServerStateChanged, int(ConnectionConnecting));
    QCOMPARE(commands.count(CMD_LastSeen), 0);
    window->commandResponse(CMD_ChatServerStateChanged, int(ConnectionConnected));
    // Compares the complete list, so a second request for the same user would fail here too.
    QCOMPARE(commands.payloads(CMD_LastSeen), QList<QVariant>{QStringLiteral("u7")});
    LastSeen seen;
    seen.setUserId(QStringLiteral("u7"));
    seen.setDateTime(QDateTime::currentDateTime().addSecs(-10));
    window->commandResponse(CMD_LastSeen, QVariant::fromValue(seen));
    // The expected text is made by the same converter from the same time, so the test does not
    // depend on the language or on the wording.
    QCOMPARE(chat->title()->subtitle(), DateConverter::lastSeenText(seen.dateTime()));
}

// The app lock: on at start only when a passcode is set; the right passcode shows both
// panels and closes the chat; a locked window hidden and shown again shows the lock page.
void tst_MainWindow::appLock()
{
    MessengerMainWindow *open = makeWindow(kTwoPanelSize);
    QVERIFY(open->isUnlocked());
    QVERIFY(open->lockPage()->isHidden());
    // The first window has to be gone before the passcode is set, so that the second one alone
    // meets it at its start.
    m_window.reset();

    // The preferences hold a digest, not the passcode itself. It is stored before the window is
    // built, because the lock is decided at the start.
    Globals::mainSettingsInstance()->setPassword(Passcode::digestText(QStringLiteral("1234")));
    MessengerMainWindow *window = makeWindow(kTwoPanelSize);
    QVERIFY(!window->isUnlocked());
    QVERIFY(window->lockPage()->isVisible());
    QVERIFY(window->sidePanel()->isHidden());
    QVERIFY(window->contentPanel()->isHidden());
    // A resize lays the panels out again, but they stay under the lock.
    window->resize(1100, 700);
    QVERIFY(window->sidePanel()->isHidden());
    QVERIFY(window->lockPage()->isVisible());

    // Begins with the right passcode but is longer, so a comparison of the beginning alone would
    // wrongly unlock.
    window->lockPage()->passwordInput()->setText(QStringLiteral("12345"));
    window->lockPage()->submitPressed();
    QVERIFY(!window->isUnlocked());

    // Opened while the window is locked, so the check after unlocking shows that unlocking closes
    // it and not just that none was there.
    window->showChatWindow(new EscapeChat);
    window->lockPage()->passwordInput()->setText(QStringLiteral("1234"));
    window->lockPage()->submitPressed();
    QVERIFY(window->isUnlocked());
    QVERIFY(window->lockPage()->isHidden());
    QVERIFY(window->sidePanel()->isVisible());
    QVERIFY(window->contentPanel()->isVisible());
    QVERIFY(window->contentPanel()->hasNoChatWindow());

    window->lockPressed();
    window->hide();
    // Makes the side panel visible by hand while the window is hidden. Showing the window has to
    // put the lock back over it.
    window->sidePanel()->show();
    window->show();
    QVERIFY(window->lockPage()->isVisible());
    QVERIFY(window->sidePanel()->isHidden());
}

// The lock is never re-applied from painting, so a locked window cannot repaint itself
// in a loop: a panel shown under the lock stays until show, activation or resize.
void tst_MainWindow::lockHoldsWithoutRepaintLoop()
{
    Globals::mainSettingsInstance()->setPassword(Passcode::digestText(QStringLiteral("1234")));
    MessengerMainWindow *window = makeWindow(kTwoPanelSize);
    // Breaks the locked layout on purpose. If painting put the lock back, the panel would be
    // hidden again by the loop below.
    window->sidePanel()->show();
    // repaint() paints at once, without waiting for the event loop, so these are a thousand real
    // paint passes.
    for (int i = 0; i < 1000; ++i)
        window->repaint();
    QVERIFY(window->sidePanel()->isVisible());
    // One pixel wider, since resizing to the present size would send no resize event.
    window->resize(kTwoPanelSize + QSize(1, 0));
    QVERIFY(window->sidePanel()->isHidden());
    QVERIFY(window->lockPage()->isVisible());
}

// Links a later start hands over become lookups; anything else is left alone.
void tst_MainWindow::secondStartLinks_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("lookups");
    QTest::newRow("channel link") << QByteArray("kelvani://channel/abc") << QStringList{"abc"};
    QTest::newRow("lookup key") << QByteArray("kelvani://lookup/?key=ab") << QStringList{"ab"};
    // The key is found by its "key=" prefix, so a query with another name has to give no lookup
    // instead of a wrong one.
    QTest::newRow("lookup without key=") << QByteArray("kelvani://lookup/?id=ab") << QStringList{};
    // The length is given because a plain literal would end at the zero byte: 20 characters up to
    // "ab", the zero byte and "cd" make 23. The lookup has to stop at "ab".
    QTest::newRow("text after a zero byte is not read") << QByteArray("kelvani://channel/ab\0cd", 23)
                                                        << QStringList{"ab"};
    QTest::newRow("Raise") << QByteArray("Raise") << QStringList{};
}

void tst_MainWindow::secondStartLinks()
{
    QFETCH(QByteArray, message);
    QFETCH(QStringList, lookups);
    MessengerMainWindow *window = makeWindow(kTwoPanelSize);
    CommandRecorder commands(window);
    window->receivedMessage(1, message);
    QStringList sent;
    for (const QVariant &key : commands.payloads(CMD_Lookup))
        sent << key.toString();
    QCOMPARE(sent, lookups);
    // Compares the number of all commands, so a message that is left alone must not send anything
    // else either.
    QCOMPARE(commands.size(), lookups.size());
}

// A drag's many moves and resizes reach the core as one settings write per interval, and
// the stored preferences hold the last geometry.
void tst_MainWindow::geometryWritesCoalesce()
{
    // Built without makeWindow, because here initializesizepos is to give the window its place and
    // size.
    m_window = std::make_unique<MessengerMainWindow>();
    MessengerMainWindow *window = m_window.get();
    window->initializesizepos();
    CommandRecorder commands(window);
    // No event loop runs between the steps, so a timer cannot fire in the middle. The last step
    // asks for a size of 850 x 650.
    for (int i = 1; i <= 50; ++i) {
        window->move(10 + i, 20 + i);
        window->resize(800 + i, 600 + i);
    }
    // At most one write may have gone out during the drag; the next line then waits until the
    // delayed one has arrived.
    QVERIFY(commands.count(CMD_SaveSetting) <= 1);
    QTRY_COMPARE(commands.count(CMD_SaveSetting), 1);
    const MainSettings settings = Globals::mainSettings();
    // The position is compared with what the window reports, since the platform may place it
    // elsewhere than asked. The size is compared with the last one requested.
    QCOMPARE(settings.appPosX(), window->geometry().x());
    QCOMPARE(settings.appPosY(), window->geometry().y());
    QCOMPARE(settings.appSizeWidth(), 850);
    QCOMPARE(settings.appSizeHeight(), 650);
    // Two quiet intervals must not bring another write, so the timer may not keep running once the
    // geometry is stored.
    QTest::qWait(MessengerMainWindow::kGeometrySaveIntervalMs * 2);
    QCOMPARE(commands.count(CMD_SaveSetting), 1);

    // A move just before the window hides is stored at once.
    window->move(30, 40);
    // Checked without waiting: hiding has to flush the pending geometry itself instead of leaving
    // it to the timer.
    window->hide();
    QCOMPARE(commands.count(CMD_SaveSetting), 2);
}

// The description of a new version is shown once and its file goes, also when it cannot be
// read.
void tst_MainWindow::updateDescriptionShownOnce_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("shown");
    QTest::newRow("a description") << QByteArray("Faster start\nNew stickers") << true << true;
    // An empty description is not worth a popup, but its file has to go all the same.
    QTest::newRow("an empty file") << QByteArray() << true << false;
    QTest::newRow("an unreadable file") << QByteArray() << false << false;
}

void tst_MainWindow::updateDescriptionShownOnce()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, readable);
    QFETCH(bool, shown);
    const QString path = UpdateDownloader::defaultDescriptionFilePath();
    // The folder may not exist yet on a fresh machine, and neither the file nor the link could be
    // made without it.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    if (readable) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    } else {
        // A link to nothing: it is there but cannot be opened.
        QVERIFY(QFile::link(path + QStringLiteral(".gone"), path));
    }
    MessengerMainWindow *window = makeWindow(kTwoPanelSize);
    window->showUpdateDescription();
    // Asked separately because exists() follows links: for a link to nothing it is false even
    // while the link is still there.
    QVERIFY(!QFileInfo(path).isSymLink());
    QVERIFY(!QFile::exists(path));
    // The manager can still name a page after hiding it, so being the active popup counts only
    // together with not being hidden.
    QCOMPARE(PopupManager::activePopUp() == window->updateAppPage() && !PopupManager::isActivePopUpHidden(), shown);
    PopupManager::hideActivePopUp();
    // The file is gone by now, so a second call finds nothing to show, whatever the first one did.
    window->showUpdateDescription();
    QVERIFY(PopupManager::isActivePopUpHidden());
}

// After the server-ordered reset the window sends nothing and shows the please-wait page.
void tst_MainWindow::serverResetSilencesWindow()
{
    MessengerMainWindow *window = makeWindow(kTwoPanelSize);
    CommandRecorder commands(window);
    window->commandResponse(CMD_KnockStart, QVariant());
    QVERIFY(qobject_cast<UpdatingPleaseWaitWidget *>(PopupManager::activePopUp()));
    QVERIFY(!PopupManager::isActivePopUpHidden());
    // In a normal session these steps send a seen mark, a lookup and a settings write. After the
    // reset none of them may go out, including the geometry that hiding would otherwise store at
    // once.
    window->sendSeen(QStringLiteral("u1"));
    window->receivedMessage(1, "kelvani://channel/abc");
    window->move(5, 5);
    window->hide();
    QCOMPARE(commands.size(), 0);
}

// A dock click brings a hidden window back.
void tst_MainWindow::dockClickShowsHiddenWindow()
{
    SingleInstanceGuard guard(100);
    MessengerMainWindow *window = makeWindow(kTwoPanelSize);
    window->hide();
    // Nothing here connects the guard to the window, so the window itself has to be listening to
    // the signal.
    emit guard.dockClicked();
    QVERIFY(window->isVisible());
}

// Each drawer row reaches what it names, and the rows other than log-out close the drawer.
void tst_MainWindow::drawerRowsReachTheirTargets_data()
{
    // The id is the exact word the window compares with, odd spelling included. The column sent
    // lists the commands in order, and popup is the class name of the visible page, empty when
    // there is none.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<QString>("popup");
    QTest::newRow("new channel") << QStringLiteral("CreateNewChanel") << QList<int>{CMD_GetSelectableContacts} << QStringLiteral("CreateChannel");
    QTest::newRow("new group") << QStringLiteral("CreateGroup") << QList<int>{CMD_GetSelectableContacts} << QStringLiteral("CreateGroup");
    QTest::newRow("sticker market") << QStringLiteral("StickerMarket")
                                    << QList<int>{CMD_StickerBanners, CMD_StickerPackages, CMD_StickerPackages}
                                    << QStringLiteral("StickerMarketWidget");
    QTest::newRow("contacts") << QStringLiteral("ContactList") << QList<int>{} << QStringLiteral("ContactTabWidget");
    // This row opens no popup by itself; it only sends one lookup.
    QTest::newRow("support") << QStringLiteral("Support") << QList<int>{CMD_LookupForPreview} << QStringLiteral("");
    QTest::newRow("log out asks first") << QStringLiteral("Logout") << QList<int>{} << QStringLiteral("PopUpWarning");
}

void tst_MainWindow::drawerRowsReachTheirTargets()
{
    QFETCH(QString, id);
    QFETCH(QList<int>, sent);
    QFETCH(QString, popup);
    MessengerMainWindow *window = makeWindow(kTwoPanelSize);
    CommandRecorder commands(window);
    window->showMenu();
    QVERIFY(window->drawer()->sideMenu()->isVisible());
    window->menuClicked(id, nullptr);
    // Log-out leaves the drawer open behind its question.
    QCOMPARE(window->drawer()->sideMenu()->isVisible(), id == QStringLiteral("Logout"));
    QList<int> values;
    // Collects everything that was sent, so an extra command fails the row as surely as a missing
    // one.
    for (const CommandRecorder::Entry &entry : commands.entries())
        values << int(entry.command);
    QCOMPARE(values, sent);
    // A page that the manager still names but has hidden is treated as no popup, which gives the
    // empty class name of the support row.
    const AbstractPopUp *active = PopupManager::isActivePopUpHidden() ? nullptr : PopupManager::activePopUp();
    QCOMPARE(active ? QString::fromLatin1(active->metaObject()->className()) : QString(), popup);
}

void tst_MainWindow::triggersSendTheirCommands_data()
{
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<QVariantList>("payloads");
    // The contact and the id are captured by value, because the lambdas run long after this
    // function has returned.
    Contact contact;
    contact.setMemberID(QStringLiteral("m1"));
    const QString id = QStringLiteral("p1");
    QTest::newRow("start messaging") << Trigger([contact](MessengerMainWindow *w) { w->startMessaging(contact); })
                                     << QList<int>{CMD_StartMessaging} << QVariantList{QVariant::fromValue(contact)};
    QTest::newRow("seen") << Trigger([](MessengerMainWindow *w) { w->sendSeen(QStringLiteral("u1")); })
                          << QList<int>{CMD_SendSeen} << QVariantList{QStringLiteral("u1")};
    QTest::newRow("sticker package page") << Trigger([id](MessengerMainWindow *w) { w->stickerClicked(id); })
                                          << QList<int>{CMD_StickerPackageInfo} << QVariantList{id};
    QTest::newRow("sticker download") << Trigger([id](MessengerMainWindow *w) { w->stickerDownloadPackage(id); })
                                      << QList<int>{CMD_StickerPackageDownload} << QVariantList{id};
    QTest::newRow("sticker download cancelled")
        << Trigger([id](MessengerMainWindow *w) { w->stickerCancelPackageDownload(id); })
        << QList<int>{CMD_StickerCancelDownload} << QVariantList{id};
    QTest::newRow("sticker uninstall") << Trigger([id](MessengerMainWindow *w) { w->stickerUninstallPackage(id); })
                                       << QList<int>{CMD_StickerUninstall} << QVariantList{id};
    // The expected payload is an invalid QVariant: the command carries no data, yet it still has
    // one entry in the list, so both lists keep the same length.
    QTest::newRow("installed stickers") << Trigger([](MessengerMainWindow *w) { w->requestInstalledStickersList(); })
                                        << QList<int>{CMD_InstalledStickers} << QVariantList{QVariant()};
    QTest::newRow("balloon clicked: its chat")
        << Trigger([](MessengerMainWindow *w) {
               Message message;
               message.setFrom(QStringLiteral("u7"));
               // An empty presenter keeps the test from showing a real balloon. The notification
               // is still remembered, so the click after it finds the sender "u7".
               w->trayIcon()->setPresenter([](const QString &, const QString &) {});
               w->trayIcon()->showNotification(NotificationMessage(message, QString(), QString()));
               w->notificationMessageClicked();
           })
        << QList<int>{CMD_NotificationClicked} << QVariantList{QStringLiteral("u7")};
    QTest::newRow("link from a later start")
        << Trigger([](MessengerMainWindow *w) { w->receivedMessage(1, "kelvani://lookup/?key=ab"); })
        << QList<int>{CMD_Lookup} << QVariantList{QStringLiteral("ab")};
    QTest::newRow("support row") << Trigger([](MessengerMainWindow *w) { w->menuClicked(QStringLiteral("Support"), nullptr); })
                                 << QList<int>{CMD_LookupForPreview} << QVariantList{QStringLiteral("support")};
    // The numbers of a request are type, offset and count. The best list, type 2, is asked for
    // before the new one, type 1, and each starts at 0 with 20 packages.
    QTest::newRow("sticker market row: the banners, then the best and the new list's first pages")
        << Trigger([](MessengerMainWindow *w) { w->menuClicked(QStringLiteral("StickerMarket"), nullptr); })
        << QList<int>{CMD_StickerBanners, CMD_StickerPackages, CMD_StickerPackages}
        << QVariantList{QVariant(), QVariant::fromValue(StickerPackageRequest(2, 0, 20)),
                        QVariant::fromValue(StickerPackageRequest(1, 0, 20))};
}

// The package page comes up waiting both for a sticker click and for a lookup's answer,
// even an empty one, and its buttons reach the core through the window.
void tst_MainWindow::stickerPackagePageShowsAndRelays()
{
    MessengerMainWindow *window = makeWindow(kTwoPanelSize);
    CommandRecorder commands(window);
    StickerPackageInfoPage *page = StickerPackageInfoPage::instance();
    // The answer is an invalid QVariant, which still has to bring the page up. Being an answer, it
    // must not cause a new request either.
    window->commandResponse(CMD_StickerLookupResult, QVariant());
    QCOMPARE(PopupManager::activePopUp(), page);
    QVERIFY(!PopupManager::isActivePopUpHidden());
    QCOMPARE(commands.size(), 0);
    // Hidden in between, so the second appearance is certainly caused by the sticker click.
    PopupManager::hideActivePopUp();

    window->stickerClicked(QStringLiteral("p2"));
    QCOMPARE(PopupManager::activePopUp(), page);
    QVERIFY(!PopupManager::isActivePopUpHidden());
    // The signals are emitted by hand in place of button presses. What is tested is the path from
    // the page through the window to the core.
    emit page->download(QStringLiteral("p2"));
    emit page->cancel(QStringLiteral("p2"));
    emit page->uninstall(QStringLiteral("p2"));
    QList<int> values;
    for (const CommandRecorder::Entry &entry : commands.entries()) {
        values << int(entry.command);
        // The id has to pass through unchanged in each of the four commands, the one sent by the
        // click included.
        QCOMPARE(entry.payload.toString(), QStringLiteral("p2"));
    }
    QCOMPARE(values, (QList<int>{CMD_StickerPackageInfo, CMD_StickerPackageDownload, CMD_StickerCancelDownload,
                                 CMD_StickerUninstall}));
}

// The window installs the contacts area's hooks before it builds the popup, so the popup
// shows the one contacts list and the contacts answers reach it.
void tst_MainWindow::contactsPopupHoldsTheContactsList()
{
    MessengerMainWindow *window = makeWindow(kTwoPanelSize);
    // Asking for the popup is what creates it, as hiddenPagesWaitForFirstUse shows, so this is the
    // first use.
    QVERIFY(window->contactTab());
    QVERIFY(window->contactTab()->isAncestorOf(ContactTab::instance()));
}

// The first window builds what it shows; the pages behind rows, tabs and answers are made on
// their first use, and answers meant for a popup's own request find no popup to fill.
void tst_MainWindow::hiddenPagesWaitForFirstUse()
{
    MessengerMainWindow *window = makeWindow(kTwoPanelSize);
    // The search goes through the window's children by type, so an empty list means that no such
    // page was built under this window.
    QVERIFY(window->findChildren<Setting *>().isEmpty());
    QVERIFY(window->findChildren<MarketWidget *>().isEmpty());
    QVERIFY(window->findChildren<CreateChannel *>().isEmpty());
    QVERIFY(window->findChildren<CreateGroup *>().isEmpty());
    QVERIFY(window->findChildren<ContactTabWidget *>().isEmpty());
    QVERIFY(window->findChildren<EnterPassword *>().isEmpty());
    // Belongs to a request the channel popup would have made. With no such popup the answer has to
    // be dropped, not be the reason to build one.
    window->commandResponse(CMD_CheckChannelIdAvailability, QVariant::fromValue(ChannelIdAvailability()));
    QVERIFY(window->findChildren<CreateChannel *>().isEmpty());

    // A contacts answer reaches the one contacts list without making the popup that shows it.
    Contact contact(QStringLiteral("u1"), QStringLiteral("98912"), QStringLiteral("Ali"), QString());
    window->commandResponse(CMD_GetContacts, QVariant::fromValue(QHash<QString, Contact>{{contact.memberID(), contact}}));
    QCOMPARE(ContactTab::instance()->contact(QStringLiteral("u1")).number(), QStringLiteral("98912"));
    QVERIFY(window->findChildren<ContactTabWidget *>().isEmpty());
    // The first real use. Exactly one popup may exist afterwards, and the accessor has to return
    // that one instead of making a second.
    window->menuClicked(QStringLiteral("CreateNewChanel"), nullptr);
    QCOMPARE(window->findChildren<CreateChannel *>().size(), 1);
    QCOMPARE(window->createChannelPopup(), window->findChild<CreateChannel *>());
}

// What the window sends by itself: each trigger its value and payload, in order.
void tst_MainWindow::triggersSendTheirCommands()
{
    QFETCH(Trigger, trigger);
    QFETCH(QList<int>, sent);
    QFETCH(QVariantList, payloads);
    MessengerMainWindow *window = makeWindow(kTwoPanelSize);
    // The recorder is attached after the window is shown, so the list starts with what the trigger
    // causes.
    CommandRecorder commands(window);
    trigger(window);
    QList<int> values;
    QVariantList carried;
    for (const CommandRecorder::Entry &entry : commands.entries()) {
        values << int(entry.command);
        carried << entry.payload;
    }
    // Comes before the loop on purpose: once the commands match, both payload lists are known to
    // be long enough for the index.
    QCOMPARE(values, sent);
    for (int i = 0; i < sent.size(); ++i) {
        // The two own types are compared field by field, so the test does not rely on QVariant
        // knowing how to compare them. Plain payloads are compared directly.
        if (payloads.at(i).userType() == qMetaTypeId<Contact>()) {
            QCOMPARE(carried.at(i).value<Contact>().memberID(), payloads.at(i).value<Contact>().memberID());
        } else if (payloads.at(i).userType() == qMetaTypeId<StickerPackageRequest>()) {
            const auto request = carried.at(i).value<StickerPackageRequest>();
            const auto expected = payloads.at(i).value<StickerPackageRequest>();
            QCOMPARE(request.type(), expected.type());
            QCOMPARE(request.offset(), expected.offset());
            QCOMPARE(request.count(), expected.count());
        } else {
            QCOMPARE(carried.at(i), payloads.at(i));
        }
    }
}

void tst_MainWindow::stickerRemovalAsksFirst_data()
{
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("uninstalled");
    // The second request takes the place of the first while the question is open, so one yes
    // removes "b" and leaves "a" installed.
    QTest::newRow("two requests before the answer: only the second goes")
        << QStringList{"a", "b"} << true << QStringList{"b"};
    QTest::newRow("no keeps the package") << QStringList{"a"} << false << QStringList();
    // The test still presses yes here. With no question asked by the window, that press has to
    // remain without effect.
    QTest::newRow("an empty id asks nothing") << QStringList{""} << true << QStringList();
}

// Removing a sticker package waits for the user's yes, which is taken once.
void tst_MainWindow::stickerRemovalAsksFirst()
{
    QFETCH(QStringList, requests);
    QFETCH(bool, yes);
    QFETCH(QStringList, uninstalled);
    MessengerMainWindow *window = makeWindow(kTwoPanelSize);
    CommandRecorder commands(window);
    // The requests are made back to back, before any answer, which is what the row with two of
    // them is about.
    for (const QString &request : requests)
        window->removeStickerPackage(request);
    if (yes)
        PopUpWarning::instance()->yesButtonPressed();
    else
        PopUpWarning::instance()->noButtonPressed();
    // A later answer of the shared popup is another page's.
    emit PopUpWarning::instance()->popUpresponse(PopUpWarning::Yes, QStringLiteral("removeStickerPackage"));
    QStringList ids;
    for (const QVariant &payload : commands.payloads(CMD_StickerUninstall))
        ids << payload.toString();
    QCOMPARE(ids, uninstalled);
    // Compares the number of all commands as well, so neither the question nor the later answer
    // may send anything else.
    QCOMPARE(commands.size(), uninstalled.size());
}

void tst_MainWindow::logoutAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes logs out and forgets the recent emojis") << true;
    QTest::newRow("no changes nothing") << false;
}

// Log-out asks first; the answer is taken once, and a later warning answer is not taken for
// a log-out.
void tst_MainWindow::logoutAsksFirst()
{
    QFETCH(bool, yes);
    MessengerMainWindow *window = makeWindow(kTwoPanelSize);
    CommandRecorder commands(window);
    EmojiWidget *emojis = StickerEmojiPopUp::instance()->emojiWidget();
    // Puts an emoji into the recent list first; with an empty list the check at the end could not
    // tell forgetting from never having had one.
    emojis->emojiClicked(QStringLiteral("\U0001F600"));
    window->logoutMenu();
    // The warning popup is shared, and this word tells whose question it shows. It is the same
    // word that the repeated answer below carries.
    QCOMPARE(PopUpWarning::instance()->applicator(), QStringLiteral("Logout"));
    if (yes)
        PopUpWarning::instance()->yesButtonPressed();
    else
        PopUpWarning::instance()->noButtonPressed();
    // Repeats a yes under the same word after the question was answered. After a yes it must not
    // log out twice, and after a no it must not log out at all.
    emit PopUpWarning::instance()->popUpresponse(PopUpWarning::Yes, QStringLiteral("Logout"));
    QCOMPARE(commands.count(CMD_Logout), yes ? 1 : 0);
    QCOMPARE(commands.size(), yes ? 1 : 0);
    // Emptied only by a yes: a declined log-out has to leave the recent emojis as they were.
    QCOMPARE(emojis->recentEmojis().isEmpty(), yes);
}

// Under a real X server the signed-in window in one and two panels, in Persian and in
// English, looks as the committed references; the first start fills nine tenths of the
// 1920 x 1080 screen, centred.
void tst_MainWindow::screenshotsMatchReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    // An empty mode means this is the ordinary run. It starts the same test function again in a
    // child with a screen of known size and resolution, reports the child's failure text, and does
    // nothing more itself.
    if (mode.isEmpty()) {
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction(),
                                                              QStringLiteral("-screen 0 1920x1080x24 -dpi 96"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    // Set before any window is built, so the pictures do not depend on a scale factor worked out
    // for the screen.
    uiScaleFactor = 1.0;
    {
        // In a block of its own, so this window is destroyed before the pictures are taken.
        MessengerMainWindow first;
        first.initializesizepos();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        // Checked first, since a panel that takes part of the screen would change the nine tenths
        // expected in the next line.
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1920, 1080));
        // Waits, because a real X server applies position and size some time after they are
        // requested.
        QTRY_COMPARE(first.geometry(), QRect(96, 54, 1728, 972));
    }
    // Collected instead of failing at once, so a single run names every one of the four pictures
    // that differ.
    QStringList mismatches;
    for (const QString &language : {kEnglish, kPersian}) {
        for (const QSize &size : {kOnePanelSize, kTwoPanelSize}) {
            // Gives each picture the same starting preferences; the language comes after the
            // reset, which would otherwise undo it.
            resetPreferences();
            useLanguage(language);
            MessengerMainWindow window;
            // A fixed size keeps the window at the size of the reference picture.
            window.setFixedSize(size);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The default background is decoded off the GUI thread.
            const auto *content = window.findChild<ContentPanel *>();
            QVERIFY(content);
            QTRY_VERIFY(!content->fittedBackground().isNull());
            // A short extra run of the event loop, so the paint that uses the new background can
            // happen before the picture is taken.
            QTest::qWait(50);
            // Gives for example "mainwindow-one-en" for the narrow English window and
            // "mainwindow-two-fa" for the wide Persian one, which are the names of the references.
            const QString name = QStringLiteral("mainwindow-%1-%2")
                                     .arg(size == kOnePanelSize ? "one" : "two",
                                          language == kEnglish ? "en" : "fa");
            if (!ScreenshotReference::matches(window.grab().toImage(),
                                              TestSupport::dataDir() + QStringLiteral("/references"), name,
                                              mode == "update"))
                mismatches << name;
        }
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                      .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

// Creates a full QApplication, which widgets need.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
