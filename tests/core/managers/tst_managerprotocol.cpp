#include "managers/AbstractManager.h"
#include "managers/CommandReceiver.h"
#include "model/command/CommandMetaTypes.h"
#include "webapi/WebApiMetaTypes.h"
#include "webapi/handlers/ApiStarterBase.h"

#include <QtTest>

namespace {

// Records every command it is given, in order, under its own name.
class RecordingReceiver : public CommandReceiver
{
    Q_OBJECT
public:
    RecordingReceiver(const QString &name, QStringList *journal)
        : m_name(name)
        , m_journal(journal)
    {
    }
    void processCommand(Command command, QVariant inputs) override
    {
        m_journal->append(QStringLiteral("%1:%2:%3").arg(m_name).arg(command).arg(inputs.toString()));
        // A child that changes its copy must not change what the next child sees.
        inputs = QStringLiteral("changed");
    }

private:
    QString m_name;
    QStringList *m_journal;
};

using Inputs = QHash<QString, QJsonValue>;

} // namespace

class tst_ManagerProtocol : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answerOfChildClimbsOncePerAnswer();
    void childrenSeeCommandsInOrderWithOwnCopies_data();
    void childrenSeeCommandsInOrderWithOwnCopies();
    void baseReceiverDropsCommandsSilently();
    void baseLoadingFinishesBeforeReturning();
    void baseKnockEmitsNothing();
    void shortStartReachesLongFormWithEmptyInputs();
    void forwardedStartersClimbToTheManager();
    void deletedChildIsNoLongerCalled();
};

void tst_ManagerProtocol::initTestCase()
{
    registerCommandMetaTypes();
    registerWebApiMetaTypes();
}

// Adding a child twice must not double its relay: the interface would see every answer twice.
void tst_ManagerProtocol::answerOfChildClimbsOncePerAnswer()
{
    CommandReceiver parent;
    auto *child = new CommandReceiver;
    parent.addReceiver(child);
    parent.addReceiver(child);
    QCOMPARE(child->parent(), &parent);

    QSignalSpy answers(&parent, &CommandReceiver::commandResponse);
    emit child->commandResponse(CMD_GetContacts, QStringLiteral("x"));
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.first().at(0).value<Command>(), CMD_GetContacts);
    QCOMPARE(answers.first().at(1).value<QVariant>().toString(), QStringLiteral("x"));
}

void tst_ManagerProtocol::childrenSeeCommandsInOrderWithOwnCopies_data()
{
    QTest::addColumn<int>("childCount");
    QTest::newRow("no children: nothing happens") << 0;
    QTest::newRow("three children in the order added") << 3;
}

// Children are called in the order they were added and each gets the payload unchanged, whatever an
// earlier child did with its copy.
void tst_ManagerProtocol::childrenSeeCommandsInOrderWithOwnCopies()
{
    QFETCH(int, childCount);
    QStringList journal;
    CommandReceiver parent;
    QStringList expected;
    for (int i = 0; i < childCount; ++i) {
        parent.addReceiver(new RecordingReceiver(QString::number(i), &journal));
        expected << QStringLiteral("%1:%2:payload").arg(i).arg(int(CMD_GetMessages));
    }
    parent.passCommandToChildren(CMD_GetMessages, QStringLiteral("payload"));
    QCOMPARE(journal, expected);
}

// A receiver that does not override processCommand answers nothing and fails nothing.
void tst_ManagerProtocol::baseReceiverDropsCommandsSilently()
{
    AbstractManager manager;
    QSignalSpy answers(&manager, &CommandReceiver::commandResponse);
    manager.processCommand(CMD_GetContacts, QVariant());
    QCOMPARE(answers.count(), 0);
}

// A manager with nothing to read passes the loading chain on at once, inside startLoading.
void tst_ManagerProtocol::baseLoadingFinishesBeforeReturning()
{
    AbstractManager manager;
    QSignalSpy finished(&manager, &AbstractManager::loadingFinished);
    manager.startLoading();
    QCOMPARE(finished.count(), 1);
}

// The base knock reports nothing, which is why a manager keeping it must stay out of the reset chain.
void tst_ManagerProtocol::baseKnockEmitsNothing()
{
    AbstractManager manager;
    QSignalSpy finished(&manager, &AbstractManager::knockFinished);
    manager.knockStart();
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);
}

// The short form of `start` is the long one with an empty input hash.
void tst_ManagerProtocol::shortStartReachesLongFormWithEmptyInputs()
{
    AbstractManager manager;
    QSignalSpy started(&manager, &AbstractManager::start);
    emit manager.start(ApiProcedure::Salam);
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().at(0).value<ApiProcedure::Type>(), ApiProcedure::Salam);
    QVERIFY(started.first().at(1).value<Inputs>().isEmpty());
}

// Requests of a manager's starters and of a child manager climb through the manager unchanged.
void tst_ManagerProtocol::forwardedStartersClimbToTheManager()
{
    AbstractManager top;
    auto *starter = new ApiStarterBase(&top);
    auto *child = new AbstractManager(&top);
    top.forwardStart(starter);
    top.forwardStart(child);
    QSignalSpy started(&top, &AbstractManager::start);

    const Inputs inputs{{QStringLiteral("ContactList"), QStringLiteral("u1")}};
    emit starter->start(ApiProcedure::Profile, inputs);
    emit child->start(ApiProcedure::SyncGet);
    QCOMPARE(started.count(), 2);
    QCOMPARE(started.at(0).at(0).value<ApiProcedure::Type>(), ApiProcedure::Profile);
    QCOMPARE(started.at(0).at(1).value<Inputs>(), inputs);
    QCOMPARE(started.at(1).at(0).value<ApiProcedure::Type>(), ApiProcedure::SyncGet);
}

// A child deleted before its receiver is forgotten instead of being called through a dangling pointer.
void tst_ManagerProtocol::deletedChildIsNoLongerCalled()
{
    QStringList journal;
    CommandReceiver parent;
    auto *gone = new RecordingReceiver(QStringLiteral("gone"), &journal);
    parent.addReceiver(gone);
    parent.addReceiver(new RecordingReceiver(QStringLiteral("kept"), &journal));
    delete gone;
    parent.passCommandToChildren(CMD_GetMessages, QStringLiteral("p"));
    QCOMPARE(journal, QStringList{QStringLiteral("kept:%1:p").arg(int(CMD_GetMessages))});
}

QTEST_GUILESS_MAIN(tst_ManagerProtocol)
#include "tst_managerprotocol.moc"
