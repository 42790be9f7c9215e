// The market banner's rounded picture: a 1920 x 960 picture is made into its rounded canvas
// once (median of the runs), then the banner is resized 100 times, each resize only
// rescaling the canvas. Prints both times with their ratios to the aims.
#include "market/BannerImage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

constexpr int kRuns = 7;
constexpr int kResizes = 100;
constexpr double kAimCanvasMs = 30.0;
const QSize kPicture(1920, 960);

double medianOf(std::vector<double> values)
{
    // Sorts its own copy, so the caller's runs keep their order. With 7 values the index is 3, the
    // fourth smallest; an empty vector makes at() throw.
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

QImage picture()
{
    QImage image(kPicture, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, kPicture.width(), kPicture.height());
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    return image;
}

double elapsedMs(const QElapsedTimer &timer)
{
    // Read in nanoseconds to keep the fraction that elapsed() would drop: 2,500,000 ns is 2.5 ms.
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform is chosen when the application object is built, so this has to come first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QImage image = picture();
    BannerImage banner(QStringLiteral("http://127.0.0.1:1/never.png"), QSize(720, 360), nullptr, 10, 3);

    std::vector<double> canvasRuns;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The picture is handed over directly, so no download is part of the time.
        banner.imageReady(image);
        canvasRuns.push_back(elapsedMs(timer));
    }
    const double canvasMs = medianOf(canvasRuns);

    QElapsedTimer timer;
    timer.start();
    // Ten sizes in turn, from 600x300 to 1140x570, all 2:1 like the picture. No size equals the
    // one before it, even at the wrap from 1140 back to 600, so each call is a real change.
    for (int i = 0; i < kResizes; ++i)
        banner.setBannerSize(QSize(600 + (i % 10) * 60, 300 + (i % 10) * 30));
    // A mean, unlike the canvas figure: 250 ms for the 100 resizes would print as 2.50 ms.
    const double resizeMs = elapsedMs(timer) / kResizes;

    QTextStream out(stdout);
    out << "rounded canvas of 1920x960, made once: " << QString::number(canvasMs, 'f', 2) << " ms (aim "
        << kAimCanvasMs << " ms, ratio " << QString::number(canvasMs / kAimCanvasMs, 'f', 3) << ")\n"
        << "resize (rescale of the canvas), mean of " << kResizes << ": " << QString::number(resizeMs, 'f', 2)
        << " ms (" << QString::number(resizeMs / canvasMs, 'f', 3) << " of a canvas)\n";
    return 0;
}
