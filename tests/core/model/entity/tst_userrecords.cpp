/*
 * Checks the records kept about people: Profile, the Contact that holds one, UserLookup and
 * Members. Most tests fill a record from JSON or setters, then use the getters, toJson() or
 * toDBJson() to see what was accepted, converted or refused. Avatar URLs go in as servedUrl() text
 * and are expected back as rewrittenUrl() text, until a StoredUrlView is created to look at what
 * is really stored. The user name in Globals outlives a single test, so cleanup() empties it.
 */
#include "EntityTestSupport.h"
#include "model/entity/Contact.h"
#include "model/entity/Members.h"
#include "model/entity/UserLookup.h"
#include "runtime/Globals.h"

#include <QtTest>

using namespace EntityTest;

namespace {

// Holds the six required keys and eight optional ones. The JSON types matter: OfficialUser and
// LastActivity are text, while _mute and Blocked are real booleans, and a value of another type is
// not converted. CanReply is "maybe" to show that it passes through as plain text and not as a
// flag.
QJsonObject fullContactJson()
{
    return QJsonObject{
        {"MemberID", "u42"},
        {"CanReply", "maybe"},
        {"AvatarURL", servedUrl("/a.jpg")},
        {"AvatarThumbnailURL", servedUrl("/t.jpg")},
        {"Nickname", "Nick"},
        {"Motto", "carpe diem"},
        {"KelvaniId", "nick42"},
        {"OfficialUser", "1"},
        {"LastActivity", "1600000000"},
        {"Number", "989121234567"},
        {"FirstName", "Ali"},
        {"LastName", "Rezaei"},
        {"_mute", true},
        {"Blocked", true},
    };
}

// OfficialUser is a boolean here, but the text "1" in a contact. Neither reader accepts the
// other's form, so the two objects can't share this value.
QJsonObject fullLookupJson()
{
    return QJsonObject{
        {"UserID", "u7"},
        {"Username", "name7"},
        {"Nickname", "Seven"},
        {"AvatarURL", servedUrl("/a.jpg")},
        {"AvatarThumbnailURL", servedUrl("/t.jpg")},
        {"OfficialUser", true},
        {"Motto", "m"},
    };
}

Contact storedContact()
{
    Contact contact;
    // The JSON from the server side has no _isMyContact key, so the flag is set by hand;
    // fromJson() leaves it as it was.
    contact.setIsMyContact(true);
    contact.fromJson(fullContactJson());
    return contact;
}

} // namespace

class tst_UserRecords : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after each test function and each data row, so an own id set by
    // displayName() can't make a later contact count as the user.
    void cleanup() { Globals::setUserName(QString()); }

    void profileOfficialFlag_data();
    void profileOfficialFlag();
    void profileLastActivity_data();
    void profileLastActivity();
    void profileWritesNineStrings();
    void profileWithoutMemberIdIsEmpty();

    void contactRequiredKeys_data();
    void contactRequiredKeys();
    void contactEmptyMemberIdFailsAfterReading();
    void contactWrongTypesGiveEmptyValues();
    void contactStoredFormRoundTrips();
    void contactStoredFormNeedsMyContactFlag();
    void contactClearAndEquality();
    void displayName_data();
    void displayName();
    void displayNumber_data();
    void displayNumber();
    void avatarUrlsRewrittenOnGettersAndCopies();

    void lookupRequiredKeys_data();
    void lookupRequiredKeys();
    void lookupReadsWireTypes();
    void lookupAssignmentRewritesUrls();

    void membersTables();
};

void tst_UserRecords::profileOfficialFlag_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("official");
    QTest::newRow("text 1") << QJsonValue("1") << true;
    QTest::newRow("text 0") << QJsonValue("0") << false;
    QTest::newRow("other text") << QJsonValue("true") << false;
    // Neither a boolean nor a number is converted: of these values, the text "1" alone makes the
    // profile official.
    QTest::newRow("boolean true") << QJsonValue(true) << false;
    QTest::newRow("number 1") << QJsonValue(1) << false;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
}

void tst_UserRecords::profileOfficialFlag()
{
    QFETCH(QJsonValue, value);
    QFETCH(bool, official);
    const QJsonObject json = withValue(QJsonObject{{"MemberID", "u1"}}, "OfficialUser", value);
    Profile profile;
    // Starts as true, so a false result shows that reading overwrote the flag, even when the key
    // is missing.
    profile.setOfficialUser(true);
    QVERIFY(profile.fromJson(json));
    QCOMPARE(profile.officialUser(), official);
    // The flag is written as text whatever type was read, so the output can be read back by the
    // same rule.
    QCOMPARE(profile.toJson().value("OfficialUser"), QJsonValue(official ? "1" : "0"));
}

void tst_UserRecords::profileLastActivity_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QDateTime>("expected");
    QTest::addColumn<QString>("written");
    // Equals the 1000 seconds the test sets before reading, so this result means that the old
    // value was kept.
    const QDateTime earlier = QDateTime::fromSecsSinceEpoch(1000);
    const QDateTime time = QDateTime::fromSecsSinceEpoch(1600000000);
    QTest::newRow("decimal text") << QJsonValue("1600000000") << time << "1600000000";
    // The fraction is cut off: 1600000000.9 stays 1600000000 and does not round up.
    QTest::newRow("number with fraction") << QJsonValue(1600000000.9) << time << "1600000000";
    // A missing key clears the earlier time, unlike a value of an unusable type further down,
    // which keeps it.
    QTest::newRow("missing gives unset") << QJsonValue(QJsonValue::Undefined) << QDateTime()
                                         << "0";
    QTest::newRow("unparsable text gives unset") << QJsonValue("soon") << QDateTime() << "0";
    QTest::newRow("boolean keeps earlier") << QJsonValue(true) << earlier << "1000";
    QTest::newRow("object keeps earlier") << QJsonValue(QJsonObject()) << earlier << "1000";
    // 1e300 is far outside the range of a 64-bit integer; the result is an unset time, not the
    // largest possible one.
    QTest::newRow("absurd number gives unset") << QJsonValue(1e300) << QDateTime() << "0";
}

void tst_UserRecords::profileLastActivity()
{
    QFETCH(QJsonValue, value);
    QFETCH(QDateTime, expected);
    QFETCH(QString, written);
    const QJsonObject json = withValue(QJsonObject{{"MemberID", "u1"}}, "LastActivity", value);
    Profile profile;
    profile.setLastActivitySeconds(1000);
    profile.fromJson(json);
    QCOMPARE(profile.lastActivityTime(), expected);
    QCOMPARE(profile.lastActivity(), written);

    // The written text must lead back to the same time. An unset time is written as "0", so "0"
    // has to be read as unset and not as the start of 1970.
    Profile again(profile.toJson());
    QCOMPARE(again.lastActivityTime(), expected);
}

void tst_UserRecords::profileWritesNineStrings()
{
    const Profile profile(fullContactJson());
    const QJsonObject json = profile.toJson();
    // The input has 14 keys and nine come back, so a profile does not carry along all that it was
    // given. The loop below shows that even the time and the official flag are text.
    QCOMPARE(json.size(), 9);
    for (const QString &key : json.keys())
        QVERIFY2(json.value(key).isString(), qPrintable(key));
    // The URL is written in its rewritten form, not as the server sent it.
    QCOMPARE(json.value("AvatarURL").toString(), rewrittenUrl("/a.jpg"));
    QCOMPARE(json.value("CanReply").toString(), QString("maybe"));
    QCOMPARE(json.value("KelvaniId").toString(), QString("nick42"));
}

void tst_UserRecords::profileWithoutMemberIdIsEmpty()
{
    Profile profile(fullContactJson());
    // A failed read does not leave the old profile in place: the id and the motto from the first
    // read are gone. A Contact behaves differently when a required key is missing, as
    // contactRequiredKeys shows.
    QVERIFY(!profile.fromJson(QJsonObject{{"Nickname", "n"}}));
    QVERIFY(profile.isEmpty());
    QVERIFY(profile.motto().isEmpty());
}

void tst_UserRecords::contactRequiredKeys_data()
{
    QTest::addColumn<QString>("missing");
    // One row per key, named after it, so a failure tells which missing key was let through.
    for (const QString &key : Contact::requiredKeys())
        QTest::newRow(qPrintable(key)) << key;
}

void tst_UserRecords::contactRequiredKeys()
{
    QFETCH(QString, missing);
    // Compares the order as well as the names, so reordering the list fails here too.
    QCOMPARE(Contact::requiredKeys(),
             QStringList({"MemberID", "Nickname", "CanReply", "AvatarThumbnailURL", "AvatarURL",
                          "Motto"}));
    Contact contact("u1", "98912", "First", "Last");
    contact.setMute(true);
    // The stored form covers the names, the number, the mute flag and the profile, so comparing it
    // later reveals a partly applied read.
    const QJsonObject before = contact.toDBJson();

    QJsonObject json = fullContactJson();
    json.remove(missing);
    QVERIFY(!contact.fromJson(json));
    // The presence check must come before the first assignment: a refused object leaves the
    // contact exactly as it was.
    QCOMPARE(contact.toDBJson(), before);

    // fromDBJson() also refuses an object without this flag. Adding it makes the missing required
    // key the one reason left for failing.
    json.insert("_isMyContact", true);
    QVERIFY(!contact.fromDBJson(json));
    QCOMPARE(contact.toDBJson(), before);
}

void tst_UserRecords::contactEmptyMemberIdFailsAfterReading()
{
    QJsonObject json = fullContactJson();
    // The key is present, so the presence check passes and the other fields are read before the
    // empty id makes the result false. The number changes from "1" to "989121234567", which shows
    // that a caller can't count on the old contents after this kind of failure.
    json.insert("MemberID", "");
    Contact contact("u1", "1", "a", "b");
    contact.setBlocked(true);
    QVERIFY(!contact.fromJson(json));
    QVERIFY(contact.isEmpty());
    QCOMPARE(contact.number(), QString("989121234567"));
    QVERIFY(contact.blocked());
}

void tst_UserRecords::contactWrongTypesGiveEmptyValues()
{
    // All six required keys are present, though with wrong types, and Null counts as present.
    // Reading therefore succeeds, and each unusable value becomes empty text or false. LastName is
    // left out altogether and is expected to be empty too.
    const QJsonObject json{
        {"MemberID", "u1"}, {"Nickname", 5},        {"CanReply", true},
        {"AvatarURL", QJsonArray()}, {"AvatarThumbnailURL", QJsonValue::Null},
        {"Motto", QJsonObject()}, {"Number", 98912}, {"FirstName", false},
        {"_mute", "true"},  {"Blocked", 1},
    };
    // Starts from a filled contact; with a new one, the empty results would not show that old
    // values are overwritten.
    Contact contact = storedContact();
    QVERIFY(contact.fromJson(json));
    QVERIFY(contact.nickname().isEmpty());
    QVERIFY(contact.canReply().isEmpty());
    QVERIFY(contact.avatarURL().isEmpty());
    QVERIFY(contact.avatarThumbnailURL().isEmpty());
    QVERIFY(contact.motto().isEmpty());
    QVERIFY(contact.number().isEmpty());
    QVERIFY(contact.firstName().isEmpty());
    QVERIFY(contact.lastName().isEmpty());
    // The text "true" and the number 1 are not booleans, so both flags, true before the read,
    // become false.
    QVERIFY(!contact.mute());
    QVERIFY(!contact.blocked());
}

void tst_UserRecords::contactStoredFormRoundTrips()
{
    Contact contact = storedContact();
    Profile profile = contact.profile();
    // The extra 789 milliseconds are there to be lost: the stored form keeps whole seconds, so the
    // time read back further down is exactly 1600000000.
    profile.setLastActivity(QDateTime::fromMSecsSinceEpoch(1600000000789));
    // profile is a separate copy, so the new time reaches the contact through this call and not
    // before.
    contact.setProfile(profile);
    const QJsonObject stored = contact.toDBJson();
    // The 14 keys of fullContactJson() plus _isMyContact.
    QCOMPARE(stored.size(), 15);
    QCOMPARE(stored.value("_isMyContact"), QJsonValue(true));
    QCOMPARE(stored.value("_mute"), QJsonValue(true));
    QCOMPARE(stored.value("Number"), QJsonValue("989121234567"));

    Contact read;
    QVERIFY(read.fromDBJson(stored));
    QCOMPARE(read.toDBJson(), stored);
    QVERIFY(read.isMyContact());
    QVERIFY(read.mute());
    QVERIFY(read.blocked());
    QCOMPARE(read.firstName(), QString("Ali"));
    QCOMPARE(read.profile().lastActivityTime(), QDateTime::fromSecsSinceEpoch(1600000000));
    QVERIFY(read.profile().officialUser());

    // The same round trip with almost nothing set: null texts and an unset time must come back as
    // such, and the time must not turn into 1970.
    Contact unset("u9", QString(), QString(), QString());
    Contact unsetRead;
    QVERIFY(unsetRead.fromDBJson(unset.toDBJson()));
    QCOMPARE(unsetRead.toDBJson(), unset.toDBJson());
    QVERIFY(!unsetRead.profile().lastActivityTime().isValid());
}

void tst_UserRecords::contactStoredFormNeedsMyContactFlag()
{
    Contact read;
    // toJson() leaves out _isMyContact, and fromDBJson() takes its absence as a sign that this is
    // not the stored form.
    QVERIFY(!read.fromDBJson(storedContact().toJson()));
    QVERIFY(read.isEmpty());

    QJsonObject stored = storedContact().toDBJson();
    // The flag has to be present, but its type is not a reason to refuse: the text "1" lets the
    // read succeed and counts as false.
    stored.insert("_isMyContact", "1");
    QVERIFY(read.fromDBJson(stored));
    QVERIFY(!read.isMyContact());
}

void tst_UserRecords::contactClearAndEquality()
{
    Contact contact = storedContact();
    // Clearing empties the id and the nickname but keeps the number, so a cleared contact is empty
    // by isEmpty() and yet not equal to a new one in every field.
    contact.clear();
    QVERIFY(contact.isEmpty());
    QCOMPARE(contact.number(), QString("989121234567"));
    QVERIFY(contact.nickname().isEmpty());

    Contact a("u1", "1", "A", "A");
    Contact b("u1", "2", "B", "B");
    // Equality goes by the member id: different numbers and names don't matter here, and the next
    // check differs in the id alone. Comparing two contacts therefore can't tell whether a
    // contact's details have changed.
    QVERIFY(a == b);
    QVERIFY(a != Contact("u2", "1", "A", "A"));
}

void tst_UserRecords::displayName_data()
{
    QTest::addColumn<QString>("ownId");
    QTest::addColumn<bool>("myContact");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("nickname");
    QTest::addColumn<QString>("expected");
    const QString you = QString::fromUtf8("\u0634\u0645\u0627");
    // The rows follow the order of choice: the user's own id first, then the address book names,
    // then the nickname, and last the id itself.
    QTest::newRow("own id beats names") << "u1" << true << "Ali" << "Rezaei" << "Nick" << you;
    QTest::newRow("own id, not a contact") << "u1" << false << "" << "" << "Nick" << you;
    QTest::newRow("both names") << "me" << true << "Ali" << "Rezaei" << "Nick" << "Ali Rezaei";
    QTest::newRow("first name only") << "me" << true << "Ali" << "" << "Nick" << "Ali";
    QTest::newRow("last name only") << "me" << true << "" << "Rezaei" << "Nick" << "Rezaei";
    QTest::newRow("no names") << "me" << true << "" << "" << "Nick" << "Nick";
    // The first and last names are set but ignored, because they count for a contact in the
    // address book and not for others.
    QTest::newRow("not in address book") << "me" << false << "Ali" << "Rezaei" << "Nick" << "Nick";
    // Here the own id and the contact's id are both empty. A plain comparison would find them
    // equal and call each contact without an id "you".
    QTest::newRow("signed out, empty id is not you") << "" << true << "" << "" << "Nick" << "Nick";
    QTest::newRow("stranger with no profile yet: the address's user part")
            << "me" << false << "" << "" << "" << "u1";
    QTest::newRow("contact with no names and no profile yet") << "me" << true << "" << "" << "" << "u1";
}

// The name a row, a header or a notice shows for a person: never empty while their address
// is known, since a blank title names no one.
void tst_UserRecords::displayName()
{
    QFETCH(QString, ownId);
    QFETCH(bool, myContact);
    QFETCH(QString, firstName);
    QFETCH(QString, lastName);
    QFETCH(QString, nickname);
    QFETCH(QString, expected);
    Globals::setUserName(ownId);
    // An empty own id also empties the contact's id, which sets up the signed-out row; all other
    // rows use "u1".
    Contact contact(ownId.isEmpty() ? QString() : "u1", "98912", firstName, lastName);
    contact.setNickname(nickname);
    contact.setIsMyContact(myContact);
    QCOMPARE(contact.displayName(), expected);
}

void tst_UserRecords::displayNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("number") << "98912" << "+98912";
    // The plus sign is added to an existing number; without one the result stays empty instead of
    // a lone "+".
    QTest::newRow("none") << "" << "";
}

void tst_UserRecords::displayNumber()
{
    QFETCH(QString, number);
    QFETCH(QString, expected);
    QCOMPARE(Contact("u1", number, "", "").displayNumber(), expected);
}

void tst_UserRecords::avatarUrlsRewrittenOnGettersAndCopies()
{
    Contact contact("u1", "", "", "");
    contact.setAvatarURL(servedUrl("/a.jpg"));
    contact.setAvatarThumbnailURL(servedUrl("/t.jpg"));
    QCOMPARE(contact.avatarURL(), rewrittenUrl("/a.jpg"));
    QCOMPARE(contact.profile().avatarThumbnailURL(), rewrittenUrl("/t.jpg"));

    // The three copies are made before the StoredUrlView exists, and copying itself puts the
    // rewritten text into them.
    const Contact copy(contact);
    Contact assigned;
    assigned = contact;
    const Profile profileCopy = contact.profile();
    // From here on the getters return the stored text. The original still holds the served URL,
    // while the copies hold the rewritten one, a difference the normal getters would hide.
    StoredUrlView view;
    QCOMPARE(contact.avatarURL(), servedUrl("/a.jpg"));
    QCOMPARE(copy.avatarURL(), rewrittenUrl("/a.jpg"));
    QCOMPARE(assigned.avatarThumbnailURL(), rewrittenUrl("/t.jpg"));
    QCOMPARE(profileCopy.avatarURL(), rewrittenUrl("/a.jpg"));
}

void tst_UserRecords::lookupRequiredKeys_data()
{
    QTest::addColumn<QString>("missing");
    for (const QString &key : UserLookup::requiredKeys())
        QTest::newRow(qPrintable(key)) << key;
}

void tst_UserRecords::lookupRequiredKeys()
{
    QFETCH(QString, missing);
    // fullLookupJson() has exactly seven keys, so a lookup has no optional ones: removing
    // whichever key a row names must make the read fail.
    QCOMPARE(UserLookup::requiredKeys().size(), 7);
    UserLookup lookup;
    lookup.setUserID("old");
    lookup.setMotto("old motto");
    QJsonObject json = fullLookupJson();
    json.remove(missing);
    QVERIFY(!UserLookup::hasRequiredKeys(json));
    QVERIFY(!lookup.fromJson(json));
    QCOMPARE(lookup.userID(), QString("old"));
    QCOMPARE(lookup.motto(), QString("old motto"));
    // The JSON says true unless the row removes that key, so false shows that nothing was read
    // before the refusal.
    QVERIFY(!lookup.officialUser());
}

void tst_UserRecords::lookupReadsWireTypes()
{
    UserLookup lookup;
    // These two values have no key in the JSON; they are set first to show that a successful read
    // leaves them alone.
    lookup.setIsMyContact(true);
    lookup.setNumber("98912");
    QVERIFY(lookup.fromJson(fullLookupJson()));
    QVERIFY(lookup.officialUser());
    QCOMPARE(lookup.avatarURL(), rewrittenUrl("/a.jpg"));
    QVERIFY(lookup.isMyContact());
    QCOMPARE(lookup.number(), QString("98912"));
    // Written as a boolean, in the same type it is read, where a Profile would write the text "1".
    QCOMPARE(lookup.toJson().value("OfficialUser"), QJsonValue(true));
    QCOMPARE(lookup.toJson().value("AvatarThumbnailURL").toString(), rewrittenUrl("/t.jpg"));

    QJsonObject json = fullLookupJson();
    // The lookup is official and has a nickname from the first read. Wrong types still let the
    // read succeed, but they reset both values rather than keep them.
    json.insert("OfficialUser", "1");
    json.insert("Nickname", 3);
    QVERIFY(lookup.fromJson(json));
    QVERIFY(!lookup.officialUser());
    QVERIFY(lookup.nickname().isEmpty());
}

void tst_UserRecords::lookupAssignmentRewritesUrls()
{
    UserLookup lookup;
    lookup.setAvatarURL(servedUrl("/a.jpg"));
    UserLookup assigned;
    // Assignment stores the rewritten URL in the target and leaves the source as it was; the
    // StoredUrlView below makes that visible.
    assigned = lookup;
    StoredUrlView view;
    QCOMPARE(assigned.avatarURL(), rewrittenUrl("/a.jpg"));
    QCOMPARE(lookup.avatarURL(), servedUrl("/a.jpg"));
}

void tst_UserRecords::membersTables()
{
    Members members;
    QVERIFY(members.isEmpty());
    members.setRequesterId("chat1");
    QVERIFY(!members.isEmpty());
    // Numbers behave as a set: {a, b}, then c and d are added, the repeated a changes nothing, and
    // removing b leaves {a, c, d}, three in all.
    members.setNumbers(QStringList{"a", "b", "a"});
    members.insertNumbers({"c"});
    members.uniteNumbers(QSet<QString>{"d", "a"});
    members.removeNumber("b");
    QCOMPARE(members.numberCount(), 3);
    // Sorted first because a set promises no order, and comparing the list as it comes could fail
    // at random.
    QStringList sorted = members.numberList();
    sorted.sort();
    QCOMPARE(sorted, QStringList({"a", "c", "d"}));

    members.insertProfile(Contact("u1", "1", "First", ""));
    // Profiles are kept by member id, so the second contact with "u1" replaces the first instead
    // of adding an entry.
    members.insertProfile(Contact("u1", "2", "Second", ""));
    QCOMPARE(members.profiles().size(), 1);
    QCOMPARE(members.profiles().value("u1").firstName(), QString("Second"));
    // Nothing but the requester id is removed here, and that is enough for isEmpty(): it does not
    // ask whether numbers or profiles were added.
    members.clearRequesterId();
    QVERIFY(members.isEmpty());
}

QTEST_GUILESS_MAIN(tst_UserRecords)
#include "tst_userrecords.moc"
