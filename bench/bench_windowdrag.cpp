// The main window under a drag: 500 move and resize steps spread over 2 seconds, as a
// window drag makes them, with the window's settings writes counted as they leave for the
// core. Prints the writes per second, whether the final geometry reached the preferences,
// and the ratio to the aim (at most 4 writes a second).
#include "BenchSupport.h"

#include "model/command/Command.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "shell/MessengerMainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

namespace {

constexpr int kSteps = 500;
constexpr int kDragMs = 2000;
constexpr double kAimWritesPerSecond = 4.0;

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir data;
    useOwnDataFolder(data);
    QApplication application(argc, argv);
    MessengerMainWindow window;
    window.initializesizepos();
    // A hidden window keeps its moves and resizes pending until it is shown, so the drag
    // happens on a shown window, as a user's does.
    window.show();
    QApplication::processEvents();

    int writes = 0;
    QObject::connect(&window, &MessengerMainWindow::command, [&writes](Command command, const QVariant &) {
        if (command == CMD_SaveSetting)
            ++writes;
    });

    QElapsedTimer clock;
    clock.start();
    QRect last;
    for (int step = 1; step <= kSteps; ++step) {
        // Steps evenly spread over the drag; the event loop runs between them as it would.
        const qint64 due = qint64(step) * kDragMs / kSteps;
        while (clock.elapsed() < due) {
            QApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(200);
        }
        last = QRect(20 + step, 30 + step / 2, 900 + step % 97, 700 + step % 53);
        window.move(last.topLeft());
        window.resize(last.size());
    }
    const double seconds = clock.elapsed() / 1000.0;
    const int duringDrag = writes;
    // The last step reaches the core once the interval has passed.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2 * MessengerMainWindow::kGeometrySaveIntervalMs)
        QApplication::processEvents(QEventLoop::AllEvents, 10);

    const MainSettings stored = Globals::mainSettings();
    const QRect storedGeometry(stored.appPosX(), stored.appPosY(), stored.appSizeWidth(), stored.appSizeHeight());
    const double perSecond = duringDrag / seconds;
    QTextStream out(stdout);
    out << "window drag: " << kSteps << " move and resize steps over " << QString::number(seconds, 'f', 2) << " s\n"
        << "settings writes: " << duringDrag << " during the drag (" << QString::number(perSecond, 'f', 2)
        << " per second), " << writes << " after it settled\n"
        << "final geometry stored: " << (storedGeometry == window.geometry() ? "yes" : "no") << " ("
        << storedGeometry.x() << ", " << storedGeometry.y() << ", " << storedGeometry.width() << " x "
        << storedGeometry.height() << ")\n"
        << "ratio to aim (" << kAimWritesPerSecond << " per second): " << QString::number(perSecond / kAimWritesPerSecond, 'f', 2)
        << "\n";
    return storedGeometry == window.geometry() ? 0 : 1;
}
