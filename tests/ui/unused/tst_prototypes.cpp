#include "support/WidgetPixels.h"
#include "unused/HeaderContent.h"
#include "unused/HeaderUser.h"
#include "unused/SearchWidget.h"
#include "unused/TextButton.h"
#include "unused/UserEntity.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using Maker = std::function<QWidget *()>;
Q_DECLARE_METATYPE(Maker)

namespace {

// The widgets' visible children, by the order they stand in from the start of the row.
QList<QWidget *> partsOf(QWidget *widget)
{
    if (auto *row = qobject_cast<UserEntity *>(widget))
        return {row->avatar(), row->name(), row->unreadBubble()};
    if (auto *search = qobject_cast<SearchWidget *>(widget))
        return {search->icon(), search->edit()};
    if (auto *header = qobject_cast<HeaderContent *>(widget))
        return {header->user(), header->caption(0)};
    const auto labels = widget->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    return {labels.value(0), labels.value(1)};
}

} // namespace

class tst_Prototypes : public QObject
{
    Q_OBJECT

private slots:
    void layoutAndPaint_data();
    void layoutAndPaint();
    void headerUserIsBoundByItsText();
    void rowReportsAnyPress_data();
    void rowReportsAnyPress();
    void textButtonIsAStub();
};

// Each prototype takes the size its description gives, shows its parts inside itself, in
// order from the start of the line and mirrored for right-to-left, and paints its style
// sheet's background.
void tst_Prototypes::layoutAndPaint_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<int>("parts");

    const int fontHeightPlus10 = -1; // the widget's own font height plus 10
    QTest::newRow("row: 80 high, at least 256 wide")
        << Maker([] { return new UserEntity; }) << QSize(100, 300) << QSize(256, 80) << 5;
    QTest::newRow("row grows wide") << Maker([] { return new UserEntity; }) << QSize(400, 80) << QSize(400, 80) << 5;
    QTest::newRow("search: font height plus 10, at least 256 wide")
        << Maker([] { return new SearchWidget; }) << QSize(100, 100) << QSize(256, fontHeightPlus10) << 2;
    QTest::newRow("header user: 80 high")
        << Maker([] {
               auto *user = new HeaderUser;
               user->setSample(QStringLiteral("Name"), QStringLiteral("3 members"));
               return user;
           })
        << QSize(120, 200) << QSize(120, 80) << 3;
    QTest::newRow("header: no higher than its user")
        << Maker([] { return new HeaderContent; }) << QSize(500, 200) << QSize(500, 80) << 3;
}

void tst_Prototypes::layoutAndPaint()
{
    QFETCH(Maker, make);
    QFETCH(QSize, asked);
    QFETCH(QSize, expected);
    QFETCH(int, parts);

    QList<int> startsLeftToRight;
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        std::unique_ptr<QWidget> widget(make());
        widget->setLayoutDirection(direction);
        widget->setStyleSheet(QStringLiteral("background-color: #ff0000;"));
        widget->resize(asked);
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        const int height = expected.height() < 0 ? widget->fontMetrics().height() + SearchWidget::HeightOverFont
                                                  : expected.height();
        QCOMPARE(widget->size(), QSize(expected.width(), height));

        const auto children = widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(children.size(), parts);
        for (QWidget *child : children)
            QVERIFY2(widget->rect().contains(child->geometry()), qPrintable(child->metaObject()->className()));

        // Children that stand apart along the line keep their order from its start.
        const QList<QWidget *> ordered = partsOf(widget.get());
        QVERIFY(ordered.size() >= 2);
        if (direction == Qt::LeftToRight) {
            for (QWidget *part : ordered)
                startsLeftToRight << part->geometry().left();
            QVERIFY(startsLeftToRight.first() < startsLeftToRight.last());
        } else {
            for (int i = 0; i < ordered.size(); ++i)
                QCOMPARE(ordered.at(i)->geometry().right(), widget->width() - 1 - startsLeftToRight.at(i));
        }

        const QImage picture = WidgetPixels::render(*widget);
        // A corner no child covers shows the style sheet's background.
        QCOMPARE(WidgetPixels::argb(picture.pixelColor(widget->width() - 1, widget->height() - 1)),
                 QStringLiteral("#ffff0000"));
    }
}

// The user part of a header is at most 100 pixels wider than its longer line.
void tst_Prototypes::headerUserIsBoundByItsText()
{
    HeaderUser user;
    user.setSample(QStringLiteral("A rather long sample name"), QStringLiteral("1 member"));
    QLabel probe(QStringLiteral("A rather long sample name"));
    QCOMPARE(user.maximumWidth(), probe.sizeHint().width() + HeaderUser::TextAllowance);
    QCOMPARE(user.name(), QStringLiteral("A rather long sample name"));
    QCOMPARE(user.members(), QStringLiteral("1 member"));
}

// The row reports every press, whatever the button.
void tst_Prototypes::rowReportsAnyPress_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

void tst_Prototypes::rowReportsAnyPress()
{
    QFETCH(int, button);
    UserEntity row;
    row.show();
    QSignalSpy clicked(&row, &UserEntity::Clicked);
    QTest::mousePress(&row, Qt::MouseButton(button), Qt::NoModifier, QPoint(150, 40));
    QCOMPARE(clicked.count(), 1);
}

// The text button keeps what it is given and follows the mouse, but never paints and never
// reports a click.
void tst_Prototypes::textButtonIsAStub()
{
    TextButton button(QStringLiteral("Go"));
    button.setNormalColor(Qt::blue);
    button.setButtonSize(QSize(60, 20));
    button.resize(60, 20);
    button.show();
    QCOMPARE(button.text(), QStringLiteral("Go"));
    QCOMPARE(button.normalColor(), QColor(Qt::blue));
    QCOMPARE(button.blackColor(), QColor(Qt::black));
    QCOMPARE(button.buttonSize(), QSize(60, 20));
    QVERIFY(button.hasMouseTracking());
    QSignalSpy clicked(&button, &TextButton::onClick);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(WidgetPixels::render(button).pixelColor(30, 10).alpha(), 0);
}

QTEST_MAIN(tst_Prototypes)
#include "tst_prototypes.moc"
