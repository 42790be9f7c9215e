/*
 * Answers questions about a procedure from one constant table: its diagnostic name, its URL path,
 * how often it is retried and which special treatment it gets. Each public function passes its
 * argument through entry(), which checks the range and indexes the table directly, and then falls
 * back to a neutral answer when there is no row. A compile-time check ties row positions to
 * enumeration values, so a new procedure needs an enumerator, a larger count and a row in the
 * matching place. Only urlPath() looks at caller data, to append an id to the two paths that take
 * one. No state is kept between calls.
 */
#include "webapi/ApiProcedure.h"

#include "webapi/ApiKeys.h"

#include <QUrl>

namespace ApiProcedure {
namespace {

// Bit flags, so a row can carry both: SingleFlight | Vital is 3, and masking 3 with either flag
// gives a non-zero result. A further mark must take the next free bit, 4.
enum Marks { Plain = 0, SingleFlight = 1, Vital = 2 };

// Made of plain pointers and numbers so that the whole table can be constexpr; a QString member
// would stand in the way of that. The texts are turned into QString only when asked for.
struct Entry {
    // Serves the compile-time order check alone; the lookups go by the row's position.
    Type type;
    const char *displayName;
    // Relative to the base URL, without a leading slash. A row with a pathInput needs a path that
    // ends in a slash, because the segment is appended directly.
    const char *path;          // nullptr: the procedure is never sent
    // A pointer, because the address of a namespace-scope object is a compile-time constant even
    // where its text is not. It is followed only when a path is built; nullptr means the path is
    // used as it stands.
    const QString *pathInput;  // the input whose text is appended to the path as a segment
    // Counts the sends after the first: with 1, as for Register, a failing request goes out twice
    // at most, and with 3 four times. For a vital procedure the controller starts the count again
    // once it is spent.
    int retryLimit;
    // An int rather than Marks, since combining two unscoped enumerators with | yields an int.
    int marks;
};

// Rows in enumeration order: row N describes value N.
constexpr Entry catalogue[count] = {
    {None, "None", nullptr, nullptr, 3, Plain},
    {Register, "Register", "register/", nullptr, 1, Plain},
    {IvrRequest, "IVR Request", "ivrRequest/", nullptr, 3, Plain},
    {Activation, "Activation", "activation/", nullptr, 1, Plain},
    {UserCard, "User Card", "card/", nullptr, 3, Plain},
    {ClientCountry, "Client Country", "client_country/", nullptr, 3, Plain},
    {SetProfile, "Set Profile", "setprofile/", nullptr, 3, Plain},
    {DeactivateUser, "Deactivate User", "deactivation/", nullptr, 3, Plain},
    {UserProfile, "User Profile", "membersinfo/", nullptr, 3, Plain},
    {Profile, "Profile", "membersinfo/", nullptr, 3, Plain},
    {ProfileAsForwardDetail, "Profile As Forward Detail", "membersinfo/", nullptr, 3, Plain},
    {UserOpenProfile, "User Open Profile", "membersinfo/", nullptr, 3, Plain},
    {ConversationProfile, "Conversation Profile", "membersinfo/", nullptr, 3, Plain},
    {MembersInfo, "Members Info", "membersinfo/", nullptr, 3, Plain},
    {UpdateMembersInfo, "Update Members Info", "membersinfo/", nullptr, 3, Plain},
    {Algorithm, "Algorithm", "algorithm/", nullptr, 3, Plain},
    {Salam, "Salam", "salam/", nullptr, 3, SingleFlight | Vital},
    {JoinChannel, "Join Channel", "GAPI/channels/join/", nullptr, 3, Plain},
    {LeaveChannel, "Leave Channel", "GAPI/channels/leave/", nullptr, 3, Plain},
    {ChannelData, "Channel Data", "GAPI/channels/getdata/", nullptr, 3, Plain},
    {ChannelDataAndAdd, "Channel Data and Add", "GAPI/channels/getdata/", nullptr, 3, Plain},
    {ChannelDataAsForwardDetails, "Channel Data As Forward Details", "GAPI/channels/getdata/", nullptr, 3, Plain},
    {ChannelDataForPreview, "Channel Data for preview", "GAPI/channels/getdata/", nullptr, 3, Plain},
    {ChannelArchive, "Channel Archive", "GAPI/channels/archive/JSON", nullptr, 3, Plain},
    {ChannelArchiveForPreview, "Channel Archive For Preview", "GAPI/channels/archive/JSON", nullptr, 3, Plain},
    {ChannelNewMessages, "Channel New Messages", "GAPI/channels/newMessages/JSON", nullptr, 3, Vital},
    {ChannelList, "Channel List", "GAPI/channels/list/", nullptr, 3, Vital},
    {CreateChannel, "Create channel", "GAPI/channels/create/", nullptr, 3, Plain},
    {ChannelAddMember, "Channel Add Member", "GAPI/channels/addmember/", nullptr, 3, Plain},
    {ChannelRemoveMember, "Channel Remove Member", "GAPI/channels/removemember/", nullptr, 3, Plain},
    {ChannelChangeRole, "Channel Change Role", "GAPI/channels/changerole/", nullptr, 3, Plain},
    {ChannelSendMessage, "Channel Send Message", "GAPI/channels/sendmessage/", nullptr, 3, Plain},
    {ChannelChangeMessageState, "Channel Change Message State", "GAPI/channels/changemessagestate/", nullptr, 3, Plain},
    {CheckChannelIdAvailability, "Check Channel Id Availablity", "GAPI/channels/checkFreeChannelId/", nullptr, 3, Plain},
    {ChannelGetMembers, "Channel Get Members", "GAPI/channels/getmembers/", nullptr, 3, Plain},
    {ChannelDelete, "Channel Delete", "GAPI/channels/deleteChannel/", nullptr, 3, Plain},
    {ChannelEdit, "Channel Edit", "GAPI/channels/changechanneldata/", nullptr, 3, Plain},
    {ChannelEditMessage, "Channel Edit Message", "GAPI/channels/editChannelMessage/", nullptr, 3, Plain},
    {ChannelDeleteMessages, "Channel Delete Messages", "GAPI/channels/deleteChannelMessages/", nullptr, 3, Plain},
    {SendLike, "Send Like", "like/send/", nullptr, 3, Plain},
    {GetLike, "Get Like", "like/get/", nullptr, 3, Plain},
    {Report, "Report", "report/", nullptr, 3, Plain},
    {LastSeen, "Last Seen", "lastseen/", nullptr, 3, Plain},
    {SyncAll, "Sync All", "contacts/syncall/", nullptr, 3, Plain},
    {SyncGet, "Sync Get", "contacts/getSynced/", nullptr, 3, Plain},
    {SyncChanges, "Sync Changes", "contacts/syncchanges/", nullptr, 3, Plain},
    {PollCreate, "Poll Create", "polls/create/", nullptr, 3, Plain},
    {PollChangeStatus, "Poll Change Status", "polls/changestatus/", nullptr, 3, Plain},
    {PollVote, "Poll Vote", "polls/vote/", nullptr, 3, Plain},
    {PollResults, "Poll Results", "polls/getresult/", nullptr, 3, Plain},
    {PollViewResultsToken, "Poll View Results Token", "polls/getviewresulttoken/", nullptr, 3, Plain},
    {VisitedMessagesStore, "Visited Messages Store", "messagevisits/store/", nullptr, 3, Plain},
    {VisitedMessagesGet, "Visited Messages Get", "messagevisits/get/", nullptr, 3, Plain},
    {GroupCreate, "Group Create", "GAPI/privatechat/create/", nullptr, 3, Plain},
    {GroupAddMember, "Group Add Member", "GAPI/privatechat/addmember/", nullptr, 3, Plain},
    {GroupRemoveMember, "Group Remove Member", "GAPI/privatechat/removemember/", nullptr, 3, Plain},
    {GroupChangeRole, "Group Change Role", "GAPI/privatechat/changerole/", nullptr, 3, Plain},
    {GroupChangeData, "Group Change Data", "GAPI/privatechat/changegroupdata/", nullptr, 3, Plain},
    {GroupLeave, "Group Leave", "GAPI/privatechat/leave/", nullptr, 3, Plain},
    {GroupMembers, "Group Members", "GAPI/privatechat/getmembers/", nullptr, 3, Plain},
    {GroupMembersInfo, "Group Members Info", "GAPI/privatechat/getmembersinfo/", nullptr, 3, Plain},
    {UserList, "User List", "GAPI/user/getlist/", nullptr, 3, Vital},
    {UserUnsubscribe, "User Unsubscribe", "GAPI/user/unsubscribe/", nullptr, 3, Plain},
    {GroupData, "Group Data", "GAPI/privatechat/groupdata/", nullptr, 3, Plain},
    {GroupDataAdd, "Group Data Add", "GAPI/privatechat/groupdata/", nullptr, 3, Plain},
    {GroupArchive, "Group Archive", "CAPI/Groupchat/Archive/", nullptr, 3, Plain},
    {GroupNewMessages, "Group New Messages", "GAPI/privatechat/newMessages/", nullptr, 3, Vital},
    {GroupJoinByLink, "Group Jion by Link", "GAPI/privatechat/join_by_token/", nullptr, 3, Plain},
    {UserChatArchive, "User Chat Archive", "CAPI/Userchat/Archive/", nullptr, 3, Plain},
    {BotChatArchive, "Bot Chat Archive", "CAPI/Userchat/Archive/", nullptr, 3, Plain},
    {KelvaniIdSet, "Kelvani ID Set", "kelvaniid/set/", nullptr, 3, Plain},
    {KelvaniIdGet, "Kelvani ID Get", "kelvaniid/get/", nullptr, 3, Plain},
    {Lookup, "Lookup", "lookup/", nullptr, 3, Plain},
    {SetDeviceId, "Set Device ID", "register/setDeviceId/", nullptr, 3, Plain},
    {RemoveAllSettings, "Remove All Settings", nullptr, nullptr, 3, Plain},
    {ConversationList, "Conversation List", "CAPI/Conversation/List/", nullptr, 3, SingleFlight | Vital},
    {ConversationUpdate, "Conversation Update", "CAPI/Conversation/Updates/", nullptr, 3, SingleFlight | Vital},
    {Knock, "Knock", "Hey/knock/", nullptr, 999999, Plain},
    {BotGetData, "Bot Get Data", "Bots/getdata/", nullptr, 3, Plain},
    {BotOpenProfile, "Bot Open Profile", "Bots/getdata/", nullptr, 3, Plain},
    {BotGetDataAndAdd, "Bot Get Data and Add", "Bots/getdata/", nullptr, 3, Plain},
    {BotGetDataAsForwardDetail, "Bot Get Data As Forward Detail", "Bots/getdata/", nullptr, 3, Plain},
    {ActiveSessions, "Active Sessions", "Sessions/List/", nullptr, 3, Plain},
    {DeactivateSession, "Deactivate Session", "Sessions/Terminate/", nullptr, 3, Plain},
    {GroupOpenProfile, "Group Open Profile", "GAPI/privatechat/groupdata/", nullptr, 3, Plain},
    {ChannelOpenProfile, "Channel Open Profile", "GAPI/channels/getdata/", nullptr, 3, Plain},
    {GetLanding, "Get Landing", "landing/getlanding/", &ApiKeys::LandingIdInput, 3, Plain},
    {GetCategoryItems, "Get Category Items", "landing/getCategoryItems/", &ApiKeys::CategoryIdInput, 3, Plain},
};

// Evaluated by the compiler for the assertion below, which is what allows entry() to index the
// table without searching it.
constexpr bool rowsFollowTheEnumeration()
{
    // Also catches a forgotten row. The array has count elements whatever is listed, and those
    // left out are zero-filled, so their type is None: with the last row missing, element 87 would
    // hold 0 and the comparison fails. Too many rows are rejected by the array's size itself.
    for (int value = 0; value < count; ++value) {
        if (catalogue[value].type != value)
            return false;
    }
    return true;
}
// Without this, a row inserted in the wrong place would silently give procedures the path and
// retry limit of their neighbours.
static_assert(rowsFollowTheEnumeration(), "catalogue row N must describe value N");

// The pointer refers to the static table, so it stays valid for the whole run and must not be
// deleted. Callers have to handle nullptr.
const Entry *entry(Type procedure)
{
    // Both ends are tested because the enumeration has a signed 32-bit base, so a converted
    // integer can hold any such value. With count at 88, 87 is the last row, and 88 and -1 give
    // nullptr.
    if (procedure < 0 || procedure >= count)
        return nullptr;
    return &catalogue[procedure];
}

// The id becomes exactly one path segment whatever it holds: everything outside the
// unreserved characters is percent-encoded, and so is the dot, so that "." or ".." can
// never be read as a step up the path.
QString pathSegment(const QJsonValue &value)
{
    // Numbers are not converted: 12 gives an empty segment, "12" gives 12. An input that is absent
    // arrives here as a null value and is treated the same way.
    if (!value.isString())
        return QString();
    // The second argument, left empty, names no extra characters to spare; the third adds the dot
    // to those encoded. "a/b.c" becomes "a%2Fb%2Ec". The encoder works on UTF-8 and returns pure
    // ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value.toString(), QByteArray(), "."));
}

} // namespace

QString displayName(Type procedure)
{
    const Entry *row = entry(procedure);
    return row ? QString::fromLatin1(row->displayName) : QString();
}

// For GetLanding with "Landing_ID" set to "home page" the result is
// "landing/getlanding/home%20page/". Inputs are ignored for the procedures whose row names no path
// input.
QString urlPath(Type procedure, const QHash<QString, QJsonValue> &inputs)
{
    const Entry *row = entry(procedure);
    // The row is tested before its path is read. The empty result is a signal: the controller's
    // senders check for it, send nothing and report a client failure.
    if (!row || !row->path)
        return QString();
    QString path = QString::fromLatin1(row->path);
    // The closing slash is added after encoding, so it remains a separator. An empty id still
    // leaves its slash, giving "landing/getlanding//".
    if (row->pathInput)
        path += pathSegment(inputs.value(*row->pathInput)) + QLatin1Char('/');
    return path;
}

int retryLimit(Type procedure)
{
    const Entry *row = entry(procedure);
    // A value outside the table gets 3, the figure most rows carry.
    return row ? row->retryLimit : 3;
}

bool isSingleFlight(Type procedure)
{
    const Entry *row = entry(procedure);
    // The null test comes first, so a value outside the table counts as unmarked. This reports a
    // fixed property only; whether such a request is already waiting is for the caller to know.
    return row && (row->marks & SingleFlight);
}

// The controller asks this when the tries are spent: a marked procedure waits and begins a new
// series, any other is reported as failed. Marking a row therefore means its request holds the
// controller until the service answers or it is given up for another reason, such as an oversized
// reply.
bool isVital(Type procedure)
{
    const Entry *row = entry(procedure);
    return row && (row->marks & Vital);
}

} // namespace ApiProcedure
