/*
 * Runs the channel requests of the web API: membership, channel records, posts and history.
 * Requests leave through the `start` signal; answers return through `processReply` or `result`,
 * which look the procedure up in two tables that the constructor fills. Most replies are not
 * matched to their request by content, so the code remembers what it asked: in request slots, in
 * single id fields, or in the history call in flight. History waits for `startNextChannelArchive`
 * before a queued page goes out. History and preview pages share `topMessageIds`, so paging in one
 * affects the anchors sent by the other.
 */
#include "webapi/handlers/ChannelApiHandler.h"

#include "model/control/EditMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/MessageReply.h"
#include "model/entity/ChannelIdAvailability.h"
#include "model/entity/ChannelMemberProfile.h"
#include "model/entity/ChannelMembersReply.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "platform/Logger.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "webapi/ApiTrace.h"

#include <QJsonArray>

namespace {

using Inputs = QHash<QString, QJsonValue>;

// Anchored history pages always ask the server for this many posts.
constexpr int HistoryPageCount = 20;
const QString MessageIdSeparator = QStringLiteral(",");

// The toast that explains a refused channel edit, by result code.
const QHash<int, QString> &editFailureToasts()
{
    // A result code that is absent here looks up as an empty string, which the edit failure
    // handler takes as "show nothing".
    static const QHash<int, QString> toasts{
        {ApiResultCode::InvalidChannelLink, QStringLiteral("_InvalidChannelLink")},
        {ApiResultCode::ChannelLinkAlreadyExists, QStringLiteral("_ChannelLinkAlreadyExist")},
    };
    return toasts;
}

// Creating a channel and adding members both build their entries here, so the role travels as text
// in the same form in both requests.
QJsonObject memberEntry(const QString &username, int role)
{
    return QJsonObject{
        {ApiKeys::Username, username},
        {ApiKeys::Role, memberRoleToString(role)},
    };
}

Inputs channelInputs(const QString &channelId)
{
    return {{ApiKeys::ChannelID, channelId}};
}

// A post forwarded from a channel names the channel as its origin user.
Inputs forwardDetailsInputs(const MessageForwardInfo &mfi)
{
    return channelInputs(mfi.forwardUserId());
}

Inputs createInputs(const ChannelCreateRequest &request)
{
    const ChannelInfo info = request.info();
    QJsonArray members = request.membersJson();
    // The creator is appended as owner because the request's own list leaves them out;
    // `startCreateChannel` adds one to the members count for the same reason.
    members.append(memberEntry(Globals::userName(), MemberRole::Owner));
    return {
            {ApiKeys::CategoryID, info.categoryId()},
            {ApiKeys::Name, info.name()},
            {ApiKeys::ChannelID, info.channelID()},
            {ApiKeys::AvatarURL, info.avatarURL()},
            {ApiKeys::AvatarThumbnailURL, info.avatarThumbnailURL()},
            {ApiKeys::ReplyAllowed, info.replyAllowed()},
            {ApiKeys::Description, info.description()},
            {ApiKeys::Members, members},
    };
}

Inputs addMembersInputs(const ChannelMemberAdd &cma)
{
    QJsonArray members;
    for (const ChannelMemberRole &member : cma.members())
        members.append(memberEntry(member.username(), member.role()));
    return {{ApiKeys::ChannelID, cma.channelID()}, {ApiKeys::Members, members}};
}

Inputs removeMemberInputs(const ChannelMemberRole &cmr)
{
    return {{ApiKeys::ChannelID, cmr.channelID()}, {ApiKeys::MemberUsername, cmr.username()}};
}

// Offset and count travel as decimal strings, not as JSON numbers: an offset of 40 goes out as
// "40".
Inputs membersPageInputs(const ChannelMembersRequest &request)
{
    return {
            {ApiKeys::ChannelID, request.channelID()},
            {ApiKeys::ChannelMemberType, request.memberTypeText()},
            {ApiKeys::Offset, QString::number(request.offset())},
            {ApiKeys::Count, QString::number(request.count())},
    };
}

// These fields are sent whether they changed or not, so the caller must hand over a complete
// record: a description left blank goes out blank.
Inputs editChannelInputs(const ChannelInfo &info)
{
    return {
            {ApiKeys::ChannelID, info.channelID()},
            {ApiKeys::Name, info.name()},
            {ApiKeys::AvatarURL, info.avatarURL()},
            {ApiKeys::AvatarThumbnailURL, info.avatarThumbnailURL()},
            {ApiKeys::Description, info.description()},
            {ApiKeys::ReplyAllowed, info.replyAllowed()},
            {ApiKeys::Link, info.link()},
    };
}

// The channel is taken from the post's `from`, which must therefore hold the channel id before the
// post is queued.
Inputs sendPostInputs(const Message &post)
{
    return {
            {ApiKeys::MessageID, post.messageId()},
            {ApiKeys::MessageBody, post.messageBody()},
            {ApiKeys::MessageParams, post.toMetaJson()},
            {ApiKeys::ChannelID, post.from()},
    };
}

// The edit's update timestamp is not sent; it stays in the record that `messageEdited` reports.
Inputs editPostInputs(const ChannelEditMessage &cem)
{
    return {
            {ApiKeys::ChannelID, cem.channelId()},
            {ApiKeys::MessageID, cem.originalMessageId()},
            {ApiKeys::NewBody, cem.messageContent()},
    };
}

Inputs deletePostsInputs(const ChannelBulkMessageRemovedMessage &cbmr)
{
    // The record keeps its ids as a set; sorted, equal records send equal requests.
    QStringList ids = cbmr.messageIds();
    // This is text order, so "9" and "10" are sent as "10,9". The order itself carries no meaning;
    // it only has to be repeatable.
    ids.sort();
    return {
            {ApiKeys::ChannelID, cbmr.channelId()},
            {ApiKeys::MessagesID, ids.join(MessageIdSeparator)},
    };
}

// A history page by anchor or by offset; the other one travels empty.
Inputs historyInputs(const QString &channelId, const QString &anchor, const QString &offset, int count)
{
    return {
            {ApiKeys::ChannelID, channelId},
            {ApiKeys::Offset, offset},
            {ApiKeys::Count, QString::number(count)},
            {ApiKeys::MessageID, anchor},
    };
}

// A channel record is the reply object itself, whereas a bot's record sits under a key of its
// reply.
bool readChannel(const QJsonObject &reply, ChannelInfo &info)
{
    return info.fromJson(reply);
}

} // namespace

// Gives each slot its way of sending. Preview pages need a lambda because their inputs depend on
// `topMessageIds`, which a free inputs function cannot reach.
ChannelApiHandler::ChannelApiHandler(QObject *parent)
    : ApiStarterBase(parent)
    , m_forwardDetails(sendWith(ApiProcedure::ChannelDataAsForwardDetails, &forwardDetailsInputs))
    , m_memberAdds(sendWith(ApiProcedure::ChannelAddMember, &addMembersInputs))
    , m_memberRemovals(sendWith(ApiProcedure::ChannelRemoveMember, &removeMemberInputs))
    , m_memberPages(sendWith(ApiProcedure::ChannelGetMembers, &membersPageInputs))
    , m_deletions(sendWith(ApiProcedure::ChannelDelete, &channelInputs))
    , m_edits(sendWith(ApiProcedure::ChannelEdit, &editChannelInputs))
    , m_posts(sendWith(ApiProcedure::ChannelSendMessage, &sendPostInputs))
    , m_postEdits(sendWith(ApiProcedure::ChannelEditMessage, &editPostInputs))
    , m_postDeletions(sendWith(ApiProcedure::ChannelDeleteMessages, &deletePostsInputs))
    , m_previewPages([this](const MessageRequest &request) { sendPreviewPage(request); })
{
    // Role changes and open profiles run in child starters. Their procedures get no entry in the
    // tables here, so their outcomes fall through to the base class, and only their signals are
    // relayed.
    addChildApiStarter(&m_roleChanges);
    connect(&m_roleChanges, &ChannelChangeMemberRoleApiHandler::sendXmppMessage, this,
            &ChannelApiHandler::sendXmppMessage);
    connect(&m_roleChanges, &ChannelChangeMemberRoleApiHandler::commandResponse, this,
            &ChannelApiHandler::commandResponse);
    addChildApiStarter(&m_openProfiles);
    connect(&m_openProfiles, &ChannelOpenProfileApiHandler::openProfile, this, &ChannelApiHandler::openProfile);
    wireOutcomes();
}

// ---- Dispatch ----

template <typename T>
typename RequestSlot<T>::Send ChannelApiHandler::sendWith(ApiProcedure::Type procedure,
                                                          QHash<QString, QJsonValue> (*inputs)(const T &))
{
    // The closure keeps `this`, so a slot that holds it must not outlive the handler; the slots
    // are members for that reason too.
    return [this, procedure, inputs](const T &item) { emit start(procedure, inputs(item)); };
}

// Registers the reply and failure actions of a procedure that runs through a slot. Both report the
// item in flight while the slot still counts as busy and call `finish` afterwards, so the slot is
// released on either outcome. The closures hold the slot by reference, so it must live as long as
// the tables.
template <typename T, typename Same, typename OnReply, typename OnFailure>
void ChannelApiHandler::serve(ApiProcedure::Type procedure, RequestSlot<T, Same> &slot, OnReply onReply,
                              OnFailure onFailure)
{
    // The item is copied out first: an answer may lead the manager to ask again at once.
    m_onReply.insert(procedure, [&slot, onReply](const QJsonObject &reply) {
        // With nothing in flight there is no item to report, so a stray reply goes no further.
        if (slot.isBusy())
            onReply(T(slot.current()), reply);
        slot.finish();
    });
    m_onFailure.insert(procedure, [&slot, onFailure](int outcome) {
        if (slot.isBusy())
            onFailure(T(slot.current()), outcome);
        slot.finish();
    });
}

// Runs once, from the constructor, before a reply can arrive. Inserting a procedure a second time
// would replace its earlier action, so each one is registered in a single place per table.
void ChannelApiHandler::wireOutcomes()
{
    // A generic lambda, so one no-op fits slots of different item types. A failure given to it is
    // reported to nobody and only ends the item's turn.
    const auto nothing = [](const auto &, int) {};

    // The join reply brings no record that is read here, so the record is fetched next. `m_joinId`
    // stays set meanwhile, because `channelRecordReceived` needs it to recognise the joined
    // channel.
    m_onReply.insert(ApiProcedure::JoinChannel, [this](const QJsonObject &) {
        if (!m_joinId.isEmpty())
            startChannelDataAndAdd(m_joinId);
    });
    m_onFailure.insert(ApiProcedure::JoinChannel, [this](int) { m_joinId.clear(); });
    m_onReply.insert(ApiProcedure::LeaveChannel, [this](const QJsonObject &) { leaveAnswered(); });
    m_onFailure.insert(ApiProcedure::LeaveChannel, [this](int) { m_leaveId.clear(); });
    m_onReply.insert(ApiProcedure::ChannelData, [this](const QJsonObject &reply) {
        ChannelInfo info;
        if (readChannel(reply, info))
            emit channelData(info);
    });
    m_onReply.insert(ApiProcedure::ChannelDataAndAdd,
                     [this](const QJsonObject &reply) { channelRecordReceived(reply); });
    // A previewed channel leaves only as a command response; `addChannel` is not emitted for it.
    m_onReply.insert(ApiProcedure::ChannelDataForPreview, [this](const QJsonObject &reply) {
        ChannelInfo info;
        if (readChannel(reply, info))
            emit commandResponse(CMD_ChannelPreview, QVariant::fromValue(info));
    });
    m_onReply.insert(ApiProcedure::CreateChannel, [this](const QJsonObject &reply) { createAnswered(reply); });
    m_onFailure.insert(ApiProcedure::CreateChannel, [this](int) { m_pendingCreate.clear(); });
    // The arrival of a reply is itself the answer "available"; its contents are not read.
    m_onReply.insert(ApiProcedure::CheckChannelIdAvailability, [this](const QJsonObject &) { answerIdCheck(true); });
    // Every failure, a network failure included, reads as "taken".
    m_onFailure.insert(ApiProcedure::CheckChannelIdAvailability, [this](int) { answerIdCheck(false); });

    serve(ApiProcedure::ChannelDataAsForwardDetails, m_forwardDetails,
          [this](const MessageForwardInfo &asked, const QJsonObject &reply) { forwardDetailsReceived(asked, reply); },
          nothing);
    serve(ApiProcedure::ChannelAddMember, m_memberAdds,
          [this](const ChannelMemberAdd &added, const QJsonObject &) {
              // The reply is not read, so the addition is reported from the item that was sent.
              emit commandResponse(CMD_ChannelAddMember, QVariant::fromValue(added));
              emit sendChannelMembershipAddedMessages(added);
              // Refreshes the stored record after the change. It passes through
              // `channelRecordReceived`, which treats it as a join only if this very channel is
              // being joined.
              startChannelDataAndAdd(added.channelID());
          },
          nothing);
    serve(ApiProcedure::ChannelRemoveMember, m_memberRemovals,
          [this](const ChannelMemberRole &removed, const QJsonObject &) {
              emit commandResponse(CMD_ChannelRemoveMember, QVariant::fromValue(removed));
              emit sendChannelMembershipRemovedMessage(removed.channelID(), removed.username());
              startChannelDataAndAdd(removed.channelID());
          },
          nothing);
    serve(ApiProcedure::ChannelGetMembers, m_memberPages,
          [this](ChannelMembersRequest request, const QJsonObject &reply) {
              // An empty array is a valid page without members; only a missing or non-array value
              // counts as failed. The request is taken by value because its count is overwritten
              // in that case.
              if (reply.value(ApiKeys::Members).isArray()) {
                  answerMembersPage(request, reply.value(ApiKeys::Members).toArray());
                  return;
              }
              // Unanswered, the list would wait for good: a reply it cannot read failed.
              KLOG(Logger::Warning, QStringLiteral("a members page of %1 without members")
                                            .arg(request.channelID()));
              request.setCount(-1);
              answerMembersPage(request, QJsonArray());
          },
          [this](ChannelMembersRequest request, int) {
              // A count of -1 tells the member list that this page failed.
              request.setCount(-1);
              answerMembersPage(request, QJsonArray());
          });
    serve(ApiProcedure::ChannelDelete, m_deletions,
          [this](const QString &deleted, const QJsonObject &) { emit channelDeleted(deleted); }, nothing);
    // The record sent is the record stored: the reply is not read. The editor's own pages
    // hear of it from the answer: the notice to the followers never comes back to them.
    serve(ApiProcedure::ChannelEdit, m_edits,
          [this](const ChannelInfo &edited, const QJsonObject &) {
              emit sendChannelChangeMetadataMessage(edited.channelID());
              // The flag is true here, as for refreshed records; joined and newly created channels
              // pass false.
              emit addChannel(edited, true);
              emit commandResponse(CMD_ChannelEdit, QVariant::fromValue(edited));
          },
          [this](const ChannelInfo &, int outcome) {
              const QString toast = editFailureToasts().value(outcome);
              if (!toast.isEmpty())
                  emit commandResponse(CMD_ToastMessage, toast);
          });
    // The post is reported exactly as it was sent: nothing of the reply enters it.
    serve(ApiProcedure::ChannelSendMessage, m_posts,
          [this](const Message &post, const QJsonObject &) { emit messageSent(post); }, nothing);
    serve(ApiProcedure::ChannelEditMessage, m_postEdits,
          [this](const ChannelEditMessage &cem, const QJsonObject &) { emit messageEdited(cem); }, nothing);
    serve(ApiProcedure::ChannelDeleteMessages, m_postDeletions,
          [this](const ChannelBulkMessageRemovedMessage &cbmr, const QJsonObject &) { emit bulkMessageRemoved(cbmr); },
          nothing);

    serve(ApiProcedure::ChannelArchiveForPreview, m_previewPages,
          [this](const MessageRequest &request, const QJsonObject &reply) { answerPreviewPage(request, reply); },
          nothing);

    // History keeps its own call in flight and waiting list instead of a slot, because a waiting
    // page may go out only when the manager calls `startNextChannelArchive`, not as soon as the
    // answer is in.
    m_onReply.insert(ApiProcedure::ChannelArchive, [this](const QJsonObject &reply) { historyAnswered(reply); });
    m_onFailure.insert(ApiProcedure::ChannelArchive, [this](int) {
        // The call stays in flight until the manager asks for the next one.
        if (!m_historyInFlight.isEmpty())
            emit apiArchiveFailed();
    });
}

void ChannelApiHandler::processReply(ApiProcedure::Type procedure, QJsonObject replyObject)
{
    // The tables do not change after construction, so this iterator stays valid even when the
    // action starts new requests.
    const auto action = m_onReply.constFind(procedure);
    if (action != m_onReply.constEnd())
        (*action)(replyObject);
    else
        ApiStarterBase::processReply(procedure, replyObject);
}

void ChannelApiHandler::result(ApiProcedure::Type procedure, int outcome)
{
    // Successes are handled by `processReply`. Letting one through here would run the failure
    // action of a request that worked, for instance clearing `m_joinId` in the middle of a join.
    if (outcome == ApiResultCode::Success)
        return;
    // `ChannelData`, `ChannelDataAndAdd` and `ChannelDataForPreview` register no failure action,
    // so their failures go on to the base class.
    const auto action = m_onFailure.constFind(procedure);
    if (action != m_onFailure.constEnd())
        (*action)(outcome);
    else
        ApiStarterBase::result(procedure, outcome);
}

// ---- Channel data and membership ----

void ChannelApiHandler::startJoinChannel(const QString &channelId)
{
    if (channelId.isEmpty())
        return;
    // Carries the join across its two requests: it stays set until the record of this channel
    // arrives or the join request fails.
    m_joinId = channelId;
    emit start(ApiProcedure::JoinChannel, channelInputs(channelId));
}

void ChannelApiHandler::startLeaveChannel(const QString &channelId)
{
    if (channelId.isEmpty())
        return;
    m_leaveId = channelId;
    emit start(ApiProcedure::LeaveChannel, channelInputs(channelId));
}

void ChannelApiHandler::leaveAnswered()
{
    if (m_leaveId.isEmpty())
        return;
    // Copied and cleared before the signal, so that a listener that leaves another channel at once
    // does not have its new id wiped.
    const QString left = m_leaveId;
    m_leaveId.clear();
    emit channelLeft(left);
}

void ChannelApiHandler::startChannelData(const QString &channelId)
{
    if (!channelId.isEmpty())
        emit start(ApiProcedure::ChannelData, channelInputs(channelId));
}

// Fetches a record that is to be stored: the second step of a join, and the refresh after members
// were added or removed.
void ChannelApiHandler::startChannelDataAndAdd(const QString &channelId)
{
    if (!channelId.isEmpty())
        emit start(ApiProcedure::ChannelDataAndAdd, channelInputs(channelId));
}

void ChannelApiHandler::channelRecordReceived(const QJsonObject &reply)
{
    ChannelInfo info;
    if (!readChannel(reply, info))
        return;
    // The same procedure refreshes channels after member changes and control messages,
    // so only the record of the channel being joined completes the join.
    const bool completesJoin = !m_joinId.isEmpty() && info.channelID() == m_joinId;
    // While "a" is being joined, a refreshed record of "b" is emitted with true and leaves the
    // join open; the record of "a" is emitted with false and completes it.
    emit addChannel(info, !completesJoin);
    // The channel is announced as added before it is announced as joined, so listeners to
    // `channelJoined` come second.
    if (completesJoin) {
        m_joinId.clear();
        emit channelJoined(info);
    }
}

void ChannelApiHandler::requestForwardDetails(const MessageForwardInfo &mfi)
{
    // Posts forwarded from other kinds of chat are ignored.
    if (mfi.forwardGroupType() == ConversationType::Channel)
        m_forwardDetails.enter(mfi);
}

void ChannelApiHandler::forwardDetailsReceived(const MessageForwardInfo &asked, const QJsonObject &reply)
{
    ChannelInfo info;
    // An unreadable record answers nobody, and the waiting posts stay in the slot.
    if (!readChannel(reply, info))
        return;
    // Posts of the same channel that wait are answered by this record too.
    const QList<MessageForwardInfo> sameChannel = m_forwardDetails.takeWaiting(
            [&info](const MessageForwardInfo &waiting) { return waiting.forwardUserId() == info.channelID(); });
    // With one post in flight and two more waiting from the same channel, a single reply produces
    // three answers. The two were taken out of the slot first, so they no longer wait when `serve`
    // finishes it.
    emit respondForwardDetailToUI(asked, info);
    for (const MessageForwardInfo &waiting : sameChannel)
        emit respondForwardDetailToUI(waiting, info);
}

void ChannelApiHandler::startChannelDataForPreview(const QString &channelId)
{
    if (!channelId.isEmpty())
        emit start(ApiProcedure::ChannelDataForPreview, channelInputs(channelId));
}

void ChannelApiHandler::startCreateChannel(const ChannelCreateRequest &request)
{
    if (request.isEmpty())
        return;
    // The copy is completed locally because only the channel id of the reply is read: this record
    // is what `createAnswered` later announces.
    m_pendingCreate = request;
    ChannelInfo *info = m_pendingCreate.infoRef();
    info->setMyRole(MemberRole::Owner);
    info->setFollowed(QStringLiteral("1"));
    info->setCreationDate(quint32(ServerTime::currentSecsSinceEpoch()));
    info->setMuted(false);
    // Counts the creator as well: three chosen members give 4, in line with the owner entry that
    // `createInputs` appends.
    info->setMembersCount(quint32(request.members().size() + 1));
    info->setOwnerUsername(Globals::userName());
    // A new channel's link starts out as its id. It is set for the local record only and is not
    // among the inputs sent.
    info->setLink(info->channelID());
    emit start(ApiProcedure::CreateChannel, createInputs(m_pendingCreate));
}

void ChannelApiHandler::createAnswered(const QJsonObject &reply)
{
    // The reply must name the pending channel, so a late reply to an earlier creation cannot
    // complete this one.
    if (m_pendingCreate.isEmpty()
        || reply.value(ApiKeys::ChannelID).toString() != m_pendingCreate.info().channelID())
        return;
    // Copied before clearing, since the signals below still need the request and a listener may
    // start another creation.
    const ChannelCreateRequest created = m_pendingCreate;
    m_pendingCreate.clear();
    emit addChannel(created.info(), false);
    emit channelJoined(created.info());
    // Goes out last, after the channel has been announced as added and joined.
    emit sendChannelMembershipAddedMessages(created);
}

void ChannelApiHandler::startAddMembers(const ChannelMemberAdd &cma)
{
    m_memberAdds.enter(cma);
}

void ChannelApiHandler::startRemoveMember(const ChannelMemberRole &cmr)
{
    m_memberRemovals.enter(cmr);
}

void ChannelApiHandler::startChangeMemberRole(const ChannelMemberRole &cmr)
{
    m_roleChanges.startApiRequest(cmr);
}

void ChannelApiHandler::startCheckChannelIdAvailability(const QString &channelId)
{
    // An id that is already being checked or already waiting needs no second request.
    if (channelId.isEmpty() || channelId == m_idInFlight || channelId == m_pendingId)
        return;
    // If "ab" is being checked when "abc" and then "abcd" arrive, "abcd" replaces "abc"; once "ab"
    // is answered, only "abcd" is asked.
    if (!m_idInFlight.isEmpty()) {
        // Only the latest id typed while one is being checked is worth asking about.
        m_pendingId = channelId;
        return;
    }
    m_idInFlight = channelId;
    emit start(ApiProcedure::CheckChannelIdAvailability, channelInputs(channelId));
}

void ChannelApiHandler::answerIdCheck(bool available)
{
    if (!m_idInFlight.isEmpty()) {
        ChannelIdAvailability answer;
        answer.setChannelId(m_idInFlight);
        answer.setAvailable(available);
        // Cleared before the answer goes out, so a listener that starts another check at once
        // finds none in flight and sends it directly.
        m_idInFlight.clear();
        emit commandResponse(CMD_CheckChannelIdAvailability, QVariant::fromValue(answer));
    }
    // Tested again because a listener may have started a new check during the signal; the pending
    // id then waits for that answer instead.
    if (m_idInFlight.isEmpty() && !m_pendingId.isEmpty()) {
        const QString next = m_pendingId;
        // Must be cleared before the call below, which ignores an id equal to `m_pendingId` and
        // would otherwise never send it.
        m_pendingId.clear();
        startCheckChannelIdAvailability(next);
    }
}

void ChannelApiHandler::startChannelGetMembers(const ChannelMembersRequest &request)
{
    m_memberPages.enter(request);
}

// Good and failed pages both leave here. The request travels with the page, so the receiver can
// tell which page it is and, from a count of -1, that it failed.
void ChannelApiHandler::answerMembersPage(const ChannelMembersRequest &request, const QJsonArray &entries)
{
    QList<ChannelMemberProfile> members;
    // An entry that is not an object still yields a profile, built from an empty object, so the
    // page has as many members as the reply has entries.
    for (const QJsonValue &entry : entries)
        members.append(ChannelMemberProfile(entry.toObject()));
    ChannelMembersReply page;
    page.setRequest(request);
    page.setMembers(members);
    emit commandResponse(CMD_ChannelGetMembers, QVariant::fromValue(page));
}

void ChannelApiHandler::startDeleteChannel(const QString &channelId)
{
    m_deletions.enter(channelId);
}

void ChannelApiHandler::startEditChannel(const ChannelInfo &info)
{
    m_edits.enter(info);
}

void ChannelApiHandler::startOpenProfile(const QString &channelId)
{
    m_openProfiles.startApiRequest(channelId);
}

// ---- Posts ----

void ChannelApiHandler::startSendMessage(const Message &post)
{
    m_posts.enter(post);
}

void ChannelApiHandler::startEditMessage(const Message &post)
{
    // An edit comes in as a message of its own with this minor type; other messages are ignored.
    if (post.minorType() != MessageMinorType::EditMessage)
        return;
    const EditMessage edit(post);
    ChannelEditMessage cem;
    cem.setChannelId(post.from());
    // `post` is the edit message itself, so the post to change is named by the secondary id, not
    // by the message's own id.
    cem.setOriginalMessageId(edit.secondaryMessageId());
    cem.setMessageContent(edit.editedText());
    cem.setUpdateTimestamp(edit.updateTimestamp());
    m_postEdits.enter(cem);
}

void ChannelApiHandler::startDeleteMessages(const ChannelBulkMessageRemovedMessage &cbmr)
{
    m_postDeletions.enter(cbmr);
}

// ---- History ----

void ChannelApiHandler::startChannelArchive(const QString &channelId, const QString &anchorMessageId, int count)
{
    enterHistoryCall(HistoryCall{ArchiveCall(channelId, anchorMessageId, count)});
}

// Offset 0 is a valid page; a negative offset is dropped without an answer.
void ChannelApiHandler::startChannelArchiveAtOffset(const QString &channelId, int offset)
{
    // An offset page waits its turn like any other: replies carry no sign of the request
    // they answer, so only one history page may be in flight.
    if (offset >= 0)
        enterHistoryCall(HistoryCall{ArchiveCall(channelId, QString(), OffsetPageCount), offset});
}

// Calls leave in the order they came. One that was answered or failed still counts as in flight,
// so later calls wait until `startNextChannelArchive` runs.
void ChannelApiHandler::enterHistoryCall(const HistoryCall &call)
{
    if (call.isEmpty())
        return;
    // A waiting call keeps the caller's anchor; it is replaced only when the call is
    // sent, by when an earlier page may have shown older posts.
    if (m_historyInFlight.isEmpty())
        sendHistoryCall(call);
    else
        m_historyWaiting.append(call);
}

// The manager has to call this after each answer or failure; until it does, further history calls
// only pile up. False means that nothing was waiting and no request went out.
bool ChannelApiHandler::startNextChannelArchive()
{
    // Emptied even when nothing waits, so that the next call to `enterHistoryCall` is sent
    // directly.
    m_historyInFlight = HistoryCall();
    if (m_historyWaiting.isEmpty())
        return false;
    sendHistoryCall(m_historyWaiting.takeFirst());
    return true;
}

// Works on its own copy of the call, since the anchor may be replaced just before sending.
void ChannelApiHandler::sendHistoryCall(HistoryCall call)
{
    Inputs inputs;
    if (call.isByOffset()) {
        // The offset alone gives the position, so no recorded anchor is applied here.
        inputs = historyInputs(call.call.chatId(), QString(), QString::number(call.offset), OffsetPageCount);
    } else {
        topMessageIds.replaceAnchor(call.call);
        // The call's own count is not sent: an anchored call made with a count of 50 still asks
        // for 20 posts.
        inputs = historyInputs(call.call.chatId(), call.call.messageId(), QString(), HistoryPageCount);
    }
    // Keeps the call as it was sent, replaced anchor included, so that is the anchor
    // `historyAnswered` reports. It is set before `start`, so the call is already known when its
    // answer is handled.
    m_historyInFlight = call;
    emit start(ApiProcedure::ChannelArchive, inputs);
}

void ChannelApiHandler::historyAnswered(const QJsonObject &reply)
{
    // Without a call in flight the posts could not be assigned to a channel.
    if (m_historyInFlight.isEmpty())
        return;
    const QList<Message> posts = readPosts(ApiProcedure::ChannelArchive, reply);
    // The call in flight stays there until the manager asks for the next one.
    const ArchiveCall answered = m_historyInFlight.call;
    // Recorded before the signal, so a page requested in response already takes these posts into
    // account. Offset pages are recorded as well.
    topMessageIds.record(answered.chatId(), posts);
    // Also emitted with no posts, when the reply is empty or none of its records reads, so the
    // manager still gets an answer and can move on.
    emit apiArchiveReceived(answered, posts);
}

void ChannelApiHandler::startChannelPreviewMessages(const MessageRequest &request)
{
    m_previewPages.enter(request);
}

void ChannelApiHandler::sendPreviewPage(const MessageRequest &request)
{
    // The request keeps the caller's anchor; only what is sent goes on from the oldest
    // post seen.
    ArchiveCall sent(request.conversationId(), request.fromMessageId(), request.count());
    topMessageIds.replaceAnchor(sent);
    emit start(ApiProcedure::ChannelArchiveForPreview,
               historyInputs(sent.chatId(), sent.messageId(), QString(), HistoryPageCount));
}

void ChannelApiHandler::answerPreviewPage(const MessageRequest &request, const QJsonObject &reply)
{
    const QList<Message> posts = readPosts(ApiProcedure::ChannelArchiveForPreview, reply);
    // Recorded under the same channel key that `sendPreviewPage` looks up, so a repeated request
    // with the same anchor can go on further back.
    topMessageIds.record(request.conversationId(), posts);
    MessageReply page(request);
    page.setType(MessageMajorType::ChannelChat);
    page.setMessageList(posts);
    // Only an empty page ends the paging. Three posts where 20 were asked for still report that
    // more exist, and the next, empty page settles it.
    page.setMoreMessagesExist(!posts.isEmpty());
    emit commandResponse(CMD_ChannelPreviewMessages, QVariant::fromValue(page));
}

void ChannelApiHandler::clearArchiveReplacements()
{
    // Affects history and preview paging alike: anchors then go out as the callers gave them until
    // new pages are recorded.
    topMessageIds.clear();
}

// Reads the posts of both history and preview replies, in the order of the reply. A missing or
// non-array list gives no posts, just as an empty one does.
QList<Message> ChannelApiHandler::readPosts(ApiProcedure::Type procedure, const QJsonObject &reply)
{
    QList<Message> posts;
    const QJsonArray entries = reply.value(ApiKeys::Messages).toArray();
    for (const QJsonValue &entry : entries) {
        Message post;
        if (!post.fromJson(entry.toObject())) {
            // One unreadable record costs only itself: 20 entries with one of them bad give 19
            // posts.
            ApiTrace::rejectedRecord(procedure, "Message");
            continue;
        }
        // Set after parsing, so it overrides whatever state the record brought along.
        post.setState(MessageState::Seen);
        posts.append(post);
    }
    return posts;
}
