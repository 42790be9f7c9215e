#include "ComposerTestSupport.h"

#include "composer/EmojiButton.h"
#include "composer/EmojiButtonsPanel.h"
#include "composer/EmojiWidget.h"
#include "kit/LanguageManager.h"
#include "runtime/DataBase.h"
#include "text/EmojiEntry.h"
#include "text/EmojiManager.h"

#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kDatabaseName = QStringLiteral("emojiDataBase");
const QString kRecentsKey = QStringLiteral("recents");

// The picker texts of the first `count` emojis of the people section.
QStringList peopleTexts(int count)
{
    QStringList texts;
    const auto entries = EmojiManager::instance()->categories(EmojiManager::People);
    for (int i = 0; i < count && i < entries.size(); ++i)
        texts << entries.at(i)->textWithPostfix();
    return texts;
}

// The recent list as stored, read the way another start would; false when nothing is stored.
bool storedRecents(QString &value)
{
    DataBase db;
    db.setDBName(kDatabaseName, true);
    return db.getString(kRecentsKey, value);
}

void storeRecents(const QString &value)
{
    DataBase db;
    db.setDBName(kDatabaseName, true);
    QVERIFY(db.putString(kRecentsKey, value));
}

void removeStore()
{
    DataBase db;
    db.remove(kDatabaseName);
}

// Scrolls the panel's column from its top to its end, a view at a time.
void scrollThrough(EmojiWidget *widget)
{
    auto *area = widget->findChild<QScrollArea *>();
    QVERIFY(area);
    QScrollBar *bar = area->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    for (int value = 0; value < bar->maximum(); value += bar->pageStep())
        bar->setValue(value);
    bar->setValue(bar->maximum());
}

// The emoji texts the visible cells of a grid show, in cell order.
QStringList shownTexts(const EmojiButtonsPanel *panel)
{
    QStringList texts;
    for (int i = 0;; ++i) {
        const EmojiButton *cell = panel->cellAt(i / panel->columns() + 1, i % panel->columns());
        if (!cell)
            return texts;
        if (!cell->isHidden())
            texts << cell->emojiText();
    }
}

} // namespace

// The emoji tab: its grids and the recent list kept across runs in the machine-bound store.
class tst_EmojiPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recentListKeepsThirtyTwoNewestFirst();
    void storedListDropsEmptyParts_data();
    void storedListDropsEmptyParts();
    void recentListSurvivesRestartUntilRemoved();
    void recentGridFollowsListAtRefresh();
    void sectionsFollowLanguage_data();
    void sectionsFollowLanguage();
    void keysReachTheComposer();
    void sectionsInViewShowWhereverItScrolls_data();
    void sectionsInViewShowWhereverItScrolls();
    void cellsAreMadeAsTheirRowsComeIntoView();

private:
    std::unique_ptr<EmojiWidget> makeWidget();
};

void tst_EmojiPanel::initTestCase()
{
    EmojiManager::instance()->initTable();
}

void tst_EmojiPanel::init()
{
    ComposerTestSupport::useLanguage(QStringLiteral("english"));
    removeStore();
}

void tst_EmojiPanel::cleanup()
{
    removeStore();
}

std::unique_ptr<EmojiWidget> tst_EmojiPanel::makeWidget()
{
    return std::make_unique<EmojiWidget>(nullptr);
}

// A click hands the emoji on and puts it first; the list holds each emoji once and at most
// 32, the oldest dropping out, and the store holds exactly what the list holds.
void tst_EmojiPanel::recentListKeepsThirtyTwoNewestFirst()
{
    const QStringList texts = peopleTexts(33);
    QCOMPARE(texts.size(), 33);
    auto widget = makeWidget();
    QSignalSpy tags(widget.get(), &EmojiWidget::addTag);
    for (const QString &text : texts)
        widget->emojiClicked(text);
    QCOMPARE(tags.size(), 33);
    QCOMPARE(tags.last().at(0).toString(), texts.last());

    QStringList expected;
    for (int i = 32; i >= 1; --i)
        expected << texts.at(i);
    QCOMPARE(widget->recentEmojis(), expected);

    // A second click on an emoji in the middle moves it to the front, without a copy.
    widget->emojiClicked(texts.at(10));
    expected.removeAll(texts.at(10));
    expected.prepend(texts.at(10));
    QCOMPARE(widget->recentEmojis(), expected);
    widget.reset();
    QString stored;
    QVERIFY(storedRecents(stored));
    QCOMPARE(stored, expected.join(QLatin1Char(',')));
}

void tst_EmojiPanel::storedListDropsEmptyParts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("loaded");
    QTest::newRow("commas around and doubled") << QStringLiteral(",,x,,") << QStringList{QStringLiteral("x")};
    QTest::newRow("doubled in the middle") << QStringLiteral("a,,b") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("commas only") << QStringLiteral(",,,") << QStringList();
}

// A stored list with empty parts loads without empty entries.
void tst_EmojiPanel::storedListDropsEmptyParts()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, loaded);
    storeRecents(stored);
    auto widget = makeWidget();
    QCOMPARE(widget->recentEmojis(), loaded);
    widget->showPanel();
    QCOMPARE(widget->recentPanel()->isHidden(), loaded.isEmpty());
}

// The list outlives the program in the encrypted store; after removeDB (logout) the store and
// the list in memory are gone, and a later click is taken without touching the closed store.
void tst_EmojiPanel::recentListSurvivesRestartUntilRemoved()
{
    const QStringList texts = peopleTexts(3);
    auto widget = makeWidget();
    for (const QString &text : texts)
        widget->emojiClicked(text);
    widget.reset();

    widget = makeWidget();
    const QStringList newestFirst{texts.at(2), texts.at(1), texts.at(0)};
    QCOMPARE(widget->recentEmojis(), newestFirst);

    const QString folder = DataBase::databasePath(kDatabaseName, true);
    QVERIFY(QDir(folder).exists());
    widget->removeDB();
    QVERIFY(!QDir(folder).exists());
    QVERIFY(widget->recentEmojis().isEmpty());
    widget->refreshRecentPanel();
    QVERIFY(widget->recentPanel()->isHidden());

    QSignalSpy tags(widget.get(), &EmojiWidget::addTag);
    widget->emojiClicked(texts.at(0));
    QCOMPARE(tags.size(), 1);
    QCOMPARE(widget->recentEmojis(), QStringList{texts.at(0)});
    QVERIFY(!QDir(folder).exists());
    widget.reset();

    widget = makeWidget();
    QVERIFY(widget->recentEmojis().isEmpty());
}

// The recent grid is hidden while the list is empty and shows the list at the next refresh
// (the picker's open), not at the click, reusing its cells; a text the table does not know
// leaves its cell as it was, and after the list was forgotten the cells past its end hide.
void tst_EmojiPanel::recentGridFollowsListAtRefresh()
{
    const QStringList texts = peopleTexts(4);
    auto widget = makeWidget();
    EmojiButtonsPanel *recent = widget->recentPanel();
    QVERIFY(recent);
    QVERIFY(recent->isHidden());
    QCOMPARE(recent->title(), QStringLiteral("Recent"));

    for (const QString &text : texts)
        widget->emojiClicked(text);
    QVERIFY(recent->isHidden());
    widget->refreshRecentPanel();
    QVERIFY(!recent->isHidden());
    QCOMPARE(shownTexts(recent), (QStringList{texts.at(3), texts.at(2), texts.at(1), texts.at(0)}));
    EmojiButton *first = recent->cellAt(1, 0);

    // The cells are reused: the first place keeps its object and shows the new front.
    widget->emojiClicked(texts.at(0));
    widget->refreshRecentPanel();
    QCOMPARE(recent->cellAt(1, 0), first);
    QCOMPARE(shownTexts(recent), (QStringList{texts.at(0), texts.at(3), texts.at(2), texts.at(1)}));

    widget->removeDB();
    widget->emojiClicked(QStringLiteral("not an emoji"));
    widget->emojiClicked(texts.at(2));
    widget->refreshRecentPanel();
    QCOMPARE(shownTexts(recent), (QStringList{texts.at(2), texts.at(3)}));
}

void tst_EmojiPanel::sectionsFollowLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("alignment");
    QTest::newRow("english") << QStringLiteral("english") << int(Qt::LeftToRight) << int(Qt::AlignLeft);
    QTest::newRow("persian") << QStringLiteral("default") << int(Qt::RightToLeft) << int(Qt::AlignRight);
}

// Seven section grids follow the recent one once the panel shows, in table order, each with
// its section's emojis; in Persian the grids run right to left and hug the right edge, in
// English the left.
void tst_EmojiPanel::sectionsFollowLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, direction);
    QFETCH(int, alignment);
    ComposerTestSupport::useLanguage(language);
    auto widget = makeWidget();
    // The picker is made with the main window; its sections wait for its first showing.
    QCOMPARE(widget->findChildren<EmojiButtonsPanel *>().size(), 1);
    widget->showPanel();
    // A row's cells are made as it comes into view: the whole column scrolled past makes all.
    scrollThrough(widget.get());
    const QList<EmojiButtonsPanel *> grids = widget->findChildren<EmojiButtonsPanel *>();
    QCOMPARE(grids.size(), 8);
    QCOMPARE(grids.first(), widget->recentPanel());
    QCOMPARE(widget->layoutDirection(), Qt::LayoutDirection(direction));
    const QStringList englishTitles{QStringLiteral("People"),  QStringLiteral("Nature"),
                                    QStringLiteral("Food"),    QStringLiteral("Activities"),
                                    QStringLiteral("Travel"),  QStringLiteral("Objects"),
                                    QStringLiteral("Symbols")};
    int cells = 0;
    for (int section = EmojiManager::People; section < EmojiManager::SectionCount; ++section) {
        const EmojiButtonsPanel *grid = grids.at(section);
        QCOMPARE(grid->layoutDirection(), Qt::LayoutDirection(direction));
        QCOMPARE(int(grid->layout()->alignment()), alignment);
        if (language == QLatin1String("english"))
            QCOMPARE(grid->title(), englishTitles.at(section - 1));
        const auto entries = EmojiManager::instance()->categories(section);
        QCOMPARE(shownTexts(grid).size(), entries.size());
        QCOMPARE(shownTexts(grid).last(), entries.last()->textWithPostfix());
        cells += entries.size();
    }
    QVERIFY2(cells > 1500, qPrintable(QString::number(cells)));
}

// Keys typed while the panel has the focus go on to the composer and nowhere else.
void tst_EmojiPanel::keysReachTheComposer()
{
    auto widget = makeWidget();
    QList<QKeyEvent *> keys;
    connect(widget.get(), &EmojiWidget::keyPressed, this, [&keys](QKeyEvent *e) { keys << e; });
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(widget.get(), &key);
    QCOMPARE(keys, QList<QKeyEvent *>{&key});
}

void tst_EmojiPanel::sectionsInViewShowWhereverItScrolls_data()
{
    QTest::addColumn<int>("recents");
    QTest::addColumn<double>("position");   // share of the scroll range
    for (const int recents : {0, EmojiWidget::kMaxRecents}) {
        for (const double position : {0.0, 0.37, 0.5, 1.0})
            QTest::addRow("%d recents at %.2f", recents, position) << recents << position;
    }
}

// Sections out of sight may be left hidden, but wherever the column is scrolled, and
// whatever the recent grid holds, every section the view reaches is shown, and the column
// keeps the room of all of them.
void tst_EmojiPanel::sectionsInViewShowWhereverItScrolls()
{
    QFETCH(int, recents);
    QFETCH(double, position);
    auto widget = makeWidget();
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    for (const QString &text : peopleTexts(recents))
        widget->emojiClicked(text);
    widget->refreshRecentPanel();
    auto *area = widget->findChild<QScrollArea *>();
    QVERIFY(area);
    QScrollBar *bar = area->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(int(bar->maximum() * position));
    QWidget *column = area->widget();
    const QRect view(QPoint(0, bar->value()), area->viewport()->size());
    int height = 0;
    int inView = 0;
    for (const EmojiButtonsPanel *grid : column->findChildren<EmojiButtonsPanel *>()) {
        if (grid == widget->recentPanel() && grid->isHidden())
            continue;
        height += grid->height();
        if (grid->geometry().intersects(view)) {
            ++inView;
            QVERIFY2(grid->isVisible(), qPrintable(grid->title()));
        }
    }
    QVERIFY(inView > 0);
    QCOMPARE(column->height(), height);
}

// The first showing makes only the cells of the rows in view, which is what a first click
// on the emoji button waits for; the rest come as the column scrolls to them, each once.
void tst_EmojiPanel::cellsAreMadeAsTheirRowsComeIntoView()
{
    auto widget = makeWidget();
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    widget->refreshRecentPanel();
    int total = 0;
    for (int section = EmojiManager::People; section < EmojiManager::SectionCount; ++section)
        total += EmojiManager::instance()->categories(section).size();
    QVERIFY(widget->findChildren<EmojiButton *>().size() < total);
    const QList<EmojiButtonsPanel *> grids = widget->findChildren<EmojiButtonsPanel *>();
    EmojiButtonsPanel *people = grids.at(EmojiManager::People);
    EmojiButtonsPanel *symbols = grids.at(EmojiManager::Symbols);
    EmojiButton *topCell = people->cellAt(1, 0);
    QVERIFY(topCell);
    QVERIFY(!symbols->cellAt(1, 0));

    scrollThrough(widget.get());
    QCOMPARE(widget->findChildren<EmojiButton *>().size(), total);
    QVERIFY(symbols->cellAt(1, 0));
    auto *area = widget->findChild<QScrollArea *>();
    area->verticalScrollBar()->setValue(0);
    QCOMPARE(people->cellAt(1, 0), topCell);
    QCOMPARE(widget->findChildren<EmojiButton *>().size(), total);
}

QTEST_MAIN(tst_EmojiPanel)
#include "tst_emojipanel.moc"
