// Attaching files through the send-files dialog: a drop of 200 files at once, timed from the
// drop event to the list laid out and painted, and the picture page opened on a 6000 x 4000
// JPEG, timed from the drop to the preview painted. Each is run several times; prints the
// median and the slowest run against the aims. Runs in a data folder of its own.
#include "BenchSupport.h"
#include "composer/FilesSenderWidget.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

constexpr int kFileCount = 200;
constexpr int kRuns = 7;
constexpr double kListAimMs = 200.0;
constexpr double kPictureAimMs = 150.0;

// One drop of `paths` on the dialog, until it has painted; milliseconds.
double dropAndPaint(FilesSenderWidget *dialog, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    QElapsedTimer timer;
    timer.start();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &drop);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    dialog->repaint();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    if (!drop.isAccepted())
        return -1;
    return elapsed;
}

// A photo-like picture (a gradient with detail) so the JPEG is not trivially small.
bool writePhoto(const QString &path)
{
    QImage photo(6000, 4000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, 6000, 4000);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(220, 170, 60));
    painter.fillRect(photo.rect(), gradient);
    for (int i = 0; i < 400; ++i)
        painter.fillRect((i * 137) % 6000, (i * 251) % 4000, 40 + i % 90, 30 + i % 70, QColor::fromHsv(i % 360, 200, 200));
    painter.end();
    return photo.save(path, "JPEG", 90);
}

void report(QTextStream &out, const QString &what, std::vector<double> runs, double aim)
{
    std::sort(runs.begin(), runs.end());
    const double median = runs[runs.size() / 2];
    out << what << ": median " << median << " ms, slowest " << runs.back() << " ms over " << runs.size()
        << " runs; aim: under " << aim << " ms, ratio to aim: " << median / aim << "\n";
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir data;
    useOwnDataFolder(data);
    QApplication application(argc, argv);
    QTextStream out(stdout);

    QTemporaryDir files;
    QList<QUrl> many;
    for (int i = 0; i < kFileCount; ++i) {
        QFile file(QDir(files.path()).filePath(QStringLiteral("document-%1.pdf").arg(i, 3, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(1000 + i * 37, 'x')) <= 0)
            return 1;
        many << QUrl::fromLocalFile(file.fileName());
    }
    const QString photo = QDir(files.path()).filePath(QStringLiteral("photo.jpg"));
    if (!writePhoto(photo))
        return 1;

    QWidget window;
    window.resize(900, 700);
    auto *dialog = new FilesSenderWidget(&window);
    dialog->setGeometry(window.rect());
    window.show();
    QApplication::processEvents();

    std::vector<double> listRuns;
    std::vector<double> pictureRuns;
    for (int run = 0; run < kRuns; ++run) {
        dialog->show();
        listRuns.push_back(dropAndPaint(dialog, many));
        dialog->hide();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dialog->show();
        pictureRuns.push_back(dropAndPaint(dialog, {QUrl::fromLocalFile(photo)}));
        dialog->hide();
    }
    if (std::count(listRuns.begin(), listRuns.end(), -1.0) || std::count(pictureRuns.begin(), pictureRuns.end(), -1.0)) {
        out << "a drop was refused\n";
        return 1;
    }
    report(out, QStringLiteral("%1 files dropped at once, listed and painted").arg(kFileCount), listRuns, kListAimMs);
    report(out, QStringLiteral("6000 x 4000 JPEG dropped, previewed and painted"), pictureRuns, kPictureAimMs);
    return 0;
}
