#pragma once

#include "model/command/Command.h"

#include <QList>
#include <QObject>
#include <QVariant>

// The routing of the core's answers: which receivers each `Command` value reaches, in which
// order, and the record type its payload is unpacked into first. A fixed table with no state;
// the main window is the one real set of receivers (tests put recording stand-ins in its
// place). GUI thread.
class AnswerDispatch
{
    Q_GADGET
public:
    // One receiving operation, named after the receiver and what it does with the answer.
    enum Step {
        DrawerSetContact,
        SidePanelProcessResponse,
        SidePanelAddContact,
        SidePanelRemoveContact,
        SidePanelUserBlocked,
        SidePanelSetContactList,
        SidePanelSetMembersInfo,
        SidePanelChannelCreated,
        SidePanelChannelDataUpdated,
        SidePanelAddConversations,
        SidePanelChannelRemoved,
        SidePanelChatMessageResponse,
        SidePanelDeleteChannelMessage,
        SidePanelMessageAdded,
        SidePanelMessagePairAdded,
        SidePanelMessageStateChanged,
        SidePanelRemoveSimpleChat,
        SidePanelUnreadCountChanged,
        SidePanelSimpleChatContactUpdated,
        SidePanelSimpleChatAdded,
        SidePanelDeleteMessage,
        SidePanelComposing,
        SidePanelPausedComposing,
        SidePanelGroupDataUpdated,
        SidePanelGroupRemoved,
        SidePanelLastMessageDeleted,
        SidePanelConversationUpdated,
        SidePanelRemoveConversation,
        SidePanelPinStatusUpdated,
        SidePanelMuteStatusUpdated,
        SidePanelSetConversationList,
        SidePanelSetConversationFilterResult,
        SidePanelFilterAndSelect,
        SidePanelTabUnreadCountChanged,
        SidePanelConversationCleared,
        SidePanelBotDataUpdated,
        SidePanelBotRemoveKeyboard,
        SidePanelLikesViewsResult,
        SidePanelChatServerStateChanged,
        SidePanelResetChatWindow,
        SidePanelSetForwardInfo,
        SidePanelSetDraftMessage,
        SidePanelSetDraftReplyMessage,
        ContentPanelCommandResponse,
        ContentPanelCloseChatWindow,
        ContentPanelForgetChatWindow,
        ContentPanelChatServerStateChanged,
        ContactSelectSetContacts,
        ContactSelectUpdateContacts,
        ProfilesProcessResponse,
        ShowContactProfile,
        CreateChannelSetIdAvailability,
        UserLookupPopup,
        ChannelLookupPopup,
        GroupLookupPopup,
        BotLookupPopup,
        ChannelPreview,
        PreviewSetMembersInfo,
        PreviewAddMessageList,
        PreviewUpdateLikesAndViews,
        PreviewSetMessageForwardInfo,
        RequestGroupData,
        StickerPopupPackageUninstalled,
        StickerPopupSetInstalledStickers,
        StickerPopupAddStickerPackage,
        StickerPageSetPackageInfo,
        StickerPageSetDownloadProgress,
        StickerPageInstallCompleted,
        StickerPageInstallRefused,
        StickerPageShowWaiting,
        StickerMarketCommandResponse,
        StoreSignInCopies,
        Notification,
        TrayGroupAdded,
        TrayChannelAdded,
        Toast,
        ForceUpdate,
        DeactivatedUser,
        StartKnock,
        SidePanelRaise,
    };
    Q_ENUM(Step)

    // Where the steps go.
    class Receivers
    {
    public:
        virtual ~Receivers() = default;
        // The answer gate: false once the window shows a screen that ends the run.
        virtual bool isAcceptingAnswers() const = 0;
        // `payload` holds the value's record type (an empty record when the answer carried
        // another), or the answer as sent for the steps that take it so.
        virtual void receive(Step step, Command command, const QVariant &payload) = 0;
    };

    // Hands one answer to its receivers, in the table's order; values above the last
    // command, values without a row and every answer while the gate is shut change nothing.
    static void dispatch(Receivers &receivers, Command command, const QVariant &response);

    // The steps of one value, in order; empty for a dropped value.
    static QList<Step> steps(int command);
    // The record type a value's payload is unpacked into; QMetaType::UnknownType when the
    // payload is handed on as sent or not read.
    static int payloadType(int command);
    // Steps that take the answer as the core sent it, with its command value.
    static bool takesAnswerAsSent(Step step);
    // The payload as the record type: itself when it holds that type, else converted through
    // Qt's registered conversions, else a default-constructed record of the type.
    static QVariant unpack(const QVariant &response, int typeId);
};
