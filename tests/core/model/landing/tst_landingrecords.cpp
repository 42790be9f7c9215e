#include "model/landing/CategoryData.h"
#include "model/landing/LandingData.h"
#include "model/landing/LandingMetaTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QtTest>

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// A page holding the one row, with id 3 unless the row's test gives the page itself.
QJsonObject pageWith(const char *row)
{
    return QJsonObject{{"LandingPageId", 3}, {"Rows", QJsonArray{json(row)}}};
}

QList<int> itemIds(const LandingRows &row)
{
    QList<int> ids;
    for (const LandingRows::Item &item : row.getItems())
        ids << item->getId();
    return ids;
}

} // namespace

// The market's page records as read from the server's landing and category replies.
class tst_LandingRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void landingEdgeCases_data();
    void landingEdgeCases();
    void itemsTakeTheirRowsKind();
    void categoryPageSkipsItemsWithoutId();
    void copiesCrossThreadsSharingItems();
};

void tst_LandingRecords::initTestCase()
{
    registerLandingMetaTypes();
}

// The reading rules the market relies on, as one table: ids by row kind (text for a board,
// a number for the rest), integers that only take whole JSON numbers, banner rows that
// always keep one item, row words compared exactly, and pages that fail without a row
// to show or with id -1. Each row is read inside a page so that dropped rows show.
void tst_LandingRecords::landingEdgeCases_data()
{
    QTest::addColumn<QJsonObject>("page");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("pageId");
    QTest::addColumn<int>("rowId");
    QTest::addColumn<bool>("haveMore");
    QTest::addColumn<int>("sliderInterval");
    QTest::addColumn<QList<int>>("items");

    QTest::newRow("board id as text reads 12")
            << pageWith(R"({"ty":"CATEGORY","id":"12","Items":[{"id":1}]})") << true << 3 << 12 << false << 0 << QList<int>{1};
    QTest::newRow("board id as number reads 0")
            << pageWith(R"({"ty":"CATEGORY","id":12,"Items":[{"id":1}]})") << true << 3 << 0 << false << 0 << QList<int>{1};
    QTest::newRow("slider id as number reads 12")
            << pageWith(R"({"ty":"SLIDER","id":12,"Items":[{"id":1}]})") << true << 3 << 12 << false << 0 << QList<int>{1};
    QTest::newRow("slider id as text reads 0")
            << pageWith(R"({"ty":"SLIDER","id":"12","Items":[{"id":1}]})") << true << 3 << 0 << false << 0 << QList<int>{1};
    QTest::newRow("hm 1 offers more")
            << pageWith(R"({"ty":"CATEGORY","id":"5","hm":1,"Items":[{"id":1}]})") << true << 3 << 5 << true << 0 << QList<int>{1};
    QTest::newRow("hm true offers nothing")
            << pageWith(R"({"ty":"CATEGORY","id":"5","hm":true,"Items":[{"id":1}]})") << true << 3 << 5 << false << 0 << QList<int>{1};
    QTest::newRow("in 6 is taken")
            << pageWith(R"({"ty":"SLIDER","in":6,"Items":[{"id":1}]})") << true << 3 << 0 << false << 6 << QList<int>{1};
    QTest::newRow("in 2.5 reads 0")
            << pageWith(R"({"ty":"SLIDER","in":2.5,"Items":[{"id":1}]})") << true << 3 << 0 << false << 0 << QList<int>{1};
    QTest::newRow("banner without items keeps one of id 0")
            << pageWith(R"({"ty":"BANNER","h":30,"Items":[]})") << true << 3 << 0 << false << 0 << QList<int>{0};
    QTest::newRow("banner keeps only its first item")
            << pageWith(R"({"ty":"BANNER","Items":[{"id":7},{"id":8},{"id":9}]})") << true << 3 << 0 << false << 0 << QList<int>{7};
    QTest::newRow("lower-case slider is dropped")
            << pageWith(R"({"ty":"slider","Items":[{"id":1}]})") << false << 3 << -1 << false << 0 << QList<int>{};
    QTest::newRow("dorva channels row is dropped")
            << pageWith(R"({"ty":"DORVA_CHANNELS","Items":[{"id":1}]})") << false << 3 << -1 << false << 0 << QList<int>{};
    QTest::newRow("slider without items is dropped")
            << pageWith(R"({"ty":"SLIDER","id":1})") << false << 3 << -1 << false << 0 << QList<int>{};
    QTest::newRow("item without id reads 0, id -1 still kept, order kept")
            << pageWith(R"({"ty":"ITEM_BAR","Items":[{"id":4},{"ti":"x"},{"id":-1}]})") << true << 3 << 0 << false << 0
            << QList<int>{4, 0, -1};
    QTest::newRow("page id -1 fails")
            << json(R"({"LandingPageId":-1,"Rows":[{"ty":"SLIDER","Items":[{"id":1}]}]})") << false << -1 << 0 << false
            << 0 << QList<int>{1};
    QTest::newRow("missing page id reads 0")
            << json(R"({"Rows":[{"ty":"SLIDER","Items":[{"id":1}]}]})") << true << 0 << 0 << false << 0 << QList<int>{1};
    QTest::newRow("page id as text reads 0")
            << json(R"({"LandingPageId":"3","Rows":[{"ty":"SLIDER","Items":[{"id":1}]}]})") << true << 0 << 0 << false
            << 0 << QList<int>{1};
}

void tst_LandingRecords::landingEdgeCases()
{
    QFETCH(QJsonObject, page);
    QFETCH(bool, accepted);
    QFETCH(int, pageId);
    QFETCH(int, rowId);
    QFETCH(bool, haveMore);
    QFETCH(int, sliderInterval);
    QFETCH(QList<int>, items);

    LandingData landing;
    QCOMPARE(landing.fromJson(page), accepted);
    QCOMPARE(landing.isEmpty(), !accepted);
    QCOMPARE(landing.getLandingPageId(), pageId);
    if (items.isEmpty()) {
        QVERIFY(landing.getRows().isEmpty());
        return;
    }
    QCOMPARE(landing.getRows().size(), 1);
    const LandingRows row = landing.getRows().first();
    QCOMPARE(row.getId(), rowId);
    QCOMPARE(row.getHaveMore(), haveMore);
    QCOMPARE(row.getSliderInterval(), sliderInterval);
    QCOMPARE(itemIds(row), items);
}

// Each row kind builds its own item class with its own keys, rows keep their array order,
// and the raw items stay as received.
void tst_LandingRecords::itemsTakeTheirRowsKind()
{
    const QJsonObject page = json(R"({"LandingPageId":3,"Rows":[
        {"ty":"ITEM_BAR","h":20,"ti":"bar","Items":[{"id":1,"w":2,"o":4,"im":"http://p/1.png","a":"OU","ad":"https://x"}]},
        {"ty":"CATEGORY","id":"9","nu":4,"im":"i","Items":[{"id":2,"st":"sub","bt":"b","ba":"J","bad":"@c"}]},
        {"ty":"SLIDESHOW","Items":[{"id":3},{"id":4}]},
        {"ty":"SLIDER","in":5,"Items":[{"id":5,"o":1}]}]})");
    LandingData landing;
    QVERIFY(landing.fromJson(page));
    const QList<LandingRows> rows = landing.getRows();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0).getType(), LandingRowType::ITEM_BAR);
    QCOMPARE(rows.at(0).getHeightPercent(), 20);
    QCOMPARE(rows.at(0).getTitle(), QStringLiteral("bar"));
    const auto *bar = dynamic_cast<const LandingItemBarItem *>(rows.at(0).getItems().first().data());
    QVERIFY(bar);
    QCOMPARE(bar->getWidthFactor(), 2);
    QCOMPARE(bar->getO(), 4);
    QCOMPARE(bar->getImage(), QStringLiteral("http://p/1.png"));
    QCOMPARE(bar->getAction(), QStringLiteral("OU"));
    QCOMPARE(bar->getActionData(), QStringLiteral("https://x"));

    QCOMPARE(rows.at(1).getType(), LandingRowType::CATEGORY);
    QCOMPARE(rows.at(1).getNu(), 4);
    const auto *tile = dynamic_cast<const LandingRowCategoryItem *>(rows.at(1).getItems().first().data());
    QVERIFY(tile);
    QCOMPARE(tile->getSubtitle(), QStringLiteral("sub"));
    QCOMPARE(tile->getBa(), QStringLiteral("J"));
    QCOMPARE(tile->getO(), 0);   // missing whole numbers of a read item are 0

    QCOMPARE(rows.at(2).getType(), LandingRowType::SLIDESHOW);
    QVERIFY(dynamic_cast<const LandingRowSlideShowItem *>(rows.at(2).getItems().at(1).data()));
    QCOMPARE(itemIds(rows.at(2)), (QList<int>{3, 4}));
    QCOMPARE(rows.at(3).getType(), LandingRowType::SLIDER);
    QVERIFY(dynamic_cast<const LandingRowSliderItem *>(rows.at(3).getItems().first().data()));
    QCOMPARE(rows.at(3).getItemsJson().size(), 1);

    landing.clear();
    QVERIFY(landing.isEmpty());
    QCOMPARE(landing.getLandingPageId(), -1);
}

// A category page keeps the tiles that read and skips one with id -1; its own id -1 makes
// it fail, and a copy carries everything.
void tst_LandingRecords::categoryPageSkipsItemsWithoutId()
{
    const QJsonObject page = json(R"({"Title":"Games","CategoryId":12,"Image":"http://p/h.png",
        "Items":[{"id":1,"ti":"a","st":"s"},{"id":-1},{"ti":"no id"}]})");
    CategoryData category;
    QVERIFY(category.fromJson(page));
    const CategoryData copy = category;
    QCOMPARE(copy.getTitle(), QStringLiteral("Games"));
    QCOMPARE(copy.getCategoryId(), 12);
    QCOMPARE(copy.getImage(), QStringLiteral("http://p/h.png"));
    QCOMPARE(copy.getItemsJson().size(), 3);
    QCOMPARE(copy.getItems().size(), 2);
    QCOMPARE(copy.getItems().at(0).getSubtitle(), QStringLiteral("s"));
    QCOMPARE(copy.getItems().at(1).getId(), 0);

    CategoryData noId;
    QVERIFY(!noId.fromJson(json(R"({"Title":"t","CategoryId":-1,"Image":"","Items":[{"id":1}]})")));
    QVERIFY(noId.isEmpty());
}

// The pages reach the interface inside queued payloads: a copy made on another thread
// refers to the same items, and the registered names carry them through a queued call.
void tst_LandingRecords::copiesCrossThreadsSharingItems()
{
    LandingData landing;
    QVERIFY(landing.fromJson(pageWith(R"({"ty":"SLIDER","Items":[{"id":1},{"id":2}]})")));
    QCOMPARE(QMetaType::type("LandingData"), qMetaTypeId<LandingData>());
    QCOMPARE(QMetaType::type("CategoryData"), qMetaTypeId<CategoryData>());

    const QVariant payload = QVariant::fromValue(landing);
    QList<LandingData> received;
    QThread thread;
    thread.start();
    QObject receiver;
    receiver.moveToThread(&thread);
    QMetaObject::invokeMethod(&receiver, [payload, &received] {
        for (int i = 0; i < 100; ++i)
            received << payload.value<LandingData>();
    }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    QCOMPARE(received.size(), 100);
    QCOMPARE(received.last().getRows().first().getItems().first().data(),
             landing.getRows().first().getItems().first().data());
}

QTEST_GUILESS_MAIN(tst_LandingRecords)
#include "tst_landingrecords.moc"
