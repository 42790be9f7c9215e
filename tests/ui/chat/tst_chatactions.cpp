/*
 * Builds chat windows and channel preview windows directly, with no core or server behind them,
 * and checks how they look and which commands they send. Rows made by the helpers bind a window to
 * a group or channel, a CommandRecorder listens on that window, and the tests click, answer
 * questions or hand over replies themselves. Language, fonts, theme, the warning pop-up and the
 * date clock are shared by the whole process, so tests set them before relying on them. The
 * screenshot test runs itself again in a child process with a fixed screen and time zone.
 */
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "chat/ChatWindowForChannelPreview.h"
#include "composer/MessageEditingWidget.h"
#include "kit/CustomScrollArea.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/LoadingSign.h"
#include "kit/PopUpWarning.h"
#include "kit/ThemeHandler.h"
#include "model/conversation/MessageRequest.h"
#include "model/entity/BotData.h"
#include "model/message/MessageEnums.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/GroupInfo.h"
#include "model/entity/MemberRole.h"
#include "model/conversation/ConversationType.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "kit/DateConverter.h"
#include "support/CommandRecorder.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"
#include "support/UiRecords.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kEnglish = QStringLiteral("english");
// The settings word for Persian is "default", not a language name; its reference images carry the
// suffix "fa".
const QString kPersian = QStringLiteral("default");
// Set in the child that takes the screenshots; "update" writes the references anew.
const char kScreenshotVariable[] = "KELVANI_CHATACTIONS_SCREENSHOTS";
// Given in UTC to match the zone set for the screenshot child, so the times drawn there do not
// depend on the machine.
const QDateTime kNoon(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
const QSize kWindowSize(480, 360);

// Switches the whole process to a language. The word goes into the settings first because
// initLanguage takes no argument. The shared Fonts object is then dropped, so fonts set up for the
// previous language are not carried over. Windows should be built after this call.
void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
    Fonts::deleteInstance();
}

// The group info is edited in a local variable, so it has to be set back on the row; without
// setGroupInfo the name and the removed flag would be lost.
ChatWidgetData groupRow(bool removed)
{
    ChatWidgetData data = UiRecords::row(QStringLiteral("g1"), ConversationType::Group);
    GroupInfo group = data.groupInfo();
    group.setGroupName(QStringLiteral("Team"));
    group.setRemoved(removed);
    data.setGroupInfo(group);
    return data;
}

// The role decides what the window offers: these tests use Member for a followed channel with its
// mute button, and Visitor for a previewed one. The id is part of the name, so "n7" gives "News
// n7".
ChatWidgetData channelRow(const QString &id, MemberRole::Type role)
{
    ChatWidgetData data = UiRecords::row(id, ConversationType::Channel);
    ChannelInfo channel = data.channelInfo();
    channel.setName(QStringLiteral("News ") + id);
    channel.setMyRole(role);
    data.setChannelInfo(channel);
    return data;
}

} // namespace

// QtTest runs the private slots in the order declared here. A slot ending in _data supplies the
// rows for the test of the same name, which then runs once per row.
class tst_ChatActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void muteStateNamesTheBottomButton();
    void bottomButtonAsksOnlyInAGroup_data();
    void bottomButtonAsksOnlyInAGroup();
    void historyQuestionActsOnItsOwnYes_data();
    void historyQuestionActsOnItsOwnYes();
    void previewFollowSendsOnlyTheJoin();
    void previewPagesComeByThePreviewCommand();
    void previewScreenshotsMatchReferences();
};

void tst_ChatActions::initTestCase()
{
    Globals::setUserName(QStringLiteral("me"));
    ThemeHandler::instance();
}

// Runs before each test and each data row, so the English texts compared below hold whatever
// language an earlier test left behind.
void tst_ChatActions::init()
{
    useLanguage(kEnglish);
}

// A channel member's bottom button reads by the last mute state given, without showing; with
// the button hidden, the composer goes too.
void tst_ChatActions::muteStateNamesTheBottomButton()
{
    // The checks on hidden widgets use isHidden, which reads the widget's own state; isVisible
    // would also be false merely because a parent is not shown.
    ChatWindow window;
    window.resize(kWindowSize);
    window.setChatWidgetData(channelRow(QStringLiteral("n1"), MemberRole::Member));
    window.showChatWindow(false);
    window.setMuteStatus(true);
    QCOMPARE(window.bottomButton()->text(), QStringLiteral("Unmute"));
    QVERIFY(window.muteStatus());
    QVERIFY(window.bottomButton()->isHidden());
    QVERIFY(window.composer()->isHidden());
    window.setMuteStatus(false);
    QCOMPARE(window.bottomButton()->text(), QStringLiteral("Mute"));
    QVERIFY(!window.muteStatus());
}

void tst_ChatActions::bottomButtonAsksOnlyInAGroup_data()
{
    QTest::addColumn<ChatWidgetData>("data");
    QTest::addColumn<bool>("asks");
    QTest::newRow("removed group") << groupRow(true) << true;
    QTest::newRow("one-to-one") << UiRecords::row(QStringLiteral("u1"), ConversationType::User) << false;
    QTest::newRow("channel") << channelRow(QStringLiteral("n1"), MemberRole::Member) << false;
    QTest::newRow("bot") << UiRecords::row(QStringLiteral("b1"), ConversationType::Bot) << false;
}

// Only in a group does the bottom button ask whether to delete the history; elsewhere a
// click asks nothing and sends nothing.
void tst_ChatActions::bottomButtonAsksOnlyInAGroup()
{
    QFETCH(ChatWidgetData, data);
    QFETCH(bool, asks);
    // The pop-up is shared between rows. Without this reset, "DeleteHistory" left by the removed
    // group row would still be there in the one-to-one row, which expects an empty applicator.
    PopUpWarning::setApplicator(QString());
    ChatWindow window;
    window.resize(kWindowSize);
    window.setChatWidgetData(data);
    window.showChatWindow(false);
    CommandRecorder recorder(&window);
    window.bottomButton()->click();
    QCOMPARE(PopUpWarning::instance()->applicator(), asks ? QStringLiteral("DeleteHistory") : QString());
    if (asks)
        QCOMPARE(PopUpWarning::instance()->text(), QStringLiteral("Do you want to delete the history of the group?"));
    QCOMPARE(recorder.size(), 0);
    // Answers the question the group row left open; a no must send nothing. In the other rows
    // nothing was asked, and the answer must pass without effect too.
    emit PopUpWarning::instance()->popUpresponse(PopUpWarning::No, QStringLiteral("DeleteHistory"));
    QCOMPARE(recorder.size(), 0);
}

void tst_ChatActions::historyQuestionActsOnItsOwnYes_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("applicator");
    QTest::addColumn<bool>("sends");
    QTest::newRow("yes") << int(PopUpWarning::Yes) << QStringLiteral("DeleteHistory") << true;
    QTest::newRow("no") << int(PopUpWarning::No) << QStringLiteral("DeleteHistory") << false;
    // All questions answer through the same signal, and the applicator tells whose answer it is.
    // This yes belongs to an unblock question, so it must not clear the history, though it names
    // the same group.
    QTest::newRow("another question's yes") << int(PopUpWarning::Yes) << QStringLiteral("BlockedNotificationUnblockUser_g1")
                                            << false;
}

// The history question sends 77 with the group's id on its own yes only, and stops listening
// with the first answer: a later yes sends nothing more.
void tst_ChatActions::historyQuestionActsOnItsOwnYes()
{
    QFETCH(int, answer);
    QFETCH(QString, applicator);
    QFETCH(bool, sends);
    ChatWindow window;
    window.setChatWidgetData(groupRow(true));
    CommandRecorder recorder(&window);
    window.muteClicked();
    // Asked twice on purpose: if each click added a listener of its own, one yes would send the
    // command twice and the payload list would hold "g1" two times.
    window.muteClicked();
    emit PopUpWarning::instance()->popUpresponse(PopUpWarning::response(answer), applicator);
    QCOMPARE(recorder.payloads(CMD_GroupClearHistory),
             sends ? QList<QVariant>{QStringLiteral("g1")} : QList<QVariant>());
    // In the "no" and "another question's yes" rows this matching yes still sends nothing, so an
    // answer of either kind ends the listening. In the "yes" row the count stays at 1.
    emit PopUpWarning::instance()->popUpresponse(PopUpWarning::Yes, QStringLiteral("DeleteHistory"));
    QCOMPARE(recorder.size(), sends ? 1 : 0);
}

// The preview's full-width Follow button under the board sends 23 with the channel's id and
// nothing else; the window stays bound and read-only as it was.
void tst_ChatActions::previewFollowSendsOnlyTheJoin()
{
    ChatWindowForChannelPreview preview;
    preview.resize(kWindowSize);
    preview.setChatWidgetData(channelRow(QStringLiteral("n7"), MemberRole::Visitor));
    preview.showChatWindow(false);
    QtMaterialFlatButton *join = preview.joinButton();
    QVERIFY(join->isVisible());
    QCOMPARE(join->text(), QStringLiteral("Follow"));
    QCOMPARE(join->height(), 50);
    QCOMPARE(join->width(), preview.width());
    // QRect::bottom() is the last row inside the rectangle: a board 310 high from y 0 has bottom
    // 309, and a button right below it has top 310.
    QVERIFY(join->geometry().top() >= preview.history()->scrollArea()->geometry().bottom());
    QVERIFY(preview.composer()->isHidden());
    // Attached after the window is shown, so commands sent while opening stay out of the count of
    // 1.
    CommandRecorder recorder(&preview);
    QTest::mouseClick(join, Qt::LeftButton);
    QCOMPARE(recorder.size(), 1);
    QCOMPARE(recorder.payloads(CMD_ChannelJoin), QList<QVariant>{QStringLiteral("n7")});
    // Comparing QVariants may convert between types, so the list comparison alone would not prove
    // that the payload is a plain string.
    QCOMPARE(recorder.payloads(CMD_ChannelJoin).constFirst().type(), QVariant::String);
    QCOMPARE(preview.conversationId(), QStringLiteral("n7"));
    QVERIFY(join->isVisible());
    QVERIFY(preview.composer()->isHidden());
}

// A preview asks for its pages, the first and the older ones before its anchor, with the
// preview command and pages of 20, never with the channel's own history command, and a page
// it awaits only once; unbound it only shows the loading sign. Bound to another channel, as the main window rebinds it, it
// starts empty without asking again.
void tst_ChatActions::previewPagesComeByThePreviewCommand()
{
    QWidget host;
    host.resize(kWindowSize);
    // The host owns the preview and deletes it. The host must be shown too, or the loading sign
    // could not count as visible.
    auto *preview = new ChatWindowForChannelPreview(&host);
    preview->setGeometry(host.rect());
    host.show();
    CommandRecorder recorder(preview);
    preview->showChatWindow(true);
    QVERIFY(preview->loadingSign()->isVisible());
    QCOMPARE(recorder.size(), 0);

    preview->setChatWidgetData(channelRow(QStringLiteral("n7"), MemberRole::Visitor));
    preview->showChatWindow(true);
    QCOMPARE(recorder.size(), 1);
    MessageRequest first = recorder.last<MessageRequest>(CMD_ChannelPreviewMessages);
    QCOMPARE(first.type(), int(MessageMajorType::ChannelChat));
    QCOMPARE(first.conversationId(), QStringLiteral("n7"));
    QCOMPARE(first.count(), 20);
    QCOMPARE(first.fromMessageId(), QString());

    QList<Message> posts;
    const qint64 noon = QDateTime(QDate(2026, 3, 10), QTime(12, 0)).toMSecsSinceEpoch();
    // Newest first, a minute apart: p0 is at 12:00 and p19, the oldest, at 11:41. Twenty posts
    // fill exactly one page.
    for (int i = 0; i < 20; ++i) {
        Message post = UiRecords::textMessage(QStringLiteral("n7"), QStringLiteral("p%1").arg(i),
                                              QStringLiteral("post %1").arg(i), noon - i * 60000);
        post.setMajorType(MessageMajorType::ChannelChat);
        posts << post;
    }
    MessageReply reply = UiRecords::messageReply(QStringLiteral("n7"), posts);
    reply.setFromArchive(true);
    // More posts are said to exist, so there is an older page left to ask for.
    reply.setMoreMessagesExist(true);
    preview->history()->addMessageList(reply);
    QTRY_VERIFY(preview->history()->shownMessageCount() == 20);
    const QString anchor = preview->history()->lastFetchedMessageId();
    QVERIFY(!anchor.isEmpty());
    QCOMPARE(recorder.count(CMD_ChannelGetMessages), 0);
    // The window's paging asks for the page before its anchor through the override, once
    // while that page is awaited (the answer may have asked for it already).
    preview->requestMessage(15, anchor);
    preview->requestMessage(15, anchor);
    const QList<QVariant> asked = recorder.payloads(CMD_ChannelPreviewMessages);
    // Two in all: the first page and a single request for the older one, however often it was
    // asked for.
    QCOMPARE(asked.size(), 2);
    const MessageRequest older = asked.last().value<MessageRequest>();
    QCOMPARE(older.fromMessageId(), anchor);
    // The 15 passed by the caller is not used; the preview's page size of 20 goes out instead.
    QCOMPARE(older.count(), 20);
    QCOMPARE(recorder.count(CMD_ChannelGetMessages), 0);

    recorder.clear();
    // The board is emptied before the new channel is bound, so no post of n7 remains under n8.
    // Binding alone sends no request.
    preview->history()->reset(false);
    preview->setChatWidgetData(channelRow(QStringLiteral("n8"), MemberRole::Visitor));
    QCOMPARE(preview->history()->shownMessageCount(), 0);
    QCOMPARE(preview->conversationId(), QStringLiteral("n8"));
    QCOMPARE(recorder.size(), 0);
}

// Under a real X server, the preview of a channel with a few posts, read-only with its Follow
// button, in English and Persian, looks as the committed references.
void tst_ChatActions::previewScreenshotsMatchReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    // An empty mode means the ordinary run: it starts this same test function in a child with the
    // variable set to "compare", takes no shots itself, and passes if the child reports no
    // failure. The child finds the mode set and goes on below.
    if (mode.isEmpty()) {
        QProcessEnvironment fixedZone;
        fixedZone.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction(),
                                                              QStringLiteral("-screen 0 1280x800x24 -dpi 96"),
                                                              QStringLiteral("compare"), fixedZone);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    const qint64 noon = kNoon.toMSecsSinceEpoch();
    // Fixes "now" at the time of the newest post, so date texts that depend on the current day do
    // not change from run to run.
    DateConverter::setClock([noon] { return noon; });
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    QStringList mismatches;
    for (const QString &language : {kEnglish, kPersian}) {
        useLanguage(language);
        QWidget host;
        host.setStyleSheet(ThemeHandler::instance()->styleSheet());
        host.setFixedSize(kWindowSize);
        auto *preview = new ChatWindowForChannelPreview(&host);
        preview->setGeometry(host.rect());
        ChatWidgetData data = channelRow(QStringLiteral("n7"), MemberRole::Visitor);
        preview->setChatWidgetData(data);
        preview->setChannelInfo(data.channelInfo());
        host.show();
        preview->showChatWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QList<Message> posts;
        // Newest first, an hour apart, numbered the other way: i = 0 gives "Post number 3" at
        // 12:00 and i = 2 gives "Post number 1" at 10:00.
        for (int i = 0; i < 3; ++i) {
            Message post = UiRecords::textMessage(QStringLiteral("n7"), QStringLiteral("p%1").arg(i),
                                                  QStringLiteral("Post number %1 of the channel").arg(3 - i),
                                                  noon - i * 3600000);
            post.setMajorType(MessageMajorType::ChannelChat);
            post.setUserId(QStringLiteral("n7"));
            posts << post;
        }
        MessageReply reply = UiRecords::messageReply(QStringLiteral("n7"), posts);
        reply.setFromArchive(true);
        reply.setMoreMessagesExist(false);
        preview->history()->addMessageList(reply);
        // The grab has to wait for this, or the loading sign could end up in the picture.
        QTRY_VERIFY(preview->loadingSign()->isHidden());
        const QString name = QStringLiteral("preview-%1").arg(language == kEnglish ? "en" : "fa");
        // A mismatch is noted and the loop goes on, so one run reports both languages.
        if (!ScreenshotReference::matches(host.grab().toImage(), references, name, mode == "update"))
            mismatches << name;
    }
    // The clock is shared, so the fixed one is removed before the final check, which leaves the
    // function if it fails.
    DateConverter::setClock(nullptr);
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                   .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it; otherwise the program would not link.
QTEST_MAIN(tst_ChatActions)
#include "tst_chatactions.moc"
