#include "managers/Manager.h"
#include "files/FileManager.h"
#include "managers/bots/BotManager.h"
#include "managers/channels/ChannelManager.h"
#include "managers/chats/ChatManager.h"
#include "managers/contacts/ContactManager.h"
#include "managers/conversations/ConversationManager.h"
#include "managers/groups/GroupManager.h"
#include "managers/landing/LandingManager.h"
#include "managers/likes/LikeManager.h"
#include "managers/messaging/XMPPManager.h"
#include "managers/views/ViewManager.h"
#include "model/command/CommandMetaTypes.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/conversation/UISetting.h"
#include "model/entity/ChannelInfo.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/MessageStateChange.h"
#include "model/conversation/SelectiveConversationFilterResult.h"
#include "model/entity/ChannelLookup.h"
#include "model/entity/GroupLookup.h"
#include "model/entity/LastSeen.h"
#include "model/entity/UserLookup.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessagePair.h"
#include "model/message/MessageMetaTypes.h"
#include "model/sticker/StickerGroup.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/ServerTime.h"
#include "runtime/SettingsStore.h"
#include "support/StoreSeeds.h"
#include "webapi/ApiProcedure.h"
#include "webapi/ApiResultCode.h"
#include "webapi/WebApiMetaTypes.h"
#include "xmpp/PrivacyManagement.h"

#include <QtTest>

#include <memory>

namespace {

using Owner = Manager::CommandOwner;

// The routing of the command bus as the interface relies on it, written out value by value
// rather than derived from the code under test.
QHash<int, Owner> expectedOwners()
{
    QHash<int, Owner> owners;
    const auto put = [&owners](Owner owner, std::initializer_list<int> values) {
        for (int value : values)
            owners.insert(value, owner);
    };
    put(Owner::Contacts, {0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 17, 18});
    put(Owner::Chats, {19, 133, 134});
    put(Owner::Channels, {20, 21, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 34, 38, 39, 40, 41});
    put(Owner::Conversations, {61, 93, 94, 96, 100, 102, 129});
    put(Owner::Groups, {63, 65, 76, 77});
    put(Owner::Stickers, {79, 80, 81, 84, 85, 87, 88});
    put(Owner::Bots, {103, 104, 108, 109});
    put(Owner::Landing, {135, 136});
    put(Owner::Self, {9, 13, 14, 15, 35, 44, 45, 46, 50, 51, 52, 58, 59, 60, 62, 67, 68, 69, 70, 71, 72, 73,
                      75, 111, 112, 113, 114, 115, 122, 124, 125, 126, 128, 130, 138});
    return owners;
}

struct Answer {
    int command;
    QVariant payload;
};

// The answers about messages (added, stored with their pair, state changed, deleted), in
// order; the conversation list's own answers are left out.
QList<int> messageAnswersOf(const QSignalSpy &answers)
{
    static const QList<int> aboutMessages{CMD_MessageAdded, CMD_MessagePairAdded, CMD_MessageStateChanged,
                                          CMD_DeleteMessage};
    QList<int> commands;
    for (const QList<QVariant> &answer : answers) {
        if (aboutMessages.contains(answer.at(0).value<Command>()))
            commands << answer.at(0).value<Command>();
    }
    return commands;
}

// A message of the given types in the chat `chatId`, written by `author`, with an id of its
// own (the managers' databases live on from test to test).
Message typed(int majorType, int minorType, const QString &author, const QString &chatId)
{
    static int made = 0;
    Message message(majorType, author, chatId, QStringLiteral("hello"));
    message.setMinorType(minorType);
    message.setMessageId(QStringLiteral("m%1").arg(++made));
    message.setSendTimeInGmt(1000);
    return message;
}

// The managers a loaded central manager owns, by the name the loading order uses.
const char *const kChainOrder[] = {"Contact", "Chat", "XMPP", "Group", "Channel",
                                   "View", "Like", "Conversation", "Bot"};

} // namespace

class tst_Manager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Before the tests that keep a manager for the whole run: these need the databases.
    void incomingMessagesReachTheirManager_data();
    void incomingMessagesReachTheirManager();
    void outgoingMessagesAreShownByTheirManager_data();
    void outgoingMessagesAreShownByTheirManager();
    void acknowledgementsAndFailuresChangeTheState_data();
    void acknowledgementsAndFailuresChangeTheState();
    void ownDeletionIsShownBeforeTheServerHasIt();
    void ownRemovalIsTheGroupsNewestEntry();
    void loadingChainRunsOnceInOrder();
    void commandsBeforeLoadingAreHeldUntilLoaded();
    void everyCommandValueReachesItsOwner_data();
    void everyCommandValueReachesItsOwner();
    void preferencesAreSavedOnRequest_data();
    void preferencesAreSavedOnRequest();
    void logoutCutsTheInterfaceOffAndAsksForTheWipe();
    void failureCodesBecomeAnswers_data();
    void failureCodesBecomeAnswers();
    void repliesAndOutcomesReachEveryManager();
    void initialisationAsksForCredentialsAndReportsState();
    void fileStoreFollowsTheManagers();
    void serverResetRunsEachManagerOnce();
    void channelPostGoesThroughTheWebApiAndIsStoredSeen();
    void likesAndViewsCommandsReachTheirManagers();
    void stickerLookupsAreAnsweredFirst_data();
    void stickerLookupsAreAnsweredFirst();
    void lookupsGoWhereTheirKindSays_data();
    void lookupsGoWhereTheirKindSays();
    void blockConfirmationAnswersTheLastRequest();
    void lastSeenIsDatedOnTheServerClock();
    void sessionEndingCodesStopTheChatConnection_data();
    void sessionEndingCodesStopTheChatConnection();

private:
    std::unique_ptr<Manager> loadedManager();
};

void tst_Manager::initTestCase()
{
    registerCommandMetaTypes();
    registerConversationMetaTypes();
    registerWebApiMetaTypes();
    registerMessageMetaTypes();
    qRegisterMetaType<QXmppClient::State>("QXmppClient::State");
}

std::unique_ptr<Manager> tst_Manager::loadedManager()
{
    auto manager = std::make_unique<Manager>();
    QSignalSpy loaded(manager.get(), &AbstractManager::loadingFinished);
    manager->startLoading();
    if (!loaded.wait(5000))
        return nullptr;
    return manager;
}

// The managers load one after another, each in its own turn of the event loop, in the order the
// later ones depend on; the chain ends in exactly one loadingFinished, and asking again does nothing.
void tst_Manager::loadingChainRunsOnceInOrder()
{
    Manager manager;
    QSignalSpy loaded(&manager, &AbstractManager::loadingFinished);
    manager.startLoading();

    const QList<AbstractManager *> managers{
            manager.findChild<ContactManager *>(), manager.findChild<ChatManager *>(),
            manager.findChild<XMPPManager *>(), manager.findChild<GroupManager *>(),
            manager.findChild<ChannelManager *>(), manager.findChild<ViewManager *>(),
            manager.findChild<LikeManager *>(), manager.findChild<ConversationManager *>(),
            manager.findChild<BotManager *>()};
    QVERIFY(!managers.contains(nullptr));
    QVERIFY(manager.findChild<LandingManager *>());
    QStringList order;
    for (int i = 0; i < managers.size(); ++i) {
        connect(managers.at(i), &AbstractManager::loadingFinished, this,
                [&order, i] { order << QString::fromLatin1(kChainOrder[i]); });
    }
    // The first manager has already finished inside startLoading, so the spies above missed it.
    order << QStringLiteral("Contact");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 0);

    // The chain may have ended inside that turn already (a store with nothing new to write).
    QVERIFY(loaded.count() == 1 || loaded.wait(5000));
    QStringList expected;
    for (const char *name : kChainOrder)
        expected << QString::fromLatin1(name);
    QCOMPARE(order, expected);
    QCOMPARE(loaded.count(), 1);
    QVERIFY(manager.isLoaded());

    manager.startLoading();
    QTest::qWait(50);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(manager.findChildren<AbstractManager *>(QString(), Qt::FindDirectChildrenOnly).size(), 10);
}

// A command the interface sends while the managers are still missing or loading is neither lost nor
// routed to a manager that does not exist: it runs once loading has ended.
void tst_Manager::commandsBeforeLoadingAreHeldUntilLoaded()
{
    Manager manager;
    QSignalSpy answers(&manager, &CommandReceiver::commandResponse);
    QSignalSpy loaded(&manager, &AbstractManager::loadingFinished);
    manager.processCommand(CMD_ShowMarket, QVariant());
    manager.processCommand(CMD_SendSeen, QStringLiteral("u1"));
    QCOMPARE(answers.count(), 0);

    manager.startLoading();
    manager.processCommand(CMD_ReSyncContacts, QVariant());
    QCOMPARE(answers.count(), 0);
    QVERIFY(loaded.wait(5000));
    QCOMPARE(answers.count(), 2);
    QCOMPARE(answers.at(0).at(0).value<Command>(), CMD_ShowMarket);
    QCOMPARE(answers.at(1).at(0).value<Command>(), CMD_ReSyncContacts);
}

void tst_Manager::everyCommandValueReachesItsOwner_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("owner");
    QTest::addColumn<QVariantList>("answers");
    const QHash<int, Owner> owners = expectedOwners();
    // Answers the central manager gives in the same call; the payload of every row is of the wrong
    // type, which must still be processed as an empty record.
    const QHash<int, QVariantList> immediate{
            {CMD_ReSyncContacts, {int(CMD_ReSyncContacts), true}},
            {CMD_GetMyProfile, {int(CMD_GetMyProfile), QVariant::fromValue(Contact())}},
            // The contacts reach the interface through the conversation list, which sets their mute flags.
            {CMD_GetContacts, {int(CMD_GetContacts), QVariant::fromValue(QHash<QString, Contact>())}},
            {CMD_RemoveSimpleChat, {int(CMD_RemoveSimpleChat), 42}},
            // Membership changes are answered by the group manager when their results arrive.
            {CMD_Getsetting, {int(CMD_Getsetting), QVariant()}},
            {CMD_ShowMarket, {int(CMD_ShowMarket), QVariant()}},
            {CMD_StickerUninstall, {int(CMD_StickerUninstall), QStringLiteral("42")}},
            {CMD_InstalledStickers, {int(CMD_InstalledStickers), QVariant::fromValue(QList<StickerGroup>())}},
    };
    for (int value = -1; value <= CommandLast + 2; ++value) {
        const QByteArray name = QByteArray::number(value) + ' '
                + QMetaEnum::fromType<Owner>().valueToKey(int(owners.value(value, Owner::Dropped)));
        QTest::newRow(name.constData()) << value << int(owners.value(value, Owner::Dropped))
                                        << immediate.value(value);
    }
    QTest::newRow("far above the last value") << 1000 << int(Owner::Dropped) << QVariantList();
}

// One walk over every command value: who owns it, and the answer the central manager gives at once.
// Values that name nothing or lie above 138 are dropped without an answer.
void tst_Manager::everyCommandValueReachesItsOwner()
{
    QFETCH(int, command);
    QFETCH(int, owner);
    QFETCH(QVariantList, answers);
    QCOMPARE(int(Manager::ownerOf(command)), owner);

    static std::unique_ptr<Manager> manager = loadedManager();
    QVERIFY(manager);
    Globals::setUserName(QStringLiteral("user"));
    Globals::setHashMethod(QStringLiteral("SHA256"));
    Globals::setToken(QStringLiteral("token"));
    QSignalSpy answered(manager.get(), &CommandReceiver::commandResponse);
    manager->processCommand(static_cast<Command>(command), 42);
    QCoreApplication::processEvents();

    if (answers.isEmpty()) {
        QCOMPARE(answered.count(), 0);
        return;
    }
    QCOMPARE(answered.count(), 1);
    QCOMPARE(int(answered.first().at(0).value<Command>()), answers.at(0).toInt());
    const QVariant payload = answered.first().at(1).value<QVariant>();
    if (command == CMD_Getsetting) {
        const UISetting setting = payload.value<UISetting>();
        QCOMPARE(setting.userName(), QStringLiteral("user"));
        QCOMPARE(setting.hashMethod(), QStringLiteral("SHA256"));
        QCOMPARE(setting.token(), QStringLiteral("token"));
    } else if (payload.userType() == qMetaTypeId<QHash<QString, Contact>>()) {
        using Contacts = QHash<QString, Contact>;
        QCOMPARE(payload.value<Contacts>().size(), answers.at(1).value<Contacts>().size());
    } else if (payload.userType() == qMetaTypeId<QList<StickerGroup>>()) {
        QCOMPARE(payload.value<QList<StickerGroup>>().size(), answers.at(1).value<QList<StickerGroup>>().size());
    } else if (payload.canConvert<Contact>()) {
        // Records compare by their member id.
        QCOMPARE(payload.value<Contact>().memberID(), answers.at(1).value<Contact>().memberID());
    } else {
        QCOMPARE(payload, answers.at(1));
    }
}

void tst_Manager::preferencesAreSavedOnRequest_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("language");
    QTest::newRow("managers loaded") << true << "english";
    QTest::newRow("before loading, as during the sign-in") << false << "before-loading";
}

// The interface changes the shared preferences in place; the save command is what makes them survive
// a restart, under the record's own key. It needs no manager, so the sign-in's choices are stored at
// once, before anything loads, and a run that ends there keeps them.
void tst_Manager::preferencesAreSavedOnRequest()
{
    QFETCH(bool, loaded);
    QFETCH(QString, language);
    auto manager = loaded ? loadedManager() : std::make_unique<Manager>();
    QVERIFY(manager);
    Globals::mainSettingsInstance()->setLanguage(language);
    manager->processCommand(CMD_SaveSetting, QVariant());
    SettingsStore::deleteInstance();
    QJsonObject stored;
    QVERIFY(SettingsStore::instance()->loadMainSettings(stored));
    MainSettings readBack;
    QVERIFY(readBack.fromDBJson(stored));
    QCOMPARE(readBack.language(), language);
    Globals::mainSettingsInstance()->clear();
}

// After the user confirmed logout the interface gets no further answer, the managers' databases go,
// and the web API is asked to wipe the settings and restart.
void tst_Manager::logoutCutsTheInterfaceOffAndAsksForTheWipe()
{
    auto manager = loadedManager();
    QVERIFY(manager);
    QSignalSpy answers(manager.get(), &CommandReceiver::commandResponse);
    QSignalSpy loggedOut(manager.get(), &Manager::logOut);
    const QString chats = DataBase::databasePath(QStringLiteral("chatManagerDB"), true);
    QVERIFY(QFileInfo::exists(chats));

    // By the time the web API is asked to wipe and restart, every manager's database is gone
    // (the process-wide sticker store keeps an empty one open) but the bot manager's, which
    // logout leaves alone.
    const QStringList removed{"chatManagerDB", "xmppManagerDBname", "contactsDB", "groupsDatabase",
                              "channelDataBase", "viewManagerDB", "likeManagerDB", "fileManagerDataBase"};
    const QString bots = DataBase::databasePath(QStringLiteral("_botManager"), true);
    const bool botsBefore = QFileInfo::exists(bots);
    QStringList leftAtSignal;
    connect(manager.get(), &Manager::logOut, this, [&] {
        for (const QString &name : removed) {
            if (QFileInfo::exists(DataBase::databasePath(name, true)))
                leftAtSignal << name;
        }
    });

    manager->processCommand(CMD_Logout, QVariant());
    manager->processCommand(CMD_ShowMarket, QVariant());
    QCOMPARE(loggedOut.count(), 1);
    QCOMPARE(answers.count(), 0);
    QVERIFY(!QFileInfo::exists(chats));
    QCOMPARE(leftAtSignal.join(QLatin1Char(',')), QString());
    QCOMPARE(QFileInfo::exists(bots), botsBefore);
}

void tst_Manager::failureCodesBecomeAnswers_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<int>>("answers");
    QTest::newRow("success: nothing") << 200 << QList<int>{};
    QTest::newRow("deactivated user: logout, then the error") << 311 << QList<int>{CMD_Logout, CMD_ApiError};
    QTest::newRow("client too old: forced update, then the error") << 315
                                                                    << QList<int>{CMD_ForceUpdate, CMD_ApiError};
    QTest::newRow("any other failure: the error") << 100 << QList<int>{CMD_ApiError};
}

// The interface learns of every failed procedure, and of the two that end the session first.
void tst_Manager::failureCodesBecomeAnswers()
{
    QFETCH(int, code);
    QFETCH(QList<int>, answers);
    auto manager = loadedManager();
    QVERIFY(manager);
    QSignalSpy answered(manager.get(), &CommandReceiver::commandResponse);
    manager->result(ApiProcedure::Salam, code);
    QList<int> seen;
    for (const QList<QVariant> &answer : answered)
        seen << answer.at(0).value<Command>();
    QCOMPARE(seen, answers);
    if (!answers.isEmpty())
        QCOMPARE(answered.last().at(1).value<QVariant>().toInt(), code);
}

// Replies are broadcast: every successful reply and every outcome leaves through the signals every
// manager is connected to.
void tst_Manager::repliesAndOutcomesReachEveryManager()
{
    auto manager = loadedManager();
    QVERIFY(manager);
    QSignalSpy replies(manager.get(), &Manager::replyReceived);
    QSignalSpy outcomes(manager.get(), &Manager::apiResult);
    manager->replyReport(ApiProcedure::UserProfile, QJsonObject{{QStringLiteral("Nickname"), QStringLiteral("n")}});
    manager->result(ApiProcedure::UserProfile, 200);
    QCOMPARE(replies.count(), 1);
    QCOMPARE(replies.first().at(0).value<ApiProcedure::Type>(), ApiProcedure::UserProfile);
    QCOMPARE(outcomes.count(), 1);
    QCOMPARE(outcomes.first().at(1).toInt(), 200);
}

// Initialisation without a stored chat server asks for credentials and tells the interface the
// connection state at once, even if it never changes afterwards; it also asks for the own
// profile, for the conversation list (none is stored yet) and the user's groups, and reads the
// server's copy of the address book.
void tst_Manager::initialisationAsksForCredentialsAndReportsState()
{
    auto manager = loadedManager();
    QVERIFY(manager);
    QSignalSpy started(manager.get(), &AbstractManager::start);
    QSignalSpy answers(manager.get(), &CommandReceiver::commandResponse);
    manager->onInitialize();
    QList<ApiProcedure::Type> procedures;
    for (const QList<QVariant> &request : started)
        procedures << request.at(0).value<ApiProcedure::Type>();
    QCOMPARE(procedures, (QList<ApiProcedure::Type>{ApiProcedure::Salam, ApiProcedure::UserProfile,
                                                    ApiProcedure::ConversationList, ApiProcedure::UserList,
                                                    ApiProcedure::SyncGet}));
    QList<int> commands;
    for (const QList<QVariant> &answer : answers)
        commands << answer.at(0).value<Command>();
    QCOMPARE(commands, (QList<int>{CMD_Getsetting, CMD_GetContacts, CMD_ChatServerStateChanged}));
    QCOMPARE(answers.last().at(1).value<QVariant>().toInt(), 1);
}

// The server-ordered reset tells the interface first, then clears the managers one after another
// (the messaging manager first, after its delay) and ends in one knockFinished; a second reset in the
// same run clears each manager once more, not twice.
void tst_Manager::serverResetRunsEachManagerOnce()
{
    auto manager = loadedManager();
    QVERIFY(manager);
    QSignalSpy answers(manager.get(), &CommandReceiver::commandResponse);
    QSignalSpy finished(manager.get(), &AbstractManager::knockFinished);
    QSignalSpy contactsReset(manager->findChild<ContactManager *>(), &AbstractManager::knockFinished);
    const QString contacts = DataBase::databasePath(QStringLiteral("contactsDB"), true);
    QVERIFY(QFileInfo::exists(contacts));

    manager->knockStart();
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.first().at(0).value<Command>(), CMD_KnockStart);
    QCOMPARE(contactsReset.count(), 0);
    QVERIFY(finished.wait(5000));
    QCOMPARE(contactsReset.count(), 1);
    QVERIFY(!QFileInfo::exists(contacts));

    manager->knockStart();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 2);
    QCOMPARE(contactsReset.count(), 2);
}

// A channel post leaves through "Channel Send Message", not the messaging connection, and
// the chat view gets it back stored and seen under the id it was sent with.
void tst_Manager::channelPostGoesThroughTheWebApiAndIsStoredSeen()
{
    Globals::setUserName(QStringLiteral("me"));
    auto manager = loadedManager();
    QVERIFY(manager);
    ChannelInfo channel;
    channel.setChannelID(QStringLiteral("c1"));
    manager->findChild<ChannelManager *>()->addChannelSLOT(channel, false);
    QList<ApiProcedure::Type> started;
    QHash<QString, QJsonValue> inputs;
    connect(manager.get(), &AbstractManager::start, this,
            [&](ApiProcedure::Type procedure, QHash<QString, QJsonValue> in) {
                started << procedure;
                inputs = in;
            });
    QSignalSpy answers(manager.get(), &CommandReceiver::commandResponse);

    const Message post(MessageMajorType::ChannelChat, QStringLiteral("me"), QStringLiteral("c1"), QStringLiteral("hello"));
    manager->processCommand(CMD_SendMessage, QVariant::fromValue(post));

    QCOMPARE(started, QList<ApiProcedure::Type>{ApiProcedure::ChannelSendMessage});
    QCOMPARE(inputs.value(QStringLiteral("MessageBody")).toString(), QStringLiteral("hello"));
    QList<int> commands;
    MessagePair stored;
    for (const QList<QVariant> &answer : answers) {
        commands << answer.at(0).value<Command>();
        if (answer.at(0).value<Command>() == CMD_MessagePairAdded)
            stored = answer.at(1).value<QVariant>().value<MessagePair>();
    }
    QCOMPARE(commands, (QList<int>{CMD_ChannelMessageAdded, CMD_MessagePairAdded}));
    QCOMPARE(stored.message().messageId(), inputs.value(QStringLiteral("MessageID")).toString());
    QCOMPARE(stored.message().state(), int(MessageState::Seen));
}

// The central manager makes the file folders when it is made, and the file store, on its own
// thread, is the last link of the reset chain: the chain ends only once its database is gone.
void tst_Manager::fileStoreFollowsTheManagers()
{
    auto manager = loadedManager();
    QVERIFY(manager);
    for (const char *folder : {"Avatar Thumbnails", "Stickers", "Message Thumbnails", "Push To Talk", "Others"})
        QVERIFY(QFileInfo(DataBase::dataFolder() + "/Downloads/" + folder).isDir());
    // The store's answer, relayed to this thread as the central manager gets it.
    int storeFinished = 0;
    QObject relay;
    connect(FileManager::instance(), &FileManager::knockFinished, &relay, [&storeFinished] { ++storeFinished; });

    QSignalSpy finished(manager.get(), &AbstractManager::knockFinished);
    manager->knockStart();
    QVERIFY(finished.wait(5000));
    QCOMPARE(storeFinished, 1);
    QVERIFY(!QFileInfo::exists(DataBase::databasePath(QStringLiteral("fileManagerDataBase"), true)));
    QCOMPARE(finished.count(), 1);
}

// The chat view's counter request is answered at once through the central manager (a
// post seen for the first time has no counts yet), and a like leaves as a "Send Like".
void tst_Manager::likesAndViewsCommandsReachTheirManagers()
{
    auto manager = loadedManager();
    QVERIFY(manager);
    QSignalSpy answers(manager.get(), &CommandReceiver::commandResponse);
    QSignalSpy starts(manager.get(), &AbstractManager::start);
    const LVRequest request(QStringLiteral("c1"), {{QStringLiteral("p1"), QString()}});
    manager->processCommand(CMD_GetLikesViews, QVariant::fromValue(request));
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.first().at(0).value<Command>(), CMD_GetLikesViews);
    const LVReply reply = answers.first().at(1).value<QVariant>().value<LVReply>();
    QCOMPARE(reply.conversationId(), QStringLiteral("c1"));
    QCOMPARE(reply.messageIds(), QStringList{"p1"});
    QCOMPARE(reply.likes(QStringLiteral("p1")), -1);

    starts.clear();
    manager->processCommand(CMD_LikeStatusChange,
                            QVariant::fromValue(LikePair(QStringLiteral("c1"), QStringLiteral("p1"), true)));
    QCOMPARE(starts.count(), 1);
    QCOMPARE(starts.first().at(0).value<ApiProcedure::Type>(), ApiProcedure::SendLike);
}

// A lookup that found a sticker package is answered at once (the package page opens and
// waits) before the sticker manager asks for its details; a reply that does not read as a
// lookup result is answered only with the toast that nothing was found.
void tst_Manager::stickerLookupsAreAnsweredFirst_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<bool>("answered");
    const QJsonObject package{{"ID", "p1"}, {"Price", "0"}, {"Thumbnail", "t"}, {"Title", "P"}, {"Downloads", "1"}};
    QTest::newRow("sticker package") << QJsonObject{{"Type", "STICKER_PACKAGE_DATA"}, {"Key", "p1"}, {"MetaData", package}}
                                     << true;
    QTest::newRow("type word in other case") << QJsonObject{{"Type", "sticker_package_data"}, {"Key", "p1"}, {"MetaData", package}}
                                             << false;
    QTest::newRow("no key") << QJsonObject{{"Type", "STICKER_PACKAGE_DATA"}, {"MetaData", package}} << false;
    QTest::newRow("metadata not an object") << QJsonObject{{"Type", "STICKER_PACKAGE_DATA"}, {"Key", "p1"}, {"MetaData", "p1"}}
                                            << false;
}

void tst_Manager::stickerLookupsAreAnsweredFirst()
{
    QFETCH(QJsonObject, reply);
    QFETCH(bool, answered);
    static std::unique_ptr<Manager> manager = loadedManager();
    QVERIFY(manager);
    QSignalSpy answers(manager.get(), &CommandReceiver::commandResponse);
    manager->processReply(ApiProcedure::Lookup, reply);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.first().at(0).value<Command>(), answered ? CMD_StickerLookupResult : CMD_ToastMessage);
    if (answered)
        QVERIFY(answers.first().at(1).value<QVariant>().isNull());
}

void tst_Manager::incomingMessagesReachTheirManager_data()
{
    QTest::addColumn<Message>("incoming");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("groupLastState");   // the group conversation's last message; 0: untouched

    using T = MessageMajorType::Type;
    const int text = MessageMinorType::Text;
    QTest::newRow("one-to-one: stored by the chats")
        << typed(T::SimpleChat, text, "p1", "p1") << QList<int>{CMD_MessagePairAdded} << 0;
    QTest::newRow("another member's group message: delivered")
        << typed(T::GroupChat, text, "p1", "g1") << QList<int>{} << int(MessageState::Sent);
    QTest::newRow("own group message back from the room: seen")
        << typed(T::GroupChat, text, "me", "g1") << QList<int>{} << int(MessageState::Seen);
    QTest::newRow("direct channel message: dropped")
        << typed(T::ChannelDirect, text, "p1", "g1") << QList<int>{} << 0;
    QTest::newRow("no major type: dropped") << typed(T::None, text, "p1", "g1") << QList<int>{} << 0;
    QTest::newRow("block list changed elsewhere: no manager")
        << typed(T::ControlMessage, MessageMinorType::Privacy, "me", "g1") << QList<int>{} << 0;
}

// What arrives over the chat connection goes by its major type to the manager that
// stores it: direct channel messages never come that way and are dropped, a changed block
// list concerns no manager, and the user's own message coming back from a group room has
// been read by the user.
void tst_Manager::incomingMessagesReachTheirManager()
{
    QFETCH(Message, incoming);
    QFETCH(QList<int>, answers);
    QFETCH(int, groupLastState);
    Globals::setUserName(QStringLiteral("me"));
    auto manager = loadedManager();
    QVERIFY(manager);
    auto *conversations = manager->findChild<ConversationManager *>();
    GroupInfo group;
    group.setGroupJID(QStringLiteral("g1"));
    conversations->groupAdded(group);
    QVERIFY(conversations->conversations().contains(QStringLiteral("g1")));
    QSignalSpy answered(manager.get(), &CommandReceiver::commandResponse);

    manager->incommingMessage(incoming);
    QCOMPARE(messageAnswersOf(answered), answers);
    const Message last = conversations->conversations().value(QStringLiteral("g1")).lastMessage();
    QCOMPARE(last.isEmpty() ? 0 : last.state(), groupLastState);
}

void tst_Manager::outgoingMessagesAreShownByTheirManager_data()
{
    QTest::addColumn<Message>("outgoing");
    QTest::addColumn<QList<int>>("answers");

    using T = MessageMajorType::Type;
    const int text = MessageMinorType::Text;
    QTest::newRow("one-to-one: the chats answer with the stored pair")
        << typed(T::SimpleChat, text, "me", "p1") << QList<int>{CMD_MessagePairAdded};
    QTest::newRow("group: the group's own answer") << typed(T::GroupChat, text, "me", "g1") << QList<int>{};
    QTest::newRow("bot: shown here") << typed(T::Bot, text, "me", "b1") << QList<int>{CMD_MessageAdded};
    QTest::newRow("direct channel message: shown, not sent")
        << typed(T::ChannelDirect, text, "me", "c1") << QList<int>{CMD_MessageAdded};
    QTest::newRow("control shown in a chat: shown, not sent")
        << typed(T::ControlMessage, text, "me", "p1") << QList<int>{CMD_MessageAdded};
    QTest::newRow("draft: neither shown nor sent")
        << typed(T::ControlMessage, MessageMinorType::DraftMessage, "me", "p1") << QList<int>{};
    QTest::newRow("no minor type: nothing") << typed(T::SimpleChat, 0, "me", "p1") << QList<int>{};
}

// A message the user writes is shown once, by the manager that keeps it: one-to-one and
// group messages by their own stores, everything else by the central manager; a control
// message that is not shown in a chat produces no answer at all.
void tst_Manager::outgoingMessagesAreShownByTheirManager()
{
    QFETCH(Message, outgoing);
    QFETCH(QList<int>, answers);
    Globals::setUserName(QStringLiteral("me"));
    auto manager = loadedManager();
    QVERIFY(manager);
    QSignalSpy answered(manager.get(), &CommandReceiver::commandResponse);
    manager->processCommand(CMD_SendMessage, QVariant::fromValue(outgoing));
    QCOMPARE(messageAnswersOf(answered), answers);
    for (const QList<QVariant> &answer : answered) {
        if (answer.at(0).value<Command>() == CMD_MessageAdded)
            QCOMPARE(answer.at(1).value<QVariant>().value<Message>().state(), int(MessageState::NotSent));
    }
}

void tst_Manager::acknowledgementsAndFailuresChangeTheState_data()
{
    QTest::addColumn<QString>("chatId");
    QTest::addColumn<bool>("acknowledged");
    QTest::addColumn<QString>("stateAnswers");   // every CMD_MessageStateChanged, then CMD_MessageAdded

    QTest::newRow("acknowledged: sent") << "p1" << true << "2 2 added 2";
    // A note to oneself is stored seen too, not only shown so: the chat tells its second step.
    QTest::newRow("acknowledged, to oneself: seen") << "me" << true << "2 3 3 added 3";
    QTest::newRow("given up: failed") << "p1" << false << "4 4 added 4";
}

// The server's acknowledgement makes the stored one-to-one message sent (seen at once in
// the user's chat with themself), and a given-up message failed; the interface hears the
// state and gets the message again. A second acknowledgement changes nothing.
void tst_Manager::acknowledgementsAndFailuresChangeTheState()
{
    QFETCH(QString, chatId);
    QFETCH(bool, acknowledged);
    QFETCH(QString, stateAnswers);
    Globals::setUserName(QStringLiteral("me"));
    auto manager = loadedManager();
    QVERIFY(manager);
    QSignalSpy answered(manager.get(), &CommandReceiver::commandResponse);
    const Message message = typed(MessageMajorType::SimpleChat, MessageMinorType::Text, "me", chatId);
    manager->processCommand(CMD_SendMessage, QVariant::fromValue(message));
    QCOMPARE(messageAnswersOf(answered), QList<int>{CMD_MessagePairAdded});

    // A failed message may be given up again after a resend; an acknowledgement is final.
    for (int report = 0; report < (acknowledged ? 2 : 1); ++report) {
        answered.clear();
        if (acknowledged)
            manager->messageSent(message);
        else
            manager->messageSendFailed(message);
        QStringList heard;
        for (const QList<QVariant> &answer : answered) {
            const QVariant payload = answer.at(1).value<QVariant>();
            if (answer.at(0).value<Command>() == CMD_MessageStateChanged)
                heard << QString::number(payload.value<MessageStateChange>().state());
            else if (answer.at(0).value<Command>() == CMD_MessageAdded)
                heard << QStringLiteral("added ") + QString::number(payload.value<Message>().state());
        }
        QCOMPARE(heard.join(QLatin1Char(' ')), report == 0 ? stateAnswers : QString());
    }
}

// The user's deletion is shown deleted at once, before the server has the notice: the
// notice is queued for sending and applied here in the same call.
void tst_Manager::ownDeletionIsShownBeforeTheServerHasIt()
{
    Globals::setUserName(QStringLiteral("me"));
    auto manager = loadedManager();
    QVERIFY(manager);
    const Message message = typed(MessageMajorType::SimpleChat, MessageMinorType::Text, "me", "p1");
    manager->processCommand(CMD_SendMessage, QVariant::fromValue(message));
    QSignalSpy answered(manager.get(), &CommandReceiver::commandResponse);

    MessageDeletedMessage deleted;
    deleted.setConversationId(QStringLiteral("p1"));
    deleted.setConversationType(ConversationType::User);
    deleted.addMessageId(message.messageId());
    Message notice;
    notice.setContent(deleted);
    manager->processCommand(CMD_DeleteMessage, QVariant::fromValue(notice));
    QCOMPARE(messageAnswersOf(answered), QList<int>{CMD_DeleteMessage});
    // Queued right behind the text, both waiting for the chat connection.
    const QStringList queued = manager->xmppManager()->queuedMessageIds();
    QVERIFY(queued.size() >= 2);
    QCOMPARE(queued.at(queued.size() - 2), message.messageId());
}

// A removal the user made is the group's newest entry: its notice, kept in the group's
// history at once (the room never echoes it), is what the group's row shows, not the entry
// before it (here a rename the room had echoed).
void tst_Manager::ownRemovalIsTheGroupsNewestEntry()
{
    Globals::setUserName(QStringLiteral("me"));
    const QString jid = QStringLiteral("g-removal");
    GroupInfo group;
    group.setGroupJID(jid);
    group.setGroupName(QStringLiteral("Team"));
    group.setMyRole(MemberRole::Admin);
    StoreSeeds::seedGroup(group, {{QStringLiteral("me"), MemberRole::Admin}, {QStringLiteral("bob"), MemberRole::Member}});
    auto manager = loadedManager();
    QVERIFY(manager);
    auto *conversations = manager->findChild<ConversationManager *>();
    auto *groups = manager->findChild<GroupManager *>();
    conversations->groupAdded(group);
    Message rename = typed(MessageMajorType::ControlMessage, MessageMinorType::GroupChangeMetadata, "me", jid);
    rename.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch() - 1000);
    conversations->processControlMessage(rename);
    QCOMPARE(conversations->conversations().value(jid).lastMessage().minorType(),
             int(MessageMinorType::GroupChangeMetadata));

    groups->removeMember(jid, QStringLiteral("bob"));
    groups->result(ApiProcedure::GroupRemoveMember, ApiResultCode::Success);
    QCOMPARE(conversations->conversations().value(jid).lastMessage().minorType(), int(MessageMinorType::GroupRemove));
}

namespace {

// Metadata holding every key the record needs, each with its own name as text.
QJsonObject metadataWith(const QStringList &keys, const QJsonObject &values)
{
    QJsonObject metadata;
    for (const QString &key : keys)
        metadata.insert(key, key);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        metadata.insert(it.key(), it.value());
    return metadata;
}

} // namespace

// A lookup's answer goes where its kind belongs: a user comes back marked as a contact with
// the address book's number, or as a stranger without one; a channel is shown, or opened as
// a preview when a preview was asked for, even under another key; a bot goes to the bot
// manager, and a bot asked for as a preview (the drawer's support row) opens its chat. A
// group link is shown, a market link asks for its page; as previews both produce nothing. A
// key that names nothing is said to have found nothing, asked for as a preview or not.
void tst_Manager::lookupsGoWhereTheirKindSays_data()
{
    QTest::addColumn<QString>("previewKey");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("expected");
    const QJsonObject contact = metadataWith(UserLookup::requiredKeys(), {{"UserID", "c1"}});
    const QJsonObject stranger = metadataWith(UserLookup::requiredKeys(), {{"UserID", "s1"}});
    const QJsonObject channel = metadataWith(ChannelLookup::requiredKeys(), {{"ID", "ch1"}});
    const QJsonObject group = metadataWith(GroupLookup::requiredKeys(), {});
    QTest::newRow("a contact") << QString() << QJsonObject{{"Type", "USER_DATA"}, {"Key", "c1"}, {"MetaData", contact}}
                               << "user c1 contact 98911";
    QTest::newRow("a stranger") << QString() << QJsonObject{{"Type", "USER_DATA"}, {"Key", "s1"}, {"MetaData", stranger}}
                                << "user s1 stranger ";
    QTest::newRow("a channel") << QString() << QJsonObject{{"Type", "CHANNEL_DATA"}, {"Key", "k"}, {"MetaData", channel}}
                               << "channel ch1";
    QTest::newRow("a channel preview under another key")
            << "other" << QJsonObject{{"Type", "CHANNEL_JOIN_LINK"}, {"Key", "k"}, {"MetaData", channel}}
            << QStringLiteral("ask ") + ApiProcedure::displayName(ApiProcedure::ChannelDataForPreview);
    QTest::newRow("a bot") << QString()
                           << QJsonObject{{"Type", "BOT_DATA"}, {"Key", "b1"}, {"MetaData", QJsonObject{{"ID", "b1"}, {"Name", "Helper"}}}}
                           << "bot b1 Helper";
    QTest::newRow("a group link") << QString() << QJsonObject{{"Type", "GROUP_JOIN_LINK"}, {"Key", "g"}, {"MetaData", group}}
                                  << "group";
    QTest::newRow("a group link preview") << "g" << QJsonObject{{"Type", "GROUP_JOIN_LINK"}, {"Key", "g"}, {"MetaData", group}}
                                          << "";
    QTest::newRow("a bot preview opens the bot's chat")
            << "support"
            << QJsonObject{{"Type", "BOT_DATA"}, {"Key", "support"}, {"MetaData", QJsonObject{{"ID", "b1"}, {"Name", "Helper"}}}}
            << "open b1";
    QTest::newRow("a landing link preview") << "l" << QJsonObject{{"Type", "LANDING_BROWSE"}, {"Key", "l"}, {"MetaData", QJsonObject{{"ID", "3"}}}}
                                            << "";
    QTest::newRow("a category link preview") << "c" << QJsonObject{{"Type", "LANDING_CATEGORY_BROWSE"}, {"Key", "c"}, {"MetaData", QJsonObject{{"ID", "12"}}}}
                                             << "";
    QTest::newRow("nothing found is said") << QString() << QJsonObject() << "toast _LookupFoundNothing";
    QTest::newRow("nothing found for a preview is said") << "support" << QJsonObject{{"Key", "support"}}
                                                         << "toast _LookupFoundNothing";
    QTest::newRow("a landing link") << QString() << QJsonObject{{"Type", "LANDING_BROWSE"}, {"Key", "l"}, {"MetaData", QJsonObject{{"ID", "3"}}}}
                                    << QStringLiteral("ask ") + ApiProcedure::displayName(ApiProcedure::GetLanding);
    QTest::newRow("a category link") << QString() << QJsonObject{{"Type", "LANDING_CATEGORY_BROWSE"}, {"Key", "c"}, {"MetaData", QJsonObject{{"ID", "12"}}}}
                                     << QStringLiteral("ask ") + ApiProcedure::displayName(ApiProcedure::GetCategoryItems);
}

void tst_Manager::lookupsGoWhereTheirKindSays()
{
    QFETCH(QString, previewKey);
    QFETCH(QJsonObject, reply);
    QFETCH(QString, expected);
    auto manager = loadedManager();
    QVERIFY(manager);
    manager->processCommand(CMD_AddContact, QVariant::fromValue(Contact("c1", "98911", "Ali", QString())));
    if (!previewKey.isEmpty())
        manager->processCommand(CMD_LookupForPreview, previewKey);
    QStringList heard;
    connect(manager.get(), &CommandReceiver::commandResponse, this, [&heard](Command command, QVariant payload) {
        if (command == CMD_UserLookupResult) {
            const UserLookup user = payload.value<UserLookup>();
            heard << QStringLiteral("user %1 %2 %3").arg(user.userID(), user.isMyContact() ? "contact" : "stranger",
                                                        user.number());
        } else if (command == CMD_ChannelLookupResult) {
            heard << QStringLiteral("channel ") + payload.value<ChannelLookup>().id();
        } else if (command == CMD_BotLookupResult) {
            heard << QStringLiteral("bot %1 %2").arg(payload.value<BotData>().id(), payload.value<BotData>().name());
        } else if (command == CMD_GroupLookupResult) {
            heard << QStringLiteral("group");
        } else if (command == CMD_ConversationFilterAndSelect) {
            heard << QStringLiteral("open ") + payload.value<SelectiveConversationFilterResult>().selectId();
        } else if (command == CMD_ToastMessage) {
            heard << QStringLiteral("toast ") + payload.toString();
        }
    });
    connect(manager.get(), &AbstractManager::start, this, [&heard](ApiProcedure::Type procedure) {
        heard << QStringLiteral("ask ") + ApiProcedure::displayName(procedure);
    });
    manager->processReply(ApiProcedure::Lookup, reply);
    QCOMPARE(heard.join(QLatin1Char(',')), expected);
}

// The interface learns that a block took effect when the server confirms the edit, with
// the contact of the latest request; the request itself changed the privacy list at once,
// unless it named no user.
void tst_Manager::blockConfirmationAnswersTheLastRequest()
{
    auto manager = loadedManager();
    QVERIFY(manager);
    Contact first(QStringLiteral("u1"), QString(), QString(), QString());
    first.setBlocked(true);
    Contact second(QStringLiteral("u2"), QString(), QString(), QString());
    second.setBlocked(true);
    Contact nobody;
    nobody.setBlocked(true);
    manager->processCommand(CMD_BlockUser, QVariant::fromValue(first));
    // A request without a user would put the account itself in the list.
    manager->processCommand(CMD_BlockUser, QVariant::fromValue(nobody));
    manager->processCommand(CMD_BlockUser, QVariant::fromValue(second));
    const PrivacyManagement *privacy = manager->xmppManager()->chatClient().findExtension<PrivacyManagement>();
    QCOMPARE(privacy->myBlockList().blockedNumbers(), (QStringList{"u1", "u2"}));
    QCOMPARE(privacy->myBlockList().items().size(), 2);

    QSignalSpy answers(manager.get(), &CommandReceiver::commandResponse);
    emit manager->xmppManager()->userBlocked();
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.first().at(0).value<Command>(), CMD_BlockUser);
    const Contact confirmed = answers.first().at(1).value<QVariant>().value<Contact>();
    QCOMPARE(confirmed.memberID(), QStringLiteral("u2"));
    QVERIFY(confirmed.blocked());
}

// A last-seen answer of n seconds becomes the moment n seconds before now on the server's
// clock.
void tst_Manager::lastSeenIsDatedOnTheServerClock()
{
    auto manager = loadedManager();
    QVERIFY(manager);
    QSignalSpy answers(manager.get(), &CommandReceiver::commandResponse);
    const qint64 before = ServerTime::currentSecsSinceEpoch();
    emit manager->xmppManager()->chatClient().lastSeen(QStringLiteral("u1"), 120);
    const qint64 after = ServerTime::currentSecsSinceEpoch();
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.first().at(0).value<Command>(), CMD_LastSeen);
    const LastSeen seen = answers.first().at(1).value<QVariant>().value<LastSeen>();
    QCOMPARE(seen.userId(), QStringLiteral("u1"));
    QVERIFY(seen.dateTime().toSecsSinceEpoch() >= before - 120 && seen.dateTime().toSecsSinceEpoch() <= after - 120);
}

// A deactivated user and a client too old end the chat connection for the rest of the run
// before the interface hears of them; any other failure leaves it alone.
void tst_Manager::sessionEndingCodesStopTheChatConnection_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("deactivated user") << 311 << true;
    QTest::newRow("client too old") << 315 << true;
    QTest::newRow("another failure") << 100 << false;
}

void tst_Manager::sessionEndingCodesStopTheChatConnection()
{
    QFETCH(int, code);
    QFETCH(bool, stopped);
    auto manager = loadedManager();
    QVERIFY(manager);
    XMPPConnectionHandler &handler = manager->xmppManager()->connectionHandler();
    bool stoppedBeforeAnswer = false;
    connect(manager.get(), &CommandReceiver::commandResponse, this, [&](Command command) {
        if (command == CMD_ApiError || command == CMD_Logout || command == CMD_ForceUpdate)
            stoppedBeforeAnswer = stoppedBeforeAnswer || handler.isStopped();
    });
    manager->result(ApiProcedure::Salam, code);
    QCOMPARE(handler.isStopped(), stopped);
    QCOMPARE(stoppedBeforeAnswer, stopped);
}

QTEST_GUILESS_MAIN(tst_Manager)
#include "tst_manager.moc"
