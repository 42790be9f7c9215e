/*
 * Sends an answer to its receivers by way of a table indexed by command value, whose entries hold
 * a payload type and the steps in call order. dispatch finds the entry, asks the receivers whether
 * answers are accepted, unpacks the payload once and then calls receive for each step with either
 * the typed value or the original. The rows are written per group of values and flattened on first
 * use. A value without a row keeps an empty step list, and that is what marks it as dropped; steps
 * and payloadType read the same entries without sending anything.
 */
#include "shell/AnswerDispatch.h"

#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/control/DraftMessage.h"
#include "model/control/UpdateConvPinStatusMessage.h"
#include "model/conversation/ChatWidgetData.h"
#include "model/conversation/Conversation.h"
#include "model/conversation/ConversationFilterResult.h"
#include "model/conversation/ConversationTabUnreadCount.h"
#include "model/conversation/LVReply.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageStateChange.h"
#include "model/conversation/NotificationMessage.h"
#include "model/conversation/SelectiveConversationFilterResult.h"
#include "model/conversation/UISetting.h"
#include "model/conversation/UnreadCountChange.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelIdAvailability.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/ChannelLookup.h"
#include "model/entity/ConnectionState.h"
#include "model/entity/Contact.h"
#include "model/entity/GroupInfo.h"
#include "model/entity/GroupLookup.h"
#include "model/entity/Members.h"
#include "model/entity/UserLookup.h"
#include "model/message/ForwardInfo.h"
#include "model/message/Message.h"
#include "model/message/MessagePair.h"
#include "model/sticker/StickerGroup.h"
#include "model/sticker/StickerPackageDownloadPair.h"
#include "model/sticker/StickerPackageInfoAndInstallationData.h"

#include <QHash>
#include <QVector>

#include <initializer_list>

namespace {

using Step = AnswerDispatch::Step;

// One row: the values it covers, the payload's record type (none: handed on as sent or not
// read) and the receivers in the order they are called.
struct Route
{
    // These lists do not own their elements, whose storage lives as long as the routes array in
    // buildTable; a Route must not be kept beyond it.
    std::initializer_list<Command> values;
    int type;
    std::initializer_list<Step> steps;
};

// What one command value resolves to. It owns its steps, unlike Route, and an empty list means the
// value has no route.
struct Entry
{
    int type = QMetaType::UnknownType;
    QList<Step> steps;
};

// Qt hands out the ids of custom types at run time, so they cannot be constants. T must be a type
// known to the meta-type system, or this does not compile.
template<typename T>
int typeOf()
{
    return qMetaTypeId<T>();
}

// With this type unpack yields an invalid variant. Steps named in takesAnswerAsSent still get the
// original payload, while others, such as ForceUpdate, get the invalid one and can use nothing but
// the fact that the answer came.
constexpr int kAsSent = QMetaType::UnknownType;

// The values not named here are dropped: requests the core only acts on, and the error
// answer, whose effects reach the interface under other values.
QVector<Entry> buildTable()
{
    using D = AnswerDispatch;
    const int contact = typeOf<Contact>();
    const int contacts = typeOf<QHash<QString, Contact>>();
    const int chatList = typeOf<QList<ChatWidgetData>>();
    const int text = QMetaType::QString;
    // To route a new value, add it to a row or give it a row of its own. A value should stand in
    // one row only: the loop below overwrites, so a second row would replace the first one's type
    // and steps instead of adding to them.
    const Route routes[] = {
        {{CMD_GetMyProfile}, contact, {D::DrawerSetContact, D::SidePanelProcessResponse}},
        {{CMD_SetProfile, CMD_GetKelvaniId, CMD_ActiveSessions, CMD_DeactivateSession, CMD_GetLanding,
          CMD_GetCategoryItems, CMD_LandingUnchanged},
         kAsSent,
         {D::SidePanelProcessResponse}},
        {{CMD_AddContact, CMD_EditContact},
         contact,
         {D::SidePanelAddContact, D::ProfilesProcessResponse}},
        {{CMD_ContactChanged, CMD_ChannelRemoveMember, CMD_ChannelChangeMemberRole, CMD_ChannelGetMembers,
          CMD_ChannelOpenProfile, CMD_ChannelDataUpdate, CMD_GroupMembersInfo, CMD_GroupAddMember,
          CMD_GroupRemoveMember, CMD_GroupChangeRole, CMD_GroupEdit, CMD_GroupOpenProfile, CMD_GroupDataUpdate, CMD_BotOpenProfile},
         kAsSent,
         {D::ProfilesProcessResponse}},
        {{CMD_DeleteContact}, contact, {D::SidePanelRemoveContact}},
        {{CMD_BlockUser}, contact, {D::SidePanelUserBlocked}},
        {{CMD_GetContacts}, contacts, {D::SidePanelSetContactList, D::ContactSelectSetContacts}},
        {{CMD_GetMembersInfo}, typeOf<Members>(), {D::SidePanelSetMembersInfo, D::PreviewSetMembersInfo}},
        {{CMD_LastSeen}, kAsSent, {D::ContentPanelCommandResponse, D::ProfilesProcessResponse}},
        {{CMD_UserLookupResult}, typeOf<UserLookup>(), {D::UserLookupPopup}},
        {{CMD_UserOpenProfile}, contact, {D::ShowContactProfile}},
        {{CMD_GetSelectableContacts}, contacts, {D::ContactSelectUpdateContacts}},
        {{CMD_ChannelCreate}, typeOf<ChannelInfo>(), {D::SidePanelChannelCreated}},
        {{CMD_ChannelData}, typeOf<ChannelInfo>(), {D::SidePanelChannelDataUpdated}},
        {{CMD_ChannelEdit}, typeOf<ChannelInfo>(), {D::SidePanelChannelDataUpdated, D::ProfilesProcessResponse}},
        {{CMD_ChannelList, CMD_SimpleChatList, CMD_GroupList}, chatList, {D::SidePanelAddConversations}},
        {{CMD_ChannelLeave, CMD_ChannelDelete}, text, {D::SidePanelChannelRemoved, D::ContentPanelCloseChatWindow}},
        {{CMD_ChannelGetMessages, CMD_ChatGetMessages, CMD_GetMessages},
         typeOf<MessageReply>(),
         {D::SidePanelChatMessageResponse}},
        {{CMD_CheckChannelIdAvailability}, typeOf<ChannelIdAvailability>(), {D::CreateChannelSetIdAvailability}},
        {{CMD_ChannelLookupResult}, typeOf<ChannelLookup>(), {D::ChannelLookupPopup}},
        {{CMD_DeleteChannelMessage}, typeOf<ChannelBulkMessageRemovedMessage>(), {D::SidePanelDeleteChannelMessage}},
        {{CMD_ChannelPreview}, typeOf<ChannelInfo>(), {D::ChannelPreview}},
        {{CMD_ChannelPreviewMessages}, typeOf<MessageReply>(), {D::PreviewAddMessageList}},
        {{CMD_MessageAdded, CMD_EditMessage}, typeOf<Message>(), {D::SidePanelMessageAdded}},
        {{CMD_MessagePairAdded}, typeOf<MessagePair>(), {D::SidePanelMessagePairAdded}},
        {{CMD_MessageStateChanged}, typeOf<MessageStateChange>(), {D::SidePanelMessageStateChanged}},
        // The chat window goes before its list entry, which owns it.
        {{CMD_RemoveSimpleChat}, text, {D::ContentPanelCloseChatWindow, D::SidePanelRemoveSimpleChat}},
        {{CMD_UnreadCountChanged}, typeOf<UnreadCountChange>(), {D::SidePanelUnreadCountChanged}},
        {{CMD_SimpleChatContactUpdated}, contact, {D::SidePanelSimpleChatContactUpdated}},
        {{CMD_SimpleChatAdded}, typeOf<ChatWidgetData>(), {D::SidePanelSimpleChatAdded}},
        {{CMD_DeleteMessage}, typeOf<Message>(), {D::SidePanelDeleteMessage}},
        {{CMD_Composing}, text, {D::SidePanelComposing}},
        {{CMD_PausedComposing}, text, {D::SidePanelPausedComposing}},
        {{CMD_GroupCreate}, text, {D::RequestGroupData}},
        {{CMD_GroupGetData}, typeOf<GroupInfo>(), {D::SidePanelGroupDataUpdated}},
        {{CMD_GroupRemoved}, text, {D::SidePanelGroupRemoved, D::ContentPanelCloseChatWindow}},
        {{CMD_GroupLeave}, text, {D::SidePanelGroupRemoved, D::ContentPanelForgetChatWindow}},
        {{CMD_GroupLookupResult}, typeOf<GroupLookup>(), {D::GroupLookupPopup}},
        {{CMD_StickerUninstall}, text, {D::StickerPopupPackageUninstalled}},
        {{CMD_InstalledStickers}, typeOf<QList<StickerGroup>>(), {D::StickerPopupSetInstalledStickers}},
        {{CMD_StickerPackageAdded}, typeOf<StickerGroup>(), {D::StickerPopupAddStickerPackage}},
        {{CMD_StickerPackageInfo}, typeOf<StickerPackageInfoAndInstallationData>(), {D::StickerPageSetPackageInfo}},
        {{CMD_StickerDownloadProgress}, typeOf<StickerPackageDownloadPair>(), {D::StickerPageSetDownloadProgress}},
        {{CMD_StickerInstalled}, text, {D::StickerPageInstallCompleted}},
        // The answer to a download the store gave up without an install.
        {{CMD_StickerCancelDownload}, text, {D::StickerPageInstallRefused}},
        // The package's details follow as their own answer; the page waits for them.
        {{CMD_StickerLookupResult}, kAsSent, {D::StickerPageShowWaiting}},
        {{CMD_StickerBanners, CMD_StickerPackages}, kAsSent, {D::StickerMarketCommandResponse}},
        {{CMD_LastMessageDeleted}, typeOf<Conversation>(), {D::SidePanelLastMessageDeleted}},
        {{CMD_ConversationUpdated}, typeOf<Conversation>(), {D::SidePanelConversationUpdated}},
        {{CMD_RemoveConversation}, text, {D::SidePanelRemoveConversation, D::ContentPanelCloseChatWindow}},
        {{CMD_PinConversation}, typeOf<UpdateConvPinStatusMessage>(), {D::SidePanelPinStatusUpdated}},
        {{CMD_MuteConversation},
         typeOf<ConversationMuteStatusUpdate>(),
         {D::SidePanelMuteStatusUpdated, D::ProfilesProcessResponse}},
        {{CMD_ConversationList}, chatList, {D::SidePanelSetConversationList}},
        {{CMD_ConversationFilter}, typeOf<ConversationFilterResult>(), {D::SidePanelSetConversationFilterResult}},
        {{CMD_ConversationFilterAndSelect},
         typeOf<SelectiveConversationFilterResult>(),
         {D::SidePanelFilterAndSelect}},
        {{CMD_TabUnreadCountChanged}, typeOf<ConversationTabUnreadCount>(), {D::SidePanelTabUnreadCountChanged}},
        {{CMD_ConversationCleared}, typeOf<ConversationClearedMessage>(), {D::SidePanelConversationCleared}},
        {{CMD_BotLookupResult}, typeOf<BotData>(), {D::BotLookupPopup}},
        {{CMD_BotDataUpdated}, typeOf<BotData>(), {D::SidePanelBotDataUpdated, D::ProfilesProcessResponse}},
        {{CMD_BotRemoveKeyboard}, text, {D::SidePanelBotRemoveKeyboard}},
        {{CMD_Getsetting}, typeOf<UISetting>(), {D::StoreSignInCopies}},
        {{CMD_GetLikesViews}, typeOf<LVReply>(), {D::SidePanelLikesViewsResult, D::PreviewUpdateLikesAndViews}},
        {{CMD_Notification}, typeOf<NotificationMessage>(), {D::Notification}},
        {{CMD_GroupAdded}, typeOf<GroupInfo>(), {D::TrayGroupAdded}},
        {{CMD_ChannelAdded}, typeOf<ChannelInfo>(), {D::TrayChannelAdded}},
        {{CMD_ToastMessage}, text, {D::Toast}},
        {{CMD_ForceUpdate}, kAsSent, {D::ForceUpdate}},
        {{CMD_ChatServerStateChanged},
         typeOf<ConnectionState>(),
         {D::SidePanelChatServerStateChanged, D::ContentPanelChatServerStateChanged}},
        {{CMD_Logout}, kAsSent, {D::DeactivatedUser}},
        {{CMD_ResetChatWindow}, typeOf<Conversation>(), {D::SidePanelResetChatWindow}},
        {{CMD_ForwardInfo}, typeOf<ForwardInfo>(), {D::SidePanelSetForwardInfo, D::PreviewSetMessageForwardInfo}},
        {{CMD_DraftMessage}, typeOf<DraftMessage>(), {D::SidePanelSetDraftMessage}},
        {{CMD_SetDraftMessage}, typeOf<Message>(), {D::SidePanelSetDraftReplyMessage}},
        {{CMD_KnockStart}, kAsSent, {D::StartKnock}},
        // The side panel comes up before it switches to the market tab.
        {{CMD_ShowMarket}, kAsSent, {D::SidePanelRaise, D::SidePanelProcessResponse}},
    };

    // One more than CommandLast, so that CommandLast itself is a valid index. Values without a row
    // keep the default entry.
    QVector<Entry> table(CommandLast + 1);
    for (const Route &route : routes) {
        for (Command value : route.values) {
            Entry &entry = table[value];
            entry.type = route.type;
            // Copies the steps into a list of their own, since the row's storage ends with this
            // function.
            entry.steps = QList<Step>(route.steps);
        }
    }
    return table;
}

// Built on the first call and constant from then on, so the entry pointers that entryOf gives out
// stay valid while answers are being dispatched.
const QVector<Entry> &table()
{
    static const QVector<Entry> built = buildTable();
    return built;
}

// Gives null both for a number outside the table and for a value without a row, so callers need a
// single test. It takes an int so that numbers that are no Command can be asked about too.
const Entry *entryOf(int command)
{
    // Both ends are checked because at() verifies its index only by an assertion: -1 and
    // CommandLast + 1 are turned away, 0 and CommandLast pass.
    if (command < 0 || command > CommandLast)
        return nullptr;
    const Entry &entry = table().at(command);
    return entry.steps.isEmpty() ? nullptr : &entry;
}

} // namespace

// Calls the receivers one after the other, in row order, before it returns. The order carries
// meaning: for CMD_RemoveSimpleChat the chat window is closed first and the list entry that owns
// it is removed second.
void AnswerDispatch::dispatch(Receivers &receivers, Command command, const QVariant &response)
{
    const Entry *entry = entryOf(command);
    // The gate is asked once, ahead of the first receiver, and a closed gate drops the answer for
    // good: nothing is queued here for later.
    if (!entry || !receivers.isAcceptingAnswers())
        return;
    // Unpacked once for the whole row. For CMD_AddContact the side panel's step gets a Contact,
    // while ProfilesProcessResponse gets the response untouched.
    const QVariant typed = unpack(response, entry->type);
    for (Step step : entry->steps) {
        // A receiver may shut the gate (a forced update); the rest of this answer still
        // reaches its receivers, as it was taken before.
        receivers.receive(step, command, takesAnswerAsSent(step) ? response : typed);
    }
}

// An empty list means that dispatch would drop the value.
QList<AnswerDispatch::Step> AnswerDispatch::steps(int command)
{
    const Entry *entry = entryOf(command);
    return entry ? entry->steps : QList<Step>();
}

// UnknownType is ambiguous: it comes back for a value without a row and for a row marked kAsSent.
// CMD_Logout, for one, gives UnknownType here yet has a step, so ask steps() whether a value is
// routed.
int AnswerDispatch::payloadType(int command)
{
    const Entry *entry = entryOf(command);
    return entry ? entry->type : int(QMetaType::UnknownType);
}

// Decides by step, not by command, so a receiver is treated alike in each row that names it. A new
// step that must read the raw payload needs a case here; otherwise the default hands it the
// unpacked value.
bool AnswerDispatch::takesAnswerAsSent(Step step)
{
    switch (step) {
    case SidePanelProcessResponse:
    case ContentPanelCommandResponse:
    case ProfilesProcessResponse:
    case StickerMarketCommandResponse:
        return true;
    default:
        return false;
    }
}

// The result is either invalid, for UnknownType, or a variant of exactly the type asked for, so a
// receiver can read its record without testing the type first.
QVariant AnswerDispatch::unpack(const QVariant &response, int typeId)
{
    if (typeId == QMetaType::UnknownType)
        return QVariant();
    // The usual case: the payload already holds the record and needs no conversion.
    if (response.userType() == typeId)
        return response;
    // Conversion works in place and can spoil the value when it fails, so it runs on a copy. A
    // number 5 sent where a text is expected comes out as "5".
    QVariant converted = response;
    if (converted.isValid() && converted.convert(typeId))
        return converted;
    // A null pointer makes QVariant build a default value of the type. An absent or unconvertible
    // payload therefore does not stop the dispatch: the receivers are still called, with an empty
    // text or a default-constructed record, and have to cope with one.
    return QVariant(typeId, nullptr);
}
