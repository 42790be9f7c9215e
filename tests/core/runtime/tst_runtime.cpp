#include "runtime/AbstractDBJsonable.h"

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

QTEST_GUILESS_MAIN(tst_Runtime)
#include "tst_runtime.moc"
