// The message bodies' costly moments: the full-screen viewer opening a 4000 x 3000 JPEG (it
// decodes on the GUI thread, at the size it shows), and 30 transfer circles turning at 60
// frames a second for a simulated minute. Prints the viewer's time from the click to the
// picture on screen (median of the runs) against its aim of 150 ms, the time to paint one
// circle against its aim of 0.2 ms, and how much the process grew meanwhile: with the
// pixmap cache allowed to hold a gigabyte, a cache entry per frame would show here.
// Then the bubbles a chat opens with: 1,000 text bubbles of mixed Persian, English, emoji
// and links built and laid out (aim 2 ms each and 40 MB for all), and the width measure of
// one 4,000-character text (aim 5 ms). With the argument "bubbles" only the bubbles run (the
// figures to profile).
#include "BenchSupport.h"
#include "bubbles/ChatMessageWidget.h"
#include "bubbles/ProgressCircle.h"
#include "media/Viewer.h"
#include "kit/FlatTextView.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/HtmlContainer.h"
#include "media/IconCreator.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextStream>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kViewerRuns = 5;
constexpr double kViewerAimMs = 150;
constexpr int kCircles = 30;
constexpr int kFramesPerSecond = 60;
constexpr int kSeconds = 60;
constexpr double kCircleAimMs = 0.2;
constexpr int kBubbles = 1000;
constexpr double kBubbleAimMs = 2;
constexpr double kBubblesAimMb = 40;
constexpr int kLongTextChars = 4000;
constexpr double kIdealWidthAimMs = 5;

// The texts of a busy chat: Persian and English, emoji, links and mentions, short and long.
const QStringList kTexts = {
    QStringLiteral("سلام، فردا ساعت ۸ جلسه داریم 😀 https://example.com/agenda"),
    QStringLiteral("Meeting moved to room 4 👍 see @sara"),
    QStringLiteral("این پیام فارسی است با یک English phrase در وسط و www.example.org"),
    QStringLiteral("ok"),
    QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor ❤️🔥 "
                   "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam."),
    QStringLiteral("لطفاً فایل را تا عصر بفرستید 🙏 mail: team@example.com"),
};

Message textMessage(int i, const QString &text)
{
    Message message;
    message.setMajorType(MessageMajorType::GroupChat);
    message.setMinorType(MessageMinorType::Text);
    message.setFrom(QStringLiteral("g1"));
    message.setUserId(i % 2 ? QStringLiteral("me") : QStringLiteral("user%1").arg(i % 7));
    message.setMessageId(QStringLiteral("m%1").arg(i));
    message.setMessageBody(text);
    message.setSendTimeInGmt(1700000000000 + i * 1000);
    message.setState(MessageState::Seen);
    return message;
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// A photograph's worth of detail: smooth gradients under fine noise, which JPEG keeps.
QString writePhoto(const QString &path)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(24));
            line[x] = qRgb((x / 16 + noise) & 255, (y / 12 + noise) & 255, ((x + y) / 28) & 255);
        }
    }
    return image.save(path, "JPEG", 90) ? path : QString();
}

double viewerOpenMs(const QString &path)
{
    std::vector<double> runs;
    for (int run = 0; run < kViewerRuns; ++run) {
        Viewer *viewer = Viewer::instance();
        QElapsedTimer timer;
        timer.start();
        viewer->showImage(path);
        viewer->repaint();
        QCoreApplication::processEvents();
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
        viewer->hide();
    }
    return medianOf(runs);
}

bool benchBodies(QTextStream &out)
{
    QTemporaryDir dir;
    const QString photo = writePhoto(dir.filePath(QStringLiteral("photo.jpg")));
    if (photo.isEmpty()) {
        out << "could not write the JPEG\n";
        return false;
    }
    Viewer::instance()->resize(1920, 1080);
    const double viewerMs = viewerOpenMs(photo);
    out << QStringLiteral("viewer open, 4000 x 3000 JPEG: %1 ms (aim %2 ms, ratio %3)\n")
               .arg(viewerMs, 0, 'f', 1).arg(kViewerAimMs).arg(viewerMs / kViewerAimMs, 0, 'f', 2);
    Viewer::deleteInstance();

    QPixmapCache::setCacheLimit(1024 * 1024);
    std::vector<std::unique_ptr<ProgressCircle>> circles;
    const QColor disc = ThemeHandler::instance()->getColor(QStringLiteral("progress_circle_background_color_me"));
    for (int i = 0; i < kCircles; ++i) {
        circles.push_back(std::make_unique<ProgressCircle>());
        circles.back()->setBackgroundColor(disc);
        circles.back()->setInstantValue(1 + i * 3);
    }
    QImage target(circles.front()->size() * circles.front()->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    // The stop icon every turning circle draws is made on the thread pool first.
    const IconCreateRequest stopIcon(QStringLiteral(":/Images/downloadStop.png"),
                                     ThemeHandler::instance()->getColor(QStringLiteral("progress_circle_icon_color")),
                                     scale(QSize(18, 18)));
    QImage icon;
    QElapsedTimer waiting;
    waiting.start();
    while (!IconCreator::cachedIcon(stopIcon, icon) && waiting.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
    const qint64 before = residentKb();
    const int frames = kFramesPerSecond * kSeconds;
    QElapsedTimer timer;
    timer.start();
    for (int frame = 0; frame < frames; ++frame) {
        // The rotation of each frame, as the three-second turn gives it.
        const double turn = std::fmod(frame * (1000.0 / kFramesPerSecond) / ProgressCircle::kTurnMs, 1.0);
        for (const auto &circle : circles) {
            circle->setProperty("infiniteAnimationValue", turn);
            target.fill(Qt::transparent);
            circle->render(&target);
        }
    }
    const double perCircleMs = double(timer.nsecsElapsed()) / 1e6 / (double(frames) * kCircles);
    const qint64 grownKb = residentKb() - before;
    out << QStringLiteral("circle paint, %1 turning for %2 s at %3 fps: %4 ms each (aim %5 ms, ratio %6)\n")
               .arg(kCircles).arg(kSeconds).arg(kFramesPerSecond).arg(perCircleMs, 0, 'f', 4)
               .arg(kCircleAimMs).arg(perCircleMs / kCircleAimMs, 0, 'f', 2);
    out << QStringLiteral("process growth over the minute: %1 KB\n").arg(grownKb);
    circles.clear();
    return true;
}

int benchBubbles(QTextStream &out)
{

    // A column of text bubbles as a chat's first pages fill it, in a scrolled view of a
    // window's size (as the chat shows them), laid out once shown.
    Globals::setUserName(QStringLiteral("me"));
    QScrollArea view;
    view.resize(700, 800);
    view.setWidgetResizable(true);
    auto *content = new QWidget;
    QWidget &column = *content;
    auto *layout = new QVBoxLayout(content);
    // The emoji pages of the text size are drawn once for the run: not a bubble's cost.
    ChatMessageWidget warm(textMessage(0, kTexts.at(0)), 1, false, Message());
    QCoreApplication::processEvents();
    const qint64 bubblesBefore = residentKb();
    QElapsedTimer bubbleTimer;
    bubbleTimer.start();
    for (int i = 0; i < kBubbles; ++i) {
        const Message message = textMessage(i, kTexts.at(i % kTexts.size()));
        auto *bubble = new ChatMessageWidget(message, message.userId() == QLatin1String("me") ? 0 : 1, false, Message(),
                                             &column);
        bubble->setSenderName(QStringLiteral("User %1").arg(i % 7));
        layout->addWidget(bubble);
    }
    view.setWidget(content);
    view.show();
    layout->activate();
    QCoreApplication::processEvents();
    const double perBubbleMs = double(bubbleTimer.nsecsElapsed()) / 1e6 / kBubbles;
    const double bubblesMb = double(residentKb() - bubblesBefore) / 1024.0;
    out << QStringLiteral("text bubbles, %1 built and laid out: %2 ms each (aim %3 ms, ratio %4)\n")
               .arg(kBubbles).arg(perBubbleMs, 0, 'f', 3).arg(kBubbleAimMs).arg(perBubbleMs / kBubbleAimMs, 0, 'f', 2);
    out << QStringLiteral("text bubbles, memory for %1: %2 MB (aim %3 MB, ratio %4)\n")
               .arg(kBubbles).arg(bubblesMb, 0, 'f', 1).arg(kBubblesAimMb).arg(bubblesMb / kBubblesAimMb, 0, 'f', 2);

    // The width of one long text. Formerly the bubble laid every changed text out unwrapped
    // to measure it, then again at its width: the first figure is that unwrapped layout
    // alone, for reference. Now the text is laid out once, at the bubble's widest, as it is
    // set, and the measure reads whether that layout wraps: the second figure is a whole
    // change of a bubble's long text (set, emoji and links, laid out, measured, applied).
    QString longText;
    while (longText.size() < kLongTextChars)
        longText += kTexts.at(longText.size() % kTexts.size()) + QLatin1Char(' ');
    longText.truncate(kLongTextChars);
    HtmlContainer body(nullptr);
    body.setParseFlags(25);
    body.setText(longText);
    std::vector<double> unwrappedRuns;
    for (int run = 0; run < kViewerRuns; ++run) {
        body.document()->setTextWidth(376 - run);
        body.document()->idealWidth();
        QElapsedTimer widthTimer;
        widthTimer.start();
        body.document()->setTextWidth(-1);
        const qreal ideal = body.document()->idealWidth();
        unwrappedRuns.push_back(double(widthTimer.nsecsElapsed()) / 1e6);
        if (ideal <= 0)
            return 1;
    }
    const double unwrappedMs = medianOf(unwrappedRuns);
    out << QStringLiteral("unwrapped layout of a %1-character text (the former measure): %2 ms\n")
               .arg(kLongTextChars).arg(unwrappedMs, 0, 'f', 2);

    Message longMessage = textMessage(1, longText);
    ChatMessageWidget longBubble(longMessage, 0, false, Message());
    std::vector<double> changeRuns;
    for (int run = 1; run <= kViewerRuns; ++run) {
        // Another text of the same length each time, so the bubble has something to redo.
        longMessage.setMessageBody(longText.mid(run) + longText.left(run));
        QElapsedTimer changeTimer;
        changeTimer.start();
        longBubble.setMessage(longMessage);
        changeRuns.push_back(double(changeTimer.nsecsElapsed()) / 1e6);
    }
    const double changeMs = medianOf(changeRuns);
    out << QStringLiteral("width of a %1-character text, whole text change of a bubble: %2 ms (aim %3 ms, ratio %4)\n")
               .arg(kLongTextChars).arg(changeMs, 0, 'f', 2).arg(kIdealWidthAimMs).arg(changeMs / kIdealWidthAimMs, 0, 'f', 2);
    // The floor under that change: the text shaped and broken into lines once, in the
    // bubble's font at its width, by Qt's text layout alone (no document, emoji or links):
    // what any change of the text must do.
    const FlatTextView *longView = longBubble.findChild<FlatTextView *>();
    const qreal width = longView ? longView->document()->textWidth() : 376;
    const QFont font = longView ? longView->document()->defaultFont() : QFont();
    std::vector<double> floorRuns;
    for (int run = 1; run <= kViewerRuns; ++run) {
        QTextLayout layout(longText.mid(run) + longText.left(run), font);
        QElapsedTimer floorTimer;
        floorTimer.start();
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(width);
        layout.endLayout();
        floorRuns.push_back(double(floorTimer.nsecsElapsed()) / 1e6);
    }
    const double floorMs = medianOf(floorRuns);
    out << QStringLiteral("  its floor, the text laid out once at the bubble's width (%1 px) by Qt's text layout "
                          "alone: %2 ms (ratio to aim %3; the change is %4x its floor)\n")
               .arg(width).arg(floorMs, 0, 'f', 2).arg(floorMs / kIdealWidthAimMs, 0, 'f', 2)
               .arg(changeMs / floorMs, 0, 'f', 2);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // No screen needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!QCoreApplication::arguments().contains(QStringLiteral("bubbles")) && !benchBodies(out))
        return 1;
    return benchBubbles(out);
}
