#include "bubbles/ChatMessageWidget.h"
#include "bubbles/ReplyMessageOutLine.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "chat/DeleteMessage.h"
#include "chat/MessageBoard.h"
#include "composer/CustomTextEdit.h"
#include "composer/MessageEditingWidget.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConversationTab.h"
#include "conversations/UnreadCountWidget.h"
#include "kit/CustomScrollArea.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "managers/Manager.h"
#include "managers/chats/ChatManager.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/control/DraftMessage.h"
#include "model/control/GroupControlMessages.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/MessageReply.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/ServerTime.h"
#include "support/DesktopOnServers.h"
#include "support/RecordedServices.h"
#include "support/SignedWebRequest.h"
#include "testserver/ChannelTestService.h"
#include "testserver/ChatArchiveTestService.h"
#include "testserver/ConversationFeed.h"
#include "testserver/ContactsTestService.h"
#include "testserver/ConversationListTestService.h"
#include "testserver/GroupsTestService.h"
#include "testserver/UserListTestService.h"

#include "BoardFixture.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Partners of their own, so that each test's chat starts empty.
const QString kEdits = QStringLiteral("dara");
const QString kPins = QStringLiteral("reza");
const QString kReplies = QStringLiteral("mina");
const QString kLagging = QStringLiteral("omid");
// A group's admin, and a member who leaves it; both sign their requests to the web API.
const QString kGroupAdmin = QStringLiteral("leila");
const QString kLeaver = QStringLiteral("nima");
const QString kAccountToken = QStringLiteral("token-of-a-partner");
const QSize kWindowSize(1000, 700);
constexpr int kWaitMs = DesktopOnServers::WaitMs;
// The chat server's record of what it routed, in the folder the test gives it.

} // namespace

// The whole program on the private chat server and the stack's own web services: its chat
// archive and conversation list fed from the chat server's record of what it routed. What
// the user did stays through a stalled chat server, a restart and a new sign-in (the
// device's data gone, as a logout leaves it): the archive and the list answer with it, and
// an archive page that comes after the change, knowing less, does not undo it.
class tst_SignInAgainFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void editAndDeletionOutlastTheArchive();
    void pinOutlastsTheList();
    void draftOutlastsANewSignIn();
    void notesToOneselfComeBack();
    void replyKeepsItsQuote_data();
    void replyKeepsItsQuote();
    void pinAndMuteOutlastALaggingList();
    void groupRowKeepsTheChatsLastEntry_data();
    void groupRowKeepsTheChatsLastEntry();

private:
    // The program quit and started again on its stored data.
    bool restart();
    // What a logout leaves (no data of the account) and the program started again.
    bool signInAgain();
    ChatWindow *openChat(const QString &partner) { return m_servers.openChat(partner); }
    // The partner's picture, once the open chat shows it; its id, empty when it did not show.
    QString partnerSendsPicture(ChatWindow *chat, const QString &partner);
    // Types the text into the composer and sends it.
    static void sendText(ChatWindow *chat, const QString &text);
    // The partner's text, once the open chat shows it; its id, empty when it did not show.
    QString partnerWrites(ChatWindow *chat, const QString &partner, const QString &text);
    // The user's text as the partner got it; its id, empty when it did not arrive.
    QString ownTextArrived(const QString &partner, const QString &text);
    // Selects the bubble alone and deletes it for the user.
    static void deleteForMe(ChatWindow *chat, const QString &id);
    // Opens the chat and waits for the page its archive answers; null when either did not
    // come.
    ChatWindow *openFromArchive(const QString &partner);
    int archivePages(const QString &partner) const;
    // Waits until the chat server's record holds a message with the text.
    bool serverRecorded(const QString &text) const;
    // Whether the chat shows its message of `id` edited to `text`.
    static bool showsEdited(ChatWindow *chat, const QString &id, const QString &text);

    DesktopOnServers m_servers;
    RecordedServices m_recorded{&m_servers.program.rig->server, &m_servers.program.rig->service};
    // The archive has not caught up with the chat server yet: it answers from what it held.
    bool m_archiveLags = false;
    // The conversation list has not caught up with the chat server either.
    bool m_listLags = false;
};

void tst_SignInAgainFlow::initTestCase()
{
    Globals::mainSettingsInstance()->setLanguage(QStringLiteral("english"));
    const WebApiTestService *service = &m_servers.program.rig->service;
    m_recorded.contacts->addUser(service->issuedUsername(), QStringLiteral("989120000001"), QStringLiteral("Sara"));
    int number = 2;
    for (const QString &partner : {kEdits, kPins, kReplies, kLagging, kGroupAdmin, kLeaver})
        m_recorded.contacts->addUser(partner, QStringLiteral("98912000000") + QString::number(number++), partner);
    m_servers.program.rig->service.addAccount(QStringLiteral("989120000101"), kGroupAdmin, kAccountToken, {});
    m_servers.program.rig->service.addAccount(QStringLiteral("989120000102"), kLeaver, kAccountToken, {});
    QVERIFY(m_recorded.recordInto(m_servers.rig));
    QString error;
    QVERIFY2(m_servers.startServers({kEdits, kPins, kReplies, kLagging, kGroupAdmin, kLeaver}, &error),
             qPrintable(error));
    m_recorded.startFeed(m_servers.rig);
    m_recorded.archive->setBeforeAnswer([this] {
        if (!m_archiveLags)
            m_recorded.feed->readOn();
    });
    m_recorded.conversations->setBeforeAnswer([this] {
        if (!m_listLags)
            m_recorded.feed->readOn();
    });
    // As the local stack wires them: a group's member list changed lists the group anew.
    m_recorded.groups->setNickname(kGroupAdmin, QStringLiteral("Leila"));
    m_recorded.groups->setNickname(kLeaver, QStringLiteral("Nima"));
    m_recorded.groups->setMembersChanged(
            [this](const QString &groupId, const QStringList &gone) { m_recorded.feed->groupChanged(groupId, gone); });
    QVERIFY2(m_servers.startProgram(kWindowSize, &error), qPrintable(error));
}

void tst_SignInAgainFlow::cleanupTestCase()
{
    m_servers.program.desktop.reset();
}

void tst_SignInAgainFlow::cleanup()
{
    m_archiveLags = false;
    m_listLags = false;
    m_servers.rig.resume();
}

void tst_SignInAgainFlow::init()
{
    if (m_servers.shownChat())
        QTest::keyClick(m_servers.window(), Qt::Key_Escape);
    QVERIFY(DesktopOnServers::activate(m_servers.window()));
}

bool tst_SignInAgainFlow::signInAgain()
{
    m_servers.onCoreThread([](Manager *manager) { manager->removeAllDbs(); });
    return restart();
}

bool tst_SignInAgainFlow::restart()
{
    m_servers.program.desktop.reset();
    QString error;
    if (!m_servers.startProgram(kWindowSize, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return true;
}

void tst_SignInAgainFlow::sendText(ChatWindow *chat, const QString &text)
{
    QTest::keyClicks(chat->composer()->input(), text);
    QTest::keyClick(chat->composer()->input(), Qt::Key_Return);
}

QString tst_SignInAgainFlow::partnerWrites(ChatWindow *chat, const QString &partner, const QString &text)
{
    const QString id = m_servers.peerSends(partner, text);
    return !id.isEmpty() && QTest::qWaitFor([&] { return chat->history()->messageWidget(id) != nullptr; }, kWaitMs) ? id
                                                                                                         : QString();
}

QString tst_SignInAgainFlow::partnerSendsPicture(ChatWindow *chat, const QString &partner)
{
    Message picture(MessageMajorType::SimpleChat, partner, QString(), QString());
    picture.setMinorType(MessageMinorType::File);
    QJsonObject file = picture.jsonObject();
    file.insert(QStringLiteral("FILE_TYPE"), messageFileTypeName(MessageFileType::Image));
    file.insert(QStringLiteral("FILE_NAME"), QStringLiteral("view.jpg"));
    picture.setJsonObject(file);
    picture.generateMessageId();
    picture.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
    return m_servers.peer(partner)->send(picture, m_servers.user())
                           && QTest::qWaitFor([&] { return chat->history()->messageWidget(picture.messageId()) != nullptr; },
                                              kWaitMs)
                   ? picture.messageId()
                   : QString();
}

QString tst_SignInAgainFlow::ownTextArrived(const QString &partner, const QString &text)
{
    QString id;
    (void)QTest::qWaitFor(
            [&] {
                for (const Message &message : m_servers.peer(partner)->arrivedOfMinorType(MessageMinorType::Text)) {
                    if (message.messageBody() == text)
                        id = message.messageId();
                }
                return !id.isEmpty();
            },
            kWaitMs);
    return id;
}

void tst_SignInAgainFlow::deleteForMe(ChatWindow *chat, const QString &id)
{
    chat->history()->board()->deselectAllMessage();
    QCOMPARE(BoardFixture::selectAlone(chat, id), 1);
    chat->deleteMessageSLOTForTitle();
    DeleteMessage::instance()->deleteButton()->click();
}

int tst_SignInAgainFlow::archivePages(const QString &partner) const
{
    int count = 0;
    for (const MessageReply &reply : m_servers.payloads<MessageReply>(CMD_ChatGetMessages))
        count += reply.conversationId() == partner && reply.fromArchive() ? 1 : 0;
    return count;
}

ChatWindow *tst_SignInAgainFlow::openFromArchive(const QString &partner)
{
    const int before = archivePages(partner);
    ChatWindow *chat = openChat(partner);
    return chat && QTest::qWaitFor([&] { return archivePages(partner) > before; }, kWaitMs) ? chat : nullptr;
}

bool tst_SignInAgainFlow::serverRecorded(const QString &text) const
{
    return QTest::qWaitFor(
            [&] {
                QFile record(m_recorded.recordPath());
                return record.open(QIODevice::ReadOnly) && record.readAll().contains(text.toUtf8());
            },
            kWaitMs);
}

bool tst_SignInAgainFlow::showsEdited(ChatWindow *chat, const QString &id, const QString &text)
{
    if (!QTest::qWaitFor([&] { return chat->history()->messageWidget(id) != nullptr; }, kWaitMs))
        return false;
    const Message shown = chat->history()->messageWidget(id)->getMessage();
    return shown.messageBody() == text && shown.condition() == MessageCondition::Edited;
}

// An edit of the user's own text and a deletion, for the user alone, of the partner's: the
// archive's page that answers the chat opened again after a stalled chat server, written
// before the archive caught up, knows neither, and the chat keeps both. A new sign-in brings
// the chat back from the archive edited and without the deleted message: the archive takes
// the edited id from the record's message id, and a deletion for oneself of the partner's
// message too.
void tst_SignInAgainFlow::editAndDeletionOutlastTheArchive()
{
    ChatWindow *chat = openChat(kEdits);
    QVERIFY(chat);
    const QString theirs = partnerWrites(chat, kEdits, QStringLiteral("yours to hide"));
    QVERIFY(!theirs.isEmpty());
    sendText(chat, QStringLiteral("first words"));
    const QString mine = ownTextArrived(kEdits, QStringLiteral("first words"));
    QVERIFY(!mine.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(chat->history()->messageWidget(mine), kWaitMs);
    // The archive is read up to here, then lags behind the chat server.
    QTest::keyClick(m_servers.window(), Qt::Key_Escape);
    chat = openFromArchive(kEdits);
    QVERIFY(chat);
    m_archiveLags = true;

    chat->editMessage(chat->history()->messageWidget(mine)->getMessage());
    chat->composer()->input()->clear();
    sendText(chat, QStringLiteral("edited words"));
    QTRY_COMPARE_WITH_TIMEOUT(chat->history()->messageWidget(mine)->getMessage().messageBody(), QStringLiteral("edited words"),
                              kWaitMs);
    deleteForMe(chat, theirs);
    QTRY_VERIFY_WITH_TIMEOUT(!chat->history()->messageWidget(theirs), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_servers.peer(kEdits)->arrivedOfMinorType(MessageMinorType::EditMessage).isEmpty(),
                             kWaitMs);
    QVERIFY(serverRecorded(QStringLiteral("MESSAGE_DELETED")));

    // A stalled chat server, and the chat opened again once it answers: the archive's page
    // comes after the change.
    QVERIFY(m_servers.rig.pause());
    QTest::keyClick(m_servers.window(), Qt::Key_Escape);
    QVERIFY(m_servers.rig.resume());
    chat = openFromArchive(kEdits);
    QVERIFY(chat);
    QVERIFY(showsEdited(chat, mine, QStringLiteral("edited words")));
    QVERIFY(!chat->history()->isMessageShown(theirs));

    m_archiveLags = false;
    QVERIFY(signInAgain());
    chat = openFromArchive(kEdits);
    QVERIFY(chat);
    QVERIFY(showsEdited(chat, mine, QStringLiteral("edited words")));
    QVERIFY(!chat->history()->isMessageShown(theirs));
}

// A pin made before the chat server stood still is the list's after a new sign-in: the
// stack's list keeps each owner's pins (the record sent to the account itself).
void tst_SignInAgainFlow::pinOutlastsTheList()
{
    QVERIFY(!m_servers.peerSends(kPins, QStringLiteral("pin me")).isEmpty());
    ChatWidget *row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = m_servers.tab()->chatWidget(kPins)) != nullptr, kWaitMs);
    QVERIFY(!row->isPinned());
    row->pinUnpinTriggerd();
    QVERIFY(row->isPinned());
    QVERIFY(serverRecorded(QStringLiteral("UPDATE_CONVERSATION_PIN_STATUS")));
    QVERIFY(m_servers.rig.pause());
    QVERIFY(m_servers.rig.resume());
    QVERIFY(signInAgain());
    QTRY_VERIFY_WITH_TIMEOUT((row = m_servers.tab()->chatWidget(kPins)) != nullptr, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(row->isPinned(), kWaitMs);
    QVERIFY(row->isPinIconShown());
}

// A draft left in a chat is the user's on every device: after a new sign-in (nothing of the
// account left here) the list the chat server's record feeds brings it back to the chat's row
// and, the chat opened, to its composer. The stack used to drop the draft record with the
// account's other records to itself.
void tst_SignInAgainFlow::draftOutlastsANewSignIn()
{
    const QString typed = QStringLiteral("a draft for another device");
    // A draft is kept for a conversation the list holds.
    QVERIFY(!m_servers.peerSends(kPins, QStringLiteral("write back later")).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(m_servers.tab()->chatWidget(kPins) != nullptr, kWaitMs);
    ChatWindow *chat = openChat(kPins);
    QVERIFY(chat);
    QTest::keyClicks(chat->composer()->input(), typed);
    // Leaving the chat hands its text to the core as the draft.
    QTest::keyClick(m_servers.window(), Qt::Key_Escape);
    QVERIFY(serverRecorded(QStringLiteral("DRAFT_MESSAGE")));
    QVERIFY(signInAgain());
    ChatWidget *row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = m_servers.tab()->chatWidget(kPins)) != nullptr, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(row->chatWidgetData().conversation().toDraftMessage().draftMessage(), typed, kWaitMs);
    chat = openChat(kPins);
    QVERIFY(chat);
    QTRY_COMPARE_WITH_TIMEOUT(chat->composer()->input()->toPlainText(), typed, kWaitMs);
}

// A note to oneself (the drawer's cloud, the chat with the user's own account) comes back
// after a new sign-in like any chat: its row, named "You" in English, and its history from
// the archive. The account's clock probe, which the chat server routes to the account too,
// makes no such row.
void tst_SignInAgainFlow::notesToOneselfComeBack()
{
    ChatWindow *chat = openChat(m_servers.user());
    QVERIFY(chat);
    sendText(chat, QStringLiteral("note to self"));
    QTRY_VERIFY_WITH_TIMEOUT(chat->history()->shownMessageCount() == 1, kWaitMs);
    // The chat server's record holds it once routed.
    const auto newestNote = [this] {
        m_recorded.feed->readOn();
        return m_recorded.archive->newestChatItem(m_servers.user(), m_servers.user()).value(QStringLiteral("I")).toString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!newestNote().isEmpty(), kWaitMs);
    const QString note = newestNote();
    // A note to oneself is read as it is written: stored seen, as it was shown, so that the
    // chat opened again shows it so too (it used to be stored sent).
    const auto storedState = [this] {
        int state = MessageState::None;
        m_servers.onCoreThread([&](Manager *manager) {
            Message last;
            if (manager->chatManager()->lastMessage(m_servers.user(), last))
                state = last.state();
        });
        return state;
    };
    QTRY_COMPARE_WITH_TIMEOUT(storedState(), int(MessageState::Seen), kWaitMs);
    QVERIFY(m_servers.rig.pause());
    QVERIFY(m_servers.rig.resume());
    QVERIFY(signInAgain());
    ChatWidget *row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = m_servers.tab()->chatWidget(m_servers.user())) != nullptr, kWaitMs);
    QCOMPARE(row->titleText(), QStringLiteral("You"));
    chat = openChat(m_servers.user());
    QVERIFY(chat);
    QTRY_VERIFY_WITH_TIMEOUT(chat->history()->messageWidget(note), kWaitMs);
    QCOMPARE(chat->history()->messageWidget(note)->getMessage().messageBody(), QStringLiteral("note to self"));
}

void tst_SignInAgainFlow::replyKeepsItsQuote_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("between");
    QTest::addColumn<QString>("summary");
    QTest::newRow("a text") << QStringLiteral("answer me") << QStringLiteral("the answer") << 0
                            << QStringLiteral("answer me");
    // A picture has no text of its own: its quote names its kind.
    QTest::newRow("a picture") << QString() << QStringLiteral("nice view") << 0 << QStringLiteral("Image");
    // A page of the partner's texts between them: the archive's newest page holds the reply,
    // an older one the picture.
    QTest::newRow("a picture on an older page")
            << QString() << QStringLiteral("nice view, long ago") << int(ChatManager::PageSize) << QStringLiteral("Image");
}

// A reply to the partner's message, a text or a picture, shows its quote after a new
// sign-in, when the chat comes from the archive alone: at once when the quoted message is
// on the reply's page, and once the older page that holds it comes when it is not, the
// quote standing with a neutral line, never blank, until then.
void tst_SignInAgainFlow::replyKeepsItsQuote()
{
    QFETCH(QString, text);
    QFETCH(QString, answer);
    QFETCH(int, between);
    QFETCH(QString, summary);
    ChatWindow *chat = openChat(kReplies);
    QVERIFY(chat);
    const QString theirs =
            text.isEmpty() ? partnerSendsPicture(chat, kReplies) : partnerWrites(chat, kReplies, text);
    QVERIFY(!theirs.isEmpty());
    for (int i = 0; i < between; ++i)
        QVERIFY(!partnerWrites(chat, kReplies, QStringLiteral("between %1").arg(i)).isEmpty());
    chat->replyMessage(chat->history()->messageWidget(theirs)->getMessage());
    sendText(chat, answer);
    const QString reply = ownTextArrived(kReplies, answer);
    QVERIFY(!reply.isEmpty());
    QVERIFY(m_servers.rig.pause());
    QVERIFY(m_servers.rig.resume());
    QVERIFY(signInAgain());
    chat = openFromArchive(kReplies);
    QVERIFY(chat);
    QTRY_VERIFY_WITH_TIMEOUT(chat->history()->messageWidget(reply), kWaitMs);
    const auto quote = [&] { return chat->history()->messageWidget(reply)->replyQuote(); };
    QVERIFY(quote());
    QCOMPARE(quote()->quotedId(), theirs);
    QVERIFY(!quote()->summary().trimmed().isEmpty());
    // Scrolled up as far as the chat goes, as a reader looking for the quoted message would.
    QScrollBar *bar = chat->history()->scrollArea()->verticalScrollBar();
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         bar->setValue(bar->minimum());
                         return quote()->summary().contains(summary);
                     },
                     kWaitMs),
             qPrintable(quote()->summary()));
    QCOMPARE(quote()->quotedId(), theirs);
}

// The user's pin and mute against a list that lags behind the chat server: its answer to
// the update the restarted program asks for still holds the chat as it was before both
// (unpinned, unmuted), though changed since (an unread count of its own). The row takes
// the count and keeps the pin and the mute. Once the list caught up, both are the list's
// too and stay through the next restart.
void tst_SignInAgainFlow::pinAndMuteOutlastALaggingList()
{
    // On its stored data, so that no list the earlier sign-in asked for is still being
    // taken when the partner's first text arrives.
    QVERIFY(restart());
    QVERIFY(!m_servers.peerSends(kLagging, QStringLiteral("pin me and mute me")).isEmpty());
    ChatWidget *row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = m_servers.tab()->chatWidget(kLagging)) != nullptr, kWaitMs);
    QJsonObject unchanged;
    const auto listed = [&] {
        m_recorded.feed->readOn();
        unchanged = m_recorded.conversations->conversation(kLagging, m_servers.user());
        return !unchanged.isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(listed(), kWaitMs);
    row->pinUnpinTriggerd();
    m_servers.onCoreThread([](Manager *manager) {
        manager->processCommand(CMD_MuteConversation, QVariant::fromValue(ConversationMuteStatusUpdate::madeNow(
                                                              ConversationType::User, kLagging, true)));
    });
    QTRY_VERIFY_WITH_TIMEOUT(row->unreadBadge()->isMuted(), kWaitMs);
    QVERIFY(row->isPinned());

    // Neither the list nor the archive reads the chat server's record on: the list
    // answers from the entry it held, changed once more.
    m_listLags = true;
    m_archiveLags = true;
    const int laggingCount = 4;
    unchanged.insert(QStringLiteral("UnreadCount"), QString::number(laggingCount));
    m_recorded.conversations->putConversation(unchanged, m_servers.user());
    QVERIFY(restart());
    QTRY_VERIFY_WITH_TIMEOUT((row = m_servers.tab()->chatWidget(kLagging)) != nullptr, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(row->unreadBadge()->count(), laggingCount, kWaitMs);
    QVERIFY(row->isPinned());
    QVERIFY(row->unreadBadge()->isMuted());

    m_listLags = false;
    m_archiveLags = false;
    const auto listedOn = [this](const QString &key) {
        m_recorded.feed->readOn();
        return m_recorded.conversations->conversation(kLagging, m_servers.user()).value(key).toString() == QStringLiteral("1");
    };
    QTRY_VERIFY_WITH_TIMEOUT(listedOn(QStringLiteral("Pinned")) && listedOn(QStringLiteral("Mute")), kWaitMs);
    QVERIFY(restart());
    QTRY_VERIFY_WITH_TIMEOUT((row = m_servers.tab()->chatWidget(kLagging)) != nullptr, kWaitMs);
    QVERIFY(row->isPinned());
    QVERIFY(row->unreadBadge()->isMuted());
}

void tst_SignInAgainFlow::groupRowKeepsTheChatsLastEntry_data()
{
    QTest::addColumn<bool>("lags");
    // The stack's list keeps the leaver's own notice, as the service does.
    QTest::newRow("the list up to date") << false;
    QTest::newRow("the list behind the chat") << true;
}

// A group's chat ends with an admin's rename and a member's leave (the leaver's client
// tells the room once the service took the leave): the row shows that last entry, the
// leaver by name, and after each of two restarts still shows it, its text and time, also
// when the list's record of the group, which the restarted program asks for, knows only an
// older last message (it was listed anew for the leave before it read the notices).
void tst_SignInAgainFlow::groupRowKeepsTheChatsLastEntry()
{
    QFETCH(bool, lags);
    const QString jid = QStringLiteral("pri_%1_%2").arg(kGroupAdmin).arg(QDateTime::currentMSecsSinceEpoch());
    const auto member = [](const QString &username, const QString &role) {
        return QJsonObject{{QStringLiteral("Username"), username}, {QStringLiteral("Role"), role}};
    };
    m_recorded.groups->addGroup({{QStringLiteral("GroupJID"), jid},
                        {QStringLiteral("GroupName"), QStringLiteral("Trip")},
                        {QStringLiteral("Description"), QString()},
                        {QStringLiteral("GroupAvatarURL"), QString()},
                        {QStringLiteral("GroupAvatarThumbnailURL"), QString()},
                        {QStringLiteral("Members"), QJsonArray{member(kGroupAdmin, QStringLiteral("ADMIN")),
                                                               member(m_servers.user(), QStringLiteral("MEMBER")),
                                                               member(kLeaver, QStringLiteral("MEMBER"))}}});
    // The program takes the group from the user list of its next start.
    QVERIFY(restart());
    ChatWidget *row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = m_servers.tab()->chatWidget(jid)) != nullptr, kWaitMs);
    const QString room = jid + QLatin1Char('@') + m_servers.rig.roomHost();
    for (const QString &partner : {kGroupAdmin, kLeaver}) {
        m_servers.peer(partner)->client.setRoom(jid);
        QTRY_VERIFY_WITH_TIMEOUT(m_servers.peer(partner)->client.joinedRoomJids().contains(room), kWaitMs);
    }
    const auto tellRoom = [&](const QString &partner, Message message) {
        message.setUserId(partner);
        message.generateMessageId();
        message.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
        return m_servers.peer(partner)->send(message, jid);
    };
    const QString before = QStringLiteral("before the notices");
    QVERIFY(tellRoom(kGroupAdmin, Message(MessageMajorType::GroupChat, jid, kGroupAdmin, before)));
    QTRY_COMPARE_WITH_TIMEOUT((row = m_servers.tab()->chatWidget(jid))->lastMessageText(), before, kWaitMs);
    QVERIFY(serverRecorded(before));
    m_recorded.feed->readOn();
    m_listLags = lags;
    m_archiveLags = lags;

    const QString base = m_servers.program.rig->server.baseUrl();
    QNetworkAccessManager network;
    const SignedWebRequest admin(&network, base, kGroupAdmin, kAccountToken);
    QCOMPARE(admin.resultCode("GAPI/privatechat/changegroupdata/",
                              {{QStringLiteral("GroupJID"), jid}, {QStringLiteral("GroupName"), QStringLiteral("Trip again")}},
                              kWaitMs),
             200);
    GroupMetaDataChangedMessage renamed;
    renamed.setJid(jid);
    renamed.setSecondaryUserId(kGroupAdmin);
    Message renameNotice;
    renameNotice.setContent(renamed);
    QVERIFY(tellRoom(kGroupAdmin, renameNotice));
    const SignedWebRequest leaver(&network, base, kLeaver, kAccountToken);
    QCOMPARE(leaver.resultCode("GAPI/privatechat/leave/", {{QStringLiteral("GroupJID"), jid}}, kWaitMs), 200);
    GroupLeaveMessage left;
    left.setJid(jid);
    left.setSecondaryUserId(kLeaver);
    Message leaveNotice;
    leaveNotice.setContent(left);
    QVERIFY(tellRoom(kLeaver, leaveNotice));
    QTRY_VERIFY_WITH_TIMEOUT((row = m_servers.tab()->chatWidget(jid))->lastMessageText().contains(QStringLiteral("Nima")),
                             kWaitMs);
    const QString last = row->lastMessageText();
    const QString time = row->timeText();
    QVERIFY(serverRecorded(leaveNotice.messageId()));

    const auto updatesAsked = [this] {
        int count = 0;
        for (const RecordedRequest &request : m_servers.program.rig->server.requests())
            count += request.path.endsWith("/Updates/") ? 1 : 0;
        return count;
    };
    for (int run = 1; run <= 2; ++run) {
        const int asked = updatesAsked();
        QVERIFY(restart());
        QTRY_VERIFY_WITH_TIMEOUT(updatesAsked() > asked, kWaitMs);
        // The answer reaches the core, then the window: nothing more may happen then.
        m_servers.onCoreThread([](Manager *) {});
        QTest::qWait(500);
        m_servers.onCoreThread([](Manager *) {});
        row = m_servers.tab()->chatWidget(jid);
        QVERIFY(row);
        QVERIFY2(row->lastMessageText() == last, qPrintable(QStringLiteral("run %1: %2").arg(run).arg(row->lastMessageText())));
        QCOMPARE(row->timeText(), time);
    }
}

QTEST_MAIN(tst_SignInAgainFlow)
#include "tst_signinagainflow.moc"
