#include "appearance/Setting.h"
#include "chat/ChatWindow.h"
#include "composer/MessageEditingWidget.h"
#include "conversations/ChatWidget.h"
#include "conversations/SidePanel.h"
#include "kit/PopUpWarning.h"
#include "support/DesktopOnServers.h"
#include "testserver/ConversationListTestService.h"
#include "testserver/UserListTestService.h"
#include "updater/AppController.h"
#include "webapi/RestartHook.h"

#include <QAction>
#include <QMenu>
#include <QSlider>
#include <QtTest>

#include <memory>

namespace {

// One chat for each way the run ends, so that no row finds another's draft.
const QString kScalePeer = QStringLiteral("dana");
const QString kTrayPeer = QStringLiteral("omid");
const int kWaitMs = DesktopOnServers::WaitMs;
// Wide enough for two panels: the settings page takes the side panel, the chat stays shown.
const QSize kWindowSize(1280, 760);
// A run that does not end by then did not end.
const int kRunEndMs = 15000;

enum class Ending { ScaleRestart, TrayQuit };

bool waitFor(const std::function<bool()> &condition, int ms = kWaitMs)
{
    return QTest::qWaitFor(condition, ms);
}

} // namespace

Q_DECLARE_METATYPE(Ending)

// The whole program signed in on prosody and the test web API, ended the ways a user ends
// it while a chat shows a typed text: the run that follows lists the chat with that draft
// and puts it back into the chat's composer.
class tst_DraftAcrossRunsFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void typedTextOutlivesTheRun_data();
    void typedTextOutlivesTheRun();

private:
    // Runs the event loop as main does, after `end` ended the run: the exit code.
    int runUntilTheEnd(const std::function<void()> &end);

    DesktopOnServers m_servers;
    // The server's lists a start asks for: no group, no channel, no chat it knows of.
    std::unique_ptr<UserListTestService> m_userList;
    std::unique_ptr<ConversationListTestService> m_conversations;
};

void tst_DraftAcrossRunsFlow::initTestCase()
{
    WebApiServerRig &web = *m_servers.program.rig;
    m_userList = std::make_unique<UserListTestService>(&web.server, &web.service, nullptr, nullptr);
    m_conversations = std::make_unique<ConversationListTestService>(&web.server, &web.service);
    QString error;
    QVERIFY2(m_servers.start({kScalePeer, kTrayPeer}, kWindowSize, &error), qPrintable(error));
    for (const QString &peer : {kScalePeer, kTrayPeer}) {
        QVERIFY(!m_servers.peerSends(peer, QStringLiteral("hello")).isEmpty());
        QVERIFY(waitFor([this, peer] { return m_servers.tab()->chatWidget(peer) != nullptr; }));
    }
    // As the start-up sets them up; a restart starts nothing here.
    RestartHook::setAction(&AppController::exitForRestart);
    AppController::setProcessStarter([](const QString &, const QStringList &) { return true; });
}

void tst_DraftAcrossRunsFlow::cleanup()
{
    RestartHook::setAction({});
    AppController::setProcessStarter({});
}

int tst_DraftAcrossRunsFlow::runUntilTheEnd(const std::function<void()> &end)
{
    KelvaniDesktop *desktop = m_servers.program.desktop.get();
    // What the start-up connects: the application's last signal ends the core.
    const QMetaObject::Connection quitting =
        connect(qApp, &QCoreApplication::aboutToQuit, desktop, &KelvaniDesktop::aboutToQuit);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    watchdog.start(kRunEndMs);
    QTimer::singleShot(0, end);
    const int code = QApplication::exec();
    disconnect(quitting);
    return code;
}

void tst_DraftAcrossRunsFlow::typedTextOutlivesTheRun_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("peer");
    QTest::newRow("scale changed, applied, restart confirmed")
        << Ending::ScaleRestart << int(AppController::ExitRestart) << kScalePeer;
    QTest::newRow("quit from the tray menu") << Ending::TrayQuit << int(AppController::ExitQuit) << kTrayPeer;
}

// The text lives only in the composer of the shown chat (it was never left), and a restart
// the program makes itself, or a quit, ends the run: before that it is handed to the core as
// the chat's draft, so the next run lists it and the reopened chat holds it.
void tst_DraftAcrossRunsFlow::typedTextOutlivesTheRun()
{
    QFETCH(Ending, ending);
    QFETCH(int, exitCode);
    QFETCH(QString, peer);
    const QString typed = QStringLiteral("typed before the end %1").arg(QTest::currentDataTag());
    ChatWindow *chat = m_servers.openChat(peer);
    QVERIFY(chat);
    QTest::keyClicks(chat->composer()->input(), typed);

    const auto end = [this, ending] {
        MessengerMainWindow *window = m_servers.window();
        if (ending == Ending::TrayQuit) {
            window->trayMenu()->actions().constLast()->trigger();
            return;
        }
        SidePanel *side = window->sidePanel();
        side->showSettingTab();
        Setting *page = side->settingPage();
        page->aboutToOpen();
        page->scaleSlider()->setValue(page->scaleSlider()->value() == 150 ? 160 : 150);
        page->applyScaleButton()->click();
        PopUpWarning::instance()->yesButtonPressed();
    };
    QVERIFY(m_servers.shownChat(peer));
    QCOMPARE(runUntilTheEnd(end), exitCode);

    QString error;
    QVERIFY2(m_servers.restartProgram(kWindowSize, &error), qPrintable(error));
    // What the chat's row holds as its draft, or why it holds none.
    const auto listedDraft = [&]() -> QString {
        ChatWidget *entry = m_servers.tab()->chatWidget(peer);
        if (!entry)
            return QStringLiteral("(no row)");
        const Conversation conversation = entry->chatWidgetData().conversation();
        return conversation.hasDraft() ? conversation.toDraftMessage().draftMessage() : QStringLiteral("(no draft)");
    };
    QVERIFY2(waitFor([&] { return listedDraft() == typed; }), qPrintable(listedDraft()));
    ChatWindow *reopened = m_servers.openChat(peer);
    QVERIFY(reopened);
    QTRY_COMPARE_WITH_TIMEOUT(reopened->composer()->input()->toPlainText(), typed, kWaitMs);
}

QTEST_MAIN(tst_DraftAcrossRunsFlow)
#include "tst_draftacrossrunsflow.moc"
