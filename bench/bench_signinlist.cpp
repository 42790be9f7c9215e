// The whole program signs in against the test web API holding 10,000 conversations (an
// argument gives another number; every fifth a group, every fifth a channel, every fifth a
// bot), each entry shaped as a server's, with its last message's stanza, and a user list
// naming the groups and channels. Times, from the signed-in start, the first page of the
// conversation list on the screen, then each tab's list from its click while the core is
// still taking the lists in (clicked one after another for the intake's first seconds) and
// again once it is idle, and the longest the window's thread went unanswered after the first
// page. Aims: the first page within 1 s up to 10,000 conversations, within 3 s at 50,000 (in
// between and beyond, in proportion); a tab within 100 ms; the window unanswered for 50 ms at
// most. The databases live in a fresh data folder, never in the user's own.
#include "BenchSupport.h"

#include "conversations/ConversationTab.h"
#include "conversations/SidePanel.h"
#include "model/conversation/ConversationFilter.h"
#include "model/conversation/ConversationType.h"
#include "shell/MessengerMainWindow.h"
#include "support/NumberedConversations.h"
#include "support/SignedInDesktop.h"
#include "support/UiRecords.h"
#include "testserver/ConversationListTestService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTest>
#include <QTextStream>
#include <QTimer>

namespace {

constexpr int kDefaultConversations = 10000;
constexpr double kFirstPageAimMs = 1000.0;
// From 10,000 conversations on, the first page may take 2 s more for each 40,000.
constexpr int kFirstPageAimUpTo = 10000;
constexpr double kFirstPageAimMsPerConversation = 2000.0 / 40000;
constexpr double kTabAimMs = 100.0;
constexpr double kWindowStallAimMs = 50.0;
// How long after the first page the tabs are clicked as the lists still come in: the
// stores write the list and the managers take its ids over the next seconds.
constexpr int kIntakeMs = 2500;
constexpr int kWaitMs = 60000;

double firstPageAimMs(int conversations)
{
    return kFirstPageAimMs + qMax(0, conversations - kFirstPageAimUpTo) * kFirstPageAimMsPerConversation;
}

// The newest page of the tab's kind, as the store orders it.
QStringList newestPage(int tab, int conversations)
{
    QStringList ids;
    for (int i = conversations - 1; i >= 0 && ids.size() < ConversationFilter::baseCount(); --i) {
        const int type = UiRecords::numberedType(i);
        if (tab == ConversationTab::MergedTab || type == tab
            || (tab == ConversationTab::ChannelsTab && type == ConversationType::Bot))
            ids.append(UiRecords::numberedId(i));
    }
    return ids;
}

// The conversation list's reply as the server sends it, in bytes, about.
qint64 replyBytes(int conversations)
{
    qint64 bytes = 0;
    for (int i = 0; i < conversations; ++i)
        bytes += QJsonDocument(NumberedConversations::entry(i, NumberedConversations::AsServed))
                         .toJson(QJsonDocument::Compact)
                         .size()
                 + 1;
    return bytes;
}

int fail(const QString &what)
{
    return benchFailed("bench_signinlist", what);
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir data;
    useOwnDataFolder(data);
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : kDefaultConversations;
    if (count <= 0)
        return fail(QStringLiteral("the number of conversations must be positive"));
    SignedInDesktop program;
    ConversationListTestService conversations(&program.rig->server, &program.rig->service);
    NumberedConversations::serve(program.rig->server, conversations, count, NumberedConversations::AsServed);
    const auto newestOf = [count](int tab) { return newestPage(tab, count); };

    // The longest gap between turns of the window's event loop after the first page.
    QElapsedTimer sinceTick;
    double longestStallMs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStallMs = qMax(longestStallMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });

    QElapsedTimer clock;
    clock.start();
    if (!program.start())
        return fail(QStringLiteral("the program did not start signed in"));
    const auto tab = [&program] { return program.desktop->mainWindow()->sidePanel()->conversationTab(); };
    if (!runUntil([&] { return tab()->listedIds() == newestOf(ConversationTab::MergedTab); }, kWaitMs))
        return fail(QStringLiteral("the first page never showed"));
    const double firstPage = clock.nsecsElapsed() / 1e6;
    sinceTick.start();
    ticker.start(1);

    // Each tab from its click to its newest page on the list.
    const auto switchTo = [&](int kind, void (ConversationTab::*click)()) {
        QElapsedTimer switching;
        switching.start();
        (tab()->*click)();
        return runUntil([&] { return tab()->listedIds() == newestOf(kind); }, kWaitMs) ? switching.nsecsElapsed() / 1e6
                                                                                     : -1.0;
    };
    const auto walk = [&](std::vector<double> *times) {
        const std::pair<int, void (ConversationTab::*)()> tabs[] = {
            {ConversationTab::GroupsTab, &ConversationTab::buttonGroupClicked},
            {ConversationTab::ChannelsTab, &ConversationTab::buttonChannelClicked},
            {ConversationTab::ChatsTab, &ConversationTab::buttonChatClicked},
            {ConversationTab::MergedTab, &ConversationTab::buttonMergeClicked}};
        for (const auto &each : tabs) {
            const double ms = switchTo(each.first, each.second);
            if (ms < 0)
                return false;
            times->push_back(ms);
        }
        return true;
    };
    std::vector<double> whileTaking;
    QElapsedTimer intake;
    intake.start();
    while (intake.elapsed() < kIntakeMs) {
        if (!walk(&whileTaking))
            return fail(QStringLiteral("a tab never showed its list while the lists came in"));
    }
    // Idle: the bots' records and the archives asked for at sign-in have come.
    QTest::qWait(3000);
    ticker.stop();
    std::vector<double> idle;
    for (int round = 0; round < 5; ++round) {
        if (!walk(&idle))
            return fail(QStringLiteral("a tab never showed its list"));
    }

    QTextStream out(stdout);
    out << count << " conversations (the list's reply " << QString::number(replyBytes(count) / 1048576.0, 'f', 1)
        << " MiB); " << whileTaking.size() << " tabs while the lists came in: first "
        << QString::number(whileTaking.front(), 'f', 1) << " ms, median "
        << QString::number(percentile(whileTaking, 0.5), 'f', 1) << " ms, worst "
        << QString::number(*std::max_element(whileTaking.begin(), whileTaking.end()), 'f', 1) << " ms; idle median "
        << QString::number(percentile(idle, 0.5), 'f', 1) << " ms\n";
    reportAgainstAim(out, QStringLiteral("first page from the signed-in start"), firstPage, firstPageAimMs(count));
    reportAgainstAim(out, QStringLiteral("worst tab while the lists came in"),
                     *std::max_element(whileTaking.begin(), whileTaking.end()), kTabAimMs);
    reportAgainstAim(out, QStringLiteral("longest the window went unanswered after the first page"), longestStallMs,
                     kWindowStallAimMs);
    reportAgainstAim(out, QStringLiteral("worst tab idle"), *std::max_element(idle.begin(), idle.end()), kTabAimMs);
    return 0;
}
