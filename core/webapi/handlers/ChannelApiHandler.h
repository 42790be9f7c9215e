#pragma once

#include "model/command/Command.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ChannelControlMessages.h"
#include "model/conversation/MessageRequest.h"
#include "model/entity/ChannelCreateRequest.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/ChannelMemberAdd.h"
#include "model/entity/ChannelMemberRole.h"
#include "model/entity/ChannelMembersRequest.h"
#include "model/message/Message.h"
#include "model/message/MessageForwardInfo.h"
#include "webapi/handlers/ApiStarterBase.h"
#include "webapi/handlers/ArchiveCall.h"
#include "webapi/handlers/ChannelChangeMemberRoleApiHandler.h"
#include "webapi/handlers/ChannelOpenProfileApiHandler.h"
#include "webapi/handlers/RequestSlot.h"
#include "webapi/handlers/TopMessageTable.h"

#include <QJsonArray>
#include <QList>
#include <QVariant>

#include <functional>

// The channel manager's only road to the web API: it starts the channel procedures
// (channel data, membership, creation, editing, posts and history pages), keeps at most
// one request of each in flight with the later ones waiting, and turns the replies into
// records, signals for the manager and answers for the interface. A member object of the
// channel manager, which relays `start`, hands it every reply and result of the channel
// procedures and calls its start operations. Core thread only.
class ChannelApiHandler : public ApiStarterBase
{
    Q_OBJECT

public:
    // Posts asked for by offset come in pages of this many.
    static constexpr int OffsetPageCount = 50;

    explicit ChannelApiHandler(QObject *parent = nullptr);

    // Every operation ignores an empty channel id or an empty record.

    // ---- Channel data and membership ----
    // Joins a channel; the join completes with the channel's fresh record.
    void startJoinChannel(const QString &channelId);
    void startLeaveChannel(const QString &channelId);
    // Fresh data of a known channel (`channelData`).
    void startChannelData(const QString &channelId);
    // The channel's record to store (`addChannel`); also completes a pending join.
    void startChannelDataAndAdd(const QString &channelId);
    // The channel a forwarded post came from, for the chat view; posts of bots and users
    // are not asked about.
    void requestForwardDetails(const MessageForwardInfo &mfi);
    // A channel the user has not joined, for its preview (`CMD_ChannelPreview`).
    void startChannelDataForPreview(const QString &channelId);
    // Creates a channel owned by the signed-in user; a new request replaces a pending one,
    // and one without a name is refused.
    void startCreateChannel(const ChannelCreateRequest &request);
    void startAddMembers(const ChannelMemberAdd &cma);
    void startRemoveMember(const ChannelMemberRole &cmr);
    void startChangeMemberRole(const ChannelMemberRole &cmr);
    // Asks whether an id is free; while one is being checked only the latest new id waits.
    void startCheckChannelIdAvailability(const QString &channelId);
    // One page of a channel's member list, at the caller's offset and count.
    void startChannelGetMembers(const ChannelMembersRequest &request);
    void startDeleteChannel(const QString &channelId);
    // Sends the channel's editable data; the record sent is the record stored.
    void startEditChannel(const ChannelInfo &info);
    void startOpenProfile(const QString &channelId);

    // ---- Posts and history ----
    void startSendMessage(const Message &post);
    // Sends the edit of a post; only an EDIT_MESSAGE message is taken.
    void startEditMessage(const Message &post);
    void startDeleteMessages(const ChannelBulkMessageRemovedMessage &cbmr);
    // Asks for `count` posts of the channel older than the anchor (the newest when it is
    // empty); an anchored request goes on from the oldest post already seen, or from its
    // own anchor while none is known. One page at
    // a time: the page in flight ends only with `startNextChannelArchive`.
    void startChannelArchive(const QString &channelId, const QString &anchorMessageId, int count);
    // Ends the page in flight and sends the first waiting one; false when none waited.
    bool startNextChannelArchive();
    // Asks for the posts of the channel from `offset` on (a negative offset is refused);
    // waits its turn like the other history pages and is reported as a call for the
    // newest posts of that channel.
    void startChannelArchiveAtOffset(const QString &channelId, int offset);
    // A page of a channel the user has not joined, for its preview
    // (`CMD_ChannelPreviewMessages`); one at a time, the same request only once.
    void startChannelPreviewMessages(const MessageRequest &request);
    // Forgets every channel's oldest post seen (the messaging client has reconnected).
    void clearArchiveReplacements();

signals:
    void commandResponse(Command command, QVariant var);
    // A channel's full record to store; `emitAdded` says whether to announce it as new.
    void addChannel(ChannelInfo info, bool emitAdded);
    void channelLeft(QString id);
    // The user has joined or created the channel.
    void channelJoined(ChannelInfo info);
    void channelData(ChannelInfo info);
    // A channel was created with these first members, or members were added: the manager
    // tells them.
    void sendChannelMembershipAddedMessages(ChannelCreateRequest req);
    void sendChannelMembershipAddedMessages(ChannelMemberAdd cma);
    void sendChannelMembershipRemovedMessage(QString channelId, QString removedUserId);
    void sendChannelChangeMetadataMessage(QString channelId);
    // A history page, with the call it answers.
    void apiArchiveReceived(ArchiveCall archiveCall, QList<Message> msgs);
    void apiArchiveFailed();
    void respondForwardDetailToUI(MessageForwardInfo mfi, ChannelInfo info);
    // A post accepted by the server, exactly as it was sent.
    void messageSent(Message msg);
    void channelDeleted(QString id);
    void bulkMessageRemoved(ChannelBulkMessageRemovedMessage cbmr);
    void messageEdited(ChannelEditMessage cem);
    // A control message to send over the messaging connection.
    void sendXmppMessage(Message msg);
    // A channel profile to show.
    void openProfile(ChannelInfo info);

public slots:
    void processReply(ApiProcedure::Type procedure, QJsonObject replyObject) override;
    void result(ApiProcedure::Type procedure, int outcome) override;

private:
    // One history page request: by anchor (the caller's own anchor, replaced only when
    // it is sent) or by offset.
    struct HistoryCall
    {
        ArchiveCall call;
        int offset = -1;
        bool isEmpty() const { return call.isEmpty(); }
        bool isByOffset() const { return offset >= 0; }
    };

    struct SameEditableData
    {
        bool operator()(const ChannelInfo &a, const ChannelInfo &b) const { return a.hasSameEditableData(b); }
    };
    struct SameEdit
    {
        bool operator()(const ChannelEditMessage &a, const ChannelEditMessage &b) const { return a.isSameEdit(b); }
    };

    // A slot's way of sending an item: `start` with the item's inputs.
    template <typename T>
    typename RequestSlot<T>::Send sendWith(ApiProcedure::Type procedure,
                                           QHash<QString, QJsonValue> (*inputs)(const T &));
    // Routes the reply and the failure of `procedure` to `slot`: each acts on the item in
    // flight (when there is one), then the next waiting item goes.
    template <typename T, typename Same, typename OnReply, typename OnFailure>
    void serve(ApiProcedure::Type procedure, RequestSlot<T, Same> &slot, OnReply onReply, OnFailure onFailure);
    // Fills the two outcome tables below.
    void wireOutcomes();

    void leaveAnswered();
    // A record of procedure 20: stored, and the join completed when it is the joined channel.
    void channelRecordReceived(const QJsonObject &reply);
    void forwardDetailsReceived(const MessageForwardInfo &asked, const QJsonObject &reply);
    void createAnswered(const QJsonObject &reply);
    void answerIdCheck(bool available);
    void answerMembersPage(const ChannelMembersRequest &request, const QJsonArray &entries);
    void enterHistoryCall(const HistoryCall &call);
    void sendHistoryCall(HistoryCall call);
    void historyAnswered(const QJsonObject &reply);
    void sendPreviewPage(const MessageRequest &request);
    void answerPreviewPage(const MessageRequest &request, const QJsonObject &reply);
    // The posts of a history page that can be read, each marked as seen; each unreadable
    // one leaves a warning.
    static QList<Message> readPosts(ApiProcedure::Type procedure, const QJsonObject &reply);

    // What the reply and the failure of each procedure served here do; the procedures
    // not listed go to the child starters.
    QHash<int, std::function<void(const QJsonObject &)>> m_onReply;
    QHash<int, std::function<void(int)>> m_onFailure;

    ChannelChangeMemberRoleApiHandler m_roleChanges;
    ChannelOpenProfileApiHandler m_openProfiles;

    QString m_joinId;
    QString m_leaveId;
    ChannelCreateRequest m_pendingCreate;
    QString m_idInFlight;
    QString m_pendingId;

    RequestSlot<MessageForwardInfo> m_forwardDetails;
    RequestSlot<ChannelMemberAdd> m_memberAdds;
    RequestSlot<ChannelMemberRole> m_memberRemovals;
    RequestSlot<ChannelMembersRequest> m_memberPages;
    RequestSlot<QString> m_deletions;
    RequestSlot<ChannelInfo, SameEditableData> m_edits;
    RequestSlot<Message> m_posts;
    RequestSlot<ChannelEditMessage, SameEdit> m_postEdits;
    RequestSlot<ChannelBulkMessageRemovedMessage> m_postDeletions;
    RequestSlot<MessageRequest> m_previewPages;

    HistoryCall m_historyInFlight;
    QList<HistoryCall> m_historyWaiting;
    TopMessageTable topMessageIds;
};
