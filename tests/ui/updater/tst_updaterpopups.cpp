#include "kit/HtmlContainer.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/ThemeFiles.h"
#include "support/WidgetPixels.h"
#include "updater/ForceUpdateError.h"
#include "updater/UpdateApp.h"
#include "updater/UpdateAvailable.h"
#include "updater/UpdateProgress.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Takes the addresses the popups hand to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class tst_UpdaterPopups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void versionLabel();
    void descriptionView_data();
    void descriptionView();
    void forcedUpdateKeepsFocus_data();
    void forcedUpdateKeepsFocus();
    void forcedUpdateOpensOnlyTheSite_data();
    void forcedUpdateOpensOnlyTheSite();
    void progressTexts_data();
    void progressTexts();
    void updateBarAsksForInstall();
    void updateBarFollowsTheTheme();
};

void tst_UpdaterPopups::initTestCase()
{
    Globals::mainSettingsInstance()->setLanguage(QStringLiteral("english"));
    LanguageManager::instance()->initLanguage();
}

// The version follows the translated word directly; the English word carries its blank.
void tst_UpdaterPopups::versionLabel()
{
    UpdateApp popup;
    popup.setUpdateInfo(QStringLiteral("1.0.15"), QStringLiteral("Notes"));
    QCOMPARE(popup.findChild<QLabel *>()->text(), QStringLiteral("Version 1.0.15"));
}

void tst_UpdaterPopups::descriptionView_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("short") << 2 << false;
    QTest::newRow("long") << 200 << true;
}

// A short description gets a view exactly as tall as its text; a long one a view between
// 300 and 800 pixels that scrolls.
void tst_UpdaterPopups::descriptionView()
{
    QFETCH(int, lines);
    QFETCH(bool, scrolls);
    UpdateApp popup;
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text.append(QStringLiteral("Change number %1 of this version").arg(i));
    popup.setUpdateInfo(QStringLiteral("1.0.16"), text.join(QLatin1Char('\n')));
    popup.adjustSize();
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    auto *view = popup.findChild<HtmlContainer *>();
    const int textHeight = qCeil(view->document()->size().height());
    if (!scrolls) {
        QCOMPARE(view->height(), textHeight);
        QCOMPARE(view->verticalScrollBar()->maximum(), 0);
        return;
    }
    QVERIFY(view->height() >= 300 && view->height() <= 800);
    QVERIFY(textHeight > view->height());
    QVERIFY(view->verticalScrollBar()->maximum() > 0);
}

void tst_UpdaterPopups::forcedUpdateKeepsFocus_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::NoModifier);
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

// The forced-update popup cannot be left with the keyboard: Tab and Shift+Tab leave the
// focus on its button.
void tst_UpdaterPopups::forcedUpdateKeepsFocus()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLineEdit(&window));
    auto *popup = new ForceUpdateError(&window);
    layout->addWidget(popup);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *button = popup->findChild<QtMaterialFlatButton *>();
    button->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), button);
    QTest::keyClick(button, Qt::Key(key), modifiers);
    QCOMPARE(QApplication::focusWidget(), button);
}

void tst_UpdaterPopups::forcedUpdateOpensOnlyTheSite_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QUrl>("opened");
    QTest::newRow("the configured site") << QByteArray("https://download.example/desktop")
                                         << QUrl(QStringLiteral("https://download.example/desktop"));
    QTest::newRow("not https: the built-in site") << QByteArray("file:///bin/sh")
                                                  << QUrl(QStringLiteral("https://www.kelvaniplus.com/"));
}

// The button opens the download web site, an https address, and the popup stays.
void tst_UpdaterPopups::forcedUpdateOpensOnlyTheSite()
{
    QFETCH(QByteArray, setting);
    QFETCH(QUrl, opened);
    qputenv("KELVANI_DOWNLOAD_SITE", setting);
    UrlCatcher catcher;
    for (const QString &scheme : {QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("file")})
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    ForceUpdateError popup;
    popup.show();
    QTest::mouseClick(popup.findChild<QtMaterialFlatButton *>(), Qt::LeftButton);
    for (const QString &scheme : {QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("file")})
        QDesktopServices::unsetUrlHandler(scheme);
    qunsetenv("KELVANI_DOWNLOAD_SITE");
    QCOMPARE(catcher.opened, QList<QUrl>{opened});
    QVERIFY(popup.isVisible());
}

void tst_UpdaterPopups::progressTexts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<QString>("percentage");
    const QString before = QStringLiteral("% 5");
    QTest::newRow("DownloadStart") << int(UpdateDownloader::DownloadStart) << "Start downloading update" << before;
    QTest::newRow("Downloading") << int(UpdateDownloader::Downloading) << "Downloading" << "% 42";
    QTest::newRow("DownloadFinished") << int(UpdateDownloader::DownloadFinished) << "Download finished" << before;
    QTest::newRow("DownloadCancelled") << int(UpdateDownloader::DownloadCancelled) << "Download cancled" << before;
    QTest::newRow("Extracting") << int(UpdateDownloader::Extracting) << "Preparing update" << before;
    QTest::newRow("UpdateError") << int(UpdateDownloader::UpdateError) << "Update failed" << before;
    QTest::newRow("7 changes nothing") << 7 << "Downloading" << before;
}

// Each status shows its text; only a download shows a percentage, and the others keep the
// last one; an unknown value leaves both labels as they were.
void tst_UpdaterPopups::progressTexts()
{
    QFETCH(int, status);
    QFETCH(QString, statusText);
    QFETCH(QString, percentage);
    UpdateProgress popup;
    popup.updateStatus(UpdateDownloader::Downloading, 5);
    popup.updateStatus(UpdateDownloader::UpdateStatus(status), 42);
    QCOMPARE(popup.statusText(), statusText);
    QCOMPARE(popup.percentageText(), percentage);
}

// The bar asks for the installation on a press anywhere on it and on its button, and
// keeps the announced values.
void tst_UpdaterPopups::updateBarAsksForInstall()
{
    UpdateAvailable bar;
    bar.resize(300, 50);
    bar.show();
    QCOMPARE(bar.height(), 50);
    bar.setUpdateInfo(QStringLiteral("1.0.16"), true, QStringLiteral("Notes"));
    QCOMPARE(bar.appVersion(), QStringLiteral("1.0.16"));
    QSignalSpy asked(&bar, &UpdateAvailable::updateApp);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(asked.count(), 1);
    QTest::mouseClick(bar.findChild<QtMaterialFlatButton *>(), Qt::LeftButton);
    QCOMPARE(asked.count(), 2);
}

// The bar and its button take the theme's update colour again whenever the theme changes, so
// the button never stands in the colour of the theme it was built under.
void tst_UpdaterPopups::updateBarFollowsTheTheme()
{
    ThemeHandler *theme = ThemeHandler::instance();
    theme->resetThemeToDefault();
    UpdateAvailable bar;
    bar.resize(300, 50);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const auto *button = bar.findChild<QtMaterialFlatButton *>();
    // Above the text, clear of the rounded corners.
    const QPoint buttonEdge(button->geometry().center().x(), button->geometry().top() + 1);
    const QColor builtIn = theme->getColor(QStringLiteral("update_color"));
    QCOMPARE(WidgetPixels::render(bar).pixelColor(buttonEdge), builtIn);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("violet.KDTheme"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ThemeFiles::userThemeFile("update_color=#8e24aa\n"));
    file.close();
    QVERIFY(theme->setUserThemeFile(path));
    QTRY_COMPARE(theme->themeState(), QStringLiteral("usertheme"));
    const QImage themed = WidgetPixels::render(bar);
    QCOMPARE(themed.pixelColor(2, 2), QColor("#8e24aa"));
    QCOMPARE(themed.pixelColor(buttonEdge), QColor("#8e24aa"));

    theme->resetThemeToDefault();
    QCOMPARE(WidgetPixels::render(bar).pixelColor(buttonEdge), builtIn);
}

QTEST_MAIN(tst_UpdaterPopups)
#include "tst_updaterpopups.moc"
