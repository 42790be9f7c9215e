#include "TestTheme.h"
#include "kit/IconButton.h"
#include "kit/material/QtMaterialIconButton.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

class tst_IconButtonHiDpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictureScaledToDevicePixels();
    void labelPictureTakesScreenRatio();

private:
    QTemporaryDir m_dir;
    QString m_iconPath;
};

void tst_IconButtonHiDpi::initTestCase()
{
    TestTheme::install();
    QImage icon(10, 10, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::white);
    m_iconPath = m_dir.filePath(QStringLiteral("square.png"));
    QVERIFY(icon.save(m_iconPath));
}

// On a screen of device pixel ratio 2 the picture is scaled to twice the icon size in
// pixels and drawn at the icon size, so it stays sharp and keeps its place.
void tst_IconButtonHiDpi::pictureScaledToDevicePixels()
{
    QtMaterialIconButton button(m_iconPath);
    button.setIconSize(QSize(16, 16));
    button.resize(16, 16);
    QCOMPARE(button.devicePixelRatioF(), 2.0);

    const QPixmap pixmap = button.scaledIcon().pixmap(QSize(16, 16));
    QCOMPARE(pixmap.size(), QSize(32, 32));
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);

    const QImage shown = button.grab().toImage();
    QCOMPARE(shown.size(), QSize(32, 32));
    QCOMPARE(shown.pixelColor(1, 1), TestTheme::color(QStringLiteral("text")));
    QCOMPARE(shown.pixelColor(30, 30), TestTheme::color(QStringLiteral("text")));
}

// The label icon button gives its picture the screen's ratio: a picture of 32 pixels
// shows 16 logical pixels wide, not 32.
void tst_IconButtonHiDpi::labelPictureTakesScreenRatio()
{
    IconButton button(QSize(32, 32));
    QPixmap picture(32, 32);
    picture.fill(Qt::red);
    button.setPixmap(picture);

    const QImage shown = button.grab().toImage();
    QCOMPARE(shown.size(), QSize(64, 64));
    QCOMPARE(shown.pixelColor(8, 32), QColor(Qt::red));
    QVERIFY(shown.pixelColor(48, 32) != QColor(Qt::red));
}

// The device pixel ratio is fixed before the application starts; pixmaps carry their
// ratio as in the program.
int main(int argc, char **argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QApplication app(argc, argv);
    tst_IconButtonHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_iconbuttonhidpi.moc"
