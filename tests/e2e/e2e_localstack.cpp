#include "app/DesktopStartup.h"
#include "bubbles/ChatMessageWidget.h"
#include "bubbles/ProgressCircle.h"
#include "chat/ChatMessageContainer.h"
#include "chat/ChatWindow.h"
#include "composer/CustomTextEdit.h"
#include "composer/FilesSenderWidget.h"
#include "composer/MessageEditingWidget.h"
#include "composer/StickerEmojiPopUp.h"
#include "composer/StickerEmojiPopUpHeader.h"
#include "composer/StickerGroupPanel.h"
#include "composer/StickerItemWidget.h"
#include "stickershop/StickerMarketStickerPackageItem.h"
#include "stickershop/StickerMarketWidget.h"
#include "stickershop/StickerPackageInfoContentWidget.h"
#include "stickershop/StickerPackageInfoPage.h"
#include "composer/StickersWidget.h"
#include "contacts/ContactWidget.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConversationTab.h"
#include "conversations/SidePanel.h"
#include "conversations/SidePanelFooter.h"
#include "kit/CustomLineEdit.h"
#include "kit/DateConverter.h"
#include "kit/ElidedLabel.h"
#include "kit/IconButtonUnreadCount.h"
#include "kit/MenuItem.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/LoadingSign.h"
#include "kit/WaitingSpinnerWidget.h"
#include "localstack/LocalStack.h"
#include "managers/Manager.h"
#include "managers/chats/Chat.h"
#include "managers/chats/ChatManager.h"
#include "market/ChannelSuggestionWidget.h"
#include "market/MarketWidget.h"
#include "model/message/MessageEnums.h"
#include "runtime/DataBase.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"
#include "shell/KelvaniDesktop.h"
#include "shell/MessengerMainWindow.h"
#include "signin/EnterActivationCode.h"
#include "signin/EnterMobileNumber.h"
#include "signin/Register.h"
#include "startup/KelvaniDesktopCore.h"
#include "webapi/ApiResultCode.h"
#include "webapi/KelvaniWebApi.h"
#include "webapi/ProcedureHandler.h"
#include "support/KeyboardText.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>

namespace {

// Every step that waits on the service: a sign-in, a chat server's answer, a contacts sync.
constexpr int kServiceWaitMs = 20000;
const char kScreenshotVariable[] = "KELVANI_E2E_SCREENSHOTS";
const QString kScreenshotName = QStringLiteral("localstack_chat");
const QString kText = QStringLiteral("Hello from the desktop");
// Clock-dependent texts of the chat, fixed before the screenshot: the day and the one before
// it in one year of either calendar, so that neither label names a year.
const QDate kFixedDay(2026, 1, 2);
const QTime kFixedTimeOfDay(12, 0);
const char kBubbleName[] = "ChatMessage";
// The demo content the tour opens.
const QString kGroup = QStringLiteral("g_demo_friends");
const QString kStickerPackage = QStringLiteral("1001");
constexpr int kPackageStickers = 4;
const QString kStickerStoreRow = QStringLiteral("StickerMarket");
// The market's landing has three rows, a banner, a slider and a board of three channels.
constexpr int kMarketRows = 3;
constexpr int kMarketTiles = 3;
// A page of the group's history.
constexpr int kGroupPage = 20;

template <typename T>
T *visibleChild(QWidget *root, const QString &name = QString())
{
    if (!root)
        return nullptr;
    const QList<T *> found = root->findChildren<T *>(name);
    for (T *widget : found) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

void print(const QString &line)
{
    // The program's own message handler swallows Qt's messages for the rest of the run.
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Whether a process of that id is still there (a zombie counts: nobody reaped it).
bool processExists(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

// The ids of the running processes whose command line names `text`.
QList<qint64> processesNaming(const QString &text)
{
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == QCoreApplication::applicationPid())
            continue;
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (file.open(QIODevice::ReadOnly) && QString::fromLocal8Bit(file.readAll().replace('\0', ' ')).contains(text))
            found << pid;
    }
    return found;
}

} // namespace

// A newcomer's first run on the local service stack, end to end: the stack's servers and
// answering peer started by the launcher's own class, the program started in-process by the
// start-up `main` runs, and its real widgets used as a user would: the wizard with the code
// the server printed, the second account's chat from the contacts, a text sent and echoed,
// both messages seen in the chat store, the chat compared with a committed screenshot, a
// picture sent that reaches the other account, the demo group opened with its history, the
// market page with its rows, and a sticker package installed from the sticker store that
// the picker then offers, one of its stickers sent to the other account.
// The start-up runs its own event loop; the test drives the program from inside that loop
// (a zero-time timer set by the start-up's desktop hook) and looks at the results once the
// loop has ended. Runs under xvfb-run on Qt's X platform.
class LocalStackEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void signInAndChat();

private:
    // The start-up's hooks: the stack and the client's environment before anything reads
    // them, then the drive once the desktop is made.
    bool startStack();
    void drive();
    void signIn();
    void openSecondAccountsChat(ChatWindow **chat);
    void sendAndSeeTheEcho(ChatWindow *window);
    void sendAPictureThatArrives(ChatWindow *window);
    void openTheGroup();
    void openTheMarket();
    void installFromTheStickerStore();
    SidePanel *sidePanel() const;
    // Both messages in the core's chat store, seen, read on the core thread.
    QList<Message> storedMessages();
    void compareScreenshot(ChatWindow *window);
    // Ends the stack and checks that none of its processes is left.
    void stopStack();
    // Runs `work` on the stack's thread and waits for it.
    void onStackThread(const std::function<void()> &work);

    // Outside the test's own sandbox (root's, mode 700): run as root, prosody's user passes
    // through to its part of the stack folder.
    QTemporaryDir m_folder{QStringLiteral("/tmp/kelvani-e2e-XXXXXX")};
    QThread m_stackThread;
    std::unique_ptr<LocalStack> m_stack;
    QString m_stackError;
    QStringList m_codes;
    // The file messages that reached the peer.
    QStringList m_peerReceived;
    KelvaniDesktop *m_desktop = nullptr;
    QElapsedTimer m_sinceStartup;
    // When the application object was there, and when the stack was up (servers and peer),
    // since the start-up call.
    qint64 m_applicationMs = 0;
    qint64 m_stackStartedMs = -1;
    // From the code's typing: when the core had the server's acceptance (set on the core
    // thread), and when the wizard's completion had built the main window.
    QElapsedTimer m_sinceActivation;
    std::atomic<qint64> m_acceptedMs{-1};
    qint64 m_mainWindowBuiltMs = -1;
    bool m_driven = false;
    // The client's data folder, as the running program names it.
    QString m_dataFolder;
};

void LocalStackEndToEnd::signInAndChat()
{
    QVERIFY(m_folder.isValid());
    TestSupport::useUsualUmask();
    QVERIFY(QFile::setPermissions(m_folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                       | QFileDevice::ExeOther));
    DesktopStartup startup;
    startup.setApplicationHook([this] { return startStack(); });
    startup.setDesktopHook([this](KelvaniDesktop &desktop) {
        m_desktop = &desktop;
        QTimer::singleShot(0, &desktop, [this] {
            drive();
            // The tray's exit: the loop ends, the core thread stops and the start-up returns.
            m_desktop->exit();
        });
    });
    // No application object yet: the program's path from the kernel.
    QByteArray program = QFile::encodeName(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    char *arguments[] = {program.data(), nullptr};
    m_sinceStartup.start();
    const int status = startup.run(1, arguments);
    const bool driveFailed = QTest::currentTestFailed();
    stopStack();
    if (driveFailed)
        return;
    QVERIFY2(m_stackError.isEmpty(), qPrintable(m_stackError));
    QCOMPARE(status, 0);
    QVERIFY(m_driven);
    QVERIFY2(m_sinceStartup.elapsed() < 90000, qPrintable(QString::number(m_sinceStartup.elapsed())));
    // Whatever the umask, everything the run left in the data folder (stores, caches, log,
    // emoji pages) is the user's only.
    QVERIFY(!m_dataFolder.isEmpty());
    QCOMPARE(TestSupport::openToOthers(m_dataFolder), QStringList());
}

bool LocalStackEndToEnd::startStack()
{
    m_applicationMs = m_sinceStartup.elapsed();
    // On a thread of its own, as the launcher's stack runs beside the client's process: the
    // start-up's work on this thread does not hold the stack's steps back.
    m_stackThread.start();
    m_stack = std::make_unique<LocalStack>(m_folder.filePath(QStringLiteral("stack")));
    m_stack->moveToThread(&m_stackThread);
    connect(m_stack.get(), &LocalStack::activationCodePrinted, this,
            [this](const QString &number, const QString &code) { m_codes << number + QLatin1Char(' ') + code; });
    connect(m_stack.get(), &LocalStack::started, this, [this] { m_stackStartedMs = m_sinceStartup.elapsed(); });
    connect(m_stack.get(), &LocalStack::peerReceived, this, [this](const QString &id) { m_peerReceived << id; });
    connect(m_stack.get(), &LocalStack::startFailed, this, [this](const QString &error) { m_stackError = error; });
    bool prepared = false;
    onStackThread([&] {
        prepared = m_stack->prepare();
        m_stackError = m_stack->errorString();
    });
    if (!prepared)
        return false;
    const QProcessEnvironment environment = m_stack->clientEnvironment(LocalStack::First);
    for (const QString &name : environment.keys())
        qputenv(name.toLocal8Bit().constData(), environment.value(name).toLocal8Bit());
    // The client starts while the servers and the peer come up.
    QMetaObject::invokeMethod(m_stack.get(), [this] { m_stack->startInBackground(LocalStack::AnsweringPeer); });
    return true;
}

void LocalStackEndToEnd::onStackThread(const std::function<void()> &work)
{
    QMetaObject::invokeMethod(m_stack.get(), work, Qt::BlockingQueuedConnection);
}

void LocalStackEndToEnd::drive()
{
    m_dataFolder = DataBase::dataFolder();
    signIn();
    if (QTest::currentTestFailed())
        return;
    ChatWindow *window = nullptr;
    openSecondAccountsChat(&window);
    if (QTest::currentTestFailed())
        return;
    sendAndSeeTheEcho(window);
    if (QTest::currentTestFailed())
        return;
    compareScreenshot(window);
    if (QTest::currentTestFailed())
        return;
    const QList<QPair<QString, std::function<void()>>> tour{
            {QStringLiteral("a picture sent and received"), [&] { sendAPictureThatArrives(window); }},
            {QStringLiteral("the group with its history"), [&] { openTheGroup(); }},
            {QStringLiteral("the market page"), [&] { openTheMarket(); }},
            {QStringLiteral("a sticker package installed, one of its stickers sent"),
             [&] { installFromTheStickerStore(); }},
    };
    for (const auto &step : tour) {
        const qint64 started = m_sinceStartup.elapsed();
        step.second();
        if (QTest::currentTestFailed())
            return;
        print(QStringLiteral("%1: %2 ms").arg(step.first).arg(m_sinceStartup.elapsed() - started));
    }
    m_driven = true;
}

void LocalStackEndToEnd::signIn()
{
    Register *wizard = m_desktop->signInWizard();
    QVERIFY(wizard);
    QVERIFY(QTest::qWaitForWindowExposed(wizard));
    const qint64 wizardMs = m_sinceStartup.elapsed();
    // The stack comes up beside the client; a user reads the wizard meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(m_stackStartedMs >= 0 || !m_stackError.isEmpty(), kServiceWaitMs);
    QVERIFY2(m_stackError.isEmpty(), qPrintable(m_stackError));
    print(QStringLiteral("start-up to the wizard: %1 ms (aim 3000), the application object at %2 ms; the stack "
                         "(servers and peer, started beside the client) up at %3 ms")
              .arg(wizardMs)
              .arg(m_applicationMs)
              .arg(m_stackStartedMs));

    QTest::mouseClick(visibleChild<QAbstractButton>(wizard, QStringLiteral("introButton")), Qt::LeftButton);
    auto *numberPage = visibleChild<EnterMobileNumber>(wizard);
    QVERIFY(numberPage);
    const QString number = LocalStack::number(LocalStack::First);
    const QString national = LocalStack::nationalNumber(LocalStack::First);
    const QString dialCode = QLatin1Char('+') + number.left(number.size() - national.size());
    auto *codeField = numberPage->findChild<CustomLineEdit *>(QStringLiteral("countryCodeEdit"));
    QVERIFY(codeField);
    if (codeField->text() != dialCode) {
        codeField->clearText();
        KeyboardText::type(codeField, dialCode);
    }
    auto *numberField = numberPage->findChild<CustomLineEdit *>(QStringLiteral("phoneNumberEdit"));
    QVERIFY(numberField);
    KeyboardText::type(numberField, national);
    QTest::mouseClick(numberPage->findChild<QAbstractButton *>(QStringLiteral("nextButton")), Qt::LeftButton);

    auto *codePage = wizard->findChild<EnterActivationCode *>();
    QVERIFY(codePage);
    QTRY_VERIFY_WITH_TIMEOUT(codePage->isVisible(), kServiceWaitMs);
    // The code as the server printed it for this number.
    QTRY_COMPARE_WITH_TIMEOUT(m_codes.size(), 1, kServiceWaitMs);
    const QStringList printed = m_codes.first().split(QLatin1Char(' '));
    QCOMPARE(printed.first(), number);
    QCOMPARE(printed.last().size(), 5);
    // The core's success, told on its own thread as it happens.
    ProcedureHandler *handler = m_desktop->core()->webApi()->handler();
    connect(
            handler, &ProcedureHandler::result, handler,
            [this](ApiProcedure::Type procedure, int result) {
                if (procedure == ApiProcedure::Activation && result == ApiResultCode::Success)
                    m_acceptedMs = m_sinceActivation.elapsed();
            },
            Qt::DirectConnection);
    // The program's own slot, connected first, builds the main window before this one runs.
    connect(wizard, &Register::activationCompleted, this, [this] { m_mainWindowBuiltMs = m_sinceActivation.elapsed(); });
    // Its last digit submits it.
    m_sinceActivation.start();
    KeyboardText::type(codePage->findChild<CustomLineEdit *>(QStringLiteral("activationCodeEdit")), printed.last());

    QTRY_VERIFY_WITH_TIMEOUT(m_desktop->mainWindow() && m_desktop->mainWindow()->isVisible(), kServiceWaitMs);
    MessengerMainWindow *window = m_desktop->mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *sidePanel = window->findChild<SidePanel *>(QStringLiteral("SidePanel"));
    QVERIFY(sidePanel);
    QTRY_VERIFY(sidePanel->conversationTab()->isVisible());
    const qint64 listMs = m_sinceActivation.elapsed();
    print(QStringLiteral("activation to the conversation list: %1 ms (aim 1000): the core's success at %2 ms, the "
                         "main window built at %3 ms, shown with its list from there %4 ms")
              .arg(listMs)
              .arg(m_acceptedMs.load())
              .arg(m_mainWindowBuiltMs)
              .arg(listMs - m_mainWindowBuiltMs));
    QTRY_VERIFY(wizard->isHidden());
    // What the window manager does for the window a user works in: a chat marks what
    // arrives seen only in the active window.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void LocalStackEndToEnd::openSecondAccountsChat(ChatWindow **chat)
{
    MessengerMainWindow *window = m_desktop->mainWindow();
    auto *menuButton = visibleChild<QWidget>(window, QStringLiteral("sidePanelMenuButton"));
    QVERIFY(menuButton);
    QTest::mouseClick(menuButton, Qt::LeftButton);
    MenuItem *contactsRow = nullptr;
    QTRY_VERIFY((contactsRow = visibleChild<MenuItem>(window, QStringLiteral("ContactList"))));
    QTest::mouseClick(contactsRow, Qt::LeftButton);

    // The contacts sync lists the second account.
    const QString peer = m_stack->username(LocalStack::Second);
    ContactWidget *entry = nullptr;
    const auto findEntry = [&] {
        for (ContactWidget *candidate : window->findChildren<ContactWidget *>(QStringLiteral("ContactWidget"))) {
            if (candidate->isVisible() && candidate->contact().memberID() == peer)
                entry = candidate;
        }
        return entry != nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(findEntry(), kServiceWaitMs);
    QTest::mouseClick(entry, Qt::LeftButton);
    QAbstractButton *sendMessage = nullptr;
    QTRY_VERIFY((sendMessage = visibleChild<QAbstractButton>(window, QStringLiteral("sendMessageButton"))));
    QTest::mouseClick(sendMessage, Qt::LeftButton);

    // A window left for another stays under it, shown.
    const auto findChat = [&] {
        for (ChatWindow *candidate : window->findChildren<ChatWindow *>()) {
            if (candidate->isVisible() && candidate->conversationId() == peer)
                *chat = candidate;
        }
        return *chat != nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(findChat(), kServiceWaitMs);
}

void LocalStackEndToEnd::sendAndSeeTheEcho(ChatWindow *window)
{
    auto *input = window->findChild<CustomTextEdit *>(QStringLiteral("ChatWindowMessageInput"));
    QVERIFY(input);
    input->setFocus();
    KeyboardText::type(input, kText);
    QTest::mouseClick(window->findChild<QAbstractButton *>(QStringLiteral("sendRecordButton")), Qt::LeftButton);

    // The own text and the peer's echo, the own one seen by the peer.
    const QString me = Globals::userName();
    ChatMessageWidget *own = nullptr;
    ChatMessageWidget *echo = nullptr;
    const auto findBubbles = [&] {
        own = echo = nullptr;
        for (ChatMessageWidget *bubble : window->findChildren<ChatMessageWidget *>(QLatin1String(kBubbleName))) {
            const Message message = bubble->getMessage();
            if (message.messageBody() != kText)
                continue;
            (message.userId() == me ? own : echo) = bubble;
        }
        return own && echo && own->getMessage().state() == MessageState::Seen;
    };
    QTRY_VERIFY_WITH_TIMEOUT(findBubbles(), kServiceWaitMs);
    QVERIFY(echo->isVisible());

    // The two among the chat's stored history, newest first: the echo, then the own text.
    QList<Message> stored;
    const auto bothSeen = [&] {
        stored.clear();
        for (const Message &message : storedMessages()) {
            if (message.messageBody() == kText)
                stored << message;
        }
        return stored.size() == 2 && stored.at(0).state() == MessageState::Seen
               && stored.at(1).state() == MessageState::Seen;
    };
    QTRY_VERIFY_WITH_TIMEOUT(bothSeen(), kServiceWaitMs);
    QCOMPARE(stored.at(0).messageId(), echo->getMessage().messageId());
    QCOMPARE(stored.at(1).messageId(), own->getMessage().messageId());
    QCOMPARE(stored.at(0).userId(), m_stack->username(LocalStack::Second));
    QCOMPARE(stored.at(1).userId(), me);
}

SidePanel *LocalStackEndToEnd::sidePanel() const
{
    return m_desktop->mainWindow()->findChild<SidePanel *>(QStringLiteral("SidePanel"));
}

// The attach button's file, sent from the send-files dialog: uploaded to the stack's file
// server, sent, and received by the other account.
void LocalStackEndToEnd::sendAPictureThatArrives(ChatWindow *window)
{
    const QString picture = m_folder.filePath(QStringLiteral("photo.png"));
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(0x42, 0x85, 0xf4));
    QVERIFY(image.save(picture));
    ChatWindow::setFilesChooser([picture](QWidget *, const QString &, const QString &, const QString &) {
        return QStringList{picture};
    });
    emit window->composer()->attachBtnClicked();
    ChatWindow::setFilesChooser(nullptr);
    QTRY_VERIFY(window->filesSender() && window->filesSender()->isVisible());
    QAbstractButton *send = nullptr;
    for (QAbstractButton *button : window->filesSender()->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->text() == QCoreApplication::translate("FilesSenderWidget", "Send"))
            send = button;
    }
    QVERIFY(send);
    QTest::mouseClick(send, Qt::LeftButton);

    const QString me = Globals::userName();
    QString sentId;
    const auto sent = [&] {
        for (ChatMessageWidget *bubble : window->findChildren<ChatMessageWidget *>(QLatin1String(kBubbleName))) {
            const Message message = bubble->getMessage();
            if (message.minorType() == MessageMinorType::File && message.userId() == me
                && message.state() >= MessageState::Sent && message.state() != MessageState::Failedsend)
                sentId = message.messageId();
        }
        return !sentId.isEmpty() && m_peerReceived.contains(sentId);
    };
    QTRY_VERIFY_WITH_TIMEOUT(sent(), kServiceWaitMs);
}

// The group from the conversation list's groups: its window with a page of its history.
void LocalStackEndToEnd::openTheGroup()
{
    QTest::mouseClick(sidePanel()->conversationTab()->tabButton(ConversationTab::GroupsTab), Qt::LeftButton);
    ChatWidget *entry = nullptr;
    const auto findEntry = [&] {
        for (ChatWidget *candidate : sidePanel()->findChildren<ChatWidget *>(QStringLiteral("ChatWidget"))) {
            if (candidate->isVisible() && candidate->conversationId() == kGroup)
                entry = candidate;
        }
        return entry != nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(findEntry(), kServiceWaitMs);
    QTest::mouseClick(entry, Qt::LeftButton);
    ChatWindow *group = nullptr;
    const auto opened = [&] {
        group = visibleChild<ChatWindow>(m_desktop->mainWindow());
        return group && group->conversationId() == kGroup && !group->loadingSign()->isVisible()
               && group->findChildren<ChatMessageWidget *>(QLatin1String(kBubbleName)).size() >= kGroupPage;
    };
    QTRY_VERIFY_WITH_TIMEOUT(opened(), kServiceWaitMs);
}

// The market tab: the landing's banner, slider and board, the board's channels named.
void LocalStackEndToEnd::openTheMarket()
{
    SidePanel *panel = sidePanel();
    QTest::mouseClick(panel->footer()->button(SidePanelFooter::MarketTab), Qt::LeftButton);
    MarketWidget *market = panel->marketPage();
    QVERIFY(market);
    const auto shown = [&] {
        int tiles = 0;
        for (ChannelSuggestionWidget *tile : market->findChildren<ChannelSuggestionWidget *>()) {
            if (tile->isVisible() && !tile->titleLabel()->fullText().isEmpty())
                ++tiles;
        }
        return market->isVisible() && market->rowWidgets().size() == kMarketRows && tiles == kMarketTiles
               && !market->loadingSign()->isVisible();
    };
    QTRY_VERIFY_WITH_TIMEOUT(shown(), kServiceWaitMs);
}

// The side menu's sticker shop: the market popup lists the package, its row opens the
// package's page, its circle installs it, the picker of the second account's chat shows its
// stickers, and a click on one sends it to that account.
void LocalStackEndToEnd::installFromTheStickerStore()
{
    MessengerMainWindow *main = m_desktop->mainWindow();
    QTest::mouseClick(visibleChild<QWidget>(main, QStringLiteral("sidePanelMenuButton")), Qt::LeftButton);
    MenuItem *row = nullptr;
    QTRY_VERIFY((row = visibleChild<MenuItem>(main, kStickerStoreRow)));
    QTest::mouseClick(row, Qt::LeftButton);
    StickerMarketStickerPackageItem *item = nullptr;
    const auto findPackage = [&] {
        for (StickerMarketStickerPackageItem *candidate :
             StickerMarketWidget::instance()->findChildren<StickerMarketStickerPackageItem *>()) {
            if (candidate->isVisible() && candidate->titleLabel()->text().contains(QLatin1String("Shapes")))
                item = candidate;
        }
        return item != nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(findPackage(), kServiceWaitMs);
    QTest::mouseClick(item, Qt::LeftButton);
    StickerPackageInfoPage *page = StickerPackageInfoPage::instance();
    StickerPackageInfoContentWidget *content = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(page->isVisible() && (content = page->findChild<StickerPackageInfoContentWidget *>())
                                     && content->downloadButton()->isVisible(),
                             kServiceWaitMs);
    QTest::mouseClick(content->downloadButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(content->downloadButton()->value() > StickerPackageInfoContentWidget::kLastRunningValue,
                             kServiceWaitMs);
    page->hide();
    ChatWindow *window = nullptr;
    openSecondAccountsChat(&window);
    if (QTest::currentTestFailed())
        return;
    window->composer()->showEmojiWidget();
    StickerEmojiPopUp *picker = StickerEmojiPopUp::instance();
    QTRY_VERIFY_WITH_TIMEOUT(picker->stickersWidget()->packageIds().contains(kStickerPackage), kServiceWaitMs);
    QTRY_VERIFY(picker->isVisible());
    QTest::mouseClick(picker->findChild<StickerEmojiPopUpHeader *>()->stickerTab(), Qt::LeftButton);

    // Each sticker of the package on a place of its own, the first one sent by a click.
    StickerGroupPanel *panel = picker->stickersWidget()->panel(kStickerPackage);
    QList<StickerItemWidget *> stickers;
    QTRY_VERIFY(panel->isVisible() && (stickers = panel->findChildren<StickerItemWidget *>()).size() == kPackageStickers);
    QSet<QPair<int, int>> places;
    for (StickerItemWidget *sticker : std::as_const(stickers)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        auto *grid = qobject_cast<QGridLayout *>(panel->layout());
        grid->getItemPosition(grid->indexOf(sticker), &row, &column, &rows, &columns);
        places.insert({row, column});
    }
    QCOMPARE(places.size(), kPackageStickers);
    QTest::mouseClick(stickers.constFirst(), Qt::LeftButton);
    const QString me = Globals::userName();
    QString sentId;
    const auto sent = [&] {
        for (ChatMessageWidget *bubble : window->findChildren<ChatMessageWidget *>(QLatin1String(kBubbleName))) {
            const Message message = bubble->getMessage();
            if (message.minorType() == MessageMinorType::Sticker && message.userId() == me)
                sentId = message.messageId();
        }
        return !sentId.isEmpty() && m_peerReceived.contains(sentId);
    };
    QTRY_VERIFY_WITH_TIMEOUT(sent(), kServiceWaitMs);
}

QList<Message> LocalStackEndToEnd::storedMessages()
{
    Manager *manager = m_desktop->core()->manager();
    const QString peer = m_stack->username(LocalStack::Second);
    QList<Message> stored;
    QMetaObject::invokeMethod(
            manager,
            [&] {
                if (Chat *chat = manager->chatManager()->chat(peer))
                    stored = chat->newestMessages(0, ChatManager::PageSize);
            },
            Qt::BlockingQueuedConnection);
    return stored;
}

void LocalStackEndToEnd::compareScreenshot(ChatWindow *window)
{
    // The times and the days come from the clock; set through the bubbles' and the day
    // containers' own setters, they are laid out as the real ones. The demo history ends
    // before the stack's first day, the text is sent on it or later: the days shown are the
    // demo's last and today, whatever the time of day, each fixed by its place (the lowest
    // is the newest).
    const QDateTime fixedTime(kFixedDay, kFixedTimeOfDay);
    // A day label names the year of a day outside the clock's.
    DateConverter::setClock([fixedTime] { return fixedTime.toMSecsSinceEpoch(); });
    const auto restoreClock = qScopeGuard([] { DateConverter::setClock(nullptr); });
    const auto fixClockTexts = [&] {
        for (ChatMessageWidget *bubble : window->findChildren<ChatMessageWidget *>(QLatin1String(kBubbleName)))
            bubble->setTime(fixedTime.toMSecsSinceEpoch());
        QList<ChatMessageContainer *> days = window->findChildren<ChatMessageContainer *>();
        const auto top = [window](const QWidget *day) { return day->mapTo(window, QPoint(0, 0)).y(); };
        std::sort(days.begin(), days.end(),
                  [&top](const ChatMessageContainer *a, const ChatMessageContainer *b) { return top(a) > top(b); });
        for (int i = 0; i < days.size(); ++i)
            days.at(i)->setDate(kFixedDay.addDays(-i));
    };
    const QString folder = TestSupport::dataDir() + QStringLiteral("/references");
    const bool update = ScreenshotReference::mode(kScreenshotVariable) == "update";
    // The board as it shows on the window, over the chat background and under the composer;
    // not the header, whose last-seen line follows the peer's presence.
    QWidget *board = window->scrollArea();
    QWidget *topLevel = board->window();
    const QRect area(board->mapTo(topLevel, QPoint(0, 0)), board->size());
    // The history page from the server's chat archive ends the loading sign.
    QTRY_VERIFY_WITH_TIMEOUT(!window->loadingSign()->isVisible(), kServiceWaitMs);
    QImage previous;
    const auto settled = [&] {
        fixClockTexts();
        const QImage shot = topLevel->grab(area).toImage();
        const bool same = shot == previous;
        previous = shot;
        return same;
    };
    QTRY_VERIFY(settled());
    if (update) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(ScreenshotReference::matches(previous, folder, kScreenshotName, true));
        return;
    }
    QVERIFY2(ScreenshotReference::matches(previous, folder, kScreenshotName, false),
             qPrintable(QStringLiteral("the chat differs from references/%1.png; the shot is in %2")
                                .arg(kScreenshotName, QDir::tempPath())));
}

void LocalStackEndToEnd::stopStack()
{
    if (!m_stack)
        return;
    QList<qint64> children;
    onStackThread([&] {
        children = m_stack->processIds();
        m_stack->stop();
    });
    const QString folder = m_stack->folder();
    m_stackThread.quit();
    m_stackThread.wait();
    m_stack.reset();
    for (qint64 pid : children)
        QVERIFY2(!processExists(pid), qPrintable(QString::number(pid)));
    QCOMPARE(processesNaming(folder), QList<qint64>());
}

QTEST_APPLESS_MAIN(LocalStackEndToEnd)
#include "e2e_localstack.moc"
