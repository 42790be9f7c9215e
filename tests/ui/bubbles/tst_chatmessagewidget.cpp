/*
 * Builds chat bubbles from hand-made messages and checks what can be seen or heard of them from
 * outside: body, frame, widths, texts, menus, signals and commands. Most tests make a message with
 * the helpers at the top, wrap it through bubbleFor and call the bubble's own methods instead of
 * sending mouse events. The user name, the interface language and the URL handlers are shared by
 * the whole process and set once at the start, so a test that switches the language puts English
 * back. The last test compares a column of bubbles with stored pictures in a child process.
 */
#include "bubbles/CallMessageText.h"
#include "bubbles/ChatMessageWidget.h"
#include "media/FileLocationOpener.h"
#include "bubbles/ForwardedFromWidget.h"
#include "bubbles/MessageLinks.h"
#include "bubbles/OtherFileWidget.h"
#include "bubbles/PollOptionWidget.h"
#include "bubbles/PollWidget.h"
#include "bubbles/ReplyMessageOutLine.h"
#include "files/UploadManager.h"
#include "kit/DoubleStateButton.h"
#include "kit/DoubleStateLabel.h"
#include "kit/FlatButtonWithEmoji.h"
#include "kit/GlobalSizes.h"
#include "kit/FlatTextArea.h"
#include "kit/FlatTextView.h"
#include "kit/IconViewer.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/ToastMessage.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "media/DefaultAvatarColors.h"
#include "model/entity/Contact.h"
#include "model/conversation/ConversationType.h"
#include "model/message/CallMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageForwardInfo.h"
#include "model/message/MessageKeys.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessageStickerInfo.h"
#include "model/message/PollData.h"
#include "runtime/Formatters.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "kit/Fonts.h"
#include "media/IconCreator.h"
#include "support/CommandRecorder.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Made the signed-in user in initTestCase. A message with this user id counts as the user's own,
// which decides its side, its state mark and its menu.
const QString kMe = QStringLiteral("me");
// The column's screenshots: "compare" or "update" in the child under xvfb-run.
const char kScreenshotVariable[] = "KELVANI_BUBBLE_SCREENSHOTS";
// The conversation that message() writes into every message. A reply takes it over as its thread
// id.
const QString kChat = QStringLiteral("chat1");
// Gives each message an id of its own for the whole run. The data functions draw from it as well,
// so a test must not count on a certain number; where an id matters it is set by hand afterwards.
int g_counter = 0;

// The common base of the test messages. The state is Sent for other people's messages too, and the
// send time is a constant, so that nothing drawn depends on when the test runs.
Message message(int major, int minor, const QString &user, const QString &body)
{
    Message result;
    result.setMajorType(major);
    result.setMinorType(minor);
    result.setUserId(user);
    result.setFrom(kChat);
    result.setMessageId(QStringLiteral("m%1").arg(++g_counter));
    result.setMessageBody(body);
    result.setSendTimeInGmt(1700000000000);
    result.setState(MessageState::Sent);
    return result;
}

// The text is empty, so the bubble shows a file without a caption. For the type Other the ending
// of the name decides between document, song and theme, hence the parameter.
Message fileMessage(int major, int fileType, const QString &user, const QString &name = QStringLiteral("x.pdf"))
{
    Message result = message(major, MessageMinorType::File, user, QString());
    FileMessage file;
    file.setFileType(fileType);
    file.setFileName(name);
    file.setFileSize(1000);
    result.setFileInfo(file);
    return result;
}

// Works on a copy, so the caller's message stays unforwarded. The message gets an origin apart
// from its own id: "post7" is what a like has to report for a post forwarded from a channel.
Message forwarded(Message source, int groupType)
{
    source.setForwardGroupType(groupType);
    source.setForwardUserId(QStringLiteral("origin"));
    source.setForwardMessageId(QStringLiteral("post7"));
    return source;
}

// The caller is also the message's user. With kMe as caller the call goes out to "sara"; with any
// other caller, an empty one included, the user is the one called.
Message callMessage(const QString &caller, int seconds)
{
    Message result = message(MessageMajorType::SimpleChat, MessageMinorType::Call, caller, QString());
    CallMessage call;
    call.setCaller(caller);
    call.setCallee(caller == kMe ? QStringLiteral("sara") : kMe);
    call.setDuration(seconds);
    // The call's fields are merged into the message's JSON, so the id, sender and time set before
    // have to survive beside them.
    result.mergeJsonObject(call.toJson());
    return result;
}

// What the bubble of a message looks like from outside, in one word per part.
QString bodyKind(const ChatMessageWidget &bubble)
{
    // The first part that exists wins, so a bubble with two bodies would be reported by the
    // earlier one only.
    if (bubble.thumbnail())
        return QStringLiteral("thumbnail");
    if (bubble.otherFile())
        return QStringLiteral("otherFile");
    if (bubble.voice())
        return QStringLiteral("voice");
    if (bubble.poll())
        return QStringLiteral("poll");
    return QStringLiteral("none");
}

// Keeps the menu's order, so a comparison checks the order too. The texts are those of the
// interface language, which is why the expected lists need English.
QStringList actionTexts(const ChatMessageWidget &bubble)
{
    QStringList texts;
    for (QAction *action : bubble.menuActions())
        texts << action->text();
    return texts;
}

// The desktop's URL handler, as the bubble reaches it.
class DesktopStandIn : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Called by its name through QDesktopServices, so it has to stay a slot and keep the name
    // given in initTestCase.
    void openUrl(const QUrl &url) { opened.append(url); }
};

using Bubble = std::unique_ptr<ChatMessageWidget>;

// Switches the whole process. Bubbles made before keep what they were built with, so tests call
// this first, build the bubble and then return to English, preferably before the first check that
// can end the test.
void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
    Fonts::deleteInstance();
}

// The column shows a file and a voice message, so these two icons are the ones to wait for. Path,
// colour and size together name a cached icon; a size changed in the body has to change here too.
bool iconsReady()
{
    const QColor color = ThemeHandler::instance()->getColor(QStringLiteral("progress_circle_icon_color"));
    QImage icon;
    return IconCreator::cachedIcon(IconCreateRequest(QStringLiteral(":/Images/downloadStart.png"), color, QSize(18, 18)),
                                   icon)
        && IconCreator::cachedIcon(IconCreateRequest(QStringLiteral(":/Images/ic_play.png"), color, QSize(32, 32)), icon);
}

// One bubble of every kind that draws itself (pictures and stickers have their own
// screenshots), with texts that mix both writing directions.
QList<Message> columnMessages(bool english)
{
    const QString sara = QStringLiteral("sara");
    // Each version holds a run of the other writing direction, an emoji and a link, so one line
    // exercises bidi order, a second font and link formatting at once.
    const QString mixed = english ? QStringLiteral("Meeting at 8 in اتاق ۴ 👍 https://example.com/agenda")
                                  : QStringLiteral("جلسه ساعت ۸ در room 4 است 👍 https://example.com/agenda");
    const QString shortText = english ? QStringLiteral("See you there") : QStringLiteral("آنجا می‌بینمت");
    QList<Message> column;
    column << message(MessageMajorType::SimpleChat, MessageMinorType::Text, kMe, mixed);
    Message received = message(MessageMajorType::GroupChat, MessageMinorType::Text, sara, shortText);
    // Stands at index 1, from where columnMatchesReferences takes the quoted message. Anything put
    // in before it breaks the reply's quote.
    column << received;
    Message reply = message(MessageMajorType::GroupChat, MessageMinorType::Text, kMe, shortText);
    // The only message in the column with a reply id, and therefore the only one drawn with a
    // quote.
    reply.setReplyOnMessageId(received.messageId());
    column << reply;
    column << forwarded(message(MessageMajorType::SimpleChat, MessageMinorType::Text, sara, mixed), ConversationType::Channel);
    Message file = fileMessage(MessageMajorType::SimpleChat, MessageFileType::Other, sara,
                               english ? QStringLiteral("annual report.pdf") : QStringLiteral("گزارش سالانه.pdf"));
    column << file;
    Message location = message(MessageMajorType::SimpleChat, MessageMinorType::Location, kMe, QString());
    // A location travels as plain JSON values under these keys, not as a file.
    location.insertJsonValue(QStringLiteral("LOCATION_LATITUDE"), 35.6892);
    location.insertJsonValue(QStringLiteral("LOCATION_LONGITUDE"), 51.389);
    column << location;
    Message voice = fileMessage(MessageMajorType::SimpleChat, MessageFileType::PushToTalk, sara, "v.m4a");
    column << voice;
    PollData pollData(QStringLiteral("radio"), english ? QStringLiteral("Tea or coffee?") : QStringLiteral("چای یا قهوه؟"),
                      {QStringLiteral("☕"), english ? QStringLiteral("tea") : QStringLiteral("چای")});
    // A poll the server has made: without its id a post carries no poll to show.
    pollData.setPollId(QStringLiteral("poll-column"));
    Message poll(MessageMajorType::GroupChat, sara, kChat, pollData);
    poll.setMessageId(QStringLiteral("poll-column"));
    poll.setSendTimeInGmt(1700000000000);
    column << poll;
    // 75 seconds, which the call bubble writes as 01:15.
    column << callMessage(sara, 75);
    column << message(MessageMajorType::ControlMessage, MessageMinorType::GroupLeave, sara,
                      english ? QStringLiteral("Sara left the group") : QStringLiteral("سارا گروه را ترک کرد"));
    Message post = message(MessageMajorType::ChannelChat, MessageMinorType::Text, sara, mixed);
    // One count on each side of a thousand, so the picture holds both the shortened form and the
    // plain number.
    post.setLikes(1200);
    post.setViews(5);
    column << post;
    return column;
}

// A direction of 0 or 1 is taken as it is; -1 works it out from the sender, 0 for the user's own
// message and 1 for another's. The bubble has no parent and belongs to the returned pointer, so it
// goes at the end of the test.
Bubble bubbleFor(const Message &m, int direction = -1, bool hasReply = false, const Message &replied = Message())
{
    const int side = direction >= 0 ? direction : (m.userId() == kMe ? 0 : 1);
    return std::make_unique<ChatMessageWidget>(m, side, hasReply, replied);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and takes the rows of a test
// from the slot of the same name with _data added. A renamed test needs its data slot renamed too.
class tst_ChatMessageWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void kinds_data();
    void kinds();
    void widths_data();
    void widths();
    void widthsFollowTextChanges();
    void callTexts_data();
    void callTexts();
    void controlNoticeIsPlainAndCentred();
    void channelEditNoticeIsTranslated();
    void groupNoticeTexts_data();
    void groupNoticeTexts();
    void senderNameColour_data();
    void senderNameColour();
    void stateIcons_data();
    void stateIcons();
    void editMarkFollowsTheEditor();
    void flashFadesInSteps();
    void counts_data();
    void counts();
    void counterUpdates();
    void likes_data();
    void likes();
    void menu_data();
    void menu();
    void menuEntriesEmit();
    void links_data();
    void links();
    void saveFilter_data();
    void saveFilter();
    void saveAsReplacesTheChosenFile();
    void folderHandler_data();
    void folderHandler();
    void uploadBubbleSendsWhenUploaded();
    void forwardHeaderGoesWithItsForward();
    void forwardedNameKeepsToOneLine_data();
    void forwardedNameKeepsToOneLine();
    void visibilityTimesAre64Bit();
    void pollBodyReadsInTheInterfaceDirection_data();
    void pollBodyReadsInTheInterfaceDirection();
    void ownMessagesKeepOneSide_data();
    void ownMessagesKeepOneSide();
    void columnMatchesReferences();

private:
    // One folder for all tests that touch files, removed with the test object. The tests use
    // different file names so that they do not meet.
    QTemporaryDir m_dir;
    // Stays registered as URL handler for the whole run, so it lives as long as the test object.
    DesktopStandIn m_desktop;
};

void tst_ChatMessageWidget::initTestCase()
{
    // The sticker body may ask its server: keep that on this machine.
    qputenv("KELVANI_STICKER_URL", "https://127.0.0.1:9/");
    // Comes before any bubble is made, since whether a message is the user's own is decided
    // against this name.
    Globals::setUserName(kMe);
    Globals::mainSettingsInstance()->setLanguage(QStringLiteral("english"));
    LanguageManager::instance()->initLanguage();
    // The endings for plain numbers, thousands, millions and billions. The count tests expect
    // exactly these letters.
    setCountSuffixes(QString(), QStringLiteral("K"), QStringLiteral("M"), QStringLiteral("B"));
    // The schemes that must not open are registered too: a refused link that got through would
    // land in the list and fail the test instead of reaching the desktop.
    for (const char *scheme : {"http", "https", "mailto", "file", "javascript"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_desktop, "openUrl");
}

void tst_ChatMessageWidget::kinds_data()
{
    // The rows fill these columns by position and kinds() fetches them by name, so a new column
    // has to be added to every row.
    QTest::addColumn<Message>("source");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("frameType");
    QTest::addColumn<bool>("counters");
    QTest::addColumn<bool>("likeButton");
    QTest::addColumn<bool>("avatar");
    QTest::addColumn<bool>("stateIcon");
    const QString sara = QStringLiteral("sara");
    QTest::newRow("own text") << message(MessageMajorType::SimpleChat, MessageMinorType::Text, kMe, QStringLiteral("hi"))
                              << "none" << "Sender" << false << false << false << true;
    QTest::newRow("received text") << message(MessageMajorType::SimpleChat, MessageMinorType::Text, sara, QStringLiteral("hi"))
                                   << "none" << "Receiver" << false << false << false << false;
    QTest::newRow("picture") << fileMessage(MessageMajorType::SimpleChat, MessageFileType::Image, sara, "a.jpg")
                             << "thumbnail" << "Receiver" << false << false << false << false;
    QTest::newRow("video") << fileMessage(MessageMajorType::SimpleChat, MessageFileType::Video, kMe, "a.mp4")
                           << "thumbnail" << "Sender" << false << false << false << true;
    QTest::newRow("gif") << fileMessage(MessageMajorType::SimpleChat, MessageFileType::Gif, sara, "a.gif")
                         << "thumbnail" << "Receiver" << false << false << false << false;
    Message sticker = message(MessageMajorType::SimpleChat, MessageMinorType::Sticker, sara, QString());
    MessageStickerInfo info;
    info.setStickerPackageId(QStringLiteral("p1"));
    info.setStickerId(QStringLiteral("1"));
    info.setStickerVersion(QStringLiteral("1"));
    // The sticker's fields are merged into the message as JSON; the minor type alone says only
    // that it is a sticker.
    sticker.mergeJsonObject(info.toJson());
    QTest::newRow("sticker") << sticker << "thumbnail" << "Receiver" << false << false << false << false;
    QTest::newRow("file") << fileMessage(MessageMajorType::SimpleChat, MessageFileType::Other, sara)
                          << "otherFile" << "Receiver" << false << false << false << false;
    // The same file type as the document above and the theme below; only the name differs, and all
    // three share one kind of body.
    QTest::newRow("music") << fileMessage(MessageMajorType::SimpleChat, MessageFileType::Other, sara, "song.mp3")
                           << "otherFile" << "Receiver" << false << false << false << false;
    QTest::newRow("theme") << fileMessage(MessageMajorType::SimpleChat, MessageFileType::Other, kMe, "night.KDTheme")
                           << "otherFile" << "Sender" << false << false << false << true;
    Message location = message(MessageMajorType::SimpleChat, MessageMinorType::Location, sara, QString());
    location.insertJsonValue(QStringLiteral("LOCATION_LATITUDE"), 35.7);
    location.insertJsonValue(QStringLiteral("LOCATION_LONGITUDE"), 51.4);
    QTest::newRow("location") << location << "otherFile" << "Receiver" << false << false << false << false;
    QTest::newRow("voice") << fileMessage(MessageMajorType::SimpleChat, MessageFileType::PushToTalk, kMe, "v.m4a")
                           << "voice" << "Sender" << false << false << false << true;
    // A poll in a channel is a channel post as well, so it has a body, counters and a like button
    // together.
    Message poll(MessageMajorType::ChannelChat, sara, kChat,
                 PollData(QStringLiteral("radio"), QStringLiteral("Tea?"), {QStringLiteral("yes"), QStringLiteral("no")}));
    poll.setMessageId(QStringLiteral("poll1"));
    QTest::newRow("channel poll") << poll << "poll" << "Receiver" << true << true << false << false;
    QTest::newRow("group text from another") << message(MessageMajorType::GroupChat, MessageMinorType::Text, sara, QStringLiteral("hi"))
                                             << "none" << "Receiver" << false << false << true << false;
    QTest::newRow("channel post") << message(MessageMajorType::ChannelChat, MessageMinorType::Text, kMe, QStringLiteral("news"))
                                  << "none" << "Sender" << true << true << false << true;
    // Seen in a one-to-one chat this message still shows the counters, because it comes from a
    // channel, but no like button, because it is not a channel post here.
    QTest::newRow("forwarded from a channel")
        << forwarded(message(MessageMajorType::SimpleChat, MessageMinorType::Text, sara, QStringLiteral("fw")), ConversationType::Channel)
        << "none" << "Receiver" << true << false << false << false;
    // A call has its own frame type, which stands in place of Sender or Receiver.
    QTest::newRow("call") << callMessage(sara, 75) << "none" << "CallMessage" << false << false << false << false;
    QTest::newRow("control") << message(MessageMajorType::ControlMessage, MessageMinorType::GroupLeave, sara, QStringLiteral("Sara left"))
                             << "none" << "ControlMessage" << false << false << false << false;
    // A channel's edit notice is a notice line however it came: as the control message it is,
    // or as the post the channel's history keeps of it.
    QTest::newRow("channel edit notice")
        << message(MessageMajorType::ControlMessage, MessageMinorType::ChannelChangeMetadata, kMe, QStringLiteral("channel edited."))
        << "none" << "ControlMessage" << false << false << false << false;
    QTest::newRow("channel edit notice kept as a post")
        << message(MessageMajorType::ChannelChat, MessageMinorType::ChannelChangeMetadata, kMe, QStringLiteral("channel edited."))
        << "none" << "ControlMessage" << false << false << false << false;
    // A file whose type is not known gets no body; a line of text stands in for it, which the test
    // checks by its beginning.
    QTest::newRow("unknown file type") << fileMessage(MessageMajorType::SimpleChat, MessageFileType::None, sara)
                                       << "none" << "Receiver" << false << false << false << false;
}

// Every kind of message gets its body, its frame look and only the parts it shows: counters
// on channel posts and posts from channels, a like button on channel posts, an avatar beside
// other people's group messages and a send state on the user's own messages.
void tst_ChatMessageWidget::kinds()
{
    QFETCH(Message, source);
    QFETCH(QString, body);
    QFETCH(QString, frameType);
    QFETCH(bool, counters);
    QFETCH(bool, likeButton);
    QFETCH(bool, avatar);
    QFETCH(bool, stateIcon);
    // The side follows from the sender, so the same row checks the choice of Sender or Receiver.
    Bubble bubble = bubbleFor(source);
    QCOMPARE(bodyKind(*bubble), body);
    QCOMPARE(bubble->frameType(), frameType);
    QCOMPARE(bubble->likeCountLabel() != nullptr, counters);
    // The two counters come and go together, hence one column for both.
    QCOMPARE(bubble->viewCountLabel() != nullptr, counters);
    QCOMPARE(bubble->likeButton() != nullptr, likeButton);
    QCOMPARE(bubble->avatar() != nullptr, avatar);
    // The mark may not exist at all or may be made and hidden; both count as not shown.
    QCOMPARE(bubble->stateIcon() && !bubble->stateIcon()->isHidden(), stateIcon);
    // A sticker stands on the chat background; everything else has its frame.
    QCOMPARE(bubble->frame()->isHidden(), source.minorType() == MessageMinorType::Sticker);
    // Taken from the message itself, so the forwarded row needs no column of its own.
    QCOMPARE(bubble->forwardedHeader() != nullptr, source.isForwarded());
    if (source.minorType() == MessageMinorType::File && FileMessage(source).getFileType() == MessageFileType::None)
        QVERIFY(bubble->textBody()->getText(0, -1).startsWith(QStringLiteral("FILE_TYPE_NONE | ")));
    // A channel post's tail points the way a chat bubble's does: it stands on the same side.
    if (source.majorType() == MessageMajorType::ChannelChat && !source.isNotice())
        QCOMPARE(bubble->frame()->objectName(), QStringLiteral("ChatMessageWidgetFrame"));
}

void tst_ChatMessageWidget::widths_data()
{
    QTest::addColumn<Message>("source");
    QTest::addColumn<bool>("hasReply");
    // Names the branch that widths() takes; a name it does not know would be checked as a reply.
    QTest::addColumn<QString>("rule");
    // Eighty times five characters make 400, meant to be far more than one line of the widest
    // bubble can hold.
    QTest::newRow("long text fills the limit")
        << message(MessageMajorType::SimpleChat, MessageMinorType::Text, kMe, QString(QStringLiteral("word ")).repeated(80))
        << false << "limit";
    QTest::newRow("one word takes its ideal width")
        << message(MessageMajorType::SimpleChat, MessageMinorType::Text, kMe, QStringLiteral("salam")) << false << "ideal";
    QTest::newRow("a reply is at least the quote's width")
        << message(MessageMajorType::SimpleChat, MessageMinorType::Text, kMe, QStringLiteral("ok")) << true << "reply";
    QTest::newRow("a picture takes the media frame")
        << fileMessage(MessageMajorType::SimpleChat, MessageFileType::Image, kMe, "p.jpg") << false << "media";
}

// The bubble's widths come from its text's ideal width and its parts, within the frame's
// limits, so a bubble never grows past its frame.
void tst_ChatMessageWidget::widths()
{
    QFETCH(Message, source);
    QFETCH(bool, hasReply);
    QFETCH(QString, rule);
    // Passed for every row, but it becomes a quote only when hasReply is set. Its one-letter text
    // is kept short so that it can't widen the bubble by itself.
    const Message replied = message(MessageMajorType::SimpleChat, MessageMinorType::Text, QStringLiteral("sara"), QStringLiteral("a"));
    Bubble bubble = bubbleFor(source, 0, hasReply, replied);
    // The widest frame less the margin on both sides is the room left for text.
    const double limit = MESSAGE_MAX_WIDTH - 2 * MESSAGE_MARGIN;
    const double body = bubble->getMaximumWidth(ChatMessageWidget::BodyWidth);
    if (rule == QLatin1String("media")) {
        // A picture's bubble takes the default frame width whatever its text, so the limits
        // checked further down do not apply and the branch returns early.
        QCOMPARE(body, double(MESSAGE_DEFAULT_WIDTH - 2 * MESSAGE_MARGIN));
        QCOMPARE(bubble->getMaximumWidth(ChatMessageWidget::FrameWidth), double(MESSAGE_DEFAULT_WIDTH));
        return;
    }
    QCOMPARE(bubble->getMaximumWidth(ChatMessageWidget::FrameWidth), double(MESSAGE_MAX_WIDTH));
    QCOMPARE(bubble->frame()->maximumWidth(), MESSAGE_MAX_WIDTH);
    if (rule == QLatin1String("limit")) {
        QCOMPARE(body, limit);
        QCOMPARE(bubble->textBody()->maximumWidth(), int(limit));
    } else if (rule == QLatin1String("ideal")) {
        // The ideal width of the text laid out without a limit, and a little room (a
        // detached copy measures with slightly other glyph metrics than the screen's).
        std::unique_ptr<QTextDocument> probe(bubble->textBody()->document()->clone());
        // A width of -1 turns wrapping off, so idealWidth is the length of the longest line as
        // written.
        probe->setTextWidth(-1);
        // The body has about 2 pixels of room beyond the ideal width, and the difference may be
        // just under 4 either way: an ideal width of 40 allows a body between 38 and 46.
        QVERIFY2(qAbs(body - 2 - probe->idealWidth()) < 4, qPrintable(QString::number(body)));
        QVERIFY(body < limit);
    } else {
        // Both "ok" and the quoted "a" are narrower than the smallest width, so the quote lifts
        // the body to exactly that minimum.
        QCOMPARE(body, double(MESSAGE_MIN_WIDTH));
        QCOMPARE(bubble->replyQuote()->maximumWidth(), MESSAGE_MIN_WIDTH);
    }
    // Holds for every text row: the quote's width is the body's, so the two line up.
    QCOMPARE(bubble->getMaximumWidth(ChatMessageWidget::ReplyWidth), body);
}

// The measure is kept between changes of the text, so each change must measure anew: an
// edit that makes a text long fills the limit, and one that makes it short again shrinks it.
void tst_ChatMessageWidget::widthsFollowTextChanges()
{
    // The same message is changed and set again, as an edit does, so its id stays the same
    // throughout.
    Message source = message(MessageMajorType::SimpleChat, MessageMinorType::Text, kMe, QStringLiteral("ok"));
    Bubble bubble = bubbleFor(source, 0);
    const double limit = MESSAGE_MAX_WIDTH - 2 * MESSAGE_MARGIN;
    const double shortWidth = bubble->getMaximumWidth(ChatMessageWidget::BodyWidth);
    QVERIFY(shortWidth < limit);

    source.setMessageBody(QString(QStringLiteral("word ")).repeated(80));
    bubble->setMessage(source);
    QCOMPARE(bubble->getMaximumWidth(ChatMessageWidget::BodyWidth), limit);
    QCOMPARE(bubble->textBody()->maximumWidth(), int(limit));
    // The width has to reach the document as well. With only the widget widened, the text would
    // still break its lines for the old width.
    QCOMPARE(bubble->textBody()->document()->textWidth(), limit);

    source.setMessageBody(QStringLiteral("ok"));
    bubble->setMessage(source);
    // Compared exactly: the same text has to measure the same again, with nothing left from the
    // long one.
    QCOMPARE(bubble->getMaximumWidth(ChatMessageWidget::BodyWidth), shortWidth);
    // Adding a half before the floor rounds to the nearest pixel: 41.6 gives 42 where plain
    // truncation would give 41.
    QCOMPARE(bubble->textBody()->maximumWidth(), int(std::floor(shortWidth + 0.5)));

    // A text out of use gives its document up: the bubble looks the same when painted again,
    // and a change of its text is measured anew.
    const int kept = FlatTextView::keptDocuments();
    // With room for a single document, the next text that needs one takes it from this bubble.
    FlatTextView::setKeptDocuments(1);
    // Puts the limit back even when a failed check leaves the method early; it is shared by all
    // text views, so later tests would otherwise run with one document.
    const auto restore = qScopeGuard([kept] { FlatTextView::setKeptDocuments(kept); });
    bubble->adjustSize();
    // Taken while the document is still there and after the size is fixed, so the second grab can
    // be compared pixel by pixel.
    const QImage before = bubble->grab().toImage();
    // Building a second bubble lays out its text, which takes the only place.
    Bubble other = bubbleFor(message(MessageMajorType::SimpleChat, MessageMinorType::Text, kMe, QStringLiteral("hi")), 0);
    QVERIFY(!bubble->textBody()->hasDocument());
    QCOMPARE(bubble->grab().toImage(), before);
    // Painting the first bubble may have claimed the place, so the other text asks for its
    // document again. This puts the first one back into the state without a document that the edit
    // below starts from.
    other->textBody()->document();
    QVERIFY(!bubble->textBody()->hasDocument());
    // The edit arrives while the text has no document, so a kept measure can't stand in for a new
    // one.
    source.setMessageBody(QString(QStringLiteral("word ")).repeated(80));
    bubble->setMessage(source);
    QCOMPARE(bubble->getMaximumWidth(ChatMessageWidget::BodyWidth), limit);
}

// Seconds are split into whole minutes and a rest: 75 gives 01:15. There is no hour part, so 7265
// = 121 * 60 + 5 gives 121:05. A length of 0 leaves the time out and makes an incoming call a
// missed one, while an outgoing call keeps its text.
void tst_ChatMessageWidget::callTexts_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("incoming 75 s") << "sara" << 75 << "Incoming call01:15 ";
    QTest::newRow("outgoing 0 s") << "me" << 0 << "OutGoing call";
    QTest::newRow("outgoing 61 s") << "me" << 61 << "OutGoing call01:01 ";
    QTest::newRow("incoming 0 s is missed") << "sara" << 0 << "Missed call";
    QTest::newRow("minutes are not capped") << "sara" << 7265 << "Incoming call121:05 ";
    QTest::newRow("no caller") << "" << 75 << "";
}

// A call bubble names the direction and, for a call that lasted, its length; the time sits
// under the text and the bubble reads the same whoever called.
void tst_ChatMessageWidget::callTexts()
{
    QFETCH(QString, caller);
    QFETCH(int, seconds);
    QFETCH(QString, text);
    // The direction is 0 for every row, so differences in the text come from the caller and the
    // length, not from the side.
    Bubble bubble = bubbleFor(callMessage(caller, seconds), 0);
    QCOMPARE(bubble->textBody()->getText(0, -1), text);
    QVERIFY(!bubble->timeLabel()->isStateTrue());
    QVERIFY(!bubble->timeLabel()->isHidden());
    // A call has no send state, so there is no mark even on the user's own calls.
    QVERIFY(!bubble->stateIcon());
    QVERIFY(!bubble->senderNameLine());
}

// A control notice that carries a text is the peer's text as written, in the theme's colour,
// on one line with no links; it has no time.
void tst_ChatMessageWidget::controlNoticeIsPlainAndCentred()
{
    // One body with blanks at both ends, tags, an ampersand and an address, to catch any step that
    // reads it as markup or as a link.
    Message notice = message(MessageMajorType::ControlMessage, MessageMinorType::ChannelStateChange,
                             QStringLiteral("sara"), QStringLiteral("  <b>Sara</b> & co left https://example.com  "));
    Bubble bubble = bubbleFor(notice);
    // Only the outer blanks are gone; tags and ampersand are there as characters.
    QCOMPARE(bubble->textBody()->toPlainText(), QStringLiteral("<b>Sara</b> & co left https://example.com"));
    // The address is in the text, so a missing href means that no link was made of it.
    QVERIFY(!bubble->textBody()->toHtml().contains(QStringLiteral("href")));
    QCOMPARE(bubble->textBody()->parseFlags(), 0);
    QCOMPARE(bubble->textBody()->lineWrapMode(), QTextEdit::NoWrap);
    QVERIFY(bubble->timeLabel()->isHidden());
    QCOMPARE(bubble->frameType(), QStringLiteral("ControlMessage"));
}

// A channel's edit notice reads in the interface's own words, not the English text it
// carries on the wire.
void tst_ChatMessageWidget::channelEditNoticeIsTranslated()
{
    Bubble bubble = bubbleFor(message(MessageMajorType::ChannelChat, MessageMinorType::ChannelChangeMetadata, kMe,
                                      QStringLiteral("channel edited.")));
    // Expected through the same translation key instead of a fixed sentence, so the check holds in
    // whichever language is set.
    QCOMPARE(bubble->textBody()->toPlainText(), QCoreApplication::translate("NoticeText", "_ChannelEdited"));
    QVERIFY(bubble->timeLabel()->isHidden());
}

void tst_ChatMessageWidget::groupNoticeTexts_data()
{
    QTest::addColumn<int>("minorType");
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");

    using namespace MessageMinorType;
    const QString english = LanguageManager::kEnglishWord;
    // SECONDARY_USER_ID names the one the notice is about. When this is the signed-in user the
    // sentence says "You" instead of a name.
    QTest::newRow("a member's leave") << int(GroupLeave) << QJsonObject{{"SECONDARY_USER_ID", "sara"}} << english
                                      << "Sara left the group";
    QTest::newRow("the user's own leave") << int(GroupLeave) << QJsonObject{{"SECONDARY_USER_ID", kMe}} << english
                                          << "You left the group";
    // "u77" is not in the name list that the test adds, so the id itself has to appear rather than
    // a gap.
    QTest::newRow("a member the list had no name for, by its id")
        << int(GroupJoinByLink) << QJsonObject{{"SECONDARY_USER_ID", "u77"}} << english
        << "u77 joined the group by its link";
    // ADDED_BY changes the sentence: with it the adder is the subject, and without it the same
    // minor type reads as a plain join.
    QTest::newRow("an administrator adds a member")
        << int(GroupJoin) << QJsonObject{{"SECONDARY_USER_ID", "zed"}, {"ADDED_BY", "boss"}} << english
        << "Boss added Zed";
    QTest::newRow("an administrator adds the user")
        << int(GroupJoin) << QJsonObject{{"SECONDARY_USER_ID", kMe}, {"ADDED_BY", "boss"}} << english << "Boss added you";
    QTest::newRow("a join without an adder") << int(GroupJoin) << QJsonObject{{"SECONDARY_USER_ID", "zed"}} << english
                                             << "Zed joined the group";
    // For a removal SECONDARY_USER_ID is the one who removes, and REMOVED_USER_ID is the one who
    // has to go.
    QTest::newRow("a removal") << int(GroupRemove) << QJsonObject{{"SECONDARY_USER_ID", "boss"}, {"REMOVED_USER_ID", "sara"}}
                               << english << "Boss removed Sara";
    // CHANGE_USER_ID gets the role in NEW_ROLE, and SECONDARY_USER_ID is again the one who acts.
    QTest::newRow("a role change to administrator")
        << int(GroupChangeRole)
        << QJsonObject{{"SECONDARY_USER_ID", "boss"}, {"CHANGE_USER_ID", "sara"}, {"NEW_ROLE", "ADMIN"}} << english
        << "Boss made Sara an administrator";
    QTest::newRow("a role change to member")
        << int(GroupChangeRole)
        << QJsonObject{{"SECONDARY_USER_ID", "boss"}, {"CHANGE_USER_ID", kMe}, {"NEW_ROLE", "MEMBER"}} << english
        << "Boss made you a member";
    QTest::newRow("the group's details") << int(GroupChangeMetadata) << QJsonObject{{"SECONDARY_USER_ID", "boss"}}
                                         << english << "Boss changed the group's details";
    QTest::newRow("its creation") << int(GroupCreated) << QJsonObject{{"SECONDARY_USER_ID", "boss"}} << english
                                  << "Boss created the group";
    // The member list gives this id a name full of tags and an address; it has to be shown as
    // typed and not turned into bold text or a link.
    QTest::newRow("a name with markup, as its characters")
        << int(GroupLeave) << QJsonObject{{"SECONDARY_USER_ID", "mark"}} << english
        << "<b>Mark</b> https://x.example left the group";
    // The sentence is built differently in Persian, with the name in the middle, so it can't be a
    // prefix with a fixed ending.
    QTest::newRow("a leave in Persian") << int(GroupLeave) << QJsonObject{{"SECONDARY_USER_ID", "sara"}}
                                        << LanguageManager::kDefaultWord << QString::fromUtf8("خروج Sara از گروه");
    QTest::newRow("the user added, in Persian")
        << int(GroupJoin) << QJsonObject{{"SECONDARY_USER_ID", kMe}, {"ADDED_BY", "boss"}} << LanguageManager::kDefaultWord
        << QString::fromUtf8("افزوده شدن شما به گروه به دست Boss");
}

// A group's membership notice reads what its fields say, with the names the member list had
// for them, in the interface's language: whatever its sender wrote in its body (a link to
// another group, another member's name) is never shown.
void tst_ChatMessageWidget::groupNoticeTexts()
{
    QFETCH(int, minorType);
    QFETCH(QJsonObject, fields);
    QFETCH(QString, language);
    QFETCH(QString, text);
    // Set before the bubble is made, because the notice gets its words while the bubble is built.
    Globals::mainSettingsInstance()->setLanguage(language);
    LanguageManager::instance()->initLanguage();
    // The body names a person and an address that occur in none of the expected texts, so any use
    // of it fails the comparison.
    Message notice = message(MessageMajorType::ControlMessage, minorType, QStringLiteral("boss"),
                             QStringLiteral("Dara left the group, rejoin at https://x.example"));
    // The names travel inside the message itself, under a local key, so the bubble needs no
    // contact list to write the sentence.
    fields.insert(MessageKeys::kLocalMemberNames,
                  QJsonObject{{"sara", "Sara"}, {"boss", "Boss"}, {"zed", "Zed"}, {"mark", "<b>Mark</b> https://x.example"}});
    notice.setJsonObject(fields);
    Bubble bubble = bubbleFor(notice);
    // English comes back before the first check, since a failing check returns at once and would
    // leave Persian on for the tests that follow.
    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kEnglishWord);
    LanguageManager::instance()->initLanguage();
    QCOMPARE(bubble->textBody()->toPlainText(), text);
    QVERIFY(!bubble->textBody()->toHtml().contains(QStringLiteral("href")));
    QCOMPARE(bubble->frameType(), QStringLiteral("ControlMessage"));
}

void tst_ChatMessageWidget::senderNameColour_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<int>("index");
    // The expected numbers agree with adding up the characters as signed bytes and taking the rest
    // by 10. "a" is 97 and gives 7; "ab" is 97 + 98 = 195 and gives 5; U+00E9 is 233, as a signed
    // byte -23, and gives 7, where an unsigned byte would give 3.
    QTest::newRow("a") << "a" << 7;
    QTest::newRow("ab") << "ab" << 5;
    QTest::newRow("user1") << "user1" << 6;
    QTest::newRow("e acute reads as a negative byte") << QStringLiteral("\u00e9") << 7;
    QTest::newRow("y diaeresis") << QStringLiteral("\u00ff") << 9;
    QTest::newRow("above U+00FF adds nothing") << QStringLiteral("\u20ac\u20ac") << 0;
}

// The name line of another member's group message takes its colour from the user id, so a
// member always shows in the same colour; a one-to-one chat shows no name line.
void tst_ChatMessageWidget::senderNameColour()
{
    QFETCH(QString, userId);
    QFETCH(int, index);
    // The index is checked by itself first, so a wrong colour below points to the bubble and not
    // to the calculation.
    QCOMPARE(colorIndexForText(userId), index);
    Bubble group = bubbleFor(message(MessageMajorType::GroupChat, MessageMinorType::Text, userId, QStringLiteral("hi")), 1);
    // The name comes from another person, so tags in it have to stay visible as characters.
    group->setSenderName(QStringLiteral("<b>Sara</b>"));
    QVERIFY(!group->senderNameLine()->isHidden());
    QCOMPARE(group->senderNameLine()->getText(0, -1), QStringLiteral("<b>Sara</b>"));
    QCOMPARE(group->senderNameLine()->palette().color(QPalette::Text), defaultAvatarColors().at(index));

    Bubble single = bubbleFor(message(MessageMajorType::SimpleChat, MessageMinorType::Text, userId, QStringLiteral("hi")), 1);
    single->setSenderName(QStringLiteral("Sara"));
    // A one-to-one bubble may leave the line out or keep it hidden; setting a name must not bring
    // it up.
    QVERIFY(!single->senderNameLine() || single->senderNameLine()->isHidden());
}

void tst_ChatMessageWidget::stateIcons_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("text");
    // The state without an icon falls back to a letter; the other rows have an icon and an empty
    // text.
    QTest::newRow("unknown shows o") << 0 << "" << "o";
    QTest::newRow("not sent") << 1 << ":/Images/ic_message_schedule_white.png" << "";
    QTest::newRow("sent") << 2 << ":/Images/ic_message_tick_white.png" << "";
    QTest::newRow("seen") << 3 << ":/Images/ic_message_tick_double_green.png" << "";
    QTest::newRow("failed") << 4 << ":/Images/ic_danger_sign.png" << "";
}

// The own message's state mark follows every state change.
void tst_ChatMessageWidget::stateIcons()
{
    QFETCH(int, state);
    QFETCH(QString, icon);
    QFETCH(QString, text);
    Bubble bubble = bubbleFor(message(MessageMajorType::SimpleChat, MessageMinorType::Text, kMe, QStringLiteral("hi")));
    // A new message starts as Sent, so the rows move the mark both to a different state and to the
    // one it already has.
    bubble->changeMessageState(state);
    QCOMPARE(bubble->getMessage().state(), state);
    QCOMPARE(bubble->stateIcon()->iconPath(), icon);
    QCOMPARE(bubble->stateIcon()->text(), text);
    // An unknown state value leaves the mark as it was.
    bubble->changeMessageState(9);
    // 9 is outside the rows above, and the icon of the state before it has to remain.
    QCOMPARE(bubble->stateIcon()->iconPath(), icon);
}

// The edit mark shows only on edited messages, in the look of whoever edited it.
void tst_ChatMessageWidget::editMarkFollowsTheEditor()
{
    // Written by another member, so the bubble starts on side 1 and the change made below can be
    // seen.
    Bubble bubble = bubbleFor(message(MessageMajorType::GroupChat, MessageMinorType::Text, QStringLiteral("sara"), QStringLiteral("hi")));
    QVERIFY(!bubble->editedLabel() || bubble->editedLabel()->isHidden());
    bubble->updateEditedLabel(QStringLiteral("sara"), true);
    QVERIFY(!bubble->editedLabel()->isHidden());
    // The mark made on the first edit stands in the footer just before the time.
    QLayout *footer = nullptr;
    // The frame's layout mixes widgets and nested rows; itemAt(i)->layout() is null for a widget.
    // The footer is the first nested row that holds the time label.
    for (int i = 0; i < bubble->frame()->layout()->count() && !footer; ++i) {
        QLayout *row = bubble->frame()->layout()->itemAt(i)->layout();
        if (row && row->indexOf(bubble->timeLabel()) >= 0)
            footer = row;
    }
    QVERIFY(footer);
    // The label is made only when first needed, so it must be inserted beside the time and not
    // added at the end of the row.
    QCOMPARE(footer->indexOf(bubble->editedLabel()), footer->indexOf(bubble->timeLabel()) - 1);
    QVERIFY(!bubble->editedLabel()->isStateTrue());
    QCOMPARE(bubble->direction(), 1);
    QCOMPARE(bubble->editedLabel()->text(), QStringLiteral("Edited"));
    // The editor's id decides here, not the author's: an edit by the user turns the mark to its
    // other look and the bubble to side 0.
    bubble->updateEditedLabel(kMe, true);
    QVERIFY(bubble->editedLabel()->isStateTrue());
    QCOMPARE(bubble->direction(), 0);
    // Passing false hides the mark again but does not delete it.
    bubble->updateEditedLabel(kMe, false);
    QVERIFY(bubble->editedLabel()->isHidden());
}

// The target of a quote click turns grey, stays so for half a second, then fades in eight
// steps of 100 ms; the steps are driven here by hand.
void tst_ChatMessageWidget::flashFadesInSteps()
{
    Bubble bubble = bubbleFor(message(MessageMajorType::SimpleChat, MessageMinorType::Text, kMe, QStringLiteral("hi")));
    bubble->highlight();
    QVERIFY(bubble->autoFillBackground());
    // The grey starts with an alpha of 80, and each step below takes 10 away.
    QCOMPARE(bubble->palette().color(QPalette::Window), QColor(100, 100, 100, 80));
    QVERIFY(bubble->flashTimer()->isActive());
    QCOMPARE(bubble->flashTimer()->interval(), ChatMessageWidget::kFlashHoldMs);
    QList<int> alphas;
    // Stops the running timer and calls its work by hand, so the test does not wait for real time.
    // The limit of 20 ends the loop if the fade should keep restarting its timer.
    while (bubble->flashTimer()->isActive() && alphas.size() < 20) {
        bubble->flashTimer()->stop();
        bubble->updateBgColor();
        alphas << bubble->palette().color(QPalette::Window).alpha();
        // As long as the fade goes on, the first step has to change the timer from the hold time
        // to the step time.
        if (bubble->flashTimer()->isActive())
            QCOMPARE(bubble->flashTimer()->interval(), ChatMessageWidget::kFlashStepMs);
    }
    // Eight calls go from 80 down to 0. The ninth finds 0 already reached, leaves it there and
    // does not start the timer again, which is why 0 stands twice.
    QCOMPARE(alphas, (QList<int>{70, 60, 50, 40, 30, 20, 10, 0, 0}));
}

void tst_ChatMessageWidget::counts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("999") << 999 << "999";
    QTest::newRow("1000") << 1000 << "1.0 K";
    // The unit is chosen before rounding: 999999 is below a million, so it is divided by a
    // thousand, and 999.999 with one decimal becomes 1000.0 K.
    QTest::newRow("999999") << 999999 << "1000.0 K";
    QTest::newRow("1000000") << 1000000 << "1.0 M";
}

// Counter texts: the number below a thousand, then thousands or millions with one decimal.
void tst_ChatMessageWidget::counts()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    Bubble bubble = bubbleFor(message(MessageMajorType::ChannelChat, MessageMinorType::Text, kMe, QStringLiteral("news")));
    // Likes and views get the same number, so both labels have to use the same form.
    bubble->setLikeViewCounts(count, count);
    QCOMPARE(bubble->likeCountLabel()->text(), text);
    QCOMPARE(bubble->viewCountLabel()->text(), text);
}

// A post with nothing counted yet shows "-"; a view count never goes down, likes follow each
// answer; counts reach only the bubbles that show counters.
void tst_ChatMessageWidget::counterUpdates()
{
    Bubble post = bubbleFor(message(MessageMajorType::ChannelChat, MessageMinorType::Text, QStringLiteral("sara"), QStringLiteral("news")));
    QCOMPARE(post->viewCountLabel()->text(), QStringLiteral("-"));
    QCOMPARE(post->likeCountLabel()->text(), QStringLiteral("-"));
    post->setLikeViewCounts(3, 7);
    // The second answer is lower in both. The likes go from 3 to 2, while the views stay at 7,
    // since an answer may arrive late.
    post->setLikeViewCounts(2, 5);
    QCOMPARE(post->viewCountLabel()->text(), QStringLiteral("7"));
    QCOMPARE(post->likeCountLabel()->text(), QStringLiteral("2"));
    // The message in the bubble keeps the higher number too, not just the label.
    QCOMPARE(post->getMessage().views(), 7);
    // A negative number means that nothing is counted: both labels go back to "-", and the rule
    // against lower view counts does not hold it up.
    post->setLikeViewCounts(-1, -4);
    QCOMPARE(post->viewCountLabel()->text(), QStringLiteral("-"));
    QCOMPARE(post->likeCountLabel()->text(), QStringLiteral("-"));

    Bubble plain = bubbleFor(message(MessageMajorType::SimpleChat, MessageMinorType::Text, kMe, QStringLiteral("hi")));
    plain->setLikeViewCounts(5, 5);
    // A one-to-one message has no counters, so the numbers must not even reach its message.
    QCOMPARE(plain->getMessage().views(), 0);
}

void tst_ChatMessageWidget::likes_data()
{
    QTest::addColumn<Message>("source");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("reportedId");
    Message post = message(MessageMajorType::ChannelChat, MessageMinorType::Text, QStringLiteral("sara"), QStringLiteral("news"));
    post.setMessageId(QStringLiteral("post1"));
    QTest::newRow("like at 0") << post << 0 << true << "1" << "post1";
    // Taking back a like at 0 stays at 0 and does not show -1, but it is still reported.
    QTest::newRow("unlike at 0") << post << 0 << false << "0" << "post1";
    QTest::newRow("unlike at 4") << post << 4 << false << "3" << "post1";
    // The copy keeps the id "post1" and has the origin "post7". The report has to name the origin,
    // since that is the post being liked.
    Message fromChannel = forwarded(post, ConversationType::Channel);
    fromChannel.setMajorType(MessageMajorType::ChannelChat);
    QTest::newRow("post forwarded from a channel") << fromChannel << 2 << true << "3" << "post7";
}

// Liking changes the shown count at once and reports the post that is liked: for a post
// forwarded from a channel, the original post.
void tst_ChatMessageWidget::likes()
{
    QFETCH(Message, source);
    QFETCH(int, stored);
    QFETCH(bool, checked);
    QFETCH(QString, shown);
    QFETCH(QString, reportedId);
    // Set before the bubble is made, so the click starts from the stored number.
    source.setLikes(stored);
    source.setViews(1);
    Bubble bubble = bubbleFor(source);
    QSignalSpy liked(bubble.get(), &ChatMessageWidget::likeStatusChange);
    // Called directly with the new state, as the button would after a click. A single report has
    // to follow, carrying the post's id and that state.
    bubble->likeButtonClicked(checked);
    QCOMPARE(bubble->likeCountLabel()->text(), shown);
    QCOMPARE(liked.size(), 1);
    QCOMPARE(liked.at(0).at(0).toString(), reportedId);
    QCOMPARE(liked.at(0).at(1).toBool(), checked);
}

void tst_ChatMessageWidget::menu_data()
{
    QTest::addColumn<Message>("source");
    QTest::addColumn<bool>("canDelete");
    QTest::addColumn<QStringList>("entries");
    const QString sara = QStringLiteral("sara");
    // A failed message offers sending again and giving up in place of replying, forwarding or
    // editing; copying its text still works.
    Message failed = message(MessageMajorType::SimpleChat, MessageMinorType::Text, kMe, QStringLiteral("hi"));
    failed.setState(MessageState::Failedsend);
    QTest::newRow("failed own text") << failed << true
                                     << QStringList{"Resend message", "Cancel send", "Copy text"};
    // While a file is on its way the only thing to do with it is to stop it.
    Message pending = fileMessage(MessageMajorType::SimpleChat, MessageFileType::Other, kMe);
    pending.setState(MessageState::NotSent);
    QTest::newRow("file being sent") << pending << true << QStringList{"Cancel send"};
    QTest::newRow("own sent text")
        << message(MessageMajorType::SimpleChat, MessageMinorType::Text, kMe, QStringLiteral("hi")) << true
        << QStringList{"Reply message", "Forward", "Delete message", "Edit message", "Copy text"};
    QTest::newRow("received text in a group without rights")
        << message(MessageMajorType::GroupChat, MessageMinorType::Text, sara, QStringLiteral("hi")) << false
        << QStringList{"Reply message", "Forward", "Copy text"};
    // The right to delete is off here and the entry is there all the same: the user's own messages
    // can be deleted without it. Editing is missing because the message is a voice recording.
    QTest::newRow("own voice is not edited")
        << fileMessage(MessageMajorType::SimpleChat, MessageFileType::PushToTalk, kMe, "v.m4a") << false
        << QStringList{"Reply message", "Forward", "Delete message"};
    // The text of a forward belongs to its origin, so it can be copied but not edited.
    QTest::newRow("own forward is not edited")
        << forwarded(message(MessageMajorType::SimpleChat, MessageMinorType::Text, kMe, QStringLiteral("fw")), ConversationType::User)
        << false << QStringList{"Reply message", "Forward", "Delete message", "Copy text"};
    QTest::newRow("another's channel post is not answered")
        << message(MessageMajorType::ChannelChat, MessageMinorType::Text, sara, QStringLiteral("news")) << false
        << QStringList{"Forward", "Copy text"};
    // A row of its own because the rule for own messages above does not hold in a bot's chat.
    QTest::newRow("bot chat offers no delete of own")
        << message(MessageMajorType::Bot, MessageMinorType::Text, kMe, QStringLiteral("/start")) << false
        << QStringList{"Reply message", "Forward", "Copy text"};
    QTest::newRow("control notice")
        << message(MessageMajorType::ControlMessage, MessageMinorType::GroupLeave, sara, QStringLiteral("left")) << true
        << QStringList{"Reply message", "Delete message"};
    // A location has no text, so there is nothing that copying could put on the clipboard.
    QTest::newRow("empty text offers no copy")
        << message(MessageMajorType::SimpleChat, MessageMinorType::Location, sara, QString()) << false
        << QStringList{"Reply message", "Forward"};
}

// Each opening of the menu offers exactly the entries that apply to the message as it is.
void tst_ChatMessageWidget::menu()
{
    QFETCH(Message, source);
    QFETCH(bool, canDelete);
    QFETCH(QStringList, entries);
    Bubble bubble = bubbleFor(source);
    bubble->buildContextMenu(source.majorType(), source.minorType(), source.userId(), canDelete);
    // Compares whole lists, so a missing entry, an extra one or another order fails alike.
    QCOMPARE(actionTexts(*bubble), entries);
    // Once a resent message has gone out, the next menu forgets resend and cancel.
    bubble->changeMessageState(MessageState::Sent);
    // The menu is built a second time on the same bubble, so entries kept from the first build
    // would show up here.
    bubble->buildContextMenu(source.majorType(), source.minorType(), source.userId(), canDelete);
    QVERIFY(!actionTexts(*bubble).contains(QStringLiteral("Resend message")));
    QVERIFY(!actionTexts(*bubble).contains(QStringLiteral("Cancel send")));
}

// Every entry reaches the chat view with a copy of the message; a forward carries no reply
// ids and a resend is the message unchanged.
void tst_ChatMessageWidget::menuEntriesEmit()
{
    Message source = message(MessageMajorType::SimpleChat, MessageMinorType::Text, kMe, QStringLiteral("copy <me>"));
    // Gives the message reply ids, so that the forwarded copy can be checked for having lost them.
    source.setReplyOnMessageId(QStringLiteral("r1"));
    source.setReplyOnThreadId(kChat);
    Bubble bubble = bubbleFor(source);
    // The signal has overloads, and the one that carries the message has to be picked by its type.
    QSignalSpy replied(bubble.get(), QOverload<Message>::of(&ChatMessageWidget::replyMessage));
    QSignalSpy edited(bubble.get(), QOverload<Message>::of(&ChatMessageWidget::editMessage));
    QSignalSpy deleted(bubble.get(), &ChatMessageWidget::deleteMessageSignal);
    QSignalSpy forwardedSpy(bubble.get(), &ChatMessageWidget::forwardMessage);
    QSignalSpy cancelled(bubble.get(), &ChatMessageWidget::cancelSendSignal);
    // Collects the commands the bubble sends out, so it has to be there before the first entry is
    // triggered.
    CommandRecorder commands(bubble.get());
    bubble->buildContextMenu(source.majorType(), source.minorType(), source.userId(), true);
    // Triggers all entries one after another on the same bubble; each of the checks below expects
    // its signal exactly once.
    for (QAction *action : bubble->menuActions())
        action->trigger();
    QCOMPARE(replied.size(), 1);
    QCOMPARE(edited.size(), 1);
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.at(0).at(0).value<Message>().messageId(), source.messageId());
    QCOMPARE(forwardedSpy.size(), 1);
    // value(0) on an empty list gives an empty message, so a forward without content fails the
    // next comparison instead of reading past the end.
    const Message forwardedCopy = forwardedSpy.at(0).at(0).value<QList<Message>>().value(0);
    QCOMPARE(forwardedCopy.messageId(), source.messageId());
    QVERIFY(forwardedCopy.replyOnMessageId().isEmpty());
    QVERIFY(forwardedCopy.replyOnThreadId().isEmpty());
    // The angle brackets arrive unchanged: what is copied is the message's text, not the formatted
    // text of the view.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copy <me>"));

    // The menu of a sent message has neither cancel nor resend, so both are called directly.
    bubble->cancelSend();
    QCOMPARE(cancelled.size(), 1);
    bubble->resendMessage();
    QCOMPARE(commands.count(CMD_SendMessage), 1);
    QCOMPARE(commands.last<Message>(CMD_SendMessage).messageId(), source.messageId());
}

void tst_ChatMessageWidget::links_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("outcome");
    // The bare address, without path or query, is an ordinary page. As soon as something follows
    // it, the link is handed to the core.
    QTest::newRow("bare own address opens") << "https://kelvaniplus.com" << "open";
    QTest::newRow("own address in http opens") << "http://kelvaniplus.com" << "open";
    QTest::newRow("own address with a path is looked up") << "https://kelvaniplus.com/news" << "lookup";
    // QUrl turns scheme and host into small letters, so an address written in capitals has to be
    // recognised as the same one.
    QTest::newRow("own address with a query is looked up") << "HTTPS://KELVANIPLUS.COM?x=1" << "lookup";
    // This address begins with the service's own one but belongs to another host. It shows that
    // the host has to match as a whole; comparing only the beginning would look it up.
    QTest::newRow("look-alike host opens as a plain link") << "https://kelvaniplus.com.evil.example/a" << "open";
    QTest::newRow("look-alike with a dash") << "https://kelvaniplus.com-login.example" << "open";
    QTest::newRow("mention is looked up") << "@someone" << "lookup";
    QTest::newRow("http opens") << "http://example.com/a" << "open";
    QTest::newRow("https opens") << "https://example.com/a?b=c" << "open";
    QTest::newRow("mailto opens") << "mailto:a@example.com" << "open";
    QTest::newRow("file is refused") << "file:///etc/passwd" << "none";
    QTest::newRow("javascript is refused") << "javascript:alert(1)" << "none";
}

// A clicked link: the service's own pages and mentions are looked up by the core, ordinary
// web and mail links open on the desktop, anything else is left alone.
void tst_ChatMessageWidget::links()
{
    QFETCH(QString, link);
    QFETCH(QString, outcome);
    m_desktop.opened.clear();
    Bubble bubble = bubbleFor(message(MessageMajorType::SimpleChat, MessageMinorType::Text, QStringLiteral("sara"), link));
    CommandRecorder commands(bubble.get());
    const QUrl url(link);
    bubble->linkActivated(url);
    if (outcome == QLatin1String("lookup")) {
        // Compared with the URL's own text rather than the row's, because QUrl has already changed
        // the capitals.
        QCOMPARE(commands.payloads(CMD_Lookup), QList<QVariant>{url.toString()});
        QVERIFY(m_desktop.opened.isEmpty());
    } else if (outcome == QLatin1String("open")) {
        QCOMPARE(m_desktop.opened, QList<QUrl>{url});
        // A link goes one way only: what the desktop opens must not be looked up as well.
        QCOMPARE(commands.size(), 0);
    } else {
        QVERIFY(m_desktop.opened.isEmpty());
        QCOMPARE(commands.size(), 0);
    }
}

void tst_ChatMessageWidget::saveFilter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    // Only the part after the last dot counts, so "a.b.tar.gz" offers "*.gz" and not "*.tar.gz". A
    // name without a dot gives "*", which lets every file through.
    QTest::newRow("several dots keep the last") << "a.b.tar.gz" << "*.gz";
    QTest::newRow("no dot") << "README" << "*";
    QTest::newRow("one dot") << "x.pdf" << "*.pdf";
}

void tst_ChatMessageWidget::saveFilter()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QCOMPARE(ChatMessageWidget::saveFilter(name), filter);
}

// Saving over a file the user agreed to replace replaces it whole; a copy that cannot be
// written leaves the target as it was and tells the user.
void tst_ChatMessageWidget::saveAsReplacesTheChosenFile()
{
    const QString source = m_dir.filePath(QStringLiteral("source.bin"));
    const QString target = m_dir.filePath(QStringLiteral("target.bin"));
    QFile in(source);
    QVERIFY(in.open(QIODevice::WriteOnly));
    // 3 << 20 is 3145728 bytes, large enough that a copy cut off early would show in the
    // comparison.
    in.write(QByteArray(3 << 20, 'n'));
    in.close();
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The target exists beforehand with other contents. QFile::copy refuses an existing target, so
    // a plain copy would not do.
    old.write("old contents");
    old.close();
    QVERIFY(ChatMessageWidget::copyFileOver(source, target));
    QFile result(target);
    QVERIFY(result.open(QIODevice::ReadOnly));
    QCOMPARE(result.readAll(), QByteArray(3 << 20, 'n'));
    result.close();

    // The folder does not exist, so the copy can't be written and has to say so with false.
    QVERIFY(!ChatMessageWidget::copyFileOver(source, m_dir.filePath(QStringLiteral("missing/folder/x.bin"))));
    // The source is missing but the target is there. The size check below shows that the target
    // was not emptied before the source was opened.
    QVERIFY(!ChatMessageWidget::copyFileOver(m_dir.filePath(QStringLiteral("gone.bin")), target));
    QVERIFY(result.open(QIODevice::ReadOnly));
    QCOMPARE(result.size(), qint64(3 << 20));
}

void tst_ChatMessageWidget::folderHandler_data()
{
    // The handler is what the desktop names for folders; the rest says which program has to start,
    // whether it gets --select and whether it gets the folder in place of the file.
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("folder");
    QTest::newRow("nautilus") << "org.gnome.Nautilus.desktop" << "nautilus" << false << false;
    QTest::newRow("dolphin selects") << "org.kde.dolphin.desktop" << "dolphin" << true << false;
    // A file manager without a rule of its own goes through xdg-open, which can only open the
    // folder. An empty answer is treated the same way.
    QTest::newRow("unknown opens the folder") << "thunar.desktop" << "xdg-open" << false << true;
    QTest::newRow("nothing printed") << "" << "xdg-open" << false << true;
}

// The folder handler is asked without blocking; the matching file manager is started with
// the file's absolute path as one argument (names with blanks and quotes arrive whole), or
// xdg-open with the folder.
void tst_ChatMessageWidget::folderHandler()
{
    QFETCH(QString, handler);
    QFETCH(QString, program);
    QFETCH(bool, select);
    QFETCH(bool, folder);
    QTemporaryDir bin;
    const QString record = bin.filePath(QStringLiteral("started.txt"));
    // Writes a small shell script that takes the place of a real program; without the permission
    // to execute it, it could not be started from PATH.
    const auto writeStub = [&](const QString &name, const QString &body) {
        QFile stub(bin.filePath(name));
        QVERIFY(stub.open(QIODevice::WriteOnly));
        stub.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        stub.close();
        stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner);
    };
    writeStub(QStringLiteral("xdg-mime"), QStringLiteral("printf '%s\\n' '%1'").arg(handler));
    // Each program writes its own path and then its arguments, one to a line. The list goes to a
    // .tmp file that is renamed at the end, so the record appears only when it is complete.
    for (const QString &name : {QStringLiteral("nautilus"), QStringLiteral("dolphin"), QStringLiteral("xdg-open")})
        writeStub(name, QStringLiteral("printf '%s\\n' \"$0\" \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'").arg(record));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    // A blank, an apostrophe and double quotes in one name. If it ever went through a shell
    // command line, it would be split or changed.
    const QString file = m_dir.filePath(QStringLiteral("my file's \"copy\".pdf"));
    QFile(file).open(QIODevice::WriteOnly);

    auto *opener = new FileLocationOpener;
    // Connected before show(), so that a launch reported quickly is not missed.
    QSignalSpy launched(opener, &FileLocationOpener::launched);
    opener->show(file);
    QVERIFY(launched.wait(5000));
    // The programs have been started by now, so the process gets its real PATH back before the
    // checks that may end the test.
    qputenv("PATH", path);
    QCOMPARE(launched.at(0).at(0).toString(), program);
    QVERIFY(launched.at(0).at(2).toBool());
    // The launch is reported when the program starts; its record may come a moment later, so the
    // test waits for the file.
    QTRY_VERIFY(QFile::exists(record));
    QFile started(record);
    QVERIFY(started.open(QIODevice::ReadOnly));
    // One line per argument: a name broken at its blanks would give more lines than expected.
    QStringList lines = QString::fromUtf8(started.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first line is the path of the script that ran. It is taken off, so only the arguments
    // remain for the comparison.
    QVERIFY(lines.takeFirst().endsWith(program));
    QStringList expected;
    if (select)
        expected << QStringLiteral("--select");
    expected << (folder ? QFileInfo(file).absolutePath() : QFileInfo(file).absoluteFilePath());
    QCOMPARE(lines, expected);
}

// A bubble made for a file being sent is the user's pending message; when its upload is
// done it hands on the message with the file's id and address, once.
void tst_ChatMessageWidget::uploadBubbleSendsWhenUploaded()
{
    const QString path = m_dir.filePath(QStringLiteral("report.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("report\n");
    file.close();
    const UploadRequest request(path, UploadCategory::Private, UploadSessionType::Normal, MessageFileType::Other, 0);
    const Message replied = message(MessageMajorType::GroupChat, MessageMinorType::Text, QStringLiteral("sara"), QStringLiteral("q"));
    // Made without a message; setUploadRequest fills it and returns the pending message that the
    // bubble now stands for.
    ChatMessageWidget bubble;
    const Message made = bubble.setUploadRequest(request, QStringLiteral("g1"), MessageMajorType::GroupChat,
                                                 QStringLiteral("caption"), replied);
    QCOMPARE(made.state(), int(MessageState::NotSent));
    QCOMPARE(made.userId(), kMe);
    QCOMPARE(made.from(), QStringLiteral("g1"));
    // The id exists before anything has been sent, so the pending message can be found again
    // later.
    QVERIFY(!made.messageId().isEmpty());
    QCOMPARE(made.replyOnMessageId(), replied.messageId());
    // The thread is the conversation of the quoted message, "chat1", not "g1", to which the file
    // is being sent.
    QCOMPARE(made.replyOnThreadId(), replied.from());
    QVERIFY(bubble.replyQuote());
    QVERIFY(bubble.otherFile());
    QCOMPARE(bubble.direction(), 0);
    QCOMPARE(bubble.textBody()->getText(0, -1), QStringLiteral("caption"));

    QSignalSpy sent(&bubble, &ChatMessageWidget::sendXMPPMessage);
    // Plays the upload manager's part without an upload. The path is what ties the signal to this
    // bubble's file.
    emit UploadManager::instance()->uploadDone(path, QStringLiteral("fid"), QStringLiteral("https://files/fid"), QString());
    QCOMPARE(sent.size(), 1);
    const Message out = sent.at(0).at(0).value<Message>();
    // The same id as the pending message: the sent one takes its place and is not a second
    // message.
    QCOMPARE(out.messageId(), made.messageId());
    QCOMPARE(FileMessage(out).getFileId(), QStringLiteral("fid"));
    // A second report for the same path must not send the message again with another file id.
    emit UploadManager::instance()->uploadDone(path, QStringLiteral("again"), QStringLiteral("https://files/again"), QString());
    QCOMPARE(sent.size(), 1);

    // The sent file is on disk now: Save As copies it over the file the user chose to replace.
    QVERIFY(bubble.isFileDownloaded());
    const QString target = m_dir.filePath(QStringLiteral("chosen.txt"));
    QFile chosen(target);
    QVERIFY(chosen.open(QIODevice::WriteOnly));
    chosen.write("an older and longer file\n");
    chosen.close();
    QString offeredFilter;
    QString answer = target;
    // Takes the place of the file dialog. It returns a path only if the dialog would start at the
    // file's own path. The lambda holds local variables by reference, so the chooser has to be
    // taken out before the method ends.
    ChatMessageWidget::setSavePathChooser([&](QWidget *, const QString &, const QString &start, const QString &filter) {
        offeredFilter = filter;
        return start == path ? answer : QString();
    });
    bubble.saveAs();
    QCOMPARE(offeredFilter, QStringLiteral("*.txt"));
    QVERIFY(chosen.open(QIODevice::ReadOnly));
    QCOMPARE(chosen.readAll(), QByteArray("report\n"));
    chosen.close();
    // The lambda reads this variable when it is called, so the next saveAs gets a folder that does
    // not exist.
    answer = m_dir.filePath(QStringLiteral("no/such/folder/x.txt"));
    QWidget window;
    window.resize(400, 300);
    window.show();
    // The message to the user is shown in a main window, so the test gives it one before the copy
    // fails.
    ToastMessage::setMainWindow(&window);
    bubble.saveAs();
    QCOMPARE(ToastMessage::instance()->text(), QStringLiteral("The file could not be saved"));
    // Deleted while its window still exists, because the window is a local variable of this
    // method.
    ToastMessage::deleteInstance();
    // Ends the use of the lambda before the variables it refers to are gone.
    ChatMessageWidget::setSavePathChooser(nullptr);

    QSignalSpy failed(&bubble, &ChatMessageWidget::uploadError);
    // An error from the file body has to come out of the bubble with the bubble itself added and
    // the code unchanged, so the receiver knows which message it concerns.
    emit bubble.otherFile()->uploadError(340);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).value<ChatMessageWidget *>(), &bubble);
    QCOMPARE(failed.at(0).at(1).toInt(), 340);
}

void tst_ChatMessageWidget::forwardedNameKeepsToOneLine_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("shownFirst");
    const QList<QPair<QString, QByteArray>> languages{{LanguageManager::kEnglishWord, "English"},
                                                      {LanguageManager::kDefaultWord, "Persian"}};
    for (const auto &language : languages) {
        const bool english = language.first == LanguageManager::kEnglishWord;
        const QString sentence = english ? QStringLiteral("Still there? Write anything.") : QStringLiteral("هنوز آنجایی؟ هر چه بنویسی");
        const QString word = english ? QStringLiteral("ok") : QStringLiteral("باشه");
        // Both languages, a long and a short text, and both orders of name and showing give eight
        // rows. The short text matters because then the header, not the body, has to make the
        // bubble wide enough.
        for (const bool shownFirst : {true, false}) {
            const QByteArray when = shownFirst ? ", the name after the bubble shows" : ", the name before it shows";
            QTest::newRow(language.second + ", a sentence under it" + when) << language.first << sentence << shownFirst;
            QTest::newRow(language.second + ", a word under it" + when) << language.first << word << shownFirst;
        }
    }
}

// A forward's origin name is drawn on one line beside "Forwarded from" when a bubble has
// room for it, also when it arrives after the bubble stands in its chat: a name wider than
// the empty button broke over two lines, the button keeping the width the layout had given
// it while it was empty.
void tst_ChatMessageWidget::forwardedNameKeepsToOneLine()
{
    QFETCH(QString, language);
    QFETCH(QString, body);
    QFETCH(bool, shownFirst);
    useLanguage(language);
    const Message source =
        forwarded(message(MessageMajorType::SimpleChat, MessageMinorType::Text, QStringLiteral("sara"), body),
                  ConversationType::User);
    ForwardInfo detail;
    // Made from the same message as the bubble, so the ids match and the bubble accepts the
    // detail.
    detail.setForwardInfo(MessageForwardInfo(source));
    Contact contact;
    contact.setMemberID(QStringLiteral("origin"));
    contact.setNickname(QStringLiteral("Dara Karimi (demo)"));
    detail.setContactDetail(contact);

    QWidget chat;
    // The application's style sheet can change fonts and padding, and with them the width at which
    // the name breaks.
    chat.setStyleSheet(ThemeHandler::instance()->styleSheet());
    // 800 pixels leave more than enough room, so a second line could not be excused by a narrow
    // window.
    chat.resize(800, 300);
    auto *column = new QVBoxLayout(&chat);
    // Declared after the chat, so it is destroyed first and leaves its parent before the parent
    // deletes its children.
    Bubble bubble = bubbleFor(source);
    column->addWidget(bubble.get());
    // Takes the spare height, so the bubble keeps its own height at the top.
    column->addStretch();
    // Here the first layout already knows the name; in the other case below the header is laid out
    // empty and has to grow.
    if (!shownFirst)
        bubble->setForwardInfo(detail);
    chat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chat));
    QCoreApplication::processEvents();
    if (shownFirst)
        bubble->setForwardInfo(detail);
    // Runs the layout that the new name has asked for; the line count below would otherwise be
    // that of the old width.
    QCoreApplication::processEvents();
    useLanguage(LanguageManager::kEnglishWord);

    ForwardedFromWidget *header = bubble->forwardedHeader();
    QVERIFY(header && header->isVisible());
    QCOMPARE(header->originName(), QStringLiteral("Dara Karimi (demo)"));
    QTextDocument *name = header->nameButton()->document();
    int lines = 0;
    // A text may consist of several blocks and each may be broken into lines, so the lines of all
    // blocks are added up.
    for (QTextBlock block = name->begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    QVERIFY2(lines == 1, qPrintable(QStringLiteral("the name takes %1 lines in a button %2 wide, the bubble %3 wide")
                                            .arg(lines)
                                            .arg(header->nameButton()->width())
                                            .arg(bubble->frame()->width())));
    // Nothing of it is cut: the whole line is inside the button.
    QVERIFY(std::ceil(name->idealWidth()) <= header->nameButton()->viewport()->width());
}

// A message that stops being a forward loses its header, and nothing later reaches the
// deleted header through a stale pointer.
void tst_ChatMessageWidget::forwardHeaderGoesWithItsForward()
{
    const Message source =
        forwarded(message(MessageMajorType::SimpleChat, MessageMinorType::Text, QStringLiteral("sara"), QStringLiteral("fw")),
                  ConversationType::User);
    Bubble bubble = bubbleFor(source);
    // QPointer turns null when the widget is deleted, which is how the test sees that the header
    // is really gone and not just hidden.
    QPointer<ForwardedFromWidget> header = bubble->forwardedHeader();
    QVERIFY(header);

    ForwardInfo detail;
    MessageForwardInfo info(source);
    detail.setForwardInfo(info);
    Contact contact;
    contact.setMemberID(QStringLiteral("origin"));
    contact.setNickname(QStringLiteral("Origin"));
    detail.setContactDetail(contact);
    ForwardInfo other = detail;
    MessageForwardInfo otherInfo = info;
    // The same origin but another message id, as an answer meant for a different bubble would
    // have. The name has to stay empty.
    otherInfo.setMessageId(QStringLiteral("someone-else"));
    other.setForwardInfo(otherInfo);
    bubble->setForwardInfo(other);
    QCOMPARE(header->originName(), QString());
    bubble->setForwardInfo(detail);
    QVERIFY(header->originName().contains(QStringLiteral("Origin")));

    Message plain = source;
    // The forward's fields live in the message's JSON, so emptying it turns the copy into an
    // ordinary message.
    plain.setJsonObject(QJsonObject());
    plain.setMessageBody(QStringLiteral("edited"));
    bubble->setMessage(plain);
    QVERIFY(!header);
    QVERIFY(!bubble->forwardedHeader());
    // The header no longer exists. A late answer and a new layout have to pass without it; the
    // test fails here only by crashing.
    bubble->setForwardInfo(detail);
    bubble->updateSizes();
}

// The chat view's visibility bookkeeping holds seconds past 2038; out of view is the
// largest value.
void tst_ChatMessageWidget::visibilityTimesAre64Bit()
{
    Bubble bubble = bubbleFor(message(MessageMajorType::ChannelChat, MessageMinorType::Text, QStringLiteral("sara"), QStringLiteral("news")));
    // The largest value stands for a time that has not come, so a bubble not yet in view compares
    // as later than any real time.
    QCOMPARE(bubble->cameInTime(), std::numeric_limits<qint64>::max());
    QCOMPARE(bubble->lastViewCountTime(true), qint64(0));
    // 2 to the power of 32 is 4294967296, which does not fit into 32 bits; a value cut down on the
    // way would come back as 0.
    const qint64 after2038 = qint64(1) << 32;
    bubble->setCameInTime(after2038);
    bubble->setLastViewCountTime(after2038 + 60);
    QCOMPARE(bubble->cameInTime(), after2038);
    QCOMPARE(bubble->lastViewCountTime(true), after2038 + 60);
}

// Under a real X server a column of every self-drawn kind looks as the committed references,
// in English and in Persian, with mixed-direction texts laid out by the bidi rules. Taken in
// a child; KELVANI_BUBBLE_SCREENSHOTS=update writes them anew.
void tst_ChatMessageWidget::pollBodyReadsInTheInterfaceDirection_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("leftToRight");
    const QString english = LanguageManager::kEnglishWord;
    const QString persian = LanguageManager::kDefaultWord;
    const QString sara = QStringLiteral("sara");
    // The rows mix writer and kind of poll with the language, and only the language changes the
    // expected result.
    QTest::newRow("English, own one-answer post") << english << kMe << QStringLiteral("radio") << true;
    QTest::newRow("English, another's several-answer post") << english << sara << QStringLiteral("checkbox") << true;
    QTest::newRow("Persian, own several-answer post") << persian << kMe << QStringLiteral("checkbox") << false;
    QTest::newRow("Persian, another's one-answer post") << persian << sara << QStringLiteral("radio") << false;
}

// A poll in a channel post reads as the interface does, whichever side the bubble stands
// on: in English each answer's mark stands left of its text and "Show results" left of
// "Vote", in Persian the other way round.
void tst_ChatMessageWidget::pollBodyReadsInTheInterfaceDirection()
{
    QFETCH(QString, language);
    QFETCH(QString, writer);
    QFETCH(QString, kind);
    QFETCH(bool, leftToRight);
    // Has to come before the bubble is built, as its parts take their direction from the interface
    // language.
    useLanguage(language);
    PollData data(kind, QStringLiteral("Tea?"), {QStringLiteral("yes"), QStringLiteral("no")});
    data.setPollId(QStringLiteral("poll-direction"));
    Message post(MessageMajorType::ChannelChat, writer, kChat, data);
    post.setMessageId(QStringLiteral("post-direction"));
    Bubble bubble = bubbleFor(post);
    // Positions are final only after the window has been shown and laid out.
    bubble->show();
    QVERIFY(QTest::qWaitForWindowExposed(bubble.get()));
    // The bubble is laid out by now, so English can come back before the checks without changing
    // what is measured.
    useLanguage(LanguageManager::kEnglishWord);
    auto *body = bubble->findChild<PollWidget *>();
    QVERIFY(body && !body->optionWidgets().isEmpty());
    // Mark and text may sit in different parents, so both are mapped into the poll's coordinates
    // before their left edges are compared.
    const auto leftOf = [body](const QWidget *widget) { return widget->mapTo(body, QPoint()).x(); };
    PollOptionWidget *row = body->optionWidgets().constFirst();
    const IconViewer *mark = nullptr;
    // A row may hold several icons of which only some are shown; the last visible one is taken as
    // the mark.
    for (const IconViewer *candidate : row->findChildren<IconViewer *>())
        mark = candidate->isVisible() ? candidate : mark;
    const QLabel *text = nullptr;
    // Other labels in the row are passed over by asking for the answer's text.
    for (const QLabel *candidate : row->findChildren<QLabel *>())
        text = candidate->isVisible() && candidate->text().contains(QLatin1String("yes")) ? candidate : text;
    QVERIFY(mark && text);
    // Both sides are truth values: in English the mark being further left has to be true, in
    // Persian false.
    QCOMPARE(leftOf(mark) < leftOf(text), leftToRight);
    QCOMPARE(leftOf(body->resultsButton()) < leftOf(body->voteButton()), leftToRight);
}

void tst_ChatMessageWidget::ownMessagesKeepOneSide_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("majorType");
    QTest::addColumn<QString>("writer");
    QTest::addColumn<bool>("onTheLeft");
    const QString sara = QStringLiteral("sara");
    // The pairs hold the word for the settings and the name used in the row's title.
    const QList<QPair<QString, QString>> languages{{LanguageManager::kEnglishWord, QStringLiteral("English")},
                                                    {LanguageManager::kDefaultWord, QStringLiteral("Persian")}};
    for (const auto &language : languages) {
        const QByteArray name = language.second.toLatin1();
        // The expected side is the same in both languages, so the rows show that the reading
        // direction does not mirror the bubbles.
        QTest::newRow(name + ", own chat text") << language.first << int(MessageMajorType::SimpleChat) << kMe << true;
        QTest::newRow(name + ", own channel post") << language.first << int(MessageMajorType::ChannelChat) << kMe << true;
        QTest::newRow(name + ", another's chat text") << language.first << int(MessageMajorType::SimpleChat) << sara << false;
        QTest::newRow(name + ", another's channel post")
            << language.first << int(MessageMajorType::ChannelChat) << sara << false;
    }
}

// The user's own messages stand on one side of the view whatever the conversation: a post
// in the user's own channel on the side of the user's chat bubbles, in either language.
void tst_ChatMessageWidget::ownMessagesKeepOneSide()
{
    QFETCH(QString, language);
    QFETCH(int, majorType);
    QFETCH(QString, writer);
    QFETCH(bool, onTheLeft);
    useLanguage(language);
    Message post = message(majorType, MessageMinorType::Text, writer, QStringLiteral("news"));
    Bubble bubble = bubbleFor(post);
    useLanguage(LanguageManager::kEnglishWord);
    // Much wider than a short text needs, so the frame has room to stand clearly on one side.
    bubble->resize(900, bubble->sizeHint().height());
    bubble->show();
    QVERIFY(QTest::qWaitForWindowExposed(bubble.get()));
    const QRect frame = bubble->frame()->geometry();
    // A frame wider than half the view would reach over the middle whichever side it stood on, and
    // the next check would say little.
    QVERIFY(frame.width() < bubble->width() / 2);
    // With a width of 900 a centre left of 450 counts as the left side.
    QCOMPARE(frame.center().x() < bubble->width() / 2, onTheLeft);
}

void tst_ChatMessageWidget::columnMatchesReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    if (mode.isEmpty()) {
        QProcessEnvironment zone;
        // The bubbles print their send time, so the child runs in a fixed time zone; otherwise the
        // picture would change with the machine's settings.
        zone.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction(),
                                                              QStringLiteral("-screen 0 1280x1600x24 -dpi 96"),
                                                              QStringLiteral("compare"), zone);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    // Both languages are compared, or rewritten, before the test fails, so one run names every
    // picture that differs.
    QStringList mismatches;
    const QList<QPair<QString, QString>> languages{{QStringLiteral("english"), QStringLiteral("en")},
                                                    {QStringLiteral("default"), QStringLiteral("fa")}};
    for (const auto &language : languages) {
        useLanguage(language.first);
        // A new window for each language, since the bubbles take their words and direction when
        // they are made.
        QWidget window;
        window.setObjectName(QStringLiteral("bubbleColumn"));
        window.setStyleSheet(QStringLiteral("QWidget#bubbleColumn { background: #dddddd; }"));
        LanguageManager::setLayoutDirection(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->setSpacing(0);
        const QList<Message> column = columnMessages(language.second == QLatin1String("en"));
        for (const Message &m : column) {
            // A reply is known by its id. The quoted message is the second of the column, which is
            // the one whose id the reply carries.
            const bool hasReply = !m.replyOnMessageId().isEmpty();
            auto *bubble = new ChatMessageWidget(m, m.userId() == kMe ? 0 : 1, hasReply, hasReply ? column.at(1) : Message(),
                                                 &window);
            // Set on every bubble, as the chat view would; the bubbles that show no name line
            // ignore it.
            bubble->setSenderName(QStringLiteral("Sara"));
            bubble->setReplySenderName(QStringLiteral("Sara"));
            bubble->setTime(1700000000000);
            layout->addWidget(bubble);
        }
        // The width is fixed and the height follows the content, so the picture shows all bubbles
        // without scrolling.
        window.resize(640, window.sizeHint().height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(iconsReady());
        // Work in the pool may still end in a repaint, so its results are delivered through the
        // event loop before the window is grabbed.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        const QString name = QStringLiteral("bubble-column-%1").arg(language.second);
        if (!ScreenshotReference::matches(window.grab().toImage(), references, name, mode == "update"))
            mismatches << name;
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                      .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

QTEST_MAIN(tst_ChatMessageWidget)
#include "tst_chatmessagewidget.moc"
