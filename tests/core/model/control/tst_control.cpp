/*
 * Tests how control records go between JSON, messages and C++ objects, with one table of record
 * kinds driving most of the work. The data-driven tests take a kind's name from their row, look it
 * up in the table and handle the new record through its shared base type, so a single test body
 * serves many classes. One group of rows pins down what each read returns and what is written
 * afterwards; two further tests run over the whole table to check for stale fields and for readers
 * that accept a foreign minor type. The remaining tests use concrete classes for behaviour the
 * base type does not offer. The user name, bot domain and meta types are process-wide state, set
 * once before the first test runs.
 */
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ChannelControlMessages.h"
#include "model/control/CloudContact.h"
#include "model/control/ControlMetaTypes.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/ConversationDeletedMessage.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/control/DraftMessage.h"
#include "model/control/EditMessage.h"
#include "model/control/GroupControlMessages.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/control/RemoveForwardTagMessage.h"
#include "model/control/SeenMessage.h"
#include "model/control/SelfSeenMessage.h"
#include "model/control/UpdateConvPinStatusMessage.h"
#include "model/control/UserProfileChangeMessage.h"
#include "model/message/BotAddress.h"
#include "model/message/Message.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

using RecordPtr = std::shared_ptr<AbstractJsonable>;

// How the tests make each record: empty, or read out of a message.
struct RecordKind {
    // Builds a default-constructed record. Looking up a name that is not in the table yields a
    // RecordKind whose function is empty, and calling that throws std::bad_function_call.
    std::function<RecordPtr()> make;
    // Empty for JSON-only kinds, so it has to be tested before it is called.
    std::function<RecordPtr(const Message &)> fromMessage;
    // The one minor type fromMessage is expected to accept. For JSON-only kinds it is just a
    // filler, because the test that reads it skips them first.
    int minorType;
};

// Wraps both constructors of T in lambdas, so that classes with nothing in common but their base
// can sit in one table. T needs a default constructor and one that takes a Message.
template <class T>
RecordKind kindOf(int minorType)
{
    return {[] { return std::make_shared<T>(); },
            [](const Message &message) { return std::make_shared<T>(message); }, minorType};
}

// Records without a reader that takes a message.
template <class T>
RecordKind jsonOnlyKind()
{
    // The nullptr becomes an empty std::function, which tests as false and makes
    // readerTakesOnlyItsOwnMinorType skip the kind.
    return {[] { return std::make_shared<T>(); }, nullptr, MessageMinorType::None};
}

// The names here are what the "kind" column of the data rows refers to. A kind added to this table
// is picked up by readingAgainLeavesNothingBehind and readerTakesOnlyItsOwnMinorType without
// further work, but readWrite covers it only once it has rows of its own.
const QHash<QString, RecordKind> &kinds()
{
    // Built on the first call and shared from then on. ProfileChange is listed as JSON-only
    // although the class can be built from a message: it accepts a message of minor type Text, so
    // it would not pass the one-minor-type check and has its own test instead.
    static const QHash<QString, RecordKind> table{
        {"Seen", kindOf<SeenMessage>(MessageMinorType::Seen)},
        {"SelfSeen", kindOf<SelfSeenMessage>(MessageMinorType::SelfSeen)},
        {"Edit", kindOf<EditMessage>(MessageMinorType::EditMessage)},
        {"Draft", kindOf<DraftMessage>(MessageMinorType::DraftMessage)},
        {"Mute", kindOf<ConversationMuteStatusUpdate>(MessageMinorType::UpdateConversationMuteStatus)},
        {"Pin", kindOf<UpdateConvPinStatusMessage>(MessageMinorType::UpdateConversationPinStatus)},
        {"Deleted", kindOf<MessageDeletedMessage>(MessageMinorType::MessageDeleted)},
        {"Bulk", kindOf<ChannelBulkMessageRemovedMessage>(MessageMinorType::ChannelBulkMessageRemoved)},
        {"Cleared", kindOf<ConversationClearedMessage>(MessageMinorType::ConversationCleared)},
        {"ChannelMeta", kindOf<ChannelChangeMetadataMessage>(MessageMinorType::ChannelChangeMetadata)},
        {"ChannelRemove", kindOf<ChannelMembershipRemoveMessage>(MessageMinorType::ChannelMembershipRemove)},
        {"ChannelAdd", kindOf<ChannelMembershipAddMessage>(MessageMinorType::ChannelMembershipAdd)},
        {"ChannelRole", kindOf<ChannelMembershipChangeRoleMessage>(MessageMinorType::ChannelMembershipChangeRole)},
        {"ChannelEdit", kindOf<ChannelEditMessage>(MessageMinorType::ChannelMessageEdited)},
        {"GroupInvite", kindOf<GroupInvitationMessage>(MessageMinorType::GroupInvitation)},
        {"GroupLeave", kindOf<GroupLeaveMessage>(MessageMinorType::GroupLeave)},
        {"GroupRemove", kindOf<GroupRemoveMessage>(MessageMinorType::GroupRemove)},
        {"GroupJoin", kindOf<GroupJoinMessage>(MessageMinorType::GroupJoin)},
        {"GroupJoinLink", kindOf<GroupJoinByLinkMessage>(MessageMinorType::GroupJoinByLink)},
        {"GroupRole", kindOf<GroupChangeRoleMessage>(MessageMinorType::GroupChangeRole)},
        {"GroupMeta", kindOf<GroupMetaDataChangedMessage>(MessageMinorType::GroupChangeMetadata)},
        {"RmForward", kindOf<RemoveForwardTagMessage>(MessageMinorType::RmForwardTag)},
        {"ProfileChange", jsonOnlyKind<UserProfileChangeMessage>()},
        {"ConvDeleted", jsonOnlyKind<ConversationDeletedMessage>()},
        {"Cloud", jsonOnlyKind<CloudContact>()},
    };
    // Returned by reference to a static object, so iterators from separate kinds() calls belong to
    // the same container and may be compared.
    return table;
}

// A JSON object from alternating keys and values, to keep the rows short.
QJsonObject obj(std::initializer_list<std::pair<const char *, QJsonValue>> pairs)
{
    // A key given twice keeps its last value, since insert replaces an existing entry.
    QJsonObject json;
    for (const auto &pair : pairs)
        json.insert(QString::fromLatin1(pair.first), pair.second);
    return json;
}

// Used as the signed-in user's name for the whole run.
const QString OwnName = QStringLiteral("me");

} // namespace

// Qt Test finds the private slots through the meta-object and runs initTestCase before the others.
// A slot ending in _data is not a test itself; it supplies the rows for the slot of the same name
// without that ending.
class tst_Control : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void readWrite_data();
    void readWrite();
    void readingAgainLeavesNothingBehind_data();
    void readingAgainLeavesNothingBehind();
    void readerTakesOnlyItsOwnMinorType_data();
    void readerTakesOnlyItsOwnMinorType();

    void seenCarriesTheChatIdOutsideTheJson();
    void profileChangeReadsAnyMinorTypeButOnlyWhole();
    void comparisons();
    void metaTypesAreRegistered();
};

// The domain has to match the one in the "rm forward: bot domain" row, which expects the address
// to come back with its suffix intact. The meta types must be registered before
// metaTypesAreRegistered looks them up by name.
void tst_Control::initTestCase()
{
    Globals::setUserName(OwnName);
    BotAddress::setBotDomain(QStringLiteral("bot.test"));
    registerControlMetaTypes();
}

// Each row gives a kind, the JSON to read, the result expected from fromJson and the JSON expected
// from toJson afterwards. The values must be streamed in the order and with the types of the
// columns. The written object is checked even when the read fails, so such rows also fix which
// fields survive and which defaults replace bad input.
void tst_Control::readWrite_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonObject>("input");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QJsonObject>("written");

    // Receipts
    QTest::newRow("seen: trailing comma adds no id, no chat id so empty")
        << "Seen" << obj({{"MESSAGE_IDS", "a,b,"}, {"SECONDARY_MESSAGE_ID", "b"}, {"SEEN_TIME_IN_GMT", "15"}})
        << false << obj({{"MESSAGE_IDS", "a,b,"}, {"SECONDARY_MESSAGE_ID", "b"}, {"SEEN_TIME_IN_GMT", "15"}});
    // Empty parts are dropped when the list is split, so ",a,,b" gives a and b, and writing puts a
    // comma after each id: "a,b,". The missing id and time come out as "" and "0".
    QTest::newRow("seen: leading and doubled commas, no ids key without ids")
        << "Seen" << obj({{"MESSAGE_IDS", ",a,,b"}}) << false
        << obj({{"MESSAGE_IDS", "a,b,"}, {"SECONDARY_MESSAGE_ID", ""}, {"SEEN_TIME_IN_GMT", "0"}});
    // A lone comma holds no ids, so the key is left out rather than written empty. The time 15 is
    // a JSON number, not text, and therefore reads as 0.
    QTest::newRow("seen: empty ids leave the key out")
        << "Seen" << obj({{"MESSAGE_IDS", ","}, {"SEEN_TIME_IN_GMT", 15}}) << false
        << obj({{"SECONDARY_MESSAGE_ID", ""}, {"SEEN_TIME_IN_GMT", "0"}});
    QTest::newRow("self seen: all strings")
        << "SelfSeen" << obj({{"CONVERSATION_ID", "c"}, {"CONVERSATION_TYPE", "GROUP"}, {"MSG_TIMESTAMP", "99"}})
        << true << obj({{"CONVERSATION_ID", "c"}, {"CONVERSATION_TYPE", "GROUP"}, {"MSG_TIMESTAMP", "99"}});
    // Type words are matched with case: "Group" is not "GROUP", so the type is written as "" and
    // the read fails although the conversation id is there.
    QTest::newRow("self seen: type word with case is none")
        << "SelfSeen" << obj({{"CONVERSATION_ID", "c"}, {"CONVERSATION_TYPE", "Group"}}) << false
        << obj({{"CONVERSATION_ID", "c"}, {"CONVERSATION_TYPE", ""}, {"MSG_TIMESTAMP", "0"}});

    // Edits
    QTest::newRow("edit: empty text is allowed")
        << "Edit" << obj({{"EDITED_TEXT", ""}, {"UPDATE_TIMESTAMP", "5"}, {"SECONDARY_MESSAGE_ID", "m"}}) << true
        << obj({{"EDITED_TEXT", ""}, {"UPDATE_TIMESTAMP", "5"}, {"SECONDARY_MESSAGE_ID", "m"}});
    // Times are read from strings only. The number 5 becomes 0, and for this kind a time of 0
    // makes the record empty; compare the channel edit below, which accepts 0.
    QTest::newRow("edit: time as a number reads 0 and empties")
        << "Edit" << obj({{"EDITED_TEXT", "t"}, {"UPDATE_TIMESTAMP", 5}, {"SECONDARY_MESSAGE_ID", "m"}}) << false
        << obj({{"EDITED_TEXT", "t"}, {"UPDATE_TIMESTAMP", "0"}, {"SECONDARY_MESSAGE_ID", "m"}});
    QTest::newRow("channel edit: negative time round-trips")
        << "ChannelEdit"
        << obj({{"CHANNEL_ID", "ch"}, {"ORIGINAL_MESSAGE_ID", "p"}, {"MESSAGE_CONTENT", ""}, {"UPDATE_TIMESTAMP", "-987"}})
        << true
        << obj({{"CHANNEL_ID", "ch"}, {"ORIGINAL_MESSAGE_ID", "p"}, {"MESSAGE_CONTENT", ""}, {"UPDATE_TIMESTAMP", "-987"}});
    // The text must be a number as a whole: "12ab" gives 0, not 12. The read still succeeds
    // because a channel edit needs neither a time nor any content, so the missing content is
    // simply written as "".
    QTest::newRow("channel edit: time with letters reads 0, still not empty")
        << "ChannelEdit" << obj({{"CHANNEL_ID", "ch"}, {"ORIGINAL_MESSAGE_ID", "p"}, {"UPDATE_TIMESTAMP", "12ab"}})
        << true
        << obj({{"CHANNEL_ID", "ch"}, {"ORIGINAL_MESSAGE_ID", "p"}, {"MESSAGE_CONTENT", ""}, {"UPDATE_TIMESTAMP", "0"}});

    // Drafts, mutes, pins
    const QJsonObject draft = obj({{"CONVERSATION_ID", "c"}, {"CONVERSATION_TYPE", "USER"}, {"DRAFT_MESSAGE", "hi"},
                                   {"DRAFT_REPLY_MESSAGE_ID", "r"}, {"UPDATE_TIMESTAMP", "1500"}, {"FORCE", "1"}});
    QTest::newRow("draft: all strings") << "Draft" << draft << true << draft;
    QJsonObject draftForce = draft;
    draftForce.insert("FORCE", "01");
    // The flag is compared as a number, so "01" counts as set and is written back in its plain
    // form "1".
    QTest::newRow("draft: force 01 is the integer 1") << "Draft" << draftForce << true << draft;
    QJsonObject draftNoForce = draft;
    draftNoForce.insert("FORCE", "0");
    // None of these is a string holding the integer 1, so the flag reads as false and is written
    // as "0", while the draft itself still reads as valid.
    for (const QJsonValue &notOne : {QJsonValue("true"), QJsonValue(1), QJsonValue(true)}) {
        QJsonObject input = draft;
        input.insert("FORCE", notOne);
        // The value is put in an array to be rendered as JSON, which keeps the row names distinct:
        // ["true"] for the string and [true] for the boolean.
        QTest::addRow("draft: force %s is false", qPrintable(QJsonDocument(QJsonArray{notOne}).toJson(QJsonDocument::Compact)))
            << "Draft" << input << true << draftNoForce;
    }
    // Drafts write a zero time as "" where the other kinds in these rows write "0". Reading ""
    // gives 0 again, so the second pass in readWrite still matches.
    QTest::newRow("draft: time 0 writes empty and empties")
        << "Draft" << obj({{"CONVERSATION_ID", "c"}, {"CONVERSATION_TYPE", "BOT"}}) << false
        << obj({{"CONVERSATION_ID", "c"}, {"CONVERSATION_TYPE", "BOT"}, {"DRAFT_MESSAGE", ""},
                {"DRAFT_REPLY_MESSAGE_ID", ""}, {"UPDATE_TIMESTAMP", ""}, {"FORCE", "0"}});
    const QJsonObject mute = obj({{"CONVERSATION_ID", "c"}, {"CONVERSATION_TYPE", "CHANNEL"}, {"MUTE_STATUS", "MUTE"},
                                  {"UPDATE_TIMESTAMP", "7"}});
    QTest::newRow("mute: MUTE") << "Mute" << mute << true << mute;
    QJsonObject unmute = mute;
    unmute.insert("MUTE_STATUS", "UNMUTE");
    QJsonObject lowerMute = mute;
    lowerMute.insert("MUTE_STATUS", "mute");
    // The word must match exactly. "mute" does not fail the read; it turns into UNMUTE, so a
    // wrongly cased word silently changes the state.
    QTest::newRow("mute: lower-case word is unmuted") << "Mute" << lowerMute << true << unmute;
    QJsonObject muteNoTime = mute;
    muteNoTime.remove("UPDATE_TIMESTAMP");
    QJsonObject muteZero = mute;
    muteZero.insert("UPDATE_TIMESTAMP", "0");
    // Without a time the record counts as empty, yet its other fields are kept and written, with
    // the time as "0".
    QTest::newRow("mute: needs a time") << "Mute" << muteNoTime << false << muteZero;
    const QJsonObject pin = obj({{"CONVERSATION_ID", "c"}, {"CONVERSATION_TYPE", "GROUP"}, {"PIN_STATUS", "PIN"},
                                 {"UPDATE_TIMESTAMP", "0"}});
    // Unlike a mute, a pin with time 0 is a complete record.
    QTest::newRow("pin: no time needed") << "Pin" << pin << true << pin;
    QJsonObject pinTrue = pin;
    pinTrue.insert("PIN_STATUS", true);
    QJsonObject unpin = pin;
    unpin.insert("PIN_STATUS", "UNPIN");
    // The status is a word, not a boolean, so JSON true falls back to UNPIN and the read still
    // succeeds.
    QTest::newRow("pin: JSON true is unpinned") << "Pin" << pinTrue << true << unpin;

    // Deletes and clears
    QTest::newRow("deleted: one id with its trailing comma, repeats kept once")
        << "Deleted"
        << obj({{"CONVERSATION_ID", "c"}, {"CONVERSATION_TYPE", "USER"}, {"MESSAGE_IDS", "m1,m1,,"},
                {"DELETE_IN_RECEIVER", "TRUE"}})
        << true
        << obj({{"CONVERSATION_ID", "c"}, {"CONVERSATION_TYPE", "USER"}, {"MESSAGE_IDS", "m1,"},
                {"DELETE_IN_RECEIVER", "TRUE"}, {"DELETE_TIMESTAMP", "0"}});
    // With no ids the key is still written, as "", whereas the seen record leaves it out. Only the
    // upper-case TRUE sets the flag, so "true" comes back as FALSE.
    QTest::newRow("deleted: lower-case true, no ids is empty")
        << "Deleted" << obj({{"CONVERSATION_ID", "c"}, {"CONVERSATION_TYPE", "GROUP"}, {"DELETE_IN_RECEIVER", "true"}})
        << false
        << obj({{"CONVERSATION_ID", "c"}, {"CONVERSATION_TYPE", "GROUP"}, {"MESSAGE_IDS", ""},
                {"DELETE_IN_RECEIVER", "FALSE"}, {"DELETE_TIMESTAMP", "0"}});
    // Ids given as m2, m1 are written as "m1,m2", so the input order is not kept, and the
    // separator stands only between ids. The other id lists in these rows end in a comma.
    QTest::newRow("bulk: no trailing comma")
        << "Bulk" << obj({{"CHANNEL_ID", "ch"}, {"MESSAGE_IDS", "m2,m1,"}}) << true
        << obj({{"CHANNEL_ID", "ch"}, {"MESSAGE_IDS", "m1,m2"}});
    // For this kind the result of fromJson does not say whether the record holds anything. After
    // the same empty object, readingAgainLeavesNothingBehind expects isEmpty() to be true, so
    // callers need that check.
    QTest::newRow("bulk: reads true even when empty")
        << "Bulk" << QJsonObject() << true << obj({{"CHANNEL_ID", ""}, {"MESSAGE_IDS", ""}});
    QTest::newRow("cleared: BOT")
        << "Cleared" << obj({{"CONVERSATION_ID", "b"}, {"CONVERSATION_TYPE", "BOT"}, {"CLEAR_TIMESTAMP", "3"}}) << true
        << obj({{"CONVERSATION_ID", "b"}, {"CONVERSATION_TYPE", "BOT"}, {"CLEAR_TIMESTAMP", "3"}});
    QTest::newRow("cleared: time as a number is empty")
        << "Cleared" << obj({{"CONVERSATION_ID", "b"}, {"CONVERSATION_TYPE", "BOT"}, {"CLEAR_TIMESTAMP", 3}}) << false
        << obj({{"CONVERSATION_ID", "b"}, {"CONVERSATION_TYPE", "BOT"}, {"CLEAR_TIMESTAMP", "0"}});
    QTest::newRow("conversation deleted: cleared record")
        << "ConvDeleted" << QJsonObject() << false
        << obj({{"CONVERSATION_ID", ""}, {"CONVERSATION_TYPE", ""}, {"UPDATE_TIMESTAMP", "0"}});

    // Channel notices and their role words
    QTest::newRow("channel meta")
        << "ChannelMeta" << obj({{"CHANNEL_ID", "ch"}, {"SECONDARY_USER_ID", "u"}}) << true
        << obj({{"CHANNEL_ID", "ch"}, {"SECONDARY_USER_ID", "u"}});
    // A number is not converted to an id: 5 reads as "", and without a channel id the notice is
    // empty.
    QTest::newRow("channel remove: id as a number")
        << "ChannelRemove" << obj({{"CHANNEL_ID", 5}, {"SECONDARY_USER_ID", "u"}}) << false
        << obj({{"CHANNEL_ID", ""}, {"SECONDARY_USER_ID", "u"}});
    QTest::newRow("channel add: VISITOR")
        << "ChannelAdd" << obj({{"CHANNEL_ID", "ch"}, {"SECONDARY_USER_ID", "u"}, {"USER_ROLE", "VISITOR"}}) << true
        << obj({{"CHANNEL_ID", "ch"}, {"SECONDARY_USER_ID", "u"}, {"USER_ROLE", "VISITOR"}});
    // An unknown role is written as "NONE", and a record without a role counts as empty, so a
    // wrongly cased word makes the whole notice fail.
    QTest::newRow("channel add: lower-case role is none")
        << "ChannelAdd" << obj({{"CHANNEL_ID", "ch"}, {"SECONDARY_USER_ID", "u"}, {"USER_ROLE", "visitor"}}) << false
        << obj({{"CHANNEL_ID", "ch"}, {"SECONDARY_USER_ID", "u"}, {"USER_ROLE", "NONE"}});
    QTest::newRow("channel role: both roles")
        << "ChannelRole"
        << obj({{"CHANNEL_ID", "ch"}, {"SECONDARY_USER_ID", "u"}, {"NEW_ROLE", "ADMIN"}, {"OLD_ROLE", "MEMBER"}}) << true
        << obj({{"CHANNEL_ID", "ch"}, {"SECONDARY_USER_ID", "u"}, {"NEW_ROLE", "ADMIN"}, {"OLD_ROLE", "MEMBER"}});
    // Both roles are required: a valid new role does not make up for a missing old one.
    QTest::newRow("channel role: no old role is empty")
        << "ChannelRole" << obj({{"CHANNEL_ID", "ch"}, {"SECONDARY_USER_ID", "u"}, {"NEW_ROLE", "ADMIN"}}) << false
        << obj({{"CHANNEL_ID", "ch"}, {"SECONDARY_USER_ID", "u"}, {"NEW_ROLE", "ADMIN"}, {"OLD_ROLE", "NONE"}});

    // Group notices: group words have no VISITOR
    QTest::newRow("group invite: OWNER")
        << "GroupInvite" << obj({{"JID", "g"}, {"SECONDARY_USER_ID", "u"}, {"USER_ROLE", "OWNER"}}) << true
        << obj({{"JID", "g"}, {"SECONDARY_USER_ID", "u"}, {"USER_ROLE", "OWNER"}});
    // The same word is valid for a channel and unknown for a group. It becomes NONE here, which
    // fails the read even though all three ids are present.
    QTest::newRow("group join: VISITOR is none")
        << "GroupJoin"
        << obj({{"JID", "g"}, {"SECONDARY_USER_ID", "u"}, {"ADDED_BY", "a"}, {"USER_ROLE", "VISITOR"}}) << false
        << obj({{"JID", "g"}, {"SECONDARY_USER_ID", "u"}, {"ADDED_BY", "a"}, {"USER_ROLE", "NONE"}});
    QTest::newRow("group remove: needs the second user")
        << "GroupRemove" << obj({{"JID", "g"}, {"REMOVED_USER_ID", "r"}}) << false
        << obj({{"JID", "g"}, {"SECONDARY_USER_ID", ""}, {"REMOVED_USER_ID", "r"}});
    QTest::newRow("group role: lower-case admin")
        << "GroupRole"
        << obj({{"JID", "g"}, {"SECONDARY_USER_ID", "u"}, {"CHANGE_USER_ID", "c"}, {"NEW_ROLE", "admin"},
                {"OLD_ROLE", "MEMBER"}})
        << false
        << obj({{"JID", "g"}, {"SECONDARY_USER_ID", "u"}, {"CHANGE_USER_ID", "c"}, {"NEW_ROLE", "NONE"},
                {"OLD_ROLE", "MEMBER"}});
    QTest::newRow("group leave: jid as a number")
        << "GroupLeave" << obj({{"JID", 1}, {"SECONDARY_USER_ID", "u"}}) << false
        << obj({{"JID", ""}, {"SECONDARY_USER_ID", "u"}});
    QTest::newRow("group join by link") << "GroupJoinLink" << obj({{"JID", "g"}, {"SECONDARY_USER_ID", "u"}}) << true
                                        << obj({{"JID", "g"}, {"SECONDARY_USER_ID", "u"}});
    QTest::newRow("group meta") << "GroupMeta" << obj({{"JID", "g"}, {"SECONDARY_USER_ID", "u"}}) << true
                                << obj({{"JID", "g"}, {"SECONDARY_USER_ID", "u"}});

    // Forward-tag removal: the conversation's address
    QTest::newRow("rm forward: user") << "RmForward" << obj({{"CNV_ID", "ali@s"}, {"MSG_ID", "m"}}) << true
                                      << obj({{"CNV_ID", "ali@s"}, {"MSG_ID", "m"}});
    QTest::newRow("rm forward: bot domain") << "RmForward" << obj({{"CNV_ID", "b1@bot.test"}, {"MSG_ID", "m"}}) << true
                                            << obj({{"CNV_ID", "b1@bot.test"}, {"MSG_ID", "m"}});
    // The text before the first at sign is the id and the text after it picks the conversation
    // type. Without a known suffix the id alone is enough to succeed, and it is written with a
    // bare at sign: "g1" becomes "g1@".
    QTest::newRow("rm forward: no at sign") << "RmForward" << obj({{"CNV_ID", "g1"}, {"MSG_ID", "m"}}) << true
                                            << obj({{"CNV_ID", "g1@"}, {"MSG_ID", "m"}});
    // Only the part between the first and second at signs counts. Here that is "x", which is not a
    // known suffix, so the final "g" has no effect and the result is "g1@".
    QTest::newRow("rm forward: suffix after a second at sign is not looked at")
        << "RmForward" << obj({{"CNV_ID", "g1@x@g"}, {"MSG_ID", "m"}}) << true << obj({{"CNV_ID", "g1@"}, {"MSG_ID", "m"}});
    // The id before the at sign is empty, so the read fails, but the suffix was understood and is
    // written back.
    QTest::newRow("rm forward: leading at sign") << "RmForward" << obj({{"CNV_ID", "@g"}, {"MSG_ID", "m"}}) << false
                                                 << obj({{"CNV_ID", "@g"}, {"MSG_ID", "m"}});
    QTest::newRow("rm forward: numeric message id") << "RmForward" << obj({{"CNV_ID", "g1@g"}, {"MSG_ID", 4}}) << false
                                                    << obj({{"CNV_ID", "g1@g"}, {"MSG_ID", ""}});

    // Profile changes: the profile travels as JSON text
    QTest::newRow("profile change: text profile")
        << "ProfileChange"
        << obj({{"SECONDARY_USERNAME", "u"}, {"CHANGE_TIME", "-4"}, {"PROFILE_DATA", "{\"NickName\":\"n\"}"}}) << true
        << obj({{"SECONDARY_USERNAME", "u"}, {"CHANGE_TIME", "-4"}, {"PROFILE_DATA", "{\"NickName\":\"n\"}"}});
    // The profile must be a string containing JSON. A nested object reads as an empty profile,
    // written as "{}", and an empty profile makes the record fail; the time 4 is also lost because
    // it is a number.
    QTest::newRow("profile change: nested object is not read")
        << "ProfileChange"
        << obj({{"SECONDARY_USERNAME", "u"}, {"CHANGE_TIME", 4}, {"PROFILE_DATA", obj({{"NickName", "n"}})}}) << false
        << obj({{"SECONDARY_USERNAME", "u"}, {"CHANGE_TIME", "0"}, {"PROFILE_DATA", "{}"}});
    // The text parses as JSON, but its top level is an array, so it gives no profile.
    QTest::newRow("profile change: array text")
        << "ProfileChange" << obj({{"SECONDARY_USERNAME", "u"}, {"PROFILE_DATA", "[1]"}}) << false
        << obj({{"SECONDARY_USERNAME", "u"}, {"CHANGE_TIME", "0"}, {"PROFILE_DATA", "{}"}});

    // Synced address book
    QTest::newRow("cloud contact: registered")
        << "Cloud" << obj({{"Username", "u"}, {"Number", "98"}, {"Name", "N"}, {"IsRegistered", "1"}}) << true
        << obj({{"Username", "u"}, {"Number", "98"}, {"Name", "N"}, {"IsRegistered", "1"}});
    // Registration is set by the string "1"; JSON true reads as "0". The failure comes from the
    // missing user name.
    QTest::newRow("cloud contact: JSON true, no user name")
        << "Cloud" << obj({{"Number", "98"}, {"Name", "N"}, {"IsRegistered", true}}) << false
        << obj({{"Username", ""}, {"Number", "98"}, {"Name", "N"}, {"IsRegistered", "0"}});
    QTest::newRow("cloud contact: numbers as texts")
        << "Cloud" << obj({{"Username", 1}, {"Number", 98}, {"Name", 2}, {"IsRegistered", 1}}) << false
        << obj({{"Username", ""}, {"Number", ""}, {"Name", ""}, {"IsRegistered", "0"}});
}

void tst_Control::readWrite()
{
    QFETCH(QString, kind);
    QFETCH(QJsonObject, input);
    QFETCH(bool, read);
    QFETCH(QJsonObject, written);

    // A fresh record for each row, so nothing carries over from an earlier read.
    RecordPtr record = kinds().value(kind).make();
    QCOMPARE(record->fromJson(input), read);
    QCOMPARE(record->toJson(), written);

    // What was written reads back to the same record.
    RecordPtr again = kinds().value(kind).make();
    // The result is ignored on purpose, because rows that failed the first time may fail again.
    // What matters is that the written form is stable: ",a,,b" became "a,b,", and that must read
    // and write as "a,b," once more.
    again->fromJson(written);
    QCOMPARE(again->toJson(), written);
}

void tst_Control::readingAgainLeavesNothingBehind_data()
{
    // One row for each kind in the table, named after it. The order of a QHash is unspecified, so
    // the rows may run in any order and must not depend on one another.
    QTest::addColumn<QString>("kind");
    for (auto it = kinds().cbegin(); it != kinds().cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key();
}

// Guards records that are reused: fromJson must reset a field when its key is missing, not just
// skip it. When a record gains a key, add it to the object below, or a leftover value in that
// field would go unnoticed.
void tst_Control::readingAgainLeavesNothingBehind()
{
    QFETCH(QString, kind);
    // Every key a record knows, with values that fill any field type.
    const QJsonObject full = obj({
        {"CONVERSATION_ID", "c"}, {"CONVERSATION_TYPE", "USER"}, {"UPDATE_TIMESTAMP", "9"}, {"MESSAGE_IDS", "a,"},
        {"SECONDARY_MESSAGE_ID", "s"}, {"SEEN_TIME_IN_GMT", "9"}, {"MSG_TIMESTAMP", "9"}, {"EDITED_TEXT", "e"},
        {"DRAFT_MESSAGE", "d"}, {"DRAFT_REPLY_MESSAGE_ID", "r"}, {"FORCE", "1"}, {"MUTE_STATUS", "MUTE"},
        {"PIN_STATUS", "PIN"}, {"DELETE_IN_RECEIVER", "TRUE"}, {"DELETE_TIMESTAMP", "9"}, {"CHANNEL_ID", "ch"},
        {"CLEAR_TIMESTAMP", "9"}, {"SECONDARY_USER_ID", "u"}, {"USER_ROLE", "ADMIN"}, {"NEW_ROLE", "ADMIN"},
        {"OLD_ROLE", "MEMBER"}, {"ORIGINAL_MESSAGE_ID", "o"}, {"MESSAGE_CONTENT", "x"}, {"JID", "g"},
        {"REMOVED_USER_ID", "r"}, {"ADDED_BY", "a"}, {"CHANGE_USER_ID", "c"}, {"CNV_ID", "c@s"}, {"MSG_ID", "m"},
        {"SECONDARY_USERNAME", "u"}, {"CHANGE_TIME", "9"}, {"PROFILE_DATA", "{\"a\":1}"}, {"Username", "u"},
        {"Number", "1"}, {"Name", "n"}, {"IsRegistered", "1"},
    });
    RecordPtr record = kinds().value(kind).make();
    record->fromJson(full);
    // An empty object after a full one: whatever still differs from a new record was left over
    // from the first read.
    record->fromJson(QJsonObject());
    QCOMPARE(record->toJson(), kinds().value(kind).make()->toJson());
    QVERIFY(record->isEmpty());
}

void tst_Control::readerTakesOnlyItsOwnMinorType_data()
{
    // The rows are the same list of kinds, so the column and the loop are shared.
    readingAgainLeavesNothingBehind_data();
}

// Builds one message that is valid for the kind and changes only its minor type. A reader must
// take the payload under its own type and come out empty under the others, even though the JSON
// would fit.
void tst_Control::readerTakesOnlyItsOwnMinorType()
{
    QFETCH(QString, kind);
    const RecordKind recordKind = kinds().value(kind);
    if (!recordKind.fromMessage)
        QSKIP("read from JSON only");

    // A message that holds every key of a full record of this kind.
    RecordPtr full = recordKind.make();
    // These are the keys the kinds need in order not to be empty, such as the time for a mute.
    // Going through the record reduces them to the keys this kind writes, so the message carries
    // no unrelated fields.
    full->fromJson(obj({
        {"CONVERSATION_ID", "c"}, {"CONVERSATION_TYPE", "GROUP"}, {"UPDATE_TIMESTAMP", "9"}, {"MESSAGE_IDS", "a,"},
        {"SECONDARY_MESSAGE_ID", "s"}, {"CHANNEL_ID", "ch"}, {"CLEAR_TIMESTAMP", "9"}, {"SECONDARY_USER_ID", "u"},
        {"USER_ROLE", "ADMIN"}, {"NEW_ROLE", "ADMIN"}, {"OLD_ROLE", "MEMBER"}, {"ORIGINAL_MESSAGE_ID", "o"},
        {"JID", "g"}, {"REMOVED_USER_ID", "r"}, {"ADDED_BY", "a"}, {"CHANGE_USER_ID", "c"}, {"CNV_ID", "c@g"},
        {"MSG_ID", "m"},
    }));
    Message message;
    message.setMajorType(MessageMajorType::ControlMessage);
    // The seen record takes its chat id from the sender, not from the JSON, and would be empty
    // without it.
    message.setFrom(QStringLiteral("partner"));
    message.setJsonObject(full->toJson());

    // The matching branch runs only if the kind's minor type lies within this range. A kind with a
    // type above 45 needs a higher bound, or its positive case would be skipped without a failure.
    for (int minor = 0; minor <= 45; ++minor) {
        message.setMinorType(minor);
        const RecordPtr read = recordKind.fromMessage(message);
        if (minor == recordKind.minorType) {
            QVERIFY2(!read->isEmpty(), qPrintable(kind));
            QCOMPARE(read->toJson(), full->toJson());
        } else {
            QVERIFY2(read->isEmpty(), qPrintable(QStringLiteral("%1 read minor type %2").arg(kind).arg(minor)));
        }
    }
}

// Covers the field that readWrite cannot reach: the chat id comes from the message's sender or
// from set(), and a seen record without it is empty. That is why the seen rows there expect false.
void tst_Control::seenCarriesTheChatIdOutsideTheJson()
{
    Message message;
    message.setMajorType(MessageMajorType::ControlMessage);
    message.setMinorType(MessageMinorType::Seen);
    message.setFrom(QStringLiteral("partner"));
    message.setJsonObject(obj({{"SECONDARY_MESSAGE_ID", "m2"}, {"MESSAGE_IDS", "m1,m2,"}}));

    const SeenMessage seen(message);
    QCOMPARE(seen.from(), QStringLiteral("partner"));
    QCOMPARE(seen.messageIds(), QStringList({"m1", "m2"}));
    QVERIFY(!seen.isEmpty());
    QVERIFY(!seen.toJson().contains("FROM"));

    SeenMessage outgoing;
    // No time and no id list are passed: set() fills in a time itself, and the chat id with the
    // last message id is enough for a record that is not empty.
    outgoing.set(QStringLiteral("partner"), QStringLiteral("m2"), {});
    QVERIFY(outgoing.seenTime() > 0);
    QVERIFY(!outgoing.isEmpty());
    QVERIFY(!outgoing.toJson().contains("MESSAGE_IDS"));
}

// Complements the ProfileChange rows: the constructor that takes a message does not insist on one
// minor type, but it clears everything if the read fails. fromJson alone keeps the fields it could
// read, as the nested-object row shows with its user name.
void tst_Control::profileChangeReadsAnyMinorTypeButOnlyWhole()
{
    Message message;
    message.setMajorType(MessageMajorType::ControlMessage);
    message.setMinorType(MessageMinorType::Text);
    message.setJsonObject(obj({{"SECONDARY_USERNAME", "u"}, {"CHANGE_TIME", "3"}, {"PROFILE_DATA", "{\"Motto\":\"m\"}"}}));
    const UserProfileChangeMessage read(message);
    QCOMPARE(read.secondaryUsername(), QStringLiteral("u"));
    QCOMPARE(read.profileData().value("Motto").toString(), QStringLiteral("m"));

    // A record that does not read whole gives nothing of what it read.
    message.insertJsonValue("PROFILE_DATA", "{}");
    const UserProfileChangeMessage partial(message);
    QVERIFY(partial.secondaryUsername().isEmpty());
    QCOMPARE(partial.changeTime(), 0);
}

// Each pair of records differs in fields that the comparison must ignore, then in one that it must
// not.
void tst_Control::comparisons()
{
    DraftMessage a;
    a.fromJson(obj({{"CONVERSATION_ID", "c"}, {"CONVERSATION_TYPE", "USER"}, {"DRAFT_MESSAGE", "one"},
                    {"UPDATE_TIMESTAMP", "5"}}));
    DraftMessage b = a;
    // The draft's text and force flag are not part of equality, so == cannot be used to detect an
    // edited text; the reply id is part of it.
    b.setDraftMessage(QStringLiteral("two"));
    b.setForce(true);
    QVERIFY(a == b);
    b.setDraftReplyMessageId(QStringLiteral("r"));
    QVERIFY(a != b);

    ChannelEditMessage e1;
    e1.fromJson(obj({{"CHANNEL_ID", "ch"}, {"ORIGINAL_MESSAGE_ID", "p"}, {"MESSAGE_CONTENT", "Text"}}));
    ChannelEditMessage e2 = e1;
    // The time of an edit does not matter, but its content is compared with case: "Text" and
    // "text" are different edits.
    e2.setUpdateTimestamp(77);
    QVERIFY(e1.isSameEdit(e2));
    e2.setMessageContent(QStringLiteral("text"));
    QVERIFY(!e1.isSameEdit(e2));

    ChannelBulkMessageRemovedMessage r1, r2;
    r1.setChannelId(QStringLiteral("ch"));
    r2.setChannelId(QStringLiteral("ch"));
    for (const char *id : {"a", "b", "c"})
        r1.addMessageId(QString::fromLatin1(id));
    // Another order and a repeated "a": four calls leave three ids, and the records are equal
    // because they hold the same set.
    for (const char *id : {"c", "a", "b", "a"})
        r2.addMessageId(QString::fromLatin1(id));
    QVERIFY(r1 == r2);
    QCOMPARE(r2.messageIds().size(), 3);
}

// Looking a type up by name succeeds only after it has been registered, which initTestCase does.
// The lookup comes before QVariant::fromValue, because that call can register its type by itself
// and would hide a missing registration.
void tst_Control::metaTypesAreRegistered()
{
    for (const char *name : {"DraftMessage", "ConversationMuteStatusUpdate", "UpdateConvPinStatusMessage",
                             "ChannelBulkMessageRemovedMessage", "ConversationClearedMessage", "ChannelEditMessage"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);

    ConversationClearedMessage cleared;
    cleared.setConversationId(QStringLiteral("c"));
    const QVariant value = QVariant::fromValue(cleared);
    QCOMPARE(value.value<ConversationClearedMessage>().conversationId(), QStringLiteral("c"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(tst_Control)
#include "tst_control.moc"
