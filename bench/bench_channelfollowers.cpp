// The admin channel page's follower list paged to 2,000 rows, 20 a page as the server
// sends them: the time to append each page and lay it out and paint it (the user is
// scrolling while it happens). Prints the median, the 95th percentile and the worst page
// with the aim.
#include "kit/CustomScrollArea.h"
#include "model/entity/ChannelMembersRequest.h"
#include "model/entity/EntityMetaTypes.h"
#include "profiles/ChannelMemberViewer.h"
#include "profiles/ChannelProfileAdmin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int kFollowers = 2000;
constexpr double kAimPageMs = 16.0;

ChannelMembersReply pageAt(const ChannelMembersRequest &request)
{
    QList<ChannelMemberProfile> members;
    for (int i = request.offset(); i < qMin(kFollowers, request.offset() + request.count()); ++i) {
        ChannelMemberProfile p;
        p.setUsername(QStringLiteral("98912%1").arg(i, 7, 10, QLatin1Char('0')));
        p.setNickname(QStringLiteral("Follower %1").arg(i));
        p.setMotto(QStringLiteral("A motto long enough to be cut at the row's edge, number %1").arg(i));
        p.setRole(i % 50 == 0 ? MemberRole::Admin : MemberRole::Member);
        p.setAvatarThumbnailURL(QStringLiteral("https://127.0.0.1:1/avatar/%1.jpg").arg(i));
        members << p;
    }
    ChannelMembersReply reply;
    reply.setRequest(request);
    reply.setMembers(members);
    return reply;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerEntityMetaTypes();
    QTextStream out(stdout);

    ChannelProfileAdmin page;
    ChannelMembersRequest asked;
    QObject::connect(&page, &ChannelProfileAdmin::command, [&asked](Command command, QVariant value) {
        if (command == CMD_ChannelGetMembers)
            asked = value.value<ChannelMembersRequest>();
    });
    ChannelInfo channel;
    channel.setChannelID(QStringLiteral("bench"));
    channel.setName(QStringLiteral("Bench"));
    channel.setMyRole(MemberRole::Owner);
    channel.setMembersCount(kFollowers);
    page.setChannelInfo(channel);
    page.show();
    app.processEvents();
    page.watchFollowersClicked();
    ChannelMemberViewer *list = page.followerList();
    QScrollBar *bar = list->scrollArea()->verticalScrollBar();

    QList<double> pageMs;
    double appendTotal = 0;
    double layoutTotal = 0;
    double paintTotal = 0;
    QElapsedTimer timer;
    QElapsedTimer part;
    while (list->rowCount() < kFollowers) {
        const ChannelMembersRequest request = asked;
        timer.start();
        const int rangeBefore = bar->maximum();
        part.start();
        page.setMemberProfile(pageAt(request));
        appendTotal += double(part.nsecsElapsed()) / 1e6;
        part.restart();
        // The new rows shown, the list laid out again and the rows in view painted, as the
        // event loop runs them (the rows show through posted events, then the layout).
        for (int i = 0; i < 10 && bar->maximum() == rangeBefore; ++i)
            app.processEvents();
        layoutTotal += double(part.nsecsElapsed()) / 1e6;
        part.restart();
        list->repaint();
        paintTotal += double(part.nsecsElapsed()) / 1e6;
        pageMs << double(timer.nsecsElapsed()) / 1e6;
        if (list->rowCount() >= kFollowers)
            break;
        // The user scrolls to the end, which asks for the next page.
        bar->setValue(bar->maximum());
        if (asked.offset() == request.offset()) {
            out << "no further page was asked for at " << list->rowCount() << " rows\n";
            return 1;
        }
    }

    QList<double> sorted = pageMs;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.at(sorted.size() / 2);
    const double p95 = sorted.at(qMin(sorted.size() - 1, int(sorted.size() * 0.95)));
    const double worst = sorted.last();
    out << "pages appended: " << pageMs.size() << ", rows: " << list->rowCount() << "\n";
    out << "mean per page: rows made " << appendTotal / pageMs.size() << " ms, laid out and shown "
        << layoutTotal / pageMs.size() << " ms, painted " << paintTotal / pageMs.size() << " ms\n";
    out << "first page " << pageMs.first() << " ms, last page " << pageMs.last() << " ms\n";
    out << "per page of 20: median " << median << " ms, 95th percentile " << p95 << " ms, worst " << worst
        << " ms (aim " << kAimPageMs << " ms, ratio of the 95th percentile " << p95 / kAimPageMs << ")\n";
    return 0;
}
