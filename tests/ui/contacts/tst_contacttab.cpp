#include "contacts/ContactTab.h"
#include "contacts/ContactWidget.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/conversation/ConversationType.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// A contact of the address book, shown by its first name.
Contact person(const QString &id, const QString &name, const QString &number = QString())
{
    Contact contact(id, number.isEmpty() ? QStringLiteral("98912") + id : number, name, QString());
    contact.setIsMyContact(true);
    return contact;
}

// n contacts "Contact 000" .. with ids "m000" .., numbers +98912 and the id's digits.
QHash<QString, Contact> numbered(int n)
{
    QHash<QString, Contact> contacts;
    for (int i = 0; i < n; ++i) {
        const QString digits = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        contacts.insert(QStringLiteral("m") + digits, person(QStringLiteral("m") + digits,
                                                             QStringLiteral("Contact ") + digits,
                                                             QStringLiteral("98912000") + digits));
    }
    return contacts;
}

// The names of the entries; with shownOnly, of those the list shows (in view or scrolled to).
QStringList names(const QList<ContactWidget *> &entries, bool shownOnly = false)
{
    QStringList shown;
    for (const ContactWidget *entry : entries) {
        if (!shownOnly || ContactTab::instance()->isShown(entry))
            shown << entry->contact().displayName();
    }
    return shown;
}

} // namespace

class tst_ContactTab : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsLazily_data();
    void loadsLazily();
    void growingViewLoadsHeldContacts();
    void ordersByLowerCasedCodePoints_data();
    void ordersByLowerCasedCodePoints();
    void renameMovesEntryBothWays();
    void unchangedAnswerKeepsRecord();
    void secondListMergesIntoShown();
    void searchFiltersEveryContact_data();
    void searchFiltersEveryContact();
    void clearingSearchShowsEveryEntry();
    void emptySearchLoadsNothing();
    void entryAddedDuringSearchIsVisible();
    void removedHeldContactStaysGone();
    void muteReachesShownAndHeld();
    void clicksReportContact_data();
    void clicksReportContact();
    void removingClickedEntryIsSafe();
    void outsideTextShownAsTyped();

private:
    ContactTab *tab() const { return ContactTab::instance(); }
    // The window the list lies in, as the contacts popup holds it.
    void showIn(int height);
    void scrollToBottom();

    std::unique_ptr<QWidget> m_window;
};

void tst_ContactTab::init()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tab());
}

void tst_ContactTab::cleanup()
{
    // The list goes with its host; the next test gets a new one.
    m_window.reset();
}

void tst_ContactTab::showIn(int height)
{
    m_window->resize(360, height);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_ContactTab::scrollToBottom()
{
    QScrollBar *bar = tab()->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void tst_ContactTab::loadsLazily_data()
{
    QTest::addColumn<int>("contacts");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<int>>("counts");
    QTest::newRow("31: the 31st on scrolling") << 31 << 600 << QList<int>{30, 31};
    QTest::newRow("100: 15 more per scroll, the last 10 at the fifth")
        << 100 << 600 << QList<int>{30, 45, 60, 75, 90, 100, 100};
    // 30 entries of 60 pixels already overfill 1,200 pixels.
    QTest::newRow("40 in 1,200 pixels: the last 10 on scrolling") << 40 << 1200 << QList<int>{30, 40};
    QTest::newRow("40 in 2,000 pixels: all, since 30 do not fill it") << 40 << 2000 << QList<int>{40};
    QTest::newRow("100 in 2,000 pixels: batches until it can scroll") << 100 << 2000 << QList<int>{45, 60};
}

// A list answer makes 30 entries and holds the rest; each scroll to the bottom adds 15, and
// batches keep coming while the entries do not fill the view (no scroll would ever come).
void tst_ContactTab::loadsLazily()
{
    QFETCH(int, contacts);
    QFETCH(int, height);
    QFETCH(QList<int>, counts);
    showIn(height);
    tab()->setContactList(numbered(contacts));
    for (int i = 0; i < counts.size(); ++i) {
        if (i > 0)
            scrollToBottom();
        QCOMPARE(tab()->entries().size(), counts.at(i));
        QCOMPARE(tab()->heldCount(), contacts - counts.at(i));
    }
    // The entries in view show their children, laid out inside them.
    for (ContactWidget *entry : tab()->entries()) {
        if (!entry->isVisible())
            continue;
        QVERIFY(entry->isBuilt());
        for (QWidget *child : {static_cast<QWidget *>(entry->avatar()), static_cast<QWidget *>(entry->nameArea()),
                               static_cast<QWidget *>(entry->numberLabel())}) {
            QVERIFY(child->isVisible());
            QVERIFY(!child->geometry().isEmpty());
            QVERIFY(entry->rect().contains(child->geometry()));
        }
    }
    // Held contacts come in name order after the shown ones.
    QStringList expected;
    for (int i = 0; i < counts.last(); ++i)
        expected << QStringLiteral("Contact %1").arg(i, 3, 10, QLatin1Char('0'));
    QCOMPARE(names(tab()->entries()), expected);
}

// A window that grows so the entries no longer fill it loads held contacts at once.
void tst_ContactTab::growingViewLoadsHeldContacts()
{
    showIn(600);
    tab()->setContactList(numbered(100));
    QCOMPARE(tab()->entries().size(), 30);
    m_window->resize(360, 2000);
    QTRY_COMPARE(tab()->entries().size(), 45);
    QVERIFY(tab()->verticalScrollBar()->maximum() > 0);
}

void tst_ContactTab::ordersByLowerCasedCodePoints_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("case folds, then letters")
        << QStringList{"beta", "Alpha", "alpha"} << QStringList{"alpha", "alpha", "beta"};
    // Code points decide: peh (U+067E) comes after waw (U+0648), unlike in the alphabet.
    QTest::newRow("Persian by code point") << QStringList{QStringLiteral("\u067e\u0627\u0631\u0633\u0627"),
                                                          QStringLiteral("\u0648\u062d\u06cc\u062f")}
                                           << QStringList{QStringLiteral("\u0648\u062d\u06cc\u062f"),
                                                          QStringLiteral("\u067e\u0627\u0631\u0633\u0627")};
    QTest::newRow("digits and Latin before Arabic script")
        << QStringList{QStringLiteral("\u0639\u0644\u06cc"), "zed", "007"}
        << QStringList{"007", "zed", QStringLiteral("\u0639\u0644\u06cc")};
}

// Entries appear from top to bottom in the order of their lower-cased names, compared code
// point by code point, whether they came in one list or one by one.
void tst_ContactTab::ordersByLowerCasedCodePoints()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, keys);
    showIn(600);
    for (const bool oneByOne : {false, true}) {
        if (oneByOne) {
            m_window.reset();
            init();
            showIn(600);
        }
        QHash<QString, Contact> contacts;
        for (int i = 0; i < given.size(); ++i)
            contacts.insert(QString::number(i), person(QString::number(i), given.at(i)));
        if (oneByOne) {
            for (int i = given.size() - 1; i >= 0; --i)
                tab()->addContact(contacts.value(QString::number(i)));
        } else {
            tab()->setContactList(contacts);
        }
        QStringList shown;
        int lastY = -1;
        for (ContactWidget *entry : tab()->entries()) {
            QVERIFY(entry->y() > lastY);
            lastY = entry->y();
            shown << entry->contact().displayName().toLower();
        }
        QCOMPARE(shown, keys);
    }
}

// A renamed contact's entry moves to its new place, up or down the list; the same entry
// stays (it is not made again).
void tst_ContactTab::renameMovesEntryBothWays()
{
    showIn(600);
    tab()->setContactList({{"1", person("1", "mina")}, {"2", person("2", "zeta")}, {"3", person("3", "omid")}});
    ContactWidget *entry = tab()->contactWidget("2");
    tab()->addContact(person("2", "alpha"));
    QCOMPARE(names(tab()->entries()), QStringList({"alpha", "mina", "omid"}));
    tab()->addContact(person("2", "zeta"));
    QCOMPARE(names(tab()->entries()), QStringList({"mina", "omid", "zeta"}));
    QCOMPARE(tab()->contactWidget("2"), entry);
    QVERIFY(tab()->entries().last()->y() > tab()->entries().first()->y());
}

// An answer that changes neither name, number nor avatar address leaves the held record as
// it was, with the picture the entry already fetched.
void tst_ContactTab::unchangedAnswerKeepsRecord()
{
    showIn(600);
    tab()->addContact(person("1", "mina"));
    const QImage picture(4, 4, QImage::Format_ARGB32);
    tab()->contactWidget("1")->avatarDownloadFinished(picture);
    Contact same = person("1", "mina");
    same.setMotto(QStringLiteral("changed motto"));
    tab()->addContact(same);
    QCOMPARE(tab()->contact("1").avatarImage(), picture);
    QVERIFY(tab()->contact("1").motto().isEmpty());
    tab()->addContact(person("1", "mina", "98935"));
    QCOMPARE(tab()->contactWidget("1")->numberLabel()->text(), QStringLiteral("+98935"));
}

// A second list updates the entries it names in place, wherever they now sort, adds new
// ones and leaves out nothing it does not name.
void tst_ContactTab::secondListMergesIntoShown()
{
    showIn(600);
    QHash<QString, Contact> first = numbered(45);
    tab()->setContactList(first);
    scrollToBottom();
    QCOMPARE(tab()->entries().size(), 45);
    ContactWidget *kept = tab()->contactWidget("m040");
    QHash<QString, Contact> second;
    second.insert("m040", person("m040", "Contact 040 renamed"));
    second.insert("new", person("new", "Aaron"));
    tab()->setContactList(second);
    QCOMPARE(tab()->contactWidget("m040"), kept);
    QCOMPARE(kept->contact().displayName(), QStringLiteral("Contact 040 renamed"));
    QCOMPARE(tab()->entries().size(), 46);
    QCOMPARE(tab()->entries().first()->contact().displayName(), QStringLiteral("Aaron"));
    QVERIFY(tab()->contactWidget("m000"));
}

void tst_ContactTab::searchFiltersEveryContact_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("name, any case") << "ALPHA" << QStringList{"Alpha"};
    QTest::newRow("digits of the shown number") << "98" << QStringList{"Alpha", "beta", "Held zed"};
    QTest::newRow("a held contact by number") << "935" << QStringList{"Held zed"};
    QTest::newRow("number with leading 0 finds nothing") << "0912" << QStringList();
    QTest::newRow("plus sign of the shown number") << "+98912" << QStringList{"Alpha", "beta"};
    QTest::newRow("nothing") << "qqq" << QStringList();
}

// A search makes entries for held contacts too and shows the entries whose name contains the
// text in any case, or whose shown number ("+98...") contains it as typed; when none does,
// the "nothing found" line shows instead.
void tst_ContactTab::searchFiltersEveryContact()
{
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    showIn(600);
    QHash<QString, Contact> contacts = numbered(30);
    // Sorted, the last two numbered ones and "Held zed" are held back.
    contacts.insert("a", person("a", "Alpha", "989121110000"));
    contacts.insert("b", person("b", "beta", "989122220000"));
    contacts.insert("z", person("z", "Held zed", "989351234567"));
    for (auto it = contacts.begin(); it != contacts.end(); ++it) {
        if (it.key().startsWith('m'))
            it->setNumber(QStringLiteral("44") + it.key().mid(1));
    }
    tab()->setContactList(contacts);
    QCOMPARE(tab()->heldCount(), 3);
    tab()->searchString(text);
    QCOMPARE(tab()->heldCount(), 0);
    QCOMPARE(names(tab()->entries(), true), shown);
    QCOMPARE(tab()->noContactLabel()->isVisibleTo(tab()), shown.isEmpty());
    QCOMPARE(tab()->noContactLabel()->text(), QStringLiteral("No contact find."));
}

// Clearing the search hides the line and shows every entry again, those held back before
// the search included; the content then reaches down to the last of them.
void tst_ContactTab::clearingSearchShowsEveryEntry()
{
    showIn(600);
    tab()->setContactList(numbered(40));
    tab()->searchString(QStringLiteral("nothing like it"));
    QVERIFY(tab()->noContactLabel()->isVisibleTo(tab()));
    tab()->clearSearch();
    QVERIFY(!tab()->noContactLabel()->isVisibleTo(tab()));
    QCOMPARE(names(tab()->entries(), true).size(), 40);
    scrollToBottom();
    QVERIFY(tab()->entries().last()->isVisible());
    QCOMPARE(tab()->contentWidget()->height(), tab()->entries().last()->geometry().bottom() + 1);
}

// An empty search text is no search: opening the host with its search bar cleared must not
// make an entry for every contact.
void tst_ContactTab::emptySearchLoadsNothing()
{
    showIn(600);
    tab()->setContactList(numbered(100));
    tab()->searchString(QStringLiteral("Contact 09"));
    QCOMPARE(names(tab()->entries(), true).size(), 10);
    tab()->searchString(QString());
    QCOMPARE(names(tab()->entries(), true).size(), 100);

    m_window.reset();
    init();
    showIn(600);
    tab()->setContactList(numbered(100));
    tab()->searchString(QString());
    QCOMPARE(tab()->entries().size(), 30);
}

// A contact added while a search is in force shows even though it does not match.
void tst_ContactTab::entryAddedDuringSearchIsVisible()
{
    showIn(600);
    tab()->setContactList({{"1", person("1", "mina")}});
    tab()->searchString(QStringLiteral("zzz"));
    QCOMPARE(names(tab()->entries(), true), QStringList());
    tab()->addContact(person("2", "alpha"));
    QCOMPARE(names(tab()->entries(), true), QStringList({"alpha"}));
}

// A contact removed while still held back never comes: neither a scroll nor a search brings
// it; removing an unknown id changes nothing.
void tst_ContactTab::removedHeldContactStaysGone()
{
    showIn(600);
    tab()->setContactList(numbered(40));
    tab()->removeContact("m035");
    tab()->removeContact("m005");
    tab()->removeContact("unknown");
    QCOMPARE(tab()->contact("m035").memberID(), QString());
    scrollToBottom();
    QCOMPARE(tab()->entries().size(), 38);
    tab()->searchString(QStringLiteral("Contact 03"));
    QCOMPARE(names(tab()->entries(), true),
             QStringList({"Contact 030", "Contact 031", "Contact 032", "Contact 033", "Contact 034", "Contact 036",
                          "Contact 037", "Contact 038", "Contact 039"}));
    QVERIFY(!tab()->contactWidget("m005"));
}

// A user conversation's mute reaches the contact of an entry and a held one alike (and the
// held one keeps it once it gets an entry); other kinds of conversation are left alone.
void tst_ContactTab::muteReachesShownAndHeld()
{
    showIn(600);
    tab()->setContactList(numbered(40));
    for (const QString &id : {QStringLiteral("m001"), QStringLiteral("m039")}) {
        ConversationMuteStatusUpdate update;
        update.setConversationType(ConversationType::User);
        update.setConversationId(id);
        update.setMuteStatus(true);
        tab()->muteStatusUpdated(update);
    }
    ConversationMuteStatusUpdate group;
    group.setConversationType(ConversationType::Group);
    group.setConversationId("m002");
    group.setMuteStatus(true);
    tab()->muteStatusUpdated(group);
    QVERIFY(tab()->contact("m001").mute());
    QVERIFY(tab()->contact("m039").mute());
    QVERIFY(!tab()->contact("m002").mute());
    QVERIFY(!tab()->contactWidget("m039"));
    scrollToBottom();
    QVERIFY(tab()->contactWidget("m039")->contact().mute());
}

void tst_ContactTab::clicksReportContact_data()
{
    QTest::addColumn<int>("buttonValue");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("reported");
    QTest::newRow("left inside") << int(Qt::LeftButton) << QPoint(20, 20) << true;
    QTest::newRow("left released on the far edge") << int(Qt::LeftButton) << QPoint(360, 60) << true;
    QTest::newRow("left released below") << int(Qt::LeftButton) << QPoint(20, 61) << false;
    QTest::newRow("right inside") << int(Qt::RightButton) << QPoint(20, 20) << false;
}

// A press ripples; a left release inside the entry reports its contact, through the list,
// with the flags it holds; another button or a release outside reports nothing.
void tst_ContactTab::clicksReportContact()
{
    QFETCH(int, buttonValue);
    const auto button = Qt::MouseButton(buttonValue);
    QFETCH(QPoint, release);
    QFETCH(bool, reported);
    showIn(600);
    tab()->setContactList({{"1", person("1", "mina")}, {"2", person("2", "omid")}});
    ConversationMuteStatusUpdate update;
    update.setConversationType(ConversationType::User);
    update.setConversationId("2");
    update.setMuteStatus(true);
    tab()->muteStatusUpdated(update);
    QSignalSpy clicked(tab(), &ContactTab::contactClicked);
    ContactWidget *entry = tab()->contactWidget("2");
    QTest::mousePress(entry, button, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(entry->rippleOverlay()->ripples().size(), 1);
    // The layer the press made covers the whole entry.
    QVERIFY(entry->rippleOverlay()->isVisible());
    QCOMPARE(entry->rippleOverlay()->geometry(), entry->rect());
    QTest::mouseRelease(entry, button, Qt::NoModifier, release);
    QCOMPARE(clicked.size(), reported ? 1 : 0);
    if (reported) {
        const Contact c = clicked.first().first().value<Contact>();
        QCOMPARE(c.memberID(), QStringLiteral("2"));
        QVERIFY(c.mute());
    }
}

// The entry clicked last may be removed; a later click still works.
void tst_ContactTab::removingClickedEntryIsSafe()
{
    showIn(600);
    tab()->setContactList({{"1", person("1", "mina")}, {"2", person("2", "omid")}});
    QSignalSpy clicked(tab(), &ContactTab::contactClicked);
    QTest::mouseClick(tab()->contactWidget("1"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    tab()->removeContact("1");
    QTest::mouseClick(tab()->contactWidget("2"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(names(tab()->entries()), QStringList({"omid"}));
}

// Names and numbers are shown as the text they are, never as markup.
void tst_ContactTab::outsideTextShownAsTyped()
{
    showIn(600);
    const QString name = QStringLiteral("<b>Bold</b> &amp; <img src=x>");
    tab()->addContact(person("1", name, "98<i>1</i>"));
    ContactWidget *entry = tab()->contactWidget("1");
    QCOMPARE(entry->nameArea()->shownText(), name);
    QCOMPARE(entry->numberLabel()->text(), QStringLiteral("+98<i>1</i>"));
    QCOMPARE(entry->numberLabel()->textFormat(), Qt::PlainText);
    QVERIFY(entry->matches(QStringLiteral("<B>")));
}

QTEST_MAIN(tst_ContactTab)
#include "tst_contacttab.moc"
