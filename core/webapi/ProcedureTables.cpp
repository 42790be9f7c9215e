/*
 * Holds, for each procedure, what a request needs and sends and what its reply must contain. The
 * build function fills one array indexed by procedure, and the accessors at the end hand out
 * copies of single lists from it. The request lists steer the packet generator, while the reply
 * lists steer the key check and the saving of settings in ProcedureHandler. Several rows depend on
 * others through the settings store: Register supplies what Activation reads, and signed requests
 * need the user name that Activation stores.
 */
#include "webapi/ProcedureTables.h"

#include "webapi/ApiKeys.h"

#include <array>

namespace {

namespace P = ApiProcedure;

// One procedure's row. A default-built row asks for nothing, sends no fields, stores nothing and
// uses Post.
struct Entry {
    // Fields the caller has to supply; without one of them the request is not built.
    QStringList userInputs;
    // Fields read from the settings store, which replace values the caller passed under the same
    // keys.
    QStringList settings;
    // The fields of the posted object. A field can be listed here without being a required input
    // or setting, as RequestId is.
    QStringList outputToSend;
    // Request values written to the store while the packet is generated, for use after later
    // replies.
    QStringList kept;
    // Keys whose absence turns a successful reply into a failure.
    QStringList requiredReply;
    // Reply keys copied into the settings store; their values must be JSON strings.
    QStringList outputSettings;
    ProcedureTables::Method method = ProcedureTables::Post;
};

using Tables = std::array<Entry, P::count>;

// Rows are placed by procedure value, so the order of the calls below has no effect on lookups.
Tables build()
{
    using namespace ApiKeys;
    Tables tables;
    // The three lists have the same type, so the compiler does not notice swapped arguments:
    // inputs come first, then settings, then the body.
    auto request = [&tables](P::Type type, const QStringList &userInputs,
                             const QStringList &settings, const QStringList &body) {
        Entry &entry = tables[type];
        entry.userInputs = userInputs;
        entry.settings = settings;
        entry.outputToSend = body;
    };
    // Touches only the reply half of the row. A procedure without such a call accepts a successful
    // reply with whatever keys it has.
    auto reply = [&tables](P::Type type, const QStringList &required,
                           const QStringList &saved) {
        tables[type].requiredReply = required;
        tables[type].outputSettings = saved;
    };
    // Who signs a request must exist in the store; most older procedures also need the
    // phone number there even though they do not send it.
    const QStringList signer{Username, HashMethod};
    const QStringList phoneSigner{PhoneNo, Username, HashMethod};

    // Needs no stored setting and carries no AuthValue, so it works on an empty store, before
    // there is a user name or token to sign with.
    request(P::Register, {PhoneNo}, {},
            {RequestId, PhoneNo, DeviceId, ClientNonce, ClientTimestamp, Language});
    // Also unsigned, but the phone number comes from the store, where Register puts it.
    request(P::IvrRequest, {}, {PhoneNo},
            {RequestId, PhoneNo});
    // PinCode is required yet not sent: it goes into VerificationToken together with the phone
    // number and the server's nonce and timestamp. Those two settings come from the Register
    // reply, so Register has to succeed first.
    request(P::Activation, {PinCode}, {PhoneNo, HashMethod, EncryptionMethod, ServerTimestamp, ServerNonce},
            {RequestId, PhoneNo, VerificationToken, HashMethod, EncryptionMethod});
    // Asks for the same settings as phoneSigner, in another order.
    request(P::UserCard, {}, {Username, HashMethod, PhoneNo},
            {RequestId, Username, HashMethod, AuthValue});
    // The avatar, Nickname, Motto and KelvaniId fields stand only in the body list, so the input
    // check does not demand them.
    request(P::SetProfile, {}, phoneSigner,
            {RequestId, Username, AvatarURL, AvatarThumbnailURL, Nickname, Motto, HashMethod, AuthValue, KelvaniId});
    request(P::DeactivateUser, {}, phoneSigner,
            {RequestId, Username, HashMethod, AuthValue});
    // ContactList is sent but not demanded from the caller, unlike in the Profile row that
    // follows.
    request(P::UserProfile, {}, phoneSigner,
            {RequestId, Username, ContactList, HashMethod, AuthValue});
    // Six rows, up to UpdateMembersInfo, have identical lists. The procedure travels with the
    // result and the reply report, so listeners can still tell the answers apart.
    request(P::Profile, {ContactList}, phoneSigner,
            {RequestId, Username, ContactList, HashMethod, AuthValue});
    request(P::ProfileAsForwardDetail, {ContactList}, phoneSigner,
            {RequestId, Username, ContactList, HashMethod, AuthValue});
    request(P::UserOpenProfile, {ContactList}, phoneSigner,
            {RequestId, Username, ContactList, HashMethod, AuthValue});
    request(P::ConversationProfile, {ContactList}, phoneSigner,
            {RequestId, Username, ContactList, HashMethod, AuthValue});
    request(P::MembersInfo, {ContactList}, phoneSigner,
            {RequestId, Username, ContactList, HashMethod, AuthValue});
    request(P::UpdateMembersInfo, {ContactList}, phoneSigner,
            {RequestId, Username, ContactList, HashMethod, AuthValue});
    // Sends neither RequestId nor a signature and needs nothing stored. It offers the plural
    // method lists; the reply names one of each in the singular keys.
    request(P::Algorithm, {}, {},
            {HashMethods, EncryptionMethods});
    // AuthValue and EncryptionMethod must both stay in the body: reportSalamVariables reads them
    // from the sent packet and emits nothing if one is absent.
    request(P::Salam, {}, {PhoneNo, Username, HashMethod, EncryptionMethod},
            {RequestId, Username, NetType, HashMethod, EncryptionMethod, AuthValue});
    // Six rows, up to ChannelDataForPreview, share these lists, and ChannelOpenProfile further
    // down has them too.
    request(P::JoinChannel, {ChannelID}, phoneSigner,
            {RequestId, ChannelID, Username, HashMethod, AuthValue});
    request(P::LeaveChannel, {ChannelID}, phoneSigner,
            {RequestId, ChannelID, Username, HashMethod, AuthValue});
    request(P::ChannelData, {ChannelID}, phoneSigner,
            {RequestId, ChannelID, Username, HashMethod, AuthValue});
    request(P::ChannelDataAndAdd, {ChannelID}, phoneSigner,
            {RequestId, ChannelID, Username, HashMethod, AuthValue});
    request(P::ChannelDataAsForwardDetails, {ChannelID}, phoneSigner,
            {RequestId, ChannelID, Username, HashMethod, AuthValue});
    request(P::ChannelDataForPreview, {ChannelID}, phoneSigner,
            {RequestId, ChannelID, Username, HashMethod, AuthValue});
    // All four inputs are required, so a caller asking for the first page must still supply Offset
    // and MessageID.
    request(P::ChannelArchive, {ChannelID, Offset, Count, MessageID}, phoneSigner,
            {RequestId, ChannelID, Offset, Count, MessageID, Username, HashMethod, AuthValue});
    request(P::ChannelArchiveForPreview, {ChannelID, Offset, Count, MessageID}, phoneSigner,
            {RequestId, ChannelID, Offset, Count, MessageID, Username, HashMethod, AuthValue});
    request(P::ChannelNewMessages, {ChannelID, MessageID, MessageTimestamp}, phoneSigner,
            {RequestId, ChannelID, MessageID, MessageTimestamp, Username, HashMethod, AuthValue});
    request(P::ChannelList, {}, phoneSigner,
            {RequestId, Username, HashMethod, AuthValue});
    // All eight inputs are required, the avatar fields and Description included, whereas
    // SetProfile leaves its avatar fields optional for the input check.
    request(P::CreateChannel, {CategoryID, Name, ChannelID, AvatarURL, AvatarThumbnailURL, Members, ReplyAllowed, Description}, phoneSigner,
            {RequestId, CategoryID, Name, ChannelID, AvatarURL, AvatarThumbnailURL, Members, ReplyAllowed, Description, Username, HashMethod, AuthValue});
    request(P::ChannelAddMember, {ChannelID, Members}, phoneSigner,
            {RequestId, ChannelID, Members, Username, HashMethod, AuthValue});
    // Takes MemberUsername, not the Members field that ChannelAddMember uses.
    request(P::ChannelRemoveMember, {ChannelID, MemberUsername}, phoneSigner,
            {RequestId, ChannelID, MemberUsername, Username, HashMethod, AuthValue});
    request(P::ChannelChangeRole, {ChannelID, MemberUsername, MemberNewRole}, phoneSigner,
            {RequestId, ChannelID, MemberUsername, MemberNewRole, Username, HashMethod, AuthValue});
    request(P::ChannelSendMessage, {ChannelID, MessageID, MessageBody, MessageParams}, phoneSigner,
            {RequestId, ChannelID, MessageID, MessageBody, MessageParams, Username, HashMethod, AuthValue});
    request(P::ChannelChangeMessageState, {ChannelID, MessageID, MessageNewState}, phoneSigner,
            {RequestId, ChannelID, MessageID, MessageNewState, Username, HashMethod, AuthValue});
    // With signer the phone number need not be stored; Username and HashMethod are enough to pass
    // the settings check.
    request(P::CheckChannelIdAvailability, {ChannelID}, signer,
            {RequestId, ChannelID, Username, HashMethod, AuthValue});
    request(P::ChannelGetMembers, {ChannelID, Offset, Count, ChannelMemberType}, signer,
            {RequestId, ChannelID, Offset, Count, ChannelMemberType, Username, HashMethod, AuthValue});
    request(P::ChannelDelete, {ChannelID}, signer,
            {RequestId, ChannelID, Username, HashMethod, AuthValue});
    // Link after AuthValue makes no difference to the posted bytes, because compactJson writes the
    // keys in ascending order.
    request(P::ChannelEdit, {ChannelID, Name, AvatarURL, AvatarThumbnailURL, Description, ReplyAllowed, Link}, signer,
            {RequestId, ChannelID, Name, AvatarURL, AvatarThumbnailURL, Description, ReplyAllowed, Username, HashMethod, AuthValue, Link});
    request(P::ChannelEditMessage, {ChannelID, MessageID, NewBody}, signer,
            {RequestId, Username, ChannelID, MessageID, NewBody, HashMethod, AuthValue});
    // MessagesID is a different constant from MessageID above and MessageIDs in GetLike. The
    // compiler accepts any of them, but callers must fill in the one listed.
    request(P::ChannelDeleteMessages, {ChannelID, MessagesID}, signer,
            {RequestId, ChannelID, MessagesID, Username, HashMethod, AuthValue});
    request(P::SendLike, {MessageLikes}, phoneSigner,
            {RequestId, Username, MessageLikes, HashMethod, AuthValue});
    request(P::GetLike, {MessageIDs}, phoneSigner,
            {RequestId, Username, MessageIDs, HashMethod, AuthValue});
    // OSVersion, NetType and ReportData are in the body without being demanded from the caller.
    request(P::Report, {ReportTitle, ReportType, ReportDescription}, phoneSigner,
            {RequestId, Username, OSVersion, NetType, ReportTitle, ReportType, ReportDescription, ReportData, HashMethod, AuthValue});
    request(P::LastSeen, {}, phoneSigner,
            {RequestId, Username, Format, HashMethod, AuthValue});
    request(P::SyncAll, {ContactList}, phoneSigner,
            {RequestId, Username, ContactList, HashMethod, AuthValue});
    request(P::SyncGet, {}, signer,
            {RequestId, Username, HashMethod, AuthValue});
    request(P::SyncChanges, {ContactChangesList}, phoneSigner,
            {RequestId, Username, ContactChangesList, HashMethod, AuthValue});
    // The only poll row that also needs the phone number in the store; the four after it use
    // signer.
    request(P::PollCreate, {PollViewResultStatus, PollData}, phoneSigner,
            {RequestId, Username, PollViewResultStatus, PollData, HashMethod, AuthValue});
    request(P::PollChangeStatus, {PollID, NewPollStatus, NewViewResultStatus}, signer,
            {RequestId, Username, PollID, NewPollStatus, NewViewResultStatus, HashMethod, AuthValue});
    request(P::PollVote, {PollID, VoteData}, signer,
            {RequestId, Username, PollID, VoteData, HashMethod, AuthValue});
    request(P::PollResults, {PollID}, signer,
            {RequestId, Username, PollID, HashMethod, AuthValue});
    request(P::PollViewResultsToken, {PollID}, signer,
            {RequestId, Username, PollID, HashMethod, AuthValue});
    request(P::VisitedMessagesStore, {VisitedMessageIds}, signer,
            {RequestId, Username, VisitedMessageIds, HashMethod, AuthValue});
    request(P::VisitedMessagesGet, {MessageIDs}, signer,
            {RequestId, Username, MessageIDs, HashMethod, AuthValue});
    request(P::GroupCreate, {GroupJID, GroupName, GroupAvatarURL, GroupAvatarThumbnailURL, Description, Members}, signer,
            {RequestId, GroupJID, GroupName, GroupAvatarURL, GroupAvatarThumbnailURL, Description, Members, Username, HashMethod, AuthValue});
    request(P::GroupAddMember, {GroupJID, Members}, signer,
            {RequestId, GroupJID, Members, Username, HashMethod, AuthValue});
    request(P::GroupRemoveMember, {GroupJID, MemberUsername}, signer,
            {RequestId, GroupJID, MemberUsername, Username, HashMethod, AuthValue});
    request(P::GroupChangeRole, {GroupJID, MemberUsername, MemberNewRole}, signer,
            {RequestId, GroupJID, MemberUsername, MemberNewRole, Username, HashMethod, AuthValue});
    request(P::GroupChangeData, {GroupJID, GroupName, GroupAvatarURL, GroupAvatarThumbnailURL, Description}, signer,
            {RequestId, GroupJID, GroupName, GroupAvatarURL, GroupAvatarThumbnailURL, Description, Username, HashMethod, AuthValue});
    request(P::GroupLeave, {GroupJID}, signer,
            {RequestId, GroupJID, Username, HashMethod, AuthValue});
    request(P::GroupMembers, {GroupJID}, signer,
            {RequestId, GroupJID, Username, HashMethod, AuthValue});
    request(P::GroupMembersInfo, {GroupJID}, signer,
            {RequestId, GroupJID, Username, HashMethod, AuthValue});
    request(P::UserList, {}, signer,
            {RequestId, Username, HashMethod, AuthValue});
    request(P::UserUnsubscribe, {}, signer,
            {RequestId, Username, HashMethod, AuthValue});
    request(P::GroupData, {GroupJID}, signer,
            {RequestId, GroupJID, Username, HashMethod, AuthValue});
    request(P::GroupDataAdd, {GroupJID}, signer,
            {RequestId, GroupJID, Username, HashMethod, AuthValue});
    // Uses GroupId and MessageId where the neighbouring group rows use GroupJID, so inputs
    // prepared for those rows do not pass here.
    request(P::GroupArchive, {GroupId, Count, MessageId}, signer,
            {RequestId, GroupId, Count, MessageId, Username, HashMethod, AuthValue});
    // The time goes under MessageTimestampMilliSecond, not under the MessageTimestamp key of
    // ChannelNewMessages.
    request(P::GroupNewMessages, {GroupJID, MessageTimestampMilliSecond}, signer,
            {RequestId, GroupJID, MessageTimestampMilliSecond, Username, HashMethod, AuthValue});
    request(P::GroupJoinByLink, {GroupJID, JoinToken}, signer,
            {RequestId, GroupJID, JoinToken, Username, HashMethod, AuthValue});
    request(P::UserChatArchive, {UserId, Count, MessageId}, signer,
            {RequestId, Username, UserId, Count, MessageId, HashMethod, AuthValue});
    // Same lists as UserChatArchive: the bot is passed under UserId, not under the BotID key of
    // the other bot rows.
    request(P::BotChatArchive, {UserId, Count, MessageId}, signer,
            {RequestId, Username, UserId, Count, MessageId, HashMethod, AuthValue});
    request(P::KelvaniIdSet, {KelvaniId}, signer,
            {RequestId, Username, KelvaniId, HashMethod, AuthValue});
    request(P::KelvaniIdGet, {}, signer,
            {RequestId, Username, HashMethod, AuthValue});
    request(P::Lookup, {Key}, signer,
            {RequestId, Username, Key, HashMethod, AuthValue});
    request(P::SetDeviceId, {NewDeviceId}, signer,
            {RequestId, Username, HashMethod, NewDeviceId, AuthValue});
    request(P::ConversationList, {}, signer,
            {RequestId, Username, HashMethod, AuthValue});
    request(P::ConversationUpdate, {FromTimestamp}, signer,
            {RequestId, Username, FromTimestamp, HashMethod, AuthValue});
    request(P::Knock, {}, signer,
            {RequestId, Username, HashMethod, AuthValue});
    request(P::BotGetData, {BotID}, signer,
            {RequestId, Username, BotID, HashMethod, AuthValue});
    request(P::BotOpenProfile, {BotID}, signer,
            {RequestId, Username, BotID, HashMethod, AuthValue});
    request(P::BotGetDataAndAdd, {BotID}, signer,
            {RequestId, Username, BotID, HashMethod, AuthValue});
    request(P::BotGetDataAsForwardDetail, {BotID}, signer,
            {RequestId, Username, BotID, HashMethod, AuthValue});
    request(P::ActiveSessions, {}, signer,
            {RequestId, Username, HashMethod, AuthValue});
    // DeviceId is a caller's input here. Listed as a setting, it would be replaced by the stored
    // id, the one saved from the Register reply.
    request(P::DeactivateSession, {DeviceId}, signer,
            {RequestId, Username, DeviceId, HashMethod, AuthValue});
    request(P::GroupOpenProfile, {GroupJID}, signer,
            {RequestId, GroupJID, Username, HashMethod, AuthValue});
    request(P::ChannelOpenProfile, {ChannelID}, phoneSigner,
            {RequestId, ChannelID, Username, HashMethod, AuthValue});
    request(P::GetLanding, {}, signer,
            {RequestId, Username, HashMethod, AuthValue});
    request(P::GetCategoryItems, {}, signer,
            {RequestId, Username, HashMethod, AuthValue});
    // These six values must arrive as strings and are all stored; they include the five settings
    // that the Activation row reads.
    reply(P::Register, {PhoneNo, DeviceId, ServerNonce, ServerTimestamp, HashMethod, EncryptionMethod}, {PhoneNo, DeviceId, ServerNonce, ServerTimestamp, HashMethod, EncryptionMethod});
    // Stored before generateToken runs, which reads all three back from the store.
    reply(P::Activation, {Username, EToken, Iv}, {Username, EToken, Iv});
    // Username must be present but is not stored, so this reply cannot change the account name.
    reply(P::UserCard, {Username, Credit}, {Credit});
    reply(P::ClientCountry, {CountryCode, CountryPrefix}, {CountryCode, CountryPrefix});
    reply(P::Algorithm, {HashMethod, EncryptionMethod}, {HashMethod, EncryptionMethod});
    // Only SinceLastConnection is stored; Servers reaches listeners through the reply report.
    reply(P::Salam, {Servers, SinceLastConnection}, {SinceLastConnection});
    // Message contents are not stored as settings; the check only ensures that both keys are there
    // before listeners get the reply.
    reply(P::ChannelArchive, {MessagesCount, Messages}, {});
    reply(P::ChannelArchiveForPreview, {MessagesCount, Messages}, {});
    reply(P::ChannelNewMessages, {MessagesCount, Messages}, {});
    reply(P::ChannelList, {ChannelsCount, Channels}, {});
    reply(P::CreateChannel, {ChannelID}, {});
    reply(P::GetLike, {MessagesLikeCount}, {});
    reply(P::LastSeen, {LastSeen}, {LastSeen});
    reply(P::SyncAll, {Members}, {});
    reply(P::SyncChanges, {Members}, {});
    reply(P::VisitedMessagesStore, {MessagesData}, {});
    reply(P::VisitedMessagesGet, {MessagesData}, {});
    reply(P::GetLanding, {LandingPageId, Rows}, {});
    reply(P::GetCategoryItems, {Title, CategoryId, Image, Items}, {});
    // The token derivation after "Activation" reads back what this request sent.
    tables[P::Register].kept = QStringList{ClientNonce, ClientTimestamp, PhoneNo};
    // The one row that leaves the default Post. It has no request call either, so its input,
    // setting and body lists are empty.
    tables[P::ClientCountry].method = ProcedureTables::Get;
    return tables;
}

// Built on first use; a function-local static is initialised once even when several
// threads ask at the same moment.
const Entry &entry(ApiProcedure::Type procedure)
{
    static const Tables tables = build();
    static const Entry none;
    // Values outside 0 to count - 1 get the empty row instead of reading past the array.
    if (procedure < 0 || procedure >= P::count)
        return none;
    return tables[procedure];
}

} // namespace

QStringList ProcedureTables::userInputFields(ApiProcedure::Type procedure)
{
    return entry(procedure).userInputs;
}

QStringList ProcedureTables::settingFields(ApiProcedure::Type procedure)
{
    return entry(procedure).settings;
}

QStringList ProcedureTables::outputToSendFields(ApiProcedure::Type procedure)
{
    return entry(procedure).outputToSend;
}

// Empty for all procedures but Register.
QStringList ProcedureTables::shouldBeKeptSettings(ApiProcedure::Type procedure)
{
    return entry(procedure).kept;
}

// Can name more keys than outputSettingKeys, as it does for UserCard and Salam.
QStringList ProcedureTables::requiredReplyKeys(ApiProcedure::Type procedure)
{
    return entry(procedure).requiredReply;
}

QStringList ProcedureTables::outputSettingKeys(ApiProcedure::Type procedure)
{
    return entry(procedure).outputSettings;
}

// Gives Post for an out-of-range procedure, since that is the empty row's default.
ProcedureTables::Method ProcedureTables::requestMethod(ApiProcedure::Type procedure)
{
    return entry(procedure).method;
}

// Not part of the table rows: the answer comes from ApiProcedure, so a change to build does not
// affect it.
bool ProcedureTables::isSingleFlight(ApiProcedure::Type procedure)
{
    return ApiProcedure::isSingleFlight(procedure);
}
