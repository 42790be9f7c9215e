#include "model/entity/BotData.h"
#include "model/entity/ChannelCreateRequest.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/Contact.h"
#include "model/entity/EntityMetaTypes.h"

#include <QThread>
#include <QtTest>

namespace {

// Emits a record from a worker thread into a queued connection.
class Sender : public QObject
{
    Q_OBJECT
signals:
    void sent(const QVariant &value);
};

} // namespace

class tst_EntityMetaTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerEntityMetaTypes(); }
    void registeredUnderClassName_data();
    void registeredUnderClassName();
    void recordCrossesThreadsAsCopy();
};

void tst_EntityMetaTypes::registeredUnderClassName_data()
{
    QTest::addColumn<QString>("name");
    const char *const names[] = {
        "Profile", "Contact", "UserLookup", "LastSeen", "Members",
        "GroupInfo", "GroupMember", "GroupInfoMembers", "GroupLookup",
        "QHash<QString,GroupInfo>", "QHash<QString,GroupMember>",
        "ChannelInfo", "QHash<QString,ChannelInfo>", "ChannelCreateRequest", "ChannelLookup",
        "ChannelMemberProfile", "ChannelMemberRole", "ChannelMemberAdd",
        "ChannelIdAvailability", "ChannelMembersRequest", "ChannelMembersReply",
        "BotData", "CustomKey", "CustomKeyboard", "CustomKeyClick",
    };
    for (const char *name : names)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_EntityMetaTypes::registeredUnderClassName()
{
    QFETCH(QString, name);
    const int id = QMetaType::type(name.toLatin1());
    QVERIFY2(id != QMetaType::UnknownType, qPrintable(name));
    QCOMPARE(QString::fromLatin1(QMetaType::typeName(id)), name);
    void *made = QMetaType::create(id);
    QVERIFY(made);
    QMetaType::destroy(id, made);
}

void tst_EntityMetaTypes::recordCrossesThreadsAsCopy()
{
    Contact contact("u1", "98912", "Ali", "");
    BotData bot;
    bot.setId("b1");
    bot.setKeyboard(CustomKeyboard::startBotKeyboard());

    QThread worker;
    Sender sender;
    sender.moveToThread(&worker);
    QList<QVariant> received;
    connect(&sender, &Sender::sent, this, [&received](const QVariant &value) {
        received.append(value);
    }, Qt::QueuedConnection);
    worker.start();
    QMetaObject::invokeMethod(&sender, [&] {
        emit sender.sent(QVariant::fromValue(contact));
        emit sender.sent(QVariant::fromValue(bot));
    });
    QTRY_COMPARE(received.size(), 2);
    worker.quit();
    worker.wait();

    QCOMPARE(received.at(0).value<Contact>().firstName(), QString("Ali"));
    QVERIFY(received.at(1).value<BotData>().keyboard().hasStartBotKey());
}

QTEST_GUILESS_MAIN(tst_EntityMetaTypes)
#include "tst_entitymetatypes.moc"
