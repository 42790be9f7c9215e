#include "bubbles/ChatMessageWidget.h"
#include "chat/MessageBoard.h"
#include "kit/ThemeHandler.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/TestSupport.h"

#include "BoardFixture.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kMe = QStringLiteral("me");
const QString kPartner = QStringLiteral("u1");
// The day starts this far down the board.
constexpr int kDayTop = 100;

// A board with one day of bubbles "m0", "m1", ... from the top; kinds picks a call ('c') or
// a control notice ('n') for a row, a text otherwise.
struct Rig
{
    explicit Rig(int count, const QString &kinds = QString())
        : selected(&board, &MessageBoard::messageSelected)
    {
        board.resize(400, kDayTop + count * BoardFixture::kPitch + 100);
        day = BoardFixture::addDay(&board, kDayTop, count);
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("m%1").arg(i);
            const QChar kind = i < kinds.size() ? kinds.at(i) : QLatin1Char('t');
            const Message m = kind == QLatin1Char('c') ? BoardFixture::call(id, kPartner)
                : kind == QLatin1Char('n')             ? BoardFixture::control(id)
                                                       : BoardFixture::text(id, i % 2 ? kMe : kPartner);
            bubbles << BoardFixture::addBubble(day, m, i);
        }
    }

    static int top(int row) { return kDayTop + row * BoardFixture::kPitch; }
    static QPoint centre(int row) { return QPoint(160, top(row) + BoardFixture::kBubbleHeight / 2); }

    // The ids whose bubbles show as selected, top first.
    QStringList flagged() const
    {
        QStringList ids;
        for (const ChatMessageWidget *bubble : bubbles) {
            if (bubble && bubble->isSelected())
                ids << bubble->getMessage().messageId();
        }
        return ids;
    }
    QStringList committed() const
    {
        QStringList ids;
        for (const Message &m : board.selectedMessages())
            ids << m.messageId();
        return ids;
    }
    int lastCount() const { return selected.isEmpty() ? -1 : selected.last().first().toInt(); }

    // Selects rows 0 and 1 by dragging from row 0 past the top of row 1.
    void selectFirstTwo()
    {
        BoardFixture::drag(&board, centre(0), QPoint(160, top(1) + 5));
        selected.clear();
    }

    MessageBoard board;
    QWidget *day = nullptr;
    QList<QPointer<ChatMessageWidget>> bubbles;
    QSignalSpy selected;
};

QStringList ids(std::initializer_list<int> rows)
{
    QStringList result;
    for (int row : rows)
        result << QStringLiteral("m%1").arg(row);
    return result;
}

} // namespace

class tst_MessageBoard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hitTestIsStrict();
    void dragThreshold_data();
    void dragThreshold();
    void bandFollowsThePointer_data();
    void bandFollowsThePointer();
    void clicksToggleOnlyOnceSelected();
    void callsAndNoticesNeverSelected();
    void pressOutsideStartsNoGesture();
    void touchMadeEventsAreIgnored();
    void forwardOrderBySendTime_data();
    void forwardOrderBySendTime();
    void fileDrags_data();
    void fileDrags();
    void bubblesLeaveTheSelection();
    void bandGoesByPlaceNotByAge();
};

void tst_MessageBoard::initTestCase()
{
    Globals::setUserName(kMe);
    Globals::mainSettingsInstance()->setLanguage(QStringLiteral("english"));
    ThemeHandler::instance();
}

// A press counts for a bubble only strictly inside it: its border belongs to no bubble.
void tst_MessageBoard::hitTestIsStrict()
{
    Rig rig(2);
    QCOMPARE(rig.board.bubbleAt(QPoint(160, Rig::top(0))), nullptr);
    QCOMPARE(rig.board.bubbleAt(QPoint(160, Rig::top(0) + 1)), rig.bubbles.at(0).data());
    QCOMPARE(rig.board.bubbleAt(QPoint(160, Rig::top(1) + BoardFixture::kBubbleHeight - 2)),
             rig.bubbles.at(1).data());
    QCOMPARE(rig.board.bubbleAt(QPoint(160, Rig::top(1) + BoardFixture::kBubbleHeight - 1)), nullptr);
    QCOMPARE(rig.board.bubbleAt(QPoint(BoardFixture::kBubbleX, Rig::top(1) + 10)), nullptr);
    QCOMPARE(rig.board.bubbleAt(QPoint(160, Rig::top(1) - 5)), nullptr);
}

void tst_MessageBoard::dragThreshold_data()
{
    QTest::addColumn<bool>("twoSelected");
    QTest::addColumn<int>("pressRow");
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<QStringList>("flaggedBeforeRelease");
    QTest::addColumn<int>("count");

    QTest::newRow("a click with nothing selected selects nothing")
        << false << 3 << QList<int>() << QStringList() << 0;
    QTest::newRow("10 px is not yet a drag") << false << 3 << QList<int>{10} << QStringList() << 0;
    QTest::newRow("11 px down starts the band") << false << 3 << QList<int>{11} << ids({3}) << 1;
    QTest::newRow("11 px up starts it too") << false << 3 << QList<int>{-11} << ids({3}) << 1;
    QTest::newRow("back within 9 px drops the pressed bubble")
        << false << 3 << QList<int>{11, 9} << QStringList() << 0;
    QTest::newRow("back within 9 px keeps the earlier selection")
        << true << 3 << QList<int>{11, 5} << ids({0, 1}) << 2;
    QTest::newRow("deselecting: 11 px takes the pressed bubble out")
        << true << 0 << QList<int>{11} << ids({1}) << 1;
    QTest::newRow("deselecting: back within 9 px puts it back")
        << true << 0 << QList<int>{11, 4} << ids({0, 1}) << 2;
}

// The pointer must move more than 10 px vertically before a press becomes a band; coming
// back within 9 px undoes what the band did to the pressed bubble.
void tst_MessageBoard::dragThreshold()
{
    QFETCH(bool, twoSelected);
    QFETCH(int, pressRow);
    QFETCH(QList<int>, moves);
    QFETCH(QStringList, flaggedBeforeRelease);
    QFETCH(int, count);

    Rig rig(5);
    if (twoSelected)
        rig.selectFirstTwo();
    const QPoint start = Rig::centre(pressRow);
    BoardFixture::press(&rig.board, start);
    for (int dy : moves)
        BoardFixture::move(&rig.board, start + QPoint(0, dy));
    QCOMPARE(rig.flagged(), flaggedBeforeRelease);
    BoardFixture::release(&rig.board, start);
    QCOMPARE(rig.selected.count(), 1);
    QCOMPARE(rig.lastCount(), count);
    QCOMPARE(rig.committed().size(), count);
    QCOMPARE(rig.flagged().size(), count);
}

void tst_MessageBoard::bandFollowsThePointer_data()
{
    QTest::addColumn<int>("pressRow");
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<QStringList>("flaggedBeforeRelease");
    QTest::addColumn<QStringList>("committed");

    // Row r's top is Rig::top(r), its bottom 50 px lower.
    QTest::newRow("down past the tops of m2 and m3")
        << 1 << QList<int>{Rig::top(2) + 5, Rig::top(3) + 5} << ids({1, 2, 3}) << ids({1, 2, 3});
    QTest::newRow("down past m3, then back above its top")
        << 1 << QList<int>{Rig::top(3) + 5, Rig::top(3) - 2} << ids({1, 2}) << ids({1, 2});
    QTest::newRow("up: bubbles whose bottom lies between pointer and press")
        << 3 << QList<int>{Rig::top(2) + 30, Rig::top(1) + 30} << ids({1, 2, 3}) << ids({1, 2, 3});
    QTest::newRow("up: a bottom edge not yet passed stays out")
        << 3 << QList<int>{Rig::top(2) + 52} << ids({3}) << ids({3});
}

// While a band is drawn, bubbles enter and leave it as the pointer moves; the release
// commits what the band holds then, in the order the band took them.
void tst_MessageBoard::bandFollowsThePointer()
{
    QFETCH(int, pressRow);
    QFETCH(QList<int>, path);
    QFETCH(QStringList, flaggedBeforeRelease);
    QFETCH(QStringList, committed);

    Rig rig(5);
    const QPoint start = Rig::centre(pressRow);
    BoardFixture::press(&rig.board, start);
    for (int y : path)
        BoardFixture::move(&rig.board, QPoint(start.x(), y));
    QCOMPARE(rig.flagged(), flaggedBeforeRelease);
    QVERIFY(rig.selected.isEmpty());
    BoardFixture::release(&rig.board, QPoint(start.x(), path.last()));
    QCOMPARE(rig.lastCount(), committed.size());
    QStringList sortedCommitted = rig.committed();
    sortedCommitted.sort();
    QCOMPARE(sortedCommitted, committed);
    QCOMPARE(rig.flagged(), committed);
}

// Once something is selected a click toggles one bubble; a deselecting drag takes out the
// selected bubbles it passes, and its release commits that.
void tst_MessageBoard::clicksToggleOnlyOnceSelected()
{
    Rig rig(5);
    rig.selectFirstTwo();
    BoardFixture::click(&rig.board, Rig::centre(3));
    QCOMPARE(rig.lastCount(), 3);
    QCOMPARE(rig.committed(), ids({0, 1, 3}));
    BoardFixture::click(&rig.board, Rig::centre(1));
    QCOMPARE(rig.lastCount(), 2);
    QCOMPARE(rig.flagged(), ids({0, 3}));

    // Press on m0 (selected) and sweep down over m3: both leave at the release.
    BoardFixture::click(&rig.board, Rig::centre(1));
    QCOMPARE(rig.flagged(), ids({0, 1, 3}));
    BoardFixture::press(&rig.board, Rig::centre(0));
    BoardFixture::move(&rig.board, QPoint(160, Rig::top(3) + 10));
    QCOMPARE(rig.flagged(), QStringList());
    BoardFixture::move(&rig.board, QPoint(160, Rig::top(2) + 10));
    QCOMPARE(rig.flagged(), ids({3}));
    QCOMPARE(rig.board.selectedCount(), 3);
    BoardFixture::release(&rig.board, QPoint(160, Rig::top(2) + 10));
    QCOMPARE(rig.lastCount(), 1);
    QCOMPARE(rig.committed(), ids({3}));

    // The last one clicked away leaves nothing selected: the board is idle again.
    BoardFixture::click(&rig.board, Rig::centre(3));
    QCOMPARE(rig.lastCount(), 0);
    QCOMPARE(rig.board.mode(), MessageBoard::Idle);
}

// Calls and control notices take no part in a selection: neither a band nor a click
// marks them, and the count never includes them.
void tst_MessageBoard::callsAndNoticesNeverSelected()
{
    Rig rig(5, QStringLiteral("tcnt"));
    BoardFixture::drag(&rig.board, Rig::centre(0), QPoint(160, Rig::top(3) + 5));
    QCOMPARE(rig.flagged(), ids({0, 3}));
    QCOMPARE(rig.lastCount(), 2);
    BoardFixture::click(&rig.board, Rig::centre(1));
    BoardFixture::click(&rig.board, Rig::centre(2));
    QCOMPARE(rig.lastCount(), 2);
    QCOMPARE(rig.flagged(), ids({0, 3}));
    // A band that starts on a call selects the others it passes, never the call.
    rig.board.deselectAllMessage();
    BoardFixture::drag(&rig.board, Rig::centre(1), QPoint(160, Rig::top(4) + 5));
    QCOMPARE(rig.flagged(), ids({3, 4}));
}

// A press beside every bubble starts nothing: moves change no bubble and the release only
// reports the count, leaving an earlier selection as it was.
void tst_MessageBoard::pressOutsideStartsNoGesture()
{
    Rig rig(4);
    rig.selectFirstTwo();
    const QPoint gap(160, Rig::top(2) - 5);
    BoardFixture::press(&rig.board, gap);
    BoardFixture::move(&rig.board, QPoint(160, Rig::top(3) + 20));
    BoardFixture::move(&rig.board, QPoint(160, Rig::top(0) + 20));
    QCOMPARE(rig.flagged(), ids({0, 1}));
    BoardFixture::release(&rig.board, QPoint(160, Rig::top(0) + 20));
    QCOMPARE(rig.lastCount(), 2);
    QCOMPARE(rig.committed(), ids({0, 1}));
}

// Touch reaches the board also as mouse events made from it; those select nothing, and
// other buttons than the left one neither.
void tst_MessageBoard::touchMadeEventsAreIgnored()
{
    Rig rig(4);
    const auto touch = Qt::MouseEventSynthesizedBySystem;
    BoardFixture::press(&rig.board, Rig::centre(0), Qt::LeftButton, touch);
    BoardFixture::move(&rig.board, QPoint(160, Rig::top(2) + 5), touch);
    BoardFixture::release(&rig.board, QPoint(160, Rig::top(2) + 5), Qt::LeftButton, touch);
    BoardFixture::press(&rig.board, Rig::centre(0), Qt::RightButton);
    BoardFixture::release(&rig.board, Rig::centre(0), Qt::RightButton);
    QCOMPARE(rig.flagged(), QStringList());
    QVERIFY(rig.selected.isEmpty());
}

void tst_MessageBoard::forwardOrderBySendTime_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QStringList>("order");

    const qint64 ten = QDateTime(QDate(2026, 12, 18), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 minute = 60000;
    // Selected from the bottom: m2 by the band's press, m1 in the band, m0 by a click.
    QTest::newRow("10:02, 10:00, 10:01") << QList<qint64>{ten + 2 * minute, ten, ten + minute} << ids({1, 2, 0});
    QTest::newRow("already in order") << QList<qint64>{ten, ten + minute, ten + 2 * minute} << ids({0, 1, 2});
    QTest::newRow("equal times keep their board order")
        << QList<qint64>{ten + minute, ten + minute, ten} << ids({2, 0, 1});
}

// Forwarded messages go in send-time order whatever order they were selected in; messages
// sent at the same moment keep the order the board shows them in.
void tst_MessageBoard::forwardOrderBySendTime()
{
    QFETCH(QList<qint64>, times);
    QFETCH(QStringList, order);

    MessageBoard board;
    board.resize(400, 600);
    QWidget *day = BoardFixture::addDay(&board, kDayTop, times.size());
    for (int i = 0; i < times.size(); ++i)
        BoardFixture::addBubble(day, BoardFixture::text(QStringLiteral("m%1").arg(i), kPartner, times.at(i)), i);
    // Selected bottom first: the selection's own order is the reverse of the board's.
    BoardFixture::drag(&board, Rig::centre(2), QPoint(160, Rig::top(1) + 30));
    BoardFixture::click(&board, Rig::centre(0));
    QCOMPARE(board.selectedCount(), 3);
    QStringList sorted;
    for (const Message &m : board.sortedSelectedMessages())
        sorted << m.messageId();
    QCOMPARE(sorted, order);
}

void tst_MessageBoard::fileDrags_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("accepted");

    // "file:" names a file made in the test's folder, "dir:" that folder.
    QTest::newRow("two files: one offer") << QStringList{"file:a.jpg", "file:b.pdf"} << true;
    QTest::newRow("a file beside a web address") << QStringList{"https://example.org/x.png", "file:a.jpg"} << true;
    QTest::newRow("text only") << QStringList{"text:hello"} << false;
    QTest::newRow("a web address only") << QStringList{"https://example.org/x.png"} << false;
    QTest::newRow("a folder only") << QStringList{"dir:"} << false;
}

// A drag onto the board offers to send files when it carries at least one local file the
// uploads take, once per drag, however many files it carries; anything else is refused.
void tst_MessageBoard::fileDrags()
{
    QFETCH(QStringList, items);
    QFETCH(bool, accepted);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QList<QUrl> urls;
    QMimeData mime;
    for (const QString &item : items) {
        if (item.startsWith(QLatin1String("file:"))) {
            QFile file(folder.filePath(item.mid(5)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("data");
            urls << QUrl::fromLocalFile(file.fileName());
        } else if (item == QLatin1String("dir:")) {
            urls << QUrl::fromLocalFile(folder.path());
        } else if (item.startsWith(QLatin1String("text:"))) {
            mime.setText(item.mid(5));
        } else {
            urls << QUrl(item);
        }
    }
    if (!urls.isEmpty())
        mime.setUrls(urls);

    MessageBoard board;
    board.setAcceptDrops(true);
    QSignalSpy offered(&board, &MessageBoard::dragEnter);
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&board, &event);
    QCOMPARE(event.isAccepted(), accepted);
    QCOMPARE(offered.count(), accepted ? 1 : 0);
}

// A bubble leaves every list before or as it goes: deselected one by one with a report, or
// deleted outright without one; nothing keeps pointing at it.
void tst_MessageBoard::bubblesLeaveTheSelection()
{
    Rig rig(4);
    BoardFixture::drag(&rig.board, Rig::centre(0), QPoint(160, Rig::top(2) + 5));
    QCOMPARE(rig.committed(), ids({0, 1, 2}));
    rig.board.deselectMessage(rig.bubbles.at(1));
    QCOMPARE(rig.lastCount(), 2);
    QVERIFY(!rig.bubbles.at(1)->isSelected());
    rig.board.deselectMessage(nullptr);
    QCOMPARE(rig.selected.count(), 2);

    delete rig.bubbles.at(2).data();
    QCOMPARE(rig.committed(), ids({0}));
    QCOMPARE(rig.board.sortedSelectedMessages().size(), 1);

    // Mid-gesture: the pressed bubble going ends the gesture; the release changes nothing.
    BoardFixture::press(&rig.board, Rig::centre(3));
    BoardFixture::move(&rig.board, QPoint(160, Rig::top(3) + 45));
    QVERIFY(rig.bubbles.at(3)->isSelected());
    delete rig.bubbles.at(3).data();
    BoardFixture::release(&rig.board, QPoint(160, Rig::top(3) + 45));
    QCOMPARE(rig.committed(), ids({0}));

    rig.board.deselectAllMessage();
    QVERIFY(!rig.board.hasSelection());
    QCOMPARE(rig.flagged(), QStringList());
}

// Days are made as pages arrive, older ones later and above: a band takes the bubbles where
// they lie, not in the order they were made, gives them back when the pointer returns, and
// leaves alone a bubble hidden on its way out or one that went during the gesture.
void tst_MessageBoard::bandGoesByPlaceNotByAge()
{
    MessageBoard board;
    board.resize(400, 900);
    QWidget *lower = BoardFixture::addDay(&board, 400, 3);
    QWidget *upper = BoardFixture::addDay(&board, 100, 3);
    QList<QPointer<ChatMessageWidget>> rows;
    for (int i = 0; i < 6; ++i)
        rows << BoardFixture::addBubble(i < 3 ? upper : lower, BoardFixture::text(QStringLiteral("m%1").arg(i), kMe),
                                        i % 3);
    const auto top = [](int row) { return (row < 3 ? 100 : 400) + (row % 3) * BoardFixture::kPitch; };
    const auto flagged = [&rows] {
        QStringList ids;
        for (const ChatMessageWidget *bubble : rows) {
            if (bubble && bubble->isSelected())
                ids << bubble->getMessage().messageId();
        }
        return ids;
    };
    rows.at(4)->hide();

    const QPoint start(160, top(1) + 25);
    BoardFixture::press(&board, start);
    BoardFixture::move(&board, QPoint(160, top(5) + 5));
    QCOMPARE(flagged(), ids({1, 2, 3, 5}));
    BoardFixture::move(&board, QPoint(160, top(3) - 5));
    QCOMPARE(flagged(), ids({1, 2}));
    delete rows.at(2).data();
    BoardFixture::move(&board, QPoint(160, top(3) + 5));
    QCOMPARE(flagged(), ids({1, 3}));
    BoardFixture::release(&board, QPoint(160, top(3) + 5));
    QStringList committed;
    for (const Message &m : board.selectedMessages())
        committed << m.messageId();
    committed.sort();
    QCOMPARE(committed, ids({1, 3}));
}

QTEST_MAIN(tst_MessageBoard)
#include "tst_messageboard.moc"
