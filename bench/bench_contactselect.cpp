// The contact picker with 5,000 contacts: the time to build its list, the time of one
// search keystroke, and how many rows asked for their avatar once the picker was painted
// (only the rows in view should). Prints each figure with its aim.
#include "profiles/ContactSelect.h"
#include "profiles/IContact.h"
#include "runtime/Globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTextStream>

namespace {

// Times the picker as a user meets it: contacts are generated first, then handed to the shared
// picker, which is shown and then searched twice through its search field. Each measurement runs
// the event loop before the clock is read, so queued work counts. The exit code is 0 however slow
// the figures are.
constexpr int kContacts = 5000;
constexpr double kAimBuildMs = 1000.0;
constexpr double kAimKeystrokeMs = 50.0;

// Builds the same contacts on each run, keyed by id. Given names repeat every 8 entries and family
// names every 97: contact 100 gets Omid100 and Family3.
QHash<QString, Contact> makeContacts()
{
    const QStringList first = {"Sara", "ali", "Reza", "mina", "Omid", "Neda", "Kian", "yas"};
    QHash<QString, Contact> contacts;
    for (int i = 0; i < kContacts; ++i) {
        // The sum needs 64 bits. The ids run from 989120000001 to 989120005000, so none equals the
        // user name set in main.
        const QString id = QString::number(989120000001LL + i);
        Contact c(id, id, first.at(i % first.size()) + QString::number(i), QStringLiteral("Family%1").arg(i % 97));
        c.setIsMyContact(true);
        c.setAvatarThumbnailURL(QStringLiteral("https://127.0.0.1:1/avatar/%1.jpg").arg(i));
        contacts.insert(id, c);
    }
    return contacts;
}

} // namespace

int main(int argc, char **argv)
{
    // No screen needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Globals::setUserName(QStringLiteral("989120000000"));
    const QHash<QString, Contact> contacts = makeContacts();
    QTextStream out(stdout);

    ContactSelect *picker = ContactSelect::instance();
    picker->resize(400, 600);
    QElapsedTimer timer;
    timer.start();
    // The picker already exists and has its size here, so creating it is not timed.
    ContactSelect::setContacts(contacts);
    picker->show();
    app.processEvents();
    const double buildMs = double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    picker->searchField()->setText(QStringLiteral("a"));
    app.processEvents();
    const double keystrokeMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    picker->searchField()->setText(QStringLiteral("al"));
    app.processEvents();
    const double secondKeystrokeMs = double(timer.nsecsElapsed()) / 1e6;

    int requested = 0;
    // The first test skips a contact that has no row. The count is taken after both searches.
    for (const QString &id : contacts.keys())
        requested += picker->row(id) && picker->row(id)->avatarRequested();

    out << "build " << kContacts << " rows and show: " << buildMs << " ms (aim " << kAimBuildMs
        << " ms, ratio " << buildMs / kAimBuildMs << ")\n";
    out << "keystroke \"a\": " << keystrokeMs << " ms, then \"al\": " << secondKeystrokeMs
        << " ms (aim " << kAimKeystrokeMs << " ms, ratio "
        << qMax(keystrokeMs, secondKeystrokeMs) / kAimKeystrokeMs << ")\n";
    out << "rows that asked for their avatar: " << requested << " of " << kContacts << "\n";
    // A widget has to be destroyed while the QApplication still exists.
    ContactSelect::deleteInstance();
    return 0;
}
