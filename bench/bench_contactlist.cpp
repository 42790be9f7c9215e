// The contacts list with 10,000 contacts, in a window with the theme's style sheet: the
// list answer until its first entries are painted, each scroll-to-bottom batch, a search
// typed letter by letter (the first letter makes an entry for every contact) and clearing
// it. Prints each figure with its aim; with `batches`, each batch's time in scroll order too,
// and the interface thread's processor time for each.
#include "BenchSupport.h"

#include "contacts/ContactTab.h"
#include "contacts/ContactWidget.h"
#include "kit/ThemeHandler.h"
#include "network/NetworkStack.h"
#include "runtime/DeviceInfoProvider.h"
#include "runtime/Globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kContacts = 10000;
constexpr int kBatches = 20;
constexpr double kAimFirstMs = 100.0;
constexpr double kAimBatchMs = 16.0;
constexpr double kAimFirstLetterMs = 700.0;
constexpr double kAimLaterLetterMs = 50.0;

QHash<QString, Contact> makeContacts()
{
    const QStringList first = {"Sara", "ali", "Reza", "mina", "Omid", "Neda", "Kian", "yas",
                               QStringLiteral("\u0645\u06cc\u0646\u0627"), QStringLiteral("\u067e\u0627\u0631\u0633\u0627")};
    QHash<QString, Contact> contacts;
    for (int i = 0; i < kContacts; ++i) {
        const QString id = QString::number(989120000001LL + i);
        Contact c(id, id, first.at(i % first.size()) + QString::number(i), QStringLiteral("Family%1").arg(i % 97));
        c.setIsMyContact(true);
        c.setAvatarThumbnailURL(QStringLiteral("https://127.0.0.1:1/avatar/%1.jpg").arg(i));
        contacts.insert(id, c);
    }
    return contacts;
}

// Runs the step and lets the window paint what it changed; milliseconds.
template <typename Step>
double timed(QWidget &window, Step step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    QCoreApplication::processEvents();
    window.repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir data;
    useOwnDataFolder(data);
    QApplication app(argc, argv);
    // As the program's start does, long before the list can be scrolled: the first avatar
    // download then finds the network stack set up, and the device id it names, stored
    // since the sign-in, as a signed-in user's data folder has it.
    NetworkStack::prepare().waitForFinished();
    DeviceInfoProvider::getDeviceId();
    Globals::setUserName(QStringLiteral("989120000000"));
    const QHash<QString, Contact> contacts = makeContacts();
    QTextStream out(stdout);

    QWidget window;
    window.setStyleSheet(ThemeHandler::instance()->styleSheet());
    auto *layout = new QVBoxLayout(&window);
    ContactTab *list = ContactTab::instance();
    layout->addWidget(list);
    window.resize(400, 700);
    window.show();
    app.processEvents();

    const double firstMs = timed(window, [&] { list->setContactList(contacts); });
    const int firstEntries = list->entries().size();

    QList<double> batches;
    // What the interface thread itself spent on each, however long a busy machine kept it
    // waiting.
    QList<double> batchesCpu;
    QScrollBar *bar = list->verticalScrollBar();
    for (int i = 0; i < kBatches; ++i) {
        const double cpuStart = threadCpuSeconds();
        batches << timed(window, [&] { bar->setValue(bar->maximum()); });
        batchesCpu << (threadCpuSeconds() - cpuStart) * 1000;
    }
    if (QCoreApplication::arguments().contains(QStringLiteral("batches"))) {
        out << "batches in scroll order, wall (interface thread's processor time):";
        for (int i = 0; i < batches.size(); ++i)
            out << ' ' << batches.at(i) << " (" << batchesCpu.at(i) << ')';
        out << " ms\n";
        std::sort(batchesCpu.begin(), batchesCpu.end());
        out << "  processor time: median " << batchesCpu.at(batchesCpu.size() / 2) << " ms, worst "
            << batchesCpu.last() << " ms\n";
    }
    std::sort(batches.begin(), batches.end());
    const int afterScrolls = list->entries().size();

    QList<double> letters;
    const QString search = QStringLiteral("sara 12");
    for (int i = 1; i <= search.size(); ++i)
        letters << timed(window, [&] { list->searchString(search.left(i)); });
    const double laterMax = *std::max_element(letters.begin() + 1, letters.end());
    const double clearMs = timed(window, [&] { list->clearSearch(); });

    out << "list answer to the first " << firstEntries << " entries painted: " << firstMs << " ms (aim "
        << kAimFirstMs << " ms, ratio " << firstMs / kAimFirstMs << ")\n";
    out << kBatches << " scroll batches (" << firstEntries << " to " << afterScrolls << " entries): median "
        << batches.at(batches.size() / 2) << " ms, worst " << batches.last() << " ms (aim " << kAimBatchMs
        << " ms, ratio " << batches.last() / kAimBatchMs << ")\n";
    out << "search \"" << search << "\" letter by letter:";
    for (double ms : qAsConst(letters))
        out << ' ' << ms;
    out << " ms\n  first letter (" << list->entries().size() << " entries): " << letters.first() << " ms (aim "
        << kAimFirstLetterMs << " ms, ratio " << letters.first() / kAimFirstLetterMs << "); worst later letter "
        << laterMax << " ms (aim " << kAimLaterLetterMs << " ms, ratio " << laterMax / kAimLaterLetterMs << ")\n";
    out << "clearing the search: " << clearMs << " ms\n";
    return 0;
}
