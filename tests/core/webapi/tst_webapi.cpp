/*
 * Checks the procedure tables and the packets built from them, with no server involved. An
 * expected catalogue supplies the rows for names, paths, methods, limits and body keys. The body
 * tests then fill the settings store with known values, pass known caller inputs to a
 * PacketGenerator through generate(), and recompute the signatures and tokens independently.
 * init() restores the signed-in settings before each test and row, and a test that needs another
 * state calls loadSettings() itself before generating.
 */
#include "ExpectedCatalogue.h"

#include "webapi/ApiKeys.h"
#include "webapi/ApiProcedure.h"
#include "webapi/PacketGenerator.h"
#include "webapi/ProcedureOutput.h"
#include "webapi/ProcedureTables.h"

#include "runtime/Globals.h"
#include "runtime/ServerTime.h"
#include "runtime/SettingsStore.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QtConcurrent>
#include <QtTest>

namespace {

// Rows carry plain integers, and the cast lets them name values that no enumerator has, such as
// -1, which valuesOutsideTheCatalogue() depends on.
ApiProcedure::Type procedureOf(int value)
{
    return static_cast<ApiProcedure::Type>(value);
}

// Holds an id under both keys, so the catalogue test can pass the same inputs for any procedure
// without knowing which one takes which id.
QHash<QString, QJsonValue> landingIds()
{
    return {{ApiKeys::LandingIdInput, QStringLiteral("12")},
            {ApiKeys::CategoryIdInput, QStringLiteral("7")}};
}

// The catalogue keeps body keys as one sorted, space-separated string. Sorting here lets it be
// compared with the tables, whose order differs, and matches what QJsonObject::keys() yields for a
// finished body.
QString sortedKeys(QStringList keys)
{
    keys.sort();
    return keys.join(QLatin1Char(' '));
}

// The settings a signed-in client holds, as the sign-in replies leave them.
const QHash<QString, QString> &settingsFixture()
{
    // The token holds a non-ASCII letter on purpose: "é" is two bytes in UTF-8 and one in Latin-1,
    // so hashing it in the wrong encoding gives a different signature. The values also differ from
    // those in callerFixture(), which shows where a sent value came from.
    static const QHash<QString, QString> settings{
        {ApiKeys::PhoneNo, QStringLiteral("989120000001")},
        {ApiKeys::Username, QStringLiteral("u42")},
        {ApiKeys::HashMethod, QStringLiteral("SHA256")},
        {ApiKeys::EncryptionMethod, QStringLiteral("AES256CBC")},
        {ApiKeys::ServerTimestamp, QStringLiteral("1700000000000")},
        {ApiKeys::ServerNonce, QStringLiteral("srvNonce")},
        {ApiKeys::Token, QStringLiteral("s3crét")},
        {ApiKeys::DeviceId, QStringLiteral("dev-7")},
        {ApiKeys::Language, QStringLiteral("EN")},
    };
    return settings;
}

void loadSettings(const QHash<QString, QString> &settings)
{
    SettingsStore *store = SettingsStore::instance();
    store->removeAll();
    // Emptying closes the database; reopen it before filling, so the first save does
    // not read the emptied object back over what is set here.
    store->saveSettings();
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        store->setSetting(it.key(), it.value());
}

// The marker keeps a key that is not stored apart from one stored with an empty value.
QString setting(const QString &key)
{
    QString value;
    return SettingsStore::instance()->getSetting(key, value) ? value : QStringLiteral("<absent>");
}

// Every value any caller passes, with JSON types as callers use them, plus a key no
// procedure sends and a user name the settings must override.
QHash<QString, QJsonValue> callerFixture()
{
    QHash<QString, QJsonValue> inputs;
    // Gives each key named by any table a recognisable text, "in-" followed by the key, so a field
    // added to a table gets a value here without further work. It must run before the inserts
    // below, which replace some of these texts.
    for (int value = 0; value < ApiProcedure::count; ++value) {
        const ApiProcedure::Type procedure = procedureOf(value);
        for (const QString &key : ProcedureTables::outputToSendFields(procedure)
                                      + ProcedureTables::userInputFields(procedure))
            inputs.insert(key, QStringLiteral("in-") + key);
    }
    inputs.insert(ApiKeys::Offset, 20);
    inputs.insert(ApiKeys::Count, 50);
    inputs.insert(ApiKeys::ReplyAllowed, true);
    inputs.insert(ApiKeys::Members, QJsonArray{"a", "b"});
    inputs.insert(ApiKeys::ContactList, QJsonArray{"c1"});
    inputs.insert(ApiKeys::MessageParams, QJsonObject{{"k", 1}});
    // Deliberately unlike the "u42" in the settings: requestBodies() expects "u42" in the body, so
    // a caller's value leaking through would show.
    inputs.insert(ApiKeys::Username, QStringLiteral("caller-user"));
    inputs.insert(QStringLiteral("Unrelated"), QStringLiteral("never sent"));
    inputs.insert(ApiKeys::LandingIdInput, QStringLiteral("12"));
    inputs.insert(ApiKeys::CategoryIdInput, QStringLiteral("7"));
    return inputs;
}

// What the server does: blank the signature in the received bytes, append the token and
// hash. Works on the text, so any difference between signed and posted bytes shows.
QString serverSideSignature(QByteArray posted, const QString &signature, const QString &token,
                            QCryptographicHash::Algorithm algorithm)
{
    const QByteArray field = "\"AuthValue\":\"" + signature.toLatin1() + '"';
    // Without exactly one occurrence nothing can be blanked reliably. The null string returned
    // then does not match a real signature, so the comparison fails.
    if (posted.count(field) != 1)
        return QString();
    posted.replace(field, "\"AuthValue\":\"\"");
    return QString::fromLatin1(
        QCryptographicHash::hash(posted + token.toUtf8(), algorithm).toHex());
}

QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Holds the outcome of one generatePacket() call. After a refusal there is no OutputToSend entry,
// so body() gives an empty object; check ok before reading it.
struct Generated {
    bool ok = false;
    QHash<QString, QJsonValue> inputs;
    QHash<QString, QJsonValue> outputs;
    QJsonObject body() const { return outputs.value(ApiKeys::OutputToSend).toObject(); }
    QByteArray posted() const { return PacketGenerator::compactJson(body()); }
};

Generated generate(ApiProcedure::Type procedure, const QHash<QString, QJsonValue> &inputs)
{
    Generated run;
    // The generator works on this copy, so one caller fixture can be used for several runs in a
    // test.
    run.inputs = inputs;
    // A new generator for each run. The settings have to be loaded before generate() is called,
    // because the packet is built from what the store holds.
    PacketGenerator generator;
    run.ok = generator.generatePacket(procedure, run.inputs, run.outputs);
    return run;
}

// Thirteen digits of millisecond time followed by seven random characters, twenty in all.
// sharedGenerators() relies on this layout when it reads the time back with left(13).
const QRegularExpression requestIdPattern(QStringLiteral("^[0-9]{13}[A-Za-z0-9]{7}$"));
const QRegularExpression noncePattern(QStringLiteral("^[A-Za-z0-9]{20}$"));
const QRegularExpression timestampPattern(QStringLiteral("^[0-9]{13}$"));

} // namespace

class tst_WebApi : public QObject
{
    Q_OBJECT

private slots:
    void catalogue_data();
    void catalogue();
    void valuesOutsideTheCatalogue_data();
    void valuesOutsideTheCatalogue();
    void landingIdStaysOnePathSegment_data();
    void landingIdStaysOnePathSegment();
    void replyTables_data();
    void replyTables();
    void tablesBuiltOnceAcrossThreads();
    void recordsAreIndependentValues();

    // Qt Test calls this before each test function and each data row, so settings changed by one
    // row do not reach the next.
    void init();
    void requestBodies_data();
    void requestBodies();
    void algorithmBodyIsExact();
    void registrationBodyAndKeptSettings();
    void activationAndIvrBodies();
    void nothingPostedWhenSomethingIsMissing_data();
    void nothingPostedWhenSomethingIsMissing();
    void signatureLengths_data();
    void signatureLengths();
    void sharedGenerators();
    void languageDefaultsToFa();
};

void tst_WebApi::catalogue_data()
{
    QTest::addColumn<ExpectedProcedure>("expected");
    for (const ExpectedProcedure &procedure : expectedCatalogue()) {
        // The number in front keeps the row names distinct even if two procedures share a display
        // name, and it points to the enum value when a row fails.
        const QString name = QStringLiteral("%1 %2").arg(procedure.value).arg(procedure.displayName);
        QTest::newRow(qPrintable(name)) << procedure;
    }
    // Fails when a procedure is added to the enum without an expected entry, which the loop above
    // would pass over silently.
    QCOMPARE(expectedCatalogue().size(), ApiProcedure::count);
}

void tst_WebApi::catalogue()
{
    QFETCH(ExpectedProcedure, expected);
    const ApiProcedure::Type procedure = procedureOf(expected.value);
    QCOMPARE(ApiProcedure::displayName(procedure), expected.displayName);
    QCOMPARE(ApiProcedure::urlPath(procedure, landingIds()), expected.path);
    QCOMPARE(ProcedureTables::requestMethod(procedure), expected.method);
    QCOMPARE(ApiProcedure::retryLimit(procedure), expected.retryLimit);
    // The same fact is offered by two interfaces, and both are held to one expected value so that
    // they cannot drift apart.
    QCOMPARE(ApiProcedure::isSingleFlight(procedure), expected.singleFlight);
    QCOMPARE(ProcedureTables::isSingleFlight(procedure), expected.singleFlight);
    QCOMPARE(ApiProcedure::isVital(procedure), expected.vital);
    QCOMPARE(sortedKeys(ProcedureTables::outputToSendFields(procedure)), expected.bodyKeys);

    // Whatever the caller must supply or the store must hold is checked before
    // building; none of it may be a key the client generates.
    const QStringList generated{ApiKeys::RequestId, ApiKeys::ClientNonce,
                                ApiKeys::ClientTimestamp, ApiKeys::AuthValue};
    for (const QString &key : ProcedureTables::userInputFields(procedure)
                                  + ProcedureTables::settingFields(procedure))
        QVERIFY2(!generated.contains(key), qPrintable(key));
}

void tst_WebApi::valuesOutsideTheCatalogue_data()
{
    QTest::addColumn<int>("value");
    // Written as a number, so it has to move up when a procedure is appended: the value would then
    // be in the catalogue and its display name no longer empty.
    QTest::newRow("one past the last") << 88;
    QTest::newRow("negative") << -1;
    QTest::newRow("far out") << 100000;
}

void tst_WebApi::valuesOutsideTheCatalogue()
{
    QFETCH(int, value);
    const ApiProcedure::Type procedure = procedureOf(value);
    QVERIFY(ApiProcedure::displayName(procedure).isEmpty());
    QVERIFY(ApiProcedure::urlPath(procedure, landingIds()).isEmpty());
    // Unknown values fall back to defaults: three tries, POST, neither single-flight nor vital,
    // and empty texts and field lists.
    QCOMPARE(ApiProcedure::retryLimit(procedure), 3);
    QVERIFY(!ApiProcedure::isSingleFlight(procedure));
    QVERIFY(!ApiProcedure::isVital(procedure));
    QVERIFY(ProcedureTables::outputToSendFields(procedure).isEmpty());
    QVERIFY(ProcedureTables::userInputFields(procedure).isEmpty());
    QCOMPARE(ProcedureTables::requestMethod(procedure), ProcedureTables::Post);
}

void tst_WebApi::landingIdStaysOnePathSegment_data()
{
    QTest::addColumn<int>("procedure");
    QTest::addColumn<QJsonValue>("id");
    QTest::addColumn<QString>("path");
    const int landing = ApiProcedure::GetLanding;
    const int category = ApiProcedure::GetCategoryItems;
    QTest::newRow("plain id") << landing << QJsonValue("12") << "landing/getlanding/12/";
    // The id is read as a JSON string, so the number 12 counts as no id and leaves an empty
    // segment, the same path as a missing id.
    QTest::newRow("a number is not taken") << landing << QJsonValue(12) << "landing/getlanding//";
    QTest::newRow("missing id") << landing << QJsonValue(QJsonValue::Undefined)
                                << "landing/getlanding//";
    // Ordinary percent-encoding leaves dots alone, since they are unreserved characters. They must
    // be encoded as well, or ".." would remain a dot segment: here each "." becomes %2E and each
    // "/" becomes %2F, leaving one segment.
    QTest::newRow("slashes cannot climb") << landing << QJsonValue("../../salam")
                                          << "landing/getlanding/%2E%2E%2F%2E%2E%2Fsalam/";
    QTest::newRow("dot segment") << category << QJsonValue("..")
                                 << "landing/getCategoryItems/%2E%2E/";
    QTest::newRow("query and fragment") << category << QJsonValue("7?a=1#x")
                                        << "landing/getCategoryItems/7%3Fa%3D1%23x/";
    // U+06F7 is encoded through its UTF-8 bytes DB B7, and the space becomes %20, not "+", which
    // stands for a space only in form data.
    QTest::newRow("non-ASCII") << category << QJsonValue(QStringLiteral("\u06F7 b"))
                               << "landing/getCategoryItems/%DB%B7%20b/";
}

void tst_WebApi::landingIdStaysOnePathSegment()
{
    QFETCH(int, procedure);
    QFETCH(QJsonValue, id);
    QFETCH(QString, path);
    QHash<QString, QJsonValue> inputs;
    // An undefined id stands for a caller that passes none, so both keys are left out. Otherwise
    // the id goes under both, and the procedure picks its own.
    if (!id.isUndefined()) {
        inputs.insert(ApiKeys::LandingIdInput, id);
        inputs.insert(ApiKeys::CategoryIdInput, id);
    }
    QCOMPARE(ApiProcedure::urlPath(procedureOf(procedure), inputs), path);
}

void tst_WebApi::replyTables_data()
{
    // The rows list the keys a reply must carry and those written to the settings. In each row the
    // saved keys are among the required ones, and the order counts because the lists are compared
    // element by element.
    QTest::addColumn<int>("procedure");
    QTest::addColumn<QStringList>("required");
    QTest::addColumn<QStringList>("saved");
    QTest::newRow("Register") << int(ApiProcedure::Register)
        << QStringList{"PhoneNo", "DeviceId", "ServerNonce", "ServerTimestamp", "HashMethod",
                       "EncryptionMethod"}
        << QStringList{"PhoneNo", "DeviceId", "ServerNonce", "ServerTimestamp", "HashMethod",
                       "EncryptionMethod"};
    QTest::newRow("IVR Request needs nothing") << int(ApiProcedure::IvrRequest) << QStringList()
                                               << QStringList();
    QTest::newRow("Activation") << int(ApiProcedure::Activation)
                                << QStringList{"Username", "EToken", "Iv"}
                                << QStringList{"Username", "EToken", "Iv"};
    QTest::newRow("User Card saves only the credit") << int(ApiProcedure::UserCard)
                                                     << QStringList{"Username", "Credit"}
                                                     << QStringList{"Credit"};
    QTest::newRow("Client Country") << int(ApiProcedure::ClientCountry)
                                    << QStringList{"CountryCode", "CountryPrefix"}
                                    << QStringList{"CountryCode", "CountryPrefix"};
    QTest::newRow("Salam") << int(ApiProcedure::Salam)
                           << QStringList{"Servers", "SinceLastConnection"}
                           << QStringList{"SinceLastConnection"};
    QTest::newRow("Channel List") << int(ApiProcedure::ChannelList)
                                  << QStringList{"ChannelsCount", "Channels"} << QStringList();
    QTest::newRow("Last Seen") << int(ApiProcedure::LastSeen) << QStringList{"LastSeen"}
                               << QStringList{"LastSeen"};
    QTest::newRow("Get Category Items") << int(ApiProcedure::GetCategoryItems)
                                        << QStringList{"Title", "CategoryId", "Image", "Items"}
                                        << QStringList();
    // A procedure without an entry yields empty lists, so nothing is demanded of its reply and
    // nothing is saved from it.
    QTest::newRow("Join Channel has no entry") << int(ApiProcedure::JoinChannel)
                                               << QStringList() << QStringList();
}

void tst_WebApi::replyTables()
{
    QFETCH(int, procedure);
    QFETCH(QStringList, required);
    QFETCH(QStringList, saved);
    QCOMPARE(ProcedureTables::requiredReplyKeys(procedureOf(procedure)), required);
    QCOMPARE(ProcedureTables::outputSettingKeys(procedureOf(procedure)), saved);
}

void tst_WebApi::tablesBuiltOnceAcrossThreads()
{
    // Many threads race for the first lookup; each must see the complete tables.
    QVector<QFuture<QStringList>> lookups;
    // Each task reads two different tables, so the race covers the building of both. The first
    // lookup has to happen in the threads; one made earlier in this function would leave nothing
    // to race for.
    for (int i = 0; i < 8; ++i) {
        lookups.append(QtConcurrent::run([] {
            return ProcedureTables::outputSettingKeys(ApiProcedure::ClientCountry)
                   + ProcedureTables::outputToSendFields(ApiProcedure::GetCategoryItems);
        }));
    }
    // The first two keys come from the reply settings, the other four from the body fields. They
    // stand in table order, not sorted, so a change of order in either table shows here.
    const QStringList expected{"CountryCode", "CountryPrefix", "RequestId", "Username",
                               "HashMethod", "AuthValue"};
    for (QFuture<QStringList> &lookup : lookups)
        QCOMPARE(lookup.result(), expected);
    QCOMPARE(ProcedureTables::shouldBeKeptSettings(ApiProcedure::Register),
             (QStringList{"ClientNonce", "ClientTimestamp", "PhoneNo"}));
}

void tst_WebApi::recordsAreIndependentValues()
{
    QVERIFY(ProcedureInput().isEmpty());
    // A procedure alone makes the record non-empty, even with no inputs; a default-constructed
    // record has none.
    QVERIFY(!ProcedureInput(ApiProcedure::ClientCountry, {}).isEmpty());
    QCOMPARE(ProcedureInput(ApiProcedure::ChannelList, {}).typeName(), QString("Channel List"));

    ProcedureInput input(ApiProcedure::Salam, {{"Key", "a"}});
    input.setTries(2);
    input.setTimedOut(true);
    input.setPacket({{"RequestId", "r"}});
    ProcedureInput copy = input;
    QCOMPARE(copy.tries(), 2);
    QVERIFY(copy.timedOut());
    // Changes a key in the copy that the original also holds. The original must still read "a",
    // which would fail if the two shared their inputs.
    QHash<QString, QJsonValue> changed = copy.inputs();
    changed.insert("Key", "b");
    copy.setInputs(changed);
    QCOMPARE(input.inputs().value("Key").toString(), QString("a"));

    input.incrementTries();
    // Called after the count has gone from 2 to 3, so the checks below show that the tries, the
    // time-out flag, the inputs and the packet are all reset.
    input.clear();
    QVERIFY(input.isEmpty());
    QCOMPARE(input.tries(), 0);
    QVERIFY(!input.timedOut());
    QVERIFY(input.inputs().isEmpty());
    QVERIFY(input.packet().isEmpty());

    // Built from the copy after the original was cleared. Its count of 2 shows that clearing the
    // original did not touch the copy, and that the output takes over the state of its input.
    ProcedureOutput output(copy);
    QCOMPARE(output.tries(), 2);
    QVERIFY2(output.isEmpty(), "a reply without keys leaves the output empty");
    output.setReply({{"ResultCode", 200}});
    QVERIFY(!output.isEmpty());
    output.clear();
    QVERIFY(output.reply().isEmpty());
    // Qualified because the output's own isEmpty() goes by the reply. This asks the inherited
    // part, which clear() has to empty as well.
    QVERIFY(output.ProcedureInput::isEmpty());
}

void tst_WebApi::init()
{
    loadSettings(settingsFixture());
    Globals::setAppVersion(QStringLiteral("1.0.15"));
}

void tst_WebApi::requestBodies_data()
{
    QTest::addColumn<ExpectedProcedure>("expected");
    for (const ExpectedProcedure &procedure : expectedCatalogue()) {
        // Procedures without body keys are left out, since there is no body to compare for them.
        if (!procedure.bodyKeys.isEmpty())
            QTest::newRow(qPrintable(procedure.displayName)) << procedure;
    }
}

void tst_WebApi::requestBodies()
{
    QFETCH(ExpectedProcedure, expected);
    const ApiProcedure::Type procedure = procedureOf(expected.value);
    const QHash<QString, QJsonValue> caller = callerFixture();
    const Generated run = generate(procedure, caller);
    QVERIFY(run.ok);

    const QJsonObject body = run.body();
    QCOMPARE(body.keys().join(QLatin1Char(' ')), expected.bodyKeys);
    const QByteArray posted = run.posted();
    // Parsing the posted bytes must give the same object back, so the compact form loses or alters
    // nothing.
    QCOMPARE(QJsonDocument::fromJson(posted).object(), body);

    const QHash<QString, QString> &settings = settingsFixture();
    // Values the caller does not decide: constants, and below them the settings. A body key found
    // here is compared with this value even when callerFixture() offers another, which is how an
    // override by the caller would be noticed.
    QHash<QString, QJsonValue> fixed{
        {ApiKeys::HashMethods, QJsonArray{"SHA1", "SHA256", "SHA512"}},
        {ApiKeys::EncryptionMethods, QJsonArray{"AES128CBC", "AES192CBC", "AES256CBC"}},
        {ApiKeys::NetType, "wifi"},
        {ApiKeys::OSVersion, "1"},
        {ApiKeys::Format, "UnixTimestamp"},
        {ApiKeys::ReportData, QJsonObject()},
    };
    for (const QString &key : {ApiKeys::Username, ApiKeys::HashMethod, ApiKeys::EncryptionMethod,
                               ApiKeys::Language, ApiKeys::PhoneNo, ApiKeys::DeviceId})
        fixed.insert(key, settings.value(key));
    // Registration is where the phone number comes from; ending a session names the
    // session's device; the own profile asks for the signed-in user.
    if (procedure == ApiProcedure::Register)
        fixed.insert(ApiKeys::PhoneNo, caller.value(ApiKeys::PhoneNo));
    if (procedure == ApiProcedure::DeactivateSession)
        fixed.insert(ApiKeys::DeviceId, caller.value(ApiKeys::DeviceId));
    if (procedure == ApiProcedure::UserProfile)
        fixed.insert(ApiKeys::ContactList, QJsonArray{settings.value(ApiKeys::Username)});

    const QHash<QString, QRegularExpression> patterns{
        {ApiKeys::RequestId, requestIdPattern},
        {ApiKeys::ClientNonce, noncePattern},
        {ApiKeys::ClientTimestamp, timestampPattern},
    };
    QStringList callerKeys;
    for (const QString &key : body.keys()) {
        const QJsonValue value = body.value(key);
        if (key == ApiKeys::AuthValue) {
            // SHA-256 gives 32 bytes, written as 64 hex digits.
            QCOMPARE(value.toString().size(), 64);
            QCOMPARE(serverSideSignature(posted, value.toString(), settings.value(ApiKeys::Token),
                                         QCryptographicHash::Sha256),
                     value.toString());
        } else if (patterns.contains(key)) {
            QVERIFY2(patterns.value(key).match(value.toString()).hasMatch(),
                     qPrintable(key + QLatin1Char('=') + value.toString()));
        } else if (key == ApiKeys::VerificationToken) {
            // The order of the four parts is part of the rule: phone number, code, server time,
            // server nonce. The code comes from the caller, the other three from the settings.
            QCOMPARE(value.toString(),
                     sha256Hex(settings.value(ApiKeys::PhoneNo)
                               + caller.value(ApiKeys::PinCode).toString()
                               + settings.value(ApiKeys::ServerTimestamp)
                               + settings.value(ApiKeys::ServerNonce)));
        } else {
            QVERIFY2(value == fixed.value(key, caller.value(key)), qPrintable(key));
            // Collects the keys whose value came from the caller. Removing a fixed one in the loop
            // below would prove nothing, because its value has another source.
            if (!fixed.contains(key))
                callerKeys.append(key);
        }
    }

    // Without any one of the caller's values the request is not built.
    for (const QString &key : qAsConst(callerKeys)) {
        QHash<QString, QJsonValue> partial = caller;
        partial.remove(key);
        QVERIFY2(!generate(procedure, partial).ok, qPrintable(key));
    }
}

void tst_WebApi::algorithmBodyIsExact()
{
    // With an empty store this request still has to be built: it is the one that offers the
    // methods, before any has been agreed on.
    loadSettings({});
    const Generated run = generate(ApiProcedure::Algorithm, {});
    QVERIFY(run.ok);
    // Compared byte for byte: no spaces, and keys in alphabetical order, so EncryptionMethods
    // precedes HashMethods. The arrays keep the order in which they were filled.
    QCOMPARE(run.posted(), QByteArray("{\"EncryptionMethods\":[\"AES128CBC\",\"AES192CBC\","
                                      "\"AES256CBC\"],\"HashMethods\":[\"SHA1\",\"SHA256\","
                                      "\"SHA512\"]}"));
}

void tst_WebApi::registrationBodyAndKeptSettings()
{
    // A fresh installation: only the device id is known.
    loadSettings({{ApiKeys::DeviceId, QStringLiteral("dev-7")}});
    const Generated run = generate(ApiProcedure::Register,
                                   {{ApiKeys::PhoneNo, QStringLiteral("989121234567")}});
    QVERIFY(run.ok);
    const QJsonObject body = run.body();
    QCOMPARE(body.keys(), (QStringList{"ClientNonce", "ClientTimestamp", "DeviceId", "Language",
                                       "PhoneNo", "RequestId"}));
    QVERIFY(run.posted().startsWith("{\"ClientNonce\":\""));
    // No language was loaded into the store, so the default is sent.
    QCOMPARE(body.value("Language").toString(), QString("FA"));
    QCOMPARE(body.value("DeviceId").toString(), QString("dev-7"));

    // The token derivation after activation reads back exactly what was sent, from disk.
    SettingsStore::instance()->reloadSettings();
    for (const QString &key : {ApiKeys::ClientNonce, ApiKeys::ClientTimestamp, ApiKeys::PhoneNo})
        QCOMPARE(setting(key), body.value(key).toString());
    QCOMPARE(run.outputs.value(ApiKeys::ClientNonce), body.value(ApiKeys::ClientNonce));
}

void tst_WebApi::activationAndIvrBodies()
{
    const Generated activation = generate(ApiProcedure::Activation,
                                          {{ApiKeys::PinCode, QStringLiteral("12345")}});
    QVERIFY(activation.ok);
    const QJsonObject body = activation.body();
    QCOMPARE(body.keys(), (QStringList{"EncryptionMethod", "HashMethod", "PhoneNo", "RequestId",
                                       "VerificationToken"}));
    // The compiler joins the four literals into one text: phone number, code, server timestamp and
    // server nonce, with no separators. The first, third and fourth are the values in
    // settingsFixture().
    QCOMPARE(body.value("VerificationToken").toString(),
             sha256Hex("989120000001" "12345" "1700000000000" "srvNonce"));

    // Built without any caller input, so the phone number has to come from the settings.
    const Generated ivr = generate(ApiProcedure::IvrRequest, {});
    QVERIFY(ivr.ok);
    QCOMPARE(ivr.body().keys(), (QStringList{"PhoneNo", "RequestId"}));
    QCOMPARE(ivr.body().value("PhoneNo").toString(), QString("989120000001"));
}

void tst_WebApi::nothingPostedWhenSomethingIsMissing_data()
{
    QTest::addColumn<int>("procedure");
    // An empty name in this column or the next drops nothing, because neither fixture has an entry
    // under an empty key.
    QTest::addColumn<QString>("dropInput");
    QTest::addColumn<QString>("dropSetting");
    QTest::addColumn<QString>("hashMethod");
    const int join = ApiProcedure::JoinChannel;
    const int salam = ApiProcedure::Salam;
    const int activation = ApiProcedure::Activation;
    QTest::newRow("caller input") << join << "ChannelID" << "" << "SHA256";
    // The body of this procedure does not contain the phone number, yet the request is refused
    // without it: the required settings are checked apart from the fields to send.
    QTest::newRow("setting that is not sent") << join << "" << "PhoneNo" << "SHA256";
    QTest::newRow("token before activation") << salam << "" << "Token" << "SHA256";
    QTest::newRow("hash method") << salam << "" << "HashMethod" << "SHA256";
    QTest::newRow("unknown hash method") << salam << "" << "" << "MD5";
    QTest::newRow("cipher name as hash method") << salam << "" << "" << "AES128CBC";
    QTest::newRow("activation code") << activation << "PinCode" << "" << "SHA256";
    QTest::newRow("server nonce") << activation << "" << "ServerNonce" << "SHA256";
    // Method names are matched with their case, so the lower-case spelling counts as unknown.
    QTest::newRow("activation with unknown hash") << activation << "" << "" << "sha256";
    // The field is missing from the table of required inputs, so the refusal has to come later,
    // while the body is being filled.
    QTest::newRow("profile field no table checks") << int(ApiProcedure::SetProfile) << "Nickname"
                                                   << "" << "SHA256";
    QTest::newRow("registration without phone") << int(ApiProcedure::Register) << "PhoneNo" << ""
                                                << "SHA256";
}

void tst_WebApi::nothingPostedWhenSomethingIsMissing()
{
    QFETCH(int, procedure);
    QFETCH(QString, dropInput);
    QFETCH(QString, dropSetting);
    QFETCH(QString, hashMethod);
    QHash<QString, QString> settings = settingsFixture();
    settings.remove(dropSetting);
    // The guard keeps the row that drops the hash method intact; an unconditional insert would put
    // it back.
    if (settings.contains(ApiKeys::HashMethod))
        settings.insert(ApiKeys::HashMethod, hashMethod);
    loadSettings(settings);
    QHash<QString, QJsonValue> caller = callerFixture();
    caller.remove(dropInput);

    const Generated run = generate(procedureOf(procedure), caller);
    QVERIFY(!run.ok);
    QVERIFY(!run.outputs.contains(ApiKeys::OutputToSend));
    // The fixture holds neither key, so finding one would mean that a refused request had left its
    // nonce or timestamp behind. This matters most for Register, whose kept settings include both.
    for (const QString &key : {ApiKeys::ClientNonce, ApiKeys::ClientTimestamp})
        QCOMPARE(setting(key), QString("<absent>"));
}

void tst_WebApi::signatureLengths_data()
{
    QTest::addColumn<QString>("hashMethod");
    QTest::addColumn<int>("length");
    // The lengths are hex digits, two for each byte of the digest: 20, 32 and 64 bytes give 40, 64
    // and 128. Zero stands for a method that is refused with an empty result.
    QTest::newRow("SHA1") << "SHA1" << 40;
    QTest::newRow("SHA256") << "SHA256" << 64;
    QTest::newRow("SHA512") << "SHA512" << 128;
    QTest::newRow("unknown") << "MD5" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_WebApi::signatureLengths()
{
    QFETCH(QString, hashMethod);
    QFETCH(int, length);
    const QString signature = PacketGenerator::authValue("{}", "t", hashMethod);
    QCOMPARE(signature.size(), length);
    QCOMPARE(signature, signature.toLower());
    QCOMPARE(PacketGenerator::verificationToken("p", "1", "n", "2", hashMethod).size(), length);
}

void tst_WebApi::sharedGenerators()
{
    QVERIFY(PacketGenerator::randomString(0).isEmpty());
    QVERIFY(PacketGenerator::randomString(-3).isEmpty());
    const QRegularExpression alphanumeric62(QStringLiteral("^[A-Za-z0-9]{62}$"));
    QVERIFY(alphanumeric62.match(PacketGenerator::randomString(62)).hasMatch());
    QVERIFY(requestIdPattern.match(PacketGenerator::generateRequestId()).hasMatch());
    // Two calls can fall in the same millisecond and share their first 13 digits; the random tail
    // has to tell them apart.
    QVERIFY(PacketGenerator::generateRequestId() != PacketGenerator::generateRequestId());
    QCOMPARE(PacketGenerator::clientVersion(), QString("lin_1.0.15"));

    // Timestamps follow the server's clock, not the local one.
    const qint64 day = 24 * 3600 * 1000;
    // A day is 86400000 ms, far beyond the 60000 ms allowed below, so a stamp taken from the local
    // clock cannot pass by chance.
    ServerTime::setOffset(day);
    const qint64 before = QDateTime::currentMSecsSinceEpoch() + day;
    const qint64 stamped = PacketGenerator::currentTimestamp().toLongLong();
    const qint64 requestStamp = PacketGenerator::generateRequestId().left(13).toLongLong();
    // Reset before the checks, since a failing QVERIFY leaves the function at once and the offset
    // would carry over into later tests.
    ServerTime::setOffset(0);
    QVERIFY(stamped >= before && stamped - before < 60000);
    QVERIFY(requestStamp >= stamped && requestStamp - stamped < 60000);

    // File-server requests are signed with the session values.
    Globals::setToken(QStringLiteral("tok"));
    Globals::setHashMethod(QStringLiteral("SHA256"));
    QJsonObject request{{"FileHash", "abc"}, {"FileSize", 10}};
    // Adds the signature to the object passed in, which is why it can be read back from request
    // afterwards. The token and hash method come from Globals here, not from the settings store.
    const QByteArray posted = PacketGenerator::signedJson(request);
    const QString signature = request.value("AuthValue").toString();
    QCOMPARE(serverSideSignature(posted, signature, "tok", QCryptographicHash::Sha256), signature);

    Globals::setHashMethod(QStringLiteral("MD5"));
    QJsonObject unsignable{{"FileHash", "abc"}};
    QVERIFY2(PacketGenerator::signedJson(unsignable).isEmpty(), "an unsigned request is refused");
    QVERIFY(!PacketGenerator::insertAuthValue(unsignable));
}

void tst_WebApi::languageDefaultsToFa()
{
    loadSettings({});
    // Constructing the generator is the whole action: it stores the default language when none is
    // set. Reloading afterwards shows that the value reached the disk.
    PacketGenerator generator;
    SettingsStore::instance()->reloadSettings();
    QCOMPARE(setting(ApiKeys::Language), QString("FA"));
}

QTEST_GUILESS_MAIN(tst_WebApi)
#include "tst_webapi.moc"
