// Opens the chat windows of six conversations for the first time in the content panel (frame,
// header, composer and bars, laid out and painted), then switches between the open windows
// 1,000 times, timing each opening and each switch.
#include "BenchSupport.h"
#include "chat/ChatWindow.h"
#include "conversations/ChatWidget.h"
#include "kit/ThemeHandler.h"
#include "shell/ContentPanel.h"
#include "support/UiRecords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kConversations = 6;
constexpr int kSwitches = 1000;
constexpr double kFirstOpeningAimMs = 50.0;
constexpr double kSwitchAimMs = 16.0;

// Lays out and paints what the switch changed, as the event loop would.
void settle(QWidget &panel)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    panel.repaint();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    ThemeHandler::instance();

    QWidget host;
    host.resize(1000, 700);
    host.setStyleSheet(ThemeHandler::instance()->styleSheet());
    ContentPanel panel(&host);
    panel.setGeometry(350, 0, 650, 700);
    host.show();
    QCoreApplication::processEvents();

    std::vector<std::unique_ptr<ChatWidget>> entries;
    for (int i = 0; i < kConversations; ++i) {
        entries.push_back(std::make_unique<ChatWidget>());
        entries.back()->setChatWidgetData(UiRecords::numberedRow(i));
    }

    std::vector<double> openings;
    for (const auto &entry : entries) {
        QElapsedTimer timer;
        timer.start();
        panel.setNewWidget(entry->chatWindow());
        settle(panel);
        openings.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::vector<double> switches;
    for (int i = 0; i < kSwitches; ++i) {
        QElapsedTimer timer;
        timer.start();
        panel.setNewWidget(entries.at(size_t(i % kConversations))->chatWindow());
        settle(panel);
        switches.push_back(timer.nsecsElapsed() / 1e6);
    }
    // The windows go with their entries, before the panel that holds them.
    panel.setNewWidget(nullptr);
    entries.clear();

    const double slowestOpening = *std::max_element(openings.cbegin(), openings.cend());
    const double slowestSwitch = *std::max_element(switches.cbegin(), switches.cend());
    reportAgainstAim(out, QStringLiteral("first opening, slowest of %1").arg(kConversations), slowestOpening,
                     kFirstOpeningAimMs);
    reportAgainstAim(out, QStringLiteral("first opening, median"), percentile(openings, 0.5), kFirstOpeningAimMs);
    reportAgainstAim(out, QStringLiteral("switch, median of %1").arg(kSwitches), percentile(switches, 0.5),
                     kSwitchAimMs);
    reportAgainstAim(out, QStringLiteral("switch, 95th percentile"), percentile(switches, 0.95), kSwitchAimMs);
    reportAgainstAim(out, QStringLiteral("switch, slowest"), slowestSwitch, kSwitchAimMs);
    return 0;
}
