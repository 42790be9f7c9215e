#include "startup/KelvaniDesktopCore.h"
#include "managers/Manager.h"
#include "managers/contacts/ContactManager.h"
#include "managers/polls/PollManager.h"
#include "managers/messaging/XMPPManager.h"
#include "model/command/CommandMetaTypes.h"
#include "model/message/MessageMetaTypes.h"
#include "runtime/DataBase.h"
#include "runtime/DeviceInfoProvider.h"
#include "runtime/MachineGuidProvider.h"
#include "runtime/SettingsStore.h"
#include "support/WebApiServerRig.h"
#include "testserver/PostFeedbackTestService.h"
#include "webapi/KelvaniWebApi.h"
#include "webapi/ProcedureHandler.h"
#include "webapi/RestartHook.h"
#include "webapi/WebApiMetaTypes.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

namespace {

const QString kOtherMachine = QStringLiteral("0000000000000000000000000000000000000000");
const char *const kLegacyKeys[] = {"Username", "Token", "HashMethod", "PhoneNo", "EncryptionMethod"};

QString setting(const QString &key)
{
    QString value(QStringLiteral("<absent>"));
    SettingsStore::instance()->getSetting(key, value);
    return value;
}

// Counts the queued calls an object's thread delivers to it.
class QueuedCallCounter : public QObject
{
public:
    explicit QueuedCallCounter(QObject *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++count;
        return false;
    }
};

QString downloadsFolder()
{
    return QStandardPaths::standardLocations(QStandardPaths::DownloadLocation).value(0)
            + QStringLiteral("/Kelvani+ Downloads");
}

// A folder beside the data folder that belongs to another program.
QString neighbourFolder()
{
    return QFileInfo(DataBase::dataFolder()).absolutePath() + QStringLiteral("/Neighbour");
}

void writeLegacy(const QJsonObject &settings)
{
    DataBase legacy;
    legacy.setDBName(QStringLiteral("settingsDataBase"), false);
    legacy.putJsonObject(QStringLiteral("settingsObject"), settings);
}

QJsonObject legacySignIn()
{
    QJsonObject settings{{QStringLiteral("MachineGuid"), MachineGuidProvider::getMachineGuid()}};
    for (const char *key : kLegacyKeys)
        settings.insert(QLatin1String(key), QStringLiteral("legacy-") + QLatin1String(key));
    return settings;
}

} // namespace

class tst_Core : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startupDecision_data();
    void startupDecision();
    void noProcedureBeforeLoadingEnds();
    void pollAnswersReachThePollManagerOnce();
    void onlyPollRepliesCrossToThePollManager();
    void serverResetEndsInARestartKeepingTheSettings();
};

void tst_Core::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kelvani+"));
    registerCommandMetaTypes();
    registerWebApiMetaTypes();
    registerMessageMetaTypes();
    qRegisterMetaType<QXmppClient::State>("QXmppClient::State");
}

void tst_Core::init()
{
    SettingsStore::deleteInstance();
    QDir(DataBase::dataFolder()).removeRecursively();
    QDir(downloadsFolder()).removeRecursively();
    QDir(neighbourFolder()).removeRecursively();
}

void tst_Core::startupDecision_data()
{
    QTest::addColumn<QJsonObject>("current");
    QTest::addColumn<QJsonObject>("legacy");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("wiped");

    const QJsonObject user{{QStringLiteral("Username"), QStringLiteral("u")},
                           {QStringLiteral("Token"), QStringLiteral("t")},
                           {QStringLiteral("DeviceId"), QStringLiteral("kept")}};
    QJsonObject here = user;
    here.insert(QStringLiteral("MachineGuid"), MachineGuidProvider::getMachineGuid());
    QJsonObject elsewhere = user;
    elsewhere.insert(QStringLiteral("MachineGuid"), kOtherMachine);
    const QJsonObject deviceOnly{{QStringLiteral("DeviceId"), QStringLiteral("kept")},
                                 {QStringLiteral("MachineGuid"), MachineGuidProvider::getMachineGuid()}};
    QJsonObject incomplete = legacySignIn();
    incomplete.remove(QStringLiteral("PhoneNo"));

    QTest::newRow("nobody signed in") << deviceOnly << QJsonObject() << false << false;
    QTest::newRow("signed in, no machine recorded yet") << user << QJsonObject() << true << false;
    QTest::newRow("signed in on this machine") << here << QJsonObject() << true << false;
    QTest::newRow("signed in on another machine: wiped") << elsewhere << QJsonObject() << false << true;
    QTest::newRow("older installation of this machine: migrated") << deviceOnly << legacySignIn() << true << false;
    QTest::newRow("older installation missing a key: untouched") << deviceOnly << incomplete << false << false;
}

// Whether the program opens signed in, and what that decision leaves on disk: another machine's
// sign-in wipes exactly the application's own folders; an older installation's complete sign-in is
// taken over, an incomplete one changes nothing (the device id and machine GUID survive).
void tst_Core::startupDecision()
{
    QFETCH(QJsonObject, current);
    QFETCH(QJsonObject, legacy);
    QFETCH(bool, signedIn);
    QFETCH(bool, wiped);

    if (!legacy.isEmpty())
        writeLegacy(legacy);
    SettingsStore *store = SettingsStore::instance();
    for (auto it = current.constBegin(); it != current.constEnd(); ++it)
        store->setSetting(it.key(), it.value().toString());
    store->saveSettings();
    QVERIFY(QDir().mkpath(downloadsFolder()));
    QVERIFY(QDir().mkpath(neighbourFolder()));

    QCOMPARE(KelvaniDesktopCore::checkLoginStatus(), signedIn);
    if (signedIn)
        QCOMPARE(DeviceInfoProvider::storedMachineGuid(), MachineGuidProvider::getMachineGuid());
    store->saveSettings();
    SettingsStore::deleteInstance(); // a restart shows what reached the disk

    // The files the user saved are theirs, also when a foreign sign-in is wiped.
    QVERIFY(QFileInfo::exists(downloadsFolder()));
    QVERIFY(QFileInfo::exists(neighbourFolder()));
    QCOMPARE(setting(QStringLiteral("DeviceId")), wiped ? QStringLiteral("<absent>") : QStringLiteral("kept"));
    if (!legacy.isEmpty()) {
        const QString expected = signedIn ? QStringLiteral("legacy-Token") : QStringLiteral("<absent>");
        QCOMPARE(setting(QStringLiteral("Token")), expected);
        QCOMPARE(setting(QStringLiteral("MachineGuid")), MachineGuidProvider::getMachineGuid());
    }
}

// A manager that asks for a procedure while the managers are still loading is not heard: the web
// API is wired to the managers only when the chain has ended, and from then on their requests go out
// and their failures reach the interface.
void tst_Core::noProcedureBeforeLoadingEnds()
{
    WebApiServerRig rig;
    QVERIFY(rig.isReady());
    rig.seedSession();
    // A refusal the client does not retry: the answer comes back at once.
    rig.server.setRoute("/salam/", ScriptedReply::json({{QStringLiteral("ResultCode"), 310}}));
    KelvaniDesktopCore core;
    QSignalSpy loaded(&core, &KelvaniDesktopCore::loadingFinished);
    QSignalSpy answers(core.manager(), &CommandReceiver::commandResponse);

    core.startLoading();
    XMPPManager *xmpp = core.manager()->xmppManager();
    auto *contacts = core.manager()->findChild<ContactManager *>();
    QVERIFY(xmpp && contacts);
    contacts->requestSyncGet();
    QVERIFY(loaded.wait(5000));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.first().at(0).value<QXmppClient::State>(), QXmppClient::DisconnectedState);

    xmpp->startSalam();
    QVERIFY(rig.server.waitForRequests(1));
    QTRY_VERIFY(!answers.isEmpty());
    // Had the early request gone out, it would have arrived before this reply came back.
    QCOMPARE(rig.server.requests().size(), 1);
    QCOMPARE(rig.server.requests().first().path, QByteArray("/salam/"));
    QCOMPARE(answers.last().at(0).value<Command>(), CMD_ApiError);
    QCOMPARE(answers.last().at(1).value<QVariant>().toInt(), 310);
}

// The poll manager hears the web API from the core object alone: each outcome and reply
// reaches it once, so a vote is announced once and each poll's results keep their poll.
void tst_Core::pollAnswersReachThePollManagerOnce()
{
    WebApiServerRig rig;
    QVERIFY(rig.isReady());
    rig.seedSession();
    PostFeedbackTestService feedback(&rig.server, &rig.service);
    feedback.addPoll(QStringLiteral("q1"), QStringLiteral("Tea?"), {QStringLiteral("Yes"), QStringLiteral("No")});
    feedback.addPoll(QStringLiteral("q2"), QStringLiteral("Coffee?"), {QStringLiteral("Yes"), QStringLiteral("No")});
    PollManager *polls = PollManager::instance();
    {
        KelvaniDesktopCore core;
        QSignalSpy loaded(&core, &KelvaniDesktopCore::loadingFinished);
        core.startLoading();
        QVERIFY(loaded.wait(5000));
        QSignalSpy votes(polls, &PollManager::voteSubmitted);
        QSignalSpy results(polls, &PollManager::resultsReady);

        polls->submitVote(QStringLiteral("q1"), QStringLiteral("1"), QString());
        QVERIFY(votes.wait(10000));
        QTest::qWait(100);
        QCOMPARE(votes.count(), 1);

        polls->getResults(QStringLiteral("q1"));
        polls->getResults(QStringLiteral("q2"));
        QTRY_COMPARE_WITH_TIMEOUT(results.count(), 2, 10000);
        QTest::qWait(100);
        // The vote again, as the results of q1 report it.
        QCOMPARE(votes.count(), 2);
        QCOMPARE(results.count(), 2);
        QCOMPARE(results.at(0).at(0).value<PollResult>().pollId(), QStringLiteral("q1"));
        QCOMPARE(results.at(0).at(0).value<PollResult>().userVote(), QStringLiteral("1"));
        QCOMPARE(results.at(1).at(0).value<PollResult>().pollId(), QStringLiteral("q2"));
        QCOMPARE(results.at(1).at(0).value<PollResult>().userVote(), QString());
    }
    polls->removeAllDbs();
    PollManager::deleteInstance();
}

// Pins that of the web API's replies only the poll ones are carried to the poll manager's
// thread (the interface's): every other reply, a sign-in's list of 50,000 conversations
// among them, was carried there as well only to be freed there in one piece, a stall of the
// window after the first page.
void tst_Core::onlyPollRepliesCrossToThePollManager()
{
    WebApiServerRig rig;
    QVERIFY(rig.isReady());
    rig.seedSession();
    PollManager *polls = PollManager::instance();
    QueuedCallCounter calls(polls);
    QThread coreThread;
    auto *core = new KelvaniDesktopCore;
    core->moveToThread(&coreThread);
    coreThread.start();
    const auto stop = qScopeGuard([&] {
        QMetaObject::invokeMethod(core, [core] { delete core; }, Qt::BlockingQueuedConnection);
        coreThread.quit();
        coreThread.wait(5000);
        polls->removeAllDbs();
        PollManager::deleteInstance();
    });
    QObject context;
    bool loaded = false;
    connect(core, &KelvaniDesktopCore::loadingFinished, &context, [&loaded] { loaded = true; });
    QMetaObject::invokeMethod(core, &KelvaniDesktopCore::startLoading);
    QTRY_VERIFY_WITH_TIMEOUT(loaded, 10000);

    QJsonArray conversations;
    for (int i = 0; i < 1000; ++i)
        conversations.append(QJsonObject{{QStringLiteral("Id"), QStringLiteral("u%1").arg(i)}});
    const QJsonObject list{{QStringLiteral("Conversations"), conversations}};
    ProcedureHandler *handler = core->webApi()->handler();
    const int before = calls.count;
    QMetaObject::invokeMethod(
            core,
            [handler, list] {
                emit handler->replyReport(ApiProcedure::ConversationList, list);
                // A poll reply after it, to know when what was carried has arrived.
                emit handler->replyReport(ApiProcedure::PollResults, QJsonObject());
            },
            Qt::BlockingQueuedConnection);
    QTRY_VERIFY(calls.count > before);
    // What else was posted would have come before the poll reply.
    QCoreApplication::processEvents();
    QCOMPARE(calls.count - before, 1);
}

// A reset the server orders tells the interface, clears the managers' data one after another
// and then starts the program again, once, still signed in: the settings stay.
void tst_Core::serverResetEndsInARestartKeepingTheSettings()
{
    SettingsStore::instance()->setSetting(QStringLiteral("Username"), QStringLiteral("u_reset"));
    KelvaniDesktopCore core;
    QSignalSpy loaded(&core, &KelvaniDesktopCore::loadingFinished);
    core.startLoading();
    QVERIFY(loaded.wait(5000));
    QStringList events;
    connect(core.manager(), &CommandReceiver::commandResponse, this, [&events](Command command) {
        if (command == CMD_KnockStart)
            events << QStringLiteral("please wait");
    });
    const QString contacts = DataBase::databasePath(QStringLiteral("contactsDB"), true);
    RestartHook::setAction([&events, &contacts] {
        events << (QFileInfo::exists(contacts) ? QStringLiteral("restart with data") : QStringLiteral("restart"));
    });

    emit core.webApi()->knockStart();
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 2, 5000);
    QTest::qWait(300);
    RestartHook::setAction({});
    QCOMPARE(events, (QStringList{"please wait", "restart"}));
    QCOMPARE(setting(QStringLiteral("Username")), QStringLiteral("u_reset"));
}

QTEST_GUILESS_MAIN(tst_Core)
#include "tst_core.moc"
