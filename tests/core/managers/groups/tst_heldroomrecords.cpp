#include "managers/groups/HeldRoomRecords.h"

#include <QtTest>

namespace {

HeldRoomRecords::Record recordFrom(const QString &author, int number)
{
    Message message;
    message.setMessageId(QStringLiteral("%1-%2").arg(author).arg(number));
    message.setUserId(author);
    return {message, HeldRoomRecords::Awaits::AuthorIn, author};
}

} // namespace

class tst_HeldRoomRecords : public QObject
{
    Q_OBJECT

private slots:
    void heldRecordsAreBoundedPerGroup_data();
    void heldRecordsAreBoundedPerGroup();
};

void tst_HeldRoomRecords::heldRecordsAreBoundedPerGroup_data()
{
    QTest::addColumn<int>("offered");
    QTest::addColumn<int>("offeredElsewhere");
    QTest::addColumn<bool>("takenBetween");
    QTest::addColumn<int>("held");

    QTest::newRow("a few wait") << 3 << 0 << false << 3;
    QTest::newRow("the cap's worth wait") << HeldRoomRecords::MaxPerGroup << 0 << false << HeldRoomRecords::MaxPerGroup;
    QTest::newRow("a flood past the cap is refused") << 5000 << 0 << false << HeldRoomRecords::MaxPerGroup;
    QTest::newRow("another group's flood takes none of this group's room")
        << HeldRoomRecords::MaxPerGroup << 5000 << false << HeldRoomRecords::MaxPerGroup;
    QTest::newRow("the group's list came: room again") << 150 << 0 << true << 150 - HeldRoomRecords::MaxPerGroup;
}

// Records from authors the stored member list lacks wait for the server's list, but a room
// that floods them (occupants who are no members, or a member list that never comes) must
// not grow the core's memory without end: at most the cap wait per group, the rest are
// refused, another group keeps its own room, and taking the group's records frees it.
void tst_HeldRoomRecords::heldRecordsAreBoundedPerGroup()
{
    QFETCH(int, offered);
    QFETCH(int, offeredElsewhere);
    QFETCH(bool, takenBetween);
    QFETCH(int, held);

    const QString group = QStringLiteral("g1@rooms");
    HeldRoomRecords records;
    for (int i = 0; i < offeredElsewhere; ++i)
        records.hold(QStringLiteral("g2@rooms"), recordFrom(QStringLiteral("stranger%1").arg(i), i));
    int accepted = 0;
    for (int i = 0; i < offered; ++i) {
        if (takenBetween && i == HeldRoomRecords::MaxPerGroup)
            QCOMPARE(records.take(group).size(), HeldRoomRecords::MaxPerGroup);
        const bool wasHeld = records.hold(group, recordFrom(QStringLiteral("author%1").arg(i), i));
        accepted += wasHeld ? 1 : 0;
    }
    QCOMPARE(accepted, takenBetween ? offered : held);
    const QList<HeldRoomRecords::Record> waiting = records.take(group);
    QCOMPARE(waiting.size(), held);
    // Oldest first: the ones refused are the latest, never a held one dropped for them.
    QCOMPARE(waiting.first().message.messageId(),
             QStringLiteral("author%1-%1").arg(takenBetween ? HeldRoomRecords::MaxPerGroup : 0));
    QVERIFY(records.take(group).isEmpty());
}

QTEST_GUILESS_MAIN(tst_HeldRoomRecords)
#include "tst_heldroomrecords.moc"
