#include "RecordingChatWindow.h"

#include "appearance/BackgroundGallery.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "media/MusicPlayerWidget.h"
#include "model/entity/LastSeen.h"
#include "network/ServiceEndpoints.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "shell/ContentPanel.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"
#include "testserver/FileDownloadTestService.h"
#include "testserver/TestHttpServer.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

// Set in the child that takes the screenshots; "update" writes the references anew.
const char kScreenshotVariable[] = "KELVANI_SHELL_SCREENSHOTS";
const QSize kPanelSize(600, 400);

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
}

QColor shownColour(const ContentPanel &panel)
{
    const QImage shown = panel.fittedBackground().toImage();
    return shown.isNull() ? QColor() : shown.pixelColor(shown.width() / 2, shown.height() / 2);
}

} // namespace

using WidgetPixels::png;
using WidgetPixels::solid;

class tst_ContentPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void backgroundCoversPanel_data();
    void backgroundCoversPanel();
    void defaultPathSkipsFileRequest_data();
    void defaultPathSkipsFileRequest();
    void fetchedBackgroundReplacesOldOnlyOnSuccess_data();
    void fetchedBackgroundReplacesOldOnlyOnSuccess();
    void storedDefaultDecodedAside_data();
    void storedDefaultDecodedAside();
    void pictureIsLetGoOnceFitted_data();
    void pictureIsLetGoOnceFitted();
    void noPictureKeepsTheShownOne();

    void sameWindowAgainChangesNothing();
    void nullHidesWindowAndCentresHint();
    void windowFollowsPanelMode_data();
    void windowFollowsPanelMode();
    void goBackOncePerClick();
    void closedWindowIsHiddenAndCleared_data();
    void closedWindowIsHiddenAndCleared();
    void musicBarPushesWindowDown();
    void lastSeenReachesShownWindowOnly_data();
    void lastSeenReachesShownWindowOnly();

    void screenshotsMatchReferences();

private:
    std::unique_ptr<ContentPanel> m_panel;
    TestHttpServer *m_server = nullptr;
    FileDownloadTestService *m_files = nullptr;
};

void tst_ContentPanel::initTestCase()
{
    TestSupport::useQuickAvatarDownloads();
}

void tst_ContentPanel::init()
{
    useLanguage(QStringLiteral("default"));
    m_panel = std::make_unique<ContentPanel>();
    m_panel->resize(kPanelSize);
    m_panel->show();
}

void tst_ContentPanel::cleanup()
{
    m_panel.reset();
    delete m_files;
    m_files = nullptr;
    delete m_server;
    m_server = nullptr;
}

void tst_ContentPanel::backgroundCoversPanel_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("wide picture, tall panel: to the panel's height") << QSize(1000, 500) << QSize(400, 600)
                                                                     << QSize(1200, 600);
    QTest::newRow("tall picture, wide panel: to the panel's width") << QSize(500, 1000) << QSize(800, 600)
                                                                    << QSize(800, 1600);
    QTest::newRow("same proportions: exactly the panel") << QSize(1600, 1000) << QSize(800, 500) << QSize(800, 500);
    QTest::newRow("truncated, never a gap") << QSize(1920, 1080) << QSize(1600, 1000) << QSize(1777, 1000);
}

// Pins the fitting rule: the picture keeps its proportions and covers the whole panel, the
// excess cropped, whatever the two shapes; the label shows exactly that size.
void tst_ContentPanel::backgroundCoversPanel()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, panel);
    QFETCH(QSize, fitted);
    m_panel->resize(panel);
    m_panel->backgroundChanged(solid(picture, Qt::darkCyan));
    QCOMPARE(m_panel->fittedBackground().size(), fitted);
    QCOMPARE(ContentPanel::fittedSize(picture, panel), fitted);
}

void tst_ContentPanel::defaultPathSkipsFileRequest_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("requested");
    QTest::newRow("the default picture") << BackgroundGallery::kDefaultBackground << false;
    QTest::newRow("the same path in other case") << BackgroundGallery::kDefaultBackground.toUpper() << true;
}

// Pins that only the exact default path is read from the built-in resources; any other
// text is a file for the file facade, which cannot serve a resource path, so the picture
// shown before stays.
void tst_ContentPanel::defaultPathSkipsFileRequest()
{
    QFETCH(QString, path);
    QFETCH(bool, requested);
    auto *file = m_panel->findChild<StaticFile *>();
    QVERIFY(file);
    QSignalSpy asked(file, qOverload<QString, FileNamingPattern::StoragePath>(&StaticFile::checkFile));
    m_panel->backgroundChanged(solid(QSize(60, 40), Qt::red));
    m_panel->backgroundChanged(path);
    QCOMPARE(asked.size(), requested ? 1 : 0);
    const QImage resource(BackgroundGallery::kDefaultBackground);
    QVERIFY(!resource.isNull());
    const QColor expected = requested ? QColor(Qt::red) : resource.pixelColor(0, 0);
    const QImage shown = m_panel->fittedBackground().toImage();
    QVERIFY(WidgetPixels::near(shown.pixelColor(0, 0), expected, 8));
}

void tst_ContentPanel::storedDefaultDecodedAside_data()
{
    QTest::addColumn<bool>("overtaken");
    QTest::newRow("shows once decoded") << false;
    QTest::newRow("a picture set meanwhile wins") << true;
}

// The panel made at start decodes the stored default picture off the GUI thread: it shows
// once decoded, unless a picture set in the meantime overtook it.
void tst_ContentPanel::storedDefaultDecodedAside()
{
    QFETCH(bool, overtaken);
    QCOMPARE(Globals::mainSettings().chatBackgroundPath(), BackgroundGallery::kDefaultBackground);
    if (overtaken)
        m_panel->backgroundChanged(solid(QSize(60, 40), Qt::red));
    QThreadPool::globalInstance()->waitForDone();
    QTRY_VERIFY(m_panel->findChildren<QFutureWatcherBase *>().isEmpty());
    const QImage resource(BackgroundGallery::kDefaultBackground);
    const QColor expected = overtaken ? QColor(Qt::red) : resource.pixelColor(0, 0);
    const QImage shown = m_panel->fittedBackground().toImage();
    QVERIFY(!shown.isNull());
    QVERIFY(WidgetPixels::near(shown.pixelColor(0, 0), expected, 8));
}

void tst_ContentPanel::pictureIsLetGoOnceFitted_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("letGo");
    QTest::newRow("the built-in picture") << "default" << true;
    QTest::newRow("a downloaded picture") << "downloaded" << true;
    QTest::newRow("a picture handed in whole stays") << "image" << false;
}

// The background is held once, at the panel's size: the picture as chosen goes soon after
// it is fitted when it can be read again from its file, and a later resize reads it again
// and fits it as before.
void tst_ContentPanel::pictureIsLetGoOnceFitted()
{
    QFETCH(QString, source);
    QFETCH(bool, letGo);
    QThreadPool::globalInstance()->waitForDone();
    QTRY_VERIFY(m_panel->findChildren<QFutureWatcherBase *>().isEmpty());
    QSize natural(1280, 1280);
    QColor colour = QImage(BackgroundGallery::kDefaultBackground).pixelColor(640, 640);
    if (source == QLatin1String("downloaded")) {
        qputenv(ServiceEndpoints::kStorageUrlVariable, "http://127.0.0.1");
        m_server = new TestHttpServer(this);
        QVERIFY(m_server->startPlain());
        m_files = new FileDownloadTestService(m_server);
        natural = QSize(300, 200);
        colour = Qt::green;
        m_files->addFile("/backgrounds/kept.png", png(solid(natural, colour)), "kept.png");
        m_panel->backgroundChanged(m_server->baseUrl() + QStringLiteral("backgrounds/kept.png"));
        QTRY_COMPARE_WITH_TIMEOUT(shownColour(*m_panel), colour, 15000);
    } else if (source == QLatin1String("image")) {
        natural = QSize(300, 200);
        colour = Qt::blue;
        m_panel->backgroundChanged(solid(natural, colour));
    } else {
        m_panel->backgroundChanged(BackgroundGallery::kDefaultBackground);
    }
    QCOMPARE(m_panel->fittedBackground().size(), ContentPanel::fittedSize(natural, kPanelSize));
    if (letGo)
        QTRY_VERIFY_WITH_TIMEOUT(!m_panel->holdsPicture(), 5000);
    else
        QVERIFY(m_panel->holdsPicture());

    const QSize wider(900, 500);
    m_panel->resize(wider);
    QCOMPARE(m_panel->fittedBackground().size(), ContentPanel::fittedSize(natural, wider));
    QVERIFY(WidgetPixels::near(shownColour(*m_panel), colour, 8));
    if (letGo)
        QTRY_VERIFY_WITH_TIMEOUT(!m_panel->holdsPicture(), 5000);
}

// A picture that is none (a theme's that failed to load) changes nothing: the one shown stays,
// through later resizes too.
void tst_ContentPanel::noPictureKeepsTheShownOne()
{
    m_panel->backgroundChanged(solid(QSize(300, 200), Qt::red));
    m_panel->backgroundChanged(QImage());
    m_panel->resize(900, 500);
    QCOMPARE(m_panel->fittedBackground().size(), ContentPanel::fittedSize(QSize(300, 200), kPanelSize));
    QCOMPARE(shownColour(*m_panel), QColor(Qt::red));
}

void tst_ContentPanel::fetchedBackgroundReplacesOldOnlyOnSuccess_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("served picture is shown") << 200;
    QTest::newRow("failed fetch keeps the old one") << 404;
    QTest::newRow("busy server keeps the old one") << 503;
}

// Pins the road of a background given by URL: the old picture stays until the file arrives
// and is fitted then; a failed fetch leaves it in place.
void tst_ContentPanel::fetchedBackgroundReplacesOldOnlyOnSuccess()
{
    QFETCH(int, status);
    // The test server plays the storage server the backgrounds live on.
    qputenv(ServiceEndpoints::kStorageUrlVariable, "http://127.0.0.1");
    m_server = new TestHttpServer(this);
    QVERIFY(m_server->startPlain());
    m_files = new FileDownloadTestService(m_server);
    const QByteArray path = "/backgrounds/bg" + QByteArray::number(status) + ".png";
    if (status == 200)
        m_files->addFile(path, png(solid(QSize(300, 200), Qt::green)), "bg.png");
    else
        m_server->setRoute(path, ScriptedReply::raw("gone", status));
    m_panel->backgroundChanged(solid(QSize(60, 40), Qt::red));
    // A refused file comes back as an error or as a cancelled download.
    QSignalSpy failed(m_panel->findChild<StaticFile *>(), &StaticFile::downloadError);
    QSignalSpy canceled(m_panel->findChild<StaticFile *>(), &StaticFile::downloadCanceled);

    m_panel->backgroundChanged(m_server->baseUrl() + QString::fromLatin1(path.mid(1)));
    QCOMPARE(shownColour(*m_panel), QColor(Qt::red));
    if (status == 200) {
        QTRY_COMPARE_WITH_TIMEOUT(shownColour(*m_panel), QColor(Qt::green), 15000);
        QCOMPARE(m_panel->fittedBackground().size(), QSize(600, 400));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(failed.size() + canceled.size(), 1, 15000);
        QCOMPARE(shownColour(*m_panel), QColor(Qt::red));
    }
    QCOMPARE(m_server->requestsTo(path).size(), 1);
}

// Pins that handing over the window already shown is a no-op: it is not hidden, not wired
// twice (one seen per request) and keeps a geometry set since.
void tst_ContentPanel::sameWindowAgainChangesNothing()
{
    RecordingChatWindow window(QStringLiteral("c1"));
    m_panel->setNewWidget(&window);
    window.setGeometry(5, 6, 70, 80);
    window.calls.clear();
    m_panel->setNewWidget(&window);
    QCOMPARE(window.calls, QStringList());
    QCOMPARE(window.geometry(), QRect(5, 6, 70, 80));
    emit window.seenRequest();
    QCOMPARE(window.calls, QStringList{QStringLiteral("seen")});
}

// Pins closing by null: the window is hidden and leaves the forward state, the hint is
// shown centred, the panel announces nothing, and the window stays the panel's child.
void tst_ContentPanel::nullHidesWindowAndCentresHint()
{
    RecordingChatWindow window(QStringLiteral("c1"));
    m_panel->setNewWidget(&window);
    auto *hint = m_panel->findChild<QLabel *>(QStringLiteral("SelectChat"));
    QVERIFY(hint);
    QVERIFY(!hint->isVisible());
    QSignalSpy back(m_panel.get(), &ContentPanel::goBackClicked);
    QSignalSpy cleared(m_panel.get(), &ContentPanel::cleared);
    window.calls.clear();

    m_panel->setNewWidget(nullptr);
    QCOMPARE(window.calls, (QStringList{QStringLiteral("hide"), QStringLiteral("exitForward")}));
    QVERIFY(window.isHidden());
    QCOMPARE(window.parentWidget(), m_panel.get());
    QVERIFY(m_panel->hasNoChatWindow());
    QVERIFY(hint->isVisible());
    QVERIFY(!hint->text().isEmpty());
    QCOMPARE(hint->pos(), QPoint(300 - hint->width() / 2, 200 - hint->height() / 2));
    QCOMPARE(back.size() + cleared.size(), 0);
}

void tst_ContentPanel::windowFollowsPanelMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("sidePanelUp");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("two panels: messages at once, no back control")
            << int(TwoPanelMode) << false
            << QStringList{QStringLiteral("refreshLastSeen"), QStringLiteral("show 1"), QStringLiteral("analyse"),
                           QStringLiteral("back 0")};
    QTest::newRow("one panel: messages after the slide, back control")
            << int(OnePanelMode) << true
            << QStringList{QStringLiteral("refreshLastSeen"), QStringLiteral("show 0"), QStringLiteral("analyse"),
                           QStringLiteral("back 1")};
    // A followed channel in its preview's place: the panel is up, no slide comes.
    QTest::newRow("one panel already up: messages at once, back control")
            << int(OnePanelMode) << false
            << QStringList{QStringLiteral("refreshLastSeen"), QStringLiteral("show 1"), QStringLiteral("analyse"),
                           QStringLiteral("back 1")};
}

// Pins how a new window is shown: adopted, covering the panel, and asked for its messages
// at once only where no slide-in comes first (one panel with the list up slides the
// content panel in, and the slide's end asks).
void tst_ContentPanel::windowFollowsPanelMode()
{
    QFETCH(int, mode);
    QFETCH(bool, sidePanelUp);
    QFETCH(QStringList, calls);
    m_panel->setWindowMode(MainWindowMode(mode));
    m_panel->sidePanelRaised(sidePanelUp);
    RecordingChatWindow window(QStringLiteral("c1"));
    m_panel->setNewWidget(&window);
    QCOMPARE(window.calls, calls);
    QCOMPARE(window.parentWidget(), m_panel.get());
    QCOMPARE(window.geometry(), QRect(QPoint(0, 0), kPanelSize));
    QVERIFY(window.isVisible());
}

// Pins that a window made current again and again still relays one goBackClicked per
// click, and that the click closes it.
void tst_ContentPanel::goBackOncePerClick()
{
    RecordingChatWindow first(QStringLiteral("c1"));
    RecordingChatWindow second(QStringLiteral("c2"));
    for (RecordingChatWindow *window : {&first, &second, &first, &second, &first})
        m_panel->setNewWidget(window);
    QSignalSpy back(m_panel.get(), &ContentPanel::goBackClicked);
    emit first.goBackClicked();
    QCOMPARE(back.size(), 1);
    QVERIFY(m_panel->hasNoChatWindow());
    QVERIFY(first.isHidden());
}

void tst_ContentPanel::closedWindowIsHiddenAndCleared_data()
{
    QTest::addColumn<QString>("closedId");
    QTest::addColumn<bool>("closes");
    QTest::newRow("the shown conversation") << "c1" << true;
    QTest::newRow("another conversation") << "c9" << false;
}

// Pins closing a conversation that is gone: its window is hidden as well as lowered, so it
// keeps no keyboard focus and nothing typed reaches it; another id leaves the window; both
// announce cleared().
void tst_ContentPanel::closedWindowIsHiddenAndCleared()
{
    QFETCH(QString, closedId);
    QFETCH(bool, closes);
    RecordingChatWindow window(QStringLiteral("c1"));
    window.setFocusPolicy(Qt::StrongFocus);
    m_panel->setNewWidget(&window);
    window.setFocus();
    QSignalSpy cleared(m_panel.get(), &ContentPanel::cleared);
    m_panel->closeChatWindow(closedId);
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(m_panel->hasNoChatWindow(), closes);
    QCOMPARE(window.isVisible(), !closes);
    QCOMPARE(m_panel->findChild<QLabel *>(QStringLiteral("SelectChat"))->isVisible(), closes);
    if (closes)
        QVERIFY(!window.hasFocus());
}

// Pins the room made for the music bar: a window shown while the bar is visible starts
// below it; a raised side panel takes the room back, and raising it again lays out nothing.
void tst_ContentPanel::musicBarPushesWindowDown()
{
    MusicPlayerWidget *bar = MusicPlayerWidget::instance();
    QCOMPARE(bar->parentWidget(), m_panel.get());
    bar->setPlayerVisible(true);
    RecordingChatWindow window(QStringLiteral("c1"));
    m_panel->setNewWidget(&window);
    QVERIFY(bar->height() > 0);
    QCOMPARE(bar->y(), 0);
    QCOMPARE(window.geometry(), QRect(0, bar->height(), kPanelSize.width(), kPanelSize.height() - bar->height()));

    m_panel->sidePanelRaised(true);
    QCOMPARE(window.geometry(), QRect(QPoint(0, 0), kPanelSize));
    window.move(3, 4);
    m_panel->sidePanelRaised(true);
    QCOMPARE(window.pos(), QPoint(3, 4));
    bar->setPlayerVisible(false);
}

void tst_ContentPanel::lastSeenReachesShownWindowOnly_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QVariant>("payload");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QDateTime>("time");
    const QDateTime when(QDate(2026, 3, 1), QTime(10, 30), Qt::UTC);
    LastSeen seen;
    seen.setUserId(QStringLiteral("u7"));
    seen.setDateTime(when);
    QTest::newRow("a last-seen record") << int(CMD_LastSeen) << QVariant::fromValue(seen)
                                        << QStringList{QStringLiteral("lastSeen u7")} << when;
    QTest::newRow("another payload: an empty record") << int(CMD_LastSeen) << QVariant(QStringLiteral("u7"))
                                                      << QStringList{QStringLiteral("lastSeen ")} << QDateTime();
    QTest::newRow("another answer is ignored") << int(CMD_GetMyProfile) << QVariant::fromValue(seen) << QStringList()
                                               << QDateTime();
}

// Pins the one answer the panel takes: a last-seen time goes to the shown window, an
// unexpected payload as an empty record; other answers, and any without a window, do nothing.
void tst_ContentPanel::lastSeenReachesShownWindowOnly()
{
    QFETCH(int, command);
    QFETCH(QVariant, payload);
    QFETCH(QStringList, calls);
    QFETCH(QDateTime, time);
    m_panel->commandResponse(Command(command), payload);
    RecordingChatWindow window(QStringLiteral("c1"));
    m_panel->setNewWidget(&window);
    window.calls.clear();
    m_panel->commandResponse(Command(command), payload);
    QCOMPARE(window.calls, calls);
    QCOMPARE(window.lastSeenTime, time);
}

// Under a real X server the empty panel, in Persian and in English, looks as the committed
// references: the default background with the centred hint.
void tst_ContentPanel::screenshotsMatchReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    if (mode.isEmpty()) {
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    QStringList mismatches;
    for (const QString &language : {QStringLiteral("english"), QStringLiteral("default")}) {
        useLanguage(language);
        QWidget window;
        window.setStyleSheet(ThemeHandler::instance()->styleSheet());
        window.setFixedSize(kPanelSize);
        ContentPanel panel(&window);
        panel.setGeometry(QRect(QPoint(0, 0), kPanelSize));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The default background is decoded off the GUI thread.
        QTRY_VERIFY(!panel.fittedBackground().isNull());
        const QString name = QStringLiteral("content-empty-%1").arg(language == QLatin1String("english") ? "en" : "fa");
        if (!ScreenshotReference::matches(window.grab().toImage(), TestSupport::dataDir() + QStringLiteral("/references"),
                                          name, mode == "update"))
            mismatches << name;
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                      .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

QTEST_MAIN(tst_ContentPanel)
#include "tst_contentpanel.moc"
