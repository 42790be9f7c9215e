// 1,000 texts typed into a chat window's composer and sent with Enter, one after another,
// on the user's real core against a private prosody on loopback (the test server as web
// API). Each is timed from its Enter to the first paint of its bubble in the sender's
// window: the window puts nothing up itself, so the time covers the core storing the
// message and answering with it, the insertion into the day container and the painting.
// Prints the mean, median, 99th percentile and worst time against the aim of 50 ms each.
// The databases live in Qt's test-mode folders, never in the user's own.
#include "BenchSupport.h"

#include "bubbles/ChatMessageWidget.h"
#include "composer/MessageEditingWidget.h"
#include "kit/ThemeHandler.h"
#include "model/conversation/ConversationType.h"
#include "support/CoreOnServers.h"
#include "localstack/ProsodyRig.h"
#include "support/UiRecords.h"
#include "support/WebApiServerRig.h"
#include "testserver/ChatArchiveTestService.h"
#include "ui/chat/ChatOnCore.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

const int kMessages = 1000;
const double kAimMs = 50.0;
const QString kPassword = QStringLiteral("bench-sending-pw");
const QString kPeer = QStringLiteral("bench_peer");
const QString kPeerPassword = QStringLiteral("bench-peer-pw");

// Notes the moment a bubble showing the awaited text is first painted.
class PaintWatch : public QObject
{
public:
    QString awaited;
    QElapsedTimer clock;
    qint64 paintedAt = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (paintedAt < 0 && event->type() == QEvent::Paint && !awaited.isEmpty()) {
            auto *bubble = qobject_cast<ChatMessageWidget *>(watched);
            if (bubble && bubble->getMessage().messageBody() == awaited)
                paintedAt = clock.nsecsElapsed();
        }
        return false;
    }
};

int fail(const QString &what)
{
    return benchFailed("bench_chatsending", what);
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir data;
    useOwnDataFolder(data);
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    ProsodyRig rig;
    WebApiServerRig web;
    ChatArchiveTestService archive(&web.server, &web.service);
    QString error;
    if (!CoreOnServers::prepareServers(rig, web, kPassword, kPeer, kPeerPassword, &error))
        return fail(error);
    ThemeHandler::instance();
    CoreOnServers core;
    if (!core.start())
        return fail(QStringLiteral("the core did not start"));

    ChatOnCore chat(&core.manager, UiRecords::row(kPeer, ConversationType::User));
    ChatWindow *window = chat.window();
    chat.resize(QSize(600, 800));
    window->showChatWindow(true);
    CustomTextEdit *input = window->composer()->input();
    PaintWatch watch;
    app.installEventFilter(&watch);
    watch.clock.start();

    std::vector<double> times;
    times.reserve(kMessages);
    for (int i = 0; i < kMessages; ++i) {
        const QString text = QStringLiteral("bench text %1").arg(i);
        input->setMessageText(text);
        watch.awaited = text;
        watch.paintedAt = -1;
        const qint64 enter = watch.clock.nsecsElapsed();
        QTest::keyClick(input, Qt::Key_Return);
        if (!runUntil([&watch] { return watch.paintedAt >= 0; }, 10000))
            return fail(QStringLiteral("message %1 was never painted").arg(i));
        times.push_back((watch.paintedAt - enter) / 1e6);
    }
    app.removeEventFilter(&watch);

    double sum = 0;
    for (double ms : times)
        sum += ms;
    QTextStream out(stdout);
    out << kMessages << " texts from Enter to their painted bubble (median "
        << QString::number(percentile(times, 0.5), 'f', 2) << " ms, 99th percentile "
        << QString::number(percentile(times, 0.99), 'f', 2) << " ms, worst "
        << QString::number(*std::max_element(times.begin(), times.end()), 'f', 2) << " ms)\n";
    reportAgainstAim(out, QStringLiteral("mean per message"), sum / kMessages, kAimMs);
    return 0;
}
