#include "files/PictureDecoder.h"

#include <QBuffer>
#include <QtTest>

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class tst_PictureDecoder : public QObject
{
    Q_OBJECT

private slots:
    void decodesAtTheShownSize_data();
    void decodesAtTheShownSize();
};

void tst_PictureDecoder::decodesAtTheShownSize_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("JPEG fits the box with its aspect") << QByteArray("JPEG") << QSize(4000, 3000) << QSize(286, 286)
                                                       << QSize(286, 214);
    QTest::newRow("PNG fits the box with its aspect") << QByteArray("PNG") << QSize(300, 600) << QSize(286, 286)
                                                      << QSize(143, 286);
    QTest::newRow("no box: full size") << QByteArray("JPEG") << QSize(640, 480) << QSize(-1, -1) << QSize(640, 480);
    QTest::newRow("over the pixel limit is refused") << QByteArray("PNG") << QSize(8000, 7000) << QSize(286, 286)
                                                     << QSize(0, 0);
}

// Pins decoding for a picture shown smaller than it is: the pixels come out at the size
// that fits the box with the picture's aspect, and the pixel limit holds before any decoding.
void tst_PictureDecoder::decodesAtTheShownSize()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    QFETCH(QSize, decoded);
    // A picture over the limit is made of one bit per pixel, so the test stays small.
    const bool huge = qint64(picture.width()) * picture.height() > PictureDecoder::kMaxPixels;
    QImage image(picture, huge ? QImage::Format_Mono : QImage::Format_RGB32);
    image.fill(huge ? 0 : QColor(Qt::darkCyan).rgb());
    const QImage result = PictureDecoder::decode(encoded(image, format.constData()), QStringLiteral("a test picture"), shown);
    QCOMPARE(result.size(), decoded);
    if (!result.isNull())
        QVERIFY(qAbs(result.pixelColor(result.width() / 2, result.height() / 2).green() - QColor(Qt::darkCyan).green()) < 8);
}

QTEST_GUILESS_MAIN(tst_PictureDecoder)
#include "tst_picturedecoder.moc"
