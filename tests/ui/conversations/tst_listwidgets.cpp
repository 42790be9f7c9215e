#include "conversations/ConversationTab.h"
#include "conversations/ChooseRecipientWidget.h"
#include "conversations/ConversationTabWidgets.h"
#include "conversations/UnreadCountWidget.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"
#include "model/conversation/ConversationTabUnreadCount.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"
#include "support/WidgetPixels.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace WidgetPixels;

namespace {

// Set in the child that takes the screenshots; "update" writes the references anew.
const char kScreenshotVariable[] = "KELVANI_LIST_SCREENSHOTS";

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
    Fonts::deleteInstance();
}

QColor themeColor(const char *name)
{
    return ThemeHandler::instance()->getColor(QLatin1String(name));
}

} // namespace

class tst_ListWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void badgeSize_data();
    void badgeSize();
    void badgeColours_data();
    void badgeColours();
    void zeroPaintsNothing();
    void recipientBarCloses();
    void tabStripKeepsLineBelow();
    void screenshotsMatchReferences();
};

void tst_ListWidgets::initTestCase()
{
    ThemeHandler::instance();
}

void tst_ListWidgets::badgeSize_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("7") << 7;
    QTest::newRow("42") << 42;
    QTest::newRow("1234, shown in full") << 1234;
}

// The pill is as high as the font and at least as wide, growing with the number, which is
// never shortened.
void tst_ListWidgets::badgeSize()
{
    QFETCH(int, count);
    UnreadCountWidget badge;
    badge.setCount(count);
    const QFontMetrics metrics(Fonts::getFont(scale(20), false));
    QCOMPARE(badge.height(), metrics.height());
    const int textWidth = metrics.horizontalAdvance(QString::number(count));
    QCOMPARE(badge.width(), qMax(metrics.height(), textWidth + 2 * scale(3)));
    QCOMPARE(badge.size(), badge.sizeHint());
}

void tst_ListWidgets::badgeColours_data()
{
    QTest::addColumn<bool>("muted");
    QTest::addColumn<QString>("fill");
    QTest::newRow("unmuted in the primary colour") << false << "primary_color";
    QTest::newRow("muted in gray") << true << "gray_color";
}

// A muted conversation's pill is gray, any other in the primary colour; the ends are round
// (the corner stays clear).
void tst_ListWidgets::badgeColours()
{
    QFETCH(bool, muted);
    QFETCH(QString, fill);
    UnreadCountWidget badge;
    badge.setCount(1234);
    badge.setMuted(muted);
    const QImage image = render(badge);
    // Left of the number, half-way down: inside the pill's round end.
    const QColor inside = image.pixelColor(2, badge.height() / 2);
    QVERIFY2(near(inside, themeColor(fill.toLatin1().constData())), qPrintable(argb(inside)));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
}

// A count of 0 paints nothing, even when the badge is shown.
void tst_ListWidgets::zeroPaintsNothing()
{
    UnreadCountWidget badge;
    badge.setCount(0);
    badge.show();
    const QImage image = render(badge);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixelColor(x, y).alpha(), 0);
}

// Each click on the close button ends the forward state once.
void tst_ListWidgets::recipientBarCloses()
{
    ChooseRecipientWidget bar;
    QSignalSpy exits(&bar, &ChooseRecipientWidget::exitForwardState);
    bar.closeButton()->click();
    bar.closeButton()->click();
    QCOMPARE(exits.count(), 2);
    QCOMPARE(bar.findChild<QLabel *>("forwardRecipientLabel")->text(), QStringLiteral("_ChooseRecipient"));
    const QImage image = render(bar);
    QVERIFY(near(image.pixelColor(1, 1), themeColor("primary_color")));
}

// The strip paints the side background and leaves its last pixel row to it, under the
// buttons.
void tst_ListWidgets::tabStripKeepsLineBelow()
{
    ConversationTabWidgets strip;
    auto *child = new QWidget;
    child->setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::magenta);
    child->setPalette(palette);
    child->setFixedHeight(20);
    strip.addWidget(child);
    strip.resize(100, 21);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    const QImage image = render(strip);
    QVERIFY(near(image.pixelColor(50, 10), Qt::magenta));
    QVERIFY(near(image.pixelColor(50, 20), themeColor("side_background_color")));
}

// On a real X server the badges and the filter strip with its counts look as the committed
// references, in Persian (mirrored) and in English.
void tst_ListWidgets::screenshotsMatchReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    if (mode.isEmpty()) {
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    QStringList mismatches;
    for (const QString &language : {QStringLiteral("english"), QStringLiteral("default")}) {
        useLanguage(language);
        QWidget window;
        LanguageManager::setLayoutDirection(&window);
        auto *column = new QVBoxLayout(&window);
        auto *badges = new QHBoxLayout;
        column->addLayout(badges);
        for (const int count : {7, 42, 1234}) {
            auto *badge = new UnreadCountWidget(&window);
            badge->setCount(count);
            badge->setMuted(count == 42);
            badges->addWidget(badge);
        }
        badges->addStretch();
        auto *tab = new ConversationTab(&window);
        tab->tabUnreadCountChanged(ConversationTabUnreadCount(ConversationTab::MergedTab, 12));
        tab->tabUnreadCountChanged(ConversationTabUnreadCount(ConversationTab::ChatsTab, 3));
        tab->tabUnreadCountChanged(ConversationTabUnreadCount(ConversationTab::GroupsTab, 150));
        column->addWidget(tab);
        window.resize(360, 140);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString name = QStringLiteral("badges-") + (language == QLatin1String("english") ? "en" : "fa");
        if (!ScreenshotReference::matches(window.grab().toImage(), references, name, mode == "update"))
            mismatches << name;
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                   .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

QTEST_MAIN(tst_ListWidgets)
#include "tst_listwidgets.moc"
