#include "ExpectedCatalogue.h"

const QVector<ExpectedProcedure> &expectedCatalogue()
{
    using P = ProcedureTables;
    static const QVector<ExpectedProcedure> rows = [] {
        QVector<ExpectedProcedure> all;
        auto row = [&all](int value, const char *name, const char *path,
                          ProcedureTables::Method method, int retries, bool singleFlight,
                          bool vital, const char *bodyKeys) {
            all.append({value, QString::fromLatin1(name), QString::fromLatin1(path), method,
                        retries, singleFlight, vital, QString::fromLatin1(bodyKeys), {}, {}, {},
                        {}, {}});
        };
        auto fields = [&all](int value, const char *callerInputs, const char *settings) {
            all[value].callerInputs = QString::fromLatin1(callerInputs);
            all[value].settings = QString::fromLatin1(settings);
        };
        auto reply = [&all](int value, const char *required, const char *saved) {
            all[value].replyKeys = QString::fromLatin1(required);
            all[value].savedKeys = QString::fromLatin1(saved);
        };
        row(0, "None", "", P::Post, 3, false, false,
            "");
        row(1, "Register", "register/", P::Post, 1, false, false,
            "ClientNonce ClientTimestamp DeviceId Language PhoneNo RequestId");
        row(2, "IVR Request", "ivrRequest/", P::Post, 3, false, false,
            "PhoneNo RequestId");
        row(3, "Activation", "activation/", P::Post, 1, false, false,
            "EncryptionMethod HashMethod PhoneNo RequestId VerificationToken");
        row(4, "User Card", "card/", P::Post, 3, false, false,
            "AuthValue HashMethod RequestId Username");
        row(5, "Client Country", "client_country/", P::Get, 3, false, false,
            "");
        row(6, "Set Profile", "setprofile/", P::Post, 3, false, false,
            "AuthValue AvatarThumbnailURL AvatarURL HashMethod KelvaniId Motto Nickname RequestId Username");
        row(7, "Deactivate User", "deactivation/", P::Post, 3, false, false,
            "AuthValue HashMethod RequestId Username");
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
        row(15, "Algorithm", "algorithm/", P::Post, 3, false, false,
            "EncryptionMethods HashMethods");
        row(16, "Salam", "salam/", P::Post, 3, true, true,
            "AuthValue EncryptionMethod HashMethod NetType RequestId Username");
        row(17, "Join Channel", "GAPI/channels/join/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod RequestId Username");
        row(18, "Leave Channel", "GAPI/channels/leave/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod RequestId Username");
        row(19, "Channel Data", "GAPI/channels/getdata/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod RequestId Username");
        row(20, "Channel Data and Add", "GAPI/channels/getdata/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod RequestId Username");
        row(21, "Channel Data As Forward Details", "GAPI/channels/getdata/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod RequestId Username");
        row(22, "Channel Data for preview", "GAPI/channels/getdata/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod RequestId Username");
        row(23, "Channel Archive", "GAPI/channels/archive/JSON", P::Post, 3, false, false,
            "AuthValue ChannelID Count HashMethod MessageID Offset RequestId Username");
        row(24, "Channel Archive For Preview", "GAPI/channels/archive/JSON", P::Post, 3, false, false,
            "AuthValue ChannelID Count HashMethod MessageID Offset RequestId Username");
        row(25, "Channel New Messages", "GAPI/channels/newMessages/JSON", P::Post, 3, false, true,
            "AuthValue ChannelID HashMethod MessageID MessageTimestamp RequestId Username");
        row(26, "Channel List", "GAPI/channels/list/", P::Post, 3, false, true,
            "AuthValue HashMethod RequestId Username");
        row(27, "Create channel", "GAPI/channels/create/", P::Post, 3, false, false,
            "AuthValue AvatarThumbnailURL AvatarURL CategoryID ChannelID Description HashMethod Members Name ReplyAllowed RequestId Username");
        row(28, "Channel Add Member", "GAPI/channels/addmember/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod Members RequestId Username");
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
        row(65, "Group Archive", "CAPI/Groupchat/Archive/", P::Post, 3, false, false,
            "AuthValue Count GroupId HashMethod MessageId RequestId Username");
        row(66, "Group New Messages", "GAPI/privatechat/newMessages/", P::Post, 3, false, true,
            "AuthValue GroupJID HashMethod MessageTimestampMilliSecond RequestId Username");
        row(67, "Group Jion by Link", "GAPI/privatechat/join_by_token/", P::Post, 3, false, false,
            "AuthValue GroupJID HashMethod JoinToken RequestId Username");
        row(68, "User Chat Archive", "CAPI/Userchat/Archive/", P::Post, 3, false, false,
            "AuthValue Count HashMethod MessageId RequestId UserId Username");
        row(69, "Bot Chat Archive", "CAPI/Userchat/Archive/", P::Post, 3, false, false,
            "AuthValue Count HashMethod MessageId RequestId UserId Username");
        row(70, "Kelvani ID Set", "kelvaniid/set/", P::Post, 3, false, false,
            "AuthValue HashMethod KelvaniId RequestId Username");
        row(71, "Kelvani ID Get", "kelvaniid/get/", P::Post, 3, false, false,
            "AuthValue HashMethod RequestId Username");
        row(72, "Lookup", "lookup/", P::Post, 3, false, false,
            "AuthValue HashMethod Key RequestId Username");
        row(73, "Set Device ID", "register/setDeviceId/", P::Post, 3, false, false,
            "AuthValue HashMethod NewDeviceId RequestId Username");
        row(74, "Remove All Settings", "", P::Post, 3, false, false,
            "");
        row(75, "Conversation List", "CAPI/Conversation/List/", P::Post, 3, true, true,
            "AuthValue HashMethod RequestId Username");
        row(76, "Conversation Update", "CAPI/Conversation/Updates/", P::Post, 3, true, true,
            "AuthValue FromTimestamp HashMethod RequestId Username");
        row(77, "Knock", "Hey/knock/", P::Post, 999999, false, false,
            "AuthValue HashMethod RequestId Username");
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
        row(83, "Deactivate Session", "Sessions/Terminate/", P::Post, 3, false, false,
            "AuthValue DeviceId HashMethod RequestId Username");
        row(84, "Group Open Profile", "GAPI/privatechat/groupdata/", P::Post, 3, false, false,
            "AuthValue GroupJID HashMethod RequestId Username");
        row(85, "Channel Open Profile", "GAPI/channels/getdata/", P::Post, 3, false, false,
            "AuthValue ChannelID HashMethod RequestId Username");
        row(86, "Get Landing", "landing/getlanding/12/", P::Post, 3, false, false,
            "AuthValue HashMethod RequestId Username");
        row(87, "Get Category Items", "landing/getCategoryItems/7/", P::Post, 3, false, false,
            "AuthValue HashMethod RequestId Username");
        // Caller inputs and the settings the store must hold, each in check order.
        fields(1, "PhoneNo", "");
        fields(2, "", "PhoneNo");
        fields(3, "PinCode", "PhoneNo HashMethod EncryptionMethod ServerTimestamp ServerNonce");
        fields(4, "", "Username HashMethod PhoneNo");
        fields(6, "", "PhoneNo Username HashMethod");
        fields(7, "", "PhoneNo Username HashMethod");
        fields(8, "", "PhoneNo Username HashMethod");
        fields(9, "ContactList", "PhoneNo Username HashMethod");
        fields(10, "ContactList", "PhoneNo Username HashMethod");
        fields(11, "ContactList", "PhoneNo Username HashMethod");
        fields(12, "ContactList", "PhoneNo Username HashMethod");
        fields(13, "ContactList", "PhoneNo Username HashMethod");
        fields(14, "ContactList", "PhoneNo Username HashMethod");
        fields(15, "", "");
        fields(16, "", "PhoneNo Username HashMethod EncryptionMethod");
        fields(17, "ChannelID", "PhoneNo Username HashMethod");
        fields(18, "ChannelID", "PhoneNo Username HashMethod");
        fields(19, "ChannelID", "PhoneNo Username HashMethod");
        fields(20, "ChannelID", "PhoneNo Username HashMethod");
        fields(21, "ChannelID", "PhoneNo Username HashMethod");
        fields(22, "ChannelID", "PhoneNo Username HashMethod");
        fields(23, "ChannelID Offset Count MessageID", "PhoneNo Username HashMethod");
        fields(24, "ChannelID Offset Count MessageID", "PhoneNo Username HashMethod");
        fields(25, "ChannelID MessageID MessageTimestamp", "PhoneNo Username HashMethod");
        fields(26, "", "PhoneNo Username HashMethod");
        fields(27, "CategoryID Name ChannelID AvatarURL AvatarThumbnailURL Members ReplyAllowed Description", "PhoneNo Username HashMethod");
        fields(28, "ChannelID Members", "PhoneNo Username HashMethod");
        fields(29, "ChannelID MemberUsername", "PhoneNo Username HashMethod");
        fields(30, "ChannelID MemberUsername MemberNewRole", "PhoneNo Username HashMethod");
        fields(31, "ChannelID MessageID MessageBody MessageParams", "PhoneNo Username HashMethod");
        fields(32, "ChannelID MessageID MessageNewState", "PhoneNo Username HashMethod");
        fields(33, "ChannelID", "Username HashMethod");
        fields(34, "ChannelID Offset Count ChannelMemberType", "Username HashMethod");
        fields(35, "ChannelID", "Username HashMethod");
        fields(36, "ChannelID Name AvatarURL AvatarThumbnailURL Description ReplyAllowed Link", "Username HashMethod");
        fields(37, "ChannelID MessageID NewBody", "Username HashMethod");
        fields(38, "ChannelID MessagesID", "Username HashMethod");
        fields(39, "MessageLikes", "PhoneNo Username HashMethod");
        fields(40, "MessageIDs", "PhoneNo Username HashMethod");
        fields(41, "ReportTitle ReportType ReportDescription", "PhoneNo Username HashMethod");
        fields(42, "", "PhoneNo Username HashMethod");
        fields(43, "ContactList", "PhoneNo Username HashMethod");
        fields(44, "", "Username HashMethod");
        fields(45, "ContactChangesList", "PhoneNo Username HashMethod");
        fields(46, "PollViewResultStatus PollData", "PhoneNo Username HashMethod");
        fields(47, "PollID NewPollStatus NewViewResultStatus", "Username HashMethod");
        fields(48, "PollID VoteData", "Username HashMethod");
        fields(49, "PollID", "Username HashMethod");
        fields(50, "PollID", "Username HashMethod");
        fields(51, "VisitedMessageIds", "Username HashMethod");
        fields(52, "MessageIDs", "Username HashMethod");
        fields(53, "GroupJID GroupName GroupAvatarURL GroupAvatarThumbnailURL Description Members", "Username HashMethod");
        fields(54, "GroupJID Members", "Username HashMethod");
        fields(55, "GroupJID MemberUsername", "Username HashMethod");
        fields(56, "GroupJID MemberUsername MemberNewRole", "Username HashMethod");
        fields(57, "GroupJID GroupName GroupAvatarURL GroupAvatarThumbnailURL Description", "Username HashMethod");
        fields(58, "GroupJID", "Username HashMethod");
        fields(59, "GroupJID", "Username HashMethod");
        fields(60, "GroupJID", "Username HashMethod");
        fields(61, "", "Username HashMethod");
        fields(62, "", "Username HashMethod");
        fields(63, "GroupJID", "Username HashMethod");
        fields(64, "GroupJID", "Username HashMethod");
        fields(65, "GroupId Count MessageId", "Username HashMethod");
        fields(66, "GroupJID MessageTimestampMilliSecond", "Username HashMethod");
        fields(67, "GroupJID JoinToken", "Username HashMethod");
        fields(68, "UserId Count MessageId", "Username HashMethod");
        fields(69, "UserId Count MessageId", "Username HashMethod");
        fields(70, "KelvaniId", "Username HashMethod");
        fields(71, "", "Username HashMethod");
        fields(72, "Key", "Username HashMethod");
        fields(73, "NewDeviceId", "Username HashMethod");
        fields(75, "", "Username HashMethod");
        fields(76, "FromTimestamp", "Username HashMethod");
        fields(77, "", "Username HashMethod");
        fields(78, "BotID", "Username HashMethod");
        fields(79, "BotID", "Username HashMethod");
        fields(80, "BotID", "Username HashMethod");
        fields(81, "BotID", "Username HashMethod");
        fields(82, "", "Username HashMethod");
        fields(83, "DeviceId", "Username HashMethod");
        fields(84, "GroupJID", "Username HashMethod");
        fields(85, "ChannelID", "PhoneNo Username HashMethod");
        fields(86, "", "Username HashMethod");
        fields(87, "", "Username HashMethod");
        // What a successful reply must carry, and which of it is saved.
        reply(1, "PhoneNo DeviceId ServerNonce ServerTimestamp HashMethod EncryptionMethod", "PhoneNo DeviceId ServerNonce ServerTimestamp HashMethod EncryptionMethod");
        reply(3, "Username EToken Iv", "Username EToken Iv");
        reply(4, "Username Credit", "Credit");
        reply(5, "CountryCode CountryPrefix", "CountryCode CountryPrefix");
        reply(15, "HashMethod EncryptionMethod", "HashMethod EncryptionMethod");
        reply(16, "Servers SinceLastConnection", "SinceLastConnection");
        reply(23, "MessagesCount Messages", "");
        reply(24, "MessagesCount Messages", "");
        reply(25, "MessagesCount Messages", "");
        reply(26, "ChannelsCount Channels", "");
        reply(27, "ChannelID", "");
        reply(40, "MessagesLikeCount", "");
        reply(42, "LastSeen", "LastSeen");
        reply(43, "Members", "");
        reply(45, "Members", "");
        reply(51, "MessagesData", "");
        reply(52, "MessagesData", "");
        reply(86, "LandingPageId Rows", "");
        reply(87, "Title CategoryId Image Items", "");
        // The token derivation after activation reads these back.
        all[1].keptKeys = QStringLiteral("ClientNonce ClientTimestamp PhoneNo");
        return all;
    }();
    return rows;
}
