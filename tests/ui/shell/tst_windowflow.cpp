#include "bubbles/ChatMessageWidget.h"
#include "chat/ChatMessageContainer.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "chat/ChatWindowTitle.h"
#include "chat/DeleteMessage.h"
#include "chat/MessageBoard.h"
#include "composer/FilesSenderWidget.h"
#include "composer/ForwardMessageWidget.h"
#include "composer/MessageEditingWidget.h"
#include "composer/ReplyMessageWidget.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConnectionStatusWidget.h"
#include "conversations/SidePanelFooter.h"
#include "kit/CustomScrollArea.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "model/control/SeenMessage.h"
#include "model/message/MessageMinorType.h"
#include "profiles/BotLookupViewer.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/SettingsStore.h"
#include "shell/ContentPanel.h"
#include "shell/SlidingMenu.h"
#include "support/CommandRecorder.h"
#include "support/DesktopOnServers.h"
#include "testserver/ChatArchiveTestService.h"
#include "testserver/ConversationListTestService.h"
#include "testserver/FileUploadTestService.h"
#include "ui/chat/BoardFixture.h"

#include <QImage>
#include <QJsonArray>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr int kWaitMs = DesktopOnServers::WaitMs;
const QString kPeer = QStringLiteral("bob");
const QSize kTwoPanels(1000, 640);
const QSize kOnePanel(600, 640);
const QString kSupportBot = QStringLiteral("support_bot");

// Whether the panel shows the window on top of everything else it holds: the widget in the
// panel's middle is the window or one of its children, and the hint is gone.
bool shownOnTop(ContentPanel *panel, ChatWindow *window)
{
    QWidget *middle = panel->childAt(panel->rect().center());
    return window && window->isVisible() && middle && (middle == window || window->isAncestorOf(middle));
}

// The lowest bubble the window shows, by its place on the board.
ChatMessageWidget *lowestBubble(ChatWindow *window)
{
    ChatMessageWidget *lowest = nullptr;
    int bottom = -1;
    for (ChatMessageContainer *container : window->history()->dayContainers()) {
        for (ChatMessageWidget *bubble : container->orderedBubbles()) {
            const int y = bubble->mapTo(window, QPoint(0, bubble->height())).y();
            if (y > bottom) {
                bottom = y;
                lowest = bubble;
            }
        }
    }
    return lowest;
}

} // namespace

// The main window as a user meets it: the whole program signed in on the private chat
// server and the test web API, talking with a partner's messaging client.
class tst_WindowFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void reopenedChatIsShownOnTop_data();
    void reopenedChatIsShownOnTop();
    void newestMessageStaysAboveTheComposer_data();
    void newestMessageStaysAboveTheComposer();
    void nothingIsSeenBehindTheLock();
    void supportRowOpensTheSupportChat();
    void connectionStripTellsTheState();
    // Last: the program quits, and the test's event loops with it.
    void closeWithoutTrayQuits();

private:
    MessengerMainWindow *window() const { return m_servers.window(); }
    ContentPanel *content() const { return window()->contentPanel(); }
    // The partner's chat entry, made by the partner's first message.
    ChatWidget *partnerEntry();
    // A click on the entry, as the user opens a chat from the list; the shown window.
    ChatWindow *clickEntry(ChatWidget *entry);
    // Waits until a one-panel slide has ended.
    bool slideEnded();
    // The partner answers, and the answer shows in the window.
    bool partnerAnswers(ChatWindow *chat, const QString &text, QString *id);
    void sendText(ChatWindow *chat, const QString &text);

    DesktopOnServers m_servers;
    std::unique_ptr<ConversationListTestService> m_conversations;
    std::unique_ptr<ChatArchiveTestService> m_archive;
    std::unique_ptr<FileUploadTestService> m_files;
    QTemporaryDir m_pictures;
};

void tst_WindowFlow::initTestCase()
{
    TestHttpServer &server = m_servers.program.rig->server;
    WebApiTestService &service = m_servers.program.rig->service;
    m_conversations = std::make_unique<ConversationListTestService>(&server, &service);
    m_archive = std::make_unique<ChatArchiveTestService>(&server, &service);
    m_files = std::make_unique<FileUploadTestService>(&server, &service);
    // The drawer's support row looks up "support", which names the support bot.
    server.setRoute("/lookup/", ScriptedReply::json({{QStringLiteral("ResultCode"), 200},
                                                      {QStringLiteral("Type"), QStringLiteral("BOT_DATA")},
                                                      {QStringLiteral("Key"), QStringLiteral("support")},
                                                      {QStringLiteral("MetaData"),
                                                       QJsonObject{{QStringLiteral("ID"), kSupportBot},
                                                                   {QStringLiteral("Name"), QStringLiteral("Support")}}}}));
    QString error;
    QVERIFY2(m_servers.start({kPeer}, kTwoPanels, &error), qPrintable(error));
    // A desktop with a tray, as most are; the last test takes it away.
    window()->setTrayAvailabilityCheck([] { return true; });
}

void tst_WindowFlow::init()
{
    if (!window()->isUnlocked())
        window()->unlockWindow();
    if (window()->size() != kTwoPanels) {
        window()->resize(kTwoPanels);
        QTRY_COMPARE(window()->windowMode(), TwoPanelMode);
    }
    if (!content()->hasNoChatWindow())
        QTest::keyClick(window(), Qt::Key_Escape);
    QVERIFY(DesktopOnServers::activate(window()));
}

ChatWidget *tst_WindowFlow::partnerEntry()
{
    ChatWidget *entry = m_servers.tab()->chatWidget(kPeer);
    if (entry)
        return entry;
    if (m_servers.peerSends(kPeer, QStringLiteral("hello there")).isEmpty())
        return nullptr;
    const bool listed =
            QTest::qWaitFor([&] { return (entry = m_servers.tab()->chatWidget(kPeer)) && entry->isVisible(); }, kWaitMs);
    return listed ? entry : nullptr;
}

ChatWindow *tst_WindowFlow::clickEntry(ChatWidget *entry)
{
    QTest::mouseClick(entry, Qt::LeftButton, Qt::NoModifier, entry->rect().center());
    if (!QTest::qWaitFor([&] { return m_servers.shownChat(kPeer) != nullptr; }, kWaitMs) || !slideEnded())
        return nullptr;
    return m_servers.shownChat(kPeer);
}

bool tst_WindowFlow::slideEnded()
{
    return QTest::qWaitFor([this] { return !window()->panelAnimation(); }, kWaitMs);
}

bool tst_WindowFlow::partnerAnswers(ChatWindow *chat, const QString &text, QString *id)
{
    *id = m_servers.peerSends(kPeer, text);
    return !id->isEmpty() && QTest::qWaitFor([&] { return chat->history()->isMessageShown(*id); }, kWaitMs);
}

void tst_WindowFlow::sendText(ChatWindow *chat, const QString &text)
{
    QTest::keyClicks(chat->composer()->input(), text);
    QTest::keyClick(chat->composer()->input(), Qt::Key_Return);
}

void tst_WindowFlow::reopenedChatIsShownOnTop_data()
{
    QTest::addColumn<QString>("leave");
    QTest::newRow("closed with Escape") << QStringLiteral("escape");
    QTest::newRow("one panel: back arrow") << QStringLiteral("back");
    QTest::newRow("the window hidden and shown") << QStringLiteral("hide");
    QTest::newRow("locked and unlocked") << QStringLiteral("lock");
}

// A chat left for no chat (Escape, the one-panel back arrow, the window hidden to the tray,
// the app lock) and opened again from its list entry shows whole, on top of the chat
// background: its header, its messages and its composer.
void tst_WindowFlow::reopenedChatIsShownOnTop()
{
    QFETCH(QString, leave);
    if (leave == QLatin1String("back")) {
        window()->resize(kOnePanel);
        QTRY_COMPARE(window()->windowMode(), OnePanelMode);
    }
    ChatWidget *entry = partnerEntry();
    QVERIFY(entry);
    ChatWindow *chat = clickEntry(entry);
    QVERIFY(chat);
    QTRY_VERIFY(shownOnTop(content(), chat));
    QTRY_VERIFY_WITH_TIMEOUT(chat->history()->shownMessageCount() > 0, kWaitMs);

    if (leave == QLatin1String("escape")) {
        QTest::keyClick(window(), Qt::Key_Escape);
    } else if (leave == QLatin1String("back")) {
        QTest::mouseClick(chat->title()->backButton(), Qt::LeftButton);
        QVERIFY(slideEnded());
        QVERIFY(window()->isSidePanelRaised());
    } else if (leave == QLatin1String("hide")) {
        window()->close();
        QVERIFY(!window()->isVisible());
        window()->raiseWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QVERIFY(DesktopOnServers::activate(window()));
    } else {
        window()->lockPressed();
        window()->unlockWindow();
    }
    QVERIFY(content()->hasNoChatWindow());

    QCOMPARE(clickEntry(entry), chat);
    QTRY_VERIFY(shownOnTop(content(), chat));
    QVERIFY(chat->title()->isVisible());
    QVERIFY(chat->composer()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(chat->history()->shownMessageCount() > 0, kWaitMs);
}

void tst_WindowFlow::newestMessageStaysAboveTheComposer_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("sent with the reply bar open") << QStringLiteral("reply");
    QTest::newRow("sent with the forward bar open") << QStringLiteral("forward");
    QTest::newRow("a picture sent") << QStringLiteral("picture");
    QTest::newRow("the window grown") << QStringLiteral("grow");
    QTest::newRow("the newest message deleted") << QStringLiteral("delete");
}

// A view at the bottom stays at the bottom whatever opens, closes or goes below it: after
// the user's message and the partner's answer the answer lies above the floating composer,
// and the scroll-end button, which shows only away from the bottom, stays hidden.
void tst_WindowFlow::newestMessageStaysAboveTheComposer()
{
    QFETCH(QString, before);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    ChatWidget *entry = partnerEntry();
    QVERIFY(entry);
    ChatWindow *chat = clickEntry(entry);
    QVERIFY(chat);
    // Enough messages that the board scrolls.
    QString id;
    for (int i = 0; i == 0 || (chat->scrollArea()->verticalScrollBar()->maximum() < 2 * chat->height() && i < 30); ++i)
        QVERIFY(partnerAnswers(chat, QStringLiteral("%1: line %2").arg(tag).arg(i), &id));
    QTRY_COMPARE(chat->scrollArea()->verticalScrollBar()->value(), chat->scrollArea()->verticalScrollBar()->maximum());
    QVERIFY(chat->history()->scrollEndButton()->isHidden());

    QScrollBar *bar = chat->scrollArea()->verticalScrollBar();
    // The user looks at what opened before sending: the board has made room for it.
    int previous = -1;
    const auto settled = [&] {
        const bool same = bar->maximum() == previous;
        previous = bar->maximum();
        return same;
    };
    if (before == QLatin1String("reply")) {
        chat->replyMessage(chat->messageWidget(id)->getMessage());
        QVERIFY(chat->replyBar()->isVisible());
        QTRY_VERIFY(settled());
        sendText(chat, tag);
        QVERIFY(chat->replyBar()->isHidden());
    } else if (before == QLatin1String("forward")) {
        chat->setForwardMessages({chat->messageWidget(id)->getMessage()});
        QVERIFY(chat->forwardBar()->isVisible());
        QTRY_VERIFY(settled());
        sendText(chat, tag);
        QTRY_VERIFY(chat->forwardBar()->isHidden());
    } else if (before == QLatin1String("picture")) {
        const QString path = m_pictures.filePath(QStringLiteral("view.png"));
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(path));
        chat->sendFileList({path});
        QTRY_VERIFY(chat->filesSender() && chat->filesSender()->isVisible());
        QTRY_VERIFY(settled());
        chat->filesSender()->sendBtnPressed();
        QTRY_VERIFY(chat->filesSender()->isHidden());
    } else if (before == QLatin1String("grow")) {
        window()->resize(kTwoPanels + QSize(0, 120));
        QTRY_COMPARE(chat->height(), kTwoPanels.height() + 120);
        sendText(chat, tag);
    } else {
        ChatMessageWidget *bubble = chat->messageWidget(id);
        chat->board()->layout()->activate();
        const QPoint centre = bubble->mapTo(chat->board(), bubble->rect().center());
        BoardFixture::drag(chat->board(), centre, centre + QPoint(0, 15));
        QCOMPARE(chat->selectedMessageCount(), 1);
        chat->deleteMessageSLOTForTitle();
        DeleteMessage::instance()->deleteButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!chat->messageWidget(id), kWaitMs);
        sendText(chat, tag);
    }
    QString answer;
    QVERIFY(partnerAnswers(chat, tag + QStringLiteral(": the answer"), &answer));
    QString place;
    const auto answerAboveComposer = [&] {
        ChatMessageWidget *lowest = lowestBubble(chat);
        if (!lowest)
            return false;
        const int bubbleBottom = lowest->mapTo(chat, QPoint(0, lowest->height())).y();
        place = QStringLiteral("lowest '%1' ends at %2, the composer starts at %3; scroll %4 of %5")
                        .arg(lowest->getMessage().messageBody())
                        .arg(bubbleBottom)
                        .arg(chat->composer()->y())
                        .arg(bar->value())
                        .arg(bar->maximum());
        // The newest by send time is the lowest: a picture goes out once uploaded, after the
        // answer may have come.
        return chat->history()->isMessageShown(answer) && bubbleBottom <= chat->composer()->y()
               && bubbleBottom > chat->composer()->y() - chat->height() / 3;
    };
    const bool above = QTest::qWaitFor(answerAboveComposer, kWaitMs);
    QVERIFY2(above, qPrintable(place));
    QVERIFY(chat->history()->scrollEndButton()->isHidden());
}

// A chat left open behind the app lock sends no seen state for what arrives meanwhile; the
// partner's message is stored and counted, and read only once the user opens the chat.
void tst_WindowFlow::nothingIsSeenBehindTheLock()
{
    ChatWidget *entry = partnerEntry();
    QVERIFY(entry);
    ChatWindow *chat = clickEntry(entry);
    QVERIFY(chat);
    ChatPeer *peer = m_servers.peer(kPeer);
    CommandRecorder commands(window());
    window()->lockPressed();
    const QString id = m_servers.peerSends(kPeer, QStringLiteral("are you there?"));
    QVERIFY(!id.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(chat->history()->isMessageShown(id), kWaitMs);
    // Whatever the window's activation does meanwhile.
    QVERIFY(DesktopOnServers::activate(window()));
    QTest::qWait(200);
    QCOMPARE(commands.count(CMD_SendSeen), 0);
    for (const Message &receipt : peer->arrivedOfMinorType(MessageMinorType::Seen))
        QVERIFY(!SeenMessage(receipt).messageIds().contains(id));
}

// The drawer's support row opens the support account's chat, not its profile popup.
void tst_WindowFlow::supportRowOpensTheSupportChat()
{
    window()->menuClicked(QStringLiteral("Support"), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(m_servers.shownChat(kSupportBot), kWaitMs);
    QVERIFY(!window()->botLookupViewer() || !window()->botLookupViewer()->isVisible());
    QVERIFY(shownOnTop(content(), m_servers.shownChat(kSupportBot)));
}

// The chat server gone, the strip over the list says so, in the interface's language, and
// rests on the footer.
void tst_WindowFlow::connectionStripTellsTheState()
{
    ConnectionStatusWidget *strip = m_servers.sidePanel()->connectionStrip();
    QVERIFY(strip->isHidden());
    m_servers.rig.stop();
    QTRY_VERIFY_WITH_TIMEOUT(strip->isVisible(), kWaitMs);
    const QStringList notConnected{QCoreApplication::translate("ConnectionStatusWidget", "_disconnected"),
                                   QCoreApplication::translate("ConnectionStatusWidget", "_connecting")};
    QVERIFY2(notConnected.contains(strip->statusText()), qPrintable(strip->statusText()));
    QVERIFY(!strip->statusText().startsWith(QLatin1Char('_')));
    SidePanel *panel = m_servers.sidePanel();
    QTRY_COMPARE(strip->geometry(), QRect(0, panel->height() - panel->footer()->height() - strip->height(),
                                          panel->width(), strip->height()));
}

// Without a system tray a closed window could not be found again: the close quits the
// program as the tray's exit does, with exit code 0, and the window's size is kept.
void tst_WindowFlow::closeWithoutTrayQuits()
{
    window()->setTrayAvailabilityCheck([] { return false; });
    window()->resize(880, 620);
    QEventLoop run;
    QTimer::singleShot(0, window(), [this] { window()->close(); });
    QTimer::singleShot(kWaitMs, &run, [&run] { run.exit(99); });
    QCOMPARE(run.exec(), 0);
    QVERIFY(!window()->isVisible());
    const auto stored = [] {
        QJsonObject json;
        MainSettings settings;
        return SettingsStore::instance()->loadMainSettings(json) && settings.fromDBJson(json)
               && settings.appSizeWidth() == 880 && settings.appSizeHeight() == 620;
    };
    QVERIFY(QTest::qWaitFor(stored, kWaitMs));
}

QTEST_MAIN(tst_WindowFlow)
#include "tst_windowflow.moc"
