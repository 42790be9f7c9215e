/*
 * Drives a ChannelApiHandler by text scripts and writes down what it does as lines of text in
 * road. play cuts a script into steps, and step calls the handler or feeds it a made-up outcome
 * through reply. What the handler emits comes back through the connections made in the constructor
 * and is appended to road by startLine, answerLine or a small lambda. Requests are also kept raw
 * in procedures and inputs, so a test can look at values that the text line leaves out.
 */
#include "ChannelRoad.h"

#include "model/control/EditMessage.h"
#include "model/conversation/MessageReply.h"
#include "model/entity/ChannelIdAvailability.h"
#include "model/entity/ChannelMembersReply.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "support/EnumNames.h"
#include "webapi/ApiResultCode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

// Script steps (a "-" stands for an empty text):
//   join c | leave c | data c | dataAdd c | dataPreview c | check c | deleteChannel c |
//   profile c                                  the operation of that name for channel c
//   create c name u1,u2                        a new channel with those first members
//   addMembers c u1:3,u2:2                     members with their roles
//   removeMember c u | role c u 2              remove a member / give a member a role
//   members c type offset count                one page of the member list
//   editChannel c name link                    the channel's editable data
//   forward c f1 3                             forward details of post f1 from c, group type 3
//   post c m1 | editPost c m1 text time | badEdit c m1 | deletePosts c a,b
//   history c anchor [count] | next | offset c 100 | previewPage c anchor [count] | clearTops
//   ok P [arg]                                 a reply of procedure P, by name (see `reply`)
//   fail P code                                a failure of procedure P
//
// Road lines: "start P c ..." (see `startLine`), "answer <kind> ..." for command
// responses, and one line per handler signal (see `connectSignals`).

namespace {

const QString Dash = QStringLiteral("-");

QString orEmpty(const QString &text)
{
    return text == Dash ? QString() : text;
}

QStringList list(const QString &text)
{
    // Both "-" and a missing argument give an empty list, and stray commas add no empty names:
    // "a,,b" gives a and b.
    return orEmpty(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Keeps the order in which the handler delivered the posts, so a change of order shows up in the
// road; no posts print as "[]".
QString ids(const QList<Message> &posts)
{
    QStringList out;
    for (const Message &post : posts)
        out << post.messageId();
    return QLatin1Char('[') + out.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString stringInput(const QHash<QString, QJsonValue> &inputs, const char *key)
{
    // A missing key and a value that is not a JSON string both come out as empty text, because
    // toString does not convert numbers. An input therefore shows in a road line only if the
    // handler passed it as a string.
    return inputs.value(QLatin1String(key)).toString();
}

} // namespace

ChannelRoad::ChannelRoad()
{
    // The connections must exist before the first step, or the lines of that step would be lost.
    // They are made just once, since a second call would record every signal twice.
    connectSignals();
}

// Runs the steps in order and stops at the first unknown verb with a warning and false. Steps
// before it have already acted on the handler, and their lines remain in road.
bool ChannelRoad::play(const QString &script)
{
    const QStringList steps = script.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &rawStep : steps) {
        // Repeated spaces count as one, so the space after a semicolon does no harm. It also means
        // that no argument can contain a space.
        QStringList words = rawStep.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.value(0);
        words.removeFirst();
        if (!step(verb, words)) {
            qWarning("unknown step: %s", qPrintable(rawStep));
            return false;
        }
    }
    return true;
}

// Carries out one step and returns false only for a verb it does not know. Missing arguments do
// not fail: args.value yields an empty text, which becomes 0 where a number is read.
bool ChannelRoad::step(const QString &verb, const QStringList &args)
{
    using Single = void (ChannelApiHandler::*)(const QString &);
    // These operations differ only in which handler method gets the channel id, so a table of
    // member pointers replaces eight branches. A new operation of that shape needs just one more
    // entry.
    static const QHash<QString, Single> byChannel{
        {QStringLiteral("join"), &ChannelApiHandler::startJoinChannel},
        {QStringLiteral("leave"), &ChannelApiHandler::startLeaveChannel},
        {QStringLiteral("data"), &ChannelApiHandler::startChannelData},
        {QStringLiteral("dataAdd"), &ChannelApiHandler::startChannelDataAndAdd},
        {QStringLiteral("dataPreview"), &ChannelApiHandler::startChannelDataForPreview},
        {QStringLiteral("check"), &ChannelApiHandler::startCheckChannelIdAvailability},
        {QStringLiteral("deleteChannel"), &ChannelApiHandler::startDeleteChannel},
        {QStringLiteral("profile"), &ChannelApiHandler::startOpenProfile},
    };
    // Read up front because most verbs begin with a channel; "next", "clearTops", "ok" and "fail"
    // do not use it.
    const QString channel = orEmpty(args.value(0));
    if (byChannel.contains(verb)) {
        (handler.*byChannel.value(verb))(channel);
    } else if (verb == QLatin1String("create")) {
        ChannelCreateRequest request;
        ChannelInfo info;
        info.setChannelID(channel);
        info.setName(orEmpty(args.value(1)));
        request.setInfo(info);
        // First members are plain names here, unlike addMembers, whose entries carry roles.
        request.setMembers(list(args.value(2)));
        handler.startCreateChannel(request);
    } else if (verb == QLatin1String("addMembers")) {
        ChannelMemberAdd cma;
        cma.setChannelID(channel);
        QList<ChannelMemberRole> members;
        for (const QString &entry : list(args.value(1))) {
            ChannelMemberRole member;
            member.setUsername(entry.section(QLatin1Char(':'), 0, 0));
            // For "u1:3" the name is u1 and the role 3; an entry without a colon gets role 0. The
            // number is cast to the enum without a range check, so scripts should use values that
            // MemberRole has.
            member.setRole(MemberRole::Type(entry.section(QLatin1Char(':'), 1).toInt()));
            members << member;
        }
        cma.setMembers(members);
        handler.startAddMembers(cma);
    } else if (verb == QLatin1String("removeMember") || verb == QLatin1String("role")) {
        ChannelMemberRole cmr;
        cmr.setChannelID(channel);
        cmr.setUsername(orEmpty(args.value(1)));
        // The role word is optional for both verbs and falls back to 3, so "removeMember c u"
        // sends role 3 along with the name.
        cmr.setRole(MemberRole::Type(args.value(2, QStringLiteral("3")).toInt()));
        if (verb == QLatin1String("role"))
            handler.startChangeMemberRole(cmr);
        else
            handler.startRemoveMember(cmr);
    } else if (verb == QLatin1String("members")) {
        ChannelMembersRequest request;
        request.setChannelID(channel);
        // The order in the script is type, offset, count, so "members c 1 0 20" asks for 20
        // members of type 1 from offset 0.
        request.setMemberType(args.value(1).toInt());
        request.setOffset(args.value(2).toInt());
        request.setCount(args.value(3).toInt());
        handler.startChannelGetMembers(request);
    } else if (verb == QLatin1String("editChannel")) {
        ChannelInfo info;
        info.setChannelID(channel);
        info.setName(orEmpty(args.value(1)));
        info.setLink(orEmpty(args.value(2)));
        handler.startEditChannel(info);
    } else if (verb == QLatin1String("forward")) {
        MessageForwardInfo mfi;
        mfi.setChatId(QStringLiteral("chat"));
        // The forwarding message and the post it came from get different ids, "local-f1" and "f1",
        // so a mix-up of the two would be visible in the forwardDetail line.
        mfi.setMessageId(QStringLiteral("local-") + args.value(1));
        mfi.setForwardUserId(channel);
        mfi.setForwardMessageId(args.value(1));
        mfi.setForwardGroupType(args.value(2).toInt());
        handler.requestForwardDetails(mfi);
    } else if (verb == QLatin1String("post")) {
        Message post;
        // The post is built from the same JSON that archive replies use, with a fixed time of
        // 1000, so it goes through the normal parsing instead of being set field by field.
        post.fromJson(postJson(channel, args.value(1), 1000));
        handler.startSendMessage(post);
    } else if (verb == QLatin1String("editPost") || verb == QLatin1String("badEdit")) {
        Message post;
        post.setMajorType(MessageMajorType::ChannelChat);
        // badEdit differs from editPost in the minor type alone: it is a plain text message that
        // still carries an edit body, for the case where the handler gets the wrong kind of
        // message.
        post.setMinorType(verb == QLatin1String("editPost") ? MessageMinorType::EditMessage
                                                             : MessageMinorType::Text);
        post.setFrom(channel);
        // The script order is id, text, time, while EditMessage takes text, time, id. "badEdit c
        // m1" leaves text and time out, which gives an empty text and time 0.
        post.setJsonObject(EditMessage(orEmpty(args.value(2)), args.value(3).toLongLong(), args.value(1)).toJson());
        handler.startEditMessage(post);
    } else if (verb == QLatin1String("deletePosts")) {
        ChannelBulkMessageRemovedMessage cbmr;
        cbmr.setChannelId(channel);
        for (const QString &id : list(args.value(1)))
            cbmr.addMessageId(id);
        handler.startDeleteMessages(cbmr);
    } else if (verb == QLatin1String("history")) {
        // The count is optional and defaults to 20; "-" as the anchor passes an empty message id.
        handler.startChannelArchive(channel, orEmpty(args.value(1)), args.value(2, QStringLiteral("20")).toInt());
    } else if (verb == QLatin1String("next")) {
        // The only verb that writes to road itself, because its outcome is a return value and not
        // a signal. The line is added after the call returns, so a start line emitted during the
        // call stands before "next true".
        road << (handler.startNextChannelArchive() ? QStringLiteral("next true") : QStringLiteral("next false"));
    } else if (verb == QLatin1String("offset")) {
        handler.startChannelArchiveAtOffset(channel, args.value(1).toInt());
    } else if (verb == QLatin1String("previewPage")) {
        // Uses the same optional anchor and default count of 20 as "history", but packs them into
        // a MessageRequest.
        handler.startChannelPreviewMessages(
                MessageRequest(channel, orEmpty(args.value(1)), args.value(2, QStringLiteral("20")).toInt(), 3));
    } else if (verb == QLatin1String("clearTops")) {
        handler.clearArchiveReplacements();
    } else if (verb == QLatin1String("ok")) {
        const auto procedure = EnumNames::procedureNamed(args.value(0));
        // The request machinery reports the outcome before the reply.
        handler.result(procedure, ApiResultCode::Success);
        // Without a reply argument, reply receives an empty text and picks the empty form for that
        // procedure.
        handler.processReply(procedure, reply(procedure, args.value(1)));
    } else if (verb == QLatin1String("fail")) {
        // A failure consists of the result code alone; no reply is processed after it.
        handler.result(EnumNames::procedureNamed(args.value(0)), args.value(1).toInt());
    } else {
        return false;
    }
    return true;
}

QJsonObject ChannelRoad::postJson(const QString &channelId, const QString &id, qint64 time)
{
    // Serves both outgoing posts and the posts in archive replies, so the two have the same shape.
    // The body is derived from the id, which lets a test tell from the text which post it came
    // from.
    return QJsonObject{
        {QStringLiteral("MAJOR_TYPE"), QStringLiteral("CHANNEL_CHAT")},
        {QStringLiteral("MINOR_TYPE"), QStringLiteral("TEXT")},
        {QStringLiteral("CHANNEL_ID"), channelId},
        {QStringLiteral("MESSAGE_ID"), id},
        {QStringLiteral("MESSAGE_BODY"), QStringLiteral("body of ") + id},
        {QStringLiteral("SEND_TIME_IN_GMT"), double(time)},
    };
}

// Reply arguments: for channel records (19, 20, 21, 22, 85) the channel id, "-" for a
// reply that is not a channel record; for 27 the reply's "ChannelID"; for 34 the member
// names, "empty" for an empty list and "none" for a reply without "Members"; for 23 and
// 24 the posts as "m1@1000,m2@900" ("bad" is an element that is not a post).
QJsonObject ChannelRoad::reply(ApiProcedure::Type procedure, const QString &arg)
{
    // Builds only the fields that the tests vary; the answer depends on the procedure and the
    // script argument, never on the request that was sent.
    switch (procedure) {
    case ApiProcedure::ChannelData:
    case ApiProcedure::ChannelDataAndAdd:
    case ApiProcedure::ChannelDataAsForwardDetails:
    case ApiProcedure::ChannelDataForPreview:
    case ApiProcedure::ChannelOpenProfile:
        // Both "-" and a missing argument land here. The object has a name but no ChannelID, so it
        // is not an empty reply.
        if (orEmpty(arg).isEmpty())
            return QJsonObject{{QStringLiteral("Name"), QStringLiteral("no id")}};
        return QJsonObject{{QStringLiteral("ChannelID"), arg}, {QStringLiteral("Name"), QStringLiteral("name of ") + arg}};
    case ApiProcedure::CreateChannel:
        // The argument goes in unchanged, so "-" is not turned into an empty text here as it is
        // for channel records.
        return QJsonObject{{QStringLiteral("ChannelID"), arg}};
    case ApiProcedure::ChannelGetMembers: {
        // Here the key is absent altogether, while "empty" below yields "Members" with an empty
        // array; the two cases test different paths in the handler.
        if (arg == QLatin1String("none"))
            return QJsonObject();
        QJsonArray members;
        if (arg != QLatin1String("empty")) {
            for (const QString &name : list(arg))
                members.append(QJsonObject{{QStringLiteral("Username"), name}, {QStringLiteral("Role"), QStringLiteral("MEMBER")}});
        }
        return QJsonObject{{QStringLiteral("Members"), members}};
    }
    case ApiProcedure::ChannelArchive:
    case ApiProcedure::ChannelArchiveForPreview: {
        QJsonArray posts;
        for (const QString &entry : list(arg)) {
            // A bare number takes the place of the post object, so the handler meets an element of
            // the wrong type between good ones.
            if (entry == QLatin1String("bad"))
                posts.append(5);
            else
                posts.append(postJson(QStringLiteral("c?"), entry.section(QLatin1Char('@'), 0, 0),
                                      entry.section(QLatin1Char('@'), 1).toLongLong()));
        }
        // The count is sent as a string and includes bad elements: "m1@1000,bad" gives "2".
        return QJsonObject{{QStringLiteral("MessagesCount"), QString::number(posts.size())},
                           {QStringLiteral("Messages"), posts}};
    }
    default:
        // Other procedures get an empty object, which is enough where only the success matters.
        return QJsonObject();
    }
}

QString ChannelRoad::startLine(ApiProcedure::Type procedure, const QHash<QString, QJsonValue> &in)
{
    // Each line begins with the procedure's name and its ChannelID; the switch then adds the
    // inputs that matter for that procedure. A request without a ChannelID ends in a blank after
    // the name.
    QString line = QStringLiteral("start %1 %2").arg(EnumNames::procedure(procedure), stringInput(in, "ChannelID"));
    switch (procedure) {
    case ApiProcedure::ChannelArchive:
    case ApiProcedure::ChannelArchiveForPreview:
        // An offset takes precedence over an anchor: offset 100 prints "+100", anchor m7 prints
        // "@m7". With neither, a bare "@" marks a request without an anchor.
        if (!stringInput(in, "Offset").isEmpty())
            return line + QStringLiteral(" +") + stringInput(in, "Offset");
        return line + QStringLiteral(" @") + stringInput(in, "MessageID");
    case ApiProcedure::ChannelGetMembers:
        return line + QStringLiteral(" +") + stringInput(in, "Offset");
    case ApiProcedure::ChannelRemoveMember:
        return line + QLatin1Char(' ') + stringInput(in, "MemberUsername");
    case ApiProcedure::ChannelChangeRole:
        return line + QLatin1Char(' ') + stringInput(in, "MemberUsername") + QLatin1Char(' ')
                + stringInput(in, "MemberNewRole");
    case ApiProcedure::ChannelSendMessage:
        return line + QLatin1Char(' ') + stringInput(in, "MessageID");
    case ApiProcedure::ChannelEditMessage:
        return line + QLatin1Char(' ') + stringInput(in, "MessageID") + QLatin1Char(' ') + stringInput(in, "NewBody");
    case ApiProcedure::ChannelDeleteMessages:
        return line + QLatin1Char(' ') + stringInput(in, "MessagesID");
    case ApiProcedure::ChannelEdit:
        // Only the link is shown; the other edited fields can be read from inputs.
        return line + QLatin1Char(' ') + stringInput(in, "Link");
    default:
        return line;
    }
}

// Unpacks the payload by the type that belongs to the command. QVariant returns a
// default-constructed value if the type does not match, so a wrong payload shows as empty fields
// instead of an error.
QString ChannelRoad::answerLine(Command command, const QVariant &var)
{
    const QString head = QStringLiteral("answer ");
    switch (command) {
    case CMD_CheckChannelIdAvailability: {
        const auto answer = var.value<ChannelIdAvailability>();
        return head + QStringLiteral("idCheck ") + answer.channelId()
                + (answer.available() ? QStringLiteral(" free") : QStringLiteral(" taken"));
    }
    case CMD_ChannelGetMembers: {
        const auto page = var.value<ChannelMembersReply>();
        QStringList names;
        for (const ChannelMemberProfile &member : page.members())
            names << member.username();
        // Prints the request echoed in the reply before the names, for example "members c +0 n20
        // [a,b]", so a page matched to the wrong request can be seen.
        return head + QStringLiteral("members %1 +%2 n%3 [%4]")
                              .arg(page.request().channelID())
                              .arg(page.request().offset())
                              .arg(page.request().count())
                              .arg(names.join(QLatin1Char(',')));
    }
    case CMD_ChannelAddMember: {
        const auto cma = var.value<ChannelMemberAdd>();
        QStringList names;
        for (const ChannelMemberRole &member : cma.members())
            names << member.username();
        return head + QStringLiteral("added ") + cma.channelID() + QLatin1Char(' ') + names.join(QLatin1Char(','));
    }
    case CMD_ChannelRemoveMember:
    case CMD_ChannelChangeMemberRole: {
        const auto cmr = var.value<ChannelMemberRole>();
        // Both commands carry the same payload type and differ only in the first word: user u with
        // role 3 in channel c reads "removed c/u/3".
        return head + (command == CMD_ChannelRemoveMember ? QStringLiteral("removed ") : QStringLiteral("role "))
                + QStringLiteral("%1/%2/%3").arg(cmr.channelID(), cmr.username()).arg(int(cmr.role()));
    }
    case CMD_ChannelPreviewMessages: {
        const auto page = var.value<MessageReply>();
        // The last word tells whether further pages exist, "more" or "end".
        return head + QStringLiteral("previewPage %1 @%2 %3 %4")
                              .arg(page.conversationId(), page.fromMessageId(), ids(page.messages()),
                                   page.moreMessagesExist() ? QStringLiteral("more") : QStringLiteral("end"));
    }
    case CMD_ChannelPreview:
        return head + QStringLiteral("preview ") + var.value<ChannelInfo>().channelID();
    case CMD_ToastMessage:
        return head + QStringLiteral("toast ") + var.toString();
    default:
        // For other commands just the name is printed, so their payload goes unnoticed unless a
        // case is added above.
        return head + EnumNames::command(command);
    }
}

// Turns each handler signal into one road line at the moment it is emitted, so the order of lines
// is the order of emission. Tests that compare whole roads depend on this order and on the exact
// wording.
void ChannelRoad::connectSignals()
{
    ChannelApiHandler *h = &handler;
    connect(h, &ApiStarterBase::start, this, [this](ApiProcedure::Type procedure, QHash<QString, QJsonValue> in) {
        // The same index in procedures and inputs refers to the same request. road also holds
        // lines of other kinds, so its indexes do not match theirs.
        procedures << procedure;
        inputs << in;
        road << startLine(procedure, in);
    });
    connect(h, &ChannelApiHandler::commandResponse, this,
            [this](Command command, QVariant var) { road << answerLine(command, var); });
    connect(h, &ChannelApiHandler::addChannel, this, [this](ChannelInfo info, bool emitAdded) {
        // The flag is part of the line because adding a channel with or without an announcement
        // are different outcomes.
        road << QStringLiteral("addChannel ") + info.channelID()
                        + (emitAdded ? QStringLiteral(" announce") : QStringLiteral(" quiet"));
    });
    connect(h, &ChannelApiHandler::channelLeft, this, [this](QString id) { road << QStringLiteral("left ") + id; });
    connect(h, &ChannelApiHandler::channelJoined, this,
            [this](ChannelInfo info) { road << QStringLiteral("joined ") + info.channelID(); });
    connect(h, &ChannelApiHandler::channelData, this,
            [this](ChannelInfo info) { road << QStringLiteral("data ") + info.channelID(); });
    // The signal has two overloads, one for a new channel and one for added members. qOverload
    // picks one, and each has its own word in the road, tellCreated or tellAdded.
    connect(h, qOverload<ChannelCreateRequest>(&ChannelApiHandler::sendChannelMembershipAddedMessages), this,
            [this](ChannelCreateRequest req) {
                road << QStringLiteral("tellCreated %1 %2").arg(req.info().channelID(), req.members().join(QLatin1Char(',')));
            });
    connect(h, qOverload<ChannelMemberAdd>(&ChannelApiHandler::sendChannelMembershipAddedMessages), this,
            [this](ChannelMemberAdd cma) {
                // Roles are left out of this line; only the names are listed.
                QStringList names;
                for (const ChannelMemberRole &member : cma.members())
                    names << member.username();
                road << QStringLiteral("tellAdded %1 %2").arg(cma.channelID(), names.join(QLatin1Char(',')));
            });
    connect(h, &ChannelApiHandler::sendChannelMembershipRemovedMessage, this,
            [this](QString channelId, QString user) { road << QStringLiteral("tellRemoved %1 %2").arg(channelId, user); });
    connect(h, &ChannelApiHandler::sendChannelChangeMetadataMessage, this,
            [this](QString channelId) { road << QStringLiteral("tellChanged ") + channelId; });
    connect(h, &ChannelApiHandler::apiArchiveReceived, this, [this](ArchiveCall call, QList<Message> posts) {
        // Shows the call the page belongs to as well as its posts, so a page delivered for the
        // wrong channel or anchor stands out.
        road << QStringLiteral("page %1 @%2 %3").arg(call.chatId(), call.messageId(), ids(posts));
    });
    connect(h, &ChannelApiHandler::apiArchiveFailed, this, [this]() { road << QStringLiteral("pageFailed"); });
    connect(h, &ChannelApiHandler::respondForwardDetailToUI, this, [this](MessageForwardInfo mfi, ChannelInfo info) {
        // Prints the id of the original post, f1 for "forward c f1 3", and not the local message
        // id.
        road << QStringLiteral("forwardDetail %1 %2").arg(mfi.forwardMessageId(), info.channelID());
    });
    // Includes the send time, so a time altered on the way through the handler would show against
    // the 1000 that "post" starts with.
    connect(h, &ChannelApiHandler::messageSent, this,
            [this](Message msg) { road << QStringLiteral("sent %1 %2").arg(msg.messageId()).arg(msg.sendTimeInGmt()); });
    connect(h, &ChannelApiHandler::channelDeleted, this, [this](QString id) { road << QStringLiteral("deleted ") + id; });
    connect(h, &ChannelApiHandler::bulkMessageRemoved, this, [this](ChannelBulkMessageRemovedMessage cbmr) {
        QStringList removed = cbmr.messageIds();
        // Sorted so that the line does not depend on the order in which the ids are held.
        removed.sort();
        road << QStringLiteral("postsRemoved %1 %2").arg(cbmr.channelId(), removed.join(QLatin1Char(',')));
    });
    connect(h, &ChannelApiHandler::messageEdited, this, [this](ChannelEditMessage cem) {
        // Shows the id of the edited post, its new text and the update time, in the order the
        // editPost step takes them.
        road << QStringLiteral("postEdited %1 %2 %3 %4")
                        .arg(cem.channelId(), cem.originalMessageId(), cem.messageContent())
                        .arg(cem.updateTimestamp());
    });
    // What the member's device reads: addressee, sender, kind and the body's keys.
    connect(h, &ChannelApiHandler::sendXmppMessage, this, [this](Message msg) {
        // The keys are read from the JSON body and not from message fields; a key that is missing
        // or not a string prints as nothing.
        const QJsonObject body = msg.jsonObject();
        // The role part reads new before old: a change from 3 to 2 ends in "2<-3" if both are sent
        // as strings. The suffix "no-id" appears only when the message has no id, so a missing id
        // cannot pass unseen.
        road << QStringLiteral("xmpp to %1 from %2 %3 %4 %5 %6<-%7")
                        .arg(msg.from(), msg.userId(), msg.minorTypeName(),
                             body.value(QStringLiteral("CHANNEL_ID")).toString(),
                             body.value(QStringLiteral("SECONDARY_USER_ID")).toString(),
                             body.value(QStringLiteral("NEW_ROLE")).toString(),
                             body.value(QStringLiteral("OLD_ROLE")).toString())
                + (msg.messageId().isEmpty() ? QStringLiteral(" no-id") : QString());
    });
    // Answers the "profile" step; it uses the same word as the verb but appears only when the
    // handler emits openProfile.
    connect(h, &ChannelApiHandler::openProfile, this,
            [this](ChannelInfo info) { road << QStringLiteral("profile ") + info.channelID(); });
}
