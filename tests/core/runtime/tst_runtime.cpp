/*
 * Checks the record base classes, the stored preferences, the size and count formatters, the
 * server clock correction and the session globals. Small local records exercise the bases through
 * references, while the preferences are compared as whole JSON objects, so that a missing or extra
 * key shows. Formatter and clock tests are tables of inputs and exact results. Count suffixes, the
 * clock offset and the shared preferences are process-wide state, so the tests that change them
 * set what they need and the clock and preference tests put the defaults back.
 */
#include "runtime/AbstractDBJsonable.h"
#include "runtime/Formatters.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/ServerTime.h"

#include <QtTest>

namespace {

// A record that overrides none of the JSON operations.
struct BareRecord : AbstractDBJsonable {
    bool cleared = false;
    QString key;
    // The flag records that this override ran, which an empty key alone could not prove for a
    // record that was empty already.
    void clear() override { key.clear(); cleared = true; }
    bool isEmpty() const override { return key.isEmpty(); }
};

// Two jsonable bases that share one AbstractData part.
struct Request : virtual AbstractJsonable {
    QString id;
    void clear() override { id.clear(); }
    bool isEmpty() const override { return id.isEmpty(); }
};
struct Response : virtual AbstractJsonable {
    void clear() override {}
    // Reports empty at all times, so a valid Session seen through this base can only come from
    // Session's own override.
    bool isEmpty() const override { return true; }
};
// Both bases override clear() and isEmpty() of one shared virtual base, so Session must supply the
// final versions; without them the class would not compile.
struct Session : Request, Response {
    void clear() override { Request::clear(); }
    bool isEmpty() const override { return Request::isEmpty(); }
};

} // namespace

class tst_Runtime : public QObject
{
    Q_OBJECT

private slots:
    void recordWithoutJsonFormsRefusesInput();
    void isValidIsTheNegationOfIsEmpty();
    void twoJsonableBasesShareOneRecordPart();

    void preferencesDefaultsAndKeys();
    void preferencesReadEachKeyOnItsOwn_data();
    void preferencesReadEachKeyOnItsOwn();
    void preferencesRoundTrip();
    void preferencesCopiesAreIndependent();

    void fileSize_data();
    void fileSize();
    void sizeProgress_data();
    void sizeProgress();
    void count_data();
    void count();
    void outOfTableIndexes();
    void serverTimeOffset_data();
    void serverTimeOffset();
    void serverTimeFollowsTheOffset();
    void sessionValuesAndSharedPreferences();
};

void tst_Runtime::recordWithoutJsonFormsRefusesInput()
{
    BareRecord record;
    QVERIFY(record.toJson().isEmpty());
    QVERIFY(record.toDBJson().isEmpty());
    // The object is not empty, so the false result comes from the base's default form and not from
    // a lack of data.
    QVERIFY(!record.fromJson(QJsonObject{{QStringLiteral("a"), 1}}));
    QVERIFY(!record.fromDBJson(QJsonObject{{QStringLiteral("a"), 1}}));
}

void tst_Runtime::isValidIsTheNegationOfIsEmpty()
{
    BareRecord record;
    QVERIFY(record.isEmpty());
    QVERIFY(!record.isValid());
    record.key = QStringLiteral("k");
    QVERIFY(record.isValid());
    // Calling through the base reference shows that clear() and isValid() reach the record's own
    // overrides.
    AbstractData &data = record;
    data.clear();
    QVERIFY(record.cleared);
    QVERIFY(!data.isValid());
}

void tst_Runtime::twoJsonableBasesShareOneRecordPart()
{
    Session session;
    session.id = QStringLiteral("s1");
    AbstractData &viaRequest = static_cast<Request &>(session);
    AbstractData &viaResponse = static_cast<Response &>(session);
    // Equal addresses prove a single shared part. With two copies, clearing through one base could
    // leave the other untouched.
    QCOMPARE(&viaRequest, &viaResponse);
    QVERIFY(viaResponse.isValid());
    viaResponse.clear();
    QVERIFY(session.isEmpty());
}

void tst_Runtime::preferencesDefaultsAndKeys()
{
    // The stored keys and defaults as earlier versions wrote them; a changed spelling
    // would silently drop the user's preferences.
    const QJsonObject expected{
        {"_autoDownloadImages", true},
        {"_autoDownloadVideos", false},
        {"_autoDownloadFiles", false},
        {"_notificationsEnabled", true},
        {"_notificationSoundEnabled", true},
        {"_notificationPreviewEnabled", true},
        {"_chatBackgroundPath", ":/Images/img_default_chat_bg.png"},
        {"_sendKey", "enter"},
        {"_scaleFactor", 0},
        {"_password", "NOPASSWORD"},
        {"_appsizewidth", -1},
        {"_appsizeheight", -1},
        {"_appposx", -1},
        {"_appposy", -1},
        {"_ismaximized", false},
        {"_proxyType", 2},
        {"_proxyHostName", ""},
        {"_proxyPort", -1},
        {"_proxyUsername", ""},
        {"_proxyPassword", ""},
        {"_font", 0},
        {"_themeState", "defaulttheme"},
        {"_lastBackgroundPath", ":/Images/img_default_chat_bg.png"},
        {"_language", "default"},
        {"_lastthemeState", "nouserthemeloaded"},
    };
    MainSettings fresh;
    // Comparing whole objects catches a missing key, an extra one and a changed default alike; the
    // order of keys does not matter.
    QCOMPARE(fresh.toJson(), expected);
    QCOMPARE(fresh.toDBJson(), expected);
    // A record holding nothing but defaults still counts as present, so isEmpty() cannot be used
    // to detect untouched preferences.
    QVERIFY(!fresh.isEmpty());

    MainSettings changed;
    changed.setAutoDownloadImages(false);
    changed.setProxyPort(8080);
    changed.setLanguage("english");
    // An empty object is accepted, and each absent key returns to its default instead of keeping
    // the current value: the port goes from 8080 back to -1.
    QVERIFY(changed.fromJson(QJsonObject()));
    QCOMPARE(changed, fresh);

    changed.setMaximized(true);
    changed.setPassword("1234");
    changed.clear();
    QCOMPARE(changed.toJson(), expected);
}

void tst_Runtime::preferencesReadEachKeyOnItsOwn_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QJsonValue>("readBack");

    QTest::newRow("control enter word") << "_sendKey" << QJsonValue("controlEnter") << QJsonValue("controlEnter");
    // The word must match exactly; whatever is not recognised falls back to Enter.
    QTest::newRow("send key word is case-sensitive") << "_sendKey" << QJsonValue("ControlEnter") << QJsonValue("enter");
    QTest::newRow("send key of another type") << "_sendKey" << QJsonValue(1) << QJsonValue("enter");
    QTest::newRow("fraction is no whole number") << "_scaleFactor" << QJsonValue(1.5) << QJsonValue(0);
    // A present key of the wrong type does not give the default, which is -1 here, but the type's
    // zero value. Only an absent key gives the default.
    QTest::newRow("number as text") << "_appposx" << QJsonValue("10") << QJsonValue(0);
    QTest::newRow("negative whole number") << "_appposy" << QJsonValue(-20) << QJsonValue(-20);
    // The default is true, so the false read back shows that the number was not treated as a truth
    // value and the default was not used.
    QTest::newRow("number is no boolean") << "_autoDownloadImages" << QJsonValue(1) << QJsonValue(false);
    QTest::newRow("boolean read") << "_autoDownloadVideos" << QJsonValue(true) << QJsonValue(true);
    // The result is an empty text, not the default word NOPASSWORD, following the same rule for a
    // value of the wrong type.
    QTest::newRow("text of another type") << "_password" << QJsonValue(5) << QJsonValue("");
    QTest::newRow("lower-case maximized key") << "_ismaximized" << QJsonValue(true) << QJsonValue(true);
}

void tst_Runtime::preferencesReadEachKeyOnItsOwn()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, stored);
    QFETCH(QJsonValue, readBack);

    MainSettings settings;
    QVERIFY(settings.fromJson(QJsonObject{{key, stored}}));
    const QJsonObject written = settings.toJson();
    QCOMPARE(written.value(key), readBack);
    // Every other key keeps its default.
    QJsonObject rest = written;
    rest.remove(key);
    QJsonObject defaults = MainSettings().toJson();
    defaults.remove(key);
    // The tested key is removed from both sides, so any other difference means that reading one
    // key disturbed another.
    QCOMPARE(rest, defaults);
}

void tst_Runtime::preferencesRoundTrip()
{
    MainSettings settings;
    // The values set here differ from the defaults, so a field lost on the way would come back as
    // its default and break the comparison.
    settings.setAutoDownloadImages(false);
    settings.setAutoDownloadFiles(true);
    settings.setNotificationSoundEnabled(false);
    settings.setChatBackgroundPath("/home/u/bg.png");
    settings.setSendKey(MainSettings::SendOnControlEnter);
    settings.setScaleFactor(125);
    settings.setPassword("hash");
    settings.setAppSizeWidth(1280);
    settings.setAppSizeHeight(720);
    settings.setAppPosX(10);
    settings.setAppPosY(-5);
    settings.setMaximized(true);
    settings.setProxyType(1);
    settings.setProxyHostName("proxy.local");
    settings.setProxyPort(1080);
    settings.setProxyUsername("me");
    settings.setProxyPassword("secret");
    settings.setFont(2);
    settings.setThemeState("nightmode");
    settings.setLastBackgroundPath("/x.png");
    settings.setLanguage("english");
    settings.setLastThemeState("userthemewasloaded");

    MainSettings readBack;
    // This goes through the database form, while the send key check further down uses the plain
    // JSON form.
    QVERIFY(readBack.fromDBJson(settings.toDBJson()));
    QCOMPARE(readBack, settings);
    QCOMPARE(readBack.sendKey(), 1);
    QCOMPARE(readBack.proxyHostName(), QString("proxy.local"));

    // A send key outside the two known values is written as Enter.
    settings.setSendKey(2);
    QCOMPARE(settings.toJson().value("_sendKey").toString(), QString("enter"));
    QVERIFY(readBack.fromJson(settings.toJson()));
    // The record held 1 from the first round trip, so 0 shows that the word "enter" was really
    // read and replaced it.
    QCOMPARE(readBack.sendKey(), 0);
}

void tst_Runtime::preferencesCopiesAreIndependent()
{
    MainSettings shared;
    MainSettings copy(shared);
    copy.setFont(3);
    QCOMPARE(shared.font(), 0);
    shared = copy;
    QCOMPARE(shared.font(), 3);

    // Readers on one thread while another writes: every read sees a whole value.
    QAtomicInt running(1);
    // The thread captures the locals by reference, so they must outlive it; the wait below keeps
    // them alive until the loop has ended.
    QThread *writer = QThread::create([&] {
        for (int i = 0; running.loadRelaxed(); ++i) {
            // The two values differ in both length and letter, so a mixture of old and new would
            // match neither of them.
            shared.setProxyHostName(i % 2 ? QString(200, 'a') : QString(100, 'b'));
            shared.fromJson(shared.toJson());
        }
    });
    writer->start();
    for (int i = 0; i < 2000; ++i) {
        // The reader takes a full copy and then reads the copy, so copying itself has to hold up
        // against the writer. An empty host is valid because the writer may not have set one yet.
        const QString host = MainSettings(shared).proxyHostName();
        QVERIFY(host.isEmpty() || host == QString(200, 'a') || host == QString(100, 'b'));
    }
    // Relaxed order is enough because the flag only ends the loop and hands over no data.
    running.storeRelaxed(0);
    // A QThread must have finished before it is deleted, so the wait has to come first.
    writer->wait();
    delete writer;
}

void tst_Runtime::fileSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0 B";
    QTest::newRow("negative stays in bytes") << qint64(-5000) << "-5000 B";
    // A unit is left only when the size is above its limit, not at it: 1024 stays in bytes and
    // 1025 becomes 1.0 KB.
    QTest::newRow("1024 is still bytes") << qint64(1024) << "1024 B";
    QTest::newRow("1025") << qint64(1025) << "1.0 KB";
    QTest::newRow("1536") << qint64(1536) << "1.5 KB";
    // The unit is chosen before rounding: 1048575 / 1024 is 1023.999, which rounds to 1024.0 but
    // does not move up to MB.
    QTest::newRow("1048575 rounds up") << qint64(1048575) << "1024.0 KB";
    QTest::newRow("1048576 is still KB") << qint64(1048576) << "1024.0 KB";
    QTest::newRow("1048577") << qint64(1048577) << "1.0 MB";
    QTest::newRow("1073741824 is still MB") << qint64(1073741824) << "1024.0 MB";
    QTest::newRow("5 GB") << qint64(5) * 1073741824 << "5.0 GB";
    // GB is the last unit, so larger sizes only get a longer number: 10995116277760 / 1073741824 =
    // 10240.
    QTest::newRow("beyond 32 bits") << Q_INT64_C(10995116277760) << "10240.0 GB";
}

void tst_Runtime::fileSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(formatFileSize(bytes), text);
}

void tst_Runtime::sizeProgress_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("widthProbe");
    // The total picks the unit for both numbers: 524288 / 1048576 = 0.5, although alone it would
    // be shown in KB. The probe has one 5 for each character of the done number, its point
    // included, and then a dot.
    QTest::newRow("done takes the total's unit") << qint64(524288) << qint64(2097152) << "0.5 / 2.0 MB" << "555.";
    QTest::newRow("bytes") << qint64(12) << qint64(900) << "12 / 900 B" << "55.";
    // The total "10.0" has four characters and the probe only three fives, so the probe follows
    // the done number.
    QTest::newRow("large done in GB") << Q_INT64_C(1610612736) << Q_INT64_C(10737418240) << "1.5 / 10.0 GB" << "555.";
    QTest::newRow("nothing done") << qint64(0) << qint64(1536) << "0.0 / 1.5 KB" << "555.";
    QTest::newRow("three characters") << qint64(999) << qint64(999) << "999 / 999 B" << "555.";
}

void tst_Runtime::sizeProgress()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    QFETCH(QString, widthProbe);
    QCOMPARE(formatSizeProgress(done, total), text);
    QCOMPARE(sizeProgressTemplate(done, total), widthProbe);
}

void tst_Runtime::count_data()
{
    QTest::addColumn<bool>("suffixesSet");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << true << 999 << "999";
    QTest::newRow("negative is plain") << true << -4000 << "-4000";
    QTest::newRow("thousand") << true << 1000 << "1.0 K";
    // The magnitude is fixed before rounding, so 999.999 is shown as 1000.0 K. Unlike file sizes,
    // a count moves up exactly at the limit, as 1000 and 1000000 do.
    QTest::newRow("999999 stays in K") << true << 999999 << "1000.0 K";
    QTest::newRow("million") << true << 1000000 << "1.0 M";
    QTest::newRow("billion") << true << 1000000000 << "1.0 B";
    QTest::newRow("largest int") << true << INT_MAX << "2.1 B";
    // The space before the suffix stays even when the suffix is empty, hence the trailing blank.
    QTest::newRow("no suffix before they are set") << false << 1500 << "1.5 ";
    QTest::newRow("small counts need no suffix") << false << 7 << "7";
}

void tst_Runtime::count()
{
    QFETCH(bool, suffixesSet);
    QFETCH(int, count);
    QFETCH(QString, text);
    // The suffixes outlive a row, so both branches set them; otherwise the last rows would still
    // see K, M and B from the rows before.
    if (suffixesSet)
        setCountSuffixes(QString(), "K", "M", "B");
    else
        setCountSuffixes(QString(), QString(), QString(), QString());
    QCOMPARE(formatCount(count), text);
}

void tst_Runtime::outOfTableIndexes()
{
    // An index outside the table gives a divisor of 1, so dividing by it leaves the value as it is
    // and cannot divide by zero.
    QCOMPARE(sizeUnitDivisor(4), qint64(1));
    QCOMPARE(sizeUnitDivisor(-1), qint64(1));
    QVERIFY(sizeUnitName(7).isEmpty());
    QCOMPARE(countDivisor(4), 1);
    QVERIFY(countSuffix(-1).isEmpty());
    // The index is not the number of steps of 1024: 2048 is shown in KB, yet its index is 2. For
    // counts, a million also has index 2, matching the third suffix set.
    QCOMPARE(sizeUnitFor(2048), 2);
    QCOMPARE(countMagnitude(1000000), 2);
}

void tst_Runtime::serverTimeOffset_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("local");
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<qint64>("secs");
    QTest::newRow("no offset") << qint64(0) << Q_INT64_C(1700000000999) << Q_INT64_C(1700000000999) << Q_INT64_C(1700000000);
    // The offset is applied before the cut to seconds: 1700000000200 - 1500 ends in 8700, giving
    // second 8. The next row starts 600 ms later and loses only one second.
    QTest::newRow("behind, low millis: two seconds") << qint64(-1500) << Q_INT64_C(1700000000200) << Q_INT64_C(1699999998700) << Q_INT64_C(1699999998);
    QTest::newRow("behind, high millis: one second") << qint64(-1500) << Q_INT64_C(1700000000800) << Q_INT64_C(1699999999300) << Q_INT64_C(1699999999);
    QTest::newRow("ahead") << qint64(2500) << Q_INT64_C(1700000000600) << Q_INT64_C(1700000003100) << Q_INT64_C(1700000003);
    // 4102444800 seconds exceed the signed 32-bit limit of 2147483647, so the result must stay 64
    // bits wide.
    QTest::newRow("after 2038") << qint64(0) << Q_INT64_C(4102444800000) << Q_INT64_C(4102444800000) << Q_INT64_C(4102444800);
    // Integer division gives -1500 / 1000 = -1, where rounding down would give -2.
    QTest::newRow("before the epoch truncates toward zero") << qint64(-1500) << qint64(0) << qint64(-1500) << qint64(-1);
}

void tst_Runtime::serverTimeOffset()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, local);
    QFETCH(qint64, msecs);
    QFETCH(qint64, secs);
    ServerTime::setOffset(offset);
    QCOMPARE(ServerTime::offset(), offset);
    QCOMPARE(ServerTime::correctedMSecs(local), msecs);
    QCOMPARE(ServerTime::correctedSecs(local), secs);
    ServerTime::setOffset(0);
}

void tst_Runtime::serverTimeFollowsTheOffset()
{
    // A year is 31536000000 ms, far more than the test can take to run, so a corrected time cannot
    // be confused with an uncorrected one.
    const qint64 offset = Q_INT64_C(86400000) * 365;
    ServerTime::setOffset(offset);
    // The clock moves during the test, so readings before and after bracket the corrected ones
    // instead of asking for an exact match.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const qint64 corrected = ServerTime::currentMSecsSinceEpoch();
    const qint64 seconds = ServerTime::currentSecsSinceEpoch();
    const QDateTime dateTime = ServerTime::currentDateTime();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    // The offset is put back before the checks because a failing check leaves the slot at once.
    ServerTime::setOffset(0);

    QVERIFY(corrected >= before + offset && corrected <= after + offset);
    // Both bounds are cut to whole seconds just as the result is, so a reading taken within a
    // second still falls between them.
    QVERIFY(seconds >= (before + offset) / 1000 && seconds <= (after + offset) / 1000);
    QVERIFY(dateTime.toMSecsSinceEpoch() >= before + offset);
    QCOMPARE(dateTime.timeSpec(), Qt::LocalTime);
}

void tst_Runtime::sessionValuesAndSharedPreferences()
{
    Globals::setUserName("989121234567");
    Globals::setToken("t0k");
    Globals::setHashMethod("SHA1");
    Globals::setLanguage("english");
    Globals::setAppVersion("1.0.15");
    QCOMPARE(Globals::userName(), QString("989121234567"));
    QCOMPARE(Globals::token(), QString("t0k"));
    QCOMPARE(Globals::hashMethod(), QString("SHA1"));
    QCOMPARE(Globals::language(), QString("english"));
    QCOMPARE(Globals::appVersion(), QString("1.0.15"));

    MainSettings *shared = Globals::mainSettingsInstance();
    // Both calls must return the same object, because changes made through the pointer are meant
    // to be seen by later callers.
    QCOMPARE(shared, Globals::mainSettingsInstance());
    shared->setFont(4);
    MainSettings copy = Globals::mainSettings();
    QCOMPARE(copy.font(), 4);
    copy.setFont(1);
    // The shared record still has 4 after the copy was set to 1, so changing the preferences for
    // everyone requires the instance pointer.
    QCOMPARE(Globals::mainSettingsInstance()->font(), 4);
    // The shared preferences live on after this slot, so they go back to the defaults instead of
    // keeping font 4.
    shared->clear();
}

// Runs the slots under a QCoreApplication, so no display is needed. The included moc output must
// follow the class, since the class is declared in a source file.
QTEST_GUILESS_MAIN(tst_Runtime)
#include "tst_runtime.moc"
