/*
 * Checks how a signed-in program names the user as sender, in the conversation list and in the
 * reply bar. Fake web services are filled with one two-member group before the program starts, so
 * its own requests fetch this data. The list service and the archive carry the same last message
 * under one id, which ties the row to the opened history. The first test opens the group's chat
 * and the second goes on working in it, so their order matters.
 */
#include "bubbles/ChatMessageWidget.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "composer/ReplyMessageWidget.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConversationTab.h"
#include "conversations/SidePanel.h"
#include "kit/LanguageManager.h"
#include "managers/Manager.h"
#include "model/entity/Members.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "shell/ContentPanel.h"
#include "shell/MessengerMainWindow.h"
#include "startup/KelvaniDesktopCore.h"
#include "support/SignedInDesktop.h"
#include "testserver/ChatArchiveTestService.h"
#include "testserver/ContactsTestService.h"
#include "testserver/ConversationListTestService.h"
#include "testserver/GroupsTestService.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QtTest>

#include <memory>

namespace {

// Upper limit for each polled wait; the QTRY macros go on as soon as their condition holds.
constexpr int kWaitMs = SignedInDesktop::WaitMs;

const QString kFriend = QStringLiteral("reza");
const QString kGroup = QStringLiteral("g_team");
const QString kMemberHost = QStringLiteral("chat.test");
const QString kRoomHost = QStringLiteral("rooms.chat.test");
const QString kLastId = QStringLiteral("team-02");
// Milliseconds since the epoch. The other archived message is dated back from this value, which
// keeps the user's own message the newest.
const qint64 kLastTime = 1700000100000;

// A room message as the conversation list carries it: from the room, the member's address
// as the nickname.
QString roomStanza(const QString &sender, const QString &id, const QString &text, qint64 time)
{
    return QStringLiteral("<message id=\"%1\" from=\"%2@%3/%4@%5\" type=\"groupchat\"><body>%6</body>"
                          "<body xml:lang=\"MAJOR_TYPE\">GROUP_CHAT</body><body xml:lang=\"MINOR_TYPE\">TEXT</body>"
                          "<body xml:lang=\"SEND_TIME_IN_GMT\">%7</body></message>")
            .arg(id, kGroup, kRoomHost, sender, kMemberHost, text, QString::number(time));
}

// The archive's form of a room message: the sender is a plain member address, not a room address
// with a nickname, and the time is a JSON number where the stanza has text. A double holds a
// millisecond time of this size exactly.
QJsonObject archiveItem(const QString &sender, const QString &id, const QString &text, qint64 time)
{
    return ChatArchiveTestService::item(sender + QLatin1Char('@') + kMemberHost, id, text,
                                        {{QStringLiteral("MAJOR_TYPE"), QStringLiteral("GROUP_CHAT")},
                                         {QStringLiteral("MINOR_TYPE"), QStringLiteral("TEXT")},
                                         {QStringLiteral("SEND_TIME_IN_GMT"), double(time)},
                                         {QStringLiteral("USER_ID"), sender}});
}

} // namespace

// The whole signed-in program in English against the test web API, with a group whose last
// message is the user's own: its row in the conversation list names the sender in the
// interface's language, also once the group's chat has been opened and the members'
// profiles (the user's among them) have come.
class tst_OwnSenderRow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase first, the tests in the order of their declaration, and
    // cleanupTestCase last.
    void initTestCase();
    void cleanupTestCase();
    void ownLastMessageNamesTheUserInEnglish();
    void replyToOwnMessageNamesTheUserInEnglish();

private:
    // Usable before the program starts, as it reads only the rig; the setup relies on this to fill
    // the services.
    QString user() const { return m_program.rig->service.issuedUsername(); }
    // Goes through the desktop object, so it must not be called once cleanupTestCase has reset
    // that.
    MessengerMainWindow *window() const { return m_program.desktop->mainWindow(); }
    ConversationTab *tab() const { return window()->sidePanel()->conversationTab(); }

    // Declared before the services, hence destroyed after them: they are built with pointers to
    // this rig's server and service.
    SignedInDesktop m_program;
    std::unique_ptr<ContactsTestService> m_contacts;
    std::unique_ptr<GroupsTestService> m_groups;
    std::unique_ptr<ConversationListTestService> m_conversations;
    std::unique_ptr<ChatArchiveTestService> m_archive;
};

void tst_OwnSenderRow::initTestCase()
{
    // Set before the start, so that the interface comes up in English and the row can be compared
    // with "You".
    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kEnglishWord);
    TestHttpServer *server = &m_program.rig->server;
    const WebApiTestService *service = &m_program.rig->service;
    m_contacts = std::make_unique<ContactsTestService>(server, service);
    m_contacts->addUser(user(), QStringLiteral("989120000000"), QStringLiteral("Sara"));
    m_contacts->addUser(kFriend, QStringLiteral("989120000002"), QStringLiteral("Reza"));
    m_groups = std::make_unique<GroupsTestService>(server, service);
    // The user's ADMIN role here agrees with MyRole in the group list below.
    m_groups->addGroup({{QStringLiteral("GroupJID"), kGroup},
                        {QStringLiteral("GroupName"), QStringLiteral("Team")},
                        {QStringLiteral("Members"),
                         QJsonArray{QJsonObject{{QStringLiteral("Username"), user()}, {QStringLiteral("Role"), QStringLiteral("ADMIN")}},
                                    QJsonObject{{QStringLiteral("Username"), kFriend}, {QStringLiteral("Role"), QStringLiteral("MEMBER")}}}},
                        {QStringLiteral("Username"), user()}});
    // The user's groups as "User List" names them.
    const QJsonObject team{{QStringLiteral("GroupJID"), kGroup},
                           {QStringLiteral("GroupName"), QStringLiteral("Team")},
                           {QStringLiteral("Description"), QString()},
                           {QStringLiteral("CreationDate"), QStringLiteral("1700000000")},
                           {QStringLiteral("MyRole"), QStringLiteral("ADMIN")}};
    server->setRoute("/GAPI/user/getlist/", ScriptedReply::json({{QStringLiteral("ResultCode"), 200},
                                                                 {QStringLiteral("ResultMessage"), QStringLiteral("OK")},
                                                                 {QStringLiteral("PrivateGroups"), QJsonArray{team}},
                                                                 {QStringLiteral("Channels"), QJsonArray()}}));
    m_archive = std::make_unique<ChatArchiveTestService>(server, service);
    // One minute before the user's message: 1700000100000 - 60000 = 1700000040000.
    m_archive->addGroupItem(kGroup, archiveItem(kFriend, QStringLiteral("team-01"), QStringLiteral("Lunch at one?"),
                                                kLastTime - 60000));
    // Id, text and time equal those of the list's LastMessage, so opening the chat brings no newer
    // message that would change the row.
    m_archive->addGroupItem(kGroup, archiveItem(user(), kLastId, QStringLiteral("Yes, see you there."), kLastTime));
    m_conversations = std::make_unique<ConversationListTestService>(server, service);
    m_conversations->putConversation({{QStringLiteral("Id"), kGroup},
                                      {QStringLiteral("Type"), QStringLiteral("GROUP")},
                                      {QStringLiteral("LastMessageId"), kLastId},
                                      {QStringLiteral("LastMessageTime"), QString::number(kLastTime)},
                                      {QStringLiteral("LastMessageState"), QStringLiteral("3")},
                                      {QStringLiteral("UnreadCount"), QStringLiteral("0")},
                                      {QStringLiteral("LastMessage"),
                                       roomStanza(user(), kLastId, QStringLiteral("Yes, see you there."), kLastTime)}});
    // Started only after the routes and services are in place, so the first requests already find
    // the group.
    QVERIFY(m_program.start());
    QTRY_VERIFY_WITH_TIMEOUT(window() && window()->isVisible(), kWaitMs);
    window()->resize(1000, 700);
}

void tst_OwnSenderRow::cleanupTestCase()
{
    // Ends the program while the server and services still exist; left to the members'
    // destruction, the services would go first.
    m_program.desktop.reset();
}

void tst_OwnSenderRow::ownLastMessageNamesTheUserInEnglish()
{
    const QString you = QCoreApplication::translate("ChatWidget", "_you");
    // translate() returns the key itself when it finds no translation. Without this check, a row
    // showing "_you" would pass the comparisons below.
    QCOMPARE(you, QStringLiteral("You"));
    ChatWidget *entry = nullptr;
    // The assignment is repeated at each poll, so entry holds the row as soon as the list has it.
    QTRY_VERIFY_WITH_TIMEOUT((entry = tab()->chatWidget(kGroup)) != nullptr, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(entry->isSenderShown(), kWaitMs);
    QCOMPARE(entry->senderText(), you);

    // The chat asks for the profile of each sender it shows, the user's own included, and
    // the row hears the answer too. What the row says once it has taken the answer in (the
    // answer dispatch was connected first, so it has) is what the user sees until the next
    // page comes.
    QStringList shownAtOwnProfile;
    // Declared after the list the lambda fills, so it is destroyed first and takes the connection
    // with it, also when a failed check returns early.
    QObject context;
    QObject::connect(m_program.desktop->core()->manager(), &CommandReceiver::commandResponse, &context,
                     [&](Command command, const QVariant &value) {
                         // For an answer of another type this gives a default Members, which the
                         // command check then discards.
                         const Members members = value.value<Members>();
                         if (command == CMD_GetMembersInfo && members.requesterId() == kGroup
                             && members.profiles().contains(user()))
                             shownAtOwnProfile << entry->senderText();
                     });
    // Selected only after the connection is made, so the profile answer this sets off cannot be
    // missed.
    tab()->selectChat(kGroup);
    QTRY_VERIFY_WITH_TIMEOUT(entry->hasChatWindow() && entry->chatWindow()->isVisible(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(entry->chatWindow()->history()->isMessageShown(kLastId), kWaitMs);
    // Makes sure the loop below has something to compare; over an empty list it would pass without
    // checking anything.
    QTRY_VERIFY_WITH_TIMEOUT(!shownAtOwnProfile.isEmpty(), kWaitMs);
    // Compared here and not in the lambda, where a failed QCOMPARE would leave only the lambda.
    // Each recorded text counts, so a wrong name shown briefly fails even if the row is right by
    // the end.
    for (const QString &shown : qAsConst(shownAtOwnProfile))
        QCOMPARE(shown, you);
    QCOMPARE(entry->senderText(), you);
    QVERIFY(entry->isSenderShown());
}

// Answering one's own message in the group just opened: the reply bar names its sender
// "You" in English too, as the chat knows the user from the members' profiles.
void tst_OwnSenderRow::replyToOwnMessageNamesTheUserInEnglish()
{
    // Takes the chat the previous test left open; run alone, this test stops at the check below.
    ChatWindow *chat = window()->contentPanel()->currentChatWindow();
    QVERIFY(chat && chat->conversationId() == kGroup && chat->history()->isMessageShown(kLastId));
    chat->replyMessage(chat->history()->messageWidget(kLastId)->getMessage());
    QTRY_VERIFY(chat->replyBar()->isVisible());
    // The reply bar's word is looked up in another translation context than the row's, so it needs
    // its own comparison with the literal "You" as well.
    QCOMPARE(chat->replyBar()->senderName(), QCoreApplication::translate("AvatarDownloader", "_you"));
    QCOMPARE(chat->replyBar()->senderName(), QStringLiteral("You"));
    chat->closeReply();
}

QTEST_MAIN(tst_OwnSenderRow)
#include "tst_ownsenderrow.moc"
