#include "webapi/RandomString.h"

#include <QtTest>

class tst_Message : public QObject
{
    Q_OBJECT

private slots:
    void randomStringHasLengthAndAlphabet_data();
    void randomStringHasLengthAndAlphabet();
    void randomStringsDoNotRepeat();
};

void tst_Message::randomStringHasLengthAndAlphabet_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero gives empty") << 0 << 0;
    QTest::newRow("negative gives empty") << -3 << 0;
    QTest::newRow("four for a message id") << 4 << 4;
    QTest::newRow("twenty for a nonce") << 20 << 20;
}

void tst_Message::randomStringHasLengthAndAlphabet()
{
    QFETCH(int, length);
    QFETCH(int, expected);
    const QString text = randomString(length);
    QCOMPARE(text.size(), expected);
    for (QChar c : text)
        QVERIFY2((c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                     || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                     || (c >= QLatin1Char('0') && c <= QLatin1Char('9')),
                 qPrintable(text));
}

void tst_Message::randomStringsDoNotRepeat()
{
    // 62^12 values: a repeat among a thousand draws means the generator is not random.
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(randomString(12));
    QCOMPARE(seen.size(), 1000);
}

QTEST_GUILESS_MAIN(tst_Message)
#include "tst_message.moc"
