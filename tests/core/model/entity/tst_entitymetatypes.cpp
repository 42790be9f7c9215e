/*
 * Checks that the entity types are known to Qt's meta-type system by name and survive a trip
 * between threads. Registration runs once in initTestCase(), which Qt Test calls before the other
 * slots, and the name checks depend on it. The last test wraps two records in QVariant, sends them
 * across and reads them back.
 */
#include "model/entity/BotData.h"
#include "model/entity/ChannelCreateRequest.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/Contact.h"
#include "model/entity/EntityMetaTypes.h"

#include "support/MetaTypeSupport.h"

#include <QtTest>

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
    // Names are looked up as text, so the hash types are spelled in Qt's normalized form, without
    // a space after the comma.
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
    QVERIFY2(TestSupport::isRegisteredAs(name), qPrintable(name));
}

void tst_EntityMetaTypes::recordCrossesThreadsAsCopy()
{
    Contact contact("u1", "98912", "Ali", "");
    BotData bot;
    bot.setId("b1");
    bot.setKeyboard(CustomKeyboard::startBotKeyboard());

    // The bot carries a keyboard, so the nested value must arrive as well as the plain fields.
    const QList<QVariant> received = TestSupport::sendAcrossThreads(
        {QVariant::fromValue(contact), QVariant::fromValue(bot)});
    QCOMPARE(received.size(), 2);

    QCOMPARE(received.at(0).value<Contact>().firstName(), QString("Ali"));
    QVERIFY(received.at(1).value<BotData>().keyboard().hasStartBotKey());
}

QTEST_GUILESS_MAIN(tst_EntityMetaTypes)
#include "tst_entitymetatypes.moc"
