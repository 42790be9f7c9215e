#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/Passcode.h"

#include <QtTest>

namespace {

// Rounds enough for the check's logic; the stored text carries its own count.
constexpr int kQuickRounds = 1000;

QString units(std::initializer_list<ushort> codes)
{
    QString text;
    for (ushort code : codes)
        text.append(QChar(code));
    return text;
}

} // namespace

class tst_Passcode : public QObject
{
    Q_OBJECT

private slots:
    void legacyDigestBitForBit_data();
    void legacyDigestBitForBit();
    void checks_data();
    void checks();
    void saltedFormIsTaggedAndFresh();
    void damagedSaltedTextNeverUnlocks_data();
    void damagedSaltedTextNeverUnlocks();
    void noPasscodeSetNeverUnlocks();
};

void tst_Passcode::legacyDigestBitForBit_data()
{
    QTest::addColumn<QString>("passcode");
    QTest::addColumn<QString>("digest");
    // SHA-1 7110eda4 d09e062a a5e4a390 b0a572ac 0d2c0220: malformed bytes become U+FFFD one
    // by one, the rest is read as UTF-8.
    QTest::newRow("1234") << "1234"
                          << units({0x71, 0x10, 0xfffd, 0xfffd, 0x41e, 0x6, 0x2a, 0xfffd, 0x48d0, 0xfffd, 0xfffd,
                                    0x72, 0xfffd, 0xd, 0x2c, 0x2, 0x20});
    // SHA-1 008451a0...: the digest ends at its first zero byte, here the first.
    QTest::newRow("127: a leading zero byte") << "127" << QString();
    QTest::newRow("351: a leading zero byte too") << "351" << QString();
}

// The legacy digest text is what earlier versions stored: it is computed exactly as they did.
void tst_Passcode::legacyDigestBitForBit()
{
    QFETCH(QString, passcode);
    QFETCH(QString, digest);
    QCOMPARE(Passcode::digestText(passcode), digest);
}

void tst_Passcode::checks_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("unlocks");
    const QString legacy1234 = Passcode::digestText(QStringLiteral("1234"));
    const QString new127 = Passcode::storedForm(QStringLiteral("127"), kQuickRounds);
    const QString newPersian = Passcode::storedForm(QStringLiteral("رمز۱۲۳"), kQuickRounds);
    QTest::newRow("legacy text, right passcode") << legacy1234 << "1234" << true;
    QTest::newRow("legacy text, wrong passcode") << legacy1234 << "1235" << false;
    QTest::newRow("legacy text, empty entry") << legacy1234 << "" << false;
    QTest::newRow("salted, right passcode") << new127 << "127" << true;
    // The legacy digests of these three are all empty: the salted form tells them apart.
    QTest::newRow("salted, 351 shares 127's legacy digest") << new127 << "351" << false;
    QTest::newRow("salted, 381 shares it too") << new127 << "381" << false;
    QTest::newRow("salted, longer entry") << new127 << "1270" << false;
    QTest::newRow("salted, empty entry") << new127 << "" << false;
    QTest::newRow("salted, Persian passcode") << newPersian << "رمز۱۲۳" << true;
    QTest::newRow("salted, Persian passcode, ASCII digits") << newPersian << "رمز123" << false;
}

// Both stored forms unlock with their passcode and nothing else; an empty entry never does.
void tst_Passcode::checks()
{
    QFETCH(QString, stored);
    QFETCH(QString, entered);
    QFETCH(bool, unlocks);
    QCOMPARE(Passcode::matchesStored(stored, entered), unlocks);
    MainSettings settings;
    settings.setPassword(stored);
    QCOMPARE(Passcode::matches(settings, entered), unlocks);
}

// A new passcode is stored tagged and salted, longer than any legacy text, so the two forms
// cannot be mistaken; the same passcode set twice is stored differently; an empty one is
// refused.
void tst_Passcode::saltedFormIsTaggedAndFresh()
{
    const QString first = Passcode::storedForm(QStringLiteral("127"));
    const QString second = Passcode::storedForm(QStringLiteral("127"));
    QVERIFY(first.startsWith(QStringLiteral("$pbkdf2-sha256$%1$").arg(Passcode::kRounds)));
    QVERIFY(first.size() > 20);
    QVERIFY(first != second);
    QVERIFY(Passcode::matchesStored(second, QStringLiteral("127")));
    QVERIFY(Passcode::storedForm(QString()).isEmpty());
}

void tst_Passcode::damagedSaltedTextNeverUnlocks_data()
{
    QTest::addColumn<QString>("stored");
    const QStringList good = Passcode::storedForm(QStringLiteral("127"), kQuickRounds).split(QLatin1Char('$'));
    const auto with = [&good](int part, const QString &value) {
        QStringList parts = good;
        parts[part] = value;
        return parts.join(QLatin1Char('$'));
    };
    QTest::newRow("rounds beyond reason") << with(2, QStringLiteral("2000000000"));
    QTest::newRow("rounds not a number") << with(2, QStringLiteral("many"));
    QTest::newRow("too few rounds") << with(2, QStringLiteral("1"));
    QTest::newRow("salt not Base64") << with(3, QStringLiteral("%%%%"));
    QTest::newRow("key cut short") << with(4, good.at(4).left(20));
    QTest::newRow("a part missing") << good.mid(0, 4).join(QLatin1Char('$'));
}

// A damaged stored text is refused at once (no endless derivation) and unlocks nothing.
void tst_Passcode::damagedSaltedTextNeverUnlocks()
{
    QFETCH(QString, stored);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!Passcode::matchesStored(stored, QStringLiteral("127")));
    QVERIFY(clock.elapsed() < 5000);
}

// Without a passcode (the record's default or the no-passcode word) nothing unlocks, even
// an entry whose digest would be that word.
void tst_Passcode::noPasscodeSetNeverUnlocks()
{
    MainSettings settings;
    QVERIFY(!Passcode::matches(settings, QStringLiteral("NOPASSWORD")));
    settings.setPassword(MainSettings::noPasscodeWord());
    QVERIFY(!settings.hasPasscode());
    QVERIFY(!Passcode::matches(settings, QStringLiteral("1234")));
}

QTEST_GUILESS_MAIN(tst_Passcode)
#include "tst_passcode.moc"
