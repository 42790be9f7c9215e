#include "kit/ThemeHandler.h"
#include "support/MediaFixtures.h"
#include "VideoFixtures.h"
#include "media/MusicPlayer.h"
#include "media/PTTPlayer.h"
#include "media/VideoControlPanel.h"
#include "media/VideoPlayer.h"
#include "media/VideoPlayerWidget.h"
#include "support/XvfbRun.h"

#include <QDesktopServices>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

// Receives what the desktop would open.
class DesktopOpener : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// The video player's window over a plain parent standing in for the main window, playing
// through OpenAL Soft's null back end; the picture is checked on a real X screen.
class tst_VideoPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void playsInDimmedLayer();
    void sliderDragSeeksBothEngines();
    void pausedPictureFollowsWindowSize();
    void closesOnEscapeAndClickOutside();
    void unplayableGoesToDesktopByContent();

private:
    QWidget *mainWindow();

    MediaFixtures m_media;
    QString m_clip;
    QScopedPointer<QWidget> m_window;
};

namespace {

constexpr int kPlayTimeoutMs = 10000;
const QSize kWindowSize(1000, 800);

QLabel *frameLabel()
{
    return VideoPlayerWidget::instance()->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
}

// The picture ffmpeg itself decodes at `seconds`, scaled to `size`.
QImage referenceFrame(const MediaFixtures &media, const QString &clip, double seconds, const QSize &size)
{
    const QString name = QStringLiteral("reference%1.png").arg(seconds);
    const QString path = media.make(name, {"-ss", QString::number(seconds), "-i", clip, "-frames:v", "1", "-vf",
                                           QStringLiteral("scale=%1:%2").arg(size.width()).arg(size.height())});
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// Whether the 5 x 5 pixels around (x, y) all have one colour in both pictures: a point of the
// test pattern that neither moves nor lies on an edge.
bool steadyPoint(const QImage &first, const QImage &second, int x, int y)
{
    const QRgb colour = first.pixel(x, y);
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (first.pixel(x + dx, y + dy) != colour || second.pixel(x + dx, y + dy) != colour)
                return false;
        }
    }
    return true;
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

void tst_VideoPlayer::initTestCase()
{
    m_media.useNullOutput();
    ThemeHandler::instance();
    m_clip = VideoFixtures::clip(m_media, QStringLiteral("clip.mp4"), QStringLiteral("1280x720"),
                                 QStringLiteral("25"), 3, true);
    QVERIFY(!m_clip.isEmpty());
}

void tst_VideoPlayer::cleanup()
{
    MusicPlayer::deleteInstance();
    VideoPlayer::deleteInstance();
    PTTPlayer::deleteInstance();
    m_window.reset();
}

QWidget *tst_VideoPlayer::mainWindow()
{
    m_window.reset(new QWidget);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);
    m_window->setGeometry(QRect(QPoint(0, 0), kWindowSize));
    VideoPlayerWidget *layer = VideoPlayerWidget::instance();
    layer->setParent(m_window.data());
    layer->hide();
    layer->setGeometry(QRect(QPoint(0, 0), kWindowSize));
    m_window->show();
    return m_window.data();
}

// The clip plays in the middle of the dimmed window, fitted into 80 % of it and lifted by 20
// pixels: what reaches the X screen is ffmpeg's own picture at the steady points of the test
// pattern, and the main window shows through the backdrop at 30 %.
void tst_VideoPlayer::playsInDimmedLayer()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        if (!XvfbRun::start(child, QStringLiteral("-screen 0 1280x1024x24"), QCoreApplication::applicationFilePath(),
                            {QStringLiteral("playsInDimmedLayer")}))
            QFAIL("xvfb-run is missing: run tools/setup/setup.sh");
        QVERIFY(child.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(child.exitCode() == 0, qPrintable(output));
        return;
    }
    QWidget *window = mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    VideoPlayer::instance()->play(nullptr, m_clip);
    QCOMPARE(VideoPlayerWidget::instance()->panelState(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(VideoPlayerWidget::instance()->frameGeometry(), QRect(100, 155, 800, 450),
                              kPlayTimeoutMs);
    QTRY_VERIFY(!frameLabel()->pixmap(Qt::ReturnByValue).isNull());
    // Held still for the screenshot.
    VideoPlayerWidget::instance()->controlPanel()->playClicked();
    QCOMPARE(VideoPlayerWidget::instance()->panelState(), 1);
    QTest::qWait(300);

    const QImage screen = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen.size(), kWindowSize);
    const QImage start = referenceFrame(m_media, m_clip, 0, QSize(800, 450));
    const QImage later = referenceFrame(m_media, m_clip, 2, QSize(800, 450));
    QVERIFY(!start.isNull() && !later.isNull());
    int checked = 0;
    for (int y = 10; y < 440; y += 20) {
        for (int x = 10; x < 790; x += 20) {
            if (!steadyPoint(start, later, x, y))
                continue;
            ++checked;
            const QRgb shown = screen.pixel(100 + x, 155 + y);
            QVERIFY2(near(shown, start.pixel(x, y), 40),
                     qPrintable(QStringLiteral("(%1, %2): %3 shown, %4 expected")
                                    .arg(x).arg(y).arg(QColor(shown).name(), QColor(start.pixel(x, y)).name())));
        }
    }
    QVERIFY2(checked > 200, qPrintable(QString::number(checked)));
    // White at 30 % through the backdrop, above and beside the picture.
    for (const QPoint &point : {QPoint(50, 50), QPoint(950, 400), QPoint(500, 120)})
        QVERIFY2(near(screen.pixel(point), qRgb(77, 77, 77), 3), qPrintable(QColor(screen.pixel(point)).name()));
}

// Dragging the position slider pauses sound and picture and follows the finger in the time
// text; letting go seeks both engines there and plays, also from pause.
void tst_VideoPlayer::sliderDragSeeksBothEngines()
{
    mainWindow();
    VideoPlayer *player = VideoPlayer::instance();
    VideoControlPanel *panel = VideoPlayerWidget::instance()->controlPanel();
    QSignalSpy reports(player, &VideoPlayer::timeUpdate);
    QSignalSpy seeks(player, &VideoPlayer::setSeek);
    player->play(nullptr, m_clip);
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty() && !frameLabel()->pixmap(Qt::ReturnByValue).isNull(), kPlayTimeoutMs);

    QSlider *slider = panel->positionSlider();
    slider->setSliderDown(true);
    QTest::qWait(300);
    const qint64 held = frameLabel()->pixmap(Qt::ReturnByValue).cacheKey();
    const int reportsWhileHeld = reports.count();
    QTest::qWait(300);
    QCOMPARE(frameLabel()->pixmap(Qt::ReturnByValue).cacheKey(), held);
    QCOMPARE(reports.count(), reportsWhileHeld);

    slider->setValue(slider->maximum() * 2 / 3);
    QCOMPARE(panel->timeText(), QStringLiteral("00:02 / 00:03"));
    slider->setSliderDown(false);
    QCOMPARE(seeks.count(), 1);
    const double target = seeks.first().first().toDouble();
    QVERIFY2(qAbs(target - 2.0) < 0.1, qPrintable(QString::number(target)));
    QCOMPARE(panel->state(), 0);
    QTRY_VERIFY(frameLabel()->pixmap(Qt::ReturnByValue).cacheKey() != held);
    QTRY_VERIFY(reports.count() > reportsWhileHeld);
    QVERIFY(reports.at(reportsWhileHeld).at(1).toDouble() >= target - 0.05);
}

// While paused the last picture is fitted again at once to a resized window; nothing waits for
// the next decoded picture.
void tst_VideoPlayer::pausedPictureFollowsWindowSize()
{
    QWidget *window = mainWindow();
    VideoPlayerWidget *layer = VideoPlayerWidget::instance();
    VideoPlayer::instance()->play(nullptr, m_clip);
    QTRY_COMPARE_WITH_TIMEOUT(layer->frameGeometry().size(), QSize(800, 450), kPlayTimeoutMs);
    layer->controlPanel()->playClicked();
    QTest::qWait(100);
    window->resize(500, 400);
    layer->resize(500, 400);
    QCOMPARE(layer->frameGeometry(), QRect(50, 67, 400, 225));
    QCOMPARE(frameLabel()->pixmap(Qt::ReturnByValue).size(), QSize(400, 225));
}

// Escape and a click beside the controls close the player and hide the layer; a click on the
// bar does not.
void tst_VideoPlayer::closesOnEscapeAndClickOutside()
{
    mainWindow();
    VideoPlayerWidget *layer = VideoPlayerWidget::instance();
    VideoPlayer::instance()->play(nullptr, m_clip);
    QVERIFY(layer->isVisible());
    layer->closePlayer();
    QCOMPARE(layer->panelState(), 2);
    QVERIFY(!layer->isVisible());

    VideoPlayer::instance()->play(nullptr, m_clip);
    QTest::mouseClick(layer->controlPanel(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));
    QCOMPARE(layer->panelState(), 0);
    QVERIFY(layer->isVisible());
    QTest::mouseClick(layer, Qt::LeftButton, Qt::NoModifier, QPoint(500, 400));
    QCOMPARE(layer->panelState(), 2);
    QVERIFY(!layer->isVisible());
}

// A video the player cannot play (here: one without sound) goes to the desktop's own
// application, by what its content is; a file that only bears a video's name goes nowhere.
void tst_VideoPlayer::unplayableGoesToDesktopByContent()
{
    mainWindow();
    const QString silent = VideoFixtures::clip(m_media, QStringLiteral("silent.mp4"), QStringLiteral("320x180"),
                                               QStringLiteral("25"), 0.5, false);
    const QString text = m_media.writeText(QStringLiteral("notes.mp4"), "a text file by another name\n");
    DesktopOpener desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    VideoPlayer::instance()->play(nullptr, silent);
    VideoPlayer::instance()->play(nullptr, text);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(silent)});
    QCOMPARE(VideoPlayerWidget::instance()->panelState(), 2);
    QVERIFY(!VideoPlayerWidget::instance()->isVisible());
}

QTEST_MAIN(tst_VideoPlayer)
#include "tst_videoplayer.moc"
