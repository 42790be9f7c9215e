#include "appearance/NightModeWidget.h"
#include "composer/StickersWidget.h"
#include "kit/FlatTextArea.h"
#include "kit/LanguageManager.h"
#include "kit/MenuItem.h"
#include "kit/ThemeHandler.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "model/entity/Contact.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "shell/DrawerRows.h"
#include "shell/MenuList.h"
#include "shell/SideMenu.h"
#include "shell/SlidingMenu.h"
#include "shell/UserInfo.h"
#include "stickershop/StickerMarketHeader.h"
#include "support/ManualAnimationClock.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"
#include "support/WidgetPixels.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLayout>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Set in the child that takes the screenshots; "update" writes the references anew.
const char kScreenshotVariable[] = "KELVANI_SHELL_SCREENSHOTS";
const QSize kWindowSize(800, 600);
constexpr int kMenuWidth = 300;

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
}

Contact ownContact()
{
    Contact contact(QStringLiteral("m42"), QStringLiteral("989121234567"), QStringLiteral("Sara"), QString());
    contact.setNickname(QStringLiteral("Sara"));
    return contact;
}

// A press where a user's pointer would land: on the widget the window finds there.
void pressAt(QWidget *window, const QPoint &position)
{
    QWidget *target = window->childAt(position);
    if (!target)
        target = window;
    QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(window, position));
}

} // namespace

Q_DECLARE_METATYPE(QMouseEvent *)

// Takes the addresses the desktop would have opened.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

class tst_Drawer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void widthFollowsScreen_data();
    void widthFollowsScreen();
    void slidesOnLanguageSide_data();
    void slidesOnLanguageSide();
    void backdropFadesWithPanel();
    void pressesBesideRowsClose_data();
    void pressesBesideRowsClose();
    void releaseOnFarEdgeCounts_data();
    void releaseOnFarEdgeCounts();
    void rowsInTheirOrder();
    void stickerMarketHasOneName_data();
    void stickerMarketHasOneName();
    void personalCloudNeedsOwnProfile();
    void personalCloudIsAWhiteCloudOnItsDisc();
    void defaultAvatarBeforeOwnProfile();
    void updateButtonOpensDownloadPage_data();
    void updateButtonOpensDownloadPage();

    void screenshotsMatchReferences();

private:
    void openFully();

    std::unique_ptr<ManualAnimationClock> m_clock;
    std::unique_ptr<QWidget> m_window;
    SlidingMenu *m_menu = nullptr;
    DrawerRows::Added m_rows;
};

void tst_Drawer::initTestCase()
{
    qRegisterMetaType<QMouseEvent *>("QMouseEvent*");
}

void tst_Drawer::init()
{
    useLanguage(QStringLiteral("english"));
    m_clock = std::make_unique<ManualAnimationClock>();
    m_window = std::make_unique<QWidget>();
    m_window->resize(kWindowSize);
    m_menu = new SlidingMenu(m_window.get());
    m_menu->hide();
    m_rows = DrawerRows::addTo(m_menu);
    m_window->show();
    // The backdrop's machine starts through the event loop, as it has long done in the
    // program by the time the user opens the drawer.
    QCoreApplication::processEvents();
}

void tst_Drawer::cleanup()
{
    m_window.reset();
    m_clock.reset();
}

// Opens the drawer and lets the backdrop and the slide end.
void tst_Drawer::openFully()
{
    m_menu->setMenuWidth(kMenuWidth);
    m_menu->openMenu();
    QTRY_COMPARE(m_menu->animation()->state(), QAbstractAnimation::Running);
    m_clock->advanceBy(SlidingMenu::kSlideDuration + 16);
    QCOMPARE(m_menu->animation()->state(), QAbstractAnimation::Stopped);
}

void tst_Drawer::widthFollowsScreen_data()
{
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("menuWidth");
    QTest::newRow("1000 px: the minimum") << 1000 << 250;
    QTest::newRow("1920 px: a fifth") << 1920 << 384;
    QTest::newRow("800 px: never below the minimum") << 800 << 250;
    QTest::newRow("1303 px: truncated") << 1303 << 260;
}

// Pins the drawer's width: a fifth of the screen's available width, at least scale(250).
void tst_Drawer::widthFollowsScreen()
{
    QFETCH(int, screenWidth);
    QFETCH(int, menuWidth);
    QCOMPARE(SlidingMenu::menuWidthFor(screenWidth), menuWidth);
}

void tst_Drawer::slidesOnLanguageSide_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("openX");
    QTest::addColumn<int>("closedX");
    QTest::newRow("right to left: from and to the right edge") << int(Qt::RightToLeft) << 500 << 800;
    QTest::newRow("left to right: from and to the left edge") << int(Qt::LeftToRight) << 0 << -300;
}

// Pins the slide: the panel waits beyond the right edge while the backdrop darkens, then
// slides in from the language's side and out to it again, and hides when it is out.
void tst_Drawer::slidesOnLanguageSide()
{
    QFETCH(int, direction);
    QFETCH(int, openX);
    QFETCH(int, closedX);
    m_window->setLayoutDirection(Qt::LayoutDirection(direction));
    const QRect open(openX, 0, kMenuWidth, 600);
    const QRect closed(closedX, 0, kMenuWidth, 600);
    m_menu->setMenuWidth(kMenuWidth);
    m_menu->openMenu();
    QCOMPARE(m_menu->geometry(), QRect(QPoint(0, 0), kWindowSize));
    QCOMPARE(m_menu->sideMenu()->geometry(), QRect(800, 0, kMenuWidth, 600));
    QTRY_COMPARE(m_menu->animation()->state(), QAbstractAnimation::Running);
    QCOMPARE(m_menu->animation()->startValue().toRect(), closed);
    QCOMPARE(m_menu->animation()->endValue().toRect(), open);
    m_clock->advanceBy(SlidingMenu::kSlideDuration + 16);
    QCOMPARE(m_menu->sideMenu()->geometry(), open);

    m_menu->closeMenu();
    QCOMPARE(m_menu->animation()->startValue().toRect(), open);
    QCOMPARE(m_menu->animation()->endValue().toRect(), closed);
    QVERIFY(m_menu->sideMenu()->isVisible());
    m_clock->advanceBy(SlidingMenu::kSlideDuration + 16);
    QVERIFY(m_menu->sideMenu()->isHidden());
    QTRY_VERIFY(m_menu->isHidden());
}

// Pins the backdrop: it darkens to one half in 150 ms as the layer shows; when a row is
// chosen the panel goes at once while the backdrop fades, and the layer goes after it.
void tst_Drawer::backdropFadesWithPanel()
{
    // Qt's animation timer stops while nothing runs and, started again, takes the pause for
    // elapsed time; an endless animation keeps it running so each fade starts on time.
    QVariantAnimation keepRunning;
    keepRunning.setStartValue(0.0);
    keepRunning.setEndValue(1.0);
    keepRunning.setLoopCount(-1);
    keepRunning.start();
    m_menu->openMenu();
    m_clock->advanceBy(SlidingMenu::kFadeDuration / 2);
    QVERIFY2(m_menu->backdropOpacity() > 0.05 && m_menu->backdropOpacity() < 0.45, qPrintable(QString::number(m_menu->backdropOpacity())));
    m_clock->advanceBy(SlidingMenu::kFadeDuration);
    QCOMPARE(m_menu->backdropOpacity(), SlidingMenu::kBackdropOpacity);
    QTRY_COMPARE(m_menu->animation()->state(), QAbstractAnimation::Running);
    m_clock->advanceBy(SlidingMenu::kSlideDuration + 16);

    m_menu->hideMenu();
    QVERIFY(m_menu->sideMenu()->isHidden());
    QVERIFY(m_menu->isVisible());
    m_clock->advanceBy(SlidingMenu::kFadeDuration / 2);
    QVERIFY2(m_menu->backdropOpacity() > 0.05 && m_menu->backdropOpacity() < 0.45, qPrintable(QString::number(m_menu->backdropOpacity())));
    m_clock->advanceBy(SlidingMenu::kFadeDuration);
    QCOMPARE(m_menu->backdropOpacity(), 0.0);
    QTRY_VERIFY(m_menu->isHidden());
}

void tst_Drawer::pressesBesideRowsClose_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("closes");
    QTest::newRow("the darkened backdrop") << "backdrop" << true;
    QTest::newRow("the header's avatar") << "avatar" << true;
    QTest::newRow("the header's name") << "name" << true;
    QTest::newRow("the version label") << "version" << true;
    QTest::newRow("below the last row") << "below rows" << true;
    QTest::newRow("a row") << "row" << false;
    QTest::newRow("the night-mode switch") << "night mode" << false;
}

// Pins which presses close the drawer with the slide: any on a part that takes no press of
// its own; a row keeps it open and leaves the choice to the main window.
void tst_Drawer::pressesBesideRowsClose()
{
    QFETCH(QString, place);
    QFETCH(bool, closes);
    openFully();
    SideMenu *panel = m_menu->sideMenu();
    const auto centreOf = [this](QWidget *widget) { return widget->mapTo(m_window.get(), widget->rect().center()); };
    QPoint position;
    if (place == QLatin1String("backdrop"))
        position = QPoint(700, 300);
    else if (place == QLatin1String("avatar"))
        position = centreOf(panel->userInfo()->avatar());
    else if (place == QLatin1String("name"))
        position = centreOf(panel->userInfo()->findChild<FlatTextArea *>());
    else if (place == QLatin1String("version"))
        position = centreOf(panel->versionLabel());
    else if (place == QLatin1String("below rows"))
        position = m_rows.nightMode->mapTo(m_window.get(), QPoint(20, m_rows.nightMode->height() + 20));
    else if (place == QLatin1String("row"))
        position = centreOf(m_rows.rows.at(2));
    else
        position = centreOf(m_rows.nightMode);
    pressAt(m_window.get(), position);
    QCOMPARE(m_menu->animation()->state() == QAbstractAnimation::Running, closes);
    if (closes)
        QCOMPARE(m_menu->animation()->endValue().toRect().x(), -kMenuWidth);
    m_clock->advanceBy(SlidingMenu::kSlideDuration + 16);
    QCOMPARE(panel->isVisible(), !closes);
}

void tst_Drawer::releaseOnFarEdgeCounts_data()
{
    QTest::addColumn<bool>("rightEdge");
    QTest::addColumn<int>("past");
    QTest::addColumn<bool>("clicks");
    QTest::newRow("on the right edge") << true << 0 << true;
    QTest::newRow("a pixel past the right edge") << true << 1 << false;
    QTest::newRow("on the bottom edge") << false << 0 << true;
    QTest::newRow("a pixel past the bottom edge") << false << 1 << false;
}

// Pins the row's click area: a release counts up to and including its width and height,
// one pixel further does not.
void tst_Drawer::releaseOnFarEdgeCounts()
{
    QFETCH(bool, rightEdge);
    QFETCH(int, past);
    QFETCH(bool, clicks);
    openFully();
    MenuItem *row = m_rows.rows.first();
    QSignalSpy clicked(row, &MenuItem::menuClicked);
    const QPoint position = rightEdge ? QPoint(row->width() + past, row->height() / 2)
                                      : QPoint(row->width() / 2, row->height() + past);
    QTest::mouseRelease(row, Qt::LeftButton, {}, position);
    QCOMPARE(clicked.size(), clicks ? 1 : 0);
    if (clicks)
        QCOMPARE(clicked.first().first().toString(), QStringLiteral("CreateNewChanel"));
}

// Pins the main window's rows: the seven rows and then the night-mode switch, in this order,
// with their ids and translated texts, each 35 pixels high.
void tst_Drawer::rowsInTheirOrder()
{
    MenuList *list = m_menu->sideMenu()->menuList();
    QStringList ids;
    QStringList texts;
    for (int i = 0; i < list->layout()->count(); ++i) {
        QWidget *widget = list->layout()->itemAt(i)->widget();
        QCOMPARE(widget->height(), 35);
        if (auto *row = qobject_cast<MenuItem *>(widget)) {
            ids << row->id();
            texts << row->text();
        } else {
            QCOMPARE(widget, static_cast<QWidget *>(m_rows.nightMode));
            ids << QStringLiteral("night mode");
        }
    }
    QCOMPARE(ids, (QStringList{"CreateNewChanel", "CreateGroup", "ContactList", "StickerMarket", "Support", "Setting",
                               "Logout", "night mode"}));
    QCOMPARE(texts,
             (QStringList{"New channel", "New group", "Contacts", "Sticker market", "Support", "Settings", "Log out"}));
}

void tst_Drawer::stickerMarketHasOneName_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::newRow("English") << "english" << "Sticker market";
    QTest::newRow("Persian") << "default" << "فروشگاه استیکر";
}

// The sticker market goes by one name wherever it is named: the drawer's row, the empty
// sticker tab's button that opens it and its own title. It was "Sticker shop", "Sticker
// Vitrin" and "Sticker market" in English, and two names in Persian.
void tst_Drawer::stickerMarketHasOneName()
{
    QFETCH(QString, language);
    QFETCH(QString, name);
    useLanguage(language);
    SlidingMenu menu(m_window.get());
    const DrawerRows::Added added = DrawerRows::addTo(&menu);
    QString rowText;
    for (const MenuItem *row : added.rows) {
        if (row->id() == QLatin1String("StickerMarket"))
            rowText = row->text();
    }
    StickersWidget tab(m_window.get());
    StickerMarketHeader header(m_window.get());
    const QStringList names{rowText, tab.marketButton()->text(), header.title()->text()};
    useLanguage(QStringLiteral("english"));
    QCOMPARE(names, (QStringList{name, name, name}));
}

// Pins the personal-cloud button: nothing before the first own profile, afterwards the
// drawer reports that profile.
void tst_Drawer::personalCloudNeedsOwnProfile()
{
    QSignalSpy cloud(m_menu, &SlidingMenu::personalCloud);
    QtMaterialIconButton *button = m_menu->sideMenu()->userInfo()->cloudButton();
    button->click();
    QCOMPARE(cloud.size(), 0);
    m_menu->setContact(ownContact());
    QCOMPARE(m_menu->sideMenu()->userInfo()->name(), QStringLiteral("Sara"));
    QCOMPARE(m_menu->sideMenu()->userInfo()->number(), QStringLiteral("+989121234567"));
    button->click();
    QCOMPARE(cloud.size(), 1);
    QCOMPARE(cloud.first().first().value<Contact>().memberID(), QStringLiteral("m42"));
}

// The personal-cloud button is a white cloud on a solid disc of its own blue, in the header
// as the drawer shows it.
void tst_Drawer::personalCloudIsAWhiteCloudOnItsDisc()
{
    openFully();
    QtMaterialIconButton *button = m_menu->sideMenu()->userInfo()->cloudButton();
    QVERIFY(button->isVisible());
    const QImage drawn = WidgetPixels::render(*button);
    // Inside the disc, above the cloud.
    QCOMPARE(drawn.pixelColor(drawn.width() / 2, 2), QColor("#6b72fa"));
    QCOMPARE(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), QColor(Qt::white));
}

// Before the first own-profile answer the header shows the signed-in user's default
// avatar, not an empty circle.
void tst_Drawer::defaultAvatarBeforeOwnProfile()
{
    Globals::setUserName(QStringLiteral("m42"));
    SlidingMenu menu(m_window.get());
    QTRY_VERIFY(!menu.sideMenu()->userInfo()->avatar()->avatarPixmap().isNull());
    Globals::setUserName(QString());
}

void tst_Drawer::updateButtonOpensDownloadPage_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("page");
    QTest::newRow("the site's host, over https") << "https://downloads.example.test/start" << "https://downloads.example.test/dl";
    QTest::newRow("a plain-http site is refused") << "http://downloads.example.test/" << "https://www.kelvaniplus.com/dl";
}

// Pins the update button: hidden until the web site offers a version, then it opens the
// download page, always over https on the download site's host, through the desktop.
void tst_Drawer::updateButtonOpensDownloadPage()
{
    QFETCH(QString, site);
    QFETCH(QString, page);
    qputenv("KELVANI_DOWNLOAD_SITE", site.toUtf8());
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    QtMaterialFlatButton *button = m_menu->sideMenu()->updateButton();
    m_menu->openMenu();
    QVERIFY(button->isHidden());
    m_menu->showUpdateButton();
    QVERIFY(button->isVisible());
    button->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    qunsetenv("KELVANI_DOWNLOAD_SITE");
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(page)});
}

// Under a real X server the open drawer, in Persian and in English, looks as the committed
// references.
void tst_Drawer::screenshotsMatchReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    if (mode.isEmpty()) {
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    m_clock.reset();
    QStringList mismatches;
    for (const QString &language : {QStringLiteral("english"), QStringLiteral("default")}) {
        useLanguage(language);
        QWidget window;
        window.setStyleSheet(ThemeHandler::instance()->styleSheet());
        window.setFixedSize(kWindowSize);
        LanguageManager::setLayoutDirection(&window);
        SlidingMenu menu(&window);
        menu.hide();
        DrawerRows::addTo(&menu);
        menu.setContact(ownContact());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        menu.setMenuWidth(kMenuWidth);
        menu.openMenu();
        QTRY_COMPARE(menu.animation()->state(), QAbstractAnimation::Running);
        QTRY_COMPARE(menu.animation()->state(), QAbstractAnimation::Stopped);
        QTRY_COMPARE(menu.backdropOpacity(), SlidingMenu::kBackdropOpacity);
        QTRY_VERIFY(!menu.sideMenu()->userInfo()->avatar()->avatarPixmap().isNull());
        const QString name = QStringLiteral("drawer-open-%1").arg(language == QLatin1String("english") ? "en" : "fa");
        if (!ScreenshotReference::matches(window.grab().toImage(), TestSupport::dataDir() + QStringLiteral("/references"),
                                          name, mode == "update"))
            mismatches << name;
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                      .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

QTEST_MAIN(tst_Drawer)
#include "tst_drawer.moc"
