/*
 * Checks the group, group member and group lookup records against JSON objects that are complete,
 * damaged or of the wrong type. The required keys decide whether a read happens at all: if one is
 * absent, the record must stay exactly as it was, whereas a present key with an unusable value
 * usually gives an empty value or 0. Most tests therefore start from a record that already holds
 * data, so that kept, replaced and reset values can be told apart. Copying and URL rewriting are
 * checked with StoredUrlView, which shows the address a record really holds.
 */
#include "EntityTestSupport.h"
#include "model/entity/GroupInfoMembers.h"
#include "model/entity/GroupLookup.h"

#include <QtTest>

using namespace EntityTest;

namespace {

// The date and count are JSON numbers here, not text as in a channel. Five of the eight keys are
// required; the count and the two picture addresses are not.
QJsonObject fullGroupJson()
{
    return QJsonObject{
        {"GroupAvatarThumbnailURL", servedUrl("/t.jpg")},
        {"GroupAvatarURL", servedUrl("/a.jpg")},
        {"CreationDate", 1600000000},
        {"Description", "about"},
        {"GroupJID", "g1"},
        {"MembersCount", 12},
        {"MyRole", "ADMIN"},
        {"GroupName", "Friends"},
    };
}

QJsonObject fullMemberJson()
{
    return QJsonObject{
        {"AddedByMe", 1},
        {"LastActivity", 1500},
        {"Profile", QJsonObject{{"MemberID", "u1"}, {"Nickname", "Nick"}}},
        {"Role", "OWNER"},
        {"Username", "u1"},
    };
}

// The count is text in a lookup, unlike in fullGroupJson(), and lookupReads() shows that a JSON
// number is not accepted in its place.
QJsonObject fullLookupJson()
{
    return QJsonObject{
        {"JID", "g2"},          {"Name", "Open"},        {"Description", "d"},
        {"AvatarURL", servedUrl("/a.jpg")}, {"MembersCount", "12"}, {"JoinToken", "tok"},
    };
}

// The values differ from those in fullGroupJson(), so a test can see whether a field was kept or
// read. The count of 3 is what groupNumbers() expects when MembersCount is absent.
GroupInfo oldGroup()
{
    GroupInfo group;
    group.setGroupJID("old");
    group.setGroupName("Old name");
    group.setCreationDate(7);
    group.setMyRole(MemberRole::Member);
    group.setGroupAvatarURL("https://example.com/old.jpg");
    group.setMembersCount(3);
    return group;
}

} // namespace

class tst_GroupRecords : public QObject
{
    Q_OBJECT

private slots:
    void roleWords_data();
    void roleWords();
    void roleTableHasNoVisitor();

    void groupRequiredKeys_data();
    void groupRequiredKeys();
    void groupNumbers_data();
    void groupNumbers();
    void groupWrongTypesGiveEmptyValues();
    void groupWireAndStoredForms();
    void groupLocalFlags_data();
    void groupLocalFlags();
    void groupClearAndRewrite();

    void memberReads_data();
    void memberReads();
    void memberRequiredKeys();
    void memberTable();

    void lookupRequiredKeys_data();
    void lookupRequiredKeys();
    void lookupReads_data();
    void lookupReads();
    void lookupCopiesAndEquality();
};

void tst_GroupRecords::roleWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("written");
    QTest::newRow("OWNER") << "OWNER" << 1 << "OWNER";
    QTest::newRow("ADMIN") << "ADMIN" << 2 << "ADMIN";
    QTest::newRow("MEMBER") << "MEMBER" << 3 << "MEMBER";
    QTest::newRow("NONE") << "NONE" << 0 << "NONE";
    // VISITOR is a valid channel role word but not a group one, so it reads as 0 and is written
    // back as "NONE".
    QTest::newRow("VISITOR is not a group word") << "VISITOR" << 0 << "NONE";
    QTest::newRow("lower case") << "owner" << 0 << "NONE";
    QTest::newRow("empty") << "" << 0 << "NONE";
}

void tst_GroupRecords::roleWords()
{
    QFETCH(QString, word);
    QFETCH(int, role);
    QFETCH(QString, written);
    QCOMPARE(int(groupRoleFromString(word)), role);
    QCOMPARE(groupRoleToString(role), written);
}

void tst_GroupRecords::roleTableHasNoVisitor()
{
    const QHash<int, QString> table = groupRoleTable();
    QCOMPARE(table.size(), 4);
    QVERIFY(!table.contains(MemberRole::Visitor));
    QCOMPARE(groupRoleToString(MemberRole::Visitor), QString("NONE"));
    QCOMPARE(groupRoleToString(9), QString("NONE"));
}

void tst_GroupRecords::groupRequiredKeys_data()
{
    QTest::addColumn<QString>("missing");
    for (const QString &key : GroupInfo::requiredKeys())
        QTest::newRow(qPrintable(key)) << key;
}

void tst_GroupRecords::groupRequiredKeys()
{
    QFETCH(QString, missing);
    QCOMPARE(GroupInfo::requiredKeys(),
             QStringList({"CreationDate", "Description", "GroupJID", "MyRole", "GroupName"}));
    GroupInfo group = oldGroup();
    group.setMute(true);
    // The stored form serves as the snapshot because it includes the local flags, which toJson()
    // leaves out.
    const QJsonObject before = group.toDBJson();
    QJsonObject json = fullGroupJson();
    json.remove(missing);
    // The group is muted, so a false value here would show up in the comparison if a refused read
    // took even this one key.
    json.insert("_mute", false);
    QVERIFY(!group.fromJson(json));
    QCOMPARE(group.toDBJson(), before);
    QVERIFY(!group.fromDBJson(json));
    QCOMPARE(group.toDBJson(), before);
}

void tst_GroupRecords::groupNumbers_data()
{
    QTest::addColumn<QJsonValue>("creationDate");
    QTest::addColumn<QJsonValue>("membersCount");
    QTest::addColumn<int>("expectedDate");
    QTest::addColumn<int>("expectedCount");
    QTest::newRow("numbers") << QJsonValue(120) << QJsonValue(5) << 120 << 5;
    QTest::newRow("decimal texts") << QJsonValue("120") << QJsonValue("5") << 120 << 5;
    // Fractions are not rounded or cut: 1.5 gives 0, not 1.
    QTest::newRow("fraction gives 0") << QJsonValue(1.5) << QJsonValue(2.5) << 0 << 0;
    QTest::newRow("bad text gives 0") << QJsonValue("12a") << QJsonValue("x") << 0 << 0;
    QTest::newRow("boolean gives 0") << QJsonValue(true) << QJsonValue(false) << 0 << 0;
    // An absent count keeps the 3 from oldGroup(). The date has no such row because it is a
    // required key, without which the read would be refused.
    QTest::newRow("missing count keeps earlier") << QJsonValue(1)
                                                 << QJsonValue(QJsonValue::Undefined) << 1 << 3;
}

void tst_GroupRecords::groupNumbers()
{
    QFETCH(QJsonValue, creationDate);
    QFETCH(QJsonValue, membersCount);
    QFETCH(int, expectedDate);
    QFETCH(int, expectedCount);
    QJsonObject json = withValue(fullGroupJson(), "MembersCount", membersCount);
    json.insert("CreationDate", creationDate);
    GroupInfo group = oldGroup();
    QVERIFY(group.fromJson(json));
    QCOMPARE(group.creationDate(), expectedDate);
    QCOMPARE(group.membersCount(), expectedCount);
}

void tst_GroupRecords::groupWrongTypesGiveEmptyValues()
{
    // The check for required keys looks at presence, not type: Description, GroupName and MyRole
    // are present with wrong types, so the read succeeds and empties them.
    QJsonObject json = fullGroupJson();
    json.insert("Description", 5);
    json.insert("GroupName", QJsonArray());
    json.insert("MyRole", 1);
    json.insert("GroupAvatarURL", true);
    // Absent and wrong-type addresses behave differently: the missing thumbnail keeps its earlier
    // value, while the boolean above empties the avatar.
    json.remove("GroupAvatarThumbnailURL");
    GroupInfo group = oldGroup();
    group.setGroupAvatarThumbnailURL("https://example.com/keep.jpg");
    QVERIFY(group.fromJson(json));
    QVERIFY(group.description().isEmpty());
    QVERIFY(group.groupName().isEmpty());
    QCOMPARE(group.myRole(), MemberRole::None);
    QVERIFY(group.groupAvatarURL().isEmpty());
    QCOMPARE(group.groupAvatarThumbnailURL(), QString("https://example.com/keep.jpg"));
}

void tst_GroupRecords::groupWireAndStoredForms()
{
    GroupInfo group(fullGroupJson());
    group.setMute(true);
    const QJsonObject wire = group.toJson();
    QCOMPARE(wire.size(), 8);
    QCOMPARE(wire.value("CreationDate"), QJsonValue(1600000000));
    QCOMPARE(wire.value("MembersCount"), QJsonValue(12));
    QCOMPARE(wire.value("MyRole"), QJsonValue("ADMIN"));
    QCOMPARE(wire.value("GroupAvatarURL").toString(), rewrittenUrl("/a.jpg"));
    QVERIFY(!wire.contains("_mute"));

    const QJsonObject stored = group.toDBJson();
    // The stored form has two entries more than the eight of the wire form, which carries no local
    // flags.
    QCOMPARE(stored.size(), 10);
    GroupInfo read;
    QVERIFY(read.fromDBJson(stored));
    QCOMPARE(read.toDBJson(), stored);
    QVERIFY(read.mute());
    QVERIFY(!read.removed());

    // A group without data still writes all eight keys, so a reader cannot take the presence of a
    // key as a sign of real data.
    GroupInfo empty;
    QCOMPARE(empty.toJson().size(), 8);
}

void tst_GroupRecords::groupLocalFlags_data()
{
    QTest::addColumn<QJsonValue>("mute");
    QTest::addColumn<bool>("expected");
    // Only a JSON true sets the flag; the number 1, the text "true" and an absent key all give
    // false.
    QTest::newRow("true") << QJsonValue(true) << true;
    QTest::newRow("number 1") << QJsonValue(1) << false;
    QTest::newRow("text") << QJsonValue("true") << false;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
}

void tst_GroupRecords::groupLocalFlags()
{
    QFETCH(QJsonValue, mute);
    QFETCH(bool, expected);
    const QJsonObject json = withValue(fullGroupJson(), "_mute", mute);
    GroupInfo group;
    // Starting from the opposite value makes the read do the work: the rows expecting false begin
    // muted, so an absent flag must reset it.
    group.setMute(!expected);
    QVERIFY(group.fromDBJson(json));
    QCOMPARE(group.mute(), expected);

    GroupInfo local;
    local.setMute(true);
    local.setRemoved(true);
    group.copyLocalFlags(local);
    QVERIFY(group.mute());
    QVERIFY(group.removed());
}

void tst_GroupRecords::groupClearAndRewrite()
{
    GroupInfo group(fullGroupJson());
    // Clearing makes the group count as empty but keeps its name and addresses, whereas
    // ChannelInfo::clear() wipes the name too.
    group.clear();
    QVERIFY(group.isEmpty());
    QCOMPARE(group.groupName(), QString("Friends"));
    QCOMPARE(group.groupAvatarURL(), rewrittenUrl("/a.jpg"));

    // Copy construction and assignment both take the rewritten address, and both happen before the
    // view exists. Under the view, the source still shows the served one.
    const GroupInfo copy(group);
    GroupInfo assigned;
    assigned = group;
    StoredUrlView view;
    QCOMPARE(group.groupAvatarURL(), servedUrl("/a.jpg"));
    QCOMPARE(copy.groupAvatarURL(), rewrittenUrl("/a.jpg"));
    QCOMPARE(assigned.groupAvatarThumbnailURL(), rewrittenUrl("/t.jpg"));
}

void tst_GroupRecords::memberReads_data()
{
    QTest::addColumn<QJsonValue>("addedByMe");
    QTest::addColumn<QJsonValue>("lastActivity");
    QTest::addColumn<bool>("expectedAdded");
    QTest::addColumn<int>("expectedActivity");
    QTest::newRow("number 1") << QJsonValue(1) << QJsonValue(1500) << true << 1500;
    // Any non-zero number tried here means added, and the activity time may be a number or decimal
    // text.
    QTest::newRow("number 2") << QJsonValue(2) << QJsonValue("1500") << true << 1500;
    QTest::newRow("zero") << QJsonValue(0) << QJsonValue("x") << false << 0;
    // A boolean true is not a number and reads as not added.
    QTest::newRow("boolean true") << QJsonValue(true) << QJsonValue(1.5) << false << 0;
    // An object as activity time keeps the earlier 99 set in memberReads(), while bad text and
    // fractions give 0.
    QTest::newRow("text 1") << QJsonValue("1") << QJsonValue(QJsonObject()) << false << 99;
}

void tst_GroupRecords::memberReads()
{
    QFETCH(QJsonValue, addedByMe);
    QFETCH(QJsonValue, lastActivity);
    QFETCH(bool, expectedAdded);
    QFETCH(int, expectedActivity);
    QJsonObject json = fullMemberJson();
    json.insert("AddedByMe", addedByMe);
    json.insert("LastActivity", lastActivity);
    GroupMember member;
    member.setLastActivity(99);
    QVERIFY(member.fromJson(json));
    QCOMPARE(member.addedByMe(), expectedAdded);
    QCOMPARE(member.lastActivity(), expectedActivity);
    QCOMPARE(member.role(), MemberRole::Owner);
    QCOMPARE(member.profile().nickname(), QString("Nick"));

    const QJsonObject written = member.toJson();
    // The flag is written as 1 or 0, so an incoming 2 goes out as 1 and the second read gives the
    // same record.
    QCOMPARE(written.value("AddedByMe"), QJsonValue(expectedAdded ? 1 : 0));
    GroupMember again;
    QVERIFY(again.fromJson(written));
    QCOMPARE(again.toJson(), written);
}

void tst_GroupRecords::memberRequiredKeys()
{
    // Each required key is removed in turn from a full object, and the member must come through
    // unchanged every time. The key is the failure message, as the loop has no row names.
    for (const QString &key : GroupMember::requiredKeys()) {
        GroupMember member("keep");
        member.setRole(MemberRole::Admin);
        const QJsonObject before = member.toJson();
        QJsonObject json = fullMemberJson();
        json.remove(key);
        QVERIFY2(!member.fromJson(json), qPrintable(key));
        QCOMPARE(member.toJson(), before);
    }
    GroupMember member;
    // The nickname lives in the member's profile, and the setter passes it through to there.
    member.setNickname("Shown");
    QCOMPARE(member.profile().nickname(), QString("Shown"));
}

void tst_GroupRecords::memberTable()
{
    GroupInfoMembers group;
    QVERIFY(group.memberList().isEmpty());
    GroupMember first("u1");
    first.setRole(MemberRole::Member);
    // The same username with another role: the table keeps one entry per username, and the later
    // insert replaces the earlier one.
    GroupMember second("u1");
    second.setRole(MemberRole::Admin);
    group.insertMember(first);
    group.insertMember(second);
    QCOMPARE(group.memberList(), QStringList{"u1"});

    // A failed search returns false and leaves the output argument alone, so a caller may preset
    // it with a fallback.
    GroupMember out("untouched");
    QVERIFY(!group.member("u2", &out));
    QCOMPARE(out.username(), QString("untouched"));
    QVERIFY(group.member("u1", &out));
    QCOMPARE(out.role(), MemberRole::Admin);
}

void tst_GroupRecords::lookupRequiredKeys_data()
{
    QTest::addColumn<QString>("missing");
    for (const QString &key : GroupLookup::requiredKeys())
        QTest::newRow(qPrintable(key)) << key;
}

void tst_GroupRecords::lookupRequiredKeys()
{
    QFETCH(QString, missing);
    QCOMPARE(GroupLookup::requiredKeys(),
             QStringList({"JID", "Name", "Description", "AvatarURL", "MembersCount",
                          "JoinToken"}));
    GroupLookup lookup;
    lookup.setJid("old");
    lookup.setMembersCount(4);
    // The copy is the snapshot, and the equality operator decides whether the refused read changed
    // something.
    const GroupLookup before = lookup;
    QJsonObject json = fullLookupJson();
    json.remove(missing);
    QVERIFY(!GroupLookup::hasRequiredKeys(json));
    QVERIFY(!lookup.fromJson(json));
    QVERIFY(lookup == before);
}

void tst_GroupRecords::lookupReads_data()
{
    QTest::addColumn<QJsonValue>("membersCount");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal text") << QJsonValue("12") << 12;
    QTest::newRow("JSON number gives 0") << QJsonValue(12) << 0;
    QTest::newRow("bad text gives 0") << QJsonValue("twelve") << 0;
}

void tst_GroupRecords::lookupReads()
{
    QFETCH(QJsonValue, membersCount);
    QFETCH(int, expected);
    QJsonObject json = fullLookupJson();
    json.insert("MembersCount", membersCount);
    GroupLookup lookup;
    QVERIFY(lookup.fromJson(json));
    QCOMPARE(lookup.membersCount(), expected);
    QCOMPARE(lookup.avatarURL(), rewrittenUrl("/a.jpg"));
    // The object has no thumbnail key, so the lookup gives its avatar address for both.
    QCOMPARE(lookup.avatarThumbnailURL(), lookup.avatarURL());
    QCOMPARE(lookup.joinToken(), QString("tok"));
    QCOMPARE(lookup.toJson().value("AvatarURL").toString(), rewrittenUrl("/a.jpg"));
}

void tst_GroupRecords::lookupCopiesAndEquality()
{
    GroupLookup lookup;
    QVERIFY(lookup.fromJson(fullLookupJson()));
    // One lookup holds the served address and the other the rewritten one, yet they are equal
    // because comparison goes by the rewritten form. A different join token does make them
    // unequal.
    GroupLookup rewrittenStored = lookup;
    rewrittenStored.setAvatarURL(rewrittenUrl("/a.jpg"));
    QVERIFY(lookup == rewrittenStored);
    GroupLookup other = lookup;
    other.setJoinToken("other");
    QVERIFY(lookup != other);

    // The copy holds the rewritten address for avatar and thumbnail alike, so the view no longer
    // brings back the served one from it.
    const GroupLookup copy(lookup);
    StoredUrlView view;
    QCOMPARE(lookup.avatarURL(), servedUrl("/a.jpg"));
    QCOMPARE(copy.avatarURL(), rewrittenUrl("/a.jpg"));
    QCOMPARE(copy.avatarThumbnailURL(), rewrittenUrl("/a.jpg"));
}

QTEST_GUILESS_MAIN(tst_GroupRecords)
#include "tst_grouprecords.moc"
