#include "ExpectedCatalogue.h"

#include "webapi/ApiKeys.h"
#include "webapi/ApiProcedure.h"
#include "webapi/ProcedureOutput.h"
#include "webapi/ProcedureTables.h"

#include <QtConcurrent>
#include <QtTest>

namespace {

ApiProcedure::Type procedureOf(int value)
{
    return static_cast<ApiProcedure::Type>(value);
}

QHash<QString, QJsonValue> landingIds()
{
    return {{ApiKeys::LandingIdInput, QStringLiteral("12")},
            {ApiKeys::CategoryIdInput, QStringLiteral("7")}};
}

QString sortedKeys(QStringList keys)
{
    keys.sort();
    return keys.join(QLatin1Char(' '));
}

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
};

void tst_WebApi::catalogue_data()
{
    QTest::addColumn<ExpectedProcedure>("expected");
    for (const ExpectedProcedure &procedure : expectedCatalogue())
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(procedure.value).arg(procedure.displayName)))
            << procedure;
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
    QTest::newRow("a number is not taken") << landing << QJsonValue(12) << "landing/getlanding//";
    QTest::newRow("missing id") << landing << QJsonValue(QJsonValue::Undefined)
                                << "landing/getlanding//";
    QTest::newRow("slashes cannot climb") << landing << QJsonValue("../../salam")
                                          << "landing/getlanding/%2E%2E%2F%2E%2E%2Fsalam/";
    QTest::newRow("dot segment") << category << QJsonValue("..")
                                 << "landing/getCategoryItems/%2E%2E/";
    QTest::newRow("query and fragment") << category << QJsonValue("7?a=1#x")
                                        << "landing/getCategoryItems/7%3Fa%3D1%23x/";
    QTest::newRow("non-ASCII") << category << QJsonValue(QStringLiteral("\u06F7 b"))
                               << "landing/getCategoryItems/%DB%B7%20b/";
}

void tst_WebApi::landingIdStaysOnePathSegment()
{
    QFETCH(int, procedure);
    QFETCH(QJsonValue, id);
    QFETCH(QString, path);
    QHash<QString, QJsonValue> inputs;
    if (!id.isUndefined()) {
        inputs.insert(ApiKeys::LandingIdInput, id);
        inputs.insert(ApiKeys::CategoryIdInput, id);
    }
    QCOMPARE(ApiProcedure::urlPath(procedureOf(procedure), inputs), path);
}

void tst_WebApi::replyTables_data()
{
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
    for (int i = 0; i < 8; ++i) {
        lookups.append(QtConcurrent::run([] {
            return ProcedureTables::outputSettingKeys(ApiProcedure::ClientCountry)
                   + ProcedureTables::outputToSendFields(ApiProcedure::GetCategoryItems);
        }));
    }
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
    QVERIFY(!ProcedureInput(ApiProcedure::ClientCountry, {}).isEmpty());
    QCOMPARE(ProcedureInput(ApiProcedure::ChannelList, {}).typeName(), QString("Channel List"));

    ProcedureInput input(ApiProcedure::Salam, {{"Key", "a"}});
    input.setTries(2);
    input.setTimedOut(true);
    input.setPacket({{"RequestId", "r"}});
    ProcedureInput copy = input;
    QCOMPARE(copy.tries(), 2);
    QVERIFY(copy.timedOut());
    QHash<QString, QJsonValue> changed = copy.inputs();
    changed.insert("Key", "b");
    copy.setInputs(changed);
    QCOMPARE(input.inputs().value("Key").toString(), QString("a"));

    input.incrementTries();
    input.clear();
    QVERIFY(input.isEmpty());
    QCOMPARE(input.tries(), 0);
    QVERIFY(!input.timedOut());
    QVERIFY(input.inputs().isEmpty());
    QVERIFY(input.packet().isEmpty());

    ProcedureOutput output(copy);
    QCOMPARE(output.tries(), 2);
    QVERIFY2(output.isEmpty(), "a reply without keys leaves the output empty");
    output.setReply({{"ResultCode", 200}});
    QVERIFY(!output.isEmpty());
    output.clear();
    QVERIFY(output.reply().isEmpty());
    QVERIFY(output.ProcedureInput::isEmpty());
}

QTEST_GUILESS_MAIN(tst_WebApi)
#include "tst_webapi.moc"
