#include "runtime/AbstractDBJsonable.h"
#include "runtime/MainSettings.h"

#include <QtTest>

namespace {

// A record that overrides none of the JSON operations.
struct BareRecord : AbstractDBJsonable {
    bool cleared = false;
    QString key;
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
    bool isEmpty() const override { return true; }
};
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
};

void tst_Runtime::recordWithoutJsonFormsRefusesInput()
{
    BareRecord record;
    QVERIFY(record.toJson().isEmpty());
    QVERIFY(record.toDBJson().isEmpty());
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
    QCOMPARE(fresh.toJson(), expected);
    QCOMPARE(fresh.toDBJson(), expected);
    QVERIFY(!fresh.isEmpty());

    MainSettings changed;
    changed.setAutoDownloadImages(false);
    changed.setProxyPort(8080);
    changed.setLanguage("english");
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
    QTest::newRow("send key word is case-sensitive") << "_sendKey" << QJsonValue("ControlEnter") << QJsonValue("enter");
    QTest::newRow("send key of another type") << "_sendKey" << QJsonValue(1) << QJsonValue("enter");
    QTest::newRow("fraction is no whole number") << "_scaleFactor" << QJsonValue(1.5) << QJsonValue(0);
    QTest::newRow("number as text") << "_appposx" << QJsonValue("10") << QJsonValue(0);
    QTest::newRow("negative whole number") << "_appposy" << QJsonValue(-20) << QJsonValue(-20);
    QTest::newRow("number is no boolean") << "_autoDownloadImages" << QJsonValue(1) << QJsonValue(false);
    QTest::newRow("boolean read") << "_autoDownloadVideos" << QJsonValue(true) << QJsonValue(true);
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
    QCOMPARE(rest, defaults);
}

void tst_Runtime::preferencesRoundTrip()
{
    MainSettings settings;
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
    QVERIFY(readBack.fromDBJson(settings.toDBJson()));
    QCOMPARE(readBack, settings);
    QCOMPARE(readBack.sendKey(), 1);
    QCOMPARE(readBack.proxyHostName(), QString("proxy.local"));

    // A send key outside the two known values is written as Enter.
    settings.setSendKey(2);
    QCOMPARE(settings.toJson().value("_sendKey").toString(), QString("enter"));
    QVERIFY(readBack.fromJson(settings.toJson()));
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
    QThread *writer = QThread::create([&] {
        for (int i = 0; running.loadRelaxed(); ++i) {
            shared.setProxyHostName(i % 2 ? QString(200, 'a') : QString(100, 'b'));
            shared.fromJson(shared.toJson());
        }
    });
    writer->start();
    for (int i = 0; i < 2000; ++i) {
        const QString host = MainSettings(shared).proxyHostName();
        QVERIFY(host.isEmpty() || host == QString(200, 'a') || host == QString(100, 'b'));
    }
    running.storeRelaxed(0);
    writer->wait();
    delete writer;
}

QTEST_GUILESS_MAIN(tst_Runtime)
#include "tst_runtime.moc"
