#include "network/RetryBackoff.h"

#include <QtTest>

// The back-off rule alone, with the random draw given by the test: the waits double from
// the first up to the longest, each taken from its upper part, and a success starts over.
class tst_RetryBackoff : public QObject
{
    Q_OBJECT

private slots:
    void waitsGrowToTheLongest_data();
    void waitsGrowToTheLongest();
    void successStartsOver();
    void jitterSpreadsClientsThatFailedTogether();
};

namespace {

RetryBackoff::Policy policy(int first, int longest, double jitter)
{
    RetryBackoff::Policy made;
    made.firstWaitMs = first;
    made.longestWaitMs = longest;
    made.jitter = jitter;
    return made;
}

} // namespace

void tst_RetryBackoff::waitsGrowToTheLongest_data()
{
    QTest::addColumn<double>("draw");
    QTest::addColumn<QList<int>>("waits");
    // 5 s doubling to 120 s; a draw of 0 takes the whole nominal wait, of 1 its lower end.
    QTest::newRow("no jitter drawn") << 0.0 << QList<int>{5000, 10000, 20000, 40000, 80000, 120000, 120000, 120000};
    QTest::newRow("the whole jitter drawn") << 0.999999
            << QList<int>{4000, 8000, 16000, 32000, 64000, 96000, 96000, 96000};
    QTest::newRow("half the jitter") << 0.5 << QList<int>{4500, 9000, 18000, 36000, 72000, 108000, 108000, 108000};
}

void tst_RetryBackoff::waitsGrowToTheLongest()
{
    QFETCH(double, draw);
    QFETCH(QList<int>, waits);
    RetryBackoff backoff(policy(5000, 120000, 0.2), [draw] { return draw; });
    QList<int> seen;
    for (int i = 0; i < waits.size(); ++i)
        seen.append(backoff.nextWaitMs());
    // The draw rounds down to whole milliseconds.
    for (int i = 0; i < waits.size(); ++i)
        QVERIFY2(qAbs(seen.at(i) - waits.at(i)) <= 1, qPrintable(QStringLiteral("%1: %2").arg(i).arg(seen.at(i))));
    // However long the service fails, the wait stays bounded.
    for (int i = 0; i < 1000; ++i)
        QVERIFY(backoff.nextWaitMs() <= 120000);
    QCOMPARE(backoff.failures(), 64);
}

// A success (the service answered) puts the next failure back to the first wait.
void tst_RetryBackoff::successStartsOver()
{
    RetryBackoff backoff(policy(200, 4800, 0.0));
    QCOMPARE(backoff.nextWaitMs(), 200);
    QCOMPARE(backoff.nextWaitMs(), 400);
    QCOMPARE(backoff.nextWaitMs(), 800);
    backoff.reset();
    QCOMPARE(backoff.failures(), 0);
    QCOMPARE(backoff.nextWaitMs(), 200);
    QCOMPARE(backoff.nextWaitMs(), 400);
}

// With the process's own random draw, clients that failed at the same moment wait
// different times, each within its bounds.
void tst_RetryBackoff::jitterSpreadsClientsThatFailedTogether()
{
    QSet<int> firstWaits;
    for (int client = 0; client < 50; ++client) {
        RetryBackoff backoff(policy(5000, 120000, 0.2));
        const int first = backoff.nextWaitMs();
        QVERIFY2(first > 4000 && first <= 5000, qPrintable(QString::number(first)));
        firstWaits.insert(first);
        const int second = backoff.nextWaitMs();
        QVERIFY2(second > 8000 && second <= 10000, qPrintable(QString::number(second)));
    }
    QVERIFY2(firstWaits.size() > 25, qPrintable(QString::number(firstWaits.size())));
}

QTEST_GUILESS_MAIN(tst_RetryBackoff)
#include "tst_retrybackoff.moc"
