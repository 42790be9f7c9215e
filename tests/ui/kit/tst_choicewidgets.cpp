#include "kit/ButtonGroup.h"
#include "kit/CheckBox.h"
#include "kit/DoubleStateButton.h"
#include "kit/DoubleStateLabel.h"
#include "kit/IconButton.h"
#include "kit/IconViewer.h"
#include "kit/Label.h"
#include "kit/RadioButton.h"
#include "unused/CheckBoxGroup.h"
#include "unused/ToggleButton.h"

#include <QPixmapCache>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QSize kIconSize(16, 16);

// A user's click on the picture of a check box, radio button or toggle button.
void clickPicture(QWidget *widget)
{
    auto *image = widget->findChild<IconViewer *>();
    QVERIFY(image);
    QTest::mouseClick(image, Qt::LeftButton);
}

QPixmap solid(const QSize &size, const QColor &color)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

} // namespace

class tst_ChoiceWidgets : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void clickFlipsAndReports_data();
    void clickFlipsAndReports();
    void linkInLabelReportsWithoutChange();
    void radioStaysSelectedUntilDeselected();
    void buttonGroupKeepsOneSelected();
    void checkBoxGroup_data();
    void checkBoxGroup();
    void iconButtonRelease_data();
    void iconButtonRelease();
    void iconButtonHover();
    void labelReportsLeftPress();
    void doubleStateButtonsShareCachedPictures();
    void doubleStateButtonFindsLateFile();

private:
    QTemporaryDir m_dir;
};

void tst_ChoiceWidgets::init()
{
    QPixmapCache::clear();
}

void tst_ChoiceWidgets::clickFlipsAndReports_data()
{
    QTest::addColumn<bool>("toggleButton");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("check box") << false << true;
    QTest::newRow("toggle button") << true << true;
    QTest::newRow("disabled check box") << false << false;
}

// A click on the picture flips the state and reports it (stateChanged, then selected or
// unselected); setChecked by code is silent, and a disabled widget ignores clicks.
void tst_ChoiceWidgets::clickFlipsAndReports()
{
    QFETCH(bool, toggleButton);
    QFETCH(bool, enabled);
    std::unique_ptr<QWidget> widget;
    std::function<void(bool)> setChecked;
    if (toggleButton) {
        auto *toggle = new ToggleButton(kIconSize, true);
        setChecked = [toggle](bool checked) { toggle->setChecked(checked); };
        widget.reset(toggle);
    } else {
        auto *box = new CheckBox;
        setChecked = [box](bool checked) { box->setChecked(checked); };
        widget.reset(box);
    }
    widget->setEnabled(enabled);
    QSignalSpy changed(widget.get(), SIGNAL(stateChanged(bool)));
    QSignalSpy selected(widget.get(), SIGNAL(selected()));
    QSignalSpy unselected(widget.get(), SIGNAL(unselected()));

    clickPicture(widget.get());
    clickPicture(widget.get());
    setChecked(true);
    if (!enabled) {
        QCOMPARE(changed.count(), 0);
        return;
    }
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    QCOMPARE(changed.at(1).at(0).toBool(), false);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(unselected.count(), 1);
}

// A link in the check box's label arrives as linkClicked with its target and leaves the
// box as it was.
void tst_ChoiceWidgets::linkInLabelReportsWithoutChange()
{
    CheckBox box;
    box.setText(QStringLiteral("<a href=\"kelvani://terms\">terms and conditions</a>"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *label = box.findChild<QLabel *>();
    QVERIFY(label);
    QSignalSpy links(&box, &CheckBox::linkClicked);
    QSignalSpy changed(&box, &CheckBox::stateChanged);

    const QPoint onLink(4, label->height() / 2);
    QTest::mousePress(label, Qt::LeftButton, {}, onLink);
    QTest::mouseRelease(label, Qt::LeftButton, {}, onLink);
    QCOMPARE(links.count(), 1);
    QCOMPARE(links.first().first().toString(), QStringLiteral("kelvani://terms"));
    QCOMPARE(changed.count(), 0);
    QVERIFY(!box.isChecked());
}

// A click selects the radio button and reports clicked and toggled(true) each time, even
// when it is already selected; only deselect() clears it, reporting toggled(false). The
// label's style state follows, so the style sheet can mark the choice.
void tst_ChoiceWidgets::radioStaysSelectedUntilDeselected()
{
    RadioButton radio(nullptr, kIconSize);
    auto *label = radio.findChild<DoubleStateLabel *>();
    QVERIFY(label);
    QCOMPARE(label->state(), QStringLiteral("Normal"));
    QSignalSpy clicked(&radio, &RadioButton::clicked);
    QSignalSpy toggled(&radio, &RadioButton::toggled);

    clickPicture(&radio);
    clickPicture(&radio);
    QVERIFY(radio.isChecked());
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(toggled.count(), 2);
    QCOMPARE(toggled.at(1).at(0).toBool(), true);
    QCOMPARE(label->state(), QStringLiteral("Selected"));

    radio.deselect();
    QVERIFY(!radio.isChecked());
    QCOMPARE(toggled.last().at(0).toBool(), false);
    QCOMPARE(label->state(), QStringLiteral("Normal"));

    radio.setChecked(true);
    radio.setEnabled(false);
    radio.deselect();
    clickPicture(&radio);
    QCOMPARE(clicked.count(), 2);
    QVERIFY(!radio.isChecked());
}

// In a group a click on one radio button deselects every other; a button deleted
// elsewhere just leaves the group.
void tst_ChoiceWidgets::buttonGroupKeepsOneSelected()
{
    QWidget page;
    ButtonGroup group;
    QList<RadioButton *> radios;
    for (int i = 0; i < 3; ++i) {
        radios.append(new RadioButton(&page, kIconSize));
        group.addButton(radios.last());
    }
    clickPicture(radios.at(0));
    delete radios.takeAt(1);
    clickPicture(radios.at(1));
    QVERIFY(!radios.at(0)->isChecked());
    QVERIFY(radios.at(1)->isChecked());
}

void tst_ChoiceWidgets::checkBoxGroup_data()
{
    QTest::addColumn<bool>("exclusive");
    QTest::newRow("exclusive") << true;
    QTest::newRow("not exclusive") << false;
}

// An exclusive group unchecks every other box when one is selected; a plain group leaves
// them alone. A box deleted elsewhere just leaves the group.
void tst_ChoiceWidgets::checkBoxGroup()
{
    QFETCH(bool, exclusive);
    CheckBoxGroup group(exclusive);
    QList<CheckBox *> boxes;
    for (int i = 0; i < 4; ++i) {
        boxes.append(new CheckBox(&group));
        group.addItem(boxes.last());
    }
    delete boxes.takeAt(1);
    clickPicture(boxes.at(0));
    clickPicture(boxes.at(2));
    QCOMPARE(boxes.at(0)->isChecked(), !exclusive);
    QVERIFY(!boxes.at(1)->isChecked());
    QVERIFY(boxes.at(2)->isChecked());
}

void tst_ChoiceWidgets::iconButtonRelease_data()
{
    QTest::addColumn<int>("mouseButton");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("clicks");
    QTest::newRow("left inside") << int(Qt::LeftButton) << QPoint(10, 10) << true;
    QTest::newRow("right inside") << int(Qt::RightButton) << QPoint(10, 10) << true;
    QTest::newRow("on the far corner") << int(Qt::LeftButton) << QPoint(30, 30) << true;
    QTest::newRow("dragged out") << int(Qt::LeftButton) << QPoint(31, 10) << false;
}

// A release over the icon button, edges included, is a click whatever the mouse button; a
// release after dragging out is not.
void tst_ChoiceWidgets::iconButtonRelease()
{
    QFETCH(int, mouseButton);
    QFETCH(QPoint, at);
    QFETCH(bool, clicks);
    IconButton button(QSize(30, 30));
    QSignalSpy clicked(&button, &IconButton::clicked);
    QTest::mousePress(&button, Qt::MouseButton(mouseButton), {}, QPoint(10, 10));
    QTest::mouseRelease(&button, Qt::MouseButton(mouseButton), {}, at);
    QCOMPARE(clicked.count(), clicks ? 1 : 0);
}

// On hover the picture gets a grey disc with the hover picture at half size in its middle;
// leaving shows the picture again. Without a hover picture only the cursor changes.
void tst_ChoiceWidgets::iconButtonHover()
{
    const QColor blue(0, 0, 255);
    const QColor red(255, 0, 0);
    IconButton button(QSize(40, 40));
    button.setPixmap(solid(QSize(40, 40), blue));
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &enter);
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(button.pixmap(Qt::ReturnByValue).toImage().pixelColor(20, 20), blue);
    QCoreApplication::sendEvent(&button, &leave);

    button.setHoverPixmap(solid(QSize(64, 64), red));
    QCoreApplication::sendEvent(&button, &enter);
    const QImage hovered = button.pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(hovered.pixelColor(20, 20), red);
    const QColor disc = hovered.pixelColor(20, 5);
    QVERIFY2(qAbs(disc.red() - 125) <= 2 && qAbs(disc.blue() - 180) <= 2, qPrintable(disc.name()));
    QCOMPARE(hovered.pixelColor(1, 1), blue);

    QCoreApplication::sendEvent(&button, &leave);
    QCOMPARE(button.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(button.pixmap(Qt::ReturnByValue).toImage().pixelColor(20, 20), blue);
}

// The clickable label reports a left press only.
void tst_ChoiceWidgets::labelReportsLeftPress()
{
    Label label(QStringLiteral("member"));
    QSignalSpy clicked(&label, &Label::clicked);
    QTest::mousePress(&label, Qt::RightButton);
    QCOMPARE(clicked.count(), 0);
    QTest::mousePress(&label, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

// Like buttons with the same keys share one cached picture per state, scaled to the size
// of the first; a left release flips the state and reports it, other buttons do nothing,
// and setState is silent.
void tst_ChoiceWidgets::doubleStateButtonsShareCachedPictures()
{
    const QString checked = m_dir.filePath(QStringLiteral("fill.png"));
    const QString unchecked = m_dir.filePath(QStringLiteral("outline.png"));
    QVERIFY(solid(QSize(64, 64), Qt::red).save(checked));
    QVERIFY(solid(QSize(64, 64), Qt::blue).save(unchecked));
    DoubleStateButton first;
    DoubleStateButton second;
    first.setImages(QStringLiteral("likeOn"), checked, QStringLiteral("likeOff"), unchecked, QSize(20, 20));
    second.setImages(QStringLiteral("likeOn"), checked, QStringLiteral("likeOff"), unchecked, QSize(30, 30));
    QSignalSpy clicked(&second, &DoubleStateButton::clicked);
    first.setState(false);
    second.setState(false);
    QCOMPARE(second.pixmap(Qt::ReturnByValue).cacheKey(), first.pixmap(Qt::ReturnByValue).cacheKey());
    QCOMPARE(second.pixmap(Qt::ReturnByValue).size(), QSize(20, 20));

    QTest::mouseRelease(&second, Qt::RightButton);
    QVERIFY(!second.state());
    QTest::mouseRelease(&second, Qt::LeftButton);
    QVERIFY(second.state());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toBool(), true);
    first.setState(true);
    QCOMPARE(second.pixmap(Qt::ReturnByValue).cacheKey(), first.pixmap(Qt::ReturnByValue).cacheKey());
    second.setState(true);
    QCOMPARE(clicked.count(), 1);
}

// A missing picture leaves the state empty and caches nothing, so a file that appears
// later shows at the next change of state.
void tst_ChoiceWidgets::doubleStateButtonFindsLateFile()
{
    const QString late = m_dir.filePath(QStringLiteral("late.png"));
    DoubleStateButton button;
    button.setImages(QStringLiteral("lateOn"), late, QStringLiteral("lateOff"), late, QSize(20, 20));
    button.setState(true);
    QVERIFY(button.pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(solid(QSize(64, 64), Qt::red).save(late));
    button.setState(true);
    QCOMPARE(button.pixmap(Qt::ReturnByValue).toImage().pixelColor(10, 10), QColor(Qt::red));
}

QTEST_MAIN(tst_ChoiceWidgets)
#include "tst_choicewidgets.moc"
