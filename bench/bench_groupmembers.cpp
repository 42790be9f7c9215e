// A group's profile page with 1,000 members: the time to apply the member set to both the
// page's lists and the searchable member list (shown and laid out), the time of a search
// keystroke on the member list (on the page's list and on fresh lists, since a keystroke that
// brings rows into view for the first time is the dearest; with the interface thread's
// processor time, which a busy machine does not stretch; the network set-up the program
// makes at sign-in is made and timed first), and an update that changes ten members (two leave, two
// arrive, two change list, four renamed), with how many rows it made, deleted and
// refreshed: only those ten may be touched. Prints each figure with its aim (the apply also
// with its processor time).
#include "BenchSupport.h"

#include "kit/SearchBar.h"
#include "profiles/GroupMembersWidget.h"
#include "profiles/GroupProfile.h"
#include "runtime/DeviceInfoProvider.h"
#include "runtime/Globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int kMembers = 1000;
constexpr int kAdmins = 20;
constexpr double kAimApplyMs = 500.0;
constexpr double kAimSearchMs = 30.0;
// Fresh member lists searched after the page's own.
constexpr int kFreshLists = 4;
const QString kGroup = QStringLiteral("g_bench");

GroupMember member(int i, MemberRole::Type role)
{
    const QStringList first = {"Sara", "ali", "Reza", "mina", "Omid", "Neda", "Kian", "yas"};
    GroupMember m(QStringLiteral("u%1").arg(i));
    m.setRole(role);
    m.setNickname(first.at(i % first.size()) + QString::number(i));
    m.setLastActivity(1700000000 + i);
    m.setAddedByMe(i % 3 == 0);
    Profile profile = m.profile();
    profile.setAvatarThumbnailURL(QStringLiteral("https://127.0.0.1:1/avatar/%1.jpg").arg(i));
    m.setProfile(profile);
    return m;
}

GroupInfoMembers memberSet(const QList<GroupMember> &members)
{
    GroupInfo info;
    info.setGroupJID(kGroup);
    GroupInfoMembers set;
    set.setGroupInfo(info);
    for (const GroupMember &m : members)
        set.insertMember(m);
    return set;
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Keystrokes {
    double worstMs = 0;
    double worstCpuMs = 0;
    QString line;
};

// Types the keys into the list's search bar one after another, each settled before the next.
Keystrokes search(QApplication &app, GroupMembersWidget *list)
{
    const QStringList keys = {"a", "al", "ali1", "zzz", ""};
    Keystrokes done;
    for (const QString &key : keys) {
        QElapsedTimer timer;
        const double cpuStart = threadCpuSeconds();
        timer.start();
        list->searchBar()->setText(key);
        app.processEvents();
        const double ms = msSince(timer);
        const double cpuMs = (threadCpuSeconds() - cpuStart) * 1000;
        done.worstMs = qMax(done.worstMs, ms);
        done.worstCpuMs = qMax(done.worstCpuMs, cpuMs);
        done.line += QStringLiteral(" \"%1\" %2/%3").arg(key, QString::number(ms, 'f', 1), QString::number(cpuMs, 'f', 1));
    }
    return done;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir data;
    useOwnDataFolder(data);
    QApplication app(argc, argv);
    Globals::setUserName(QStringLiteral("u0"));
    QTextStream out(stdout);

    // What the program has set up at sign-in, long before a profile page: the network
    // stack (the first access manager of the process loads the bearer plugins, the first
    // secure request the TLS defaults) and the stored device id every request names. The
    // avatar queue's own first request is left to the figures.
    QElapsedTimer signInTimer;
    const double signInCpuStart = threadCpuSeconds();
    signInTimer.start();
    {
        QNetworkAccessManager network;
        QSslConfiguration::defaultConfiguration();
        DeviceInfoProvider::userAgent();
    }
    const double signInMs = msSince(signInTimer);
    const double signInCpuMs = (threadCpuSeconds() - signInCpuStart) * 1000;

    QList<GroupMember> members;
    members << member(0, MemberRole::Owner);
    for (int i = 1; i < kMembers; ++i)
        members << member(i, i < kAdmins ? MemberRole::Admin : MemberRole::Member);
    const GroupInfoMembers first = memberSet(members);

    // The member list alone, as a share of the whole.
    double listOnlyMs = 0;
    {
        GroupMembersWidget alone(nullptr);
        alone.resize(390, 570);
        alone.show();
        app.processEvents();
        QElapsedTimer listTimer;
        listTimer.start();
        alone.setGroupinfoMembers(first);
        app.processEvents();
        listOnlyMs = msSince(listTimer);
    }

    GroupProfile page;
    GroupInfo info = first.groupInfo();
    info.setGroupName(QStringLiteral("Bench group"));
    info.setMembersCount(kMembers);
    info.setMyRole(MemberRole::Admin);
    page.setGroupInfo(info);
    page.resize(390, 570);
    page.show();
    app.processEvents();

    QElapsedTimer timer;
    const double cpuStart = processCpuSeconds();
    timer.start();
    const GroupMemberRows::Changes applied = page.setGroupinfoMembers(first);
    app.processEvents();
    const double applyMs = msSince(timer);
    const double applyCpuMs = (processCpuSeconds() - cpuStart) * 1000;

    GroupMembersWidget *list = page.memberList();
    list->resize(390, 570);
    list->show();
    app.processEvents();
    QStringList searchLines;
    std::vector<double> worstWall;
    std::vector<double> worstCpu;
    const Keystrokes onPage = search(app, list);
    searchLines << onPage.line;
    worstWall.push_back(onPage.worstMs);
    worstCpu.push_back(onPage.worstCpuMs);
    for (int round = 0; round < kFreshLists; ++round) {
        GroupMembersWidget fresh(nullptr);
        fresh.resize(390, 570);
        fresh.show();
        fresh.setGroupinfoMembers(first);
        app.processEvents();
        const Keystrokes keystrokes = search(app, &fresh);
        searchLines << keystrokes.line;
        worstWall.push_back(keystrokes.worstMs);
        worstCpu.push_back(keystrokes.worstCpuMs);
    }

    QList<GroupMember> next = members;
    next.removeAt(500);                                   // two leave
    next.removeAt(600);
    next << member(2000, MemberRole::Member) << member(2001, MemberRole::Admin);   // two arrive
    next[100].setRole(MemberRole::Admin);                 // two change list
    next[5].setRole(MemberRole::Member);
    for (int i : {200, 300, 400, 700})                    // four renamed
        next[i].setNickname(QStringLiteral("Renamed %1").arg(i));
    timer.restart();
    const GroupMemberRows::Changes update = page.setGroupinfoMembers(memberSet(next));
    app.processEvents();
    const double updateMs = msSince(timer);

    reportAgainstAim(out,
                     QStringLiteral("apply %1 members to the page and its member list (%2 rows on the page)")
                         .arg(kMembers)
                         .arg(applied.added),
                     applyMs, kAimApplyMs);
    out << "apply's processor time (a busy machine does not stretch it): " << QString::number(applyCpuMs, 'f', 3)
        << " ms\n";
    out << "of which the member list alone: " << QString::number(listOnlyMs, 'f', 3) << " ms\n";
    out << "network set-up of the sign-in, before the figures: " << QString::number(signInMs, 'f', 1)
        << " ms wall, " << QString::number(signInCpuMs, 'f', 1) << " ms processor\n";
    out << "search keystrokes, wall/processor ms (the page's list, then fresh lists):\n";
    for (const QString &line : qAsConst(searchLines))
        out << " " << line << "\n";
    reportAgainstAim(out, QStringLiteral("worst search keystroke of each list, median"), percentile(worstWall, 0.5),
                     kAimSearchMs);
    reportAgainstAim(out, QStringLiteral("worst search keystroke of all"), percentile(worstWall, 1.0), kAimSearchMs);
    reportAgainstAim(out, QStringLiteral("worst keystroke's processor time on the interface thread"),
                     percentile(worstCpu, 1.0), kAimSearchMs);
    out << "update of ten members: " << QString::number(updateMs, 'f', 3) << " ms; rows made " << update.added
        << ", deleted " << update.removed << ", refreshed " << update.refreshed << " (aim: 4, 4, 4 of "
        << kMembers << ")\n";
    return 0;
}
