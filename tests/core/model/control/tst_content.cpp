/*
 * Qt Test cases that pin how a Message is filled from content records and read back into them, and
 * how it is split, forwarded, edited and queried. The larger tests are table-driven: a data
 * function builds rows, and the function of the same name without the suffix fetches the columns
 * and runs once for each row. The content table stores closures, so one test body serves record
 * types whose setContent overloads differ. Expected values rely on process-wide state, the own
 * user name and the bot domain, which is set once before the first row is built.
 */
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ChannelControlMessages.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/control/DraftMessage.h"
#include "model/control/EditMessage.h"
#include "model/control/GroupControlMessages.h"
#include "model/control/MessageBreaker.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/control/SeenMessage.h"
#include "model/control/SelfSeenMessage.h"
#include "model/control/UpdateConvPinStatusMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/MemberRole.h"
#include "model/message/BotAddress.h"
#include "model/message/Message.h"
#include "model/message/CallMessage.h"
#include "model/message/FileMessage.h"
#include "model/message/LocationMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageForwardInfo.h"
#include "model/message/MessageStickerInfo.h"
#include "model/message/PollData.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"

#include <QtTest>

#include <functional>

namespace {

// Doubles as the global user name, so a row that expects "me" as user id checks that the filler
// replaced the "someone" which usedMessage() starts with.
const QString OwnName = QStringLiteral("me");

// What a filler left in the envelope, as one comparable text.
struct Envelope {
    // The rows fill this struct by position, so the field order matters: swapping two neighbours
    // of the same type would still compile and only change what is compared. This field is matched
    // against from(), which holds the chat address here.
    QString chatId;
    QString userId;
    int majorType;
    int minorType;
    QString idRule; // "empty", "new" or the id it kept
    QString body;
    // Zero in the rows of fillers that leave it unset; the three group rows expect
    // ConversationType::Group.
    int controlType;
};

// Builds the actual side of the envelope comparison. A generated id cannot be predicted, so the id
// is reduced to a rule: no id gives "empty", an id equal to oldId is shown as it is, and another
// one gives "new". A kept envelope thus reads "me|someone|…|old-id|caption|0".
QString describe(const Message &m, const QString &oldId)
{
    const QString id = m.messageId().isEmpty() ? QStringLiteral("empty")
                       : m.messageId() == oldId ? m.messageId()
                                                : QStringLiteral("new");
    // Each arg() call fills the lowest markers still open, so the call order must follow the
    // marker order. A value that itself held a marker such as %5 would disturb the later calls;
    // the texts used here hold none.
    return QStringLiteral("%1|%2|%3/%4|%5|%6|%7")
        .arg(m.from(), m.userId())
        .arg(m.majorType())
        .arg(m.minorType())
        .arg(id, m.messageBody())
        .arg(m.controlMessageConversationType());
}

// Builds the expected side. Its format string must stay identical to the one in the other
// overload, or every row fails. A row's single braced list selects this overload, since the other
// one needs two arguments.
QString describe(const Envelope &e)
{
    return QStringLiteral("%1|%2|%3/%4|%5|%6|%7")
        .arg(e.chatId, e.userId)
        .arg(e.majorType)
        .arg(e.minorType)
        .arg(e.idRule, e.body)
        .arg(e.controlType);
}

// A message with leftovers that only a filler which clears first removes.
Message usedMessage()
{
    // The major type, user, chat and body all differ from what a row writes, so a field the filler
    // did not touch shows up in the text as "someone", "old-chat" or "caption".
    Message m(MessageMajorType::SimpleChat, QStringLiteral("someone"), QStringLiteral("old-chat"),
              QStringLiteral("caption"));
    m.setMessageId(QStringLiteral("old-id"));
    // A key that belongs to no record. Whether it survives tells a filler that merges into the
    // payload from one that replaces it.
    m.insertJsonValue(QStringLiteral("LEFTOVER"), QStringLiteral("x"));
    return m;
}

using Filler = std::function<QJsonObject(Message &)>;
using Reader = std::function<QJsonObject(const Message &)>;

// Turns a record type into a reader with one common signature, so that different types fit in the
// same column. T needs a constructor from a Message and a toJson(); comparing the JSON means the
// records need no equality operator.
template <class T>
Reader readerOf()
{
    return [](const Message &m) { return T(m).toJson(); };
}

// The length counts QChars, the same unit as messageBody().size(), so a surrogate pair takes two
// places.
QString bodyOfLength(int length, QChar fill = QLatin1Char('x'))
{
    return QString(length, fill);
}

} // namespace

// addColumn and QFETCH need these types known to the meta type system. The macro specializes a Qt
// template, so it has to stand outside the anonymous namespace and before the first use. The two
// declarations do not clash because the signatures differ in the const of the Message parameter.
Q_DECLARE_METATYPE(Filler)
Q_DECLARE_METATYPE(Reader)

class tst_Content : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test pairs a data function with its test by name alone, so both have to be renamed
    // together; a test whose data function is not found runs without its rows.
    void fillerSetsTheEnvelopeAndReadsBack_data();
    void fillerSetsTheEnvelopeAndReadsBack();

    void splitterCutPoints_data();
    void splitterCutPoints();
    void splitterGivesEveryLaterPartItsOwnId();

    void prepareForward_data();
    void prepareForward();
    void forwardOfAForwardKeepsTheFirstOrigin();
    void prepareEdit();
    void deletedMessageChatId_data();
    void deletedMessageChatId();
    void timeSyncProbe();
    void payloadAccessors();
    void pollTravelsAsObjectOrText();
    void stickerBuilderReadsBack();
    void forwardInfoReadsOnlyForwards();
    void contentPartReadersTakeOnlyTheirMinorType();
};

void tst_Content::initTestCase()
{
    Globals::setUserName(OwnName);
    BotAddress::setBotDomain(QStringLiteral("bot.test"));
}

// Each row gives a closure that fills a message and returns the record's own JSON, a reader for
// the same record type, the expected envelope, and whether the foreign payload key survives. The
// closures capture by value because the records are locals of this function and are gone by the
// time the test body calls the closures.
void tst_Content::fillerSetsTheEnvelopeAndReadsBack_data()
{
    QTest::addColumn<Filler>("fill");
    QTest::addColumn<Reader>("read");
    // Kept as text rather than as a struct, so a failing comparison prints both envelopes in full.
    QTest::addColumn<QString>("envelope");
    QTest::addColumn<bool>("leftoverKept");

    const int C = MessageMajorType::ControlMessage;

    // The conversation id becomes the chat address and the own name replaces the old user id,
    // while the old message id and body are cleared.
    MessageDeletedMessage deleted;
    deleted.setConversationId(QStringLiteral("ali"));
    deleted.setConversationType(ConversationType::User);
    deleted.setMessageIds({QStringLiteral("m1"), QStringLiteral("m2")});
    deleted.setDeleteInReceiver(true);
    deleted.setDeleteTimestamp(12);
    QTest::newRow("deleted") << Filler([=](Message &m) { m.setContent(deleted); return deleted.toJson(); })
                             << readerOf<MessageDeletedMessage>()
                             << describe({"ali", OwnName, C, MessageMinorType::MessageDeleted, "empty", "", 0}) << false;

    // The address is the channel id; the ids of the removed posts travel only in the payload.
    ChannelBulkMessageRemovedMessage bulk;
    bulk.setChannelId(QStringLiteral("ch"));
    bulk.addMessageId(QStringLiteral("p1"));
    QTest::newRow("bulk") << Filler([=](Message &m) { m.setContent(bulk); return bulk.toJson(); })
                          << readerOf<ChannelBulkMessageRemovedMessage>()
                          << describe({"ch", OwnName, C, MessageMinorType::ChannelBulkMessageRemoved, "empty", "", 0})
                          << false;

    // Addressed to the own user, not to the conversation: "g1" appears only in the payload, and
    // the read-back comparison is what checks it.
    DraftMessage draft;
    draft.setConversationId(QStringLiteral("g1"));
    draft.setConversationType(ConversationType::Group);
    draft.setDraftMessage(QStringLiteral("half a thought"));
    draft.setUpdateTimestamp(1500);
    draft.setForce(true);
    QTest::newRow("draft") << Filler([=](Message &m) { m.setContent(draft); return draft.toJson(); })
                           << readerOf<DraftMessage>()
                           << describe({OwnName, OwnName, C, MessageMinorType::DraftMessage, "empty", "", 0}) << false;

    // Addressed to the own name like the draft, with the conversation "ali" left to the payload.
    UpdateConvPinStatusMessage pin;
    pin.setConversationId(QStringLiteral("ali"));
    pin.setConversationType(ConversationType::User);
    pin.setPinStatus(true);
    QTest::newRow("pin") << Filler([=](Message &m) { m.setContent(pin); return pin.toJson(); })
                         << readerOf<UpdateConvPinStatusMessage>()
                         << describe({OwnName, OwnName, C, MessageMinorType::UpdateConversationPinStatus, "empty", "", 0})
                         << false;

    // The affected member is passed to setContent separately and becomes the address, while the
    // secondary user, here the one who adds, becomes the user id. The channel id stays in the
    // payload. Unlike the rows above, this filler also gives the message a new id.
    ChannelMembershipAddMessage added;
    added.setChannelId(QStringLiteral("ch"));
    added.setSecondaryUserId(QStringLiteral("adder"));
    added.setUserRole(MemberRole::Visitor);
    QTest::newRow("channel add")
        << Filler([=](Message &m) { m.setContent(QStringLiteral("newbie"), added); return added.toJson(); })
        << readerOf<ChannelMembershipAddMessage>()
        << describe({"newbie", "adder", C, MessageMinorType::ChannelMembershipAdd, "new", "", 0}) << false;

    // Same split as for adding: "gone" is the address and "remover" the user id.
    ChannelMembershipRemoveMessage removed;
    removed.setChannelId(QStringLiteral("ch"));
    removed.setSecondaryUserId(QStringLiteral("remover"));
    QTest::newRow("channel remove")
        << Filler([=](Message &m) { m.setContent(QStringLiteral("gone"), removed); return removed.toJson(); })
        << readerOf<ChannelMembershipRemoveMessage>()
        << describe({"gone", "remover", C, MessageMinorType::ChannelMembershipRemove, "new", "", 0}) << false;

    // Here the secondary user is the member whose role changes. It becomes the address, and the
    // user id is the own name, so the field has another part than in the add and remove records.
    ChannelMembershipChangeRoleMessage role;
    role.setChannelId(QStringLiteral("ch"));
    role.setSecondaryUserId(QStringLiteral("member"));
    role.setNewRole(MemberRole::Admin);
    role.setOldRole(MemberRole::Member);
    QTest::newRow("channel role") << Filler([=](Message &m) { m.setContent(role); return role.toJson(); })
                                  << readerOf<ChannelMembershipChangeRoleMessage>()
                                  << describe({"member", OwnName, C, MessageMinorType::ChannelMembershipChangeRole,
                                               "new", "", 0})
                                  << false;

    // The channel itself is the address, and the secondary user "editor" becomes the user id.
    ChannelChangeMetadataMessage meta;
    meta.setChannelId(QStringLiteral("ch"));
    meta.setSecondaryUserId(QStringLiteral("editor"));
    QTest::newRow("channel meta") << Filler([=](Message &m) { m.setContent(meta); return meta.toJson(); })
                                  << readerOf<ChannelChangeMetadataMessage>()
                                  << describe({"ch", "editor", C, MessageMinorType::ChannelChangeMetadata, "new", "", 0})
                                  << false;

    // This filler adds its keys to the existing payload instead of replacing it, so the foreign
    // key survives. The read-back still matches because the reader's JSON does not include that
    // key.
    SeenMessage seen;
    seen.set(QStringLiteral("partner"), QStringLiteral("m2"), {QStringLiteral("m1"), QStringLiteral("m2")});
    QTest::newRow("seen: caption dropped, from and user name the partner")
        << Filler([=](Message &m) { m.setContent(seen); return seen.toJson(); }) << readerOf<SeenMessage>()
        << describe({"partner", OwnName, C, MessageMinorType::Seen, "new", "", 0}) << true;

    // Also merges into the payload. The id and body are cleared, but the user id stays "someone",
    // since this filler does not write it.
    SelfSeenMessage selfSeen;
    selfSeen.setConversationId(QStringLiteral("g1"));
    selfSeen.setConversationType(ConversationType::Group);
    selfSeen.setMsgTimestamp(44);
    QTest::newRow("self seen") << Filler([=](Message &m) { m.setContent(selfSeen); return selfSeen.toJson(); })
                               << readerOf<SelfSeenMessage>()
                               << describe({OwnName, "someone", C, MessageMinorType::SelfSeen, "empty", "", 0}) << true;

    // The mirror image of the read reports: the old payload goes, while the user id, message id
    // and body stay. Only the address changes, to the own name.
    ConversationMuteStatusUpdate mute;
    mute.setConversationId(QStringLiteral("ch"));
    mute.setConversationType(ConversationType::Channel);
    mute.setMuteStatus(true);
    mute.setUpdateTimestamp(8);
    QTest::newRow("mute: payload replaced, id and body kept")
        << Filler([=](Message &m) { m.setContent(mute); return mute.toJson(); })
        << readerOf<ConversationMuteStatusUpdate>()
        << describe({OwnName, "someone", C, MessageMinorType::UpdateConversationMuteStatus, "old-id", "caption", 0})
        << false;

    // The three group records share one envelope rule: the jid is the address, the control
    // conversation type is set to Group, and user id, message id and body stay. The secondary user
    // goes only into the payload.
    GroupLeaveMessage leave;
    leave.setJid(QStringLiteral("g1"));
    leave.setSecondaryUserId(QStringLiteral("u1"));
    QTest::newRow("group leave") << Filler([=](Message &m) { m.setContent(leave); return leave.toJson(); })
                                 << readerOf<GroupLeaveMessage>()
                                 << describe({"g1", "someone", C, MessageMinorType::GroupLeave, "old-id", "caption",
                                              ConversationType::Group})
                                 << false;
    // The secondary user is the own name here, yet the expected user id is still "someone", which
    // shows that the filler does not copy it into the envelope.
    GroupJoinByLinkMessage joined;
    joined.setJid(QStringLiteral("g1"));
    joined.setSecondaryUserId(OwnName);
    QTest::newRow("group join by link")
        << Filler([=](Message &m) { m.setContent(joined); return joined.toJson(); })
        << readerOf<GroupJoinByLinkMessage>()
        << describe({"g1", "someone", C, MessageMinorType::GroupJoinByLink, "old-id", "caption", ConversationType::Group})
        << false;
    GroupMetaDataChangedMessage groupMeta;
    groupMeta.setJid(QStringLiteral("g1"));
    groupMeta.setSecondaryUserId(OwnName);
    QTest::newRow("group meta") << Filler([=](Message &m) { m.setContent(groupMeta); return groupMeta.toJson(); })
                                << readerOf<GroupMetaDataChangedMessage>()
                                << describe({"g1", "someone", C, MessageMinorType::GroupChangeMetadata, "old-id",
                                             "caption", ConversationType::Group})
                                << false;
}

// Starts from a fresh used message for each row, so no row sees what another one wrote. The
// envelope is checked first, then the payload, and then the record read from the message before
// and after serialization.
void tst_Content::fillerSetsTheEnvelopeAndReadsBack()
{
    QFETCH(Filler, fill);
    QFETCH(Reader, read);
    QFETCH(QString, envelope);
    QFETCH(bool, leftoverKept);

    Message message = usedMessage();
    // The reference JSON comes from the record itself and not from the message, so an error in
    // writing cannot hide behind the same error in reading.
    const QJsonObject written = fill(message);
    QCOMPARE(describe(message, QStringLiteral("old-id")), envelope);
    QCOMPARE(message.jsonObject().contains(QStringLiteral("LEFTOVER")), leftoverKept);

    // The record comes back unchanged, also after the message crossed the wire.
    QCOMPARE(read(message), written);
    Message received;
    QVERIFY(received.fromJson(message.toJson()));
    QCOMPARE(read(received), written);
}

// The rows pin these rules: a rest of up to 4096 characters stays whole. A longer one is cut
// before the first white space at index 3072 to 3271, counted from the start of that part, or at
// 3272 if there is none. The white space is not dropped; it opens the next part.
void tst_Content::splitterCutPoints_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QList<int>>("lengths");

    // An empty body still gives one part, of length 0, not an empty list.
    QTest::newRow("empty body stays whole") << QString() << QList<int>{0};
    QTest::newRow("4096 stays whole") << bodyOfLength(4096) << QList<int>{4096};
    // One character over the limit, with the space on the first index of the window: 3072 + 1025 =
    // 4097.
    QString spaceAtStart = bodyOfLength(4097);
    spaceAtStart[3072] = QLatin1Char(' ');
    QTest::newRow("4097 with a space at 3072") << spaceAtStart << QList<int>{3072, 1025};
    // 10000 - 3272 leaves 6728, which is still over 4096, so a second cut follows; the remaining
    // 3456 fit. In the all-spaces row the first index of the window wins each time, leaving 6928
    // and then 3856.
    QTest::newRow("no white space: forced cuts at 3272") << bodyOfLength(10000) << QList<int>{3272, 3272, 3456};
    QTest::newRow("all spaces: cuts at 3072") << bodyOfLength(10000, QLatin1Char(' ')) << QList<int>{3072, 3072, 3856};
    // Index 3271 is the last one in the window. The part ends before the line feed, so it is 3271
    // long and the other 1729 characters follow.
    QString lastInWindow = bodyOfLength(5000);
    lastInWindow[3271] = QLatin1Char('\n');
    QTest::newRow("line feed at 3271") << lastInWindow << QList<int>{3271, 1729};
    QString pastWindow = bodyOfLength(5000);
    pastWindow[3272] = QLatin1Char(' ');
    QTest::newRow("space at 3272 is outside the window") << pastWindow << QList<int>{3272, 1728};
    // One index too early to count. If it were accepted, the first part would be 3071 long instead
    // of 3272.
    QString beforeWindow = bodyOfLength(5000);
    beforeWindow[3071] = QLatin1Char(' ');
    QTest::newRow("space at 3071 is before the window") << beforeWindow << QList<int>{3272, 1728};
    // U+00A0 and the U+3000 of the next row lie outside ASCII. A test for ASCII white space alone
    // would miss both and cut at 3272.
    QString noBreakSpace = bodyOfLength(5000);
    noBreakSpace[3100] = QChar(0x00A0);
    QTest::newRow("no-break space counts") << noBreakSpace << QList<int>{3100, 1900};
    QString ideographic = bodyOfLength(5000);
    ideographic[3200] = QChar(0x3000);
    QTest::newRow("ideographic space counts") << ideographic << QList<int>{3200, 1800};
    // The high half sits at 3271 and the low half at 3272, so a cut at 3272 would part them. The
    // cut moves back by one and the whole pair opens the second part.
    QString pairAtCut = bodyOfLength(5000);
    pairAtCut[3271] = QChar(0xD83D);
    pairAtCut[3272] = QChar(0xDE00);
    QTest::newRow("a surrogate pair at the forced cut stays whole") << pairAtCut << QList<int>{3271, 1729};
    // The pair fills 3270 and 3271, so the cut at 3272 already falls behind its low half and needs
    // no move.
    QString pairBeforeCut = bodyOfLength(5000);
    pairBeforeCut[3270] = QChar(0xD83D);
    pairBeforeCut[3271] = QChar(0xDE00);
    QTest::newRow("a surrogate pair before the cut is not moved") << pairBeforeCut << QList<int>{3272, 1728};
}

// The lengths prove where the cuts lie, and the joined text proves that no character was lost,
// trimmed or doubled at them; neither check is enough alone.
void tst_Content::splitterCutPoints()
{
    QFETCH(QString, body);
    QFETCH(QList<int>, lengths);

    Message message(MessageMajorType::GroupChat, OwnName, QStringLiteral("g1"), body);
    const QList<Message> parts = MessageBreaker::breakBigMessage(message);
    QList<int> partLengths;
    QString joined;
    for (const Message &part : parts) {
        partLengths.append(part.messageBody().size());
        joined += part.messageBody();
        QCOMPARE(part.from(), QStringLiteral("g1"));
        QCOMPARE(part.majorType(), int(MessageMajorType::GroupChat));
        // The parts share the send time of the whole message, so the time does not tell one part
        // from another.
        QCOMPARE(part.sendTimeInGmt(), message.sendTimeInGmt());
    }
    QCOMPARE(partLengths, lengths);
    QCOMPARE(joined, body);
}

// 12000 characters without white space give 3272 + 3272 + 3272 + 2184, so four parts. A message
// without an id must give parts without ids, which is why the first split comes before
// generateMessageId().
void tst_Content::splitterGivesEveryLaterPartItsOwnId()
{
    Message message(MessageMajorType::SimpleChat, OwnName, QStringLiteral("ali"), bodyOfLength(12000));
    const QList<Message> unnamed = MessageBreaker::breakBigMessage(message);
    QCOMPARE(unnamed.size(), 4);
    for (const Message &part : unnamed)
        QVERIFY(part.messageId().isEmpty());

    // Sets the id on the message as well as returning it; the first part of the second split has
    // to carry that same id.
    const QString id = message.generateMessageId();
    const QList<Message> parts = MessageBreaker::breakBigMessage(message);
    QCOMPARE(parts.first().messageId(), id);
    QSet<QString> ids;
    for (const Message &part : parts) {
        QVERIFY(!part.messageId().isEmpty());
        ids.insert(part.messageId());
    }
    // The set drops duplicates, so the sizes agree only if all the ids differ.
    QCOMPARE(ids.size(), parts.size());
}

// The first three columns describe the source message, the last three the expected outcome.
// forwardUserId is the origin named in the forward, which depends on the major type: the writer,
// the channel or the bot.
void tst_Content::prepareForward_data()
{
    QTest::addColumn<int>("majorType");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("chatId");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("forwardUserId");
    QTest::addColumn<QString>("forwardGroupType");

    QTest::newRow("one-to-one: the writer") << int(MessageMajorType::SimpleChat) << "ali" << "ali" << true << "ali"
                                            << "USER";
    QTest::newRow("group: the writer, as a user") << int(MessageMajorType::GroupChat) << "sara" << "g1" << true << "sara"
                                                  << "USER";
    // The origin is the channel id; the writer "admin" is not named.
    QTest::newRow("channel post: the channel") << int(MessageMajorType::ChannelChat) << "admin" << "ch1" << true << "ch1"
                                               << "CHANNEL";
    // A bot id without a domain gets the configured one, while the address in the next row already
    // has a domain and keeps it.
    QTest::newRow("bot: bare id completed") << int(MessageMajorType::Bot) << "b1" << "b1" << true << "b1@bot.test"
                                            << "BOT";
    QTest::newRow("bot: full address kept") << int(MessageMajorType::Bot) << "b1@elsewhere" << "b1" << true
                                            << "b1@elsewhere" << "BOT";
    // A major type that cannot be forwarded is refused before a group type is written, hence the
    // empty last column.
    QTest::newRow("channel reply refused") << int(MessageMajorType::ChannelChatReply) << "u" << "ch1" << false << ""
                                           << "";
    QTest::newRow("control message refused") << int(MessageMajorType::ControlMessage) << "u" << "u" << false << ""
                                             << "";
    // Refused for a missing origin id. The group type is already in the payload by then, so this
    // row and the next expect it in spite of the false result.
    QTest::newRow("no writer refused") << int(MessageMajorType::SimpleChat) << "" << "ali" << false << "" << "USER";
    QTest::newRow("channel without id refused") << int(MessageMajorType::ChannelChat) << "admin" << "" << false << ""
                                                << "CHANNEL";
}

// Gives the source reply links, a state, likes, an edit mark and a payload key of its own, then
// checks that the forward takes over the body and the origin but none of these.
void tst_Content::prepareForward()
{
    QFETCH(int, majorType);
    QFETCH(QString, userId);
    QFETCH(QString, chatId);
    QFETCH(bool, result);
    QFETCH(QString, forwardUserId);
    QFETCH(QString, forwardGroupType);

    Message source(majorType, userId, chatId, QStringLiteral("hello"));
    source.setMessageId(QStringLiteral("src-id"));
    source.setReplyOnMessageId(QStringLiteral("r1"));
    source.setReplyOnThreadId(QStringLiteral("t1"));
    source.setState(MessageState::Seen);
    source.setLikes(5);
    source.setLiked(true);
    source.setCondition(MessageCondition::Edited);
    source.insertJsonValue(QStringLiteral("SECONDARY_MESSAGE_ID"), QStringLiteral("x"));

    Message forward;
    QCOMPARE(forward.prepareForward(QStringLiteral("target"), MessageMajorType::GroupChat, source), result);
    // Checked before the early return because refused rows have an expected group type too.
    QCOMPARE(forward.jsonObject().value(QStringLiteral("FORWARD_GROUP_TYPE")).toString(), forwardGroupType);
    // For a refused forward, only the result and the group type are pinned.
    if (!result)
        return;
    QCOMPARE(forward.forwardUserId(), forwardUserId);
    QCOMPARE(forward.forwardMessageId(), QStringLiteral("src-id"));
    QVERIFY(forward.isForwarded());
    QCOMPARE(forward.from(), QStringLiteral("target"));
    QCOMPARE(forward.majorType(), int(MessageMajorType::GroupChat));
    QCOMPARE(forward.userId(), OwnName);
    QCOMPARE(forward.messageBody(), QStringLiteral("hello"));
    // The forward is a new message, so it must not reuse the source's id, which is kept as the
    // forward message id instead.
    QVERIFY(forward.messageId().isEmpty());
    QVERIFY(!forward.isReply());
    QVERIFY(forward.replyOnThreadId().isEmpty());
    QCOMPARE(forward.state(), 0);
    QCOMPARE(forward.likes(), 0);
    QVERIFY(!forward.liked());
    QCOMPARE(forward.condition(), int(MessageCondition::Normal));
    QVERIFY(!forward.jsonObject().contains(QStringLiteral("SECONDARY_MESSAGE_ID")));
    // Looks at the serialized form as well: the reply key has to be absent, not just empty.
    QVERIFY(!forward.toJson().contains(QStringLiteral("REPLY_ON_MESSAGE_ID")));
}

// Forwards a channel post to "ali" and then forwards that forward to "sara". The second one must
// still name "ch1" and "post-1" as its origin.
void tst_Content::forwardOfAForwardKeepsTheFirstOrigin()
{
    Message post(MessageMajorType::ChannelChat, QStringLiteral("admin"), QStringLiteral("ch1"), QStringLiteral("news"));
    post.setMessageId(QStringLiteral("post-1"));
    Message first;
    QVERIFY(first.prepareForward(QStringLiteral("ali"), MessageMajorType::SimpleChat, post));
    // Gives the first forward an id and a writer of its own, so that taking the origin from it
    // would show up as "fwd-1" and "ali".
    first.setMessageId(QStringLiteral("fwd-1"));
    first.setUserId(QStringLiteral("ali"));

    Message second;
    QVERIFY(second.prepareForward(QStringLiteral("sara"), MessageMajorType::SimpleChat, first));
    QCOMPARE(second.forwardUserId(), QStringLiteral("ch1"));
    QCOMPARE(second.forwardMessageId(), QStringLiteral("post-1"));
    QCOMPARE(second.forwardGroupType(), int(ConversationType::Channel));
}

// An edit is a control message with an empty body: the new text and the id of the edited message
// travel in its payload, and its own id stays empty.
void tst_Content::prepareEdit()
{
    Message source(MessageMajorType::SimpleChat, OwnName, QStringLiteral("ali"), QStringLiteral("helo"));
    source.setMessageId(QStringLiteral("m1"));
    source.setSendTimeInGmt(1000);

    Message edit;
    edit.prepareEdit(source, QStringLiteral("hello"));
    QVERIFY(edit.messageId().isEmpty());
    QVERIFY(edit.messageBody().isEmpty());
    QCOMPARE(edit.majorType(), int(MessageMajorType::ControlMessage));
    QCOMPARE(edit.minorType(), int(MessageMinorType::EditMessage));
    QCOMPARE(edit.from(), QStringLiteral("ali"));
    // The edit repeats the send time of the source; the moment of the edit is held apart in
    // updateTimestamp, which can only be checked for being set.
    QCOMPARE(edit.sendTimeInGmt(), 1000);

    const EditMessage record(edit);
    QCOMPARE(record.editedText(), QStringLiteral("hello"));
    QCOMPARE(record.secondaryMessageId(), QStringLiteral("m1"));
    QVERIFY(record.updateTimestamp() > 0);
    QVERIFY(!record.isEmpty());
}

// All rows use a notice whose from is "ali", so the expected "ali" can only come from the message
// and "sara" or "g1" only from the payload.
void tst_Content::deletedMessageChatId_data()
{
    QTest::addColumn<int>("minorType");
    QTest::addColumn<QString>("conversationType");
    QTest::addColumn<QString>("conversationId");
    QTest::addColumn<QString>("chatId");

    const int deleted = MessageMinorType::MessageDeleted;
    // The conversation id in the payload is the own name, which cannot name the partner's chat
    // here, so the message's from is used. In the next row the id is "sara", not the own name, and
    // is taken as it is.
    QTest::newRow("from the partner: the message's chat") << deleted << "USER" << OwnName << "ali";
    QTest::newRow("from an own device: the partner") << deleted << "USER" << "sara" << "sara";
    QTest::newRow("group: the group") << deleted << "GROUP" << "g1" << "g1";
    QTest::newRow("channel: none") << deleted << "CHANNEL" << "ch1" << "";
    QTest::newRow("another minor type: none") << int(MessageMinorType::EditMessage) << "USER" << "sara" << "";
}

void tst_Content::deletedMessageChatId()
{
    QFETCH(int, minorType);
    QFETCH(QString, conversationType);
    QFETCH(QString, conversationId);
    QFETCH(QString, chatId);

    Message notice;
    notice.setMajorType(MessageMajorType::ControlMessage);
    notice.setMinorType(minorType);
    notice.setFrom(QStringLiteral("ali"));
    // The payload is written by hand, so that a row can combine the deletion keys with a minor
    // type they do not belong to.
    notice.setJsonObject(QJsonObject{{"CONVERSATION_ID", conversationId},
                                     {"CONVERSATION_TYPE", conversationType},
                                     {"MESSAGE_IDS", "m1,"}});
    QCOMPARE(notice.getManagersChatIdForDeletedMessage(), chatId);
}

// A self seen record for the conversation with the own name counts as a time sync probe.
// Refreshing it replaces the old stamp, here 1, with the current time.
void tst_Content::timeSyncProbe()
{
    SelfSeenMessage probe;
    probe.setConversationId(OwnName);
    probe.setConversationType(ConversationType::User);
    probe.setMsgTimestamp(1);
    Message message;
    message.setContent(probe);
    QVERIFY(message.isTimeSyncMessage());
    // Taken before the refresh, so the new stamp cannot be smaller; the two may be equal when both
    // fall in the same millisecond.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(message.refreshTimeSyncStamp());
    QVERIFY(SelfSeenMessage(message).msgTimestamp() >= before);

    // A read report of another conversation is no probe and stays as it is.
    probe.setConversationId(QStringLiteral("ali"));
    Message report;
    report.setContent(probe);
    QVERIFY(!report.isTimeSyncMessage());
    QVERIFY(!report.refreshTimeSyncStamp());
    QCOMPARE(SelfSeenMessage(report).msgTimestamp(), 1);
}

// Checks accessors that depend on the message's type or on an optional payload key: botText()
// falls back to the body until a TEXT key is present.
void tst_Content::payloadAccessors()
{
    Message bot(MessageMajorType::Bot, QStringLiteral("b1"), QStringLiteral("b1"), QStringLiteral("body"));
    QCOMPARE(bot.botText(), QStringLiteral("body"));
    bot.insertJsonValue(QStringLiteral("TEXT"), QStringLiteral("shown"));
    QCOMPARE(bot.botText(), QStringLiteral("shown"));
    QVERIFY(!bot.hasKeyboardData());
    // Non-ASCII text, so the comparison also proves that the accessor returns UTF-8 bytes.
    bot.insertJsonValue(QStringLiteral("KEYBOARD_DATA"), QStringLiteral("کیبورد"));
    QCOMPARE(bot.keyboardData(), QStringLiteral("کیبورد").toUtf8());

    // The poll has a body, yet botText() must stay empty: the fallback to the body does not apply
    // to it.
    Message poll(MessageMajorType::ChannelChat, OwnName, QStringLiteral("ch"), QStringLiteral("question?"));
    poll.setMinorType(MessageMinorType::Poll);
    QVERIFY(poll.botText().isEmpty());

    Message botChange;
    botChange.setMinorType(MessageMinorType::BotChangeMetadata);
    QVERIFY(botChange.changedBotId().isEmpty());
    botChange.insertJsonValue(QStringLiteral("BOT_ID"), QStringLiteral("b7"));
    QCOMPARE(botChange.changedBotId(), QStringLiteral("b7"));
    // The key is still in the payload; the changed minor type alone makes the accessor return
    // nothing.
    botChange.setMinorType(MessageMinorType::Text);
    QVERIFY(botChange.changedBotId().isEmpty());
}

// POLL_DATA may hold the poll as indented JSON text, which is what the constructor writes, or as a
// JSON object. Both must read back to the same record.
void tst_Content::pollTravelsAsObjectOrText()
{
    PollData poll(QStringLiteral("radio"), QStringLiteral("Tea or coffee?"),
                  {QStringLiteral("Tea"), QStringLiteral("Coffee")});
    poll.setPollId(QStringLiteral("p9"));
    const Message built(MessageMajorType::ChannelChat, OwnName, QStringLiteral("ch"), poll);
    QCOMPARE(built.minorType(), int(MessageMinorType::Poll));
    QVERIFY(built.messageBody().isEmpty());
    QVERIFY(built.messageId().isEmpty());
    QVERIFY(built.messageUsername().isEmpty());
    QVERIFY(built.sendTimeInGmt() > 0);
    QCOMPARE(built.jsonObject().value(QStringLiteral("POLL_ID")).toString(), QStringLiteral("p9"));
    const QString text = built.jsonObject().value(QStringLiteral("POLL_DATA")).toString();
    // A line feed, four spaces and a quote are how QJsonDocument starts a member in its indented
    // format; compact JSON would fail here.
    QVERIFY(text.contains(QStringLiteral("\n    \"")));

    const QJsonObject expected = poll.toJson();
    QVERIFY(!PollData(built).isNone());
    QCOMPARE(PollData(built).toJson(), expected);

    Message asObject = built;
    asObject.insertJsonValue(QStringLiteral("POLL_DATA"), expected);
    QCOMPARE(PollData(asObject).toJson(), expected);

    // The JSON of a default PollData is the reference for unreadable input, so both truncated text
    // and a wrong minor type must give the same as no poll at all.
    const QJsonObject empty = PollData().toJson();
    Message broken = built;
    broken.insertJsonValue(QStringLiteral("POLL_DATA"), QStringLiteral("{\"PollID\":"));
    QCOMPARE(PollData(broken).toJson(), empty);
    Message notAPoll = built;
    notAPoll.setMinorType(MessageMinorType::Text);
    QCOMPARE(PollData(notAPoll).toJson(), empty);
}

// Building from a sticker also sets the own name, an id and a send time, so the message needs no
// further setters.
void tst_Content::stickerBuilderReadsBack()
{
    MessageStickerInfo sticker;
    sticker.setStickerId(QStringLiteral("7"));
    sticker.setStickerPackageId(QStringLiteral("pk"));
    sticker.setStickerVersion(QStringLiteral("2"));

    Message message;
    message.setContent(QStringLiteral("g1"), MessageMajorType::GroupChat, sticker);
    QCOMPARE(message.minorType(), int(MessageMinorType::Sticker));
    QCOMPARE(message.userId(), OwnName);
    QCOMPARE(message.from(), QStringLiteral("g1"));
    QVERIFY(message.messageId().size() > 22); // a group message's id names the group too
    QVERIFY(message.sendTimeInGmt() > 0);

    const MessageStickerInfo read(message);
    QCOMPARE(read.toJson(), sticker.toJson());
    // The source sticker was given no sender, so this value has to come from the message.
    QCOMPARE(read.fromUsername(), OwnName);
    // The sticker keys are still in the payload, but a reader must ignore them under another minor
    // type.
    message.setMinorType(MessageMinorType::Text);
    QVERIFY(MessageStickerInfo(message).toJson().isEmpty());
}

// The chat and message id describe the forward itself, the forward ids its origin. All four values
// differ, so a mix-up of the two pairs cannot pass.
void tst_Content::forwardInfoReadsOnlyForwards()
{
    Message source(MessageMajorType::SimpleChat, QStringLiteral("ali"), QStringLiteral("ali"), QStringLiteral("hi"));
    source.setMessageId(QStringLiteral("src"));
    QVERIFY(MessageForwardInfo(source).isEmpty());

    Message forward;
    QVERIFY(forward.prepareForward(QStringLiteral("sara"), MessageMajorType::SimpleChat, source));
    forward.setMessageId(QStringLiteral("fwd"));
    const MessageForwardInfo info(forward);
    QVERIFY(!info.isEmpty());
    QCOMPARE(info.chatId(), QStringLiteral("sara"));
    QCOMPARE(info.messageId(), QStringLiteral("fwd"));
    QCOMPARE(info.forwardUserId(), QStringLiteral("ali"));
    QCOMPARE(info.forwardMessageId(), QStringLiteral("src"));
    QCOMPARE(info.forwardGroupType(), int(ConversationType::User));
}

// Puts the keys of a file, a location and a call into one payload. Each reader then finds its data
// at any time, so only its check of the minor type can make it report empty.
void tst_Content::contentPartReadersTakeOnlyTheirMinorType()
{
    FileMessage file;
    file.setFileType(MessageFileType::Image);
    file.setFileId(QStringLiteral("f1"));
    file.setFilePath(QStringLiteral("/tmp/a.png"));
    LocationMessage location;
    location.setLatitude(35.7);
    location.setLongitude(51.4);
    CallMessage call;
    call.setCaller(QStringLiteral("ali"));
    call.setCallee(OwnName);
    call.setDuration(30);

    Message message(MessageMajorType::SimpleChat, OwnName, QStringLiteral("ali"), QString());
    message.setFileInfo(file);
    message.mergeJsonObject(location.toJson());
    message.mergeJsonObject(call.toJson());
    // The file keys must survive the two merges, or the loop below would test an incomplete
    // payload.
    QCOMPARE(message.jsonObject().value(QStringLiteral("FILE_LOCAL_PATH")).toString(), QStringLiteral("/tmp/a.png"));

    // For each value exactly the reader of that minor type may find content; for the others all
    // three must be empty.
    for (int minor = 0; minor <= 44; ++minor) {
        message.setMinorType(minor);
        const QByteArray where = QByteArray::number(minor);
        QCOMPARE(FileMessage(message).isEmpty(), minor != MessageMinorType::File);
        QCOMPARE(message.location().isEmpty(), minor != MessageMinorType::Location);
        // QVERIFY2 adds the minor type to the failure text. The byte array is a named local so
        // that the pointer from constData() stays valid during the check.
        QVERIFY2(CallMessage(message).isEmpty() == (minor != MessageMinorType::Call), where.constData());
    }
    // The loop leaves the last minor type set, so it is chosen anew before the full contents are
    // compared.
    message.setMinorType(MessageMinorType::File);
    QCOMPARE(FileMessage(message).toDBJson(), file.toDBJson());
    message.setMinorType(MessageMinorType::Call);
    QCOMPARE(CallMessage(message).toJson(), call.toJson());
}

// Builds a main() with a QCoreApplication, which is enough since no test needs a GUI. The moc
// include has to follow because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_Content)
#include "tst_content.moc"
