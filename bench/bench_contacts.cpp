// The contact manager's database at the size of a large address book: 10,000 contacts
// (each with a full profile) and the own profile are written to "contactsDB", then a new
// manager loads them from a cold open, as at every start; aim: under 0.2 s. Prints the
// figures and their ratio to the aim.
#include "managers/contacts/ContactManager.h"
#include "runtime/DataBase.h"
#include "runtime/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

const int kContacts = 10000;
const int kLoads = 7;
const double kLoadAimMs = 200.0;

Contact benchContact(int i)
{
    Contact contact(QStringLiteral("member%1").arg(i), QStringLiteral("98912%1").arg(i, 7, 10, QLatin1Char('0')),
                    QStringLiteral("First%1").arg(i), QStringLiteral("Last name %1").arg(i));
    contact.setNickname(QStringLiteral("nickname of member %1").arg(i));
    contact.setMotto(QStringLiteral("a motto of a few words, as people write them"));
    contact.setAvatarURL(QStringLiteral("https://files.example/avatars/member%1.jpg").arg(i));
    contact.setAvatarThumbnailURL(QStringLiteral("https://files.example/avatars/member%1_t.jpg").arg(i));
    contact.setCanReply(QStringLiteral("1"));
    return contact;
}

double milliseconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

// The process's own processor time, which other work on a busy machine does not inflate.
double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The stored form the manager writes: one record per contact under its member id and the
// list of contact ids.
bool writeDatabase()
{
    DataBase database;
    database.setDBName(QStringLiteral("contactsDB"), true);
    QJsonArray ids;
    for (int i = 0; i < kContacts; ++i) {
        const Contact contact = benchContact(i);
        const QString text = QString::fromUtf8(QJsonDocument(contact.toJson()).toJson(QJsonDocument::Compact));
        if (!database.putString(contact.memberID(), text))
            return false;
        ids.append(contact.memberID());
    }
    Contact me = benchContact(kContacts);
    me.setMemberID(Globals::userName());
    return database.putJsonArray(QStringLiteral("contactNumbers"), ids)
            && database.putString(QStringLiteral("userProfile"),
                                  QString::fromUtf8(QJsonDocument(me.toJson()).toJson(QJsonDocument::Compact)));
}

bool loadBenchmark()
{
    QElapsedTimer timer;
    timer.start();
    if (!writeDatabase()) {
        std::fprintf(stderr, "writing the contacts failed\n");
        return false;
    }
    std::printf("store %d contacts: %.0f ms\n", kContacts, milliseconds(timer.nsecsElapsed()));

    std::vector<double> times;
    std::vector<double> cpuTimes;
    for (int round = 0; round < kLoads; ++round) {
        ContactManager manager;
        const double cpuStart = cpuMilliseconds();
        timer.restart();
        manager.startLoading();
        times.push_back(milliseconds(timer.nsecsElapsed()));
        cpuTimes.push_back(cpuMilliseconds() - cpuStart);
        const QHash<QString, Contact> loaded = manager.contactsForIds({QStringLiteral("member0"),
                                                                      QStringLiteral("member%1").arg(kContacts - 1)});
        if (!manager.isContact(QStringLiteral("member0")) || !manager.isContact(QStringLiteral("member%1").arg(kContacts - 1))
            || loaded.value(QStringLiteral("member0")).nickname() != benchContact(0).nickname()) {
            std::fprintf(stderr, "the contacts did not load\n");
            return false;
        }
    }
    // How much of a load is opening the database (replaying its log) alone.
    std::vector<double> openTimes;
    for (int round = 0; round < kLoads; ++round) {
        timer.restart();
        DataBase database;
        database.setDBName(QStringLiteral("contactsDB"), true);
        openTimes.push_back(milliseconds(timer.nsecsElapsed()));
    }
    std::sort(openTimes.begin(), openTimes.end());
    // And how much is the database's own reading of the records (decrypting, parsing).
    std::vector<double> readTimes;
    for (int round = 0; round < kLoads; ++round) {
        DataBase database;
        database.setDBName(QStringLiteral("contactsDB"), true);
        timer.restart();
        QJsonObject record;
        for (int i = 0; i < kContacts; ++i)
            database.getJsonObject(QStringLiteral("member%1").arg(i), record);
        readTimes.push_back(milliseconds(timer.nsecsElapsed()));
    }
    std::sort(readTimes.begin(), readTimes.end());
    std::printf("opening the database alone: median %.1f ms; reading its %d records as JSON alone: median %.1f ms\n",
                openTimes.at(openTimes.size() / 2), kContacts, readTimes.at(readTimes.size() / 2));
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    const double median = times.at(times.size() / 2);
    std::printf("load %d contacts from a cold open: median %.1f ms (processor time %.1f ms), best %.1f ms, "
                "worst %.1f ms (aim %.0f ms, median/aim %.2f)\n",
                kContacts, median, cpuTimes.at(cpuTimes.size() / 2), times.front(), times.back(), kLoadAimMs,
                median / kLoadAimMs);
    return median < kLoadAimMs;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    QCoreApplication app(argc, argv);
    Globals::setUserName(QStringLiteral("benchUser"));
    const bool ok = loadBenchmark();
    QDir(DataBase::dataFolder()).removeRecursively();
    return ok ? 0 : 1;
}
