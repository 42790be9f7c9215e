#include "model/message/Message.h"
#include "model/message/MessageEnums.h"
#include "runtime/Globals.h"
#include "support/ChatAccount.h"
#include "support/LogCapture.h"
#include "localstack/ProsodyRig.h"
#include "xmpp/BlockList.h"
#include "xmpp/KelvaniXMPPClient.h"
#include "xmpp/PrivacyManagement.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <QXmppElement.h>
#include <QtTest>

namespace {

const QString kPassword = QStringLiteral("privacy-test-pw");
const QString kPeer = QStringLiteral("bob");
const QString kThird = QStringLiteral("carol");
const int kWaitMs = 15000;

bool waitFor(const std::function<bool()> &condition, int ms = kWaitMs)
{
    return QTest::qWaitFor(condition, ms);
}

// A client of an account with the privacy signals it gives.
struct Account : ChatAccount {
    QSignalSpy lists{&client, &KelvaniXMPPClient::receivedBlockList};
    QSignalSpy edits{&client, &KelvaniXMPPClient::receivedBlock};
    QSignalSpy syncs{&client, &KelvaniXMPPClient::sendPrivacySyncMessage};

    // The privacy requests written since `from`, by their ids.
    QStringList requests(int from = 0) const
    {
        QStringList ids;
        for (const QString &stanza : sent.mid(from)) {
            static const QRegularExpression id(QStringLiteral("<iq [^>]*id=\"(dqt_[a-z_]+)\""));
            const QRegularExpressionMatch match = id.match(stanza);
            if (match.hasMatch() && stanza.contains(QLatin1String("jabber:iq:privacy")))
                ids << match.captured(1);
        }
        return ids;
    }
    QStringList lastListNumbers() const { return lists.last().first().value<BlockList>().blockedNumbers(); }
};

BlockList listFromText(const QString &text)
{
    QDomDocument document;
    document.setContent(text);
    BlockList list;
    list.fromElement(QXmppElement(document.documentElement()));
    return list;
}

} // namespace

class tst_PrivacyLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nextFreeOrderTakesTheFirstGap_data();
    void nextFreeOrderTakesTheFirstGap();
    void listIsReadAsTheServerWritesIt();
    void firstBlockCreatesTheListLaterOnesEditIt();
    void lastUnblockRemovesTheList_data();
    void lastUnblockRemovesTheList();
    void refusedListQueryKeepsTheBlockedUsers();
    void repliesFromOtherUsersAreRefused();
    void blockCountsAsDoneOnceInForce_data();
    void blockCountsAsDoneOnceInForce();
    void listReadAcrossAChangeKeepsTheChange_data();
    void listReadAcrossAChangeKeepsTheChange();

private:
    bool connectAs(Account &account, const QString &user, const QString &device);

    ProsodyRig rig;
};

void tst_PrivacyLists::initTestCase()
{
    qRegisterMetaType<BlockList>();
    qRegisterMetaType<Message>();
    QVERIFY2(rig.start(), qPrintable(rig.errorString()));
    for (const char *user : {"alice", "dave", "erin", "frank", "bob", "carol", "gina", "hank", "ivan", "judy", "kate",
                             "liam"})
        QVERIFY2(rig.addAccount(QLatin1String(user), kPassword), qPrintable(rig.errorString()));
    qputenv("KELVANI_CHAT_SERVER_CERT", QFile::encodeName(rig.certificateDerPath()));
}

bool tst_PrivacyLists::connectAs(Account &account, const QString &user, const QString &device)
{
    const int listsBefore = account.lists.count();
    // Connected, and the list read as every connection reads it.
    return account.signIn(rig, user, kPassword, device)
        && waitFor([&account, listsBefore] { return account.lists.count() > listsBefore; });
}

// A new item takes the smallest free order from 1 to 999, and only past that the next
// number after the largest.
void tst_PrivacyLists::nextFreeOrderTakesTheFirstGap_data()
{
    QTest::addColumn<QList<int>>("orders");
    QTest::addColumn<int>("next");
    QTest::newRow("empty list") << QList<int>{} << 1;
    QTest::newRow("gap at 3") << QList<int>{1, 2, 4} << 3;
    QList<int> full;
    for (int order = 1; order <= 999; ++order)
        full << order;
    QTest::newRow("1 to 999 in use") << full << 1000;
}

void tst_PrivacyLists::nextFreeOrderTakesTheFirstGap()
{
    QFETCH(QList<int>, orders);
    QFETCH(int, next);
    BlockList list;
    for (int order : orders) {
        BlockListItem item;
        item.setOrder(order);
        list.insertItem(item);
    }
    QCOMPARE(list.nextFreeOrder(), next);
}

// The server's list as written: an item without order is order 0, a repeated order
// replaces the earlier item, and only deny items with an address name blocked users.
void tst_PrivacyLists::listIsReadAsTheServerWritesIt()
{
    const BlockList list = listFromText(QStringLiteral(
            "<list name='MY_BLOCK_LIST'>"
            "<item action='deny' order='1' type='jid' value='123@kelvani.test'/>"
            "<item action='allow' order='2' type='jid' value='456@kelvani.test'/>"
            "<item action='deny' order='3'/>"
            "<item action='deny' order='2' type='jid' value='789@kelvani.test'/>"
            "<item action='deny' type='jid' value='@321'/>"
            "</list>"));
    QCOMPARE(list.name(), QStringLiteral("MY_BLOCK_LIST"));
    QCOMPARE(list.items().keys(), (QList<int>{0, 1, 2, 3}));
    QCOMPARE(list.blockedNumbers(), (QStringList{"321", "123", "789"}));
    // Written back, a jid item keeps its kind and address; an item without them has neither.
    const BlockList again = listFromText([&list] {
        QString text;
        QXmlStreamWriter writer(&text);
        list.toElement().toXml(&writer);
        return text;
    }());
    QCOMPARE(again.blockedNumbers(), list.blockedNumbers());
    QCOMPARE(again.items().value(3).type(), int(BlockListItem::Any));
    QVERIFY(again.items().value(3).value().isEmpty());
}

// The first block creates the list with one deny item, then activates it and makes it the
// default, and only then counts as done and tells the account's other clients; a later
// block edits the whole list, which the server confirms (the other clients are told again);
// a block the list already holds sends nothing.
void tst_PrivacyLists::firstBlockCreatesTheListLaterOnesEditIt()
{
    Account alice;
    QVERIFY(connectAs(alice, QStringLiteral("alice"), QStringLiteral("device-a")));
    QVERIFY(alice.lastListNumbers().isEmpty());

    int mark = alice.sent.size();
    alice.client.blockUser(kPeer, true);
    QVERIFY(alice.syncs.wait(kWaitMs));
    QCOMPARE(alice.requests(mark), (QStringList{"dqt_create_myblocklist", "dqt_activate_block_list",
                                                "dqt_set_myblocklist_default"}));
    const QString create = alice.sent.at(mark);
    QVERIFY2(create.contains(QStringLiteral("<item action=\"deny\" order=\"1\" type=\"jid\" value=\"bob@") + rig.host()),
             qPrintable(create));
    QCOMPARE(alice.edits.count(), 1);
    QCOMPARE(alice.syncs.count(), 1);

    mark = alice.sent.size();
    alice.client.blockUser(kThird, true);
    QVERIFY(alice.edits.wait(kWaitMs));
    QCOMPARE(alice.requests(mark), QStringList{"dqt_edit_myblocklist"});
    QVERIFY(alice.sent.at(mark).contains(QStringLiteral("order=\"1\" type=\"jid\" value=\"bob@")));
    QVERIFY(alice.sent.at(mark).contains(QStringLiteral("order=\"2\" type=\"jid\" value=\"carol@")));

    mark = alice.sent.size();
    alice.client.blockUser(kPeer, true);
    alice.client.blockUser(QStringLiteral("nobody"), false);
    QCOMPARE(alice.sent.size(), mark);
    QCOMPARE(alice.edits.count(), 2);
    QCOMPARE(alice.syncs.count(), 2);

    // The server kept it: the next connection of the account reads both.
    Account second;
    QVERIFY(connectAs(second, QStringLiteral("alice"), QStringLiteral("device-b")));
    QCOMPARE(second.lastListNumbers(), (QStringList{"bob", "carol"}));
}

// Unblocking the last user declines the list as active and default and removes it, which
// counts as the unblock done, tells the other clients and reports the empty list. While
// another client of the account uses the list the server refuses the removal: nothing is
// confirmed, and the list is read again, so the user still shows blocked, as the server
// holds it.
void tst_PrivacyLists::lastUnblockRemovesTheList_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("otherClientOnline");
    QTest::newRow("alone: removed") << QStringLiteral("dave") << false;
    QTest::newRow("another client uses it: refused, read again") << QStringLiteral("erin") << true;
}

void tst_PrivacyLists::lastUnblockRemovesTheList()
{
    QFETCH(QString, user);
    QFETCH(bool, otherClientOnline);
    Account account;
    QVERIFY(connectAs(account, user, QStringLiteral("device-1")));
    account.client.blockUser(kPeer, true);
    QVERIFY(account.syncs.wait(kWaitMs));
    Account other;
    if (otherClientOnline)
        QVERIFY(connectAs(other, user, QStringLiteral("device-2")));

    const int mark = account.sent.size();
    const int listsBefore = account.lists.count();
    const int confirmedBefore = account.edits.count();
    account.client.blockUser(kPeer, false);
    QVERIFY(waitFor([&] { return account.lists.count() > listsBefore; }));
    const QStringList chain{"dqt_remove_active_list", "dqt_remove_default_list", "dqt_remove_myblocklist",
                            "dqt_get_privacy_lists"};
    QCOMPARE(account.requests(mark).mid(0, 4), chain);
    if (otherClientOnline) {
        QCOMPARE(account.lastListNumbers(), QStringList{kPeer});
        QCOMPARE(account.edits.count(), confirmedBefore);
    } else {
        QVERIFY(account.lastListNumbers().isEmpty());
        QCOMPARE(account.edits.count(), confirmedBefore + 1);
        QCOMPARE(account.syncs.count(), 2);
    }
}

// A refused question for the list names says nothing about the list: the blocked users stay
// blocked instead of all being reported unblocked.
void tst_PrivacyLists::refusedListQueryKeepsTheBlockedUsers()
{
    KelvaniXMPPClient client;
    PrivacyManagement *privacy = client.findExtension<PrivacyManagement>();
    QVERIFY(privacy);
    QSignalSpy lists(privacy, &PrivacyManagement::receivedBlockList);
    privacy->sendBlockUser(kPeer, true);
    QXmppIq refusal(QXmppIq::Error);
    refusal.setId(QStringLiteral("dqt_get_privacy_lists"));
    privacy->iqReceived(refusal);
    QCOMPARE(lists.count(), 0);
    QCOMPARE(privacy->myBlockList().blockedNumbers(), QStringList{kPeer});
}

// Only the server answers for the account's list: a reply under the list's request id from
// another user is refused, and the list is neither emptied nor reported.
void tst_PrivacyLists::repliesFromOtherUsersAreRefused()
{
    Account frank;
    Account bob;
    QVERIFY(connectAs(frank, QStringLiteral("frank"), QStringLiteral("device-f")));
    QVERIFY(connectAs(bob, kPeer, QStringLiteral("device-g")));
    frank.client.blockUser(kThird, true);
    QVERIFY(frank.syncs.wait(kWaitMs));
    const int listsBefore = frank.lists.count();
    QSignalSpy arrived(&frank.client, &KelvaniXMPPClient::receivedKelvani);
    LogCapture log(Logger::Warning);

    QXmppIq forged(QXmppIq::Result);
    forged.setId(QStringLiteral("dqt_get_privacy_lists"));
    forged.setTo(frank.client.configuration().jid());
    QVERIFY(bob.client.sendPacket(forged));
    // Behind the forged reply on the same road: once this arrives, so has the reply.
    Message marker(MessageMajorType::SimpleChat, kPeer, QStringLiteral("frank"), QStringLiteral("marker"));
    marker.setMessageId(QStringLiteral("marker"));
    QVERIFY(bob.client.SendMessage(marker));
    QVERIFY(waitFor([&arrived] { return !arrived.isEmpty(); }));

    QCOMPARE(frank.lists.count(), listsBefore);
    QCOMPARE(frank.client.findExtension<PrivacyManagement>()->myBlockList().blockedNumbers(), QStringList{kThird});
    QCOMPARE(log.linesWith(QStringLiteral("refused a privacy reply")).size(), 1);
}

// A block or unblock counts as done (the interface is answered) once the server holds it in
// force: the created list made the default, an edit taken, the emptied list removed. The
// default asked for when a connection reads the list, a refused change, or a chain cut by a
// new connection confirms nothing. Steps: "block" / "unblock" the peer, "connect", a
// request id for the server's result to it, "!" and the id for its refusal.
void tst_PrivacyLists::blockCountsAsDoneOnceInForce_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("confirmedAfterEach");
    const QStringList firstBlock{"block", "dqt_create_myblocklist", "dqt_activate_block_list",
                                 "dqt_set_myblocklist_default"};
    const QList<int> firstBlockDone{0, 0, 0, 1};
    QTest::newRow("first block: when the new list is the default") << firstBlock << firstBlockDone;
    QTest::newRow("a connection's default: nothing")
            << QStringList{"connect", "dqt_set_myblocklist_default"} << QList<int>{0, 0};
    QTest::newRow("first block refused: a later default confirms nothing")
            << QStringList{"block", "!dqt_create_myblocklist", "dqt_set_myblocklist_default"} << QList<int>{0, 0, 0};
    QTest::newRow("first block cut by a new connection: nothing")
            << QStringList{"block", "dqt_create_myblocklist", "connect", "dqt_set_myblocklist_default"}
            << QList<int>{0, 0, 0, 0};
    QTest::newRow("last unblock: when the list is removed")
            << firstBlock + QStringList{"unblock", "dqt_remove_active_list", "dqt_remove_default_list",
                                        "dqt_remove_myblocklist"}
            << firstBlockDone + QList<int>{1, 1, 1, 2};
    QTest::newRow("last unblock refused: nothing")
            << firstBlock + QStringList{"unblock", "!dqt_remove_active_list"} << firstBlockDone + QList<int>{1, 1};
}

void tst_PrivacyLists::blockCountsAsDoneOnceInForce()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, confirmedAfterEach);
    // Not connected: the requests go nowhere, the server's replies are given by hand.
    KelvaniXMPPClient client;
    PrivacyManagement *privacy = client.findExtension<PrivacyManagement>();
    QVERIFY(privacy);
    QSignalSpy confirmed(privacy, &PrivacyManagement::receivedBlock);
    for (int i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        if (step == QLatin1String("block") || step == QLatin1String("unblock")) {
            privacy->sendBlockUser(kPeer, step == QLatin1String("block"));
        } else if (step == QLatin1String("connect")) {
            privacy->clientConnected();
        } else {
            const bool refused = step.startsWith(QLatin1Char('!'));
            QXmppIq reply(refused ? QXmppIq::Error : QXmppIq::Result);
            reply.setId(refused ? step.mid(1) : step);
            privacy->iqReceived(reply);
        }
        QVERIFY2(confirmed.count() == confirmedAfterEach.at(i),
                 qPrintable(QStringLiteral("after %1: %2 confirmations").arg(step).arg(confirmed.count())));
    }
}

// The list is read again whenever the account's clients are told of a change (this client's
// own notice comes back to it too), so a reading can cross the user's next block or unblock
// on its way: a reading answered before the change is through tells of the list as it was.
// The change holds all the same: it is confirmed, the client's own list (from which the next
// change is made) and what it reports stay as the change left them, and the server's list,
// read by a later connection, agrees.
void tst_PrivacyLists::listReadAcrossAChangeKeepsTheChange_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("alsoBlocked");
    QTest::addColumn<bool>("block");
    // When the reading is asked: "before" or "after" the change, or "between" its two steps
    // (the names answered, the items asked for, then the change).
    QTest::addColumn<QString>("read");
    QTest::newRow("last unblock, read just before it") << QStringLiteral("gina") << QString() << false << "before";
    QTest::newRow("last unblock, read just after it") << QStringLiteral("hank") << QString() << false << "after";
    QTest::newRow("last unblock, read's items on their way") << QStringLiteral("ivan") << QString() << false
                                                             << "between";
    QTest::newRow("unblock beside another, read's items on their way")
            << QStringLiteral("judy") << QString(kThird) << false << "between";
    QTest::newRow("block beside another, read's items on their way")
            << QStringLiteral("kate") << QString(kThird) << true << "between";
    QTest::newRow("block beside another, read just after it") << QStringLiteral("liam") << QString(kThird) << true
                                                              << "after";
}

void tst_PrivacyLists::listReadAcrossAChangeKeepsTheChange()
{
    QFETCH(QString, user);
    QFETCH(QString, alsoBlocked);
    QFETCH(bool, block);
    QFETCH(QString, read);
    Account account;
    QVERIFY(connectAs(account, user, QStringLiteral("device-1")));
    QStringList blocked;
    if (!alsoBlocked.isEmpty())
        blocked << alsoBlocked;
    if (!block)
        blocked << kPeer;
    for (const QString &number : qAsConst(blocked)) {
        const int confirmed = account.edits.count();
        account.client.blockUser(number, true);
        QVERIFY(waitFor([&] { return account.edits.count() > confirmed; }));
    }
    // Quiet: no reading of the list is on its way.
    const int listsBefore = account.lists.count();
    account.client.requestBlockList();
    QVERIFY(waitFor([&] { return account.lists.count() > listsBefore; }));
    QCOMPARE(account.lastListNumbers(), blocked);

    const int confirmed = account.edits.count();
    const int listsAtChange = account.lists.count();
    if (read == QLatin1String("before")) {
        account.client.requestBlockList();
    } else if (read == QLatin1String("between")) {
        const int mark = account.sent.size();
        account.client.requestBlockList();
        // Seen as written: its answer can come only with a later turn of the loop.
        QVERIFY(waitFor([&] { return account.requests(mark).contains(QStringLiteral("dqt_get_myblocklist")); }));
    }
    account.client.blockUser(kPeer, block);
    if (read == QLatin1String("after"))
        account.client.requestBlockList();
    QVERIFY(waitFor([&] { return account.edits.count() > confirmed; }));
    if (block)
        blocked << kPeer;
    else
        blocked.removeAll(kPeer);
    // At once, as the user may make the next change right away.
    QCOMPARE(account.client.findExtension<PrivacyManagement>()->myBlockList().blockedNumbers(), blocked);
    // A reading asked now comes behind whatever is still on its way.
    const int listsNow = account.lists.count();
    account.client.requestBlockList();
    QVERIFY(waitFor([&] { return account.lists.count() > listsNow; }));
    QCOMPARE(account.lastListNumbers(), blocked);
    Account later;
    QVERIFY(connectAs(later, user, QStringLiteral("device-2")));
    QCOMPARE(later.lastListNumbers(), blocked);
    // Nor did the client report the change undone on the way.
    for (int i = listsAtChange; i < account.lists.count(); ++i) {
        const QStringList reported = account.lists.at(i).first().value<BlockList>().blockedNumbers();
        QVERIFY2(reported == blocked, qPrintable(QStringLiteral("report %1: %2").arg(i).arg(reported.join(QLatin1Char(' ')))));
    }
}

QTEST_GUILESS_MAIN(tst_PrivacyLists)
#include "tst_privacylists.moc"
