#pragma once

#include <QHash>
#include <QJsonValue>
#include <QMetaType>
#include <QString>

// The web API's procedures: every request the client makes is one of these, posted to
// a fixed path under the service's base URL. The catalogue is read-only and may be
// read from any thread.
namespace ApiProcedure {

enum Type : qint32 {
    None = 0,
    Register = 1,
    IvrRequest = 2,
    Activation = 3,
    UserCard = 4,
    ClientCountry = 5,
    SetProfile = 6,
    DeactivateUser = 7,
    UserProfile = 8,
    Profile = 9,
    ProfileAsForwardDetail = 10,
    UserOpenProfile = 11,
    ConversationProfile = 12,
    MembersInfo = 13,
    UpdateMembersInfo = 14,
    Algorithm = 15,
    Salam = 16,
    JoinChannel = 17,
    LeaveChannel = 18,
    ChannelData = 19,
    ChannelDataAndAdd = 20,
    ChannelDataAsForwardDetails = 21,
    ChannelDataForPreview = 22,
    ChannelArchive = 23,
    ChannelArchiveForPreview = 24,
    ChannelNewMessages = 25,
    ChannelList = 26,
    CreateChannel = 27,
    ChannelAddMember = 28,
    ChannelRemoveMember = 29,
    ChannelChangeRole = 30,
    ChannelSendMessage = 31,
    ChannelChangeMessageState = 32,
    CheckChannelIdAvailability = 33,
    ChannelGetMembers = 34,
    ChannelDelete = 35,
    ChannelEdit = 36,
    ChannelEditMessage = 37,
    ChannelDeleteMessages = 38,
    SendLike = 39,
    GetLike = 40,
    Report = 41,
    LastSeen = 42,
    SyncAll = 43,
    SyncGet = 44,
    SyncChanges = 45,
    PollCreate = 46,
    PollChangeStatus = 47,
    PollVote = 48,
    PollResults = 49,
    PollViewResultsToken = 50,
    VisitedMessagesStore = 51,
    VisitedMessagesGet = 52,
    GroupCreate = 53,
    GroupAddMember = 54,
    GroupRemoveMember = 55,
    GroupChangeRole = 56,
    GroupChangeData = 57,
    GroupLeave = 58,
    GroupMembers = 59,
    GroupMembersInfo = 60,
    UserList = 61,
    UserUnsubscribe = 62,
    GroupData = 63,
    GroupDataAdd = 64,
    GroupArchive = 65,
    GroupNewMessages = 66,
    GroupJoinByLink = 67,
    UserChatArchive = 68,
    BotChatArchive = 69,
    KelvaniIdSet = 70,
    KelvaniIdGet = 71,
    Lookup = 72,
    SetDeviceId = 73,
    RemoveAllSettings = 74,
    ConversationList = 75,
    ConversationUpdate = 76,
    Knock = 77,
    BotGetData = 78,
    BotOpenProfile = 79,
    BotGetDataAndAdd = 80,
    BotGetDataAsForwardDetail = 81,
    ActiveSessions = 82,
    DeactivateSession = 83,
    GroupOpenProfile = 84,
    ChannelOpenProfile = 85,
    GetLanding = 86,
    GetCategoryItems = 87,
};

// Number of procedures, None included (values 0 .. count - 1).
constexpr int count = 88;

// The name used in diagnostics; empty for a value outside the catalogue.
QString displayName(Type procedure);

// The path appended to the base URL. Empty for None, "Remove All Settings" and any value
// outside the catalogue: such a request is never sent. "Get Landing" and "Get Category
// Items" take their id from the inputs "Landing_ID" / "Category_ID" (a JSON string,
// percent-encoded so it stays one path segment; any other JSON type counts as empty).
QString urlPath(Type procedure, const QHash<QString, QJsonValue> &inputs = {});

// How many further sends follow a first send that failed on the network or timed out.
int retryLimit(Type procedure);

// A new request is refused while one of the same procedure waits or is being served.
bool isSingleFlight(Type procedure);

// After its last retry fails the request is not given up but retried again.
bool isVital(Type procedure);

} // namespace ApiProcedure

Q_DECLARE_METATYPE(ApiProcedure::Type)
