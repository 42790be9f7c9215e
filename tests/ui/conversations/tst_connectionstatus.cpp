#include "conversations/ConnectionStatusWidget.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/WidgetPixels.h"

#include <QtTest>

namespace {

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
}

} // namespace

class tst_ConnectionStatus : public QObject
{
    Q_OBJECT

private slots:
    void newBarSaysLoading_data();
    void newBarSaysLoading();
    void statesShowTheirTexts_data();
    void statesShowTheirTexts();
    void themeChangeRepaints();
};

void tst_ConnectionStatus::newBarSaysLoading_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << "english" << "Loading ...";
    QTest::newRow("Persian") << "default" << QString::fromUtf8("در حال بارگذاری ...");
}

// Pins the bar's first look: before any state arrives it says it is loading, translated,
// in a strip 50 pixels high.
void tst_ConnectionStatus::newBarSaysLoading()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    useLanguage(language);
    ConnectionStatusWidget bar;
    QCOMPARE(bar.statusText(), text);
    QCOMPARE(bar.height(), 50);
}

void tst_ConnectionStatus::statesShowTheirTexts_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::newRow("0 loading") << 0 << "Loading ...";
    QTest::newRow("1 disconnected") << 1 << "Disconnected";
    QTest::newRow("2 connecting") << 2 << "Connecting ...";
    QTest::newRow("3 connected") << 3 << "Connected";
    QTest::newRow("4 leaves the text") << 4 << "Disconnected";
    QTest::newRow("-1 leaves the text") << -1 << "Disconnected";
}

// Pins the state texts: each of the four states shows its own, any other value leaves
// the line as it was.
void tst_ConnectionStatus::statesShowTheirTexts()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    useLanguage(QStringLiteral("english"));
    ConnectionStatusWidget bar;
    bar.xmppStateChanged(ConnectionDisconnected);
    bar.xmppStateChanged(ConnectionState(state));
    QCOMPARE(bar.statusText(), text);
}

// Pins that the strip's colour is read at paint time: after a theme change the next paint
// shows the new theme's connection colour.
void tst_ConnectionStatus::themeChangeRepaints()
{
    ThemeHandler *theme = ThemeHandler::instance();
    ConnectionStatusWidget bar;
    bar.resize(200, bar.height());
    const QPoint corner(2, 2);
    const QColor before = WidgetPixels::render(bar).pixelColor(corner);
    theme->activateNightMode();
    const QColor night = theme->getColor(QStringLiteral("connection_status_background_color"));
    const QColor after = WidgetPixels::render(bar).pixelColor(corner);
    theme->leaveNightMode();
    QVERIFY(night.isValid());
    QVERIFY2(WidgetPixels::near(after, night), qPrintable(WidgetPixels::argb(after)));
    QVERIFY(!WidgetPixels::near(before, night));
}

QTEST_MAIN(tst_ConnectionStatus)
#include "tst_connectionstatus.moc"
