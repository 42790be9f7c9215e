/*
 * Checks how the channel records read JSON, write it back, copy and clear. The two builders at the
 * top make complete server objects; a test damages or replaces some keys, feeds the result to a
 * record's fromJson() and compares the getters with what must survive. The records differ in
 * strictness: ChannelInfo fills whatever it can even when it reports failure, ChannelLookup
 * changes nothing unless its required keys are present, and ChannelMemberProfile updates just the
 * keys it is given. Picture addresses go in as servedUrl() and normally come out as
 * rewrittenUrl(); a StoredUrlView exposes the held address instead.
 */
#include "EntityTestSupport.h"
#include "model/entity/ChannelCreateRequest.h"
#include "model/entity/ChannelIdAvailability.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/ChannelLookup.h"
#include "model/entity/ChannelMemberAdd.h"
#include "model/entity/ChannelMemberProfile.h"
#include "model/entity/ChannelMembersReply.h"

#include <QtTest>

using namespace EntityTest;

namespace {

// Numbers and the reply switch are text here, unlike in fullLookupJson(), where ReplyAllowed is a
// JSON boolean. The 15 keys match the size that channelWireAndStoredForms() expects from toJson().
QJsonObject fullChannelJson()
{
    return QJsonObject{
        {"ChannelID", "c1"},
        {"Name", "News"},
        {"Followed", "1"},
        {"MyRole", "OWNER"},
        {"AvatarURL", servedUrl("/a.jpg")},
        {"AvatarThumbnailURL", servedUrl("/t.jpg")},
        {"Description", "daily"},
        {"MembersCount", "12"},
        {"CreationDate", "1600000000"},
        {"ReplyAllowed", "0"},
        {"CategoryId", "cat"},
        {"OwnerUsername", "u1"},
        {"Admins", QJsonArray{"u1", "u2"}},
        {"Link", "news"},
        {"Flags", QJsonArray{"OFFICIAL"}},
    };
}

// Holds the 11 required keys and leaves out the optional JoinToken, which tests add when they need
// it. The count of -3 shows that a lookup keeps a signed number, where ChannelInfo would read a
// negative count as 0.
QJsonObject fullLookupJson()
{
    return QJsonObject{
        {"ID", "c1"},
        {"Link", "news"},
        {"Name", "News"},
        {"Description", "daily"},
        {"AvatarURL", servedUrl("/a.jpg")},
        {"AvatarThumbnailURL", servedUrl("/t.jpg")},
        {"MembersCount", "-3"},
        {"CreationDate", "1600000000"},
        {"ReplyAllowed", true},
        {"OwnerUsername", "u1"},
        {"CategoryId", "cat"},
    };
}

// The channel ID stays unset, so the value counts as empty despite its username and role;
// memberValues() relies on that.
ChannelMemberRole entry(const QString &username, MemberRole::Type role)
{
    ChannelMemberRole value;
    value.setUsername(username);
    value.setRole(role);
    return value;
}

} // namespace

// Qt Test runs the private slots as test functions and calls a slot ending in _data first, to
// supply the rows for the slot of the same name. A renamed pair must therefore be renamed
// together.
class tst_ChannelRecords : public QObject
{
    Q_OBJECT

private slots:
    void roleWords_data();
    void roleWords();

    void channelReadsEveryKeyOnItsOwn();
    void channelNumbers_data();
    void channelNumbers();
    void channelAdmins_data();
    void channelAdmins();
    void channelFlags_data();
    void channelFlags();
    void channelWireAndStoredForms();
    void channelNewAndCleared();
    void channelUrlsAndEditableData();
    void createRequest();

    void lookupRequiredKeys_data();
    void lookupRequiredKeys();
    void lookupReads();
    void lookupJoinToken();

    void memberProfileReadsPresentKeys();
    void memberValues();
    void membersRequest_data();
    void membersRequest();
};

void tst_ChannelRecords::roleWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("role");
    QTest::newRow("NONE") << "NONE" << 0;
    QTest::newRow("OWNER") << "OWNER" << 1;
    QTest::newRow("ADMIN") << "ADMIN" << 2;
    QTest::newRow("MEMBER") << "MEMBER" << 3;
    QTest::newRow("VISITOR") << "VISITOR" << 4;
    // A role of -1 marks text that is not a role word. Matching is exact, so a change of case or a
    // leading space is enough to miss.
    QTest::newRow("lower case") << "admin" << -1;
    QTest::newRow("mixed case") << "Visitor" << -1;
    QTest::newRow("padded") << " OWNER" << -1;
    QTest::newRow("empty") << "" << -1;
}

void tst_ChannelRecords::roleWords()
{
    QFETCH(QString, word);
    QFETCH(int, role);
    // An unknown word reads as 0, the same value as NONE: for "admin" the row holds -1 and
    // qMax(-1, 0) gives 0.
    QCOMPARE(int(memberRoleFromString(word)), qMax(role, 0));
    // Writing back is compared for known words alone, since an unknown word has become 0 and would
    // come back as "NONE".
    if (role >= 0)
        QCOMPARE(memberRoleToString(role), word);
    // Numbers outside the table, on either side, are written as "NONE" and never as empty text.
    QCOMPARE(memberRoleToString(7), QString("NONE"));
    QCOMPARE(memberRoleToString(-1), QString("NONE"));
    QCOMPARE(memberRoleTable().size(), 5);
}

// A false result from fromJson() does not mean an untouched record. With ChannelID absent, a
// numeric Name and a null Link, the two bad texts become empty while the description, role and
// count are still filled in. A caller must look at the result before using the record.
void tst_ChannelRecords::channelReadsEveryKeyOnItsOwn()
{
    QJsonObject json = fullChannelJson();
    json.remove("ChannelID");
    json.insert("Name", 5);
    json.insert("Link", QJsonValue::Null);
    ChannelInfo channel;
    QVERIFY(!channel.fromJson(json));
    QVERIFY(channel.name().isEmpty());
    QVERIFY(channel.link().isEmpty());
    QCOMPARE(channel.description(), QString("daily"));
    QCOMPARE(channel.myRole(), MemberRole::Owner);
    QCOMPARE(channel.membersCount(), 12u);
    QVERIFY(!channel.fromDBJson(json));
}

void tst_ChannelRecords::channelNumbers_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<quint32>("count");
    QTest::addColumn<quint32>("date");
    QTest::newRow("decimal text") << QJsonValue("12") << 12u << 12u;
    // Only decimal text is accepted for these two keys, so the JSON number 12 gives 0 although the
    // text "12" gives 12.
    QTest::newRow("JSON number gives 0") << QJsonValue(12) << 0u << 0u;
    // 4294967295 is the largest quint32. One more does not wrap round or stop at the limit but
    // reads as 0, like other unusable text.
    QTest::newRow("largest") << QJsonValue("4294967295") << 4294967295u << 4294967295u;
    QTest::newRow("too large gives 0") << QJsonValue("4294967296") << 0u << 0u;
    QTest::newRow("negative gives 0") << QJsonValue("-1") << 0u << 0u;
    QTest::newRow("not a number") << QJsonValue("12x") << 0u << 0u;
    // This is the one row where the two fields part: a missing count becomes 4294967295, the value
    // clear() also leaves, while a missing date becomes 0. A count of 0 can thus be told from an
    // absent one.
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 4294967295u << 0u;
}

void tst_ChannelRecords::channelNumbers()
{
    QFETCH(QJsonValue, value);
    QFETCH(quint32, count);
    QFETCH(quint32, date);
    QJsonObject json = fullChannelJson();
    json.remove("MembersCount");
    json.remove("CreationDate");
    // An undefined value stands for an absent key, so in that row both keys stay removed.
    if (!value.isUndefined()) {
        json.insert("MembersCount", value);
        json.insert("CreationDate", value);
    }
    ChannelInfo channel;
    QVERIFY(channel.fromJson(json));
    QCOMPARE(channel.membersCount(), count);
    QCOMPARE(channel.creationDate(), date);
    QCOMPARE(channel.toJson().value("MembersCount"), QJsonValue(QString::number(count)));

    // The count for a missing key is written out as the text "4294967295" and reads back as the
    // same number, so a second pass through JSON changes nothing.
    ChannelInfo again;
    QVERIFY(again.fromJson(channel.toJson()));
    QCOMPARE(again.membersCount(), count);
    QCOMPARE(again.creationDate(), date);
}

void tst_ChannelRecords::channelAdmins_data()
{
    QTest::addColumn<QJsonValue>("admins");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("present list replaces") << QJsonValue(QJsonArray{"u3"}) << QStringList{"u3"};
    QTest::newRow("empty list empties") << QJsonValue(QJsonArray()) << QStringList();
    QTest::newRow("absent empties") << QJsonValue(QJsonValue::Undefined) << QStringList();
    QTest::newRow("wrong type empties") << QJsonValue("u3") << QStringList();
    // A bad element keeps its place as an empty string instead of being dropped: "u3" and 4 become
    // "u3" and "".
    QTest::newRow("non-string element") << QJsonValue(QJsonArray{"u3", 4})
                                        << QStringList{"u3", ""};
}

void tst_ChannelRecords::channelAdmins()
{
    QFETCH(QJsonValue, admins);
    QFETCH(QStringList, expected);
    // The braces matter: with ChannelInfo() as the argument, this line would declare a function
    // and not an object.
    ChannelInfo channel(ChannelInfo{});
    QVERIFY(channel.fromJson(fullChannelJson()));
    QCOMPARE(channel.admins(), QStringList({"u1", "u2"}));

    // The record already holds u1 and u2, so the absent and wrong-type rows prove that old admins
    // are erased, not kept.
    const QJsonObject json = withValue(fullChannelJson(), "Admins", admins);
    QVERIFY(channel.fromJson(json));
    QCOMPARE(channel.admins(), expected);
    // An empty admin list is left out of the written object altogether, not written as an empty
    // array.
    QCOMPARE(channel.toJson().contains("Admins"), !expected.isEmpty());
}

void tst_ChannelRecords::channelFlags_data()
{
    QTest::addColumn<QJsonValue>("flags");
    QTest::addColumn<bool>("official");
    // The official mark needs the exact upper-case word inside an array; other words may stand
    // beside it.
    QTest::newRow("word in array") << QJsonValue(QJsonArray{"X", "OFFICIAL"}) << true;
    QTest::newRow("lower case") << QJsonValue(QJsonArray{"official"}) << false;
    QTest::newRow("plain string") << QJsonValue("OFFICIAL") << false;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
}

void tst_ChannelRecords::channelFlags()
{
    QFETCH(QJsonValue, flags);
    QFETCH(bool, official);
    const QJsonObject json = withValue(fullChannelJson(), "Flags", flags);
    ChannelInfo channel;
    channel.fromJson(json);
    QCOMPARE(channel.isOfficial(), official);
    // toArray() gives an empty array for a value that is not one, so the plain string and missing
    // rows expect no flags at all.
    QCOMPARE(channel.flags(), flags.toArray());
}

// The wire form is what toJson() gives and the stored form is what toDBJson() gives. Mute is local
// state: it travels in the stored form under _Muted and must not appear on the wire.
void tst_ChannelRecords::channelWireAndStoredForms()
{
    ChannelInfo channel;
    QVERIFY(channel.fromJson(fullChannelJson()));
    channel.setMuted(true);
    const QJsonObject wire = channel.toJson();
    QCOMPARE(wire.size(), 15);
    QCOMPARE(wire.value("CreationDate"), QJsonValue("1600000000"));
    QCOMPARE(wire.value("MyRole"), QJsonValue("OWNER"));
    QCOMPARE(wire.value("AvatarURL").toString(), rewrittenUrl("/a.jpg"));
    QVERIFY(!wire.contains("_Muted"));

    const QJsonObject stored = channel.toDBJson();
    ChannelInfo read;
    QVERIFY(read.fromDBJson(stored));
    QCOMPARE(read.toDBJson(), stored);
    QVERIFY(read.muted());

    // The record is muted from the previous read, so a false value afterwards shows that an absent
    // _Muted resets the flag.
    QJsonObject withoutMute = stored;
    withoutMute.remove("_Muted");
    QVERIFY(read.fromDBJson(withoutMute));
    QVERIFY(!read.muted());

    // 9 lies outside the role table; the cast forces it in to show that writing falls back to
    // "NONE".
    channel.setMyRole(static_cast<MemberRole::Type>(9));
    QCOMPARE(channel.toJson().value("MyRole"), QJsonValue("NONE"));
}

void tst_ChannelRecords::channelNewAndCleared()
{
    // A fresh record and a cleared one both count as empty, yet their member counts differ: 0 here
    // and 4294967295 after clear().
    ChannelInfo fresh;
    QCOMPARE(fresh.membersCount(), 0u);
    QVERIFY(fresh.isEmpty());
    ChannelInfo channel;
    channel.fromJson(fullChannelJson());
    channel.setMuted(true);
    channel.clear();
    QVERIFY(channel.isEmpty());
    QCOMPARE(channel.membersCount(), 4294967295u);
    QVERIFY(channel.name().isEmpty());
    QVERIFY(channel.admins().isEmpty());
    QVERIFY(channel.flags().isEmpty());
    QVERIFY(!channel.muted());

    // The setter takes a bool but the getter returns the text "1" or "0", so a caller must not
    // test the result for emptiness.
    channel.setReplyAllowed(true);
    QCOMPARE(channel.replyAllowed(), QString("1"));
    channel.setReplyAllowed(false);
    QCOMPARE(channel.replyAllowed(), QString("0"));
}

void tst_ChannelRecords::channelUrlsAndEditableData()
{
    ChannelInfo channel;
    channel.fromJson(fullChannelJson());
    channel.setMuted(true);
    QCOMPARE(channel.avatarThumbnailURL(), rewrittenUrl("/t.jpg"));

    ChannelInfo edited = channel;
    // The edited record now holds the rewritten address while the original holds the served one.
    // They must still compare as the same, or an unchanged picture would look like an edit. The
    // link does count as editable data.
    edited.setAvatarURL(rewrittenUrl("/a.jpg"));
    QVERIFY(channel.hasSameEditableData(edited));
    edited.setLink("other");
    QVERIFY(!channel.hasSameEditableData(edited));

    ChannelInfo other;
    other.copyMuted(channel);
    QVERIFY(other.muted());

    // Copying takes the rewritten addresses, not the held ones. The copy is made before the view
    // exists; under the view, the original shows the served address and the copy still shows the
    // rewritten one.
    const ChannelInfo copy(channel);
    StoredUrlView view;
    QCOMPARE(channel.avatarURL(), servedUrl("/a.jpg"));
    QCOMPARE(copy.avatarURL(), rewrittenUrl("/a.jpg"));
    QCOMPARE(copy.avatarThumbnailURL(), rewrittenUrl("/t.jpg"));
    QVERIFY(copy.muted());
    QCOMPARE(copy.admins(), channel.admins());
}

// Whether a request is empty follows the channel name here: blanking the name makes it empty even
// though the members and the other channel data are still set. infoRef() reaches the held channel
// itself, so changes through it take effect at once.
void tst_ChannelRecords::createRequest()
{
    ChannelCreateRequest request;
    QVERIFY(request.isEmpty());
    ChannelInfo info;
    info.fromJson(fullChannelJson());
    request.setInfo(info);
    request.setMembers({"u5", "u6"});
    QVERIFY(!request.isEmpty());
    request.infoRef()->setName(QString());
    QVERIFY(request.isEmpty());
    request.infoRef()->setName("News");

    // Each username becomes an object in list order, with the role VISITOR supplied by the request
    // because the member list holds names alone.
    const QJsonArray members = request.membersJson();
    QCOMPARE(members.size(), 2);
    QCOMPARE(members.at(0).toObject(),
             QJsonObject({{"Username", "u5"}, {"Role", "VISITOR"}}));
    QCOMPARE(members.at(1).toObject().value("Username"), QJsonValue("u6"));

    // Clearing only makes the request count as empty; members and description remain, so a reused
    // request must have its members set again.
    request.clear();
    QVERIFY(request.isEmpty());
    QCOMPARE(request.members(), QStringList({"u5", "u6"}));
    QCOMPARE(request.info().description(), QString("daily"));
}

void tst_ChannelRecords::lookupRequiredKeys_data()
{
    QTest::addColumn<QString>("missing");
    // The rows come from the class's own list, so a newly required key gets a row without a change
    // here.
    for (const QString &key : ChannelLookup::requiredKeys())
        QTest::newRow(qPrintable(key)) << key;
}

void tst_ChannelRecords::lookupRequiredKeys()
{
    QFETCH(QString, missing);
    // The fixed number guards the row source: a key dropped from the list would otherwise just
    // lose its row without a failure.
    QCOMPARE(ChannelLookup::requiredKeys().size(), 11);
    ChannelLookup lookup;
    lookup.setId("old");
    lookup.setMembersCount(9);
    QJsonObject json = fullLookupJson();
    // The optional token is present to show that nothing is taken from a refused object, not even
    // a key that is itself valid.
    json.insert("JoinToken", "tok");
    json.remove(missing);
    QVERIFY(!ChannelLookup::hasRequiredKeys(json));
    QVERIFY(!lookup.fromJson(json));
    QCOMPARE(lookup.id(), QString("old"));
    QCOMPARE(lookup.membersCount(), 9);
    QVERIFY(!lookup.hasJoinToken());
}

void tst_ChannelRecords::lookupReads()
{
    ChannelLookup lookup;
    QVERIFY(lookup.fromJson(fullLookupJson()));
    QCOMPARE(lookup.membersCount(), -3);
    QCOMPARE(lookup.creationDate(), 1600000000u);
    QVERIFY(lookup.replyAllowed());
    QCOMPARE(lookup.avatarURL(), rewrittenUrl("/a.jpg"));
    QVERIFY(!lookup.hasJoinToken());
    const QJsonObject written = lookup.toJson();
    QCOMPARE(written.value("MembersCount"), QJsonValue("-3"));
    QVERIFY(!written.contains("JoinToken"));

    // All keys are present but their values are unusable, so the read succeeds and replaces the
    // earlier values with defaults. The text "1" is not a boolean and gives false, and the JSON
    // number 5 gives 0 because the count must be text.
    QJsonObject json = fullLookupJson();
    json.insert("ReplyAllowed", "1");
    json.insert("CreationDate", "yesterday");
    json.insert("MembersCount", 5);
    json.insert("Name", false);
    QVERIFY(lookup.fromJson(json));
    QVERIFY(!lookup.replyAllowed());
    QCOMPARE(lookup.creationDate(), 0u);
    QCOMPARE(lookup.membersCount(), 0);
    QVERIFY(lookup.name().isEmpty());

    const ChannelLookup copy(lookup);
    StoredUrlView view;
    QCOMPARE(copy.avatarThumbnailURL(), rewrittenUrl("/t.jpg"));
    QCOMPARE(lookup.avatarThumbnailURL(), servedUrl("/t.jpg"));
}

void tst_ChannelRecords::lookupJoinToken()
{
    QJsonObject json = fullLookupJson();
    json.insert("JoinToken", "tok");
    ChannelLookup lookup;
    QVERIFY(lookup.fromJson(json));
    QVERIFY(lookup.hasJoinToken());
    QCOMPARE(lookup.toJson().value("JoinToken"), QJsonValue("tok"));
    // The second object has no JoinToken, and the earlier token stays. Reusing one lookup for
    // another channel would carry the old token over.
    QVERIFY(lookup.fromJson(fullLookupJson()));
    QVERIFY(lookup.hasJoinToken());
    QCOMPARE(lookup.joinToken(), QString("tok"));

    ChannelLookup read;
    QVERIFY(read.fromJson(lookup.toJson()));
    QCOMPARE(read.toJson(), lookup.toJson());
}

void tst_ChannelRecords::memberProfileReadsPresentKeys()
{
    ChannelMemberProfile member(QJsonObject{{"Username", "u1"}, {"Nickname", "Nick"},
                                            {"Motto", "m"}, {"Role", "ADMIN"},
                                            {"AvatarThumbnailURL", servedUrl("/t.jpg")}});
    // The address comes back exactly as served with no view in place, unlike in ChannelInfo and
    // ChannelLookup.
    QCOMPARE(member.avatarThumbnailURL(), servedUrl("/t.jpg"));
    // Only the username is given, so the nickname and role from the constructor stay as they were.
    member.fromJson(QJsonObject{{"Username", "u2"}});
    QCOMPARE(member.username(), QString("u2"));
    QCOMPARE(member.nickname(), QString("Nick"));
    QCOMPARE(member.role(), MemberRole::Admin);
    // A present key of the wrong type is not treated as absent: the number 3 empties the motto
    // that an absent key would have kept.
    member.fromJson(QJsonObject{{"Role", "OWNER"}, {"Motto", 3}});
    QCOMPARE(member.role(), MemberRole::Owner);
    QVERIFY(member.motto().isEmpty());
    QCOMPARE(member.roleText(), QString("OWNER"));
    QCOMPARE(ChannelMemberProfile(member.toJson()).toJson(), member.toJson());
}

void tst_ChannelRecords::memberValues()
{
    ChannelMemberRole role = entry("u1", MemberRole::Admin);
    QVERIFY(role.isEmpty());
    role.setChannelID("c1");
    QVERIFY(!role.isEmpty());
    // clear() removes what makes the value non-empty but leaves the username and role readable.
    role.clear();
    QVERIFY(role.isEmpty());
    QCOMPARE(role.username(), QString("u1"));
    QCOMPARE(role.role(), MemberRole::Admin);

    ChannelMemberAdd add;
    add.setChannelID("c1");
    // A channel ID alone is not enough; the value needs members too.
    QVERIFY(add.isEmpty());
    add.setMembers({entry("u1", MemberRole::Member), entry("u2", MemberRole::Member)});
    QVERIFY(!add.isEmpty());
    ChannelMemberAdd reordered = add;
    QVERIFY(reordered == add);
    // Equality depends on member order, so the same two entries swapped make a different value.
    reordered.setMembers({entry("u2", MemberRole::Member), entry("u1", MemberRole::Member)});
    QVERIFY(reordered != add);
    add.clear();
    QVERIFY(add.isEmpty());
    QCOMPARE(add.members().size(), 2);

    ChannelIdAvailability availability;
    QVERIFY(!availability.available());
}

void tst_ChannelRecords::membersRequest_data()
{
    QTest::addColumn<int>("memberType");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<bool>("empty");
    // The text is the type less one for types 1 to 3, so type 3 gives "2".
    QTest::newRow("type 1") << 1 << 20 << "0" << false;
    QTest::newRow("type 2") << 2 << 20 << "1" << false;
    QTest::newRow("type 3") << 3 << 20 << "2" << false;
    QTest::newRow("unset type") << 0 << 20 << "" << true;
    // Type 4 has no text yet does not count as empty, while an unset type or a count of 0 does.
    // Checking isEmpty() alone does not rule out an empty type text.
    QTest::newRow("type 4") << 4 << 20 << "" << false;
    QTest::newRow("no count") << 1 << 0 << "0" << true;
}

void tst_ChannelRecords::membersRequest()
{
    QFETCH(int, memberType);
    QFETCH(int, count);
    QFETCH(QString, typeText);
    QFETCH(bool, empty);
    ChannelMembersRequest request;
    request.setChannelID("c1");
    request.setMemberType(memberType);
    request.setCount(count);
    request.setOffset(40);
    QCOMPARE(request.memberTypeText(), typeText);
    QCOMPARE(request.isEmpty(), empty);

    ChannelMembersReply reply;
    reply.setRequest(request);
    reply.setMembers({ChannelMemberProfile(QJsonObject{{"Username", "u1"}})});
    const ChannelMembersReply copy = reply;
    QVERIFY(copy.request() == request);
    QCOMPARE(copy.members().size(), 1);

    // The reply keeps its own copy of the request, so clearing this one leaves the reply's
    // unchanged and the two differ.
    request.clear();
    QVERIFY(request.isEmpty());
    QVERIFY(request != reply.request());
    QCOMPARE(request.offset(), 0);
}

// The guiless main runs without a display. The .moc include after it is needed because a class
// with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_ChannelRecords)
#include "tst_channelrecords.moc"
