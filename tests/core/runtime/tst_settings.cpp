/*
 * Exercises how settings, preferences, an older settings copy, the device id and the seed behave
 * in memory and on disk. Tests write through SettingsStore or DeviceInfoProvider and then mostly
 * drop the store with deleteInstance(), so that the next read has to come from disk as it would
 * after a restart. The store singleton, the data folder, the QSettings seed and the interface
 * source are shared by the tests, and cleanup() resets them in between. The executable has two
 * roles: main() runs the tests, or, when runChildStart() launched it, plays a short separate
 * program start that changes one setting.
 */
#include "runtime/CryptoHelper.h"
#include "runtime/DataBase.h"
#include "runtime/DeviceInfoProvider.h"
#include "runtime/Globals.h"
#include "runtime/MachineGuidProvider.h"
#include "runtime/MainSettings.h"
#include "runtime/SettingsStore.h"

#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <unistd.h>

namespace {

// Any non-empty value turns main() into the child role before the tests are reached, so a child
// can never start children of its own. Only the value "save" makes it save.
const char kChildEnv[] = "KELVANI_SETTINGS_CHILD";
// fullLegacy() stores each of these as "legacy-" plus the key, for example "legacy-Token", and
// legacyMigration() expects the same strings back.
const char *const kFiveKeys[] = {"Username", "Token", "HashMethod", "PhoneNo", "EncryptionMethod"};

// Runs this executable again as a separate program start that sets "Child" and then ends
// without any clean-up, saving first only when asked.
int runChildStart(bool save)
{
    // The child gets a full copy of this process's environment plus one variable, so locations
    // derived from the environment come out the same in both processes.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildEnv, save ? "save" : "nosave");
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    // Blocks this process for up to 30 seconds. A database still held here would stay held for the
    // child's whole life, so callers drop their store before the call.
    child.waitForFinished(30000);
    return child.exitCode();
}

// The false selects the older location; the same flag in databasePath() gives its path. The local
// DataBase goes out of scope on return, before a store looks at the legacy copy.
void writeLegacy(const QJsonObject &settings)
{
    DataBase legacy;
    legacy.setDBName("settingsDataBase", false);
    QVERIFY(legacy.putJsonObject("settingsObject", settings));
}

// A legacy copy that migration accepts: this machine's GUID and a non-empty value for each of the
// five keys.
QJsonObject fullLegacy()
{
    QJsonObject settings{{"MachineGuid", MachineGuidProvider::getMachineGuid()}};
    for (const char *key : kFiveKeys)
        settings.insert(key, QString("legacy-") + key);
    return settings;
}

// getSetting() leaves its output alone when the key is missing, so the marker tells an absent key
// from one stored as an empty string. The call also creates the store if there is none, which is
// how a read after deleteInstance() comes from disk.
QString setting(const QString &key)
{
    QString value("<absent>");
    SettingsStore::instance()->getSetting(key, value);
    return value;
}

// The defaults describe an adapter that filterMAC() accepts, so a caller spells out only the
// property that matters to its case.
NetworkInterfaceInfo nic(int index, const QString &mac, const QString &readable = "Ethernet",
                         bool loopBack = false, bool valid = true, const QString &name = "eth")
{
    NetworkInterfaceInfo info;
    info.valid = valid;
    info.loopBack = loopBack;
    info.hardwareAddress = mac;
    info.name = name;
    info.humanReadableName = readable;
    info.index = index;
    return info;
}

// The expected id, worked out apart from the provider: SHA-1 over the text followed by "dp", as 40
// lower-case hex digits. The text is a MAC address or, where no adapter qualifies, the seed with
// its braces.
QString deviceIdOf(const QString &mac)
{
    return QString::fromLatin1(QCryptographicHash::hash((mac + "dp").toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Each call makes a new object, but QSettings objects with the same organization and application
// names share their data, so a value set through one temporary is seen by the next. QSettings
// cannot be copied, so returning it by value relies on C++17 constructing it in place.
QSettings seedStore()
{
    return QSettings("Kelvani+", "Kelvani+ Desktop");
}

} // namespace

// Lets the test table carry the list in a QVariant. The macro has to stand outside the unnamed
// namespace and ahead of the functions that use the type.
Q_DECLARE_METATYPE(QList<NetworkInterfaceInfo>)

class tst_Settings : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void settingsSurviveARestartOnlyAfterSave();
    void absentKeysAndRemoval();
    void unchangedSavesWriteNothing();
    void removeAllEmptiesTheStoredObject();
    void storeThatWouldNotOpenKeepsWhatIsStored();
    void preferencesRecord();
    void legacyMigration_data();
    void legacyMigration();
    void removingTheLegacyCopyKeepsTheCurrentOne();

    void interfaceRules_data();
    void interfaceRules();
    void deviceIdIsKeptOnceStored();
    void seedIsCreatedOnceAndReused();
    void seedKeepsOtherMembersAndFollowsTheConfiguredCipher();
    void userAgentShape();
};

// Qt Test calls this by name after each test function and, for tests with a table, after each row.
// The store goes first so that it no longer holds the database when the folder is deleted. The
// seed is kept through QSettings and needs its own clearing.
void tst_Settings::cleanup()
{
    SettingsStore::deleteInstance();
    DeviceInfoProvider::setInterfaceSource(nullptr);
    QDir(DataBase::dataFolder()).removeRecursively();
    seedStore().clear();
}

// A set value is visible at once in its own process, but only a save carries it to the next start.
// The first child must therefore leave "Child" absent, and the second must leave it as "1".
void tst_Settings::settingsSurviveARestartOnlyAfterSave()
{
    SettingsStore *store = SettingsStore::instance();
    QVERIFY(store->setSetting("Token", "abc"));
    QCOMPARE(setting("Token"), QString("abc")); // at once, before any save
    store->saveSettings();
    SettingsStore::deleteInstance(); // releases the database for the next start

    QCOMPARE(runChildStart(false), 0);
    QCOMPARE(setting("Child"), QString("<absent>"));
    QCOMPARE(setting("Token"), QString("abc"));
    // The two reads above created a store again, so it must be released once more before the
    // second child runs.
    SettingsStore::deleteInstance();

    QCOMPARE(runChildStart(true), 0);
    QCOMPARE(setting("Child"), QString("1"));
}

// Every save writes the whole settings object and the preferences record; a save that
// changes nothing (a window drag saves the preferences again and again) must not grow the
// store's files.
void tst_Settings::unchangedSavesWriteNothing()
{
    SettingsStore *store = SettingsStore::instance();
    QVERIFY(store->setSetting("Token", "abc"));
    store->saveSettings();
    const QJsonObject preferences{{"Width", 900}, {"Height", 700}};
    store->saveMainSettings(preferences);
    // The current database is a folder, so the summed size of its files serves as the sign that
    // something was written.
    const QDir folder(DataBase::databasePath(QStringLiteral("settingsDataBase"), true));
    const auto size = [&folder] {
        qint64 bytes = 0;
        for (const QFileInfo &file : folder.entryInfoList(QDir::Files))
            bytes += file.size();
        return bytes;
    };
    const qint64 before = size();
    // With an empty or wrong folder both sums would be 0 and the comparison below would pass
    // without proving anything.
    QVERIFY(before > 0);
    for (int i = 0; i < 20; ++i) {
        store->saveSettings();
        store->saveMainSettings(preferences);
    }
    QCOMPARE(size(), before);
    // The counter-check: changing one member from 900 to 901 must make the files grow, which shows
    // that size() does notice a real write.
    store->saveMainSettings({{"Width", 901}, {"Height", 700}});
    QVERIFY(size() > before);
}

void tst_Settings::absentKeysAndRemoval()
{
    SettingsStore *store = SettingsStore::instance();
    QString value("unchanged");
    QVERIFY(!store->getSetting("missing", value));
    QCOMPARE(value, QString("unchanged"));
    store->setSetting("HashMethod", "SHA256");
    store->setSetting("EncryptionMethod", "AES128CBC");
    QCOMPARE(store->hashMethod(), QString("SHA256"));
    QCOMPARE(store->encryptionMethod(), QString("AES128CBC"));
    QVERIFY(store->removeSetting("HashMethod"));
    QVERIFY(store->hashMethod().isEmpty());
    store->saveSettings();
    // Set but not saved, so the reload must drop it and return to the saved state, which still has
    // EncryptionMethod.
    store->setSetting("Unsaved", "x");
    store->reloadSettings();
    QCOMPARE(setting("Unsaved"), QString("<absent>"));
    QCOMPARE(setting("EncryptionMethod"), QString("AES128CBC"));
}

void tst_Settings::removeAllEmptiesTheStoredObject()
{
    SettingsStore *store = SettingsStore::instance();
    store->setSetting("Username", "u");
    store->saveMainSettings(QJsonObject{{"_font", 2}});
    store->saveSettings();
    QVERIFY(store->removeAll());
    QCOMPARE(setting("Username"), QString("<absent>"));
    // The next use opens the database again; the preferences were not touched.
    QJsonObject preferences;
    QVERIFY(store->loadMainSettings(preferences));
    QCOMPARE(preferences, QJsonObject({{"_font", 2}}));
    // The read above may have been answered from memory; after the drop the same answer has to
    // come from disk.
    SettingsStore::deleteInstance();
    QCOMPARE(setting("Username"), QString("<absent>"));

    // What is set after removeAll survives the reopening save.
    store = SettingsStore::instance();
    QVERIFY(store->removeAll());
    store->setSetting("Username", "after");
    store->saveSettings();
    QCOMPARE(setting("Username"), QString("after"));
    store->removeSetting("Username");
    store->saveSettings();

    SettingsStore::deleteInstance();
    DataBase db;
    db.setDBName("settingsDataBase");
    // Filled in beforehand so that an empty result proves a stored, empty object was read. Had the
    // save skipped the empty object or the read found nothing, "x" or the old user name could
    // still be there.
    QJsonObject stored{{"x", 1}};
    QVERIFY(db.getJsonObject("settingsObject", stored));
    QVERIFY(stored.isEmpty());
}

void tst_Settings::storeThatWouldNotOpenKeepsWhatIsStored()
{
    SettingsStore::instance()->setSetting("Username", "u");
    SettingsStore::instance()->saveSettings();
    SettingsStore::deleteInstance();

    // Another (an exiting earlier start) still holds the database when the store is made.
    auto holder = std::make_unique<DataBase>();
    holder->setDBName("settingsDataBase");
    // Created while the holder has the database, so the store starts with nothing and "<absent>"
    // means not loaded, not lost. A later save that wrote only what this store knows would erase
    // Username.
    SettingsStore *store = SettingsStore::instance();
    QCOMPARE(setting("Username"), QString("<absent>"));
    store->setSetting("DeviceId", "d");
    holder.reset();

    // The save that opens it at last keeps what was stored and adds what was set since.
    store->saveSettings();
    QCOMPARE(setting("Username"), QString("u"));
    QCOMPARE(setting("DeviceId"), QString("d"));
    SettingsStore::deleteInstance();
    QCOMPARE(setting("Username"), QString("u"));
    QCOMPARE(setting("DeviceId"), QString("d"));
}

void tst_Settings::preferencesRecord()
{
    SettingsStore *store = SettingsStore::instance();
    QJsonObject object{{"kept", true}};
    QVERIFY(!store->loadMainSettings(object));
    QCOMPARE(object, QJsonObject({{"kept", true}}));

    MainSettings *preferences = Globals::mainSettingsInstance();
    preferences->setLanguage("english");
    preferences->setSendKey(MainSettings::SendOnControlEnter);
    store->saveMainSettings(preferences->toDBJson());
    SettingsStore::deleteInstance();

    // A separate object, so equality with the shared preferences can only come from the stored
    // record.
    MainSettings readBack;
    QVERIFY(SettingsStore::instance()->loadMainSettings(object));
    QVERIFY(readBack.fromDBJson(object));
    QCOMPARE(readBack, *preferences);
    // The shared preferences object outlives this test and cleanup() does not touch it, so the
    // language and send key are cleared here.
    preferences->clear();
}

// Migration is all or nothing. Each refused row changes one member of the complete copy, so a
// failing row points at one condition: a key missing, a key empty, a foreign GUID or no GUID.
void tst_Settings::legacyMigration_data()
{
    QTest::addColumn<QJsonObject>("legacy");
    QTest::addColumn<bool>("moved");
    QTest::newRow("all five keys") << fullLegacy() << true;
    QJsonObject missing = fullLegacy();
    missing.remove("PhoneNo");
    QTest::newRow("one key missing") << missing << false;
    QJsonObject empty = fullLegacy();
    empty.insert("Token", "");
    QTest::newRow("one key empty") << empty << false;
    QJsonObject otherMachine = fullLegacy();
    otherMachine.insert("MachineGuid", "0000000000000000000000000000000000000000");
    QTest::newRow("another machine") << otherMachine << false;
    QJsonObject noGuid = fullLegacy();
    noGuid.remove("MachineGuid");
    QTest::newRow("no machine recorded") << noGuid << false;
}

void tst_Settings::legacyMigration()
{
    QFETCH(QJsonObject, legacy);
    QFETCH(bool, moved);
    writeLegacy(legacy);
    SettingsStore *store = SettingsStore::instance();
    // Already in the current settings before the migration, to show that legacy values are added
    // beside existing ones and do not replace the whole object.
    store->setSetting("DeviceId", "kept");
    store->saveSettings();
    const QString legacyPath = DataBase::databasePath("settingsDataBase", false);

    QCOMPARE(store->migrateLegacySettings(), moved);
    SettingsStore::deleteInstance(); // a restart shows what reached the disk
    QCOMPARE(setting("DeviceId"), QString("kept"));
    for (const char *key : kFiveKeys)
        QCOMPARE(setting(key), moved ? QString("legacy-") + key : QString("<absent>"));
    QCOMPARE(setting("MachineGuid"), moved ? MachineGuidProvider::getMachineGuid() : QString("<absent>"));
    // A migrated legacy copy is removed from disk; a refused one stays where it was.
    QCOMPARE(QFileInfo::exists(legacyPath), !moved);

    QString value("x");
    SettingsStore::instance()->loadLegacySettings();
    // Holds only for the row with the empty Token. The transfer then reports failure, yet it still
    // overwrites the "x" with the empty value.
    if (!moved && legacy.value("Token") == "") {
        QVERIFY(!SettingsStore::instance()->transferLegacySetting("Token", value));
        QVERIFY(value.isEmpty());
    }
}

void tst_Settings::removingTheLegacyCopyKeepsTheCurrentOne()
{
    writeLegacy(fullLegacy());
    SettingsStore *store = SettingsStore::instance();
    store->setSetting("Username", "current");
    store->saveSettings();
    store->loadLegacySettings();
    store->removeLegacyDataBase();
    QVERIFY(!QFileInfo::exists(DataBase::databasePath("settingsDataBase", false)));
    // Both copies go by the same database name and differ only in the flag, so this checks that
    // the removal struck the right one.
    QVERIFY(QFileInfo(DataBase::databasePath("settingsDataBase", true)).isDir());
    // Saving after the removal shows that the store can still write to the current database.
    store->setSetting("Token", "t");
    store->saveSettings();
    SettingsStore::deleteInstance();
    QCOMPARE(setting("Username"), QString("current"));
    QCOMPARE(setting("Token"), QString("t"));
    // Without any legacy copy the removal still leaves the current one alone.
    SettingsStore::instance()->removeLegacyDataBase();
    QVERIFY(!QFileInfo::exists(DataBase::databasePath("settingsDataBase", false)));
    QCOMPARE(setting("Username"), QString("current"));
}

void tst_Settings::interfaceRules_data()
{
    QTest::addColumn<QList<NetworkInterfaceInfo>>("interfaces");
    QTest::addColumn<QString>("mac");
    // Index 2 is the lowest but its readable name contains "VMware", so index 3 wins over index 5.
    QTest::newRow("lowest accepted index, VMware skipped")
        << QList<NetworkInterfaceInfo>{nic(3, "AA:00:00:00:00:03"), nic(2, "AA:00:00:00:00:02", "VMware Network Adapter"),
                                       nic(5, "AA:00:00:00:00:05")}
        << "AA:00:00:00:00:03";
    QTest::newRow("order does not matter")
        << QList<NetworkInterfaceInfo>{nic(5, "AA:00:00:00:00:05"), nic(4, "AA:00:00:00:00:04")} << "AA:00:00:00:00:04";
    QTest::newRow("all zeros never used")
        << QList<NetworkInterfaceInfo>{nic(1, "00:00:00:00:00:00"), nic(7, "AA:00:00:00:00:07")} << "AA:00:00:00:00:07";
    QTest::newRow("index 0 never used")
        << QList<NetworkInterfaceInfo>{nic(0, "AA:00:00:00:00:00"), nic(7, "AA:00:00:00:00:07")} << "AA:00:00:00:00:07";
    // With an empty readable name the plain name is judged instead: "virtualbr0" contains
    // "virtual", so index 1 is passed over and index 2 is taken.
    QTest::newRow("name used when no readable name")
        << QList<NetworkInterfaceInfo>{nic(1, "AA:00:00:00:00:01", "", false, true, "virtualbr0"),
                                       nic(2, "AA:00:00:00:00:02")}
        << "AA:00:00:00:00:02";
    // Each of the four adapters fails a different rule, so nothing is left and the result is
    // empty.
    QTest::newRow("loop-back, invalid, no address, no name")
        << QList<NetworkInterfaceInfo>{nic(1, "AA:00:00:00:00:01", "lo", true), nic(2, "AA:00:00:00:00:02", "x", false, false),
                                       nic(3, ""), nic(4, "AA:00:00:00:00:04", "x", false, true, "")}
        << "";
    QTest::newRow("virtual in any case")
        << QList<NetworkInterfaceInfo>{nic(1, "AA:00:00:00:00:01", "Hyper-V VIRTUAL Ethernet")} << "";
}

void tst_Settings::interfaceRules()
{
    QFETCH(QList<NetworkInterfaceInfo>, interfaces);
    QFETCH(QString, mac);
    QCOMPARE(DeviceInfoProvider::filterMAC(interfaces), mac);
    if (mac.isEmpty())
        return;
    // The list is captured by copy because the source stays installed until cleanup(), after this
    // function's locals are gone.
    DeviceInfoProvider::setInterfaceSource([interfaces] { return interfaces; });
    QCOMPARE(DeviceInfoProvider::generateDeviceIdFromFoundMAC(), deviceIdOf(mac));
    // The seed is only a fallback: when an address was found, none may be created.
    QVERIFY(!seedStore().contains("seed"));
}

void tst_Settings::deviceIdIsKeptOnceStored()
{
    DeviceInfoProvider::setInterfaceSource([] { return QList<NetworkInterfaceInfo>{nic(2, "AA:BB:CC:DD:EE:01")}; });
    const QString first = DeviceInfoProvider::getDeviceId();
    QCOMPARE(first, deviceIdOf("AA:BB:CC:DD:EE:01"));
    // Swapping the network card changes nothing once the id is stored, also after a restart.
    DeviceInfoProvider::setInterfaceSource([] { return QList<NetworkInterfaceInfo>{nic(2, "AA:BB:CC:DD:EE:02")}; });
    // The test calls no saveSettings() after the id was made, so the id has to reach the disk
    // without the caller's help.
    SettingsStore::deleteInstance();
    QCOMPARE(DeviceInfoProvider::getDeviceId(), first);
    QCOMPARE(DeviceInfoProvider::storedDeviceId(), first);

    DeviceInfoProvider::storeCurrentMachineGuid();
    QCOMPARE(DeviceInfoProvider::storedMachineGuid(), MachineGuidProvider::getMachineGuid());
}

void tst_Settings::seedIsCreatedOnceAndReused()
{
    // Both adapters are refused, the first as loop-back and the second as virtual, which forces
    // the id to be built from a seed.
    DeviceInfoProvider::setInterfaceSource([] {
        return QList<NetworkInterfaceInfo>{nic(1, "00:00:00:00:00:00", "lo", true),
                                           nic(2, "AA:00:00:00:00:02", "Virtual adapter")};
    });
    seedStore().setValue("MAC_ADDRESS", "old");
    seedStore().setValue("DEVICE_ID", "old");
    const QString first = DeviceInfoProvider::generateDeviceIdFromFoundMAC();
    const QString seed = DeviceInfoProvider::storedSeed();
    QVERIFY(QRegularExpression("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$").match(seed).hasMatch());
    QCOMPARE(first, deviceIdOf(seed));
    QCOMPARE(DeviceInfoProvider::generateDeviceIdFromFoundMAC(), first);

    // The stored form: lower-case hex of AES-128-CBC under the built-in pair.
    const QString stored = seedStore().value("seed").toString();
    // CBC output comes in whole blocks of 16 bytes, and each block is 32 hex digits.
    QVERIFY(QRegularExpression("^([0-9a-f]{32})+$").match(stored).hasMatch());
    // Decrypted with the pair written out here, not asked of the provider, so a change of pair or
    // of the JSON wrapping fails this test. Such a change would make seeds already stored
    // unreadable, and an unreadable seed is replaced, which changes the device id.
    const QByteArray plain = CryptoHelper::decrypt(QByteArray::fromHex(stored.toLatin1()),
                                                   QByteArray::fromHex("31F7C9A0E5D24B86F03A7E1C95D8B642"),
                                                   QByteArray::fromHex("A46E0D93B7F12C58E9A04D6B3F71C8E5"),
                                                   CryptoHelper::AES128CBC);
    QCOMPARE(QJsonDocument::fromJson(plain).object().value("seed").toString(), seed);

    DeviceInfoProvider::removeObsoleteKeys();
    QVERIFY(!seedStore().contains("MAC_ADDRESS"));
    QVERIFY(!seedStore().contains("DEVICE_ID"));
    QVERIFY(seedStore().contains("seed"));

    // An unreadable seed counts as none and is replaced.
    seedStore().setValue("seed", "not hex");
    QVERIFY(DeviceInfoProvider::readSeedJson().isEmpty());
    const QString replaced = DeviceInfoProvider::seedOrNew();
    QVERIFY(replaced != seed);
    QCOMPARE(DeviceInfoProvider::storedSeed(), replaced);
}

void tst_Settings::seedKeepsOtherMembersAndFollowsTheConfiguredCipher()
{
    const QByteArray key = QByteArray::fromHex("31F7C9A0E5D24B86F03A7E1C95D8B642");
    const QByteArray iv = QByteArray::fromHex("A46E0D93B7F12C58E9A04D6B3F71C8E5");
    QCOMPARE(DeviceInfoProvider::seedKey(), key);
    QCOMPARE(DeviceInfoProvider::seedIv(), iv);
    // The second member shows that writeSeed() alters "seed" inside the stored object and keeps
    // whatever else it holds.
    const QByteArray object = QJsonDocument(QJsonObject{{"other", 7}, {"seed", "old"}}).toJson();
    seedStore().setValue("seed", QString::fromLatin1(CryptoHelper::encrypt(object, key, iv, 3).toHex()));
    DeviceInfoProvider::writeSeed("new");
    QCOMPARE(DeviceInfoProvider::readSeedJson(), QJsonObject({{"other", 7}, {"seed", "new"}}));

    // A malformed setting is refused in favour of the built-in pair.
    SettingsStore::instance()->setSetting("SeedCipherKey", "xyz");
    QCOMPARE(DeviceInfoProvider::seedKey(), key);
    QCOMPARE(DeviceInfoProvider::storedSeed(), QString("new"));
    // Another configured pair cannot read the stored seed: it counts as none.
    SettingsStore::instance()->setSetting("SeedCipherKey", "000102030405060708090a0b0c0d0e0f");
    QCOMPARE(DeviceInfoProvider::seedKey(), QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
    QVERIFY(DeviceInfoProvider::storedSeed().isEmpty());
}

void tst_Settings::userAgentShape()
{
    DeviceInfoProvider::setInterfaceSource([] { return QList<NetworkInterfaceInfo>{nic(2, "AA:BB:CC:DD:EE:01")}; });
    Globals::setAppVersion("1.0.15");
    const QString expected = QStringList{"dp", "1.0.15", QSysInfo::productType(), QSysInfo::productVersion(),
                                         deviceIdOf("AA:BB:CC:DD:EE:01")}.join('_');
    QCOMPARE(DeviceInfoProvider::userAgent(), expected);
    // The comparison above already ties the agent to this string. The pattern adds that neither
    // product field contains an underscore, so splitting at underscores gives exactly five parts.
    QVERIFY(QRegularExpression("^dp_1\\.0\\.15_[^_]+_[^_]+_[0-9a-f]{40}$").match(expected).hasMatch());
}

// Written out by hand because the child role has to branch off before Qt Test takes over.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray child = qgetenv(kChildEnv);
    if (!child.isEmpty()) {
        SettingsStore::instance()->setSetting("Child", "1");
        if (child == "save")
            SettingsStore::instance()->saveSettings();
        // Skips static destructors and exit handlers, so nothing can save on the way out. The 0 is
        // the exit code the parent compares.
        _exit(0); // a start that ends without any clean-up
    }
    tst_Settings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"
