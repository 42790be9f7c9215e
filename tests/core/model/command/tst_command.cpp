#include "model/command/Command.h"
#include "model/command/CommandMetaTypes.h"

#include <QtTest>

namespace {

// Stands in for either end of the command bus.
class BusEnd : public QObject
{
    Q_OBJECT
public:
    int lastCommand = -1;
    QVariant lastPayload;
signals:
    void command(Command command, QVariant payload);
public slots:
    void receive(Command command, QVariant payload)
    {
        lastCommand = command;
        lastPayload = payload;
    }
};

} // namespace

class tst_Command : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerCommandMetaTypes(); }
    void commandTravelsQueuedByName_data();
    void commandTravelsQueuedByName();
};

void tst_Command::commandTravelsQueuedByName_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("first value") << 0;
    QTest::newRow("value after an unused one") << 31;
    QTest::newRow("last value") << 138;
}

// A queued signal (every command crosses threads so) finds its argument type by the name in the signature, so the
// registration name must be exactly "Command" and the value must arrive unchanged.
void tst_Command::commandTravelsQueuedByName()
{
    QFETCH(int, value);
    QCOMPARE(QMetaType::type("Command"), qMetaTypeId<Command>());

    BusEnd sender;
    BusEnd receiver;
    connect(&sender, &BusEnd::command, &receiver, &BusEnd::receive, Qt::QueuedConnection);
    emit sender.command(static_cast<Command>(value), QStringLiteral("payload"));
    QTRY_COMPARE(receiver.lastCommand, value);
    QCOMPARE(receiver.lastPayload.toString(), QStringLiteral("payload"));
}

QTEST_GUILESS_MAIN(tst_Command)
#include "tst_command.moc"
