#include "appearance/BackgroundGallery.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

const QString kDefault = QStringLiteral(":/Images/img_default_chat_bg.png");
const QString kTheme = QStringLiteral("themeBackground");
const QString kNone = QStringLiteral("nobackground");
const QString kPicture = QStringLiteral("https://files.example/mc/1.jpg");

using Operation = std::function<void(BackgroundGallery *)>;

} // namespace

Q_DECLARE_METATYPE(Operation)

class tst_BackgroundGallery : public QObject
{
    Q_OBJECT

private slots:
    void stateMachine_data();
    void stateMachine();
};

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

QTEST_MAIN(tst_BackgroundGallery)
#include "tst_backgroundgallery.moc"
