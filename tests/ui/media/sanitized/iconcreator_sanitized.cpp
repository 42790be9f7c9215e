// Many requests to the icon creator at once, under ThreadSanitizer: the GUI thread keeps
// reading the icon cache while pool threads draw. A data race ends the run (exit code 66);
// a request answered other than once fails it (exit code 1). A plain program rather than
// a QtTest one: the test library's own watchdog thread is not built for ThreadSanitizer.
#include "media/IconCreator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QThreadPool>

#include <cstdio>

namespace {

constexpr int kRequests = 120;
constexpr qint64 kTimeoutMs = 120000;

int fail(const char *why)
{
    std::fprintf(stderr, "FAIL: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QString path = QDir::temp().filePath(QStringLiteral("sanitized-icon.png"));
    QImage icon(48, 48, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter(&icon).fillRect(8, 8, 32, 32, Qt::white);
    if (!icon.save(path, "PNG"))
        return fail("cannot write the icon");

    IconCreator *creator = IconCreator::instance();
    int answers = 0;
    QObject::connect(creator, &IconCreator::iconReady, [&answers] { ++answers; });
    QList<IconCreateRequest> asked;
    for (int i = 0; i < kRequests; ++i)
        asked.append(IconCreateRequest(path, QColor::fromHsv(i * 3, 255, 200), QSize(18 + i % 4, 18)));
    for (const IconCreateRequest &request : asked)
        creator->makeIcon(request);
    QElapsedTimer clock;
    clock.start();
    // The cache is read between the jobs' hand-overs, as the progress circle does at paint.
    while (answers < kRequests && clock.elapsed() < kTimeoutMs) {
        QImage cached;
        for (const IconCreateRequest &request : asked)
            IconCreator::cachedIcon(request, cached);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (answers != kRequests)
        return fail("not every request was answered");
    // Asked again, every icon comes from the cache at once.
    for (const IconCreateRequest &request : asked)
        creator->makeIcon(request);
    if (answers != 2 * kRequests)
        return fail("cached icons were not answered at once");
    QThreadPool::globalInstance()->waitForDone();
    std::printf("PASS: %d icons made and %d answered from the cache\n", kRequests, kRequests);
    return 0;
}
