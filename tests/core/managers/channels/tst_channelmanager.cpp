/*
 * Drives a ChannelManager with short text scripts and compares what it emits, line by line, with
 * an expected list. A script step names a payload from a fixed table or a procedure whose server
 * reply is built on the spot; the step calls the manager directly, and connected lambdas append
 * one text line per signal to the rig's road. Most tests are tables of script and expected road,
 * played on a manager that already follows channel c1. The others call the manager directly and
 * also read the channel store on disk. That store is shared state, so its folder is wiped before
 * each test and each row, and a rig must be gone before the store is opened from outside.
 */
#include "managers/channels/ChannelManager.h"
#include "model/command/CommandMetaTypes.h"
#include "model/control/ControlMetaTypes.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageStateChange.h"
#include "model/entity/EntityMetaTypes.h"
#include "model/message/ForwardInfo.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMetaTypes.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessagePair.h"
#include "runtime/DataBase.h"
#include "runtime/Globals.h"
#include "support/EnumNames.h"
#include "support/RequestLog.h"
#include "webapi/ApiResultCode.h"
#include "webapi/handlers/HandlerMetaTypes.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

// The channel manager as the central manager sees it: commands, replies and control
// messages go in through a script, and everything it says comes out as one short line of
// its "road". Script steps, separated by ";":
//   do CMD_Name payload        a command with a payload from the table in `payloads`
//   ok Procedure [arg]         the procedure succeeded; see `reply` for the argument
//   fail Procedure code        it failed with that result code
//   control payload            a received control message
//   pair payload | send payload | poll payload   store a post, send a post, post a poll
//   forward payload            the origin of a forwarded post is asked for
namespace {

// initTestCase makes this the logged-in user name, so a payload sent by or addressed to "me" is
// the manager's own user, and control messages it sends show "from me".
const QString Me = QStringLiteral("me");
// The channel a following() rig starts with. Helpers fall back to it, so a payload or reply that
// names no channel belongs to c1.
const QString Known = QStringLiteral("c1");

// The owner "boss" and the admin "adm" are what the sender rows rest on: a message from either
// counts as coming from an editor, while "eve" appears in no record and stands for a stranger.
// Mute is left unset, so a record made here also shows whether the manager keeps the mute it had
// stored before.
ChannelInfo channelRecord(const QString &id, const QString &followed = QStringLiteral("1"),
                          MemberRole::Type role = MemberRole::Member)
{
    ChannelInfo info;
    info.setChannelID(id);
    info.setName(QStringLiteral("name of ") + id);
    info.setFollowed(followed);
    info.setMyRole(role);
    info.setOwnerUsername(QStringLiteral("boss"));
    info.setAdmins({QStringLiteral("adm")});
    return info;
}

// The post belongs to c1 whoever the author is. Rows that need another channel call setFrom
// afterwards, and an author equal to the channel id makes a post from the channel's own address.
Message post(const QString &id, const QString &author, qint64 time, const QString &replyTo = QString())
{
    Message message(MessageMajorType::ChannelChat, author, Known, QStringLiteral("body of ") + id);
    message.setMessageId(id);
    message.setSendTimeInGmt(time);
    message.setReplyOnMessageId(replyTo);
    return message;
}

// A control message from `sender`, addressed to `chat`, carrying `record`.
Message control(int minorType, const QJsonObject &record, const QString &sender, const QString &chat)
{
    // The chat goes into From and the real sender into the user id. Keeping them apart from the
    // names inside the record lets a payload claim one person in its JSON and be sent by another.
    Message message;
    message.setMajorType(MessageMajorType::ControlMessage);
    message.setMinorType(minorType);
    // The id shows up in roads when the message is kept in the history: metadata sent by boss
    // appears as "answer added ctl-boss".
    message.setMessageId(QStringLiteral("ctl-") + sender);
    // Later than the times of the posts in the payload table, the highest of which is 7000.
    message.setSendTimeInGmt(90000);
    message.setFrom(chat);
    message.setUserId(sender);
    message.setJsonObject(record);
    return message;
}

QJsonObject membership(const QString &secondary, const QString &channel = Known)
{
    // SECONDARY_USER_ID names who the record says acted, or in a role change the member concerned.
    // The removal rows compare it with the sender, so removedForged, which says "adm" but is sent
    // by "eve", must be refused.
    return {{QStringLiteral("CHANNEL_ID"), channel}, {QStringLiteral("SECONDARY_USER_ID"), secondary}};
}

QJsonObject with(QJsonObject object, const QString &key, const QString &value)
{
    // The object came in by value, so the caller's record stays as it was and calls can be nested
    // to add several keys.
    object.insert(key, value);
    return object;
}

PollData poll(int type)
{
    // The type is given twice, as text to the constructor and as a number to setType. With
    // PollType::None this makes the payload that must start no request.
    PollData data(PollData::typeToString(type), QStringLiteral("Which?"), {QStringLiteral("a"), QStringLiteral("b")});
    data.setType(type);
    data.setChannelId(Known);
    return data;
}

// Every payload a script names.
const QHash<QString, QVariant> &payloads()
{
    // Built once, by a lambda that runs at the first call, and then shared by the rows. The table
    // is constant, so a step works on a copy and cannot change what a later row receives.
    static const QHash<QString, QVariant> table = [] {
        QHash<QString, QVariant> t;
        // The C++ type of the value matters: play() and answerLine() take it out again with
        // value<T>(), which gives a default-made T when the stored type is another one that does
        // not convert. A new payload must therefore have exactly the type its step or command
        // reads.
        const auto put = [&t](const char *name, const auto &value) {
            t.insert(QString::fromLatin1(name), QVariant::fromValue(value));
        };
        put("c1", Known);
        put("c9", QStringLiteral("c9"));
        put("free1", QStringLiteral("free1"));

        ChannelCreateRequest create;
        ChannelInfo created;
        created.setChannelID(QStringLiteral("c9"));
        created.setName(QStringLiteral("News"));
        create.setInfo(created);
        // The order counts: the create row expects the control message to u1 before the one to u2.
        create.setMembers({QStringLiteral("u1"), QStringLiteral("u2")});
        put("create", create);

        // One member record serves two payloads: alone for removing and changing a role, and
        // inside addU1. Its Admin role is why the add row expects "ADMIN" in the message to u1.
        ChannelMemberRole member;
        member.setChannelID(Known);
        member.setUsername(QStringLiteral("u1"));
        member.setRole(MemberRole::Admin);
        put("u1admin", member);
        ChannelMemberAdd add;
        add.setChannelID(Known);
        add.setMembers({member});
        put("addU1", add);

        ChannelMembersRequest members;
        members.setChannelID(Known);
        members.setMemberType(1);
        members.setCount(20);
        put("members", members);

        ChannelInfo edit = channelRecord(Known);
        edit.setLink(QStringLiteral("news"));
        put("edit", edit);

        put("cond1", ChannelMessageCondition(Known, QStringLiteral("p1"), MessageCondition::Deleted));
        // A condition other than Deleted. The rows expect the server to be told NORMAL for it,
        // while the local signal still carries the 7.
        put("cond7", ChannelMessageCondition(Known, QStringLiteral("p2"), 7));

        // The same removal of p1 in three wrappings: the content of the user's own command, a
        // control message sent by the channel itself, and one sent by "eve". The last two differ
        // in nothing but the sender, so a different road must come from the sender check.
        ChannelBulkMessageRemovedMessage removed;
        removed.setChannelId(Known);
        removed.addMessageId(QStringLiteral("p1"));
        Message removal;
        removal.setContent(removed);
        put("removeP1", removal);
        put("removeP1ByChannel", control(MessageMinorType::ChannelBulkMessageRemoved, removed.toJson(), Known, Known));
        put("removeP1ByStranger",
            control(MessageMinorType::ChannelBulkMessageRemoved, removed.toJson(), QStringLiteral("eve"), Known));

        // An empty message id asks for the newest page, seen in the road as "@" with nothing after
        // it; with an id the page starts from that post, as in "@p3".
        put("newest", MessageRequest(Known, QString(), 20, MessageMajorType::ChannelChat));
        put("beforeP3", MessageRequest(Known, QStringLiteral("p3"), 20, MessageMajorType::ChannelChat));
        put("preview", MessageRequest(QStringLiteral("c9"), QString(), 20, MessageMajorType::ChannelChat));
        // The newest page of c9 as its window asks for it, and as a window asking for more would.
        put("newestOfC9", MessageRequest(QStringLiteral("c9"), QString(), 20, MessageMajorType::ChannelChat));
        // Differs from newestOfC9 in the count alone, 30 against 20, which is enough to make it
        // another request that must not be merged with the first.
        put("newest30OfC9", MessageRequest(QStringLiteral("c9"), QString(), 30, MessageMajorType::ChannelChat));

        put("p1", post(QStringLiteral("p1"), QStringLiteral("boss"), 1000));
        put("p2", post(QStringLiteral("p2"), QStringLiteral("boss"), 2000));
        // The one post that quotes another. Its row stores p1 first, so that the pair line can end
        // in "replies p1".
        put("p3", post(QStringLiteral("p3"), QStringLiteral("boss"), 3000, QStringLiteral("p1")));
        put("p5", post(QStringLiteral("p5"), QStringLiteral("boss"), 5000));
        // Three posts of c1 that differ in who wrote them: the channel's address, its admin and a
        // stranger. The received rows expect the first two to be stored and the third to leave no
        // trace.
        put("postByChannel", post(QStringLiteral("pc"), Known, 5100));
        put("postByAdmin", post(QStringLiteral("pa"), QStringLiteral("adm"), 5200));
        put("postByStranger", post(QStringLiteral("pe"), QStringLiteral("eve"), 5300));
        put("mine1", post(QStringLiteral("m1"), Me, 6000));
        put("mine2", post(QStringLiteral("m2"), Me, 7000));
        put("postOfC9", [] {
            // The author is the channel's own id and From is moved to the same channel, so the
            // post passes the sender check for c9.
            Message live = post(QStringLiteral("p7"), QStringLiteral("c9"), 7000);
            live.setFrom(QStringLiteral("c9"));
            return live;
        }());
        put("unknownChannelPost", [] {
            Message elsewhere = post(QStringLiteral("x1"), QStringLiteral("boss"), 1000);
            // No test follows c404, so this post has no channel to go to.
            elsewhere.setFrom(QStringLiteral("c404"));
            return elsewhere;
        }());

        // The edit names p1 as its target, so a row must store p1 before it plays either of the
        // two edit payloads.
        const QJsonObject edited{{QStringLiteral("CHANNEL_ID"), Known},
                                 {QStringLiteral("ORIGINAL_MESSAGE_ID"), QStringLiteral("p1")},
                                 {QStringLiteral("MESSAGE_CONTENT"), QStringLiteral("new text")},
                                 {QStringLiteral("UPDATE_TIMESTAMP"), 5000}};
        put("editByAdmin", control(MessageMinorType::ChannelMessageEdited, edited, QStringLiteral("adm"), Known));
        put("editByStranger", control(MessageMinorType::ChannelMessageEdited, edited, QStringLiteral("eve"), Known));

        put("metaByOwner", control(MessageMinorType::ChannelChangeMetadata, membership(QStringLiteral("boss")),
                                   QStringLiteral("boss"), Known));
        put("metaByStranger", control(MessageMinorType::ChannelChangeMetadata, membership(QStringLiteral("eve")),
                                      QStringLiteral("eve"), Known));
        // Here the channel c9 is not followed yet, so the manager has no owner or admins to check
        // "eve" against; the rows expect it to ask the server about the channel.
        put("metaOfUnknown", control(MessageMinorType::ChannelChangeMetadata,
                                     membership(QStringLiteral("eve"), QStringLiteral("c9")), QStringLiteral("eve"),
                                     QStringLiteral("c9")));
        // Sender and SECONDARY_USER_ID agree on "adm", and the message is addressed to the user,
        // which is what marks the user as the one removed.
        put("removedByAdmin", control(MessageMinorType::ChannelMembershipRemove, membership(QStringLiteral("adm")),
                                      QStringLiteral("adm"), Me));
        put("removedForged", control(MessageMinorType::ChannelMembershipRemove, membership(QStringLiteral("adm")),
                                     QStringLiteral("eve"), Me));
        // Sender, remover and addressee are all the user: this is how leaving a channel looks to
        // the user's other devices, and the leave row sends out the same shape.
        put("leftOnOtherDevice", control(MessageMinorType::ChannelMembershipRemove, membership(Me), Me, Me));
        // Same record as leftOnOtherDevice, addressed to u1 instead. Only the addressee tells the
        // manager that somebody else was removed.
        put("removedOtherMember",
            control(MessageMinorType::ChannelMembershipRemove, membership(Me), Me, QStringLiteral("u1")));
        const QJsonObject addedAsMember = with(membership(QStringLiteral("adm"), QStringLiteral("c9")),
                                               QStringLiteral("USER_ROLE"), QStringLiteral("MEMBER"));
        put("addedByAdmin", control(MessageMinorType::ChannelMembershipAdd, addedAsMember, QStringLiteral("adm"), Me));
        const QJsonObject createdByMe =
                with(membership(Me, QStringLiteral("c9")), QStringLiteral("USER_ROLE"), QStringLiteral("OWNER"));
        // The mirror of the last control message of the create row: the creator tells the own
        // account about a new channel with the role OWNER.
        put("createdOnOtherDevice", control(MessageMinorType::ChannelMembershipAdd, createdByMe, Me, Me));
        // For a role change SECONDARY_USER_ID is the member whose role changes, not the one who
        // changes it; the sender is "adm".
        const QJsonObject roleOfMe = with(with(membership(Me), QStringLiteral("NEW_ROLE"), QStringLiteral("ADMIN")),
                                          QStringLiteral("OLD_ROLE"), QStringLiteral("MEMBER"));
        put("myRoleChanged", control(MessageMinorType::ChannelMembershipChangeRole, roleOfMe, QStringLiteral("adm"), Me));
        const QJsonObject roleOfU1 = with(with(membership(QStringLiteral("u1")), QStringLiteral("NEW_ROLE"),
                                               QStringLiteral("ADMIN")),
                                          QStringLiteral("OLD_ROLE"), QStringLiteral("MEMBER"));
        put("otherRoleChanged",
            control(MessageMinorType::ChannelMembershipChangeRole, roleOfU1, QStringLiteral("adm"), QStringLiteral("u1")));

        // Makes two payloads, forwardFrom_c1 and forwardFrom_c9. The first origin can be answered
        // from the stored channel, the second needs a request to the server.
        for (const QString &origin : {Known, QStringLiteral("c9")}) {
            MessageForwardInfo forwarded;
            forwarded.setChatId(QStringLiteral("u1"));
            forwarded.setMessageId(QStringLiteral("f1"));
            forwarded.setForwardUserId(origin);
            forwarded.setForwardMessageId(QStringLiteral("p1"));
            forwarded.setForwardGroupType(ConversationType::Channel);
            t.insert(QStringLiteral("forwardFrom_") + origin, QVariant::fromValue(forwarded));
        }

        put("poll", poll(PollType::Radio));
        put("noPoll", poll(PollType::None));
        return t;
    }();
    return table;
}

// Reply arguments: channel records (19, 20, 21, 22, 85) "id[:followed[:ROLE]]"; 27 the
// channel id; 34 the member names; 23 and 24 the posts "p5@5000,p4@4000" (of c1, "c9:p7@7000"
// of another channel, or "-" for none); 46 the poll id ("-" for a reply without one).
QJsonObject reply(ApiProcedure::Type procedure, const QString &arg)
{
    // Builds the JSON the server would send. Procedures not listed here, such as LeaveChannel or
    // JoinChannel, get an empty object, so what follows them in a road must come from what the
    // manager remembered of its own command.
    switch (procedure) {
    case ApiProcedure::ChannelData:
    case ApiProcedure::ChannelDataAndAdd:
    case ApiProcedure::ChannelDataAsForwardDetails:
    case ApiProcedure::ChannelDataForPreview:
    case ApiProcedure::ChannelOpenProfile: {
        const QStringList parts = arg.split(QLatin1Char(':'));
        // Missing parts fall back to a followed channel with the role MEMBER. "c9" gives followed
        // "1" and MEMBER; "c1:0:NONE" gives followed "0" and NONE, the server's way here of saying
        // that the user is not in the channel.
        ChannelInfo info = channelRecord(parts.value(0), parts.value(1, QStringLiteral("1")),
                                         memberRoleFromString(parts.value(2, QStringLiteral("MEMBER"))));
        return info.toJson();
    }
    case ApiProcedure::CreateChannel:
        return {{QStringLiteral("ChannelID"), arg}};
    case ApiProcedure::ChannelGetMembers: {
        // An empty argument gives an empty member list, because empty parts are skipped.
        QJsonArray members;
        for (const QString &name : arg.split(QLatin1Char(','), Qt::SkipEmptyParts))
            members.append(QJsonObject{{QStringLiteral("Username"), name}, {QStringLiteral("Role"), QStringLiteral("MEMBER")}});
        return {{QStringLiteral("Members"), members}};
    }
    case ApiProcedure::ChannelArchive:
    case ApiProcedure::ChannelArchiveForPreview: {
        QJsonArray posts;
        for (const QString &entry : arg.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // "-" adds no post, so the reply holds an empty array and the count "0": a valid page
            // with nothing in it, unlike a failed request.
            if (entry == QLatin1String("-"))
                continue;
            // "c9:p7@7000" gives channel c9, then "p7@7000" from the last section, then id p7 and
            // time 7000. "p5@5000" has no colon, so the channel is c1 and the last section is the
            // whole entry.
            const QString channel = entry.contains(QLatin1Char(':')) ? entry.section(QLatin1Char(':'), 0, 0) : Known;
            const QString idAndTime = entry.section(QLatin1Char(':'), -1);
            Message page = post(idAndTime.section(QLatin1Char('@'), 0, 0), QStringLiteral("boss"),
                                idAndTime.section(QLatin1Char('@'), 1).toLongLong());
            // post() has put the page into c1, so the channel read from the entry must replace it
            // before the post is turned into JSON.
            page.setFrom(channel);
            posts.append(page.toJson());
        }
        // The count is sent as text, not as a number, and always equals the length of the array.
        return {{QStringLiteral("MessagesCount"), QString::number(posts.size())}, {QStringLiteral("Messages"), posts}};
    }
    case ApiProcedure::PollCreate:
        // The empty object lets a row check that a poll whose reply brings no id is not turned
        // into a post.
        return arg == QLatin1String("-") ? QJsonObject() : QJsonObject{{QStringLiteral("PollID"), arg}};
    default:
        return {};
    }
}

QString ids(const QList<Message> &messages)
{
    // Keeps the order of the list, so a road also checks how a page is sorted: "[p2,p1]" is newest
    // first.
    QStringList out;
    for (const Message &message : messages)
        out << message.messageId();
    return QLatin1Char('[') + out.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString startLine(ApiProcedure::Type procedure, const QHash<QString, QJsonValue> &in)
{
    // An input that is missing, or is not a JSON string, reads as empty text. A number among the
    // inputs would therefore show as nothing in the road.
    const auto text = [&in](const char *key) { return in.value(QLatin1String(key)).toString(); };
    QString line = QStringLiteral("start %1 %2").arg(EnumNames::procedure(procedure), text("ChannelID"));
    // Inputs not picked here are invisible to the tests: for CreateChannel the road shows the
    // channel id but not the name. To check another input, add a case and change the expected
    // lines of that procedure.
    switch (procedure) {
    case ApiProcedure::ChannelArchive:
        return line + QStringLiteral(" @") + text("MessageID");
    case ApiProcedure::ChannelChangeMessageState:
        return line + QStringLiteral(" %1 %2").arg(text("MessageID"), text("MessageNewState"));
    case ApiProcedure::ChannelSendMessage:
        return line + QStringLiteral(" %1 \"%2\"").arg(
                       in.value(QStringLiteral("MessageParams")).toObject().value(QStringLiteral("MINOR_TYPE")).toString(),
                       text("MessageBody"));
    case ApiProcedure::PollCreate:
        // Starts a fresh line instead of extending the common one, so a poll request shows no
        // channel id.
        return QStringLiteral("start PollCreate view=%1 %2")
                .arg(text("PollViewResultStatus"),
                     in.value(QStringLiteral("PollData")).toObject().value(QStringLiteral("Question")).toString());
    default:
        return line;
    }
}

QString answerLine(Command command, const QVariant &var)
{
    // Turns an answer into text with the payload type that belongs to its command. Commands in the
    // default branch show their name alone, so for them a row proves that an answer came, not what
    // it held.
    switch (command) {
    case CMD_ChannelGetMessages: {
        const auto page = var.value<MessageReply>();
        // Example: "answer page c1 @ db [p2,p1] more" is the newest page of c1, read from the
        // store, with older posts to come. "archive" in place of "db" means the server supplied
        // it.
        return QStringLiteral("answer page %1 @%2 %3 %4 %5")
                .arg(page.conversationId(), page.fromMessageId(),
                     page.fromArchive() ? QStringLiteral("archive") : QStringLiteral("db"), ids(page.messages()),
                     page.moreMessagesExist() ? QStringLiteral("more") : QStringLiteral("end"));
    }
    case CMD_MessageStateChanged: {
        const auto change = var.value<MessageStateChange>();
        return QStringLiteral("answer state %1 %2 %3").arg(change.conversationId(), change.messageId()).arg(change.state());
    }
    case CMD_ChannelMessageAdded:
        return QStringLiteral("answer added ") + var.value<Message>().messageId();
    case CMD_MessagePairAdded: {
        const auto pair = var.value<MessagePair>();
        // For a post that quotes nothing the replied id is empty and the line ends in a space. The
        // expected strings carry that space too and fail without it.
        return QStringLiteral("answer pair %1 state %2 replies %3")
                .arg(pair.message().messageId())
                .arg(pair.message().state())
                .arg(pair.repliedMessage().messageId());
    }
    case CMD_EditMessage:
        return QStringLiteral("answer edited %1 \"%2\"").arg(var.value<Message>().messageId(), var.value<Message>().messageBody());
    case CMD_ToastMessage:
        return QStringLiteral("answer toast ") + var.toString();
    case CMD_ChannelAdded:
        return QStringLiteral("answer CMD_ChannelAdded ") + var.value<ChannelInfo>().channelID();
    case CMD_ForwardInfo:
        return QStringLiteral("answer forward %1 from %2").arg(var.value<ForwardInfo>().getMessageId(),
                                                               var.value<ForwardInfo>().getOriginName());
    default:
        return QStringLiteral("answer ") + EnumNames::command(command);
    }
}

// The connected lambdas hold the address of this object, so a rig must stay where it was made;
// following() hands it out through a unique_ptr for that reason.
struct Rig
{
    ChannelManager manager;
    QStringList road;

    Rig()
    {
        // Connected before loading starts, so that anything loading emits lands in the road.
        // storeRoundTrip relies on this when it checks that a reload says nothing.
        connectRoad();
        manager.startLoading();
    }

    // A loaded manager that follows c1 (muted, MEMBER, owner "boss", admin "adm"), whose
    // first page of news has come back empty; the road starts empty.
    static std::unique_ptr<Rig> following()
    {
        auto rig = std::make_unique<Rig>();
        ChannelInfo info = channelRecord(Known);
        // The server records built by the tests carry no mute, so a channel that is still muted
        // after a reply proves that the manager kept the user's setting.
        info.setMuted(true);
        rig->manager.addChannelSLOT(info, false);
        // Following a channel makes the manager ask for its newest page. That request must be
        // closed here: pages go one at a time, and an open one would hold back the first page
        // request of a row.
        rig->play(QStringLiteral("ok ChannelArchive -"));
        rig->road.clear();
        return rig;
    }

    void connectRoad()
    {
        ChannelManager *m = &manager;
        // The connections have no context object and so call the lambda directly while the signal
        // is emitted. The road is therefore in the exact order of emission and needs no event
        // loop.
        QObject::connect(m, &AbstractManager::start, [this](ApiProcedure::Type p, QHash<QString, QJsonValue> in) {
            road << startLine(p, in);
        });
        QObject::connect(m, &CommandReceiver::commandResponse,
                         [this](Command command, QVariant var) { road << answerLine(command, var); });
        // Makes a lambda for signals that carry an id. The returned lambda keeps the bare pointer
        // `word`, so it must be given a string literal, which lives as long as the program.
        const auto idLine = [this](const char *word) {
            return [this, word](const QString &id) { road << QString::fromLatin1(word) + QLatin1Char(' ') + id; };
        };
        const auto infoLine = [this](const char *word) {
            return [this, word](const ChannelInfo &info) {
                road << QString::fromLatin1(word) + QLatin1Char(' ') + info.channelID();
            };
        };
        QObject::connect(m, &ChannelManager::channelAdded, infoLine("channelAdded"));
        QObject::connect(m, &ChannelManager::channelData, infoLine("data"));
        QObject::connect(m, &ChannelManager::channelJoined, infoLine("joined"));
        QObject::connect(m, &ChannelManager::openChannelProfile, infoLine("profile"));
        QObject::connect(m, &ChannelManager::channelRemoved, idLine("removed"));
        QObject::connect(m, &ChannelManager::selectConversation, idLine("select"));
        // The line shows the addressee first, then the sender, the kind, and who the record names.
        // Records without USER_ROLE, such as a removal, would leave a space at the end, which
        // trimmed() takes off.
        QObject::connect(m, &ChannelManager::sendXmppMessage, [this](const Message &msg) {
            const QJsonObject body = msg.jsonObject();
            road << QStringLiteral("xmpp to %1 from %2 %3 %4 by %5 %6")
                            .arg(msg.from(), msg.userId(), msg.minorTypeName(),
                                 body.value(QStringLiteral("CHANNEL_ID")).toString(),
                                 body.value(QStringLiteral("SECONDARY_USER_ID")).toString(),
                                 body.value(QStringLiteral("USER_ROLE")).toString())
                            .trimmed();
        });
        // The manager makes up the id of such a post, so the road can say only whether there is
        // one.
        QObject::connect(m, &ChannelManager::messageAdded, [this](const Message &msg) {
            road << QStringLiteral("messageAdded %1 %2 id:%3")
                            .arg(msg.from(), msg.minorTypeName(), msg.messageId().isEmpty() ? QStringLiteral("none")
                                                                                            : QStringLiteral("set"));
        });
        QObject::connect(m, &ChannelManager::channelMessageConditionChanged, [this](const ChannelMessageCondition &c) {
            road << QStringLiteral("condition %1 %2 %3").arg(c.channelId(), c.messageId()).arg(c.condition());
        });
        QObject::connect(m, &ChannelManager::removedChannelMessage, [this](const ChannelBulkMessageRemovedMessage &r) {
            road << QStringLiteral("postsRemoved %1 %2").arg(r.channelId(), r.messageIds().join(QLatin1Char(',')));
        });
        QObject::connect(m, &ChannelManager::userListChannelInfosReady,
                         [this](const QHash<QString, ChannelInfo> &channels) {
                             // A hash gives its keys in no fixed order; without sorting, the
                             // expected line would match by chance.
                             QStringList keys = channels.keys();
                             keys.sort();
                             road << QStringLiteral("userList [%1]").arg(keys.join(QLatin1Char(',')));
                         });
    }

    // The outcome comes before the reply, as the request machinery reports them.
    bool play(const QString &script)
    {
        // Steps run one after the other on the calling thread. An empty step, as in ";;", is
        // skipped, but one made of blanks alone, as after a closing "; ", has no verb and ends the
        // script with false.
        for (const QString &raw : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList words = raw.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QString verb = words.value(0);
            // With three or more words the payload is the third, as in "do CMD_ChannelJoin c1";
            // otherwise it is the second, as in "pair p1". A name missing from the table gives an
            // invalid variant without any message, and the step then runs with a default-made
            // value. For "ok" and "fail" the lookup is not used.
            const QVariant value = payloads().value(words.value(words.size() > 2 ? 2 : 1));
            if (verb == QLatin1String("ok")) {
                const ApiProcedure::Type procedure = EnumNames::procedureNamed(words.value(1));
                manager.result(procedure, ApiResultCode::Success);
                // Without a third word the argument is empty, which suits procedures whose reply
                // carries nothing.
                manager.processReply(procedure, reply(procedure, words.value(2)));
            } else if (verb == QLatin1String("fail")) {
                // A failure brings no reply, so a manager that waits for one before it goes on
                // would stall here; the rows with a following step check that it does not.
                manager.result(EnumNames::procedureNamed(words.value(1)), words.value(2).toInt());
            } else if (verb == QLatin1String("do")) {
                manager.processCommand(commandNamed(words.value(1)), value);
            } else if (verb == QLatin1String("control")) {
                manager.processControlMessage(value.value<Message>());
            } else if (verb == QLatin1String("pair")) {
                manager.addMessagePair(value.value<Message>());
            } else if (verb == QLatin1String("received")) {
                // The way in for a post that arrives over the chat connection; the rows expect it
                // to be refused when its author may not post in the channel.
                manager.addReceivedPost(value.value<Message>());
            } else if (verb == QLatin1String("send")) {
                manager.sendMessage(value.value<Message>());
            } else if (verb == QLatin1String("forward")) {
                manager.processForwardInfo(value.value<MessageForwardInfo>());
            } else if (verb == QLatin1String("poll")) {
                manager.postPoll(value.value<PollData>());
            } else {
                qWarning("unknown step: %s", qPrintable(raw));
                // The steps before the unknown one have already run. The caller must treat false
                // as a failed test, as playRow() does.
                return false;
            }
        }
        return true;
    }

    static Command commandNamed(const QString &name)
    {
        // Looks the name up by trying the values 0 to 199. A command numbered 200 or higher would
        // not be found, and an unknown name becomes -1, which is still handed to the manager.
        for (int value = 0; value < 200; ++value) {
            if (EnumNames::command(value) == name)
                return Command(value);
        }
        return Command(-1);
    }
};

// The raw text of a record of the channel store, read with the store closed by its owner.
QString storedText(const QString &key)
{
    // A second handle on the same store, opened with the same name and flag as elsewhere in these
    // tests. It closes when the function returns, so the next rig can open the store again.
    DataBase db;
    db.setDBName(QStringLiteral("channelDataBase"), true);
    QString text;
    db.getString(key, text);
    return text;
}

void addRoadColumns()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");
}

// Plays the row's script on a manager that follows c1 and compares its road; null (the
// failure recorded) when the road differs.
std::unique_ptr<Rig> playRow()
{
    // The QtTest functions are called directly because the QCOMPARE and QFAIL macros contain a
    // plain "return", which does not compile in a function that returns a pointer. Both calls
    // still record the failure for the current row.
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    auto rig = Rig::following();
    if (!rig->play(script)) {
        QTest::qFail("bad script", __FILE__, __LINE__);
        return nullptr;
    }
    if (!QTest::qCompare(rig->road, expected, "road", "expected", __FILE__, __LINE__))
        return nullptr;
    // Hands the live manager back, so that a test can go on to look at its state after the road
    // has matched.
    return rig;
}

} // namespace

// QtTest runs the private slots as tests, in the order declared. A slot ending in _data fills the
// rows for the test of the same name, and init() runs before every single row.
class tst_ChannelManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void storeRoundTrip();
    void userListReconciles_data();
    void userListReconciles();
    void commandRoads_data();
    void commandRoads();
    void postsAndPages_data();
    void postsAndPages();
    void controlMessages_data();
    void controlMessages();
    void postServicesReachTheStore();
    void serverResetEmptiesTheStore();
};

void tst_ChannelManager::initTestCase()
{
    // Payloads and answers travel inside QVariant, so their types are registered once before any
    // manager exists.
    registerCommandMetaTypes();
    registerConversationMetaTypes();
    registerEntityMetaTypes();
    registerMessageMetaTypes();
    registerControlMetaTypes();
    registerHandlerMetaTypes();
    // Must be set before a manager is made: own posts, own roles and the sender of outgoing
    // control messages are all judged against this name.
    Globals::setUserName(Me);
}

void tst_ChannelManager::init()
{
    // Rows use the same ids again and again. A p1 left over from an earlier row would count as
    // already stored, and its "answer added p1" would be missing. Removing a folder that is not
    // there does no harm.
    QDir(DataBase::dataFolder()).removeRecursively();
}

// The store keeps the ids as a compact JSON array in the order first stored, one record
// per channel with the user's mute; a run reads them back, and a channel whose record is
// gone is skipped while its id stays for the server's list to mend.
void tst_ChannelManager::storeRoundTrip()
{
    {
        // The inner block ends this rig, and with it the hold on the store, before storedText()
        // opens it below.
        Rig rig;
        // c2 goes in before c1, so the stored list can show that it keeps the order of arrival and
        // is not sorted.
        ChannelInfo first = channelRecord(QStringLiteral("c2"));
        first.setMuted(true);
        rig.manager.addChannelSLOT(first, false);
        rig.manager.addChannelSLOT(channelRecord(QStringLiteral("c1")), true);
        // The second c2 record has no mute. It must neither add the id again nor clear the stored
        // mute; both are checked below in the stored text.
        rig.manager.addChannelSLOT(channelRecord(QStringLiteral("c2")), false);
        // The flag in the second argument decides whether the channel is announced: c1 was added
        // with true, both c2 calls with false.
        QCOMPARE(rig.road.filter(QStringLiteral("channelAdded")), QStringList{QStringLiteral("channelAdded c1")});
    }
    QCOMPARE(storedText(QStringLiteral("channelIds")), QStringLiteral(R"(["c2","c1"])"));
    const QString record = storedText(QStringLiteral("c2"));
    // Indented JSON would begin with a line break after the brace and put a space after each
    // colon; the two conditions rule out both.
    QVERIFY(record.startsWith(QStringLiteral(R"({")")) && !record.contains(QStringLiteral("\": ")));
    QVERIFY(record.contains(QStringLiteral(R"("_Muted":true)")));
    {
        Rig rig;
        const QHash<QString, ChannelInfo> loaded = rig.manager.conversationChannelInfos();
        QCOMPARE(loaded.size(), 2);
        QVERIFY(loaded.value(QStringLiteral("c2")).muted());
        QVERIFY(!loaded.value(QStringLiteral("c1")).muted());
        // Loading from the store announces nothing and asks the server for nothing.
        QVERIFY(rig.road.isEmpty());
    }
    {
        DataBase db;
        db.setDBName(QStringLiteral("channelDataBase"), true);
        // Takes away the record of c2 but leaves its id in the list, which makes the two disagree
        // on purpose.
        QVERIFY(db.removeKey(QStringLiteral("c2")));
    }
    {
        Rig rig;
        QCOMPARE(rig.manager.conversationChannelInfos().keys(), QStringList{QStringLiteral("c1")});
    }
    QCOMPARE(storedText(QStringLiteral("channelIds")), QStringLiteral(R"(["c2","c1"])"));
}

// A "User List" reply is the server's word on which channels the user follows: stored
// channels it leaves out go without an announcement, new ones come in, common ones take
// the server's record and keep the user's mute; a reply without the list changes nothing.
void tst_ChannelManager::userListReconciles_data()
{
    QTest::addColumn<QJsonObject>("replyObject");
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<QString>("storedIds");
    QTest::addColumn<QStringList>("announced");

    const auto list = [](const QStringList &idsInList) {
        QJsonArray array;
        for (const QString &id : idsInList)
            array.append(channelRecord(id).toJson());
        // An entry that is not an object ends every list, the empty one included, so the rows also
        // check that such an entry is passed over.
        array.append(QStringLiteral("not a channel"));
        return QJsonObject{{QStringLiteral("Channels"), array}};
    };
    // c1 and c2 are followed before the reply. The list names c1 and c3, so c2 goes without a
    // "removed" line, c3 asks for its first page, and c1 causes no request because it is already
    // known.
    QTest::newRow("common kept, missing removed, new added")
            << list({QStringLiteral("c1"), QStringLiteral("c3")}) << QStringList{QStringLiteral("c1"), QStringLiteral("c3")}
            << R"(["c1","c3"])"
            << QStringList{QStringLiteral("start ChannelArchive c3 @"), QStringLiteral("userList [c1,c3]")};
    QTest::newRow("empty list removes every channel quietly")
            << list({}) << QStringList() << "[]" << QStringList{QStringLiteral("userList []")};
    // The object has no Channels key at all. This must differ from an empty list, which removes
    // everything; here not even the userList line may come.
    QTest::newRow("no list changes nothing")
            << QJsonObject{{QStringLiteral("Groups"), QJsonArray()}}
            << QStringList{QStringLiteral("c1"), QStringLiteral("c2")} << R"(["c1","c2"])" << QStringList();
}

void tst_ChannelManager::userListReconciles()
{
    QFETCH(QJsonObject, replyObject);
    QFETCH(QStringList, channels);
    QFETCH(QString, storedIds);
    QFETCH(QStringList, announced);
    {
        auto rig = Rig::following();
        rig->manager.addChannelSLOT(channelRecord(QStringLiteral("c2")), false);
        // Adding c2 has started its first page, which must be closed so that the page of c3 can
        // start at once.
        rig->play(QStringLiteral("ok ChannelArchive -"));
        rig->road.clear();

        // Called directly because reply() knows no UserList and would hand over an empty object.
        rig->manager.processReply(ApiProcedure::UserList, replyObject);

        QCOMPARE(rig->road, announced);
        QStringList live = rig->manager.conversationChannelInfos().keys();
        live.sort();
        QCOMPARE(live, channels);
        // The channels in the list were sent without a mute, so a muted c1 shows that the stored
        // setting was carried into the server's record.
        if (channels.contains(Known))
            QVERIFY(rig->manager.conversationChannelInfos().value(Known).muted());
    }
    // Read after the rig of the block above is gone, so this is what the next run would load.
    QCOMPARE(storedText(QStringLiteral("channelIds")), storedIds);
    if (channels.contains(Known))
        QVERIFY(storedText(Known).contains(QStringLiteral(R"("_Muted":true)")));
}

// Every channel command starts its procedure and gives the answers and signals the
// interface waits for; the server's outcomes close each road.
void tst_ChannelManager::commandRoads_data()
{
    addRoadColumns();

    // The first page is asked for before the channel is shown as joined, and the members are told
    // after that. The message to "me" tells the user's other devices; createdOnOtherDevice is the
    // same message seen from there.
    QTest::newRow("create: stored, joined, members told in order, owner last")
            << "do CMD_ChannelCreate create; ok CreateChannel c9"
            << QStringList{"start CreateChannel c9", "start ChannelArchive c9 @", "joined c9",
                           "xmpp to u1 from me CHANNEL_MEMBERSHIP_ADD c9 by me MEMBER",
                           "xmpp to u2 from me CHANNEL_MEMBERSHIP_ADD c9 by me MEMBER",
                           "xmpp to me from me CHANNEL_MEMBERSHIP_ADD c9 by me OWNER"};
    QTest::newRow("data") << "do CMD_ChannelData c1; ok ChannelData c1"
                          << QStringList{"start ChannelData c1", "data c1"};
    // No request appears: a channel that is already followed is just brought to the front.
    QTest::newRow("join a known channel selects it") << "do CMD_ChannelJoin c1" << QStringList{"select c1"};
    // JoinChannel answers with an empty object, so the c9 in the next request comes from what the
    // manager kept of the command. The channel is announced once its record has arrived, not when
    // joining succeeds.
    QTest::newRow("join a new channel")
            << "do CMD_ChannelJoin c9; ok JoinChannel; ok ChannelDataAndAdd c9"
            << QStringList{"start JoinChannel c9", "start ChannelDataAndAdd c9", "start ChannelArchive c9 @",
                           "joined c9"};
    QTest::newRow("leave: removed and the other devices told")
            << "do CMD_ChannelLeave c1; ok LeaveChannel"
            << QStringList{"start LeaveChannel c1", "removed c1",
                           "xmpp to me from me CHANNEL_MEMBERSHIP_REMOVE c1 by me"};
    // The record is read again after the change. As c1 is already followed, its arrival shows as
    // "data" and not as "joined".
    QTest::newRow("add member")
            << "do CMD_ChannelAddMember addU1; ok ChannelAddMember; ok ChannelDataAndAdd c1"
            << QStringList{"start ChannelAddMember c1", "answer CMD_ChannelAddMember",
                           "xmpp to u1 from me CHANNEL_MEMBERSHIP_ADD c1 by me ADMIN", "start ChannelDataAndAdd c1",
                           "data c1"};
    QTest::newRow("remove member")
            << "do CMD_ChannelRemoveMember u1admin; ok ChannelRemoveMember"
            << QStringList{"start ChannelRemoveMember c1", "answer CMD_ChannelRemoveMember",
                           "xmpp to u1 from me CHANNEL_MEMBERSHIP_REMOVE c1 by me", "start ChannelDataAndAdd c1"};
    // The "by u1" is the member whose role changed. Unlike adding and removing, this does not make
    // the manager fetch the record again.
    QTest::newRow("change role")
            << "do CMD_ChannelChangeMemberRole u1admin; ok ChannelChangeRole"
            << QStringList{"start ChannelChangeRole c1", "answer CMD_ChannelChangeMemberRole",
                           "xmpp to u1 from me CHANNEL_MEMBERSHIP_CHANGE_ROLE c1 by u1"};
    // cond7 waits until the reply for cond1 is in, although both commands were given first. The
    // "condition" line comes with the reply, so the interface never shows a state the server has
    // not accepted yet.
    QTest::newRow("conditions go one at a time, each reported by its own reply")
            << "do CMD_ChannelMessageCondition cond1; do CMD_ChannelMessageCondition cond7;"
               "ok ChannelChangeMessageState; ok ChannelChangeMessageState"
            << QStringList{"start ChannelChangeMessageState c1 p1 DELETED", "condition c1 p1 2",
                           "start ChannelChangeMessageState c1 p2 NORMAL", "condition c1 p2 7"};
    // The failed cond1 gives no "condition" line and is not sent again; the failure itself is what
    // starts cond7.
    QTest::newRow("a failed condition is dropped, the next one goes")
            << "do CMD_ChannelMessageCondition cond1; do CMD_ChannelMessageCondition cond7;"
               "fail ChannelChangeMessageState 500; ok ChannelChangeMessageState"
            << QStringList{"start ChannelChangeMessageState c1 p1 DELETED",
                           "start ChannelChangeMessageState c1 p2 NORMAL", "condition c1 p2 7"};
    QTest::newRow("id check") << "do CMD_CheckChannelIdAvailability free1; ok CheckChannelIdAvailability"
                              << QStringList{"start CheckChannelIdAvailability free1",
                                             "answer CMD_CheckChannelIdAvailability"};
    QTest::newRow("members") << "do CMD_ChannelGetMembers members; ok ChannelGetMembers u1,u2"
                             << QStringList{"start ChannelGetMembers c1", "answer CMD_ChannelGetMembers"};
    QTest::newRow("delete channel") << "do CMD_ChannelDelete c1; ok ChannelDelete"
                                    << QStringList{"start ChannelDelete c1", "answer CMD_ChannelDelete", "removed c1"};
    // The order matters to the expected road: the post for the followers starts first, then the
    // editor's own copy, then the new record, and the answer to the window comes last.
    QTest::newRow("edit: the followers get the post, the editor's history takes it, the record is stored")
            << "do CMD_ChannelEdit edit; ok ChannelEdit"
            << QStringList{"start ChannelEdit c1", "start ChannelSendMessage c1 CHANNEL_CHANGE_METADATA \"channel edited.\"",
                           "messageAdded c1 CHANNEL_CHANGE_METADATA id:set", "data c1", "answer CMD_ChannelEdit"};
    // Code 365 selects this toast and 366 the one in the next row. In both cases no post goes out
    // and no "data" line follows.
    QTest::newRow("edit refused for an invalid link")
            << "do CMD_ChannelEdit edit; fail ChannelEdit 365"
            << QStringList{"start ChannelEdit c1", "answer toast _InvalidChannelLink"};
    QTest::newRow("edit refused for a link in use")
            << "do CMD_ChannelEdit edit; fail ChannelEdit 366"
            << QStringList{"start ChannelEdit c1", "answer toast _ChannelLinkAlreadyExist"};
    // p1 is stored first so that there is something to delete. The signal names the channel and
    // the post ids, although the server's reply to the deletion is empty.
    QTest::newRow("delete posts") << "pair p1; do CMD_DeleteChannelMessage removeP1; ok ChannelDeleteMessages"
                                  << QStringList{"answer added p1", "answer pair p1 state 0 replies ",
                                                 "start ChannelDeleteMessages c1", "answer CMD_DeleteChannelMessage",
                                                 "postsRemoved c1 p1"};
    QTest::newRow("preview a known channel selects it") << "do CMD_ChannelPreview c1" << QStringList{"select c1"};
    QTest::newRow("preview a new channel") << "do CMD_ChannelPreview c9; ok ChannelDataForPreview c9"
                                           << QStringList{"start ChannelDataForPreview c9", "answer CMD_ChannelPreview"};
    QTest::newRow("preview page") << "do CMD_ChannelPreviewMessages preview; ok ChannelArchiveForPreview p1@1000"
                                  << QStringList{"start ChannelArchiveForPreview c9",
                                                 "answer CMD_ChannelPreviewMessages"};
    // The server's record becomes the stored one, which the list and the open chat show.
    QTest::newRow("profile of a known channel: stored, then the server's, kept")
            << "do CMD_ChannelOpenProfile c1; ok ChannelOpenProfile c1"
            << QStringList{"profile c1", "start ChannelOpenProfile c1", "data c1", "profile c1"};
    // With nothing stored there is no early "profile" line, and no "data" line either, because
    // looking at a profile does not make the user follow the channel.
    QTest::newRow("profile of a new channel") << "do CMD_ChannelOpenProfile c9; ok ChannelOpenProfile c9"
                                              << QStringList{"start ChannelOpenProfile c9", "profile c9"};
    QTest::newRow("values in the range without a meaning do nothing")
            << "do CMD_ChannelLookupResult c1; do CMD_PostPoll c1; do CMD_ChannelMessageAdded c1" << QStringList();
    // Channel c1 is stored, so its name is at hand and no request is made.
    QTest::newRow("forward origin known: answered from the store")
            << "forward forwardFrom_c1" << QStringList{"answer forward f1 from name of c1"};
    QTest::newRow("forward origin unknown: asked of the server")
            << "forward forwardFrom_c9; ok ChannelDataAsForwardDetails c9"
            << QStringList{"start ChannelDataAsForwardDetails c9", "answer forward f1 from name of c9"};
    // The post is sent only after the server has given the poll its id. Its body is empty, which
    // shows as the empty quotes.
    QTest::newRow("a poll becomes a poll post")
            << "poll poll; ok PollCreate 77"
            << QStringList{"start PollCreate view=0 Which?", "start ChannelSendMessage c1 POLL \"\"",
                           "messageAdded c1 POLL id:set"};
    QTest::newRow("a poll of no type asks nothing") << "poll noPoll" << QStringList();
    QTest::newRow("a poll reply without an id sends nothing")
            << "poll poll; ok PollCreate -" << QStringList{"start PollCreate view=0 Which?"};
}

void tst_ChannelManager::commandRoads()
{
    // The returned rig is not needed; playRow() has already recorded any difference.
    playRow();
}

// Posts go out one at a time through the web API and are seen once accepted; history pages
// come first from the store (once per channel and run), then from the server, one request
// at a time, and a post that arrives twice is stored once.
void tst_ChannelManager::postsAndPages_data()
{
    addRoadColumns();

    // m1 goes out and m2 waits. The third step repeats m1, which is still under way, and is
    // dropped, so two successes are enough to empty the queue. State 3 is the seen state, set when
    // the server accepts the post.
    QTest::newRow("posts one at a time; accepted means seen")
            << "send mine1; send mine2; send mine1; ok ChannelSendMessage; ok ChannelSendMessage"
            << QStringList{"start ChannelSendMessage c1 TEXT \"body of m1\"", "answer state c1 m1 3",
                           "start ChannelSendMessage c1 TEXT \"body of m2\"", "answer state c1 m2 3"};
    QTest::newRow("a post of an unknown channel is neither sent nor stored")
            << "send unknownChannelPost; pair unknownChannelPost" << QStringList();
    // m1 gets state 3 because the user wrote it; the others start at 0. The last step stores p1
    // again and must add no line.
    QTest::newRow("own posts are stored seen, a reply carries its quote, a known post is not stored again")
            << "pair p1; pair mine1; pair p3; pair p1"
            << QStringList{"answer added p1", "answer pair p1 state 0 replies ", "answer added m1",
                           "answer pair m1 state 3 replies ", "answer added p3", "answer pair p3 state 0 replies p1"};
    // The store answers at once with [p2,p1], and the same request then goes to the server. Its
    // reply holds p5 and p2: p5 is new and gives an "added" line, p2 is known and does not, yet
    // the page lists both.
    QTest::newRow("first page answered from the store, then from the server")
            << "pair p1; pair p2; do CMD_ChannelGetMessages newest; ok ChannelArchive p5@5000,p2@2000"
            << QStringList{"answer added p1", "answer pair p1 state 0 replies ", "answer added p2",
                           "answer pair p2 state 0 replies ", "answer page c1 @ db [p2,p1] more",
                           "start ChannelArchive c1 @", "answer added p5",
                           "answer page c1 @ archive [p5,p2] more"};
    // The waiting page goes on from the oldest post the first page showed.
    QTest::newRow("the same request is dropped, another waits its turn")
            << "do CMD_ChannelGetMessages newest; do CMD_ChannelGetMessages newest;"
               "do CMD_ChannelGetMessages beforeP3; ok ChannelArchive p5@5000; ok ChannelArchive -"
            << QStringList{"start ChannelArchive c1 @", "answer added p5", "answer page c1 @ archive [p5] more",
                           "start ChannelArchive c1 @p5", "answer page c1 @p3 archive [] end"};
    // The channel just followed asks for its newest page itself, and its window opens and asks
    // for the same: one page goes to the server and answers the window; a post that comes
    // after it shows live. Before, the window's request went out as a second page, the first
    // page's reply answered it, and the second reply, which held the new post, answered
    // nobody: the post was stored, the live copy then taken for a repetition, and the open
    // channel never showed it.
    QTest::newRow("a followed channel's first page is the window's, a later post shows")
            << "do CMD_ChannelJoin c9; ok JoinChannel; ok ChannelDataAndAdd c9; do CMD_ChannelGetMessages newestOfC9;"
               "ok ChannelArchive -; received postOfC9"
            << QStringList{"start JoinChannel c9", "start ChannelDataAndAdd c9", "start ChannelArchive c9 @",
                           "joined c9", "answer page c9 @ archive [] end", "answer added p7",
                           "answer pair p7 state 0 replies "};
    // Here the count differs, so the first, empty reply does not use up the window's request,
    // which goes out next. p7 comes in with that second page, so the live copy at the end is a
    // repetition and adds no line.
    QTest::newRow("a window's other request waits for the followed channel's page and gets its own reply")
            << "do CMD_ChannelJoin c9; ok JoinChannel; ok ChannelDataAndAdd c9; do CMD_ChannelGetMessages newest30OfC9;"
               "ok ChannelArchive -; ok ChannelArchive c9:p7@7000; received postOfC9"
            << QStringList{"start JoinChannel c9", "start ChannelDataAndAdd c9", "start ChannelArchive c9 @",
                           "joined c9", "answer page c9 @ archive [] end", "start ChannelArchive c9 @",
                           "answer added p7", "answer page c9 @ archive [p7] more"};
    // The failure must free the way for the waiting request. As the first page brought no posts,
    // that request goes out with its own starting point, p3.
    QTest::newRow("a failed page answers nothing and the next request runs")
            << "do CMD_ChannelGetMessages newest; do CMD_ChannelGetMessages beforeP3;"
               "fail ChannelArchive 500; ok ChannelArchive p1@1000"
            << QStringList{"start ChannelArchive c1 @", "start ChannelArchive c1 @p3", "answer added p1",
                           "answer page c1 @p3 archive [p1] more"};
}

void tst_ChannelManager::postsAndPages()
{
    playRow();
}

// Control messages from peers change a channel only when their sender may: removals are
// believed only from the remover and only once the server confirms them, roles and new
// channels are read from the server, and posts, post and channel edits come from the
// channel or its editors.
void tst_ChannelManager::controlMessages_data()
{
    addRoadColumns();
    // A third column next to the two of the road: whether c1 is still among the followed channels
    // at the end.
    QTest::addColumn<bool>("stillFollowed");

    // The control message itself is kept as a history entry under its id ctl-boss. The request
    // starts before that, and the reply is not played here.
    QTest::newRow("metadata from the owner: fetched, shown in the history")
            << "control metaByOwner"
            << QStringList{"start ChannelDataAndAdd c1", "answer added ctl-boss", "answer pair ctl-boss state 0 replies ",
                           "answer CMD_ChannelDataUpdate"}
            << true;
    QTest::newRow("metadata from a stranger is refused") << "control metaByStranger" << QStringList() << true;
    // The control message only makes the manager ask. The reply "c1:0:NONE" says not followed and
    // no role, and that is what removes the channel.
    QTest::newRow("removal confirmed by the server")
            << "control removedByAdmin; ok ChannelData c1:0:NONE"
            << QStringList{"start ChannelData c1", "removed c1"} << false;
    // Same message, but the reply falls back to followed and MEMBER, so the record is taken as an
    // ordinary update.
    QTest::newRow("removal the server denies leaves the channel")
            << "control removedByAdmin; ok ChannelData c1"
            << QStringList{"start ChannelData c1", "data c1"} << true;
    QTest::newRow("removal sent by someone else than the remover is refused")
            << "control removedForged" << QStringList() << true;
    // The user's own message is also checked with the server before the channel goes.
    QTest::newRow("left on another device")
            << "control leftOnOtherDevice; ok ChannelData c1:0:NONE"
            << QStringList{"start ChannelData c1", "removed c1"} << false;
    QTest::newRow("the user's removal of another member keeps the channel")
            << "control removedOtherMember" << QStringList() << true;
    // The last column is about c1, not about c9, so it is true in the rows that deal with another
    // channel.
    QTest::newRow("added by an admin: fetched and announced")
            << "control addedByAdmin; ok ChannelDataAndAdd c9"
            << QStringList{"start ChannelDataAndAdd c9", "start ChannelArchive c9 @", "channelAdded c9",
                           "answer CMD_ChannelAdded c9"}
            << true;
    // Anybody can name a channel: it comes in only when the server says the user follows it.
    QTest::newRow("added, but the server says the user does not follow")
            << "control addedByAdmin; ok ChannelDataAndAdd c9:0:NONE" << QStringList{"start ChannelDataAndAdd c9"}
            << true;
    QTest::newRow("metadata of an unknown channel the user does not follow")
            << "control metaOfUnknown; ok ChannelDataAndAdd c9:0:NONE"
            << QStringList{"start ChannelDataAndAdd c9", "answer CMD_ChannelDataUpdate"} << true;
    // The answer to the metadata message comes at once, before the server has said anything. The
    // channel is announced only after the reply, and without the CMD_ChannelAdded answer that the
    // membership row gets.
    QTest::newRow("metadata of an unknown channel the user follows")
            << "control metaOfUnknown; ok ChannelDataAndAdd c9"
            << QStringList{"start ChannelDataAndAdd c9", "answer CMD_ChannelDataUpdate", "start ChannelArchive c9 @",
                           "channelAdded c9"}
            << true;
    QTest::newRow("created on another device: fetched")
            << "control createdOnOtherDevice" << QStringList{"start ChannelDataAndAdd c9"} << true;
    // The role in the message is not used by itself; the manager asks for the record, and the
    // reply here says ADMIN.
    QTest::newRow("own role read again from the server")
            << "control myRoleChanged; ok ChannelDataAndAdd c1:1:ADMIN"
            << QStringList{"start ChannelDataAndAdd c1", "data c1"} << true;
    QTest::newRow("another member's role changes nothing") << "control otherRoleChanged" << QStringList() << true;
    // p1 has to be in the store first, because the edited line carries the whole post with its new
    // body.
    QTest::newRow("post edit by an admin")
            << "pair p1; control editByAdmin"
            << QStringList{"answer added p1", "answer pair p1 state 0 replies ", "answer edited p1 \"new text\""}
            << true;
    QTest::newRow("post edit by a stranger is refused")
            << "pair p1; control editByStranger"
            << QStringList{"answer added p1", "answer pair p1 state 0 replies "} << true;
    // The sender is the channel's own id. The next row sends the identical record from "eve" and
    // must leave p1 alone.
    QTest::newRow("posts removed by the channel")
            << "pair p1; control removeP1ByChannel"
            << QStringList{"answer added p1", "answer pair p1 state 0 replies ", "answer CMD_DeleteChannelMessage"}
            << true;
    QTest::newRow("posts removed by a stranger are refused")
            << "pair p1; control removeP1ByStranger"
            << QStringList{"answer added p1", "answer pair p1 state 0 replies "} << true;
    // A post received over the chat connection is the channel's only from its own address
    // (the service posting) or from one of its editors.
    QTest::newRow("post from the channel's address")
            << "received postByChannel" << QStringList{"answer added pc", "answer pair pc state 0 replies "} << true;
    // "adm" is allowed because channelRecord() lists that name among the admins of c1.
    QTest::newRow("post from an admin")
            << "received postByAdmin" << QStringList{"answer added pa", "answer pair pa state 0 replies "} << true;
    QTest::newRow("post from a stranger is refused") << "received postByStranger" << QStringList() << true;
}

void tst_ChannelManager::controlMessages()
{
    QFETCH(bool, stillFollowed);
    const auto rig = playRow();
    // A failed road returns no rig, and the failure is already recorded, so the checks below must
    // not touch it.
    if (!rig)
        return;
    QCOMPARE(rig->manager.conversationChannelInfos().contains(Known), stillFollowed);
    // Holds for the rows where a fresh server record without a mute has replaced the stored one,
    // as well as for those that changed nothing.
    if (stillFollowed)
        QVERIFY(rig->manager.conversationChannelInfos().value(Known).muted());
}

// The per-post services of the central manager land on the stored posts: likes, view
// counts and reading the channel (every post back to the first one seen); a chat window
// that is opened again asks the server for the newest page once more.
void tst_ChannelManager::postServicesReachTheStore()
{
    auto rig = Rig::following();
    // Reading the newest page and closing its request leaves no page under way, which the last
    // check of this test needs to see its own request start at once.
    QVERIFY(rig->play(QStringLiteral("pair p1; pair p2; do CMD_ChannelGetMessages newest; ok ChannelArchive -")));
    rig->manager.setLikeStatus(LikePair(Known, QStringLiteral("p1"), true));
    LVReply counts(Known);
    // The two numbers are likes and then views, as the checks for p2 below show.
    counts.addEntry(QStringLiteral("p2"), 4, 9);
    rig->manager.viewGetResults(counts);
    // One call for the channel must reach both posts, p1 as well as the newer p2.
    rig->manager.setMessageSeenStates(Known);

    // Reads a stored post back through the draft service: a draft that replies to a post makes the
    // manager look that post up and hand it out. When it finds none, an empty message comes back.
    const auto stored = [&rig](const QString &id) {
        DraftMessage draft;
        draft.setConversationId(Known);
        draft.setDraftReplyMessageId(id);
        Message found;
        return rig->manager.setDraftMessage(draft, &found) ? found : Message();
    };
    QVERIFY(stored(QStringLiteral("p1")).liked());
    QCOMPARE(stored(QStringLiteral("p2")).likes(), 4);
    QCOMPARE(stored(QStringLiteral("p2")).views(), 9);
    QCOMPARE(stored(QStringLiteral("p1")).state(), int(MessageState::Seen));
    QCOMPARE(stored(QStringLiteral("p2")).state(), int(MessageState::Seen));
    QVERIFY(stored(QStringLiteral("p404")).isEmpty());

    rig->road.clear();
    Conversation window;
    window.setId(Known);
    window.setType(ConversationType::Channel);
    // c1 was asked for once already, yet opening the window again must ask the server anew. The
    // same call for c404, which is not followed, must start nothing.
    rig->manager.analyzeChatWindowReset(window);
    window.setId(QStringLiteral("c404"));
    rig->manager.analyzeChatWindowReset(window);
    QCOMPARE(rig->road, QStringList{QStringLiteral("start ChannelArchive c1 @")});
}

// The server-ordered reset takes every channel and the store's folder, and reports its part
// done before it returns; a channel that arrives afterwards is stored again.
void tst_ChannelManager::serverResetEmptiesTheStore()
{
    // The path is taken before the reset, to look at the folder both while it should exist and
    // after it should be gone.
    const QString folder = DataBase::databasePath(QStringLiteral("channelDataBase"), true);
    {
        auto rig = Rig::following();
        QVERIFY(QDir(folder).exists());
        // The spy must be in place before knockStart(). No event loop runs between the call and
        // the count, so one signal means that the manager reported within the call.
        QSignalSpy finished(&rig->manager, &AbstractManager::knockFinished);
        rig->manager.knockStart();
        QCOMPARE(finished.count(), 1);
        QVERIFY(rig->manager.conversationChannelInfos().isEmpty());
        QVERIFY(!QDir(folder).exists());
        // The folder is gone at this point, so storing c5 has to create it again through the same
        // manager.
        rig->manager.addChannelSLOT(channelRecord(QStringLiteral("c5")), false);
    }
    // Holds c5 alone: the id of c1 did not survive the reset in memory to be written back with the
    // new list.
    QCOMPARE(storedText(QStringLiteral("channelIds")), QStringLiteral(R"(["c5"])"));
}

// Supplies main() with a QCoreApplication and no user interface. The moc file is included below
// because the test class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_ChannelManager)
#include "tst_channelmanager.moc"
