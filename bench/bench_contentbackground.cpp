// The chat background under a resize drag: the content panel is resized by one pixel step at
// a time from 1600 x 1000 down and back, as a drag of the main window's edge would, the
// events of each step handled before the next; every step fits the picture anew. Two
// pictures: a 1920 x 1080 one handed in whole (held), and the built-in one, which the panel
// lets go once fitted: the drag's first steps stretch the shown copy while the picture is
// read again aside. Prints the time per step (median, 90th percentile and worst, and the
// first step) and each one's ratio to the aim.
#include "appearance/BackgroundGallery.h"
#include "shell/ContentPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

constexpr int kSteps = 200;
constexpr double kAimMsPerFit = 15.0;
// Longer than the panel holds a picture after its last fit.
constexpr int kPauseMs = 1500;
const QSize kPictureSize(1920, 1080);
const QSize kPanelSize(1600, 1000);

// A picture with detail in it, so smoothing has work to do.
QImage picture()
{
    QImage image(kPictureSize, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient wash(0, 0, kPictureSize.width(), kPictureSize.height());
    wash.setColorAt(0, QColor(0x2f, 0x80, 0xed));
    wash.setColorAt(1, QColor(0xdf, 0xe8, 0xe2));
    painter.fillRect(image.rect(), wash);
    painter.setPen(QColor(0x52, 0x7e, 0xa5));
    for (int x = 0; x < kPictureSize.width(); x += 7)
        painter.drawLine(x, 0, kPictureSize.width() - x, kPictureSize.height());
    return image;
}

// The milliseconds of each step of one drag, in order.
std::vector<double> drag(ContentPanel &panel)
{
    std::vector<double> fits;
    for (int step = 0; step < kSteps; ++step) {
        // Down by a pixel each step for the first half, then back up.
        const int shrink = step < kSteps / 2 ? step + 1 : kSteps - step;
        QElapsedTimer timer;
        timer.start();
        panel.resize(kPanelSize.width() - 2 * shrink, kPanelSize.height() - shrink);
        QApplication::processEvents();
        fits.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return fits;
}

void report(QTextStream &out, const QString &what, std::vector<double> fits)
{
    const double first = fits.front();
    std::sort(fits.begin(), fits.end());
    const auto line = [&out](const QString &name, double ms) {
        out << QStringLiteral("  %1 %2 ms per step (aim %3 ms, ratio %4)\n")
                       .arg(name)
                       .arg(ms, 0, 'f', 2)
                       .arg(kAimMsPerFit, 0, 'f', 1)
                       .arg(ms / kAimMsPerFit, 0, 'f', 2);
    };
    out << what << ", " << kSteps << " resize steps from ~1600x1000\n";
    line(QStringLiteral("median    "), fits.at(fits.size() / 2));
    line(QStringLiteral("p90       "), fits.at(fits.size() * 9 / 10));
    line(QStringLiteral("worst     "), fits.back());
    line(QStringLiteral("first step"), first);
}

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);
    {
        ContentPanel panel;
        panel.resize(kPanelSize);
        panel.show();
        panel.backgroundChanged(picture());
        QApplication::processEvents();
        report(out, QStringLiteral("a 1920x1080 picture handed in"), drag(panel));
    }
    ContentPanel panel;
    panel.resize(kPanelSize);
    panel.show();
    panel.backgroundChanged(BackgroundGallery::kDefaultBackground);
    pause(kPauseMs);
    const bool letGo = !panel.holdsPicture();
    report(out, QStringLiteral("the built-in 1280x1280 picture, let go and read again aside"), drag(panel));
    out << "  held between drags: " << (letGo ? "no" : "yes") << "\n";
    return 0;
}
