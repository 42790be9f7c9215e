#include "chat/BlockedNotification.h"
#include "chat/BoardColumnLayout.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "chat/ChatWindowTitle.h"
#include "chat/MessageBoard.h"
#include "composer/MessageEditingWidget.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConversationTab.h"
#include "kit/CustomScrollArea.h"
#include "kit/DateConverter.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/LoadingSign.h"
#include "kit/PopUpWarning.h"
#include "kit/ThemeHandler.h"
#include "kit/material/QtMaterialIconButton.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/GroupInfo.h"
#include "model/entity/MemberRole.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "shell/ContentPanel.h"
#include "support/CommandRecorder.h"
#include "support/ManualServerClock.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"
#include "support/UiRecords.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

const QString kEnglish = QStringLiteral("english");
const QString kPersian = QStringLiteral("default");
// Set in the child that takes the screenshots; "update" writes the references anew.
const char kScreenshotVariable[] = "KELVANI_CHATWINDOW_SCREENSHOTS";
const QSize kWindowSize(480, 360);
const QDateTime kNoon(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
    Fonts::deleteInstance();
}

ChatWidgetData userRow(const QString &id = QStringLiteral("u1"), bool blocked = false)
{
    ChatWidgetData data = UiRecords::row(id, ConversationType::User);
    Contact contact = data.contactCopy();
    contact.setNickname(QStringLiteral("Ali علی"));
    contact.setBlocked(blocked);
    data.setContact(contact);
    return data;
}

ChatWidgetData groupRow(bool removed = false, MemberRole::Type role = MemberRole::Member)
{
    ChatWidgetData data = UiRecords::row(QStringLiteral("g1"), ConversationType::Group);
    GroupInfo group = data.groupInfo();
    group.setGroupName(QStringLiteral("Team تیم"));
    group.setMembersCount(12);
    group.setRemoved(removed);
    group.setMyRole(role);
    data.setGroupInfo(group);
    return data;
}

ChatWidgetData channelRow(MemberRole::Type role)
{
    ChatWidgetData data = UiRecords::row(QStringLiteral("n1"), ConversationType::Channel);
    ChannelInfo channel = data.channelInfo();
    channel.setName(QStringLiteral("News اخبار"));
    channel.setMembersCount(250);
    channel.setMyRole(role);
    data.setChannelInfo(channel);
    return data;
}

ChatWidgetData botRow()
{
    ChatWidgetData data = UiRecords::row(QStringLiteral("b1"), ConversationType::Bot);
    BotData bot = data.botData();
    bot.setName(QStringLiteral("Helper"));
    bot.setLink(QStringLiteral("helperbot"));
    bot.setStartText(QStringLiteral("<b>Hello!</b> I answer questions. سلام"));
    data.setBotData(bot);
    return data;
}

QtMaterialIconButton *pollButtonOf(MessageEditingWidget *composer)
{
    const QList<QtMaterialIconButton *> buttons = composer->findChildren<QtMaterialIconButton *>();
    for (QtMaterialIconButton *button : buttons) {
        if (button->iconPath() == QLatin1String(":/Images/ic_create_poll.png"))
            return button;
    }
    return nullptr;
}

// A chat window that writes down what the content panel asks of it.
class WatchedChatWindow : public ChatWindow
{
public:
    using ChatWindow::ChatWindow;

    struct Installer
    {
        Installer()
        {
            ChatWidget::setChatWindowFactory([](QWidget *parent) { return new WatchedChatWindow(parent); });
        }
        ~Installer() { ChatWidget::setChatWindowFactory(nullptr); }
    };

    void showChatWindow(bool needRequestMessages) override
    {
        calls << QStringLiteral("show");
        ChatWindow::showChatWindow(needRequestMessages);
    }
    void hideChatWindow() override
    {
        calls << QStringLiteral("hide");
        ChatWindow::hideChatWindow();
    }
    void onExitForwardState() override { calls << QStringLiteral("exitForward"); }

    QStringList calls;
};

} // namespace

class tst_ChatWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void composerFollowsKindAndRole_data();
    void composerFollowsKindAndRole();
    void blockedBarReplacesInput();
    void blockedBarReadsAtBodyTextContrast_data();
    void blockedBarReadsAtBodyTextContrast();
    void unblockAnswersItsOwnQuestion();
    void removedGroupOffersRemoval();
    void botShowsStartTextNeverLoading();
    void loadingSignWhileBoardIsEmpty();
    void showingAgainReenablesUpdates();
    void headerReachesTheWindow_data();
    void headerReachesTheWindow();
    void barsForceSendAndWheelScrolls();
    void escapeLeavesTheWindow();
    void listClickOpensBoundWindow();
    void screenshotsMatchReferences();
};

void tst_ChatWindow::initTestCase()
{
    Globals::setUserName(QStringLiteral("me"));
    ThemeHandler::instance();
}

void tst_ChatWindow::init()
{
    useLanguage(kEnglish);
}

void tst_ChatWindow::composerFollowsKindAndRole_data()
{
    QTest::addColumn<ChatWidgetData>("data");
    QTest::addColumn<bool>("composer");
    QTest::addColumn<bool>("pollButton");
    QTest::addColumn<bool>("drops");
    QTest::newRow("one-to-one") << userRow() << true << false << true;
    QTest::newRow("group member") << groupRow() << true << false << true;
    QTest::newRow("group owner: still no poll") << groupRow(false, MemberRole::Owner) << true << false << true;
    QTest::newRow("channel member: read only") << channelRow(MemberRole::Member) << false << false << false;
    QTest::newRow("channel visitor: read only") << channelRow(MemberRole::Visitor) << false << false << false;
    QTest::newRow("channel admin: posts polls") << channelRow(MemberRole::Admin) << true << true << true;
    QTest::newRow("channel owner: posts polls") << channelRow(MemberRole::Owner) << true << true << true;
    QTest::newRow("bot") << botRow() << true << false << true;
}

// Pins what each kind of conversation and role may do from the window: a channel's members
// and visitors have no composer and cannot drop files; only a channel's owner or admin has
// the poll button.
void tst_ChatWindow::composerFollowsKindAndRole()
{
    QFETCH(ChatWidgetData, data);
    QFETCH(bool, composer);
    QFETCH(bool, pollButton);
    QFETCH(bool, drops);
    ChatWindow window;
    window.resize(kWindowSize);
    window.setChatWidgetData(data);
    window.showChatWindow(true);
    QCOMPARE(window.composer()->isVisible(), composer);
    QtMaterialIconButton *poll = pollButtonOf(window.composer());
    QVERIFY(poll);
    QCOMPARE(!poll->isHidden(), pollButton);
    QCOMPARE(window.history()->board()->acceptDrops(), drops);
    QCOMPARE(window.conversationId(), data.conversationId());
}

// A blocked partner's chat shows the blocked bar in place of the input row; an answer for
// another user changes nothing, and the answer with Blocked false brings the input back.
void tst_ChatWindow::blockedBarReplacesInput()
{
    ChatWindow window;
    window.resize(kWindowSize);
    window.setChatWidgetData(userRow(QStringLiteral("u1"), true));
    window.showChatWindow(true);
    BlockedNotification *bar = window.blockedNotification();
    QVERIFY(bar);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->text(), QStringLiteral("User is blocked"));
    QVERIFY(!window.composer()->input()->isVisible());

    Contact someoneElse = userRow(QStringLiteral("u2")).contactCopy();
    someoneElse.setBlocked(false);
    window.updateContactBlockState(someoneElse);
    QVERIFY(bar->isVisible());

    Contact unblocked = userRow(QStringLiteral("u1")).contactCopy();
    window.updateContactBlockState(unblocked);
    QVERIFY(bar->isHidden());
    QVERIFY(window.composer()->input()->isVisible());
    window.updateContactBlockState(userRow(QStringLiteral("u1"), true).contactCopy());
    QCOMPARE(window.blockedNotification(), bar);
    QVERIFY(bar->isVisible());
}

namespace {

double luminance(const QColor &colour)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The strongest contrast any pixel of the area has against the background: the full ink
// of the glyphs, whatever their edges blend into.
double inkContrast(const QImage &image, const QRect &area, const QColor &background)
{
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            best = qMax(best, contrast(image.pixelColor(x, y), background));
    }
    return best;
}

} // namespace

void tst_ChatWindow::blockedBarReadsAtBodyTextContrast_data()
{
    QTest::addColumn<bool>("night");
    QTest::newRow("day") << false;
    QTest::newRow("night") << true;
}

// The blocked bar's words and its unblock link read against the bar at 4.5 to 1 at least,
// in the day theme and at night; the red link on the blue bar measured about 1.1.
void tst_ChatWindow::blockedBarReadsAtBodyTextContrast()
{
    QFETCH(bool, night);
    ThemeHandler *theme = ThemeHandler::instance();
    if (night)
        theme->activateNightMode();
    QWidget host;
    host.setStyleSheet(theme->styleSheet());
    host.resize(kWindowSize);
    auto *window = new ChatWindow(&host);
    window->setGeometry(host.rect());
    window->setChatWidgetData(userRow(QStringLiteral("u1"), true));
    host.show();
    window->showChatWindow(true);
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    BlockedNotification *bar = window->blockedNotification();
    QVERIFY(bar && bar->isVisible());
    const QImage shot = host.grab().toImage();
    const QPoint origin = bar->mapTo(&host, QPoint(0, 0));
    const QColor background = shot.pixelColor(origin + QPoint(bar->width() / 2, 2));
    QLabel *words = bar->findChild<QLabel *>();
    QVERIFY(words);
    const QRect wordsArea(words->mapTo(&host, QPoint(0, 0)), words->size());
    const QRect linkArea(bar->unblockButton()->mapTo(&host, QPoint(0, 0)), bar->unblockButton()->size());
    if (night)
        theme->leaveNightMode();
    const double wordsContrast = inkContrast(shot, wordsArea, background);
    const double linkContrast = inkContrast(shot, linkArea, background);
    QVERIFY2(wordsContrast >= 4.5, qPrintable(QString::number(wordsContrast)));
    QVERIFY2(linkContrast >= 4.5, qPrintable(QString::number(linkContrast)));
}

// Two chats with blocked partners: the yes to one bar's question unblocks only that
// partner, and a no unblocks nobody; the bar stays until the core confirms.
void tst_ChatWindow::unblockAnswersItsOwnQuestion()
{
    ChatWindow first;
    ChatWindow second;
    first.setChatWidgetData(userRow(QStringLiteral("u1"), true));
    second.setChatWidgetData(userRow(QStringLiteral("u2"), true));
    CommandRecorder firstCommands(&first);
    CommandRecorder secondCommands(&second);
    const QString question = first.blockedNotification()->applicator();
    QVERIFY(question != second.blockedNotification()->applicator());
    emit PopUpWarning::instance()->popUpresponse(PopUpWarning::No, question);
    emit PopUpWarning::instance()->popUpresponse(PopUpWarning::Yes, question);
    QCOMPARE(secondCommands.size(), 0);
    QCOMPARE(firstCommands.count(CMD_BlockUser), 1);
    const Contact sent = firstCommands.last<Contact>(CMD_BlockUser);
    QCOMPARE(sent.memberID(), QStringLiteral("u1"));
    QVERIFY(!sent.blocked());
    QVERIFY(!first.blockedNotification()->isHidden());
}

// A group the user was removed from offers "Remove group" in place of the composer, also
// when the window is shown again; the group's data without the flag restores the composer.
void tst_ChatWindow::removedGroupOffersRemoval()
{
    ChatWindow window;
    window.resize(kWindowSize);
    window.setChatWidgetData(groupRow(true));
    window.showChatWindow(true);
    QVERIFY(window.composer()->isHidden());
    QVERIFY(window.bottomButton()->isVisible());
    QCOMPARE(window.bottomButton()->text(), QStringLiteral("Remove group"));
    window.hideChatWindow();
    window.showChatWindow(false);
    QVERIFY(window.composer()->isHidden());
    QVERIFY(window.bottomButton()->isVisible());

    window.setGroupProfile(groupRow(false).groupInfo());
    QVERIFY(window.bottomButton()->isHidden());
    QVERIFY(window.composer()->isVisible());
}

// A bot chat shows the bot's start text, as typed, on the empty board and never the loading
// sign; the text leaves once a message goes in.
void tst_ChatWindow::botShowsStartTextNeverLoading()
{
    ChatWindow window;
    window.resize(kWindowSize);
    window.setChatWidgetData(botRow());
    window.showChatWindow(false);
    QLabel *text = window.history()->startText();
    QVERIFY(text);
    QVERIFY(text->isVisible());
    QCOMPARE(text->textFormat(), Qt::PlainText);
    QCOMPARE(text->text(), botRow().botData().startText());
    QVERIFY(text->width() >= 380);
    QVERIFY(window.loadingSign()->isHidden());
    window.showLoadingSign();
    QVERIFY(window.loadingSign()->isHidden());

    window.setChatWidgetData(botRow());
    QCOMPARE(window.history()->startText(), text);
    window.history()->removeStartText();
    QVERIFY(text->isHidden());
    QCOMPARE(window.history()->containerLayout()->indexOf(text), -1);
}

// Shown without asking for messages on a board that cannot scroll yet, a chat waits with
// the loading sign at its place; hiding the sign stops it.
void tst_ChatWindow::loadingSignWhileBoardIsEmpty()
{
    ChatWindow window;
    window.resize(kWindowSize);
    window.setChatWidgetData(userRow());
    window.showChatWindow(false);
    QVERIFY(window.loadingSign()->isVisible());
    QCOMPARE(window.loadingSign()->pos(), QPoint(10, 60));
    window.hideLoadingSign();
    QVERIFY(window.loadingSign()->isHidden());
}

// A window out of sight is not hidden: it lies lowered with its updates off, and showing it
// again switches them back on without a new show.
void tst_ChatWindow::showingAgainReenablesUpdates()
{
    QWidget host;
    host.resize(kWindowSize);
    auto *window = new ChatWindow(&host);
    auto *other = new ChatWindow(&host);
    window->setChatWidgetData(userRow());
    other->setChatWidgetData(groupRow());
    host.show();
    QVERIFY(window->isHidden());
    window->showChatWindow(true);
    QVERIFY(window->isVisible() && window->updatesEnabled());
    window->hideChatWindow();
    QVERIFY(window->isVisible());
    QVERIFY(!window->updatesEnabled());
    other->showChatWindow(true);
    QCOMPARE(host.children().indexOf(other) > host.children().indexOf(window), true);

    window->showChatWindow(true);
    QVERIFY(window->updatesEnabled());
    QCOMPARE(host.children().last(), window);
}

void tst_ChatWindow::headerReachesTheWindow_data()
{
    QTest::addColumn<ChatWidgetData>("data");
    QTest::addColumn<int>("command");
    QTest::newRow("one-to-one: the profile signal, no command") << userRow() << -1;
    QTest::newRow("group") << groupRow() << int(CMD_GroupOpenProfile);
    QTest::newRow("channel") << channelRow(MemberRole::Member) << int(CMD_ChannelOpenProfile);
    QTest::newRow("bot") << botRow() << int(CMD_BotOpenProfile);
}

// A click on the header opens the conversation's profile; the header's typing, last-seen
// and back-button calls arrive through the window.
void tst_ChatWindow::headerReachesTheWindow()
{
    QFETCH(ChatWidgetData, data);
    QFETCH(int, command);
    ChatWindow window;
    window.resize(kWindowSize);
    window.setChatWidgetData(data);
    window.showChatWindow(true);
    CommandRecorder recorder(&window);
    QSignalSpy profile(&window, &ChatWindow::showContactProfile);
    QTest::mouseClick(window.title(), Qt::LeftButton, {}, QPoint(5, 5));
    if (command < 0) {
        QCOMPARE(profile.count(), 1);
        QCOMPARE(recorder.size(), 0);
    } else {
        QCOMPARE(profile.count(), 0);
        QCOMPARE(recorder.payloads(Command(command)), QList<QVariant>{data.conversationId()});
    }

    window.mainWindowModeChanged(OnePanelMode);
    QVERIFY(window.title()->backButton()->isVisible());
    window.mainWindowModeChanged(TwoPanelMode);
    QVERIFY(window.title()->backButton()->isHidden());
    QSignalSpy back(&window, &ChatWindow::goBackClicked);
    emit window.title()->goBackClicked();
    QCOMPARE(back.count(), 1);
}

// The forward and edit bars let the composer send with an empty input while they show;
// a wheel over the floating scroll-end button scrolls the messages under it.
void tst_ChatWindow::barsForceSendAndWheelScrolls()
{
    // Placed by its panel, as a child, as the content panel does.
    QWidget host;
    host.resize(kWindowSize);
    ChatWindow window(&host);
    window.setGeometry(host.rect());
    host.show();
    window.setChatWidgetData(userRow());
    window.showChatWindow(true);
    QCOMPARE(window.composer()->sendRecordMode(), int(MessageEditingWidget::RecordMode));
    window.forwardBar()->show();
    QCOMPARE(window.composer()->sendRecordMode(), int(MessageEditingWidget::SendMode));
    window.forwardBar()->hide();
    QCOMPARE(window.composer()->sendRecordMode(), int(MessageEditingWidget::RecordMode));
    window.editBar()->show();
    QCOMPARE(window.composer()->sendRecordMode(), int(MessageEditingWidget::SendMode));
    window.editBar()->hide();

    auto *tall = new QWidget;
    tall->setFixedHeight(3000);
    window.history()->containerLayout()->insertWidget(0, tall);
    QScrollBar *bar = window.history()->scrollArea()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    const int before = bar->value();
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.history()->scrollEndButton(), &wheel);
    QTRY_VERIFY(bar->value() < before);
}

// Escape in the window is the window's: it is taken and reported.
void tst_ChatWindow::escapeLeavesTheWindow()
{
    ChatWindow window;
    QSignalSpy escape(&window, &ChatWindow::escapePressed);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    QVERIFY(press.isAccepted());
    QCOMPARE(escape.count(), 1);
}

// As the main window hosts them: a click on a list entry shows that conversation's window in
// the content panel, bound and titled; a click on another hides the first (updates off,
// forwarding left) and shows the second, so one window is on screen.
void tst_ChatWindow::listClickOpensBoundWindow()
{
    WatchedChatWindow::Installer installer;
    ManualServerClock clock;
    QWidget host;
    auto *row = new QHBoxLayout(&host);
    auto *tab = new ConversationTab(&host);
    tab->setClock(clock.function());
    auto *panel = new ContentPanel(&host);
    row->addWidget(tab);
    row->addWidget(panel);
    QObject::connect(tab, &ConversationTab::showChatWindow, panel, &ContentPanel::setNewWidget);
    host.resize(1000, 600);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    tab->addOrUpdateChatWidget(userRow());
    tab->addOrUpdateChatWidget(groupRow());
    ChatWidget *first = tab->chatWidget(QStringLiteral("u1"));
    ChatWidget *second = tab->chatWidget(QStringLiteral("g1"));
    QVERIFY(first && second);

    tab->chatWidgetClicked(first);
    auto *firstWindow = static_cast<WatchedChatWindow *>(first->chatWindow());
    QCOMPARE(panel->currentChatWindow().data(), firstWindow);
    QCOMPARE(firstWindow->conversationId(), QStringLiteral("u1"));
    QCOMPARE(firstWindow->title()->title(), QStringLiteral("Ali علی"));
    QVERIFY(firstWindow->isVisible());
    QCOMPARE(firstWindow->geometry(), panel->rect());
    firstWindow->calls.clear();

    tab->chatWidgetClicked(second);
    auto *secondWindow = static_cast<WatchedChatWindow *>(second->chatWindow());
    QCOMPARE(panel->currentChatWindow().data(), secondWindow);
    QCOMPARE(firstWindow->calls, (QStringList{QStringLiteral("hide"), QStringLiteral("exitForward")}));
    QCOMPARE(secondWindow->calls, QStringList{QStringLiteral("show")});
    QCOMPARE(secondWindow->title()->subtitle(), QStringLiteral("12 members"));
    QVERIFY(!firstWindow->updatesEnabled());
    QVERIFY(secondWindow->updatesEnabled());
    QVERIFY(secondWindow->isAncestorOf(panel->childAt(QPoint(panel->width() / 2, 200))));
}

// Under a real X server, the window in each state (one-to-one, group in one-panel mode,
// channel member and admin, bot, blocked, removed group) in English and Persian looks as the
// committed references.
void tst_ChatWindow::screenshotsMatchReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    if (mode.isEmpty()) {
        QProcessEnvironment fixedZone;
        fixedZone.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction(),
                                                              QStringLiteral("-screen 0 1280x800x24 -dpi 96"),
                                                              QStringLiteral("compare"), fixedZone);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    // A steady caret: the composer's input has the focus in every shot.
    QApplication::setCursorFlashTime(0);
    const qint64 noon = kNoon.toMSecsSinceEpoch();
    DateConverter::setClock([noon] { return noon; });
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    QStringList mismatches;
    for (const QString &language : {kEnglish, kPersian}) {
        useLanguage(language);
        struct State
        {
            const char *name;
            ChatWidgetData data;
            bool onePanel;
        };
        const QList<State> states = {
            {"user", userRow(), false},
            {"group", groupRow(), true},
            {"channel-member", channelRow(MemberRole::Member), false},
            {"channel-admin", channelRow(MemberRole::Admin), false},
            {"bot", botRow(), false},
            {"blocked", userRow(QStringLiteral("u1"), true), false},
            {"removed-group", groupRow(true), false},
        };
        for (const State &state : states) {
            QWidget host;
            host.setStyleSheet(ThemeHandler::instance()->styleSheet());
            host.setFixedSize(kWindowSize);
            auto *window = new ChatWindow(&host);
            window->setGeometry(host.rect());
            window->setChatWidgetData(state.data);
            window->mainWindowModeChanged(state.onePanel ? OnePanelMode : TwoPanelMode);
            host.show();
            window->showChatWindow(true);
            // The first page's spinner turns: these shots show the window once it is answered.
            window->hideLoadingSign();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
            if (state.data.isUser())
                window->setLastSeenTime(state.data.conversationId(), kNoon.addSecs(-30));
            if (state.onePanel)
                QTRY_VERIFY(!window->title()->avatar()->avatarPixmap().isNull());
            QTest::qWait(50);
            const QString name = QStringLiteral("chatwindow-%1-%2")
                                     .arg(QLatin1String(state.name), language == kEnglish ? "en" : "fa");
            if (!ScreenshotReference::matches(host.grab().toImage(), references, name, mode == "update"))
                mismatches << name;
        }
    }
    DateConverter::setClock(nullptr);
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                   .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

QTEST_MAIN(tst_ChatWindow)
#include "tst_chatwindow.moc"
