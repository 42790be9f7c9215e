#include "media/Viewer.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QDataStream>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What a profile page hands the viewer: a widget that later announces its full picture.
class AvatarStandIn : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
signals:
    void resized(QImage image);
};

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk;
    QDataStream out(&chunk, QIODevice::WriteOnly);
    out << quint32(data.size());
    out.writeRawData(type.constData(), type.size());
    out.writeRawData(data.constData(), data.size());
    out << crc32(type + data);
    return chunk;
}

// A valid PNG header promising width x height pixels, with one row's worth of data behind it.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out << width << height << quint8(8) << quint8(2) << quint8(0) << quint8(0) << quint8(0);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", qCompress(QByteArray(16, '\0')).mid(4)) + pngChunk("IEND", QByteArray());
}

void release(QWidget *widget, Qt::MouseButton button)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(3, 3), button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void press(QWidget *widget, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class tst_Viewer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fitSize_data();
    void fitSize();
    void pictureIsDecodedAtItsShownSize();
    void oversizedPictureIsRefused();
    void closes_data();
    void closes();
    void avatarBodyGivesWayToItsPicture();
    void deletedBodyIsForgotten();

private:
    QTemporaryDir dir;
};

void tst_Viewer::init()
{
    Viewer::instance()->resize(1920, 1080);
}

void tst_Viewer::cleanup()
{
    Viewer::deleteInstance();
}

void tst_Viewer::fitSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("bound by the height") << QSize(4000, 3000) << QSize(1224, 918);
    QTest::newRow("small stays") << QSize(300, 200) << QSize(300, 200);
    QTest::newRow("bound by the width") << QSize(1700, 500) << QSize(1632, 480);
    QTest::newRow("just inside stays") << QSize(1632, 918) << QSize(1632, 918);
}

// Pins the share of a 1920 x 1080 screen a picture may take: shrunk into 85 % of each side,
// never enlarged.
void tst_Viewer::fitSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    QCOMPARE(Viewer::instance()->fitSize(picture), shown);
}

// Pins that a received picture arrives on screen at its shown size, centred, with the viewer
// open.
void tst_Viewer::pictureIsDecodedAtItsShownSize()
{
    QImage picture(4000, 3000, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = dir.filePath(QStringLiteral("big.jpg"));
    QVERIFY(picture.save(path, "JPEG"));
    Viewer *viewer = Viewer::instance();
    viewer->showImage(path);
    QVERIFY(viewer->isVisible());
    QLabel *label = viewer->imageLabel();
    QCOMPARE(viewer->centralWidget(), label);
    QVERIFY(label->isVisible());
    QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(1224, 918));
    QCOMPARE(label->pos(), QPoint((1920 - 1224) / 2, (1080 - 918) / 2));
    const QColor centre = label->pixmap(Qt::ReturnByValue).toImage().pixelColor(600, 450);
    QVERIFY(qAbs(centre.green() - QColor(Qt::darkCyan).green()) < 6);
}

// Pins the refusal of a picture above the pixel limit: its header alone decides, the viewer
// keeps its last picture, and the refusal is logged.
void tst_Viewer::oversizedPictureIsRefused()
{
    Viewer *viewer = Viewer::instance();
    QImage small(30, 20, QImage::Format_RGB32);
    small.fill(Qt::red);
    const QString smallPath = dir.filePath(QStringLiteral("small.png"));
    QVERIFY(small.save(smallPath, "PNG"));
    viewer->showImage(smallPath);
    QCOMPARE(viewer->imageLabel()->pixmap(Qt::ReturnByValue).size(), QSize(30, 20));

    const QString hugePath = dir.filePath(QStringLiteral("huge.png"));
    QVERIFY(writeBytes(hugePath, pngHeaderOnly(40000, 40000)));
    LogCapture log(Logger::Warning);
    const bool measured = TestSupport::resetPeakResident();
    const qint64 before = TestSupport::peakResidentBytes();
    viewer->showImage(hugePath);
    if (measured)
        QVERIFY(TestSupport::peakResidentBytes() - before < 64 * 1024 * 1024);
    QCOMPARE(viewer->imageLabel()->pixmap(Qt::ReturnByValue).size(), QSize(30, 20));
    QCOMPARE(log.linesWith(QStringLiteral("40000 x 40000")).size(), 1);
    QVERIFY(viewer->isVisible());
}

void tst_Viewer::closes_data()
{
    QTest::addColumn<bool>("onLabel");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("closed");
    QTest::newRow("Esc") << false << int(Qt::Key_Escape) << int(Qt::NoButton) << true;
    QTest::newRow("another key") << false << int(Qt::Key_Space) << int(Qt::NoButton) << false;
    QTest::newRow("left click on the dimmed area") << false << 0 << int(Qt::LeftButton) << true;
    QTest::newRow("left click on the picture") << true << 0 << int(Qt::LeftButton) << true;
    QTest::newRow("right click") << false << 0 << int(Qt::RightButton) << false;
}

// Pins how the user leaves the viewer: Esc or a left click anywhere, the picture included;
// closing hides the one viewer and clears its picture for the next.
void tst_Viewer::closes()
{
    QFETCH(bool, onLabel);
    QFETCH(int, key);
    QFETCH(int, button);
    QFETCH(bool, closed);
    QImage small(30, 20, QImage::Format_RGB32);
    small.fill(Qt::blue);
    const QString path = dir.filePath(QStringLiteral("closing.png"));
    QVERIFY(small.save(path, "PNG"));
    Viewer *viewer = Viewer::instance();
    viewer->showImage(path);
    QSignalSpy closedSpy(viewer, &TransparentFullScreenWidget::closed);
    if (key)
        press(viewer, key);
    else
        release(onLabel ? static_cast<QWidget *>(viewer->imageLabel()) : viewer, Qt::MouseButton(button));
    QCOMPARE(closedSpy.size(), closed ? 1 : 0);
    QCOMPARE(viewer->isVisible(), !closed);
    QCOMPARE(Viewer::instance(), viewer);
    if (closed)
        QVERIFY(viewer->imageLabel()->pixmap(Qt::ReturnByValue).isNull());
}

// Pins the avatar road: the body shows first, and its full picture replaces it in the
// viewer's own label; showing the body again brings it back.
void tst_Viewer::avatarBodyGivesWayToItsPicture()
{
    AvatarStandIn body;
    body.resize(286, 286);
    Viewer *viewer = Viewer::instance();
    viewer->showWidget(&body);
    viewer->showWidget(&body);
    QCOMPARE(viewer->centralWidget(), &body);
    QVERIFY(body.isVisible());
    QCOMPARE(body.pos(), QPoint((1920 - 286) / 2, (1080 - 286) / 2));

    QImage full(3000, 3000, QImage::Format_RGB32);
    full.fill(Qt::green);
    emit body.resized(full);
    QCOMPARE(viewer->centralWidget(), viewer->imageLabel());
    QVERIFY(!body.isVisible());
    QCOMPARE(viewer->imageLabel()->pixmap(Qt::ReturnByValue).size(), QSize(918, 918));

    release(viewer, Qt::LeftButton);
    viewer->showWidget(&body);
    QCOMPARE(viewer->centralWidget(), &body);
    QVERIFY(body.isVisible());
    body.setParent(nullptr);
}

// Pins the guarded reference: a body deleted while the viewer shows it leaves no dangling
// central widget, and the viewer goes on showing pictures.
void tst_Viewer::deletedBodyIsForgotten()
{
    auto *body = new AvatarStandIn;
    body->resize(100, 100);
    Viewer *viewer = Viewer::instance();
    viewer->showWidget(body);
    delete body;
    QCOMPARE(viewer->centralWidget(), nullptr);
    release(viewer, Qt::LeftButton);
    QImage small(10, 10, QImage::Format_RGB32);
    small.fill(Qt::white);
    const QString path = dir.filePath(QStringLiteral("after.png"));
    QVERIFY(small.save(path, "PNG"));
    viewer->showImage(path);
    QCOMPARE(viewer->centralWidget(), viewer->imageLabel());
}

QTEST_MAIN(tst_Viewer)
#include "tst_viewer.moc"
