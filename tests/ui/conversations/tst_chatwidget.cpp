/*
 * Drives a single conversation list entry through its public methods, its window's signals and
 * synthetic Qt events, and checks the labels, the badge, the commands sent to the core and the
 * calls that reach the chat window. Small builders make messages, rows, drafts and member answers
 * around one fixed time and a few short ids. Most behaviour tests use a rig that installs the
 * recording window factory, binds a row and records the entry's commands; tests of looks alone use
 * a bare entry. User name, language, clock and window factory are process-wide state, so tests
 * that change them depend on order or put them back. The last test compares rendered entries with
 * stored images in a child process.
 */
#include "RoutedChatWindow.h"

#include "app/StartupMetaTypes.h"
#include "conversations/ChatWidget.h"
#include "conversations/UnreadCountWidget.h"
#include "kit/AddDotsToText.h"
#include "kit/DateConverter.h"
#include "kit/ElidedLabel.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "media/AvatarDownloader.h"
#include "media/AvatarViewer.h"
#include "model/control/DraftMessage.h"
#include "model/control/UpdateConvPinStatusMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/LastMessageCondition.h"
#include "model/conversation/MessageStateChange.h"
#include "model/conversation/UnreadCountChange.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/GroupInfo.h"
#include "model/entity/Members.h"
#include "model/message/CallMessage.h"
#include "model/message/FileMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageForwardInfo.h"
#include "model/message/MessageKeys.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/ServerClockNotice.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"
#include "support/CommandRecorder.h"
#include "support/MetaTypeSupport.h"
#include "support/UiRecords.h"
#include "support/WidgetPixels.h"
#include "text/EmojiManager.h"

#include <QAction>
#include <QDir>
#include <QPointer>
#include <QVBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Set as the user name before the first test; a message or call whose author equals it counts as
// the user's own.
const char kMe[] = "me";
// Set in the child that takes the screenshots; "update" writes the references anew.
const char kScreenshotVariable[] = "KELVANI_ENTRY_SCREENSHOTS";
// Milliseconds since the epoch. Drafts and later messages are placed relative to it, such as kTime
// + 1 for the smallest step that counts as newer.
const qint64 kTime = 1700000000000;

// The base of the message builders below. It is addressed from c1, which fits the default row; a
// message for another conversation has to change the sender id afterwards, as groupMessage does.
Message lastMessage(int majorType, int minorType, const QString &body, const QString &userId = QStringLiteral("u1"))
{
    Message message;
    message.setMessageId(QStringLiteral("m1"));
    message.setFrom(QStringLiteral("c1"));
    message.setMajorType(majorType);
    message.setMinorType(minorType);
    message.setMessageBody(body);
    message.setUserId(userId);
    message.setSendTimeInGmt(kTime);
    return message;
}

Message textMessage(const QString &body)
{
    return lastMessage(MessageMajorType::SimpleChat, MessageMinorType::Text, body);
}

// The caption travels as the message body and the file record holds just the type, so a blank
// caption is simply a blank body.
Message fileMessage(int fileType, const QString &caption)
{
    Message message = lastMessage(MessageMajorType::SimpleChat, MessageMinorType::File, caption);
    FileMessage file;
    file.setFileType(fileType);
    message.setFileInfo(file);
    return message;
}

// The call's parties and duration go into the message's JSON object and the body stays empty. The
// entry can therefore tell outgoing, missed and answered calls apart only by reading that object.
Message callMessage(const QString &caller, const QString &callee, int duration)
{
    Message message = lastMessage(MessageMajorType::SimpleChat, MessageMinorType::Call, QString());
    CallMessage call;
    call.setCaller(caller);
    call.setCallee(callee);
    call.setDuration(duration);
    message.setJsonObject(call.toJson());
    return message;
}

// The conversation id g1 goes into "from" and the author into the user id. Tests pair it with a
// row of id g1 and type Group, so that the author gets looked up.
Message groupMessage(const QString &sender)
{
    Message message = lastMessage(MessageMajorType::GroupChat, MessageMinorType::Text, QStringLiteral("hi"), sender);
    message.setFrom(QStringLiteral("g1"));
    return message;
}

// The row of conversation c1 (or `id`) whose last message is `message`, at `time`.
ChatWidgetData rowWith(const Message &message, int condition = LastMessageCondition::Valid, qint64 time = kTime,
                       const QString &id = QStringLiteral("c1"), int type = ConversationType::User)
{
    // conversationRef gives access to the conversation inside the row, so the setters below change
    // data itself and nothing has to be written back. The row's time is set apart from the
    // message's send time, which lets a case give time 0 to a normal message.
    ChatWidgetData data = UiRecords::row(id, type);
    Conversation &conversation = data.conversationRef();
    conversation.setLastMessage(message);
    conversation.setLastMessageCondition(condition);
    conversation.setLastMessageTime(time);
    return data;
}

// The type is fixed to User, so these drafts suit user conversations. The id and the update time
// are what decide whether an entry accepts one.
DraftMessage draft(const QString &text, qint64 time, const QString &id = QStringLiteral("c1"))
{
    DraftMessage d;
    d.setConversationId(id);
    d.setConversationType(ConversationType::User);
    d.setDraftMessage(text);
    d.setUpdateTimestamp(time);
    return d;
}

// An answer in the shape the core sends: the requester is the conversation that asked, and the
// single profile is filed under its member id. A different requester or member id makes an answer
// that must not name the sender.
Members membersAnswer(const QString &requester, const QString &memberId, const QString &nickname)
{
    Members members;
    members.setRequesterId(requester);
    Contact contact;
    contact.setMemberID(memberId);
    contact.setNickname(nickname);
    members.insertProfile(contact);
    return members;
}

// An entry with its commands recorded, and its chat window once asked for.
struct EntryRig
{
    explicit EntryRig(const ChatWidgetData &data = UiRecords::row(QStringLiteral("c1")))
    {
        // Binding happens in the body, after the recorder is attached, so commands sent during
        // binding are recorded too. groupSender relies on this to find the member request.
        entry.setChatWidgetData(data);
    }

    // The cast holds because the installer's factory makes the entry's windows for as long as the
    // rig lives.
    RoutedChatWindow *window() { return static_cast<RoutedChatWindow *>(entry.chatWindow()); }

    // The order of these three members matters. The installer is built first and destroyed last,
    // so it covers the entry's whole life, and the recorder is built after the entry it listens to
    // and goes before it.
    RoutedChatWindow::Installer installer;
    ChatWidget entry;
    CommandRecorder recorder{&entry};
};

} // namespace

// Qt Test runs these slots in the order they are declared and calls a slot with the suffix _data
// first to fill the table for its namesake. The order counts here, because the language set by a
// late test stays in force for the ones after it.
class tst_ChatWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lastMessageLine_data();
    void lastMessageLine();
    void peerTextIsPlain();
    void emojiStandNoTallerThanTheText();
    void groupSender_data();
    void groupSender();
    void groupSenderFollowsTheNewAuthor_data();
    void groupSenderFollowsTheNewAuthor();
    void ownGroupMessageNeedsNoLookup();
    void typingDisplay();
    void typingDotsTick();
    void coreDrafts_data();
    void coreDrafts();
    void windowDrafts();
    void removingDraft();
    void pinToggle();
    void menuByType_data();
    void menuByType();
    void selectReportsSeen();
    void unreadAndMute();
    void dragDwellOpens();
    void dropHandsUrlsToWindow();
    void readOnlyChannelRefusesDrag();
    void touchAndSynthesizedRelease();
    void windowRelaysAndRelease();
    void payloadsCrossQueuedConnections();
    void groupNoticeLineReadsItsFields_data();
    void groupNoticeLineReadsItsFields();
    void timeFollowsTheClockWhenItMoves_data();
    void timeFollowsTheClockWhenItMoves();
    void screenshotsMatchReferences();
};

void tst_ChatWidget::initTestCase()
{
    // Must come before rows are bound, since own messages and own calls are recognised by
    // comparing with this name.
    Globals::setUserName(QLatin1String(kMe));
    registerStartupMetaTypes();
}

void tst_ChatWidget::lastMessageLine_data()
{
    QTest::addColumn<ChatWidgetData>("before");
    QTest::addColumn<ChatWidgetData>("data");
    QTest::addColumn<bool>("kindShown");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("time");

    // Formatted by the same helper the entry uses, from whole seconds, so the expected text does
    // not depend on the machine's time zone or language.
    const QString at = DateConverter::listDateText(QDateTime::fromSecsSinceEpoch(kTime / 1000));
    // An unbound row with an empty conversation id, which the test takes to mean that the entry
    // starts fresh. The other row, shown, gives the entry a visible line first, so that clearing
    // it and leaving it alone can be told apart.
    const ChatWidgetData none;
    const ChatWidgetData shown = rowWith(textMessage(QStringLiteral("before")));
    // Outer blanks go and inner runs of whitespace, line breaks included, become one space: "
    // a\n\n b  " turns into "a b".
    QTest::newRow("text on one line") << none << rowWith(textMessage(QStringLiteral("  a\n\n b  "))) << false
                                      << QString() << "a b" << at;
    // The body "x" must not appear: for a sticker the kind word is the whole line.
    QTest::newRow("sticker") << none << rowWith(lastMessage(1, MessageMinorType::Sticker, QStringLiteral("x")))
                             << true << "_sticker" << QString() << at;
    QTest::newRow("image with caption simplified")
        << none << rowWith(fileMessage(MessageFileType::Image, QStringLiteral("  hello\n world "))) << true << "_image"
        << "hello world" << at;
    // A caption of three blanks simplifies to nothing, so the kind word stands alone.
    QTest::newRow("video with a blank caption") << none << rowWith(fileMessage(MessageFileType::Video, QStringLiteral("   ")))
                                                << true << "_video" << QString() << at;
    QTest::newRow("gif") << none << rowWith(fileMessage(MessageFileType::Gif, QString())) << true << "_gif" << QString()
                         << at;
    QTest::newRow("voice") << none << rowWith(fileMessage(MessageFileType::PushToTalk, QStringLiteral("v")))
                           << true << "_pushToTalk" << "v" << at;
    QTest::newRow("other file") << none << rowWith(fileMessage(MessageFileType::Other, QStringLiteral("doc")))
                                << true << "_file" << "doc" << at;
    // Type 9 stands for a value outside the known kinds; it falls back to the general file word
    // instead of leaving the line empty.
    QTest::newRow("unknown file type") << none << rowWith(fileMessage(9, QString())) << true << "_file" << QString()
                                       << at;
    QTest::newRow("location") << none << rowWith(lastMessage(1, MessageMinorType::Location, QString())) << true
                              << "_location" << QString() << at;
    // The poll's text "q" is dropped, unlike a file's caption, which is kept beside the kind word.
    QTest::newRow("poll") << none << rowWith(lastMessage(1, MessageMinorType::Poll, QStringLiteral("q"))) << true
                          << "_poll" << QString() << at;
    // For the user's own calls duration 0 has a word of its own, with a 0 at the end, while 42 in
    // the next row gives the plain outgoing word. Incoming calls split the same way into missed at
    // 0 and incoming above it.
    QTest::newRow("own call of duration 0") << none << rowWith(callMessage(kMe, QStringLiteral("c1"), 0)) << true
                                            << "_outgoingCall0" << QString() << at;
    QTest::newRow("own call that was answered") << none << rowWith(callMessage(kMe, QStringLiteral("c1"), 42))
                                                << true << "_outgoingCall" << QString() << at;
    QTest::newRow("incoming call of duration 0") << none << rowWith(callMessage(QStringLiteral("c1"), kMe, 0))
                                                 << true << "_missedCall" << QString() << at;
    QTest::newRow("incoming call that was answered") << none << rowWith(callMessage(QStringLiteral("c1"), kMe, 9))
                                                     << true << "_incommingCall" << QString() << at;
    // With no callee the direction is not decided: the kind label stays visible but its text is
    // empty, even though the duration is 9.
    QTest::newRow("call without a callee") << none << rowWith(callMessage(QStringLiteral("c1"), QString(), 9))
                                           << true << QString() << QString() << at;
    // Starts from a visible line, so an empty result proves that the text was cleared. The time
    // label still gets the row's time.
    QTest::newRow("condition 0 empties the line")
        << shown << rowWith(textMessage(QStringLiteral("x")), LastMessageCondition::MessageDeleted) << false
        << QString() << QString() << at;
    QTest::newRow("condition 1 empties the line")
        << shown << rowWith(textMessage(QStringLiteral("x")), LastMessageCondition::Cleared) << false << QString()
        << QString() << at;
    // The new row lies 400 days later, yet both the text and the time of the first row are
    // expected. This condition has to skip the whole update, not just the text.
    QTest::newRow("condition 2 leaves the line")
        << shown << rowWith(textMessage(QStringLiteral("x")), LastMessageCondition::Deleted, kTime + 86400000LL * 400)
        << false << QString() << "before" << at;
    // The draft is 5 ms older than the last message and still takes the line, so its place does
    // not depend on which is newer. Its double space is kept, whereas message text is simplified.
    ChatWidgetData drafted = rowWith(lastMessage(1, MessageMinorType::Sticker, QString()));
    drafted.conversationRef().setDraft(draft(QStringLiteral("unsent  words"), kTime - 5));
    QTest::newRow("a draft in place of the last message")
        << none << drafted << true << "_draftMessage" << "unsent  words" << at;
    // Time 0 means there is no time to write: the text is empty, but the label itself still counts
    // as shown.
    QTest::newRow("time 0 shows an empty time") << none << rowWith(textMessage(QStringLiteral("t")),
                                                                   LastMessageCondition::Valid, 0)
                                                << false << QString() << "t" << QString();
}

// The line under the title reads the stored conversation: a kind word for each message
// kind, the text on one line, the draft before anything, the conditions that empty it or
// leave it, and a time label that is always shown.
void tst_ChatWidget::lastMessageLine()
{
    QFETCH(ChatWidgetData, before);
    QFETCH(ChatWidgetData, data);
    QFETCH(bool, kindShown);
    ChatWidget entry;
    // Rows that start fresh carry an empty id here and skip the first binding.
    if (!before.conversationId().isEmpty())
        entry.setChatWidgetData(before);
    entry.setChatWidgetData(data);
    QCOMPARE(entry.isKindShown(), kindShown);
    // A hidden kind label may hold any text, so its words are compared just for the rows that show
    // it.
    if (kindShown)
        QTEST(entry.kindText(), "kind");
    QTEST(entry.lastMessageText(), "text");
    QTEST(entry.timeText(), "time");
    QVERIFY(entry.isTimeShown());
    // The rows are all user conversations, where the title already names the other side, so no
    // sender label belongs there.
    QVERIFY(!entry.isSenderShown());
}

// Names, captions and drafts are shown as the characters they are, never as markup.
void tst_ChatWidget::peerTextIsPlain()
{
    ChatWidgetData data = rowWith(groupMessage(QStringLiteral("u2")), LastMessageCondition::Valid, kTime,
                                  QStringLiteral("g1"), ConversationType::Group);
    // groupInfo is changed as a copy and set back; without setGroupInfo the row would keep its old
    // name.
    GroupInfo group = data.groupInfo();
    group.setGroupName(QStringLiteral("<b>Team</b>"));
    data.setGroupInfo(group);
    ChatWidget entry;
    entry.setChatWidgetData(data);
    // The sender's name arrives with this answer, so it has to be delivered before senderText can
    // be checked.
    entry.setMembersInfo(membersAnswer(QStringLiteral("g1"), QStringLiteral("u2"), QStringLiteral("<i>Ali</i>")));
    QCOMPARE(entry.titleText(), QStringLiteral("<b>Team</b>"));
    QCOMPARE(entry.senderText(), QStringLiteral("<i>Ali</i>"));
    // A QLabel left on its default format guesses whether its text is rich and would draw
    // <i>Ali</i> in italics. Comparing the strings alone would not show that, so the format is
    // checked as well.
    for (const char *name : {"ChatWidgetLastActivity", "ChatWidgetLastMessageSender", "ChatWidgetLastMessageType"}) {
        for (QLabel *label : entry.findChildren<QLabel *>(QLatin1String(name)))
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

// An emoji in the row's line stands as tall as the letters beside it, not as the whole
// line, which made it twice their height.
void tst_ChatWidget::emojiStandNoTallerThanTheText()
{
    // The emoji images have to be ready before the line is drawn; otherwise there may be no red
    // pixels to measure.
    EmojiManager::instance()->init();
    ChatWidget entry;
    entry.resize(360, CHAT_ITEM_HEIGHT);
    // The red apple is chosen for its colour: its pixels can be told from those of the letters
    // "Hg" beside it by colour alone.
    entry.setChatWidgetData(rowWith(textMessage(QStringLiteral("Hg ") + QString::fromUcs4(U"\U0001F34E"))));
    entry.show();
    ElidedLabel *line = entry.findChild<ElidedLabel *>(QStringLiteral("ChatWidgetLastMessage"));
    QVERIFY(line);
    // The line gets its width from the layout once the entry is shown, and rendering it earlier
    // would give an empty image.
    QTRY_VERIFY(line->width() > 0);
    const QImage image = WidgetPixels::render(*line);
    // The range starts inverted, so the first red pixel sets both ends. If none is found bottom
    // stays -1, and the check after the loops reports that instead of comparing a meaningless
    // height.
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Strongly red and nearly opaque pixels count; the blended edges of the picture are
            // left out.
            if (c.alpha() > 200 && c.red() > 150 && c.green() < 90 && c.blue() < 90) {
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    QVERIFY2(bottom >= 0, "no emoji drawn");
    // The tight rectangle measures the ink of a capital and a descender, not the full line height,
    // which would let a too tall emoji pass.
    const int letters = QFontMetrics(line->font()).tightBoundingRect(QStringLiteral("Hg")).height();
    // Both end rows count, hence the + 1: rows 10 to 21 are 12 high. A quarter more than the
    // letters is allowed, so letters 12 high accept up to 15.
    QVERIFY2(bottom - top + 1 <= letters * 5 / 4, qPrintable(QStringLiteral("%1 against %2").arg(bottom - top + 1).arg(letters)));
}

void tst_ChatWidget::groupSender_data()
{
    QTest::addColumn<Members>("answer");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("sender");
    // The line break and the doubled blanks inside the name become single spaces, as in the
    // message line.
    QTest::newRow("the sender's name, simplified")
        << membersAnswer(QStringLiteral("g1"), QStringLiteral("u2"), QStringLiteral(" Ali \n Reza ")) << true
        << "Ali Reza";
    // The right member under the wrong conversation: the same person can be in several groups, so
    // the requester is checked before the name is used.
    QTest::newRow("another conversation's answer")
        << membersAnswer(QStringLiteral("g2"), QStringLiteral("u2"), QStringLiteral("Ali")) << false << QString();
    QTest::newRow("an answer without the sender")
        << membersAnswer(QStringLiteral("g1"), QStringLiteral("u3"), QStringLiteral("Ali")) << false << QString();
    // This nickname marks a deleted account. It is treated as no name, so the sender label stays
    // hidden.
    QTest::newRow("an account that is gone")
        << membersAnswer(QStringLiteral("g1"), QStringLiteral("u2"), QStringLiteral("Unavailable Account")) << false
        << QString();
}

// A group's last message from another member asks the core who sent it; the sender label
// appears only with the answer, and the window gets every answer all the same.
void tst_ChatWidget::groupSender()
{
    QFETCH(Members, answer);
    EntryRig rig(rowWith(groupMessage(QStringLiteral("u2")), LastMessageCondition::Valid, kTime, QStringLiteral("g1"),
                         ConversationType::Group));
    // The request was sent while the rig bound its row. It carries the group as requester, so that
    // the answer finds its way back, and the author as the one number asked for.
    const Members request = rig.recorder.last<Members>(CMD_GetMembersInfo);
    QCOMPARE(request.requesterId(), QStringLiteral("g1"));
    QCOMPARE(request.numberList(), QStringList{QStringLiteral("u2")});
    QVERIFY(!rig.entry.isSenderShown());
    // The window is made before the answer arrives, so the answer has a window to be passed on to.
    RoutedChatWindow *window = rig.window();
    rig.entry.setMembersInfo(answer);
    QTEST(rig.entry.isSenderShown(), "shown");
    QTEST(rig.entry.senderText(), "sender");
    // One call is expected in each case, the answer for g2 included: the entry filters for its own
    // label but does not filter on the window's behalf.
    QCOMPARE(window->callsOf(QStringLiteral("setMembersInfo")).size(), 1);
}

void tst_ChatWidget::groupSenderFollowsTheNewAuthor_data()
{
    QTest::addColumn<QString>("nextAuthor");
    QTest::addColumn<Members>("answer");
    QTest::addColumn<QString>("sender");
    // The default Members has an empty requester, which the test reads as no second answer. The
    // name must therefore come from what the entry already knows about u2.
    QTest::newRow("the same author again keeps the name at once")
        << "u2" << Members() << "Dara (demo)";
    // An answer that again names the earlier author must not bring that name back while u3 wrote
    // the last message.
    QTest::newRow("another author the answer does not name: no name at all")
        << "u3" << membersAnswer(QStringLiteral("g1"), QStringLiteral("u2"), QStringLiteral("Dara (demo)")) << QString();
    QTest::newRow("another author: the answer's name for it")
        << "u3" << membersAnswer(QStringLiteral("g1"), QStringLiteral("u3"), QStringLiteral("Eve")) << "Eve";
}

// The sender label names the last message's author only: a text from someone else (an
// occupant who is no member, whom the members' answer does not name) never shows the name
// of the member who wrote before it.
void tst_ChatWidget::groupSenderFollowsTheNewAuthor()
{
    QFETCH(QString, nextAuthor);
    QFETCH(Members, answer);
    EntryRig rig(rowWith(groupMessage(QStringLiteral("u2")), LastMessageCondition::Valid, kTime, QStringLiteral("g1"),
                         ConversationType::Group));
    rig.entry.setMembersInfo(membersAnswer(QStringLiteral("g1"), QStringLiteral("u2"), QStringLiteral("Dara (demo)")));
    QCOMPARE(rig.entry.senderText(), QStringLiteral("Dara (demo)"));
    // The second message is a second later and replaces the first in the same entry, so the
    // label's earlier name is still there to be kept or dropped.
    rig.entry.setChatWidgetData(rowWith(groupMessage(nextAuthor), LastMessageCondition::Valid, kTime + 1000,
                                        QStringLiteral("g1"), ConversationType::Group));
    if (!answer.requesterId().isEmpty())
        rig.entry.setMembersInfo(answer);
    QTEST(rig.entry.senderText(), "sender");
    // Visibility follows the text in all cases: an unknown author hides the label and does not
    // leave an empty one taking up room.
    QCOMPARE(rig.entry.isSenderShown(), !rig.entry.senderText().isEmpty());
}

// The user's own group message shows "you" at once and asks nothing.
void tst_ChatWidget::ownGroupMessageNeedsNoLookup()
{
    EntryRig rig(rowWith(groupMessage(QLatin1String(kMe)), LastMessageCondition::Valid, kTime, QStringLiteral("g1"),
                         ConversationType::Group));
    QVERIFY(rig.entry.isSenderShown());
    // The untranslated key is expected, because no translation has been set up by the tests that
    // run before this one.
    QCOMPARE(rig.entry.senderText(), QStringLiteral("_you"));
    // Own messages skip the lookup altogether. The count covers binding as well, since the
    // recorder was attached before it.
    QCOMPARE(rig.recorder.count(CMD_GetMembersInfo), 0);
}

// A typing notice keeps the line on the typing text for 30 s after the latest notice (each
// notice starts the wait again); the wait's end or a pause notice brings the line back and
// tells the window each change.
void tst_ChatWidget::typingDisplay()
{
    EntryRig rig(rowWith(textMessage(QStringLiteral("last"))));
    RoutedChatWindow *window = rig.window();
    rig.entry.changeComposingState(true);
    // The timer is private to the entry, so it is reached by its object name; renaming it there
    // breaks this lookup.
    auto *typingTimer = rig.entry.findChild<QTimer *>(QStringLiteral("typingTimer"));
    QVERIFY(typingTimer);
    QVERIFY(typingTimer->isActive() && typingTimer->isSingleShot());
    QCOMPARE(typingTimer->interval(), ChatWidget::kTypingTimeoutMs);
    // Lets the remaining time fall, so that a restart can be seen. A timer that was not restarted
    // could not have more left afterwards than before.
    QTest::qWait(50);
    const int before = typingTimer->remainingTime();
    rig.entry.changeComposingState(true);
    QVERIFY(typingTimer->remainingTime() > before);
    // Writes the typing text directly instead of waiting for the dots, so the check of the return
    // to "last" starts from a known line.
    rig.entry.lastMsgSetText(QStringLiteral("_is typing.."));
    QCOMPARE(rig.entry.lastMessageText(), QStringLiteral("_is typing.."));

    // Emits the timer's signal without waiting out the 30 s. The timer has not really expired, so
    // it is still running at this moment and the handler itself has to stop it, which the isActive
    // check below confirms.
    QMetaObject::invokeMethod(typingTimer, "timeout");
    QCOMPARE(rig.entry.lastMessageText(), QStringLiteral("last"));
    QVERIFY(!typingTimer->isActive());
    // The repeated notice is passed on too, hence two entries with 1 before the 0 from the end of
    // the wait.
    QCOMPARE(window->callsOf(QStringLiteral("setComposingState")),
             (QStringList{"setComposingState 1", "setComposingState 1", "setComposingState 0"}));

    rig.entry.changeComposingState(true);
    // The other way out: a pause notice stops the wait and restores the line without the timer's
    // signal.
    rig.entry.changeComposingState(false);
    QVERIFY(!typingTimer->isActive());
    QCOMPARE(rig.entry.lastMessageText(), QStringLiteral("last"));
}

// The dots grow one every 300 ms behind the typing text, and the kind label gives way.
void tst_ChatWidget::typingDotsTick()
{
    // The dots run on a coarse timer, which Qt lets fire up to 5 % of its interval early.
    const auto ticks = [](int count) { return count * AddDotsToText::kIntervalMs * 95 / 100; };
    ChatWidget entry;
    // A sticker is used because its kind label is visible at first, so the typing text has
    // something to push aside.
    entry.setChatWidgetData(rowWith(lastMessage(1, MessageMinorType::Sticker, QString())));
    QVERIFY(entry.isKindShown());
    QElapsedTimer clock;
    // Started before the typing notice, so the measured time cannot be shorter than the dots' own
    // running time.
    clock.start();
    entry.changeComposingState(true);
    QTRY_COMPARE(entry.lastMessageText(), QStringLiteral("_is typing."));
    QVERIFY2(clock.elapsed() >= ticks(1), qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE(entry.lastMessageText(), QStringLiteral("_is typing.."));
    QVERIFY2(clock.elapsed() >= ticks(2), qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!entry.isKindShown());
}

void tst_ChatWidget::coreDrafts_data()
{
    QTest::addColumn<DraftMessage>("incoming");
    QTest::addColumn<bool>("applied");
    // The stored draft has the time kTime, so these three rows are one millisecond after it, equal
    // to it and one before it. Equal counts as not newer, which stops a repeated copy from being
    // applied again.
    QTest::newRow("newer draft") << draft(QStringLiteral("new"), kTime + 1) << true;
    QTest::newRow("same update time") << draft(QStringLiteral("other"), kTime) << false;
    QTest::newRow("older draft") << draft(QStringLiteral("old"), kTime - 1) << false;
    // Newer than the stored draft, so the conversation id is the one reason to refuse it.
    QTest::newRow("another conversation") << draft(QStringLiteral("new"), kTime + 1, QStringLiteral("c2")) << false;
}

// A draft from the user's other devices replaces the stored one only when it is newer;
// it reaches the window and the line, and nothing goes back to the core.
void tst_ChatWidget::coreDrafts()
{
    QFETCH(DraftMessage, incoming);
    QFETCH(bool, applied);
    ChatWidgetData data = rowWith(textMessage(QStringLiteral("last")));
    data.conversationRef().setDraft(draft(QStringLiteral("stored"), kTime));
    EntryRig rig(data);
    RoutedChatWindow *window = rig.window();
    // Drops what binding sent, so the final size of 0 speaks for the incoming draft alone.
    rig.recorder.clear();
    // Binding put the stored draft in already; only what the answer brings counts here.
    window->calls.clear();
    QSignalSpy moved(&rig.entry, &ChatWidget::lastMessageTimeChanged);
    rig.entry.setDraftMessage(incoming);
    QCOMPARE(rig.entry.lastMessageText(), applied ? incoming.draftMessage() : QStringLiteral("stored"));
    QCOMPARE(window->callsOf(QStringLiteral("setDraftMessage")).size(), applied ? 1 : 0);
    // An applied draft also changes the entry's time, and the signal must go out once; a refused
    // one must leave the time alone.
    QCOMPARE(moved.count(), applied ? 1 : 0);
    QCOMPARE(rig.recorder.size(), 0);
}

// The window's draft is stored and sent once; the same text and reply again sends nothing.
void tst_ChatWidget::windowDrafts()
{
    EntryRig rig(rowWith(textMessage(QStringLiteral("last"))));
    RoutedChatWindow *window = rig.window();
    rig.recorder.clear();
    // Emitting the window's signal stands in for the user typing and leaving the text; the entry
    // listens to it like any owner of the window.
    emit window->setDraftMessageSIGNAL(draft(QStringLiteral("typed"), kTime + 10));
    QCOMPARE(rig.recorder.count(CMD_DraftMessage), 1);
    QCOMPARE(rig.recorder.last<DraftMessage>(CMD_DraftMessage).draftMessage(), QStringLiteral("typed"));
    QCOMPARE(rig.entry.kindText(), QStringLiteral("_draftMessage"));
    QCOMPARE(rig.entry.lastMessageText(), QStringLiteral("typed"));
    // The time is 10 ms later but the text is the same, so nothing is sent. Comparing times
    // instead of contents would repeat the command with each save.
    emit window->setDraftMessageSIGNAL(draft(QStringLiteral("typed"), kTime + 20));
    QCOMPARE(rig.recorder.count(CMD_DraftMessage), 1);
}

// Removing the draft brings the last message back and sends an empty draft record with the
// force flag as asked; without a draft nothing is sent, and a late copy of the removed
// draft does not come back.
void tst_ChatWidget::removingDraft()
{
    ChatWidgetData data = rowWith(textMessage(QStringLiteral("last")));
    data.conversationRef().setDraft(draft(QStringLiteral("stored"), kTime));
    EntryRig rig(data);
    RoutedChatWindow *window = rig.window();
    rig.recorder.clear();
    // The argument is the force flag, which has to come out again in the record sent to the core.
    emit window->removeDraftMessage(true);
    QCOMPARE(rig.recorder.count(CMD_DraftMessage), 1);
    // The core learns of the removal from an ordinary draft record with no text and no reply. It
    // still needs the conversation's id and type, and a time by which it can be ordered against
    // other drafts.
    const DraftMessage sent = rig.recorder.last<DraftMessage>(CMD_DraftMessage);
    QCOMPARE(sent.conversationId(), QStringLiteral("c1"));
    QCOMPARE(sent.conversationType(), int(ConversationType::User));
    QVERIFY(sent.draftMessage().isEmpty());
    QVERIFY(sent.draftReplyMessageId().isEmpty());
    QVERIFY(sent.force());
    QVERIFY(sent.updateTimestamp() > 0);
    QCOMPARE(rig.entry.lastMessageText(), QStringLiteral("last"));
    QVERIFY(!rig.entry.isKindShown());

    // The draft is gone by now, so the second removal has nothing to report and the count stays at
    // 1.
    emit window->removeDraftMessage(false);
    QCOMPARE(rig.recorder.count(CMD_DraftMessage), 1);
    // This copy has the same time, kTime, as the removed draft. The entry must remember that the
    // draft was removed; having no draft stored is not reason enough to accept one.
    rig.entry.setDraftMessage(draft(QStringLiteral("stored"), kTime));
    QCOMPARE(rig.entry.lastMessageText(), QStringLiteral("last"));
}

// The menu's pin item flips the pin at once, shows the mark and asks the core to store it.
void tst_ChatWidget::pinToggle()
{
    EntryRig rig;
    QSignalSpy toggled(&rig.entry, &ChatWidget::pinUnpinChatWidget);
    // The item texts are written at this point, so it is called before each look at the menu, as
    // it would be before the menu opens.
    rig.entry.prepareMenu();
    QAction *pin = rig.entry.contextMenu()->actions().first();
    QCOMPARE(pin->text(), QStringLiteral("_PinToTop"));
    pin->trigger();
    QVERIFY(rig.entry.isPinned());
    QVERIFY(rig.entry.isPinIconShown());
    // The command carries the new state together with a time, not a request to flip, so what the
    // core stores does not depend on what it held before.
    const UpdateConvPinStatusMessage sent = rig.recorder.last<UpdateConvPinStatusMessage>(CMD_PinConversation);
    QCOMPARE(sent.conversationId(), QStringLiteral("c1"));
    QCOMPARE(sent.conversationType(), int(ConversationType::User));
    QVERIFY(sent.pinStatus());
    QVERIFY(sent.updateTimestamp() > 0);
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.first().at(0).toBool(), true);
    // Preparing again must reuse the same actions: the pointer kept in pin stays valid, its text
    // changes to the opposite and the menu still has two items, not four.
    rig.entry.prepareMenu();
    QCOMPARE(pin->text(), QStringLiteral("_Unpin"));
    QCOMPARE(rig.entry.contextMenu()->actions().size(), 2);
    pin->trigger();
    QVERIFY(!rig.entry.isPinIconShown());
    QCOMPARE(rig.recorder.count(CMD_PinConversation), 2);
    QVERIFY(!rig.recorder.last<UpdateConvPinStatusMessage>(CMD_PinConversation).pinStatus());
}

void tst_ChatWidget::menuByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("items");
    // The items are listed in menu order, and the tests reach them by position: the pin is first
    // and the view-info item second.
    QTest::newRow("user") << int(ConversationType::User) << QStringList{"_PinToTop", "_ViewUserInfo"};
    QTest::newRow("group") << int(ConversationType::Group) << QStringList{"_PinToTop", "_ViewGroupInfo"};
    QTest::newRow("channel") << int(ConversationType::Channel) << QStringList{"_PinToTop", "_ViewChannelInfo"};
    QTest::newRow("bot: only the pin") << int(ConversationType::Bot) << QStringList{"_PinToTop"};
}

// The view-info item names the conversation's kind and opens it with its profile.
void tst_ChatWidget::menuByType()
{
    QFETCH(int, type);
    QFETCH(QStringList, items);
    EntryRig rig(UiRecords::row(QStringLiteral("c1"), type));
    QSignalSpy clicked(&rig.entry, &ChatWidget::clicked);
    rig.entry.prepareMenu();
    QStringList texts;
    for (QAction *action : rig.entry.contextMenu()->actions())
        texts << action->text();
    QCOMPARE(texts, items);
    // A bot's menu has no second item to trigger, so the check of the texts is the end of that
    // row.
    if (items.size() < 2)
        return;
    rig.entry.contextMenu()->actions().at(1)->trigger();
    QCOMPARE(clicked.count(), 1);
    // The window is asked for here for the first time by the test, after the trigger. The recorded
    // call therefore shows that the item itself made the window and called it.
    QCOMPARE(rig.window()->callsOf(QStringLiteral("showProfile")).size(), 1);
}

// Selecting reports the conversation seen even without unread messages and clears the badge;
// the core-made selection does neither.
void tst_ChatWidget::selectReportsSeen()
{
    // The row starts with 5 unread messages, so both a kept and a cleared badge can be seen.
    EntryRig rig(UiRecords::row(QStringLiteral("c1"), ConversationType::User, false, 5));
    // The entry is not on screen, where isVisible would be false for its children in any case;
    // isVisibleTo asks whether the badge would show if the entry did.
    QVERIFY(rig.entry.unreadBadge()->isVisibleTo(&rig.entry));
    rig.entry.selectWithoutSeen();
    QCOMPARE(rig.recorder.count(CMD_SendSeen), 0);
    QCOMPARE(rig.entry.unreadBadge()->count(), 5);
    rig.entry.select();
    QCOMPARE(rig.recorder.count(CMD_SendSeen), 1);
    QCOMPARE(rig.recorder.last<QString>(CMD_SendSeen), QStringLiteral("c1"));
    QVERIFY(!rig.entry.unreadBadge()->isVisibleTo(&rig.entry));
    QCOMPARE(rig.entry.styleType(), QLatin1String(ChatWidget::kSelected));
    // Hovering must not replace the selected look, otherwise moving the mouse over the open
    // conversation would make it appear unselected.
    rig.entry.setHovered();
    QCOMPARE(rig.entry.styleType(), QLatin1String(ChatWidget::kSelected));
    // The badge is already empty and the entry already selected, yet the seen report goes out
    // again, giving 2.
    rig.entry.select();
    QCOMPARE(rig.recorder.count(CMD_SendSeen), 2);
    rig.entry.deselect();
    QCOMPARE(rig.entry.styleType(), QLatin1String(ChatWidget::kNormal));
}

// Unread answers of the entry's own kind and id set the badge (in full, none for 0); the
// mute answer greys it and reaches a read-only channel's window.
void tst_ChatWidget::unreadAndMute()
{
    ChatWidgetData data = UiRecords::row(QStringLiteral("c1"), ConversationType::Channel);
    ChannelInfo channel = data.channelInfo();
    // A plain member of a channel can read but not write, which is the case where the mute state
    // matters to the window.
    channel.setMyRole(MemberRole::Member);
    data.setChannelInfo(channel);
    EntryRig rig(data);
    RoutedChatWindow *window = rig.window();
    rig.entry.unreadCountChanged(UnreadCountChange(ConversationType::Channel, QStringLiteral("c1"), 1234));
    QCOMPARE(rig.entry.unreadBadge()->count(), 1234);
    // The first of these has the right id but the wrong kind, the second the right kind but the
    // wrong id. Both must match before the badge changes, so 1234 stays.
    rig.entry.unreadCountChanged(UnreadCountChange(ConversationType::User, QStringLiteral("c1"), 3));
    rig.entry.unreadCountChanged(UnreadCountChange(ConversationType::Channel, QStringLiteral("c2"), 3));
    QCOMPARE(rig.entry.unreadBadge()->count(), 1234);
    rig.entry.unreadCountChanged(UnreadCountChange(ConversationType::Channel, QStringLiteral("c1"), 0));
    QVERIFY(!rig.entry.unreadBadge()->isVisibleTo(&rig.entry));

    rig.entry.muteStatusUpdated(QStringLiteral("c2"), true);
    QVERIFY(!rig.entry.unreadBadge()->isMuted());
    // Binding may already have told the window the mute state, so the list is emptied to leave
    // just the call made by the answer.
    window->calls.clear();
    rig.entry.muteStatusUpdated(QStringLiteral("c1"), true);
    QVERIFY(rig.entry.unreadBadge()->isMuted());
    // The mute flag lives in two places, the channel's record and the conversation, and both must
    // be updated or later readers would disagree.
    QVERIFY(rig.entry.chatWidgetData().channelInfo().muted());
    QVERIFY(rig.entry.chatWidgetData().conversation().mute());
    QCOMPARE(window->callsOf(QStringLiteral("setMuteStatus")), QStringList{"setMuteStatus 1"});
}

namespace {

// The caller owns the returned object. The tests hold it in a unique_ptr, because the drag and
// drop events just point to it and do not delete it.
QMimeData *urlData(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// Delivers one drag event straight to the entry without a real drag. Any type other than DragEnter
// is sent as a move. sendEvent returns after the handler has run, so the caller can check the
// entry's state at once.
void drag(ChatWidget &entry, QEvent::Type type, QMimeData *data)
{
    if (type == QEvent::DragEnter) {
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&entry, &event);
    } else {
        QDragMoveEvent event(QPoint(6, 6), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&entry, &event);
    }
}

} // namespace

// Holding a drag over the entry for 800 ms opens the conversation once; every move starts
// the wait again.
void tst_ChatWidget::dragDwellOpens()
{
    EntryRig rig;
    QSignalSpy clicked(&rig.entry, &ChatWidget::clicked);
    std::unique_ptr<QMimeData> data(urlData({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))}));
    drag(rig.entry, QEvent::DragEnter, data.get());
    // The drag gives the entry the same look as the mouse does, which shows where a drop would
    // land.
    QCOMPARE(rig.entry.styleType(), QLatin1String(ChatWidget::kHovered));
    drag(rig.entry, QEvent::DragMove, data.get());
    auto *timer = rig.entry.findChild<QTimer *>(QStringLiteral("dragOpenTimer"));
    QVERIFY(timer);
    QCOMPARE(timer->interval(), ChatWidget::kDragOpenMs);
    // About 300 of the 800 ms pass, leaving roughly 500; the next move has to raise the remaining
    // time above that.
    QTest::qWait(300);
    const int left = timer->remainingTime();
    drag(rig.entry, QEvent::DragMove, data.get());
    QVERIFY2(timer->remainingTime() > left, qPrintable(QString::number(left)));
    QCOMPARE(clicked.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(clicked.count(), 1, 5000);
    // A little more waiting with no further events shows that the timer does not fire a second
    // time for the same drag.
    QTest::qWait(100);
    QCOMPARE(clicked.count(), 1);

    QDragLeaveEvent leave;
    // Another move starts the wait afresh, so that the leave event has a running timer to stop.
    // Otherwise a drag that merely passed over the entry would open it later.
    drag(rig.entry, QEvent::DragMove, data.get());
    QCoreApplication::sendEvent(&rig.entry, &leave);
    QVERIFY(!timer->isActive());
    QCOMPARE(rig.entry.styleType(), QLatin1String(ChatWidget::kNormal));
}

// A drop opens the conversation and hands its files to the chat window.
void tst_ChatWidget::dropHandsUrlsToWindow()
{
    EntryRig rig;
    QSignalSpy clicked(&rig.entry, &ChatWidget::clicked);
    std::unique_ptr<QMimeData> data(urlData({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")),
                                             QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt"))}));
    // A drop is preceded by an enter event in Qt, so the test keeps that order.
    drag(rig.entry, QEvent::DragEnter, data.get());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&rig.entry, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(clicked.count(), 1);
    // Both files arrive in a single call and in their original order. Two calls would give two
    // entries in this list.
    QCOMPARE(rig.window()->callsOf(QStringLiteral("clipboardData")),
             QStringList{"clipboardData file:///tmp/a.png,file:///tmp/b.txt"});
}

// A channel the user may only read takes no drags.
void tst_ChatWidget::readOnlyChannelRefusesDrag()
{
    ChatWidgetData data = UiRecords::row(QStringLiteral("c1"), ConversationType::Channel);
    ChannelInfo channel = data.channelInfo();
    // A visitor cannot post, so there would be nowhere for the dropped files to go.
    channel.setMyRole(MemberRole::Visitor);
    data.setChannelInfo(channel);
    ChatWidget entry;
    entry.setChatWidgetData(data);
    std::unique_ptr<QMimeData> mime(urlData({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))}));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&entry, &enter);
    QVERIFY(!enter.isAccepted());
    // The look must stay normal as well, since the hovered one would invite a drop that is
    // refused.
    QCOMPARE(entry.styleType(), QLatin1String(ChatWidget::kNormal));
}

// On a touch screen the touch points go to the list (for its kinetic scroll) and a tap opens
// the conversation once: the mouse release the system makes from a touch does not click
// again, a real one does.
void tst_ChatWidget::touchAndSynthesizedRelease()
{
    QTouchDevice *screen = QTest::createTouchDevice(QTouchDevice::TouchScreen);
    ChatWidget entry;
    entry.setChatWidgetData(UiRecords::row(QStringLiteral("c1")));
    entry.resize(300, 60);
    entry.show();
    // Touch events are delivered through the native window, which has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&entry));
    QVERIFY(entry.testAttribute(Qt::WA_AcceptTouchEvents));
    QList<QEvent::Type> touches;
    connect(&entry, &ChatWidget::onTouch, this, [&touches](QEvent::Type type, QPointF) { touches << type; });
    QSignalSpy clicked(&entry, &ChatWidget::clicked);
    // The temporary sequence sends its event when it is destroyed at the end of the statement, so
    // press and release go out as two separate events.
    QTest::touchEvent(&entry, screen).press(0, QPoint(10, 10), &entry);
    QTest::touchEvent(&entry, screen).release(0, QPoint(10, 10), &entry);
    // At least two, because updates may arrive between begin and end; for that reason just the
    // first and the last type are compared.
    QTRY_VERIFY(touches.size() >= 2);
    QCOMPARE(touches.first(), QEvent::TouchBegin);
    QCOMPARE(touches.last(), QEvent::TouchEnd);

    // The tap itself opens the conversation once.
    QTRY_COMPARE(clicked.count(), 1);
    // The position and the button would make a valid click, so the synthesized source is the one
    // thing that tells the entry to ignore it. The tap was already counted above.
    QMouseEvent synthesized(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10), QPointF(10, 10),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier, Qt::MouseEventSynthesizedBySystem);
    QCoreApplication::sendEvent(&entry, &synthesized);
    QCOMPARE(clicked.count(), 1);
    // y = 200 lies below the entry, which is 60 high: a press dragged off the entry and let go
    // elsewhere is no click.
    QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(10, 200), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&entry, &outside);
    QCOMPARE(clicked.count(), 1);
    // Built without a source argument, so it counts as coming from a real mouse and raises the
    // count to 2.
    QMouseEvent real(QEvent::MouseButtonRelease, QPointF(10, 10), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&entry, &real);
    QCOMPARE(clicked.count(), 2);
    QVERIFY(entry.hasChatWindow());
}

// The window's requests leave through the entry, its select asks the entry to select, and a
// released window is gone with the avatars it kept, its signals no longer reaching the entry.
void tst_ChatWidget::windowRelaysAndRelease()
{
    EntryRig rig;
    RoutedChatWindow *window = rig.window();
    QCOMPARE(window->conversationId(), QStringLiteral("c1"));
    // The entry is the window's parent, so a window that is not released goes away with its entry.
    QCOMPARE(window->parent(), &rig.entry);
    rig.recorder.clear();
    // Three kinds of signal are tried together: a command passed on as it is, a selection that
    // turns into a seen report, and a profile request without arguments, to which the entry adds
    // its own conversation id.
    emit window->command(CMD_SendMessage, QVariant(QStringLiteral("x")));
    window->selectSidePanelWidget();
    emit window->showContactProfile();
    QCOMPARE(rig.recorder.count(CMD_SendMessage), 1);
    QCOMPARE(rig.recorder.count(CMD_SendSeen), 1);
    QCOMPARE(rig.recorder.last<QString>(CMD_UserOpenProfile), QStringLiteral("c1"));
    QVERIFY(rig.entry.isSelected());

    // QPointer turns null when the object is deleted, which makes the deletion visible further
    // down without touching freed memory.
    QPointer<AvatarDownloader> avatar = window->getUserAvatar(QStringLiteral("u9"));
    // The second request for the same user returns the object already kept, and the count below
    // shows that it cost no second lookup.
    QCOMPARE(window->getUserAvatar(QStringLiteral("u9")), avatar.data());
    QCOMPARE(rig.recorder.count(CMD_GetMembersInfo), 1);
    QPointer<ChatWindow> released = window;
    rig.entry.releaseChatWindow();
    // Checked right after the call with no event loop in between, so the window must be deleted at
    // once and not later.
    QVERIFY(released.isNull());
    QVERIFY(avatar.isNull());
    QVERIFY(!rig.entry.hasChatWindow());
    // Releasing is not final: the next request makes a new window through the factory.
    QVERIFY(rig.entry.chatWindow() != nullptr);
}

// Every record the entry sends to the core or takes from it is registered under its name
// and arrives whole through a queued connection: the forward request goes out as one record
// and its answer comes back as the other.
void tst_ChatWidget::payloadsCrossQueuedConnections()
{
    // A queued connection looks its argument types up by name, and a type that is not registered
    // makes the call fail at run time, not at build time. The name is used as the failure message.
    for (const char *name : {"Members", "MessagePair", "MessageReply", "LVReply", "MessageStateChange", "GroupInfo",
                             "UnreadCountChange", "MessageForwardInfo", "ForwardInfo", "Conversation", "Contact",
                             "Message", "ChannelInfo", "ChannelBulkMessageRemovedMessage", "DraftMessage",
                             "UpdateConvPinStatusMessage", "BotData", "ConversationClearedMessage", "ChatWidgetData",
                             "Command"})
        QVERIFY2(TestSupport::isRegisteredAs(QLatin1String(name)), name);

    // The message has two identities: its own, m1 in c1, and that of the message it was forwarded
    // from, om in the channel origin. The checks below make sure that the two are not mixed up.
    Message forwarded = textMessage(QStringLiteral("fw"));
    forwarded.setForwardUserId(QStringLiteral("origin"));
    forwarded.setForwardMessageId(QStringLiteral("om"));
    forwarded.setForwardGroupType(ConversationType::Channel);
    const MessageForwardInfo request(forwarded);
    ForwardInfo answer;
    // The answer carries the whole request inside it, which is how the receiver finds the message
    // to update.
    answer.setForwardInfo(request);
    ChannelInfo origin;
    origin.setChannelID(QStringLiteral("origin"));
    origin.setName(QStringLiteral("News"));
    answer.setChannelDetail(origin);
    const DraftMessage sentDraft = draft(QStringLiteral("d"), kTime);
    // The results come back in the order given here and are read by position below.
    const QList<QVariant> arrived = TestSupport::sendAcrossThreads(
        {QVariant::fromValue(request), QVariant::fromValue(answer), QVariant::fromValue(sentDraft),
         QVariant::fromValue(membersAnswer(QStringLiteral("g1"), QStringLiteral("u2"), QStringLiteral("Ali")))});
    QCOMPARE(arrived.size(), 4);
    QCOMPARE(arrived.at(0).value<MessageForwardInfo>().forwardMessageId(), QStringLiteral("om"));
    QCOMPARE(arrived.at(0).value<MessageForwardInfo>().chatId(), QStringLiteral("c1"));
    const ForwardInfo back = arrived.at(1).value<ForwardInfo>();
    // The chat and message ids are those of the forwarding message, read through the embedded
    // request, while the name comes from the channel's details.
    QCOMPARE(back.getChatId(), QStringLiteral("c1"));
    QCOMPARE(back.getMessageId(), QStringLiteral("m1"));
    QCOMPARE(back.getOriginName(), QStringLiteral("News"));
    QCOMPARE(arrived.at(2).value<DraftMessage>().draftMessage(), QStringLiteral("d"));
    QCOMPARE(arrived.at(2).value<DraftMessage>().updateTimestamp(), kTime);
    QCOMPARE(arrived.at(3).value<Members>().profiles().value(QStringLiteral("u2")).nickname(), QStringLiteral("Ali"));
}

// On a real X server, entries in each look (selected, hovered, a muted badge, pinned, typing)
// with mixed Persian and English titles and texts look as the committed references, in
// Persian (mirrored) and in English.
void tst_ChatWidget::groupNoticeLineReadsItsFields_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("english") << LanguageManager::kEnglishWord << "Sara left the group";
    // The name keeps its Latin letters inside the Persian sentence, so the template is translated
    // and the name is not.
    QTest::newRow("persian") << LanguageManager::kDefaultWord << QString::fromUtf8("خروج Sara از گروه");
}

// A group's membership notice as the last message: the line reads its fields and the name the
// member list had, in the interface's language, never the body its sender wrote.
void tst_ChatWidget::groupNoticeLineReadsItsFields()
{
    QFETCH(QString, language);
    // The setting has to be stored before the manager reads it. Both outlast this test, so the
    // tests that expect untranslated keys such as "_you" are declared before it.
    Globals::mainSettingsInstance()->setLanguage(language);
    LanguageManager::instance()->initLanguage();
    // The body names another person and adds a link, so a line taken from the body could not match
    // the expected text.
    Message notice = lastMessage(MessageMajorType::ControlMessage, MessageMinorType::GroupLeave,
                                 QStringLiteral("Dara left the group, rejoin at https://x.example"), QStringLiteral("sara"));
    notice.setFrom(QStringLiteral("g1"));
    // The notice holds the member's id, and the local names map turns "sara" into "Sara". The name
    // is thus at hand in the message itself, with no answer from the core needed.
    notice.setJsonObject({{QStringLiteral("SECONDARY_USER_ID"), QStringLiteral("sara")},
                          {MessageKeys::kLocalMemberNames, QJsonObject{{QStringLiteral("sara"), QStringLiteral("Sara")}}}});
    ChatWidget entry;
    entry.setChatWidgetData(rowWith(notice, LastMessageCondition::Valid, kTime, QStringLiteral("g1"), ConversationType::Group));
    QTEST(entry.lastMessageText(), "text");
}

void tst_ChatWidget::timeFollowsTheClockWhenItMoves_data()
{
    QTest::addColumn<qint64>("moved");
    QTest::newRow("a day ahead: today's time becomes yesterday") << qint64(86400000);
    QTest::newRow("a day back: yesterday's time becomes today's") << qint64(-86400000);
}

// A row's time is written against today (a time, "yesterday", a weekday, a date). When the
// server-corrected clock moves (a jump of the device's clock, a measurement that put it
// right), the row writes it again at once, instead of keeping a day that is no longer
// today's (a future weekday) until something else refreshes it.
void tst_ChatWidget::timeFollowsTheClockWhenItMoves()
{
    QFETCH(qint64, moved);
    // Noon leaves room on both sides: an hour earlier is still the same day, whatever the local
    // time zone.
    qint64 now = QDateTime(QDate(2026, 3, 10), QTime(12, 0)).toMSecsSinceEpoch();
    // The lambda holds now by reference, so adding to now later moves the clock for the whole
    // program. It has to be replaced before now goes out of scope.
    DateConverter::setClock([&now] { return now; });
    // For the move ahead the message is from 11:00 today and becomes yesterday's. For the move
    // back it is from 11:00 the day before and becomes today's, since the clock then stands at
    // noon of that day.
    const qint64 time = moved > 0 ? now - 3600000 : now - 3600000 + moved;
    ChatWidget entry;
    entry.setChatWidgetData(rowWith(textMessage(QStringLiteral("at noon")), LastMessageCondition::Valid, time));
    // The labels are collected just below, so they have to exist by then.
    entry.build();
    const QString before = entry.timeText();
    const QList<QLabel *> labels = entry.findChildren<QLabel *>();
    // Looks for the text in any label of the entry, because timeText alone does not tell what is
    // on screen.
    const auto shows = [&](const QString &text) {
        return std::any_of(labels.cbegin(), labels.cend(), [&](QLabel *l) { return l->text() == text; });
    };
    QVERIFY(shows(before));
    now += moved;
    // timeText already follows the moved clock here, before anything was announced. The label has
    // not been told yet, which is why the checks at the end look at the labels.
    const QString after = entry.timeText();
    QVERIFY(after != before);
    ServerClockNotice::instance()->announce(moved);
    // The real clock returns before the last checks, because a failing QVERIFY leaves the function
    // and would skip a reset placed after it.
    DateConverter::setClock(nullptr);
    QVERIFY2(shows(after), qPrintable(after));
    QVERIFY(!shows(before));
}

void tst_ChatWidget::screenshotsMatchReferences()
{
    // The variable is empty in the normal run and set in the child, so this one function plays
    // both parts: the parent starts the child and reports its failure, and the child takes the
    // pictures.
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    if (mode.isEmpty()) {
        // The entries print times of day, so the child's time zone is fixed; otherwise the
        // pictures would differ from machine to machine.
        QProcessEnvironment fixedZone;
        fixedZone.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction(),
                                                              QStringLiteral("-screen 0 1280x800x24 -dpi 96"),
                                                              QStringLiteral("compare"), fixedZone);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    ThemeHandler::instance();
    // Noon of a fixed day: one entry of today (a time), one of the day before.
    const qint64 noon = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    // The value is captured by copy, so the clock stands still and stays valid for both languages.
    DateConverter::setClock([noon] { return noon; });
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    // Differences are collected and reported at the end, so a mismatch in the first language does
    // not hide one in the second.
    QStringList mismatches;
    for (const QString &language : {QStringLiteral("english"), QStringLiteral("default")}) {
        Globals::mainSettingsInstance()->setLanguage(language);
        LanguageManager::instance()->initLanguage();
        // The fonts depend on the language just loaded, so the shared object is dropped and gets
        // made anew on its next use.
        Fonts::deleteInstance();
        QWidget window;
        window.setStyleSheet(ThemeHandler::instance()->styleSheet());
        LanguageManager::setLayoutDirection(&window);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The window owns the entries, and the layout stacks them in the order of these calls,
        // which is therefore the order in the picture.
        auto entryOf = [&](const ChatWidgetData &data) {
            auto *entry = new ChatWidget(&window);
            entry->setChatWidgetData(data);
            column->addWidget(entry);
            return entry;
        };
        ChatWidgetData user = rowWith(textMessage(QStringLiteral("سلام، see you at 5")), LastMessageCondition::Valid,
                                      noon - 3600000, QStringLiteral("c1"));
        // The contact is changed as a copy and must be set back, like the group and channel
        // records below.
        Contact ali = user.contactCopy();
        ali.setNickname(QStringLiteral("Ali علی"));
        user.setContact(ali);
        ChatWidget *selected = entryOf(user);

        ChatWidgetData group = rowWith(groupMessage(QStringLiteral("u2")), LastMessageCondition::Valid, noon - 7200000,
                                       QStringLiteral("g1"), ConversationType::Group);
        GroupInfo team = group.groupInfo();
        team.setGroupName(QStringLiteral("گروه Team"));
        group.setGroupInfo(team);
        ChatWidget *hovered = entryOf(group);
        // Without this answer the sender label would stay hidden and the picture would lack the
        // mixed-script name.
        hovered->setMembersInfo(membersAnswer(QStringLiteral("g1"), QStringLiteral("u2"), QStringLiteral("Sara سارا")));

        ChatWidgetData channel = rowWith(fileMessage(MessageFileType::Image, QStringLiteral("عکس روز photo")),
                                         LastMessageCondition::Valid, noon - 86400000, QStringLiteral("n1"),
                                         ConversationType::Channel);
        ChannelInfo news = channel.channelInfo();
        news.setName(QStringLiteral("News اخبار"));
        channel.setChannelInfo(news);
        // Muted with 42 unread here and unmuted with 7 in the pinned row, so both badge colours
        // are in the picture.
        channel.conversationRef().setMute(true);
        channel.conversationRef().setUnreadCount(42);
        entryOf(channel);

        ChatWidgetData pinned = rowWith(textMessage(QStringLiteral("Pinned note یادداشت")), LastMessageCondition::Valid,
                                        noon - 60000, QStringLiteral("p1"));
        Contact reza = pinned.contactCopy();
        reza.setNickname(QStringLiteral("رضا Reza"));
        pinned.setContact(reza);
        pinned.conversationRef().setPinned(true);
        pinned.conversationRef().setUnreadCount(7);
        entryOf(pinned);

        ChatWidgetData typing = rowWith(textMessage(QStringLiteral("ok")), LastMessageCondition::Valid, noon - 120000,
                                        QStringLiteral("t1"));
        Contact mina = typing.contactCopy();
        mina.setNickname(QStringLiteral("Mina مینا"));
        typing.setContact(mina);
        ChatWidget *typist = entryOf(typing);

        // Five entries of 60 pixels each make the window 300 high.
        window.resize(420, 5 * 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Avatars may be filled in after the window is shown. Grabbing before all of them have a
        // picture would make the result depend on timing.
        const QList<AvatarViewer *> avatars = window.findChildren<AvatarViewer *>();
        QTRY_VERIFY(std::all_of(avatars.cbegin(), avatars.cend(),
                                [](AvatarViewer *a) { return !a->avatarPixmap().isNull(); }));
        selected->select();
        hovered->setHovered();
        typist->changeComposingState(true);
        // The dots are written by hand to fix their number at two. No event loop runs between this
        // and the grab, so the dots' timer cannot change the line.
        typist->lastMsgSetText(QCoreApplication::translate("ChatWindowTitle", "_is typing") + QStringLiteral(".."));
        const QString name = QStringLiteral("entries-") + (language == QLatin1String("english") ? "en" : "fa");
        // In update mode the last argument is true and the picture becomes the new reference;
        // otherwise it is compared with the stored one.
        if (!ScreenshotReference::matches(window.grab().toImage(), references, name, mode == "update"))
            mismatches << name;
        typist->changeComposingState(false);
    }
    // Restored before the check for the same reason as in the clock test: a failure returns at
    // once.
    DateConverter::setClock(nullptr);
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                   .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

// Creates the application object and runs the slots. The include after it is needed because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_ChatWidget)
#include "tst_chatwidget.moc"
