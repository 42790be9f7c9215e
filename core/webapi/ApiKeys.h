/*
 * Holds the texts under which fields are written to and read from the JSON exchanged with the
 * service, as QString constants built from compile-time literals. Going through a constant matters
 * because a lookup with a misspelled key raises no error and merely finds nothing, while a
 * misspelled constant does not compile. Besides field names there are two input names whose values
 * end up in the URL path, and one name used only inside the client, under which the controller
 * picks up the request object after the packet generator has run. The constants are not modified
 * after start-up, so several threads may read them.
 */
#pragma once

#include "runtime/RequestSigning.h"

#include <QString>

// The web API's key vocabulary: request, reply and record keys, each defined once.
// Keys are case-sensitive ("MessageID", "MessageId" and "MessagesID" are three keys).
namespace ApiKeys {

// The inline keyword lets this header define the object in many translation units while the
// program holds a single one; a plain const at namespace scope would give each unit its own copy.
// New keys should follow the same pattern.
inline const QString RequestId = QStringLiteral("RequestId");
inline const QString PhoneNo = QStringLiteral("PhoneNo");
inline const QString PinCode = QStringLiteral("PinCode");
inline const QString DeviceId = QStringLiteral("DeviceId");
inline const QString ClientNonce = QStringLiteral("ClientNonce");
inline const QString ClientTimestamp = QStringLiteral("ClientTimestamp");
inline const QString Language = QStringLiteral("Language");
inline const QString VerificationToken = QStringLiteral("VerificationToken");
inline const QString HashMethod = QStringLiteral("HashMethod");
inline const QString EncryptionMethod = QStringLiteral("EncryptionMethod");
inline const QString Username = QStringLiteral("Username");
// Copied from the signing header rather than spelled again here, so the text has one definition.
// Change it there and this constant follows; a literal put here could drift away from the one that
// signing declares.
inline const QString AuthValue = RequestSigning::kAuthValueKey;
inline const QString Token = QStringLiteral("Token");
inline const QString ContactList = QStringLiteral("ContactList");
inline const QString AvatarURL = QStringLiteral("AvatarURL");
inline const QString AvatarThumbnailURL = QStringLiteral("AvatarThumbnailURL");
inline const QString Nickname = QStringLiteral("Nickname");
inline const QString Motto = QStringLiteral("Motto");
// The plural is a key of its own beside HashMethod, and EncryptionMethods likewise beside
// EncryptionMethod. Confusing singular and plural compiles without complaint.
inline const QString HashMethods = QStringLiteral("HashMethods");
inline const QString EncryptionMethods = QStringLiteral("EncryptionMethods");
inline const QString NetType = QStringLiteral("NetType");
// The text starts with a small b although the constant starts with a capital. Keys are compared
// case by case, so "BrowseCategoryId" would be a different field; keep the small letter when
// tidying the list.
inline const QString BrowseCategoryId = QStringLiteral("browseCategoryId");
inline const QString Offset = QStringLiteral("Offset");
inline const QString Count = QStringLiteral("Count");
inline const QString MessageID = QStringLiteral("MessageID");
inline const QString MessageTimestamp = QStringLiteral("MessageTimestamp");
// MessageTimestamp is the beginning of this text, but a lookup compares the whole key, so neither
// field is ever found under the other's name.
inline const QString MessageTimestampMilliSecond = QStringLiteral("MessageTimestampMilliSecond");
// Three close spellings exist: "CategoryID" here, "CategoryId" further down and "Category_ID" for
// the input that goes into the URL path. They are not interchangeable.
inline const QString CategoryID = QStringLiteral("CategoryID");
inline const QString Name = QStringLiteral("Name");
inline const QString Members = QStringLiteral("Members");
inline const QString ReplyAllowed = QStringLiteral("ReplyAllowed");
inline const QString Description = QStringLiteral("Description");
inline const QString Role = QStringLiteral("Role");
inline const QString MemberUsername = QStringLiteral("MemberUsername");
inline const QString MemberNewRole = QStringLiteral("MemberNewRole");
inline const QString MessageBody = QStringLiteral("MessageBody");
inline const QString MessageParams = QStringLiteral("MessageParams");
inline const QString MessageNewState = QStringLiteral("MessageNewState");
inline const QString MessageLikes = QStringLiteral("MessageLikes");
// This key and the next differ only in where the small s stands, "MessageIDs" against
// "MessagesID". Both constants are QStrings, so the compiler cannot notice when one is used for
// the other.
inline const QString MessageIDs = QStringLiteral("MessageIDs");
inline const QString MessagesID = QStringLiteral("MessagesID");
inline const QString OSVersion = QStringLiteral("OSVersion");
inline const QString ReportTitle = QStringLiteral("ReportTitle");
inline const QString ReportType = QStringLiteral("ReportType");
inline const QString ReportDescription = QStringLiteral("ReportDescription");
inline const QString ReportData = QStringLiteral("ReportData");
inline const QString Format = QStringLiteral("Format");
inline const QString ContactChangesList = QStringLiteral("ContactChangesList");
inline const QString PollViewResultStatus = QStringLiteral("PollViewResultStatus");
inline const QString PollData = QStringLiteral("PollData");
inline const QString PollID = QStringLiteral("PollID");
inline const QString NewPollStatus = QStringLiteral("NewPollStatus");
inline const QString NewViewResultStatus = QStringLiteral("NewViewResultStatus");
inline const QString VoteData = QStringLiteral("VoteData");
inline const QString QuestionAnswer = QStringLiteral("QuestionAnswer");
inline const QString QuestionComment = QStringLiteral("QuestionComment");
inline const QString VisitedMessageIds = QStringLiteral("VisitedMessageIds");
inline const QString GroupJID = QStringLiteral("GroupJID");
// Not a variant of GroupJID: the two texts are separate keys, and a value stored under one is not
// found under the other.
inline const QString GroupId = QStringLiteral("GroupId");
inline const QString GroupName = QStringLiteral("GroupName");
inline const QString GroupAvatarURL = QStringLiteral("GroupAvatarURL");
inline const QString GroupAvatarThumbnailURL = QStringLiteral("GroupAvatarThumbnailURL");
inline const QString ChannelMemberType = QStringLiteral("ChannelMemberType");
inline const QString UserId = QStringLiteral("UserId");
inline const QString MessageId = QStringLiteral("MessageId");
inline const QString KelvaniId = QStringLiteral("KelvaniId");
inline const QString Key = QStringLiteral("Key");
inline const QString NewDeviceId = QStringLiteral("NewDeviceId");
inline const QString ResultCode = QStringLiteral("ResultCode");
inline const QString ResultMessage = QStringLiteral("ResultMessage");
inline const QString ServerNonce = QStringLiteral("ServerNonce");
inline const QString ServerTimestamp = QStringLiteral("ServerTimestamp");
inline const QString Credit = QStringLiteral("Credit");
inline const QString EToken = QStringLiteral("EToken");
inline const QString Iv = QStringLiteral("Iv");
inline const QString CountryPrefix = QStringLiteral("CountryPrefix");
inline const QString CountryCode = QStringLiteral("CountryCode");
// ContactList, ContactChangesList and Contacts are three separate fields. Choose by the exact text
// the procedure's JSON uses, not by which name reads best.
inline const QString Contacts = QStringLiteral("Contacts");
inline const QString Servers = QStringLiteral("Servers");
inline const QString SinceLastConnection = QStringLiteral("SinceLastConnection");
inline const QString CategoriesCount = QStringLiteral("CategoriesCount");
inline const QString Categories = QStringLiteral("Categories");
inline const QString ChannelsCount = QStringLiteral("ChannelsCount");
inline const QString Channels = QStringLiteral("Channels");
inline const QString PrivateGroups = QStringLiteral("PrivateGroups");
inline const QString MessagesCount = QStringLiteral("MessagesCount");
inline const QString Messages = QStringLiteral("Messages");
// The ending is "ID" here, as in BotID and PollID, but "Id" in GroupId, UserId and FileId. An id
// key therefore cannot be derived from its neighbours; take the constant as it stands.
inline const QString ChannelID = QStringLiteral("ChannelID");
inline const QString MessagesData = QStringLiteral("MessagesData");
inline const QString MessagesLikeCount = QStringLiteral("MessagesLikeCount");
inline const QString MessagesBase64Encoded = QStringLiteral("MessagesBase64Encoded");
inline const QString MetaData = QStringLiteral("MetaData");
inline const QString ConversationType = QStringLiteral("ConversationType");
inline const QString ConversationId = QStringLiteral("ConversationId");
inline const QString FromTimestamp = QStringLiteral("FromTimestamp");
inline const QString RequestTime = QStringLiteral("RequestTime");
inline const QString Conversations = QStringLiteral("Conversations");
// Id and ID differ in the case of one letter, both as constants and as texts. Either compiles
// wherever the other does, so check which one a record uses before changing a line that reads it.
inline const QString Id = QStringLiteral("Id");
inline const QString ID = QStringLiteral("ID");
// The name also exists as ApiProcedure::Type, which is an enumeration, and LastSeen below is
// likewise an enumerator there. Keep the ApiKeys:: prefix where both headers are included, since
// opening both namespaces makes these names ambiguous.
inline const QString Type = QStringLiteral("Type");
inline const QString LastSeen = QStringLiteral("LastSeen");
inline const QString MuteStatus = QStringLiteral("MuteStatus");
inline const QString PinStatus = QStringLiteral("PinStatus");
inline const QString MoreMessagesExists = QStringLiteral("MoreMessagesExists");
inline const QString NewData = QStringLiteral("NewData");
inline const QString NewBody = QStringLiteral("NewBody");
inline const QString FileHash = QStringLiteral("FileHash");
inline const QString FileSize = QStringLiteral("FileSize");
inline const QString FileName = QStringLiteral("FileName");
inline const QString State = QStringLiteral("State");
inline const QString FileId = QStringLiteral("FileId");
inline const QString FileURL = QStringLiteral("FileURL");
inline const QString ThumbnailURL = QStringLiteral("ThumbnailURL");
inline const QString Link = QStringLiteral("Link");
inline const QString BotID = QStringLiteral("BotID");
inline const QString StartText = QStringLiteral("StartText");
inline const QString JoinToken = QStringLiteral("JoinToken");
inline const QString Sessions = QStringLiteral("Sessions");
inline const QString Model = QStringLiteral("Model");
inline const QString Platform = QStringLiteral("Platform");
inline const QString LastIP = QStringLiteral("LastIP");
inline const QString LastOnlineTime = QStringLiteral("LastOnlineTime");
inline const QString OnlineStatus = QStringLiteral("OnlineStatus");
inline const QString CreateTime = QStringLiteral("CreateTime");
// A field name only. The id that urlPath() puts into the path of GetLanding is looked up under
// LandingIdInput, "Landing_ID"; an id supplied under this key instead would leave the path segment
// empty.
inline const QString LandingPageId = QStringLiteral("LandingPageId");
inline const QString Rows = QStringLiteral("Rows");
inline const QString Title = QStringLiteral("Title");
inline const QString Image = QStringLiteral("Image");
inline const QString Items = QStringLiteral("Items");
inline const QString CategoryId = QStringLiteral("CategoryId");
inline const QString BotData = QStringLiteral("BotData");
inline const QString Official = QStringLiteral("Official");
// Caller inputs that travel in the URL path rather than in the body.
inline const QString LandingIdInput = QStringLiteral("Landing_ID");
// The procedure catalogue stores the addresses of this constant and of LandingIdInput, so both
// must remain objects with static storage; a function or macro would not fit there. With
// "Category_ID" set to "12", the path of GetCategoryItems becomes "landing/getCategoryItems/12/".
inline const QString CategoryIdInput = QStringLiteral("Category_ID");

// Where the request controller finds the finished request object in the output map.
inline const QString OutputToSend = QStringLiteral("OutputToSend");

} // namespace ApiKeys
