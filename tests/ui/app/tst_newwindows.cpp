#include "bubbles/ChatMessageWidget.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "composer/MessageEditingWidget.h"
#include "kit/LanguageManager.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/DesktopOnServers.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"
#include "support/WidgetPixels.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Set in the child that runs the rows on an X server of its own.
const char kChildVariable[] = "KELVANI_NEWWINDOWS_CHILD";
constexpr int kWaitMs = DesktopOnServers::WaitMs;
const QString kPeer = QStringLiteral("bob");
// Below this share of one colour a window shows something painted.
constexpr double kFlatShare = 0.97;
// At most this share of a window's pixels may differ between the screen and its own
// painting: the text's edges.
constexpr double kDifferingShare = 0.01;

// The share of the picture's most common colour.
double flatShare(const QImage &picture)
{
    QHash<QRgb, int> counts;
    int most = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            most = qMax(most, ++counts[line[x] | 0xff000000u]);
    }
    return picture.isNull() ? 1.0 : double(most) / (picture.width() * picture.height());
}

} // namespace

// Windows the signed-in program opens over its main window (a bubble's menu, the attach
// button's file dialog) as the X server shows them: each must show what it paints on a
// plain server without a window manager or compositor, the first time and every time after.
// Only pixels read back from the screen show this (a widget's own grab paints it anew), and
// read as one image of the root window: `xwd -root` shows such windows black even when
// the server shows them painted.
class tst_NewWindows : public QObject
{
    Q_OBJECT

private slots:
    void shownPainted_data();
    void shownPainted();

private:
    bool ranInChild(bool english);
    // Runs `open` (which blocks in the window's own loop) and, once the window `find` gives
    // is on the screen, reads its area back from the screen and closes it with `close`. Empty,
    // with `what`, when the screen does not show what the window paints.
    QString onScreen(const std::function<void()> &open, const std::function<QWidget *()> &find,
                     const std::function<void(QWidget *)> &close);
};

void tst_NewWindows::shownPainted_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("fa") << false;
    QTest::newRow("en") << true;
}

void tst_NewWindows::shownPainted()
{
    QFETCH(bool, english);
    if (ranInChild(english))
        return;
    TestSupport::useQuickAvatarDownloads();
    Globals::mainSettingsInstance()->setLanguage(english ? LanguageManager::kEnglishWord : LanguageManager::kDefaultWord);
    DesktopOnServers servers;
    QString error;
    QVERIFY2(servers.start({kPeer}, QSize(1000, 700), &error), qPrintable(error));
    const QStringList texts{QStringLiteral("Hi there"), QStringLiteral("Are you free tomorrow?")};
    QStringList ids;
    for (const QString &text : texts)
        ids << servers.peerSends(kPeer, text);
    QVERIFY(!ids.contains(QString()));
    ChatWindow *chat = servers.openChat(kPeer);
    QVERIFY(chat);
    QTRY_VERIFY_WITH_TIMEOUT(chat->history()->isMessageShown(ids.last()) && chat->history()->messageWidget(ids.first()), kWaitMs);

    const auto activePopup = []() -> QWidget * { return QApplication::activePopupWidget(); };
    const auto closeMenu = [](QWidget *menu) { menu->close(); };
    // Two bubbles' menus and the first one's again: each a window made or shown anew.
    for (const QString &id : {ids.first(), ids.last(), ids.first()}) {
        ChatMessageWidget *bubble = chat->history()->messageWidget(id);
        QVERIFY(bubble);
        const QPoint at = bubble->rect().center();
        const QString fault = onScreen(
                [&] {
                    QContextMenuEvent event(QContextMenuEvent::Mouse, at, bubble->mapToGlobal(at));
                    QApplication::sendEvent(bubble, &event);
                },
                activePopup, closeMenu);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("the menu of %1: %2").arg(id, fault)));
    }

    const QString fault = onScreen([&] { emit chat->composer()->attachBtnClicked(); },
                                   [] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); },
                                   [](QWidget *shown) { static_cast<QFileDialog *>(shown)->reject(); });
    QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("the attach dialog: ") + fault));
}

QString tst_NewWindows::onScreen(const std::function<void()> &open, const std::function<QWidget *()> &find,
                                 const std::function<void(QWidget *)> &close)
{
    QString fault = QStringLiteral("the window did not open");
    // The look runs inside the window's own loop; should `open` return without one, the look
    // must not run later, from another test, on this call's finished frame.
    QObject looking;
    QTimer::singleShot(0, &looking, [&] {
        QWidget *shown = nullptr;
        if (!QTest::qWaitFor([&] { return (shown = find()) && shown->isVisible(); }, kWaitMs))
            return;
        if (!QTest::qWaitForWindowExposed(shown)) {
            fault = QStringLiteral("the window was never exposed");
        } else {
            // Painted and flushed: what the server shows no longer changes.
            const QRect area = shown->geometry();
            QImage picture;
            QImage previous;
            const bool settled = QTest::qWaitFor([&] {
                picture = shown->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
                const bool same = picture == previous;
                previous = picture;
                return same;
            }, kWaitMs);
            const QImage painted = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
            picture = picture.convertToFormat(QImage::Format_RGB32);
            const int pixels = area.width() * area.height();
            if (!settled)
                fault = QStringLiteral("what the screen shows never settled");
            else if (flatShare(picture) >= kFlatShare)
                fault = QStringLiteral("the screen shows it flat");
            else if (picture.size() != painted.size()
                     || WidgetPixels::differingPixels(picture, painted) > pixels * kDifferingShare)
                fault = QStringLiteral("the screen does not show what it paints");
            else
                fault.clear();
        }
        close(shown);
    });
    open();
    return fault;
}

bool tst_NewWindows::ranInChild(bool english)
{
    if (!qEnvironmentVariableIsEmpty(kChildVariable))
        return false;
    QTemporaryDir home;
    if (!home.isValid())
        return true;
    const QString row = QStringLiteral("shownPainted:") + (english ? QStringLiteral("en") : QStringLiteral("fa"));
    const QString failure = ScreenshotReference::runChild(kChildVariable, row, QStringLiteral("-screen 0 1280x800x24 -dpi 96"),
                                                          QStringLiteral("1"),
                                                          ScreenshotReference::freshHome(home.path()));
    if (!failure.isEmpty())
        QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
    return true;
}

QTEST_MAIN(tst_NewWindows)
#include "tst_newwindows.moc"
