/*
 * Feeds small JSON objects to the sticker records and compares both the returned bool and the
 * fields left behind, so what a refused object leaves in a record is pinned as well. Each _data
 * slot builds rows that Qt Test passes one at a time to the slot of the same name, where QFETCH
 * takes the inputs and QTEST compares a result with the column it names. Columns are found by name
 * and type at run time, so a renamed column has to change in both slots. The tests share no
 * records: each one builds its own, and only the helper and the constant text at the top are
 * common to them.
 */
#include "model/sticker/StickerBanner.h"
#include "model/sticker/StickerCategory.h"
#include "model/sticker/StickerPackage.h"
#include "model/sticker/StickerPackageInfo.h"
#include "model/sticker/StickerPackageResponse.h"
#include "model/sticker/StickerResolution.h"
#include "model/sticker/StickerUrl.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// Malformed text gives an empty object and no error, so a typo in a row's JSON shows up as missing
// keys in the record under test.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

using UrlMap = QMap<StickerResolution::Resolution, QString>;

// A complete set of package details, from which the rows of packageDetails each spoil one key.
// Price and the star counts are text while StarMean is a number. The five counts all differ, so a
// count stored under the wrong star would be noticed.
const char kPackageDetails[] = R"({"ID":"p1","Price":"2.5","Thumbnail":"t","Title":"Cats",
    "Downloads":"10","Author":"ann","CategoryID":"c1","DateAdded":"2019-03-01 17:05:00",
    "Description":"d","Stars":{"One":"1","Two":"2","Three":"3","Four":"4","Five":"5"},
    "StarMean":3.5,"StickersThumbnail":"s"})";

} // namespace

class tst_StickerRecords : public QObject
{
    Q_OBJECT

private slots:
    void resolutionNames_data();
    void resolutionNames();
    void packageEntry_data();
    void packageEntry();
    void packageDetails_data();
    void packageDetails();
    void stickerUrl_data();
    void stickerUrl();
    void urlCacheFormRoundTrips();
    void banner_data();
    void banner();
    void category_data();
    void category();
    void pageRequestEmptiness_data();
    void pageRequestEmptiness();
};

// Resolution names are compared exactly, so a server's "XXHDPI" is no resolution, and the
// client always asks for "xxhdpi".
void tst_StickerRecords::resolutionNames_data()
{
    QTest::addColumn<QString>("name");
    // The enum value travels as int, so the rows cast it to int and the test casts it back before
    // asking for its name.
    QTest::addColumn<int>("resolution");
    QTest::newRow("ldpi") << "ldpi" << int(StickerResolution::Ldpi);
    QTest::newRow("xxhdpi") << "xxhdpi" << int(StickerResolution::Xxhdpi);
    QTest::newRow("xxxhdpi") << "xxxhdpi" << int(StickerResolution::Xxxhdpi);
    QTest::newRow("capitals are no resolution") << "XXHDPI" << int(StickerResolution::None);
    QTest::newRow("empty") << "" << int(StickerResolution::None);
}

void tst_StickerRecords::resolutionNames()
{
    QFETCH(QString, name);
    QFETCH(int, resolution);
    QCOMPARE(int(StickerResolution::fromName(name)), resolution);
    // Several texts map to None, here "XXHDPI" and the empty one, so None cannot give back the
    // text it came from and the round trip is checked for real resolutions only.
    if (resolution != StickerResolution::None)
        QCOMPARE(StickerResolution::name(StickerResolution::Resolution(resolution)), name);
    QCOMPARE(StickerResolution::name(StickerResolution::None), QString());
    QCOMPARE(StickerResolution::clientResolutionName(), QStringLiteral("xxhdpi"));
}

// A list entry reads its keys in order and stops at the first missing one; the price
// travels as text, so a JSON number is no price.
void tst_StickerRecords::packageEntry_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("id");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("thumbnail");
    QTest::addColumn<QString>("title");
    QTest::newRow("whole entry, price as text")
        << object(R"({"ID":"p1","Price":"5","Thumbnail":"t","Title":"Cats","Downloads":"3"})")
        << true << "p1" << 5.0 << "t" << "Cats";
    QTest::newRow("price as a JSON number reads 0")
        << object(R"({"ID":"p1","Price":5,"Thumbnail":"t","Title":"Cats","Downloads":"3"})")
        << true << "p1" << 0.0 << "t" << "Cats";
    QTest::newRow("price text that is no number reads 0")
        << object(R"({"ID":"p1","Price":"free","Thumbnail":"t","Title":"Cats","Downloads":"3"})")
        << true << "p1" << 0.0 << "t" << "Cats";
    // Qt's text to double conversion accepts "inf" and reports success, so this row needs a check
    // for finite values, where "free" in the row above already fails the conversion.
    QTest::newRow("price text that is not finite reads 0")
        << object(R"({"ID":"p1","Price":"inf","Thumbnail":"t","Title":"Cats","Downloads":"3"})")
        << true << "p1" << 0.0 << "t" << "Cats";
    // Title comes after ID, Price and Thumbnail in reading order, so those three keep p1, 5 and t
    // although the result is false.
    QTest::newRow("no title: false, the keys before it read")
        << object(R"({"ID":"p1","Price":"5","Thumbnail":"t","Downloads":"3"})")
        << false << "p1" << 5.0 << "t" << "";
    // A key that is present with the wrong type does not stop the reading: the number 7 leaves the
    // id empty, and the keys after it are still read.
    QTest::newRow("id of another type reads empty")
        << object(R"({"ID":7,"Price":"1","Thumbnail":"t","Title":"x","Downloads":"3"})")
        << true << "" << 1.0 << "t" << "x";
}

void tst_StickerRecords::packageEntry()
{
    QFETCH(QJsonObject, json);
    QFETCH(bool, read);
    // The record is new for each row, so these rows say nothing about what a refused read does to
    // values from an earlier one.
    StickerPackage package;
    QCOMPARE(package.fromJson(json), read);
    QTEST(package.id(), "id");
    QTEST(package.price(), "price");
    QTEST(package.thumbnail(), "thumbnail");
    QTEST(package.title(), "title");
}

// Package details need every key and all five star counts; the date is read in its one
// form only, and a date in another form leaves the record readable.
void tst_StickerRecords::packageDetails_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QDateTime>("dateAdded");
    QTest::addColumn<double>("starMean");

    const QJsonObject whole = object(kPackageDetails);
    // The text carries no time zone and is expected as local time. QDateTime compares moments, so
    // a record that read it as UTC would fail wherever local time differs from UTC.
    const QDateTime date(QDate(2019, 3, 1), QTime(17, 5, 0), Qt::LocalTime);
    QTest::newRow("whole") << whole << true << date << 3.5;

    // The object is copied before it is changed, so "whole" stays intact for the later rows.
    QJsonObject withT = whole;
    withT.insert("DateAdded", "2019-03-01T17:05:00");
    QTest::newRow("date with a T is invalid, the record still reads") << withT << true << QDateTime() << 3.5;

    QJsonObject noFour = whole;
    // value() returns a copy of the inner object, so the shortened one has to be inserted again to
    // take effect. The expected date with a mean of 0 shows that reading got past DateAdded but
    // stopped before StarMean.
    QJsonObject stars = noFour.value("Stars").toObject();
    stars.remove("Four");
    noFour.insert("Stars", stars);
    QTest::newRow("stars without Four") << noFour << false << date << 0.0;

    // This is the reverse of the price: the mean travels as a JSON number, and text in its place
    // reads 0 without refusing the record.
    QJsonObject meanText = whole;
    meanText.insert("StarMean", "3.5");
    QTest::newRow("mean as text reads 0") << meanText << true << date << 0.0;

    // Date and mean are both expected although the result is false, so the stickers picture is
    // missed only after they have been read.
    QJsonObject noPicture = whole;
    noPicture.remove("StickersThumbnail");
    QTest::newRow("no stickers picture") << noPicture << false << date << 3.5;

    // Title belongs to the part shared with a list entry. When that part fails, none of the
    // details are read, hence the invalid date and the mean of 0.
    QJsonObject noTitle = whole;
    noTitle.remove("Title");
    QTest::newRow("list entry part incomplete") << noTitle << false << QDateTime() << 0.0;
}

void tst_StickerRecords::packageDetails()
{
    QFETCH(QJsonObject, json);
    QFETCH(bool, read);
    StickerPackageInfo info;
    QCOMPARE(info.fromJson(json), read);
    QTEST(info.dateAdded(), "dateAdded");
    QTEST(info.starMean(), "starMean");
    // In refused rows the other fields depend on where the reading stopped, so they are compared
    // only for a complete read.
    if (read) {
        QCOMPARE(info.id(), QStringLiteral("p1"));
        QCOMPARE(info.price(), 2.5);
        QCOMPARE(info.author(), QStringLiteral("ann"));
        QCOMPARE(info.categoryId(), QStringLiteral("c1"));
        QCOMPARE(info.downloads(), QStringLiteral("10"));
        // The outer parentheses keep the commas of the map from splitting the macro's arguments.
        // The names One to Five become the keys 1 to 5, and the text counts become integers.
        QCOMPARE(info.stars(), (QMap<int, int>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));
        QCOMPARE(info.stickersThumbnail(), QStringLiteral("s"));
    }
}

// A sticker image reply: URLs under known resolution names only, the best one the highest
// resolution with a URL; without "Resolution" there is no answer, but the sticker is named.
void tst_StickerRecords::stickerUrl_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<bool>("read");
    QTest::addColumn<UrlMap>("urls");
    QTest::addColumn<QString>("best");

    // The fields naming the sticker, without braces and without a closing comma. Each row's own
    // part therefore has to start with a comma, and reply() adds the braces.
    const char *head = R"("StickerID":"3","PackageStickerID":"p1","StickerVersion":"2","FromUsername":"bob")";
    const auto reply = [head](const char *rest) {
        return object(qPrintable(QStringLiteral("{%1%2}").arg(QLatin1String(head), QLatin1String(rest))));
    };
    // Three URLs arrive and two are kept, since "x" names no resolution. The best is A, because
    // xxhdpi ranks above hdpi.
    QTest::newRow("two resolutions and an unknown name")
        << reply(R"(,"Resolution":"hdpi,xxhdpi","StickerURL":{"xxhdpi":"A","hdpi":"B","x":"C"})")
        << true << UrlMap{{StickerResolution::Hdpi, "B"}, {StickerResolution::Xxhdpi, "A"}} << "A";
    // The empty URL stays in the map under its resolution; only the choice of the best one passes
    // over it.
    QTest::newRow("best falls back past an empty URL")
        << reply(R"(,"Resolution":"hdpi,xxhdpi","StickerURL":{"xxhdpi":"","hdpi":"B"})")
        << true << UrlMap{{StickerResolution::Hdpi, "B"}, {StickerResolution::Xxhdpi, ""}} << "B";
    // The URL stands under a known name and is still not stored, so a missing Resolution has to
    // end the reading before the URLs are taken.
    QTest::newRow("no Resolution: false, no URLs")
        << reply(R"(,"StickerURL":{"xxhdpi":"A"})") << false << UrlMap() << "";
    QTest::newRow("no StickerURL: false")
        << reply(R"(,"Resolution":"xxhdpi")") << false << UrlMap() << "";
    // Both keys are present, but no URL has a name that matches exactly, so nothing is stored and
    // the reply counts as unread.
    QTest::newRow("URLs under unknown names only: false")
        << reply(R"(,"Resolution":"x","StickerURL":{"XXHDPI":"A"})") << false << UrlMap() << "";
}

void tst_StickerRecords::stickerUrl()
{
    QFETCH(QJsonObject, json);
    QFETCH(bool, read);
    StickerUrl url;
    QCOMPARE(url.fromJson(json), read);
    QTEST(url.urls(), "urls");
    QTEST(url.bestUrl(), "best");
    // Compared for refused replies too: the sticker's own fields have to be filled even when no
    // URL could be read.
    QCOMPARE(url.stickerInfo().stickerId(), QStringLiteral("3"));
    QCOMPARE(url.stickerInfo().stickerPackageId(), QStringLiteral("p1"));
    QCOMPARE(url.stickerInfo().stickerVersion(), QStringLiteral("2"));
    QCOMPARE(url.stickerInfo().fromUsername(), QStringLiteral("bob"));
}

// The sticker manager caches the URLs in their own object form: what it writes reads back.
void tst_StickerRecords::urlCacheFormRoundTrips()
{
    StickerUrl url;
    url.setUrl(StickerResolution::Mdpi, "m");
    url.setUrl(StickerResolution::Xxhdpi, "x");
    // The literal pins the key names. The round trip below would still pass if writer and reader
    // both changed them in the same way.
    QCOMPARE(url.urlsToJson(), object(R"({"mdpi":"m","xxhdpi":"x"})"));
    StickerUrl again;
    again.urlsFromJson(url.urlsToJson());
    QCOMPARE(again.urls(), url.urls());
    QCOMPARE(again.url(StickerResolution::Hdpi), QString());
}

// A banner's show time travels as text; a banner needs its id and its picture.
void tst_StickerRecords::banner_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("showTime");
    QTest::addColumn<bool>("empty");
    QTest::newRow("whole") << object(R"({"BannerId":"b","ShowTime":"7","LocationUrl":"u"})") << true << 7 << false;
    QTest::newRow("show time as a number reads 0")
        << object(R"({"BannerId":"b","ShowTime":7,"LocationUrl":"u"})") << true << 0 << false;
    // The show time of 7 is kept although the read fails, so it is read before the picture is
    // missed.
    QTest::newRow("no picture") << object(R"({"BannerId":"b","ShowTime":"7"})") << false << 7 << true;
    // fromJson only asks that the keys are there, so an empty id reads as true; isEmpty() is what
    // tells that the banner cannot be used.
    QTest::newRow("empty id") << object(R"({"BannerId":"","ShowTime":"1","LocationUrl":"u"})") << true << 1 << true;
}

void tst_StickerRecords::banner()
{
    QFETCH(QJsonObject, json);
    QFETCH(bool, read);
    StickerBanner banner;
    QCOMPARE(banner.fromJson(json), read);
    QTEST(banner.showTime(), "showTime");
    QTEST(banner.isEmpty(), "empty");
}

// A category empties its id before reading, so a reused record never keeps an old id.
void tst_StickerRecords::category_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("id");
    QTest::newRow("whole") << object(R"({"ID":"c","Name":"n","Description":"d","Thumbnail":"t"})") << true << "c";
    QTest::newRow("no name") << object(R"({"ID":"c","Description":"d","Thumbnail":"t"})") << false << "c";
    QTest::newRow("no id") << object(R"({"Name":"n","Description":"d","Thumbnail":"t"})") << false << "";
}

void tst_StickerRecords::category()
{
    QFETCH(QJsonObject, json);
    QFETCH(bool, read);
    StickerCategory category;
    // The old id gives the row without an id its meaning: on a new record the id would be empty
    // whether or not fromJson clears it.
    category.setId("old");
    QCOMPARE(category.fromJson(json), read);
    QTEST(category.id(), "id");
    // The constructor cannot report a failed read, so it has to leave the same id as fromJson, in
    // refused rows as well.
    QCOMPARE(StickerCategory(json).id(), category.id());
}

// A page request asks for something only with a list and a count; its answer only with
// packages in it.
void tst_StickerRecords::pageRequestEmptiness_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("packages");
    QTest::addColumn<bool>("requestEmpty");
    QTest::addColumn<bool>("responseEmpty");
    // This row and the next put one package into the response and still expect it to be empty, so
    // an empty request makes its response empty whatever the page holds.
    QTest::newRow("most downloaded, count 0") << int(StickerPackageRequest::MostDownloaded) << 0 << 1 << true << true;
    QTest::newRow("no list") << int(StickerPackageRequest::NoList) << 20 << 1 << true << true;
    QTest::newRow("newest, 20, one package") << int(StickerPackageRequest::Newest) << 20 << 1 << false << false;
    QTest::newRow("newest, 20, no package") << int(StickerPackageRequest::Newest) << 20 << 0 << false << true;
}

void tst_StickerRecords::pageRequestEmptiness()
{
    QFETCH(int, type);
    QFETCH(int, count);
    QFETCH(int, packages);
    const StickerPackageRequest request(type, 40, count);
    QTEST(request.isEmpty(), "requestEmpty");
    StickerPackageResponse response;
    response.setRequest(request);
    QList<StickerPackage> page;
    for (int i = 0; i < packages; ++i)
        page.append(StickerPackage());
    response.setPackages(page);
    QTEST(response.isEmpty(), "responseEmpty");
    // The offset was given only to the request, so the response has to take it from there.
    QCOMPARE(response.offset(), 40);
    response.clear();
    QVERIFY(response.isEmpty());
    // clear() has to drop the request along with the packages, which shows in the type going back
    // to 0.
    QCOMPARE(response.type(), 0);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_StickerRecords)
#include "tst_stickerrecords.moc"
