#include "kit/IconButtonUnreadCount.h"
#include "kit/IconViewer.h"
#include "kit/ThemeHandler.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "kit/material/QtMaterialStyle.h"
#include "support/WidgetPixels.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace WidgetPixels;

namespace {

const QSize kIconSize(30, 30);
// With the size hint (50 by 50) the icon sits at (10, 10); the badge is centred on the
// icon's top edge at 0.8 of its width, with radii of a third of the icon.
const QPoint kBadgeCentre(34, 10);
const QPoint kBadgeFill(34, 1);

QColor themeVariable(const char *name)
{
    return ThemeHandler::instance()->getColor(QLatin1String(name));
}

} // namespace

class tst_UnreadCount : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void badgeText_data();
    void badgeText();
    void tabMarksFollowCountAndSelection_data();
    void tabMarksFollowCountAndSelection();
    void plainFormDrawsNoMarks();
    void iconViewerIsPrimaryWithoutRipple();

private:
    QTemporaryDir m_dir;
    QString m_iconPath;
};

void tst_UnreadCount::initTestCase()
{
    ThemeHandler::instance();
    QImage icon(30, 30, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::white);
    m_iconPath = m_dir.filePath(QStringLiteral("square.png"));
    QVERIFY(icon.save(m_iconPath));
}

void tst_UnreadCount::badgeText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("7") << 7 << "7";
    QTest::newRow("99 is the last number shown") << 99 << "99";
    QTest::newRow("100 is 99+") << 100 << "99+";
    QTest::newRow("12345 is 99+") << 12345 << "99+";
    QTest::newRow("a negative count is written as it is") << -3 << "-3";
}

// The badge writes counts up to 99 and "99+" from 100 on, so the number never outgrows
// the badge.
void tst_UnreadCount::badgeText()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(IconButtonUnreadCount::badgeText(count), text);
}

void tst_UnreadCount::tabMarksFollowCountAndSelection_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("colour");
    QTest::newRow("no unread: underline only") << 0 << false << "gray_color";
    QTest::newRow("unread, not selected") << 7 << false << "gray_color";
    QTest::newRow("unread, selected") << 7 << true << "primary_color";
    QTest::newRow("many unread, selected") << 150 << true << "primary_color";
}

// A tab draws its underline along the bottom and, with unread messages, a round badge at
// the icon's upper right, both in "primary_color" when selected and "gray_color" when not;
// with no unread messages there is no badge.
void tst_UnreadCount::tabMarksFollowCountAndSelection()
{
    QFETCH(int, count);
    QFETCH(bool, selected);
    QFETCH(QString, colour);
    IconButtonUnreadCount button(kIconSize, m_iconPath);
    QCOMPARE(button.sizeHint(), QSize(50, 50));
    QCOMPARE(button.minimumSizeHint(), QSize(50, 50));
    button.resize(button.sizeHint());
    button.setUnreadCount(count);
    button.setSelected(selected);

    const QImage image = render(button);
    const QColor mark = ThemeHandler::instance()->getColor(colour);
    QCOMPARE(image.pixelColor(25, 49), mark);
    QCOMPARE(image.pixelColor(0, 48), mark);
    // The icon itself keeps the kit's primary colour.
    QCOMPARE(image.pixelColor(15, 30), QtMaterialStyle::instance().themeColor(QStringLiteral("primary")));
    if (count == 0) {
        QCOMPARE(image.pixelColor(kBadgeFill).alpha(), 0);
        QCOMPARE(image.pixelColor(kBadgeCentre.x(), 2).alpha(), 0);
    } else {
        QCOMPARE(image.pixelColor(kBadgeFill), mark);
    }
}

// The plain form (the menu button) draws neither underline nor badge whatever the count,
// its size hint is the icon's, and only its optional dot shows.
void tst_UnreadCount::plainFormDrawsNoMarks()
{
    IconButtonUnreadCount button(kIconSize, m_iconPath);
    button.setHideBadge(true);
    QCOMPARE(button.sizeHint(), kIconSize);
    button.resize(50, 50);
    button.setUnreadCount(12);
    button.setSelected(true);
    QImage image = render(button);
    QCOMPARE(image.pixelColor(25, 49).alpha(), 0);
    QCOMPARE(image.pixelColor(kBadgeFill).alpha(), 0);

    button.setShowUpdateDot(true);
    image = render(button);
    // The dot is centred a quarter of the icon into its top left corner.
    QCOMPARE(image.pixelColor(17, 17), themeVariable("update_color"));
}

// An icon viewer is a static picture in the primary colour: no ripple on a press, no
// hover overlay, but still a button that emits clicked.
void tst_UnreadCount::iconViewerIsPrimaryWithoutRipple()
{
    QWidget parent;
    auto *viewer = new IconViewer(m_iconPath, QSize(20, 20), &parent);
    viewer->resize(viewer->sizeHint());
    parent.show();
    QCOMPARE(viewer->role(), 1);
    QVERIFY(!viewer->isRippleEnabled());
    QCOMPARE(viewer->overlayStyle(), 0);
    QCOMPARE(render(*viewer).pixelColor(10, 10), QtMaterialStyle::instance().themeColor(QStringLiteral("primary")));

    QSignalSpy clicked(viewer, &QAbstractButton::clicked);
    QTest::mouseClick(viewer, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(parent.findChild<QtMaterialRippleOverlay *>()->ripples().isEmpty());
}

QTEST_MAIN(tst_UnreadCount)
#include "tst_unreadcount.moc"
