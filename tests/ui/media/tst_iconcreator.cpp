#include "MediaTestSupport.h"
#include "media/IconCreator.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

using namespace MediaTestSupport;

namespace {

// A white ring with soft edges on transparency, 64 x 48: visible, half-visible and
// invisible pixels, and an aspect of its own.
QImage ringPicture()
{
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(200, 120, 40, 180), 6));
    painter.drawEllipse(QRectF(6, 6, 52, 36));
    return image;
}

IconCreateRequest request(const QString &path, const QColor &color, const QSize &size)
{
    return IconCreateRequest(path, color, size);
}

} // namespace

class tst_IconCreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void iconKey_data();
    void iconKey();
    void emptyRequestsGiveNoSignal_data();
    void emptyRequestsGiveNoSignal();
    void cachedIconIsAnsweredBeforeMakeIconReturns();
    void duplicatesOfWaitingRequestsAreDropped();
    void tintKeepsShapeAndAlpha_data();
    void tintKeepsShapeAndAlpha();
    void unreadablePathIsCachedAsNull();
    void zeroWidthGivesANullIcon();
    void iconSizeFollowsTheRatio();
    void iconSizeAtOneAndAHalf();
    void manyRequestsEachAnsweredOnce();

private:
    IconCreateRequest waitFor(QSignalSpy &spy, int index);

    IconCreator *creator = nullptr;
    QString ring;
};

void tst_IconCreator::initTestCase()
{
    // Registered here only: the program hands the requests over in direct connections.
    qRegisterMetaType<IconCreateRequest>();
    creator = IconCreator::instance();
    ring = QDir::temp().filePath(QStringLiteral("ring.png"));
    QVERIFY(ringPicture().save(ring, "PNG"));
}

IconCreateRequest tst_IconCreator::waitFor(QSignalSpy &spy, int index)
{
    while (spy.size() <= index)
        if (!spy.wait(10000))
            return IconCreateRequest();
    return spy.at(index).at(0).value<IconCreateRequest>();
}

void tst_IconCreator::iconKey_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("key");
    QTest::newRow("height before width") << ":/Images/ic_play.png" << QColor("#FFFFFF") << QSize(32, 24)
                                         << ":/Images/ic_play.png_#ffffff_24X32";
    QTest::newRow("colour in lower case, no alpha") << "/tmp/a.png" << QColor(0x4E, 0x7C, 0xFF, 10) << QSize(18, 18)
                                                    << "/tmp/a.png_#4e7cff_18X18";
}

// Pins the cache key: path, "_", colour name, "_", height, "X", width.
void tst_IconCreator::iconKey()
{
    QFETCH(QString, path);
    QFETCH(QColor, color);
    QFETCH(QSize, size);
    QFETCH(QString, key);
    QCOMPARE(IconCreator::iconKey(request(path, color, size)), key);
}

void tst_IconCreator::emptyRequestsGiveNoSignal_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QSize>("size");
    QTest::newRow("no path") << "" << QColor(Qt::red) << QSize(18, 18);
    QTest::newRow("invalid colour") << "x.png" << QColor() << QSize(18, 18);
    QTest::newRow("size 0 x 0") << "x.png" << QColor(Qt::red) << QSize(0, 0);
}

// Pins that requests without path, colour or any size are dropped unanswered.
void tst_IconCreator::emptyRequestsGiveNoSignal()
{
    QFETCH(QString, path);
    QFETCH(QColor, color);
    QFETCH(QSize, size);
    QSignalSpy ready(creator, &IconCreator::iconReady);
    creator->makeIcon(request(path, color, size));
    creator->makeIcon(request(ring, Qt::darkCyan, QSize(10, 10)));
    QVERIFY(waitFor(ready, 0).path() == ring);
    QTest::qWait(20);
    QCOMPARE(ready.size(), 1);
}

// Pins the fast road: a cached icon asked for while the creator is idle is answered before
// makeIcon returns, with the cached image, and the progress circle can read it at paint.
void tst_IconCreator::cachedIconIsAnsweredBeforeMakeIconReturns()
{
    const IconCreateRequest asked = request(ring, QColor("#186a7c"), QSize(24, 24));
    QSignalSpy ready(creator, &IconCreator::iconReady);
    QImage cached;
    QVERIFY(!IconCreator::cachedIcon(asked, cached));
    creator->makeIcon(asked);
    QCOMPARE(ready.size(), 0);
    const QImage made = waitFor(ready, 0).image();
    QVERIFY(!made.isNull());
    QVERIFY(IconCreator::cachedIcon(asked, cached));
    QCOMPARE(cached, made);

    creator->makeIcon(asked);
    QCOMPARE(ready.size(), 2);
    QCOMPARE(ready.at(1).at(0).value<IconCreateRequest>().image(), made);
}

// Pins the queue: a duplicate of a waiting request is dropped, while one equal to the
// request in work waits and is answered from the cache.
void tst_IconCreator::duplicatesOfWaitingRequestsAreDropped()
{
    const IconCreateRequest first = request(ring, QColor(Qt::magenta), QSize(30, 30));
    const IconCreateRequest second = request(ring, QColor(Qt::magenta), QSize(31, 31));
    QSignalSpy ready(creator, &IconCreator::iconReady);
    creator->makeIcon(first);
    creator->makeIcon(second);
    creator->makeIcon(second);
    creator->makeIcon(first);
    waitFor(ready, 2);
    QTest::qWait(50);
    QCOMPARE(ready.size(), 3);
    QCOMPARE(ready.at(0).at(0).value<IconCreateRequest>().size(), QSize(30, 30));
    QCOMPARE(ready.at(1).at(0).value<IconCreateRequest>().size(), QSize(31, 31));
    QCOMPARE(ready.at(2).at(0).value<IconCreateRequest>().image(), ready.at(0).at(0).value<IconCreateRequest>().image());
}

void tst_IconCreator::tintKeepsShapeAndAlpha_data()
{
    QTest::addColumn<QColor>("color");
    QTest::newRow("a hue") << QColor("#4E7CFF");
    QTest::newRow("grey, no hue") << QColor(128, 128, 128);
    QTest::newRow("white") << QColor(Qt::white);
}

// Pins the tint: every visible pixel takes the colour with its own alpha, transparent
// pixels stay transparent, the source's shape and aspect are kept.
void tst_IconCreator::tintKeepsShapeAndAlpha()
{
    QFETCH(QColor, color);
    QSignalSpy ready(creator, &IconCreator::iconReady);
    creator->makeIcon(request(ring, color, QSize(64, 64)));
    const QImage icon = waitFor(ready, 0).image();
    const QImage source = QImage(ring).scaled(icon.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QCOMPARE(icon.size(), QSize(64, 48) * qApp->devicePixelRatio());
    int visible = 0;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QColor pixel = icon.pixelColor(x, y);
            const QColor original = source.pixelColor(x, y);
            QCOMPARE(pixel.alpha(), original.alpha());
            if (original.alpha() < 128)
                continue;
            ++visible;
            QVERIFY2(near(QColor(pixel.red(), pixel.green(), pixel.blue()), color, 4),
                     qPrintable(QStringLiteral("(%1, %2) %3").arg(x).arg(y).arg(pixel.name())));
        }
    }
    QVERIFY(visible > 100);
}

// Pins that a path that does not load yields a null icon, cached like any other.
void tst_IconCreator::unreadablePathIsCachedAsNull()
{
    const IconCreateRequest missing = request(QStringLiteral(":/Images/no_such_icon.png"), Qt::red, QSize(18, 18));
    QSignalSpy ready(creator, &IconCreator::iconReady);
    creator->makeIcon(missing);
    QVERIFY(waitFor(ready, 0).image().isNull());
    QImage cached(1, 1, QImage::Format_ARGB32);
    QVERIFY(IconCreator::cachedIcon(missing, cached));
    QVERIFY(cached.isNull());
}

// Pins that a size of no width but some height is queued, and yields a null icon.
void tst_IconCreator::zeroWidthGivesANullIcon()
{
    QSignalSpy ready(creator, &IconCreator::iconReady);
    creator->makeIcon(request(ring, Qt::red, QSize(0, 18)));
    const IconCreateRequest answered = waitFor(ready, 0);
    QCOMPARE(answered.size(), QSize(0, 18));
    QVERIFY(answered.image().isNull());
}

// Pins the device size: the logical size times the ratio, rounded, at 1 as well; the
// source's aspect kept.
void tst_IconCreator::iconSizeFollowsTheRatio()
{
    QCOMPARE(qApp->devicePixelRatio(), runsAtHighRatio() ? kHighRatio : 1.0);
    QSignalSpy ready(creator, &IconCreator::iconReady);
    creator->makeIcon(request(ring, Qt::blue, QSize(18, 18)));
    creator->makeIcon(request(ring, Qt::blue, QSize(33, 25)));
    QCOMPARE(waitFor(ready, 0).image().size(), runsAtHighRatio() ? QSize(27, 20) : QSize(18, 13));
    QCOMPARE(waitFor(ready, 1).image().size(), runsAtHighRatio() ? QSize(50, 38) : QSize(33, 25));
}

void tst_IconCreator::iconSizeAtOneAndAHalf()
{
    if (runsAtHighRatio())
        QSKIP("this is the run at 1.5");
    QString output;
    QVERIFY2(passesAtRatio(QStringLiteral("iconSizeFollowsTheRatio"), kHighRatio, &output), qPrintable(output));
}

// Pins the shared cache under load: many requests, some cached and some new, made while
// the GUI thread keeps reading the cache, each answered once and in order.
void tst_IconCreator::manyRequestsEachAnsweredOnce()
{
    QSignalSpy ready(creator, &IconCreator::iconReady);
    QList<IconCreateRequest> asked;
    for (int i = 0; i < 120; ++i)
        asked.append(request(ring, QColor::fromHsv(i * 3, 200, 200), QSize(16 + i % 3, 16)));
    for (const IconCreateRequest &one : asked) {
        creator->makeIcon(one);
        QImage icon;
        IconCreator::cachedIcon(asked.first(), icon);
    }
    waitFor(ready, asked.size() - 1);
    QCOMPARE(ready.size(), asked.size());
    for (int i = 0; i < asked.size(); ++i) {
        const IconCreateRequest answered = ready.at(i).at(0).value<IconCreateRequest>();
        QCOMPARE(answered.color(), asked.at(i).color());
        QImage cached;
        QVERIFY(IconCreator::cachedIcon(asked.at(i), cached));
        QCOMPARE(cached, answered.image());
    }
}

QTEST_MAIN(tst_IconCreator)
#include "tst_iconcreator.moc"
