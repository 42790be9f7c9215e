// The chat background under a resize drag: a 1920 x 1080 picture in the content panel,
// which is resized by one pixel step at a time from 1600 x 1000 down and back, as a drag of
// the main window's edge would; every step fits the picture anew. Prints the time per fit
// (median, 90th percentile and worst of the steps) and its ratio to the aim.
#include "shell/ContentPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

constexpr int kSteps = 200;
constexpr double kAimMsPerFit = 15.0;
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

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ContentPanel panel;
    panel.resize(kPanelSize);
    panel.show();
    panel.backgroundChanged(picture());
    QApplication::processEvents();

    std::vector<double> fits;
    for (int step = 0; step < kSteps; ++step) {
        // Down by a pixel each step for the first half, then back up.
        const int shrink = step < kSteps / 2 ? step : kSteps - step;
        QElapsedTimer timer;
        timer.start();
        panel.resize(kPanelSize.width() - 2 * shrink, kPanelSize.height() - shrink);
        fits.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(fits.begin(), fits.end());
    const double median = fits.at(fits.size() / 2);
    const double p90 = fits.at(fits.size() * 9 / 10);
    const double worst = fits.back();
    QTextStream out(stdout);
    out << "background fit, 1920x1080 into ~1600x1000, " << kSteps << " resize steps\n";
    out << QStringLiteral("  median %1 ms per fit (aim %2 ms, ratio %3)\n")
                   .arg(median, 0, 'f', 2)
                   .arg(kAimMsPerFit, 0, 'f', 1)
                   .arg(median / kAimMsPerFit, 0, 'f', 2);
    out << QStringLiteral("  p90    %1 ms per fit (ratio %2)\n").arg(p90, 0, 'f', 2).arg(p90 / kAimMsPerFit, 0, 'f', 2);
    out << QStringLiteral("  worst  %1 ms per fit (ratio %2)\n").arg(worst, 0, 'f', 2).arg(worst / kAimMsPerFit, 0, 'f', 2);
    return 0;
}
