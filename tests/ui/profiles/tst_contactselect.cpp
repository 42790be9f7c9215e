#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "profiles/ContactSelect.h"
#include "profiles/IContact.h"
#include "profiles/SelectedContact.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

const QString kMe = QStringLiteral("989120000000");

Contact makeContact(const QString &id, const QString &first, const QString &last = QString(),
                    const QString &nickname = QString())
{
    Contact contact(id, id, first, last);
    contact.setNickname(nickname);
    contact.setIsMyContact(true);
    return contact;
}

QHash<QString, Contact> contactHash(const QList<Contact> &contacts)
{
    QHash<QString, Contact> hash;
    for (const Contact &c : contacts)
        hash.insert(c.memberID(), c);
    return hash;
}

QStringList names(const QList<IContact *> &rows)
{
    QStringList result;
    for (IContact *row : rows)
        result.append(row->name());
    return result;
}

QStringList chipIds(ContactSelect *picker)
{
    QStringList result;
    for (SelectedContact *chip : picker->chips())
        result.append(chip->id());
    return result;
}

void press(ContactSelect *picker, Qt::Key key)
{
    QTest::keyClick(picker->searchField(), key);
}

} // namespace

class tst_ContactSelect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listLeavesOutUserAndSortsByName();
    void newRowGoesBeforeItsEqual();
    void secondListReplacesRows();
    void updateRefreshesAndAddsRows();
    void searchMatchesFieldsIgnoringCase_data();
    void searchMatchesFieldsIgnoringCase();
    void counterShowsChosenCount_data();
    void counterShowsChosenCount();
    void chipNamesElided_data();
    void chipNamesElided();
    void keysMoveFocusAndChoose();
    void backspaceUnchoosesLastChip();
    void chipClickUnchooses();
    void hidingResets();
    void searchFieldSpansTheBoxOnAGroundOfItsOwn();
    void chipsStartOnTheReadingSide_data();
    void chipsStartOnTheReadingSide();

private:
    ContactSelect *m_picker = nullptr;
};

void tst_ContactSelect::initTestCase()
{
    Globals::setUserName(kMe);
}

void tst_ContactSelect::init()
{
    ContactSelect::setContacts(contactHash({
        makeContact(kMe, "Me"),
        makeContact("111", "Bob", "Stone", "bobby"),
        makeContact("222", "alice", "Green"),
        makeContact("333", "Carl", "Zed", "cz"),
        makeContact("444", "Dana", "Ray"),
    }));
    m_picker = ContactSelect::instance();
    m_picker->resize(400, 600);
    m_picker->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_picker));
}

void tst_ContactSelect::cleanup()
{
    ContactSelect::deleteInstance();
    m_picker = nullptr;
}

// The user is never a row even when the hash holds him; rows stand in case-blind name order.
void tst_ContactSelect::listLeavesOutUserAndSortsByName()
{
    QCOMPARE(m_picker->rowCount(), 4);
    QVERIFY(!m_picker->row(kMe));
    QCOMPARE(names(m_picker->visibleRows()),
             QStringList({"alice Green", "Bob Stone", "Carl Zed", "Dana Ray"}));
}

// A new row whose lower-cased name equals a listed one's goes before it: "bob" before "Bob".
void tst_ContactSelect::newRowGoesBeforeItsEqual()
{
    ContactSelect::setContacts(contactHash({makeContact("1", "Bob")}));
    ContactSelect::updateContacts(contactHash({makeContact("2", "bob"), makeContact("3", "Ann")}));
    QCOMPARE(names(m_picker->visibleRows()), QStringList({"Ann", "bob", "Bob"}));
}

// A second contact list replaces the rows instead of doubling them, and drops the choice
// made over the old rows.
void tst_ContactSelect::secondListReplacesRows()
{
    m_picker->row("111")->toggle();
    ContactSelect::setContacts(contactHash({makeContact("111", "Bob"), makeContact("555", "Eve")}));
    QCOMPARE(m_picker->rowCount(), 2);
    QCOMPARE(names(m_picker->visibleRows()), QStringList({"Bob", "Eve"}));
    QVERIFY(ContactSelect::selectedContacts().isEmpty());
    QVERIFY(m_picker->chips().isEmpty());
}

// Fresh data refreshes a known row; an unknown contact gets a row of its own at its place,
// and the search finds it.
void tst_ContactSelect::updateRefreshesAndAddsRows()
{
    Contact bob = makeContact("111", "Robert", "Stone");
    bob.setProfile([&] {
        Profile p = bob.profile();
        p.setLastActivityTime(QDateTime::currentDateTime().addSecs(-7200));
        return p;
    }());
    ContactSelect::updateContacts(contactHash({bob, makeContact("666", "Beth"), makeContact(kMe, "Me")}));
    QCOMPARE(m_picker->rowCount(), 5);
    QCOMPARE(m_picker->row("111")->name(), QStringLiteral("Robert Stone"));
    QVERIFY(!m_picker->row("111")->lastSeenLabel()->isHidden());
    QVERIFY(m_picker->row("222")->lastSeenLabel()->isHidden());
    QCOMPARE(names(m_picker->visibleRows()),
             QStringList({"alice Green", "Beth", "Carl Zed", "Dana Ray", "Robert Stone"}));
    m_picker->searchField()->setText(QStringLiteral("BETH"));
    QCOMPARE(names(m_picker->visibleRows()), QStringList({"Beth"}));
}

// The search looks in first name, last name, nickname and member id, ignoring case; an
// empty text shows every row; Persian digits do not find Latin ones.
void tst_ContactSelect::searchMatchesFieldsIgnoringCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("empty") << "" << QStringList({"222", "111", "333", "444"});
    QTest::newRow("first name caps") << "ALI" << QStringList({"222"});
    QTest::newRow("last name") << "ray" << QStringList({"444"});
    QTest::newRow("nickname") << "Bobby" << QStringList({"111"});
    QTest::newRow("member id digits") << "33" << QStringList({"333"});
    QTest::newRow("persian digits") << QString::fromUtf8("۳۳") << QStringList();
    QTest::newRow("nothing") << "xyz" << QStringList();
}

void tst_ContactSelect::searchMatchesFieldsIgnoringCase()
{
    QFETCH(QString, text);
    QFETCH(QStringList, ids);
    m_picker->searchField()->setText(QStringLiteral("zzz"));
    m_picker->searchField()->setText(text);
    QStringList shown;
    for (IContact *row : m_picker->visibleRows()) {
        QVERIFY(row->isVisible());
        shown.append(row->id());
    }
    QCOMPARE(shown, ids);
    QCOMPARE(m_picker->row("444")->isVisible(), ids.contains("444"));
    // A search that finds nobody says so; before, the list stood empty.
    QCOMPARE(m_picker->notFoundLabel()->isVisible(), !text.isEmpty() && ids.isEmpty());
}

// The counter shows chosen / 50, goes past 50 without stopping, and is empty for none
// (also after un-choosing the only one).
void tst_ContactSelect::counterShowsChosenCount_data()
{
    QTest::addColumn<int>("choose");
    QTest::addColumn<int>("unchoose");
    QTest::addColumn<QString>("counter");
    QTest::newRow("three") << 3 << 0 << "(3/50)";
    QTest::newRow("fifty-one") << 51 << 0 << "(51/50)";
    QTest::newRow("one then none") << 1 << 1 << "";
    QTest::newRow("three less one") << 3 << 1 << "(2/50)";
}

void tst_ContactSelect::counterShowsChosenCount()
{
    QFETCH(int, choose);
    QFETCH(int, unchoose);
    QFETCH(QString, counter);
    QList<Contact> many;
    for (int i = 0; i < choose; ++i)
        many.append(makeContact(QString::number(1000 + i), QStringLiteral("User %1").arg(i)));
    ContactSelect::setContacts(contactHash(many));
    for (int i = 0; i < choose; ++i)
        m_picker->row(QString::number(1000 + i))->toggle();
    for (int i = 0; i < unchoose; ++i)
        m_picker->row(QString::number(1000 + i))->toggle();
    QCOMPARE(m_picker->counterLabel()->text(), counter);
    QCOMPARE(ContactSelect::selectedContacts().size(), choose - unchoose);
    QCOMPARE(m_picker->chips().size(), choose - unchoose);
}

// A chip shows a wide name as its first 9 characters and "...", a narrow one whole.
void tst_ContactSelect::chipNamesElided_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("long") << "Alexandra Montgomery" << "Alexandra...";
    QTest::newRow("short") << "Al" << "Al";
}

void tst_ContactSelect::chipNamesElided()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    ContactSelect::setContacts(contactHash({makeContact("1", name)}));
    m_picker->row("1")->toggle();
    QCOMPARE(m_picker->chips().first()->name(), shown);
}

// Down from nothing focuses the first row, Down on the last and Up on the first stay, Up
// moves back, Return chooses the focused row and clears the search.
void tst_ContactSelect::keysMoveFocusAndChoose()
{
    const QList<IContact *> rows = m_picker->visibleRows();
    press(m_picker, Qt::Key_Up);
    QVERIFY(!m_picker->focusedRow());
    press(m_picker, Qt::Key_Down);
    QCOMPARE(m_picker->focusedRow(), rows.at(0));
    QCOMPARE(rows.at(0)->state(), QStringLiteral("IContactHover"));
    press(m_picker, Qt::Key_Up);
    QCOMPARE(m_picker->focusedRow(), rows.at(0));
    for (int i = 0; i < 5; ++i)
        press(m_picker, Qt::Key_Down);
    QCOMPARE(m_picker->focusedRow(), rows.at(3));
    QCOMPARE(rows.at(0)->state(), QStringLiteral("IContactNoHover"));
    press(m_picker, Qt::Key_Up);
    QCOMPARE(m_picker->focusedRow(), rows.at(2));
    QTest::keyClicks(m_picker->searchField(), QStringLiteral("c"));
    press(m_picker, Qt::Key_Return);
    QCOMPARE(ContactSelect::selectedContacts(), QList<QString>({"333"}));
    QVERIFY(rows.at(2)->isSelected());
    QVERIFY(m_picker->searchField()->text().isEmpty());
    QCOMPARE(m_picker->visibleRows().size(), 4);
}

// Backspace on an empty search un-chooses the last chip and unticks its row; with text, or
// with no chip, it chooses nothing away.
void tst_ContactSelect::backspaceUnchoosesLastChip()
{
    press(m_picker, Qt::Key_Backspace);
    QVERIFY(ContactSelect::selectedContacts().isEmpty());
    m_picker->row("111")->toggle();
    m_picker->row("444")->toggle();
    QTest::keyClicks(m_picker->searchField(), QStringLiteral("d"));
    press(m_picker, Qt::Key_Backspace);
    QCOMPARE(ContactSelect::selectedContacts().size(), 2);
    press(m_picker, Qt::Key_Backspace);
    QCOMPARE(ContactSelect::selectedContacts(), QList<QString>({"111"}));
    QCOMPARE(chipIds(m_picker), QStringList({"111"}));
    QVERIFY(!m_picker->row("444")->isSelected());
    QCOMPARE(m_picker->counterLabel()->text(), QStringLiteral("(1/50)"));
}

// A click on a chip un-chooses its contact and unticks the row.
void tst_ContactSelect::chipClickUnchooses()
{
    m_picker->row("222")->toggle();
    m_picker->row("333")->toggle();
    QTest::qWait(0);
    SelectedContact *chip = m_picker->chips().first();
    QTest::mouseClick(chip, Qt::LeftButton);
    QCOMPARE(ContactSelect::selectedContacts(), QList<QString>({"333"}));
    QVERIFY(!m_picker->row("222")->isSelected());
    QVERIFY(m_picker->row("333")->isSelected());
}

// Hiding leaves no chip, no chosen id, an empty counter and search, and every row shown.
void tst_ContactSelect::hidingResets()
{
    m_picker->row("111")->toggle();
    m_picker->row("222")->toggle();
    m_picker->searchField()->setText(QStringLiteral("dan"));
    m_picker->hide();
    QVERIFY(ContactSelect::selectedContacts().isEmpty());
    QVERIFY(m_picker->chips().isEmpty());
    QVERIFY(m_picker->counterLabel()->text().isEmpty());
    QVERIFY(m_picker->searchField()->text().isEmpty());
    QCOMPARE(m_picker->visibleRows().size(), 4);
    QVERIFY(!m_picker->row("111")->isSelected());
    QVERIFY(!m_picker->focusedRow());
    m_picker->show();
    QVERIFY(m_picker->row("111")->isVisible());
}

// The search field is a field one sees: the whole width of the chip box, on a line of its
// own under the chips, on the search ground; before, it was a word wide after the last
// chip, white on white.
void tst_ContactSelect::searchFieldSpansTheBoxOnAGroundOfItsOwn()
{
    m_picker->setStyleSheet(ThemeHandler::instance()->styleSheet());
    m_picker->iContactSelect(QStringLiteral("111"));
    QLineEdit *field = m_picker->searchField();
    QWidget *box = field->parentWidget();
    QTRY_VERIFY(field->isVisible());
    // The width the flow leaves a line (its insets are 7 px a side), and never past the box.
    QVERIFY2(field->width() >= box->width() - 16,
             qPrintable(QStringLiteral("field %1 wide in a box of %2").arg(field->width()).arg(box->width())));
    // The flow slides its items to their places.
    const SelectedContact *chip = m_picker->chips().first();
    QTRY_VERIFY2(field->geometry().top() >= chip->geometry().bottom(),
                 qPrintable(QStringLiteral("field at %1, chip to %2")
                                .arg(field->geometry().top())
                                .arg(chip->geometry().bottom())));
    QVERIFY2(field->x() >= 0 && field->geometry().right() < box->width(),
             qPrintable(QStringLiteral("field from %1 to %2").arg(field->x()).arg(field->geometry().right())));
    const QImage shot = m_picker->grab().toImage();
    const QColor ground = shot.pixelColor(field->mapTo(m_picker, QPoint(field->width() / 2, 2)));
    const QColor page = shot.pixelColor(box->mapTo(m_picker, QPoint(box->width() / 2, 0)));
    QVERIFY2(ground != page, qPrintable(ground.name()));
}

void tst_ContactSelect::chipsStartOnTheReadingSide_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << LanguageManager::kEnglishWord;
    QTest::newRow("Persian") << LanguageManager::kDefaultWord;
}

// The chosen contacts' chips line up from where a line of the interface's language starts:
// the left edge in English, the right one in Persian, the second after the first; before,
// they stood on the right in English too.
void tst_ContactSelect::chipsStartOnTheReadingSide()
{
    QFETCH(QString, language);
    const bool rightToLeft = language != LanguageManager::kEnglishWord;
    ContactSelect::deleteInstance();
    Globals::mainSettingsInstance()->setLanguage(language);
    LanguageManager::instance()->initLanguage();
    init();
    m_picker->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    m_picker->iContactSelect(QStringLiteral("111"));
    m_picker->iContactSelect(QStringLiteral("222"));
    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kEnglishWord);
    LanguageManager::instance()->initLanguage();
    const QList<SelectedContact *> chips = m_picker->chips();
    QCOMPARE(chips.size(), 2);
    QWidget *board = chips.first()->parentWidget();
    const int side = 20;
    // The flow slides its items to their places: both conditions hold once they are there.
    const auto placed = [&] {
        const QRect first = chips.first()->geometry();
        const QRect second = chips.last()->geometry();
        return rightToLeft ? first.right() >= board->width() - side && second.right() < first.x()
                           : first.x() <= side && second.x() > first.right();
    };
    QTRY_VERIFY2(placed(), qPrintable(QStringLiteral("first chip from %1 to %2, second from %3, in %4")
                                          .arg(chips.first()->x())
                                          .arg(chips.first()->geometry().right())
                                          .arg(chips.last()->x())
                                          .arg(board->width())));
}

QTEST_MAIN(tst_ContactSelect)
#include "tst_contactselect.moc"
