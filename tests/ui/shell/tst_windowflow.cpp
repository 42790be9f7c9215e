#include "bubbles/ChatMessageWidget.h"
#include "bubbles/OtherFileWidget.h"
#include "bubbles/PTTWidget.h"
#include "bubbles/Thumbnail.h"
#include "chat/ChatMessageContainer.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "chat/ChatWindowTitle.h"
#include "chat/DeleteMessage.h"
#include "chat/MessageBoard.h"
#include "composer/FilesSenderWidget.h"
#include "composer/ForwardMessageWidget.h"
#include "composer/CustomTextEdit.h"
#include "composer/MessageEditingWidget.h"
#include "files/UploadManager.h"
#include "model/file/VideoFileInfo.h"
#include "composer/ReplyMessageWidget.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConnectionStatusWidget.h"
#include "conversations/SidePanelFooter.h"
#include "kit/CustomScrollArea.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "model/control/SeenMessage.h"
#include "model/entity/ConnectionState.h"
#include "model/entity/LastSeen.h"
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
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>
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

// The files and codes the upload queue reported failures with, in order.
struct UploadFailures {
    explicit UploadFailures(UploadManager *manager)
    {
        QObject::connect(manager, &UploadManager::uploadFailed, &context,
                         [this](const QString &path, int code, const QString &) { reports << qMakePair(path, code); });
    }
    QObject context;
    QList<QPair<QString, int>> reports;
};

// Counts the times a widget is hidden.
class HideCounter : public QObject
{
public:
    explicit HideCounter(QWidget *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            ++count;
        return false;
    }
};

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
    void aLeftChatGivesItsWindowBack_data();
    void aLeftChatGivesItsWindowBack();
    void newestMessageStaysAboveTheComposer_data();
    void newestMessageStaysAboveTheComposer();
    void nothingIsSeenBehindTheLock();
    void supportRowOpensTheSupportChat();
    void sendFilesDialogIsModalToTheChat();
    void forgottenUploadLeavesNoBubble_data();
    void forgottenUploadLeavesNoBubble();
    void partnerGoneOfflineIsLastSeen();
    void stalledServerIsNeverShownConnected();
    void chatComesBackWhileTheWebApiHangs();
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
    QVERIFY2(m_servers.startServers({kPeer}, &error), qPrintable(error));
    // Contacts of each other: the chat server passes on their presences.
    QVERIFY2(m_servers.rig.addMutualSubscription(m_servers.user(), kPeer), qPrintable(m_servers.rig.errorString()));
    QVERIFY2(m_servers.startProgram(kTwoPanels, &error), qPrintable(error));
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

void tst_WindowFlow::aLeftChatGivesItsWindowBack_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<bool>("givenBack");
    QTest::newRow("texts only: given back") << QString() << true;
    QTest::newRow("text in the composer: kept") << QStringLiteral("composer") << false;
    QTest::newRow("the reply bar open: kept") << QStringLiteral("reply") << false;
}

// Pins that a closed chat gives back what it took: its window, with every bubble and every
// record it holds, goes once it has been left a while, and the chat opened again shows its
// messages as before; a window holding what the user began in it stays as it is. Before,
// every chat ever opened kept its window and its messages for the session.
void tst_WindowFlow::aLeftChatGivesItsWindowBack()
{
    QFETCH(QString, open);
    QFETCH(bool, givenBack);
    ChatWidget *entry = partnerEntry();
    QVERIFY(entry);
    ChatWindow *chat = clickEntry(entry);
    QVERIFY(chat);
    QString id;
    QVERIFY(partnerAnswers(chat, QStringLiteral("kept or given back"), &id));
    if (open == QLatin1String("composer"))
        QTest::keyClicks(chat->composer()->input(), QStringLiteral("half a thought"));
    else if (open == QLatin1String("reply"))
        chat->replyMessage(chat->history()->messageWidget(id)->getMessage());
    const QPointer<ChatWindow> left(chat);
    ChatWidget::setLeftWindowKeptMs(0);
    const auto restore = qScopeGuard([] { ChatWidget::setLeftWindowKeptMs(-1); });
    // Left for no chat as the app lock leaves it (Escape would close the reply bar first).
    window()->lockPressed();
    window()->unlockWindow();
    QVERIFY(content()->hasNoChatWindow());

    if (givenBack) {
        QTRY_VERIFY_WITH_TIMEOUT(left.isNull(), kWaitMs);
        QVERIFY(!entry->hasChatWindow());
    } else {
        // The release is tried at once: a window still there after the events settle stays.
        QTest::qWait(200);
        QVERIFY(!left.isNull());
    }
    ChatWindow *again = clickEntry(entry);
    QVERIFY(again);
    if (!givenBack)
        QCOMPARE(again, left.data());
    QTRY_VERIFY_WITH_TIMEOUT(again->history()->isMessageShown(id), kWaitMs);
    // What the kept rows began is put away for the next tests.
    again->onEscapePressed();
    again->composer()->input()->clear();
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
    for (int i = 0; i == 0 || (chat->history()->scrollArea()->verticalScrollBar()->maximum() < 2 * chat->height() && i < 30); ++i)
        QVERIFY(partnerAnswers(chat, QStringLiteral("%1: line %2").arg(tag).arg(i), &id));
    QTRY_COMPARE(chat->history()->scrollArea()->verticalScrollBar()->value(), chat->history()->scrollArea()->verticalScrollBar()->maximum());
    QVERIFY(chat->history()->scrollEndButton()->isHidden());

    QScrollBar *bar = chat->history()->scrollArea()->verticalScrollBar();
    // The user looks at what opened before sending: the board has made room for it.
    int previous = -1;
    const auto settled = [&] {
        const bool same = bar->maximum() == previous;
        previous = bar->maximum();
        return same;
    };
    if (before == QLatin1String("reply")) {
        chat->replyMessage(chat->history()->messageWidget(id)->getMessage());
        QVERIFY(chat->replyBar()->isVisible());
        QTRY_VERIFY(settled());
        sendText(chat, tag);
        QVERIFY(chat->replyBar()->isHidden());
    } else if (before == QLatin1String("forward")) {
        chat->setForwardMessages({chat->history()->messageWidget(id)->getMessage()});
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
        QCOMPARE(BoardFixture::selectAlone(chat, id), 1);
        chat->deleteMessageSLOTForTitle();
        DeleteMessage::instance()->deleteButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!chat->history()->messageWidget(id), kWaitMs);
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

// Pins the send-files dialog as modal to its chat: opened for a picture from the attach
// button, it covers the composer and holds the keyboard (Return there sends nothing typed);
// Escape cancels the dialog alone, the chat stays; a chat put away and opened again finds
// the dialog with its picture, not an empty veil; the picture it sends leaves the composer's
// text where it was.
void tst_WindowFlow::sendFilesDialogIsModalToTheChat()
{
    ChatWidget *entry = partnerEntry();
    QVERIFY(entry);
    ChatWindow *chat = clickEntry(entry);
    QVERIFY(chat);
    const auto fileBubbles = [&chat] {
        int files = 0;
        for (ChatMessageContainer *container : chat->history()->dayContainers()) {
            for (const ChatMessageWidget *bubble : container->orderedBubbles())
                files += bubble->getMessage().minorType() == MessageMinorType::File ? 1 : 0;
        }
        return files;
    };
    const int filesBefore = fileBubbles();
    const QString typed = QStringLiteral("typed before");
    const auto typedWasSent = [&] {
        for (ChatMessageContainer *container : chat->history()->dayContainers()) {
            for (const ChatMessageWidget *bubble : container->orderedBubbles()) {
                if (bubble->getMessage().messageBody() == typed)
                    return true;
            }
        }
        return false;
    };
    QTest::keyClicks(chat->composer()->input(), typed);
    const QString path = m_pictures.filePath(QStringLiteral("modal.png"));
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    QVERIFY(picture.save(path));
    const auto openDialog = [&] {
        chat->sendFileList({path});
        FilesSenderWidget *dialog = chat->filesSender();
        return dialog && QTest::qWaitFor([dialog] { return dialog->isVisible(); }, kWaitMs);
    };
    QVERIFY(openDialog());
    FilesSenderWidget *dialog = chat->filesSender();
    const auto covers = [&](QWidget *under) {
        const QPoint centre = under->mapTo(chat, under->rect().center());
        QWidget *top = chat->childAt(centre);
        return top && (top == dialog || dialog->isAncestorOf(top));
    };
    QVERIFY(covers(chat->composer()));
    QVERIFY(covers(chat->history()->board()->parentWidget()));
    QTRY_VERIFY(QApplication::focusWidget() && dialog->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(!chat->composer()->isEnabled());

    // Escape: the dialog goes, the chat and its typed text stay.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(dialog->isHidden());
    QVERIFY(m_servers.shownChat(kPeer) == chat);
    QVERIFY(chat->composer()->isEnabled());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(chat->composer()->input()));
    QCOMPARE(chat->composer()->input()->getMessage(), typed);
    QCOMPARE(fileBubbles(), filesBefore);

    // Put away with the dialog open, the chat comes back to it.
    QVERIFY(openDialog());
    window()->menuClicked(QStringLiteral("Support"), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(m_servers.shownChat(kSupportBot), kWaitMs);
    QVERIFY(clickEntry(entry) == chat);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->mode(), FilesSenderWidget::ImageFile);
    QVERIFY(covers(chat->composer()));
    QTRY_VERIFY(QApplication::focusWidget() && dialog->isAncestorOf(QApplication::focusWidget()));

    // Return sends the picture, which reaches the partner; the typed text waits in the composer.
    const int arrivedBefore = m_servers.peer(kPeer)->arrivedOfMinorType(MessageMinorType::File).size();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(dialog->isHidden());
    QTRY_COMPARE(fileBubbles(), filesBefore + 1);
    // Arrived before the next test counts what the partner received.
    QTRY_COMPARE_WITH_TIMEOUT(m_servers.peer(kPeer)->arrivedOfMinorType(MessageMinorType::File).size(),
                              arrivedBefore + 1, kWaitMs);
    QVERIFY(!typedWasSent());
    QCOMPARE(chat->composer()->input()->getMessage(), typed);
    chat->composer()->input()->clear();
}

void tst_WindowFlow::forgottenUploadLeavesNoBubble_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("answer");
    QTest::newRow("picture, 340") << QStringLiteral("picture") << 340;
    QTest::newRow("video, 341") << QStringLiteral("video") << 341;
    QTest::newRow("GIF, 340") << QStringLiteral("gif") << 340;
    QTest::newRow("voice, 341") << QStringLiteral("voice") << 341;
    QTest::newRow("other file, 340") << QStringLiteral("other") << 340;
}

// Pins a sent file whose upload session the file server forgot (it answers 340 or 341):
// from the upload queue's report up to the window, the pending bubble of every kind leaves
// the chat and nothing is sent; it does not wait with a retry that cannot succeed.
void tst_WindowFlow::forgottenUploadLeavesNoBubble()
{
    QFETCH(QString, kind);
    QFETCH(int, answer);
    ChatWidget *entry = partnerEntry();
    QVERIFY(entry);
    ChatWindow *chat = clickEntry(entry);
    QVERIFY(chat);
    const auto pending = [&chat] {
        QList<ChatMessageWidget *> bubbles;
        for (ChatMessageContainer *container : chat->history()->dayContainers()) {
            for (ChatMessageWidget *bubble : container->orderedBubbles()) {
                if (!bubble->uploadRequest().isEmpty() && bubble->isVisible())
                    bubbles << bubble;
            }
        }
        return bubbles;
    };
    // Earlier tests' uploads end first: the server forgets only this one's session.
    const auto uploading = [&chat] {
        for (ChatMessageContainer *container : chat->history()->dayContainers()) {
            for (ChatMessageWidget *bubble : container->orderedBubbles()) {
                for (UploaderWidget *body : {static_cast<UploaderWidget *>(bubble->thumbnail()),
                                             static_cast<UploaderWidget *>(bubble->otherFile()),
                                             static_cast<UploaderWidget *>(bubble->voice())}) {
                    if (body && body->isFollowingUpload())
                        return true;
                }
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!uploading(), kWaitMs);
    const int pendingBefore = pending().size();
    const int arrivedBefore = m_servers.peer(kPeer)->arrivedOfMinorType(MessageMinorType::File).size();
    // Content of its own: no file the server holds already.
    QByteArray content(4096, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(QRandomGenerator::global()->generate());
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        const QString path = m_pictures.filePath(name);
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
    };
    UploadFailures failures(UploadManager::instance());
    m_files->forgetSessions(answer);
    QString path;
    if (kind == QLatin1String("picture")) {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor::fromRgb(QRandomGenerator::global()->generate()));
        path = m_pictures.filePath(QStringLiteral("gone-%1.png").arg(answer));
        QVERIFY(picture.save(path));
        chat->sendImageFile(FilesSenderWidget::ImageFile, QString(), path);
    } else if (kind == QLatin1String("video")) {
        path = write(QStringLiteral("gone.mp4"), content);
        VideoFileInfo info;
        info.setFilePath(path);
        info.setDuration(3000000);
        info.setResolution(QSize(64, 48));
        QPixmap frame(64, 48);
        frame.fill(Qt::darkGreen);
        chat->sendVideoFile(info, QString(), frame);
    } else if (kind == QLatin1String("gif")) {
        // A one-pixel GIF, then bytes of its own after its end.
        const QByteArray gif = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
        path = write(QStringLiteral("gone.gif"), gif + content);
        chat->sendImageFile(FilesSenderWidget::ImageFile, QString(), path);
    } else if (kind == QLatin1String("voice")) {
        path = write(QStringLiteral("gone.m4a"), content);
        chat->sendPushtoTalkFile(path, 3);
    } else {
        path = write(QStringLiteral("gone.txt"), content);
        chat->sendOneOtherFile(FilesSenderWidget::OtherFile, QString(), path);
    }
    QVERIFY(!path.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(pending().size(), pendingBefore + 1, kWaitMs);
    QPointer<ChatMessageWidget> bubble = pending().last();
    // Only this file's own report: an upload of an earlier test may end meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(failures.reports.contains(qMakePair(path, answer)), kWaitMs);
    m_files->forgetSessions(0);
    QTRY_VERIFY_WITH_TIMEOUT(bubble.isNull() || !chat->history()->isMessageShown(bubble->getMessage().messageId()), kWaitMs);
    QCOMPARE(pending().size(), pendingBefore);
    QTest::qWait(300);
    QCOMPARE(m_servers.peer(kPeer)->arrivedOfMinorType(MessageMinorType::File).size(), arrivedBefore);
}

// Pins the header's line when the partner's client closes: "Online" while the partner's
// presence is there, then last seen, at once and again after the chat is opened anew (an
// activity time under a minute old is no sign of being online), and "Online" once the
// partner is back.
void tst_WindowFlow::partnerGoneOfflineIsLastSeen()
{
    ChatWidget *entry = partnerEntry();
    QVERIFY(entry);
    ChatWindow *chat = clickEntry(entry);
    QVERIFY(chat);
    const QString online = QCoreApplication::translate("DateConverter", "_OnLine");
    const QString justNow = QCoreApplication::translate("DateConverter", "_LastObservation") + QLatin1Char(' ')
        + QCoreApplication::translate("DateConverter", "_JustNow");
    QTRY_COMPARE_WITH_TIMEOUT(chat->title()->subtitle(), online, kWaitMs);

    ChatPeer *partner = m_servers.peer(kPeer);
    partner->client.disconnectFromServer();
    QTRY_COMPARE_WITH_TIMEOUT(chat->title()->subtitle(), justNow, kWaitMs);
    QTest::keyClick(window(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(content()->hasNoChatWindow(), kWaitMs);
    // The answer to the new showing's question, not the line from before.
    const int asked = m_servers.payloads<LastSeen>(CMD_LastSeen).size();
    chat = clickEntry(entry);
    QVERIFY(chat);
    QTRY_VERIFY_WITH_TIMEOUT(m_servers.payloads<LastSeen>(CMD_LastSeen).size() > asked, kWaitMs);
    QCOMPARE(chat->title()->subtitle(), justNow);

    QVERIFY(partner->signIn(m_servers.peerRecord(kPeer)));
    QTRY_COMPARE_WITH_TIMEOUT(chat->title()->subtitle(), online, kWaitMs);
}

// Pins what a chat server whose process stopped (SIGSTOP: its sockets still take
// connections, nothing answers) shows: a text sent then loses the stream, and every new
// attempt only reaches the server's backlog. The strip keeps saying the chat is not
// connected, attempt after attempt, never once the session, and the header no longer
// calls the partner online, until the server answers again; then the strip goes, the
// partner is online again, the text arrives once and its bubble leaves its clock.
void tst_WindowFlow::stalledServerIsNeverShownConnected()
{
    ChatWidget *entry = partnerEntry();
    QVERIFY(entry);
    ChatWindow *chat = clickEntry(entry);
    QVERIFY(chat);
    ConnectionStatusWidget *strip = m_servers.sidePanel()->connectionStrip();
    QVERIFY(strip->isHidden());
    const QString online = QCoreApplication::translate("DateConverter", "_OnLine");
    const QString justNow = QCoreApplication::translate("DateConverter", "_LastObservation") + QLatin1Char(' ')
        + QCoreApplication::translate("DateConverter", "_JustNow");
    QTRY_COMPARE_WITH_TIMEOUT(chat->title()->subtitle(), online, kWaitMs);
    // Attempts and their time-outs a few times over within the test's time.
    m_servers.onCoreThread([](Manager *manager) {
        manager->xmppManager()->connectionHandler().setDelayScaleForTests([](int ms) { return qMin(ms, 1500); });
    });
    const auto stateAnswers = [this] { return m_servers.payloads<int>(CMD_ChatServerStateChanged); };
    const int answersBefore = stateAnswers().size();
    const int arrivedBefore = m_servers.peer(kPeer)->arrived.size();
    QVERIFY(m_servers.rig.pause());
    const QString text = QStringLiteral("sent to a sleeping server");
    sendText(chat, text);
    QTRY_VERIFY_WITH_TIMEOUT(strip->isVisible(), kWaitMs);
    HideCounter hides(strip);
    // Two connecting attempts after the loss, each given up on its own time-out.
    const auto attempts = [&] {
        const QList<int> states = stateAnswers().mid(answersBefore);
        return states.count(ConnectionConnecting);
    };
    const bool retried = QTest::qWaitFor([&] { return attempts() >= 3; }, kWaitMs);
    const QList<int> whilePaused = stateAnswers().mid(answersBefore);
    const bool stripShown = strip->isVisible();
    const QString stripText = strip->statusText();
    // Nobody's presence is known without the session: the partner was last seen then.
    const QString headerWhilePaused = chat->title()->subtitle();
    QVERIFY(m_servers.rig.resume());
    QStringList seen;
    for (int state : whilePaused)
        seen << QString::number(state);
    QVERIFY2(retried, qPrintable(QStringLiteral("states while paused: ") + seen.join(QLatin1Char(','))));
    QVERIFY(!whilePaused.contains(ConnectionConnected));
    QVERIFY(stripShown);
    QCOMPARE(hides.count, 0);
    const QStringList notConnected{QCoreApplication::translate("ConnectionStatusWidget", "_disconnected"),
                                   QCoreApplication::translate("ConnectionStatusWidget", "_connecting")};
    QVERIFY2(notConnected.contains(stripText), qPrintable(stripText));
    QCOMPARE(headerWhilePaused, justNow);

    QTRY_VERIFY_WITH_TIMEOUT(strip->isHidden(), kWaitMs);
    QCOMPARE(stateAnswers().last(), int(ConnectionConnected));
    QTRY_COMPARE_WITH_TIMEOUT(chat->title()->subtitle(), online, kWaitMs);
    const auto arrivedTexts = [&] {
        QStringList texts;
        for (const Message &m : m_servers.peer(kPeer)->arrived.mid(arrivedBefore)) {
            if (m.messageBody() == text)
                texts << m.messageId();
        }
        return texts;
    };
    QTRY_COMPARE_WITH_TIMEOUT(arrivedTexts().size(), 1, kWaitMs);
    const QString id = arrivedTexts().first();
    QTRY_VERIFY_WITH_TIMEOUT(chat->history()->messageWidget(id)
                                 && chat->history()->messageWidget(id)->getMessage().state() != MessageState::NotSent,
                             kWaitMs);
    QTest::qWait(500);
    QCOMPARE(arrivedTexts().size(), 1);
    m_servers.onCoreThread([](Manager *manager) {
        manager->xmppManager()->connectionHandler().setDelayScaleForTests({});
    });
}

// The chat server went away (its stream ended, then no attempt got through) while the web
// API stopped answering, as a burst of work kept it busy for minutes: the client asks the
// web API for the server details again, and it waited on that answer for good,
// "Disconnected" though it held all it needs to connect. Once the chat server is back the
// session comes back, the web API still silent.
void tst_WindowFlow::chatComesBackWhileTheWebApiHangs()
{
    TestHttpServer &server = m_servers.program.rig->server;
    ConnectionStatusWidget *strip = m_servers.sidePanel()->connectionStrip();
    QTRY_VERIFY_WITH_TIMEOUT(strip->isHidden(), kWaitMs);
    m_servers.onCoreThread([](Manager *manager) {
        manager->xmppManager()->connectionHandler().setDelayScaleForTests([](int ms) { return qMin(ms, 1500); });
    });
    const auto greetings = [&server] {
        int count = 0;
        for (const RecordedRequest &request : server.requests())
            count += request.path.startsWith("/salam/") ? 1 : 0;
        return count;
    };
    const int greetingsBefore = greetings();
    server.setSilent(true);
    m_servers.rig.stop();
    QTRY_VERIFY_WITH_TIMEOUT(strip->isVisible(), kWaitMs);
    // The details were asked for, and the web API does not answer.
    QTRY_VERIFY_WITH_TIMEOUT(greetings() > greetingsBefore, kWaitMs);
    QVERIFY2(m_servers.rig.start(), qPrintable(m_servers.rig.errorString()));
    const bool back = QTest::qWaitFor([&] { return strip->isHidden(); }, kWaitMs);
    server.setSilent(false);
    m_servers.onCoreThread([](Manager *manager) {
        manager->xmppManager()->connectionHandler().setDelayScaleForTests({});
    });
    QVERIFY(back);
    QCOMPARE(m_servers.payloads<int>(CMD_ChatServerStateChanged).last(), int(ConnectionConnected));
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
