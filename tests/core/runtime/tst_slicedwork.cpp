#include "runtime/SlicedWork.h"

#include <QtTest>

#include <vector>

namespace {

// A queue of numbered items, each costing about `itemNs` of the thread's time; what was
// done, in the order it was done, and the turn of the event loop each item was done in.
struct Queue
{
    int size = 0;
    qint64 itemNs = 0;
    int next = 0;
    std::vector<int> done;
    std::vector<int> turnOf;
    const int *turns = nullptr;

    int step(int count)
    {
        for (int taken = 0; taken < count && next < size; ++taken) {
            QElapsedTimer clock;
            clock.start();
            while (clock.nsecsElapsed() < itemNs) {
            }
            done.push_back(next++);
            turnOf.push_back(turns ? *turns : 0);
        }
        return size - next;
    }

    // Items 0 .. count-1, each once, in order.
    bool doneInOrder(int count) const
    {
        if (int(done.size()) != count)
            return false;
        for (int i = 0; i < count; ++i) {
            if (done[i] != i)
                return false;
        }
        return true;
    }
};

} // namespace

// The work queue that spreads itself over turns of its thread's event loop.
class tst_SlicedWork : public QObject
{
    Q_OBJECT

private slots:
    void longQueueIsDoneOverManyTurns();
    void endings_data();
    void endings();
};

// 20,000 items of 5 microseconds in slices of 4 ms: every item once, in order, over many
// turns, with other events handled between the slices.
void tst_SlicedWork::longQueueIsDoneOverManyTurns()
{
    int turns = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
    ticker.start(0);

    Queue queue;
    queue.size = 20000;
    queue.itemNs = 5000;
    queue.turns = &turns;
    SlicedWork work;
    work.start([&queue](int count) { return queue.step(count); });
    QVERIFY(work.isRunning());
    QVERIFY(queue.done.empty());
    QTRY_VERIFY_WITH_TIMEOUT(!work.isRunning(), 20000);

    QVERIFY(queue.doneInOrder(queue.size));
    QVERIFY2(work.slicesRun() >= 10, qPrintable(QString::number(work.slicesRun())));
    const int firstTurn = queue.turnOf.front();
    const int lastTurn = queue.turnOf.back();
    QVERIFY2(lastTurn - firstTurn >= 10, qPrintable(QStringLiteral("%1 turns").arg(lastTurn - firstTurn)));
    // Nothing more is done once the queue is through.
    const int slices = work.slicesRun();
    QTest::qWait(20);
    QCOMPARE(work.slicesRun(), slices);
}

// How a queue ends: run out at once within its start, finished now, stopped, or replaced
// by another queue midway.
void tst_SlicedWork::endings_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("firstDone");
    QTest::addColumn<int>("secondDone");
    QTest::newRow("a short queue started at once is done before the start returns") << "at once" << 50 << 0;
    QTest::newRow("finish does the rest now, in order") << "finish" << 5000 << 0;
    QTest::newRow("stop leaves the rest undone") << "stop" << -1 << 0;
    QTest::newRow("a new start takes the place of the queue") << "replace" << -1 << 3000;
}

void tst_SlicedWork::endings()
{
    QFETCH(QString, ending);
    QFETCH(int, firstDone);
    QFETCH(int, secondDone);
    Queue first;
    first.size = ending == "at once" ? 50 : 5000;
    first.itemNs = ending == "at once" ? 0 : 5000;
    Queue second;
    second.size = 3000;
    SlicedWork work;
    if (ending == "at once") {
        work.start([&first](int count) { return first.step(count); }, SlicedWork::AtOnce);
        QVERIFY(!work.isRunning());
        QVERIFY(first.doneInOrder(firstDone));
        return;
    }
    work.start([&first](int count) { return first.step(count); });
    // One slice, then the ending.
    QTRY_VERIFY(work.slicesRun() >= 1);
    QVERIFY(!first.done.empty());
    QVERIFY(int(first.done.size()) < first.size);
    const int doneBefore = int(first.done.size());
    if (ending == "finish") {
        work.finish();
        QVERIFY(!work.isRunning());
    } else if (ending == "stop") {
        work.stop();
    } else {
        work.start([&second](int count) { return second.step(count); });
    }
    QTRY_VERIFY(!work.isRunning());
    QTest::qWait(20);
    QVERIFY(first.doneInOrder(firstDone >= 0 ? firstDone : doneBefore));
    QVERIFY(second.doneInOrder(secondDone));
}

QTEST_GUILESS_MAIN(tst_SlicedWork)
#include "tst_slicedwork.moc"
