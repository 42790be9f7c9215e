#include "appearance/BackgroundGallery.h"
#include "appearance/ChatBackgroundPictures.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/UiScale.h"
#include "media/ImageViewer.h"
#include "network/ServiceEndpoints.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/SettingsStore.h"
#include "support/TestSupport.h"
#include "support/XvfbRun.h"
#include "testserver/ChatBackgroundTestService.h"
#include "testserver/TestHttpServer.h"

#include <QBuffer>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

const QString kDefault = QStringLiteral(":/Images/img_default_chat_bg.png");
const QString kTheme = QStringLiteral("themeBackground");
const QString kNone = QStringLiteral("nobackground");
const QString kPicture = QStringLiteral("https://files.example/mc/1.jpg");

using Operation = std::function<void(BackgroundGallery *)>;

QByteArray jpeg(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Operation)

class tst_BackgroundGallery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void freshProfileShowsTheDefault();
    void stateMachine_data();
    void stateMachine();
    void picturesFromTheServer();
    void sizesFollowThePrimaryScreen();
    void narrowScreenCutsNoPicture_data();
    void narrowScreenCutsNoPicture();
    void addressSettingIsChecked_data();
    void addressSettingIsChecked();
    void builtInAddressesAreWellFormed();
    void textsFollowTheLanguageInForce_data();
    void textsFollowTheLanguageInForce();

private:
    TestHttpServer m_server;
    QVector<ChatBackgroundPictures::Picture> m_pictures;
};

// The gallery's eight pictures come from the test server: the setting names their signed
// addresses before the gallery is first built.
void tst_BackgroundGallery::initTestCase()
{
    // As the application object does first: the theme drives the gallery.
    BackgroundGallery::followTheme();
    QVERIFY(m_server.startPlain());
    // The test server plays the storage server the pictures live on.
    qputenv(ServiceEndpoints::kStorageUrlVariable, "http://127.0.0.1");
    TestSupport::useQuickAvatarDownloads();
    ChatBackgroundTestService pictures(&m_server);
    for (int i = 0; i < ChatBackgroundPictures::kCount; ++i) {
        const QColor color = QColor::fromHsv(i * 40, 200, 200);
        const auto urls = pictures.addPicture(jpeg(QSize(60, 80), color), jpeg(QSize(600, 800), color));
        m_pictures.append({urls.first, urls.second});
    }
    QVERIFY(SettingsStore::instance()->setSetting(ChatBackgroundPictures::settingKey(),
                                                  ChatBackgroundPictures::toSettingText(m_pictures)));
}

// A fresh profile: the default picture is in use and, once the gallery shows, its item is the
// first in the grid and selected; the loading text shows until a picture of the server
// arrives. Before the gallery first shows (it is made with the theme at start) neither the
// default picture is decoded nor the file server asked.
void tst_BackgroundGallery::freshProfileShowsTheDefault()
{
    BackgroundGallery *gallery = BackgroundGallery::instance();
    QCOMPARE(Globals::mainSettings().chatBackgroundPath(), kDefault);
    QCOMPARE(gallery->items().size(), 1 + ChatBackgroundPictures::kCount);
    QVERIFY(gallery->shownItems().isEmpty());
    QVERIFY(!gallery->items().first()->isImageReady());
    QCOMPARE(m_server.requests().size(), 0);

    gallery->show();
    QCOMPARE(gallery->shownItems().size(), 1);
    QCOMPARE(gallery->shownItems().first()->id(), kDefault);
    QVERIFY(gallery->shownItems().first()->isSelected());
    QVERIFY(!gallery->loadingLabel()->isHidden());
    gallery->hide();
}

void tst_BackgroundGallery::stateMachine_data()
{
    QTest::addColumn<bool>("themePicture");
    QTest::addColumn<QString>("chat");
    QTest::addColumn<QString>("last");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("expectedChat");
    QTest::addColumn<QString>("expectedLast");
    QTest::addColumn<QString>("drawnPath");
    QTest::addColumn<bool>("drawnPicture");

    const Operation select = [](BackgroundGallery *g) { g->backgroundSelect(kPicture); };
    const Operation unselect = [](BackgroundGallery *g) { g->backgroundSelect(QString()); };
    const Operation activate = [](BackgroundGallery *g) { g->activateThemeBackground(); };
    const Operation save = [](BackgroundGallery *g) { g->saveCurrentBackground(); };
    const Operation loadLast = [](BackgroundGallery *g) { g->loadLastBackground(); };
    const Operation reset = [](BackgroundGallery *g) { g->restoreAfterThemeReset(); };

    QTest::newRow("a chosen picture") << false << kDefault << kDefault << select << kPicture << kNone << kPicture
                                      << false;
    QTest::newRow("unselecting gives the default") << false << kPicture << kNone << unselect << kDefault << kNone
                                                   << kDefault << false;
    QTest::newRow("theme picture takes over, last kept") << true << kPicture << kPicture << activate << kTheme
                                                         << kPicture << "" << true;
    QTest::newRow("no theme picture: the default") << false << kPicture << kPicture << activate << kDefault << kNone
                                                   << kDefault << false;
    QTest::newRow("save remembers the picture") << false << kPicture << kNone << save << kPicture << kPicture << ""
                                                << false;
    QTest::newRow("save remembers the theme's") << true << kTheme << kNone << save << kTheme << kTheme << "" << false;
    QTest::newRow("load last: a picture") << false << kTheme << kPicture << loadLast << kPicture << kNone << kPicture
                                          << false;
    QTest::newRow("load last: the theme's") << true << kDefault << kTheme << loadLast << kTheme << kTheme << ""
                                            << true;
    QTest::newRow("load last: nothing saved") << false << kPicture << kNone << loadLast << kPicture << kNone << ""
                                              << false;
    QTest::newRow("reset: a saved picture") << false << kTheme << kPicture << reset << kPicture << kNone << kPicture
                                            << false;
    QTest::newRow("reset from a theme picture: default") << false << kTheme << kTheme << reset << kDefault << kNone
                                                         << kDefault << false;
    QTest::newRow("reset with the user's own: nothing") << false << kPicture << kNone << reset << kPicture << kNone
                                                        << "" << false;
}

// The two preferences are the background's state machine: what is shown and what to go
// back to when a theme lets go; every change asks the core to save, and the content panel
// is told what to draw.
void tst_BackgroundGallery::stateMachine()
{
    QFETCH(bool, themePicture);
    QFETCH(QString, chat);
    QFETCH(QString, last);
    QFETCH(Operation, operation);
    QFETCH(QString, expectedChat);
    QFETCH(QString, expectedLast);
    QFETCH(QString, drawnPath);
    QFETCH(bool, drawnPicture);

    BackgroundGallery *gallery = BackgroundGallery::instance();
    QImage picture;
    if (themePicture) {
        picture = QImage(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
    }
    gallery->setBackgroundTheme(picture);
    MainSettings *settings = Globals::mainSettingsInstance();
    settings->setChatBackgroundPath(chat);
    settings->setLastBackgroundPath(last);
    QSignalSpy paths(gallery, &BackgroundGallery::backgroundChanged);
    QSignalSpy pictures(gallery, &BackgroundGallery::setBackgroundSignal);
    QSignalSpy commands(gallery, &BackgroundGallery::command);

    operation(gallery);

    QCOMPARE(settings->chatBackgroundPath(), expectedChat);
    QCOMPARE(settings->lastBackgroundPath(), expectedLast);
    QCOMPARE(paths.isEmpty() ? QString() : paths.last().first().toString(), drawnPath);
    QCOMPARE(!pictures.isEmpty(), drawnPicture);
    if (drawnPicture)
        QCOMPARE(pictures.last().first().value<QImage>(), picture);
    const bool changed = expectedChat != chat || expectedLast != last || !drawnPath.isEmpty() || drawnPicture;
    QCOMPARE(!commands.isEmpty(), changed);
    if (changed)
        QCOMPARE(commands.last().first().value<Command>(), CMD_SaveSetting);
}

// Against the test server: showing the gallery fetches the eight thumbnails at their signed
// addresses; picking one applies its full picture and stores it; night mode on and off gives
// it back; clicking it again falls back to the default picture.
void tst_BackgroundGallery::picturesFromTheServer()
{
    BackgroundGallery *gallery = BackgroundGallery::instance();
    MainSettings *settings = Globals::mainSettingsInstance();
    settings->setChatBackgroundPath(kDefault);
    settings->setLastBackgroundPath(kDefault);
    gallery->backgroundSelect(QString());
    gallery->show();
    QTRY_COMPARE_WITH_TIMEOUT(gallery->shownItems().size(), 1 + ChatBackgroundPictures::kCount, 15000);
    QVERIFY(gallery->loadingLabel()->isHidden());
    QCOMPARE(gallery->rowCount(), 3);
    for (const ChatBackgroundPictures::Picture &picture : qAsConst(m_pictures)) {
        const QByteArray target = QUrl(picture.thumbnailUrl).toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toUtf8();
        QVERIFY2(!m_server.requestsTo(target).isEmpty(), target.constData());
    }

    ImageViewer *third = nullptr;
    for (ImageViewer *item : gallery->shownItems()) {
        if (item->id() == m_pictures.at(2).pictureUrl)
            third = item;
    }
    QVERIFY(third);
    QSignalSpy drawn(gallery, &BackgroundGallery::backgroundChanged);
    QSignalSpy commands(gallery, &BackgroundGallery::command);
    QTest::mouseClick(third, Qt::LeftButton);
    QCOMPARE(settings->chatBackgroundPath(), m_pictures.at(2).pictureUrl);
    QCOMPARE(settings->lastBackgroundPath(), kNone);
    QCOMPARE(drawn.last().first().toString(), m_pictures.at(2).pictureUrl);
    QCOMPARE(commands.last().first().value<Command>(), CMD_SaveSetting);
    for (ImageViewer *item : gallery->shownItems())
        QCOMPARE(item->isSelected(), item == third);

    ThemeHandler::instance()->activateNightMode();
    QVERIFY(!third->isSelected());
    ThemeHandler::instance()->leaveNightMode();
    QCOMPARE(settings->chatBackgroundPath(), m_pictures.at(2).pictureUrl);
    QCOMPARE(drawn.last().first().toString(), m_pictures.at(2).pictureUrl);
    QVERIFY(third->isSelected());

    QTest::mouseClick(third, Qt::LeftButton);
    QCOMPARE(settings->chatBackgroundPath(), kDefault);
    QCOMPARE(drawn.last().first().toString(), kDefault);
    QVERIFY(gallery->shownItems().first()->isSelected());
    QVERIFY(!third->isSelected());
    gallery->closePressed();
    QVERIFY(gallery->isHidden());
}

// On a primary screen 1920 pixels wide the items are 115 x 153 and the gallery 403 wide
// (before scaling); a real X screen of that size tells.
void tst_BackgroundGallery::sizesFollowThePrimaryScreen()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        if (!XvfbRun::start(child, QStringLiteral("-screen 0 1920x1080x24"), QCoreApplication::applicationFilePath(),
                            {QStringLiteral("sizesFollowThePrimaryScreen")}))
            QFAIL("xvfb-run is missing: run tools/setup/setup.sh");
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitCode() == 0, child.readAll().constData());
        return;
    }
    BackgroundGallery *gallery = BackgroundGallery::instance();
    QCOMPARE(gallery->itemSize(), QSize(115, 153));
    QCOMPARE(gallery->items().last()->size(), QSize(115, 153));
    QCOMPARE(gallery->width(), scale(403));
    QCOMPARE(gallery->maximumHeight(), scale(550));
}

void tst_BackgroundGallery::narrowScreenCutsNoPicture_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("1024 x 600") << QStringLiteral("-screen 0 1024x600x24");
    QTest::newRow("1366 x 768") << QStringLiteral("-screen 0 1366x768x24");
}

// On a narrow screen the gallery's share of it is less than a row of three pictures: the
// gallery is as wide as the row, and every picture lies whole inside the area that scrolls;
// before, the pictures on the row's far side were cut with nothing to scroll to them.
void tst_BackgroundGallery::narrowScreenCutsNoPicture()
{
    QFETCH(QString, screen);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        if (!XvfbRun::start(child, screen, QCoreApplication::applicationFilePath(),
                            {QStringLiteral("narrowScreenCutsNoPicture:") + QString::fromLatin1(QTest::currentDataTag())}))
            QFAIL("xvfb-run is missing: run tools/setup/setup.sh");
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitCode() == 0, child.readAll().constData());
        return;
    }
    BackgroundGallery *gallery = BackgroundGallery::instance();
    gallery->resize(gallery->width(), 500);
    gallery->show();
    QTRY_COMPARE_WITH_TIMEOUT(gallery->shownItems().size(), 1 + ChatBackgroundPictures::kCount, 15000);
    QVERIFY(QTest::qWaitForWindowExposed(gallery));
    QWidget *viewport = gallery->viewport();
    for (ImageViewer *item : gallery->shownItems()) {
        const QRect place(item->mapTo(viewport, QPoint(0, 0)), item->size());
        QVERIFY2(place.left() >= 0 && place.right() < viewport->width(),
                 qPrintable(QStringLiteral("a picture at %1..%2 in a view %3 wide")
                                    .arg(place.left()).arg(place.right()).arg(viewport->width())));
    }
}

void tst_BackgroundGallery::addressSettingIsChecked_data()
{
    QTest::addColumn<int>("pair");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("as served") << 0 << "" << "" << true;
    QTest::newRow("signature cut short") << 0 << "temp_url_sig=" << "temp_url_sig=0" << false;
    QTest::newRow("another object for the picture") << 1 << "/mc/" << "/mc/0" << false;
    QTest::newRow("a folder of its own") << 0 << "/sc/" << "/../sc/" << false;
    QTest::newRow("credentials in the address") << 0 << "://" << "://user@" << false;
    QTest::newRow("not a web address") << 0 << "http" << "file" << false;
}

// The setting's addresses must have the signed object form; anything else is refused as a
// whole and the built-in addresses stay.
void tst_BackgroundGallery::addressSettingIsChecked()
{
    QFETCH(int, pair);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, accepted);
    QVector<ChatBackgroundPictures::Picture> pictures = m_pictures;
    QString &url = pair == 0 ? pictures[3].thumbnailUrl : pictures[3].pictureUrl;
    if (!from.isEmpty())
        url.replace(url.indexOf(from), from.size(), to);
    QVector<ChatBackgroundPictures::Picture> read;
    QCOMPARE(ChatBackgroundPictures::fromSettingText(ChatBackgroundPictures::toSettingText(pictures), &read), accepted);
    QCOMPARE(read.isEmpty(), !accepted);
}

// The built-in addresses have the form the setting must have, and a list short of eight is
// refused.
void tst_BackgroundGallery::builtInAddressesAreWellFormed()
{
    const QVector<ChatBackgroundPictures::Picture> builtIn = ChatBackgroundPictures::builtIn();
    QCOMPARE(builtIn.size(), ChatBackgroundPictures::kCount);
    for (const ChatBackgroundPictures::Picture &picture : builtIn)
        QVERIFY2(ChatBackgroundPictures::isWellFormed(picture), qPrintable(picture.thumbnailUrl));
    QVector<ChatBackgroundPictures::Picture> read;
    QVERIFY(!ChatBackgroundPictures::fromSettingText(ChatBackgroundPictures::toSettingText(builtIn.mid(1)), &read));
}


void tst_BackgroundGallery::textsFollowTheLanguageInForce_data()
{
    QTest::addColumn<QString>("madeIn");
    QTest::addColumn<QString>("shownIn");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("loading");
    QTest::newRow("made in persian, shown in english")
            << "default" << "english" << "Close" << "Loading background photos";
    QTest::newRow("made in english, shown in persian")
            << "english" << "default" << QString::fromUtf8("بستن") << QString::fromUtf8("در حال بارگذاری تصاویر");
}

// The gallery is made once, at start, while the language chosen may not be in force yet:
// its close button and loading text speak the language the interface runs in when shown.
void tst_BackgroundGallery::textsFollowTheLanguageInForce()
{
    QFETCH(QString, madeIn);
    QFETCH(QString, shownIn);
    QFETCH(QString, close);
    QFETCH(QString, loading);
    const auto useLanguage = [](const QString &word) {
        Globals::mainSettingsInstance()->setLanguage(word);
        LanguageManager::instance()->initLanguage();
    };
    useLanguage(madeIn);
    BackgroundGallery *gallery = BackgroundGallery::instance();
    auto *closeButton = gallery->findChild<QtMaterialFlatButton *>();
    QVERIFY(closeButton);
    useLanguage(shownIn);
    QTRY_COMPARE(closeButton->text(), close);
    QCOMPARE(gallery->loadingLabel()->text(), loading);
    useLanguage(QStringLiteral("default"));
}

QTEST_MAIN(tst_BackgroundGallery)
#include "tst_backgroundgallery.moc"
