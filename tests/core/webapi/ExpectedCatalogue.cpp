/*
 * Holds a hand-written table of 88 web API procedures, one row each with its path, HTTP method,
 * retry limit, two flags and the keys of its posted body. The table is built inside a
 * function-local static on the first call and handed out by const reference, so later calls reuse
 * the same rows. Rows are appended in ascending order of value from 0 to 87 without a gap, so a
 * row's index equals its value. ProcedureTables lends only its Method values; the other columns
 * are literals, so a row changes only by editing it here.
 */
#include "ExpectedCatalogue.h"

// The reference stays valid until static destruction at program exit, and the const keeps one
// caller from changing rows that another reads.
const QVector<ExpectedProcedure> &expectedCatalogue()
{
    using P = ProcedureTables;
    // The lambda is called on the spot and runs once; the language makes a second thread that
    // arrives meanwhile wait until the rows are complete.
    static const QVector<ExpectedProcedure> rows = [] {
        QVector<ExpectedProcedure> all;
        // Takes plain literals so that a table line stays short, and does the QString conversion
        // in one place. It appends through a reference to the local list, so it is of use only
        // inside this initialiser.
        auto row = [&all](int value, const char *name, const char *path,
                          ProcedureTables::Method method, int retries, bool singleFlight,
                          bool vital, const char *bodyKeys) {
            // Aggregate initialisation goes by position, so this order must match the field order
            // of ExpectedProcedure. The two flags are neighbouring bools: swapping them would
            // still compile and would silently exchange their meaning.
            all.append({value, QString::fromLatin1(name), QString::fromLatin1(path), method,
                        retries, singleFlight, vital, QString::fromLatin1(bodyKeys)});
        };
        // Only the rows for 0 and 74 have an empty path, and both have no body keys either; the
        // method and limit columns are filled in all the same.
        row(0, "None", "", P::Post, 3, false, false,
            "");
        // Only this row and Activation have a retry limit of 1. The body has neither AuthValue nor
        // Username and names the account by PhoneNo instead.
        row(1, "Register", "register/", P::Post, 1, false, false,
            "ClientNonce ClientTimestamp DeviceId Language PhoneNo RequestId");
        // Also goes by PhoneNo without AuthValue, but keeps the limit of 3, unlike the rows before
        // and after it.
        row(2, "IVR Request", "ivrRequest/", P::Post, 3, false, false,
            "PhoneNo RequestId");
        // EncryptionMethod and HashMethod are singular here, one chosen method of each kind; the
        // Algorithm row has the plural keys.
        row(3, "Activation", "activation/", P::Post, 1, false, false,
            "EncryptionMethod HashMethod PhoneNo RequestId VerificationToken");
        // First row with AuthValue, HashMethod, RequestId and Username together. Every later row
        // has these four keys too, except 5, 15 and 74.
        row(4, "User Card", "card/", P::Post, 3, false, false,
            "AuthValue HashMethod RequestId Username");
        // The only GET in the table; nothing is posted, so the key list is empty.
        row(5, "Client Country", "client_country/", P::Get, 3, false, false,
            "");
        // The keys are one string, so their order counts as well as their set: AvatarThumbnailURL
        // stands before AvatarURL because T sorts before U.
        row(6, "Set Profile", "setprofile/", P::Post, 3, false, false,
            "AuthValue AvatarThumbnailURL AvatarURL HashMethod KelvaniId Motto Nickname RequestId Username");
        row(7, "Deactivate User", "deactivation/", P::Post, 3, false, false,
            "AuthValue HashMethod RequestId Username");
        // Rows 8 to 14 have the same path, flags and keys and differ only in value and name, so a
        // path alone does not identify a procedure.
        row(8, "User Profile", "membersinfo/", P::Post, 3, false, false,
            "AuthValue ContactList HashMethod RequestId Username");
        row(9, "Profile", "membersinfo/", P::Post, 3, false, false,
            "AuthValue ContactList HashMethod RequestId Username");
        row(10, "Profile As Forward Detail", "membersinfo/", P::Post, 3, false, false,
            "AuthValue ContactList HashMethod RequestId Username");
        row(11, "User Open Profile", "membersinfo/", P::Post, 3, false, false,
            "AuthValue ContactList HashMethod RequestId Username");
        row(12, "Conversation Profile", "membersinfo/", P::Post, 3, false, false,
            "AuthValue ContactList HashMethod RequestId Username");
        row(13, "Members Info", "membersinfo/", P::Post, 3, false, false,
            "AuthValue ContactList HashMethod RequestId Username");
        row(14, "Update Members Info", "membersinfo/", P::Post, 3, false, false,
            "AuthValue ContactList HashMethod RequestId Username");
        // Has neither AuthValue nor RequestId: the body is just the two plural lists of methods.
        row(15, "Algorithm", "algorithm/", P::Post, 3, false, false,
            "EncryptionMethods HashMethods");
        // One of three single-flight rows, with 75 and 76; all three are vital as well. It repeats
        // EncryptionMethod and HashMethod from Activation and adds NetType.
        row(16, "Salam", "salam/", P::Post, 3, true, true,
            "AuthValue EncryptionMethod HashMethod NetType RequestId Username");
        row(17, "Join Channel", "GAPI/channels/join/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod RequestId Username");
        row(18, "Leave Channel", "GAPI/channels/leave/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod RequestId Username");
        // Rows 19 to 22 and row 85 share this path and these keys; value and name alone separate
        // them.
        row(19, "Channel Data", "GAPI/channels/getdata/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod RequestId Username");
        row(20, "Channel Data and Add", "GAPI/channels/getdata/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod RequestId Username");
        row(21, "Channel Data As Forward Details", "GAPI/channels/getdata/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod RequestId Username");
        row(22, "Channel Data for preview", "GAPI/channels/getdata/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod RequestId Username");
        // The three paths that end in JSON, rows 23 to 25, have no closing slash, while every
        // other non-empty path has one. MessageID and Offset are both listed although they are two
        // ways to place a page.
        row(23, "Channel Archive", "GAPI/channels/archive/JSON", P::Post, 3, false, false,
            "AuthValue ChannelID Count HashMethod MessageID Offset RequestId Username");
        row(24, "Channel Archive For Preview", "GAPI/channels/archive/JSON", P::Post, 3, false, false,
            "AuthValue ChannelID Count HashMethod MessageID Offset RequestId Username");
        // Vital but not single-flight, like rows 26, 61 and 66: the two flags are independent, so
        // one must not be inferred from the other.
        row(25, "Channel New Messages", "GAPI/channels/newMessages/JSON", P::Post, 3, false, true,
            "AuthValue ChannelID HashMethod MessageID MessageTimestamp RequestId Username");
        row(26, "Channel List", "GAPI/channels/list/", P::Post, 3, false, true,
            "AuthValue HashMethod RequestId Username");
        // CategoryID and Members belong to creation only; Channel Edit drops both and adds Link.
        row(27, "Create channel", "GAPI/channels/create/", P::Post, 3, false, false,
            "AuthValue AvatarThumbnailURL AvatarURL CategoryID ChannelID Description HashMethod Members Name ReplyAllowed RequestId Username");
        row(28, "Channel Add Member", "GAPI/channels/addmember/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod Members RequestId Username");
        // Takes a single MemberUsername, where adding takes a Members list; the group rows 54 and
        // 55 differ in the same way.
        row(29, "Channel Remove Member", "GAPI/channels/removemember/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod MemberUsername RequestId Username");
        row(30, "Channel Change Role", "GAPI/channels/changerole/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod MemberNewRole MemberUsername RequestId Username");
        row(31, "Channel Send Message", "GAPI/channels/sendmessage/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod MessageBody MessageID MessageParams RequestId Username");
        row(32, "Channel Change Message State", "GAPI/channels/changemessagestate/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod MessageID MessageNewState RequestId Username");
        row(33, "Check Channel Id Availablity", "GAPI/channels/checkFreeChannelId/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod RequestId Username");
        row(34, "Channel Get Members", "GAPI/channels/getmembers/", P::Post, 3, false, false,
            "AuthValue ChannelID ChannelMemberType Count HashMethod Offset RequestId Username");
        row(35, "Channel Delete", "GAPI/channels/deleteChannel/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod RequestId Username");
        row(36, "Channel Edit", "GAPI/channels/changechanneldata/", P::Post, 3, false, false,
            "AuthValue AvatarThumbnailURL AvatarURL ChannelID Description HashMethod Link Name ReplyAllowed RequestId Username");
        row(37, "Channel Edit Message", "GAPI/channels/editChannelMessage/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod MessageID NewBody RequestId Username");
        // The key is MessagesID, distinct from MessageID in the edit row and from MessageIDs in
        // rows 40 and 52. The spellings are not interchangeable, since the keys are compared as
        // text.
        row(38, "Channel Delete Messages", "GAPI/channels/deleteChannelMessages/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod MessagesID RequestId Username");
        row(39, "Send Like", "like/send/", P::Post, 3, false, false,
            "AuthValue HashMethod MessageLikes RequestId Username");
        row(40, "Get Like", "like/get/", P::Post, 3, false, false,
            "AuthValue HashMethod MessageIDs RequestId Username");
        row(41, "Report", "report/", P::Post, 3, false, false,
            "AuthValue HashMethod NetType OSVersion ReportData ReportDescription ReportTitle ReportType RequestId Username");
        row(42, "Last Seen", "lastseen/", P::Post, 3, false, false,
            "AuthValue Format HashMethod RequestId Username");
        // Sends the contacts under ContactList; Sync Changes has its own path and sends
        // ContactChangesList instead.
        row(43, "Sync All", "contacts/syncall/", P::Post, 3, false, false,
            "AuthValue ContactList HashMethod RequestId Username");
        row(44, "Sync Get", "contacts/getSynced/", P::Post, 3, false, false,
            "AuthValue HashMethod RequestId Username");
        row(45, "Sync Changes", "contacts/syncchanges/", P::Post, 3, false, false,
            "AuthValue ContactChangesList HashMethod RequestId Username");
        row(46, "Poll Create", "polls/create/", P::Post, 3, false, false,
            "AuthValue HashMethod PollData PollViewResultStatus RequestId Username");
        row(47, "Poll Change Status", "polls/changestatus/", P::Post, 3, false, false,
            "AuthValue HashMethod NewPollStatus NewViewResultStatus PollID RequestId Username");
        row(48, "Poll Vote", "polls/vote/", P::Post, 3, false, false,
            "AuthValue HashMethod PollID RequestId Username VoteData");
        row(49, "Poll Results", "polls/getresult/", P::Post, 3, false, false,
            "AuthValue HashMethod PollID RequestId Username");
        row(50, "Poll View Results Token", "polls/getviewresulttoken/", P::Post, 3, false, false,
            "AuthValue HashMethod PollID RequestId Username");
        row(51, "Visited Messages Store", "messagevisits/store/", P::Post, 3, false, false,
            "AuthValue HashMethod RequestId Username VisitedMessageIds");
        row(52, "Visited Messages Get", "messagevisits/get/", P::Post, 3, false, false,
            "AuthValue HashMethod MessageIDs RequestId Username");
        // Groups are addressed by GroupJID, and name and avatar keys carry a Group prefix that the
        // channel rows lack. Group Change Data has the same keys without Members.
        row(53, "Group Create", "GAPI/privatechat/create/", P::Post, 3, false, false,
            "AuthValue Description GroupAvatarThumbnailURL GroupAvatarURL GroupJID GroupName HashMethod Members RequestId Username");
        row(54, "Group Add Member", "GAPI/privatechat/addmember/", P::Post, 3, false, false,
            "AuthValue GroupJID HashMethod Members RequestId Username");
        row(55, "Group Remove Member", "GAPI/privatechat/removemember/", P::Post, 3, false, false,
            "AuthValue GroupJID HashMethod MemberUsername RequestId Username");
        row(56, "Group Change Role", "GAPI/privatechat/changerole/", P::Post, 3, false, false,
            "AuthValue GroupJID HashMethod MemberNewRole MemberUsername RequestId Username");
        row(57, "Group Change Data", "GAPI/privatechat/changegroupdata/", P::Post, 3, false, false,
            "AuthValue Description GroupAvatarThumbnailURL GroupAvatarURL GroupJID GroupName HashMethod RequestId Username");
        row(58, "Group Leave", "GAPI/privatechat/leave/", P::Post, 3, false, false,
            "AuthValue GroupJID HashMethod RequestId Username");
        row(59, "Group Members", "GAPI/privatechat/getmembers/", P::Post, 3, false, false,
            "AuthValue GroupJID HashMethod RequestId Username");
        row(60, "Group Members Info", "GAPI/privatechat/getmembersinfo/", P::Post, 3, false, false,
            "AuthValue GroupJID HashMethod RequestId Username");
        row(61, "User List", "GAPI/user/getlist/", P::Post, 3, false, true,
            "AuthValue HashMethod RequestId Username");
        row(62, "User Unsubscribe", "GAPI/user/unsubscribe/", P::Post, 3, false, false,
            "AuthValue HashMethod RequestId Username");
        row(63, "Group Data", "GAPI/privatechat/groupdata/", P::Post, 3, false, false,
            "AuthValue GroupJID HashMethod RequestId Username");
        row(64, "Group Data Add", "GAPI/privatechat/groupdata/", P::Post, 3, false, false,
            "AuthValue GroupJID HashMethod RequestId Username");
        // The CAPI archive paths use GroupId and MessageId, not the GroupJID and MessageID of the
        // GAPI rows, so keys cannot be copied from a neighbouring group row.
        row(65, "Group Archive", "CAPI/Groupchat/Archive/", P::Post, 3, false, false,
            "AuthValue Count GroupId HashMethod MessageId RequestId Username");
        // Asks by MessageTimestampMilliSecond alone, whereas Channel New Messages sends MessageID
        // together with MessageTimestamp.
        row(66, "Group New Messages", "GAPI/privatechat/newMessages/", P::Post, 3, false, true,
            "AuthValue GroupJID HashMethod MessageTimestampMilliSecond RequestId Username");
        row(67, "Group Jion by Link", "GAPI/privatechat/join_by_token/", P::Post, 3, false, false,
            "AuthValue GroupJID HashMethod JoinToken RequestId Username");
        row(68, "User Chat Archive", "CAPI/Userchat/Archive/", P::Post, 3, false, false,
            "AuthValue Count HashMethod MessageId RequestId UserId Username");
        row(69, "Bot Chat Archive", "CAPI/Userchat/Archive/", P::Post, 3, false, false,
            "AuthValue Count HashMethod MessageId RequestId UserId Username");
        // Setting carries KelvaniId; the get row below has only the four common keys.
        row(70, "Kelvani ID Set", "kelvaniid/set/", P::Post, 3, false, false,
            "AuthValue HashMethod KelvaniId RequestId Username");
        row(71, "Kelvani ID Get", "kelvaniid/get/", P::Post, 3, false, false,
            "AuthValue HashMethod RequestId Username");
        row(72, "Lookup", "lookup/", P::Post, 3, false, false,
            "AuthValue HashMethod Key RequestId Username");
        row(73, "Set Device ID", "register/setDeviceId/", P::Post, 3, false, false,
            "AuthValue HashMethod NewDeviceId RequestId Username");
        // Without a path or body, this row pins down a procedure that has a value and a name but
        // no address of its own.
        row(74, "Remove All Settings", "", P::Post, 3, false, false,
            "");
        row(75, "Conversation List", "CAPI/Conversation/List/", P::Post, 3, true, true,
            "AuthValue HashMethod RequestId Username");
        // Differs from Conversation List by its path and by FromTimestamp; both flags are the
        // same.
        row(76, "Conversation Update", "CAPI/Conversation/Updates/", P::Post, 3, true, true,
            "AuthValue FromTimestamp HashMethod RequestId Username");
        // The one limit apart from 1 and 3: 999999 lets the procedure be repeated far beyond the
        // usual three attempts, so code that assumes a small limit would not fit this row.
        row(77, "Knock", "Hey/knock/", P::Post, 999999, false, false,
            "AuthValue HashMethod RequestId Username");
        // Rows 78 to 81 share one path and one key set built around BotID.
        row(78, "Bot Get Data", "Bots/getdata/", P::Post, 3, false, false,
            "AuthValue BotID HashMethod RequestId Username");
        row(79, "Bot Open Profile", "Bots/getdata/", P::Post, 3, false, false,
            "AuthValue BotID HashMethod RequestId Username");
        row(80, "Bot Get Data and Add", "Bots/getdata/", P::Post, 3, false, false,
            "AuthValue BotID HashMethod RequestId Username");
        row(81, "Bot Get Data As Forward Detail", "Bots/getdata/", P::Post, 3, false, false,
            "AuthValue BotID HashMethod RequestId Username");
        row(82, "Active Sessions", "Sessions/List/", P::Post, 3, false, false,
            "AuthValue HashMethod RequestId Username");
        // Names the session to end by DeviceId, while Set Device ID sends NewDeviceId.
        row(83, "Deactivate Session", "Sessions/Terminate/", P::Post, 3, false, false,
            "AuthValue DeviceId HashMethod RequestId Username");
        // Third row on the groupdata path, after 63 and 64, with the same keys.
        row(84, "Group Open Profile", "GAPI/privatechat/groupdata/", P::Post, 3, false, false,
            "AuthValue GroupJID HashMethod RequestId Username");
        row(85, "Channel Open Profile", "GAPI/channels/getdata/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod RequestId Username");
        // The 12 here and the 7 in the next row are part of the path and not of the body, so these
        // two paths must change together with the ids in the caller fixture.
        row(86, "Get Landing", "landing/getlanding/12/", P::Post, 3, false, false,
            "AuthValue HashMethod RequestId Username");
        row(87, "Get Category Items", "landing/getCategoryItems/7/", P::Post, 3, false, false,
            "AuthValue HashMethod RequestId Username");        return all;
    }();
    return rows;
}
