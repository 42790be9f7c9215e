/*
 * Runs the data classes that make up a chat message through Qt Test: files, locations, calls,
 * forwards, polls, stickers and message pairs with a quoted reply. Most tests start from a
 * hand-made JSON object, read it into a record, compare the getters, then write the record out and
 * compare keys and value types. Many records are filled with marker values before reading, which
 * shows whether a bad or absent key resets a field or leaves it alone. Three small builders supply
 * the poll bodies and the altered copies. Tests build their own records; the state they share is
 * the user name in Globals, which the call test sets and clears again.
 */
#include "model/file/FileServerHostTable.h"
#include "model/file/VideoFileInfo.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/Contact.h"
#include "model/message/CallMessage.h"
#include "model/message/FileMessage.h"
#include "model/message/ForwardInfo.h"
#include "model/message/LocationMessage.h"
#include "model/message/MessageForwardInfo.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMetaTypes.h"
#include "model/message/MessagePair.h"
#include "model/message/MessageStickerInfo.h"
#include "model/message/PollData.h"

#include "runtime/Globals.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds one entry of a poll's Options array. The parameters are raw JSON values rather than
// strings and a bool, so a test can pass a wrongly typed one, such as the number 1 as id or the
// text "yes" as display flag.
QJsonObject option(const QJsonValue &id, const QJsonValue &text, const QJsonValue &display = false)
{
    return QJsonObject{{"OptionID", id}, {"Text", text}, {"DisplayCommentBox", display}};
}

// The well-formed poll that the other poll tests vary. It leaves out HavePayment, so reading it
// also shows the default for that key. Enable and HaveCommentBox are numbers here, not JSON
// booleans, because a boolean Enable reads as false.
QJsonObject pollJson()
{
    return QJsonObject{{"PollID", "p1"},
                       {"Question", "Which?"},
                       {"Enable", 1},
                       {"Type", "checkbox"},
                       {"HaveCommentBox", 0},
                       {"CommentBoxCharsLimit", 40},
                       {"Options", QJsonArray{option("1", "red"), option("2", "blue", true)}}};
}

// Works on its own copy of the object, so the caller's fixture stays intact and can be varied
// again. An undefined value takes the key out, which lets a data row express "absent" in the same
// column as real values; any other value adds the key or replaces what was there.
QJsonObject with(QJsonObject json, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        json.remove(key);
    else
        json.insert(key, value);
    return json;
}

} // namespace

// Qt Test calls the private slots as tests. A slot ending in _data runs first and fills the table
// for the test of the same name, which then runs once per row, so the column names and types in
// such a pair must match what QFETCH asks for.
class tst_MessageParts : public QObject
{
    Q_OBJECT

private slots:
    void fileKeySetsPerKind_data();
    void fileKeySetsPerKind();
    void fileSizeForms_data();
    void fileSizeForms();
    void fileReadsKindSpecificKeys_data();
    void fileReadsKindSpecificKeys();
    void fileLocalPathOnlyInStoredForm();
    void fileUrlsRewrittenOnGettersAndCopies();
    void fileRecordsForSending();
    void fileFieldChecks();
    void locationForms_data();
    void locationForms();
    void locationWritesFifteenDigits();
    void callForms();
    void forwardDetailByOriginKind();

    void pollReadsAndWritesBack();
    void pollFieldForms_data();
    void pollFieldForms();
    void pollMissingKeyChangesOnlyTypeAndPayment_data();
    void pollMissingKeyChangesOnlyTypeAndPayment();
    void pollOptionsOrderAndCollisions();
    void pollRereadReplacesAnswers();
    void pollFromTypeWordAndAnswers();
    void pollOptionDefaults();

    void stickerRead_data();
    void stickerRead();
    void stickerEqualityIgnoresSender();

    void forwardInfoGroupTypeWords_data();
    void forwardInfoGroupTypeWords();
    void forwardInfoEmptinessAndEquality();
    void forwardInfoWritesFiveKeys();

    void messagePairReplyRules_data();
    void messagePairReplyRules();

    void metaTypesAreRegisteredByName();
};

// Lists the keys each kind writes on top of the five common ones. Kinds 1 and 3 share the picture
// keys, 2 adds a duration to them, 4 has only its own duration, and 5 and 0 add nothing.
void tst_MessageParts::fileKeySetsPerKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("extraKeys");
    const QStringList picture{"FILE_IMAGE_HEIGHT", "FILE_IMAGE_WIDTH", "FILE_THUMBNAIL_URL"};
    QTest::newRow("image") << 1 << picture;
    QTest::newRow("gif") << 3 << picture;
    QTest::newRow("video") << 2 << (picture + QStringList{"FILE_TYPE_VIDEO_DURATION"});
    QTest::newRow("voice") << 4 << QStringList{"FILE_TYPE_PUSH_TO_TALK_DURATION"};
    QTest::newRow("other, even with a thumbnail") << 5 << QStringList();
    QTest::newRow("none") << 0 << QStringList();
}

// Gives every kind the same thumbnail, width and video duration, so a key written for the wrong
// kind shows up as a surplus entry in the key list.
void tst_MessageParts::fileKeySetsPerKind()
{
    QFETCH(int, kind);
    QFETCH(QStringList, extraKeys);
    FileMessage file;
    file.setFileType(kind);
    file.setFileId(QStringLiteral("f1.jpg"));
    file.setThumbnailUrl(QStringLiteral("https://t/1"));
    file.setImageWidth(640);
    file.setVideoDuration(1500);
    QStringList keys = QStringList{"FILE_ID", "FILE_NAME", "FILE_SIZE", "FILE_TYPE", "FILE_URL"} + extraKeys;
    // QJsonObject::keys() returns sorted keys, so the expected list has to be sorted too. For kind
    // 4 that puts FILE_TYPE_PUSH_TO_TALK_DURATION between FILE_TYPE and FILE_URL.
    keys.sort();
    const QJsonObject json = file.toJson();
    QCOMPARE(json.keys(), keys);
    // The size goes out as a JSON number, while image dimensions and video duration go out as
    // text.
    QVERIFY(json.value("FILE_SIZE").isDouble());
    if (json.contains("FILE_IMAGE_WIDTH")) {
        QCOMPARE(json.value("FILE_IMAGE_WIDTH").toString(), QStringLiteral("640"));
        // The height was not set, so its default of -1 is written as it stands instead of the key
        // being dropped.
        QCOMPARE(json.value("FILE_IMAGE_HEIGHT").toString(), QStringLiteral("-1"));
    }
    if (kind == 2)
        QCOMPARE(json.value("FILE_TYPE_VIDEO_DURATION").toString(), QStringLiteral("1500"));
    QCOMPARE(json.value("FILE_TYPE").toString(), messageFileTypeName(kind));
    // Kind 0 still writes a FILE_TYPE key, but the type check rejects that object; the other kinds
    // pass with the keys they wrote themselves.
    QCOMPARE(FileMessage::checkTypeFields(json), kind != 0);
    // Reading the output and writing it again must give the same object, for kind 0 as well.
    FileMessage back = FileMessage::fromJsonObject(json);
    QCOMPARE(back.toJson(), json);
}

// Whole numbers and numeric text are both accepted. A fraction is not rounded: 12.5 gives 0, as do
// "12k", a negative number and an absent key.
void tst_MessageParts::fileSizeForms_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<qint64>("size");
    QTest::newRow("number") << QJsonValue(123) << Q_INT64_C(123);
    QTest::newRow("text") << QJsonValue("123") << Q_INT64_C(123);
    QTest::newRow("fraction") << QJsonValue(12.5) << Q_INT64_C(0);
    QTest::newRow("unreadable text") << QJsonValue("12k") << Q_INT64_C(0);
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << Q_INT64_C(0);
    // A boolean is neither number nor text, so it leaves the earlier size of 77 in place, unlike
    // an absent key, which resets it to 0.
    QTest::newRow("flag keeps size") << QJsonValue(true) << Q_INT64_C(77);
    QTest::newRow("negative") << QJsonValue(-5) << Q_INT64_C(0);
    // The last three rows do not fit in a signed 32-bit integer. 4294967297 is 2^32 + 1 and would
    // turn into 1 if any step on the way narrowed it to 32 bits.
    QTest::newRow("3 GiB number") << QJsonValue(3221225472.0) << Q_INT64_C(3221225472);
    QTest::newRow("3 GiB text") << QJsonValue("3221225472") << Q_INT64_C(3221225472);
    QTest::newRow("4 GiB and one") << QJsonValue("4294967297") << Q_INT64_C(4294967297);
}

void tst_MessageParts::fileSizeForms()
{
    QFETCH(QJsonValue, value);
    QFETCH(qint64, size);
    FileMessage file;
    // 77 is a marker: a result of 77 means the read did not touch the size, a result of 0 means it
    // was reset.
    file.setFileSize(77);
    QJsonObject json{{"FILE_TYPE", "FILE_TYPE_OTHER"}};
    if (!value.isUndefined())
        json.insert("FILE_SIZE", value);
    file.fromJson(json);
    QCOMPARE(file.getFileSize(), size);
    // The limit comes from the class, so the test holds when the limit changes. A size equal to
    // the limit is still allowed, since the comparison is strict.
    QCOMPARE(file.exceedsSizeLimit(), size > FileMessage::maxFileSize());
    // The true size goes back on the wire, never a wrapped one.
    QCOMPARE(qint64(file.toJson().value("FILE_SIZE").toDouble()), size);
}

// Width -1 means no width was taken from the body, because the key is absent or the kind does not
// read it; 0 means the key was read but its text is not a number. The duration fields start at 0,
// so for them the two cases look the same.
void tst_MessageParts::fileReadsKindSpecificKeys_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("videoDuration");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("voiceDuration");
    // Number and text are not treated alike across keys. A video duration must be text, so the
    // number 500 reads as 0, while the voice duration below accepts the number 4200 and a width
    // accepts both 320 and "800".
    QTest::newRow("video duration as number reads 0")
        << QJsonObject{{"FILE_TYPE", "FILE_TYPE_VIDEO"}, {"FILE_TYPE_VIDEO_DURATION", 500}} << 2 << 0 << -1 << 0;
    QTest::newRow("video duration as text")
        << QJsonObject{{"FILE_TYPE", "FILE_TYPE_VIDEO"}, {"FILE_TYPE_VIDEO_DURATION", "500"},
                       {"FILE_IMAGE_WIDTH", 320}} << 2 << 500 << 320 << 0;
    QTest::newRow("image width text") << QJsonObject{{"FILE_TYPE", "FILE_TYPE_IMAGE"}, {"FILE_IMAGE_WIDTH", "800"}}
                                      << 1 << 0 << 800 << 0;
    QTest::newRow("image width unreadable") << QJsonObject{{"FILE_TYPE", "FILE_TYPE_GIF"}, {"FILE_IMAGE_WIDTH", "8x"}}
                                            << 3 << 0 << 0 << 0;
    QTest::newRow("voice duration number")
        << QJsonObject{{"FILE_TYPE", "FILE_TYPE_PUSH_TO_TALK"}, {"FILE_TYPE_PUSH_TO_TALK_DURATION", 4200}}
        << 4 << 0 << -1 << 4200;
    // An unrecognised type word gives kind 0, and the width and duration that came with it are
    // ignored. The next row shows the same for a FILE_TYPE that is not a string.
    QTest::newRow("unknown kind reads no extras")
        << QJsonObject{{"FILE_TYPE", "FILE_TYPE_AUDIO"}, {"FILE_IMAGE_WIDTH", "800"},
                       {"FILE_TYPE_VIDEO_DURATION", "500"}} << 0 << 0 << -1 << 0;
    QTest::newRow("kind not a string") << QJsonObject{{"FILE_TYPE", 1}, {"FILE_IMAGE_WIDTH", "800"}}
                                       << 0 << 0 << -1 << 0;
}

void tst_MessageParts::fileReadsKindSpecificKeys()
{
    QFETCH(QJsonObject, body);
    QFETCH(int, kind);
    QFETCH(int, videoDuration);
    QFETCH(int, width);
    QFETCH(int, voiceDuration);
    FileMessage file;
    // Starts from kind 5, so that the rows expecting 0 prove the old kind was overwritten and not
    // merely left at its default.
    file.setFileType(5);
    file.fromJson(body);
    QCOMPARE(file.getFileType(), kind);
    QCOMPARE(file.getVideoDuration(), videoDuration);
    QCOMPARE(file.getImageWidth(), width);
    QCOMPARE(file.getPushToTalkDuration(), voiceDuration);
    if (kind == 0) {
        QVERIFY(file.isEmpty());
        QCOMPARE(file.toJson().value("FILE_TYPE").toString(), QString());
    }
}

// Keeps the two JSON forms apart: toDBJson and fromDBJson carry the local path, toJson and
// fromJson do not.
void tst_MessageParts::fileLocalPathOnlyInStoredForm()
{
    FileMessage file;
    file.setFileType(1);
    file.setFilePath(QStringLiteral("/data/a.jpg"));
    QVERIFY(!file.toJson().contains("FILE_LOCAL_PATH"));
    QCOMPARE(file.toDBJson().value("FILE_LOCAL_PATH").toString(), QStringLiteral("/data/a.jpg"));
    FileMessage fromWire;
    // Feeds the stored form to the wire reader on purpose. The path key is present in the input
    // and must still be ignored, so a message body cannot set a local path.
    fromWire.fromJson(file.toDBJson());
    QVERIFY(fromWire.getFilePath().isEmpty());
    FileMessage fromStore;
    fromStore.fromDBJson(file.toDBJson());
    QCOMPARE(fromStore.getFilePath(), QStringLiteral("/data/a.jpg"));
    // With an empty path the stored form drops the key altogether instead of writing an empty
    // string.
    file.setFilePath(QString());
    QVERIFY(!file.toDBJson().contains("FILE_LOCAL_PATH"));
}

// The host table maps a first host name to a second one. A URL set with the first must come out
// with the second from the getters, from toJson, from a plain copy and from a copy carried in a
// QVariant.
void tst_MessageParts::fileUrlsRewrittenOnGettersAndCopies()
{
    // Takes the pair from the table's own defaults so no host name is repeated here. constFirst()
    // needs at least one entry in that list.
    const FileServerHostTable::HostPair pair = FileServerHostTable::defaultPairs().constFirst();
    const QString stored = QStringLiteral("https://%1/files/1.jpg").arg(pair.first);
    const QString rewritten = QStringLiteral("https://%1/files/1.jpg").arg(pair.second);
    FileMessage file;
    file.setFileType(1);
    file.setFileUrl(stored);
    file.setThumbnailUrl(stored);
    QCOMPARE(file.getFileUrl(), rewritten);
    QCOMPARE(file.getThumbnailUrl(), rewritten);
    QCOMPARE(file.toJson().value("FILE_URL").toString(), rewritten);
    QCOMPARE(file.toJson().value("FILE_THUMBNAIL_URL").toString(), rewritten);
    FileMessage copy = file;
    QCOMPARE(copy.getFileUrl(), rewritten);
    QCOMPARE(QVariant::fromValue(file).value<FileMessage>().getThumbnailUrl(), rewritten);
}

// Covers the factory functions that build a record from a file on disk. They need real files, so a
// temporary directory holds a 30 by 20 picture and a file with a .png name that is no picture;
// QTemporaryDir removes both when the test ends.
void tst_MessageParts::fileRecordsForSending()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("pic.png"));
    QImage(30, 20, QImage::Format_RGB32).save(picture);
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QFile brokenFile(broken);
    QVERIFY(brokenFile.open(QIODevice::WriteOnly));
    brokenFile.write("not a picture");
    // Closing flushes the buffered text, so the factories below see the full content when they
    // open the file by name.
    brokenFile.close();

    const FileMessage image = FileMessage::forImage(picture);
    QCOMPARE(image.getFileType(), 1);
    QCOMPARE(image.getImageSize(), QSize(30, 20));
    QCOMPARE(image.getFileName(), QStringLiteral("pic.png"));
    QCOMPARE(image.getFileSize(), QFileInfo(picture).size());
    // For a record made from a local file the URL is the local path itself, the same value as the
    // file path, and the id is empty.
    QCOMPARE(image.getFileUrl(), picture);
    QCOMPARE(image.getFilePath(), picture);
    QVERIFY(image.getFileId().isEmpty());
    // A picture that can't be decoded, or does not exist, still yields a record. Its size is then
    // 0 by 0, not the -1 that an untouched record has, and the kind stays as requested.
    QCOMPARE(FileMessage::forGif(broken).getImageSize(), QSize(0, 0));
    QCOMPARE(FileMessage::forGif(broken).getFileType(), 3);
    QCOMPARE(FileMessage::forImage(dir.filePath("missing.png")).getImageSize(), QSize(0, 0));

    const FileMessage voice = FileMessage::forVoice(broken, 3200);
    QCOMPARE(voice.getFileType(), 4);
    QCOMPARE(voice.getPushToTalkDuration(), 3200);
    QCOMPARE(voice.getImageSize(), QSize(0, 0));
    QCOMPARE(FileMessage::forFile(broken).getFileType(), 5);

    VideoFileInfo video;
    // The video info points at the 30 by 20 picture on purpose: the clip must take its 1280 by 720
    // from the info object and only its name from the path.
    video.setFilePath(picture);
    video.setDuration(750000); // 0.75 s in microseconds
    video.setResolution(QSize(1280, 720));
    const FileMessage clip = FileMessage::forVideo(video);
    QCOMPARE(clip.getFileType(), 2);
    // Microseconds become milliseconds: 750000 / 1000 = 750.
    QCOMPARE(clip.getVideoDuration(), 750);
    QCOMPARE(clip.getImageSize(), QSize(1280, 720));
    QCOMPARE(clip.getFileName(), QStringLiteral("pic.png"));
}

// checkFields looks at the common keys and checkTypeFields at those the kind requires, so one
// object can pass the first and fail the second. The voice body here does so until it gets a
// duration; changed to FILE_TYPE_OTHER it passes without one.
void tst_MessageParts::fileFieldChecks()
{
    const QJsonObject common{{"FILE_TYPE", "FILE_TYPE_PUSH_TO_TALK"}, {"FILE_NAME", "v.m4a"},
                             {"FILE_SIZE", 1}, {"FILE_ID", "x"}, {"FILE_URL", "u"}};
    QVERIFY(FileMessage::checkFields(common));
    QVERIFY(!FileMessage::checkFields(with(common, "FILE_URL", QJsonValue::Undefined)));
    QVERIFY(!FileMessage::checkTypeFields(common));
    QVERIFY(FileMessage::checkTypeFields(with(common, "FILE_TYPE_PUSH_TO_TALK_DURATION", "1")));
    QVERIFY(FileMessage::checkTypeFields(with(common, "FILE_TYPE", "FILE_TYPE_OTHER")));
    FileMessage withId;
    withId.setFileId(QStringLiteral("abc.ogg"));
    QVERIFY(withId.fileIdHasExtension());
    withId.setFileId(QStringLiteral("abc"));
    QVERIFY(!withId.fileIdHasExtension());
}

// 256 stands for "no coordinate"; it lies outside the range of latitudes and longitudes. A missing
// key resets both values, a value of the wrong JSON type resets only its own, and text that does
// not parse becomes 0.
void tst_MessageParts::locationForms_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::newRow("both as text") << QJsonObject{{"LOCATION_LATITUDE", "35.7"}, {"LOCATION_LONGITUDE", "51.4"}}
                                  << 35.7 << 51.4;
    QTest::newRow("latitude only") << QJsonObject{{"LOCATION_LATITUDE", "35.7"}} << 256.0 << 256.0;
    QTest::newRow("latitude a number") << QJsonObject{{"LOCATION_LATITUDE", 35.7}, {"LOCATION_LONGITUDE", "51.4"}}
                                       << 256.0 << 51.4;
    QTest::newRow("text not a number") << QJsonObject{{"LOCATION_LATITUDE", "north"}, {"LOCATION_LONGITUDE", "1"}}
                                       << 0.0 << 1.0;
}

void tst_MessageParts::locationForms()
{
    QFETCH(QJsonObject, body);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    LocationMessage location;
    // Presets 1 and 2 so that a coordinate left over from before the read would be noticed.
    location.setLatitude(1);
    location.setLongitude(2);
    location.fromJson(body);
    QCOMPARE(location.getLatitude(), latitude);
    QCOMPARE(location.getLongitude(), longitude);
    // One unset coordinate is enough to make the location empty. The "north" row is therefore not
    // empty: its latitude is 0, which is a real position.
    QCOMPARE(location.isEmpty(), latitude == 256.0 || longitude == 256.0);
}

// Coordinates are written as text with fifteen decimals. 35.7 has no exact double, so its rounding
// error becomes visible as 35.700000000000003, and -0.5 is padded with zeros. Reading the text
// back gives 35.7 again.
void tst_MessageParts::locationWritesFifteenDigits()
{
    LocationMessage location;
    QVERIFY(location.isEmpty());
    location.setLatitude(35.7);
    location.setLongitude(-0.5);
    const QJsonObject json = location.toJson();
    QCOMPARE(json.value("LOCATION_LATITUDE").toString(), QStringLiteral("35.700000000000003"));
    QCOMPARE(json.value("LOCATION_LONGITUDE").toString(), QStringLiteral("-0.500000000000000"));
    QCOMPARE(LocationMessage::fromJsonObject(json).getLatitude(), 35.7);
    QVERIFY(LocationMessage::checkFields(json));
}

// Direction and the missed state are not part of the JSON; they follow from comparing caller and
// callee with the current user name.
void tst_MessageParts::callForms()
{
    // Must be set before isOutgoing and isMissed are asked. It is global, so the last line of the
    // test clears it for the tests that run afterwards.
    Globals::setUserName(QStringLiteral("me"));
    CallMessage call;
    call.setCaller(QStringLiteral("bob"));
    call.setCallee(QStringLiteral("me"));
    // A duration of 0 is not written, so a call that was not answered has just two keys. Reading
    // such a body sets the duration to 0, replacing the 9 preset below.
    QCOMPARE(call.toJson().keys(), (QStringList{"CALLEE", "CALLER"}));
    CallMessage back;
    back.setDuration(9);
    QVERIFY(back.fromJson(call.toJson()));
    QCOMPARE(back.getDuration(), 0);
    QVERIFY(back.isMissed());
    QVERIFY(!back.isOutgoing());

    call.setDuration(65);
    QCOMPARE(call.toJson().value("DURATION").toString(), QStringLiteral("65"));
    // The duration is written as text but read from either form. A fraction such as 6.5 gives 0,
    // yet the read itself still succeeds.
    for (const QJsonValue &duration : {QJsonValue(65), QJsonValue("65")}) {
        QVERIFY(back.fromJson(with(call.toJson(), "DURATION", duration)));
        QCOMPARE(back.getDuration(), 65);
    }
    QVERIFY(back.fromJson(with(call.toJson(), "DURATION", 6.5)));
    QCOMPARE(back.getDuration(), 0);

    // Also has no duration, but the current user is the caller, so the call counts as outgoing and
    // not as missed.
    const QJsonObject outgoing{{"CALLER", "me"}, {"CALLEE", "bob"}};
    QVERIFY(back.fromJson(outgoing));
    QVERIFY(back.isOutgoing());
    QVERIFY(!back.isMissed());
    // Without a callee the read fails and empties the record, although it held a complete call
    // just before.
    QVERIFY(!back.fromJson(QJsonObject{{"CALLER", "me"}}));
    QVERIFY(back.isEmpty());
    Globals::setUserName(QString());
}

// The origin kind decides which sort of detail record a ForwardInfo accepts and returns; 4 is the
// bot kind and 2 the group kind. Set the forward info before the detail, since the detail is
// matched against that kind.
void tst_MessageParts::forwardDetailByOriginKind()
{
    MessageForwardInfo origin;
    origin.setChatId(QStringLiteral("chat"));
    origin.setMessageId(QStringLiteral("m1"));
    origin.setForwardUserId(QStringLiteral("bot1"));
    origin.setForwardMessageId(QStringLiteral("m0"));
    origin.setForwardGroupType(4);
    ForwardInfo info;
    QVERIFY(info.getDetail().isEmpty());
    info.setForwardInfo(origin);
    QCOMPARE(info.getChatId(), QStringLiteral("chat"));
    QCOMPARE(info.getForwardUserId(), QStringLiteral("bot1"));

    BotData bot;
    QVERIFY(bot.fromJson(QJsonObject{{"ID", "bot1"}, {"Name", "Helper"}}));
    QCOMPARE(bot.name(), QStringLiteral("Helper"));
    info.setBotDetail(bot);
    QCOMPARE(info.getDetail(), bot.toJson());
    QCOMPARE(info.getBotData().toJson(), bot.toJson());
    QCOMPARE(info.getOriginName(), bot.name());
    // A record of another kind is not kept, and no other kind is read.
    info.setChannelDetail(ChannelInfo());
    // The rejected channel record also removes the bot detail stored before it, so the detail ends
    // up empty instead of keeping its old value.
    QVERIFY(info.getDetail().isEmpty());
    QVERIFY(info.getContact().isEmpty());

    origin.setForwardGroupType(2);
    info.setForwardInfo(origin);
    // For a group the origin name stays empty even though the detail has a Name, so callers can't
    // rely on getOriginName for every kind.
    info.setDetail(QJsonObject{{"Name", "G"}});
    QCOMPARE(info.getOriginName(), QString());
    QCOMPARE(QVariant::fromValue(info).value<ForwardInfo>().getForwardGroupType(), 2);
}

// Follows one poll through reading, writing and reading again, and separates the fields that
// travel in JSON from those kept only in memory.
void tst_MessageParts::pollReadsAndWritesBack()
{
    const PollData poll(pollJson());
    QCOMPARE(poll.pollId(), QStringLiteral("p1"));
    QCOMPARE(poll.question(), QStringLiteral("Which?"));
    QCOMPARE(poll.type(), int(PollType::Checkbox));
    QVERIFY(poll.enable());
    QVERIFY(!poll.haveCommentBox());
    QCOMPARE(poll.commentBoxCharsLimit(), 40);
    QCOMPARE(poll.options().keys(), (QStringList{"1", "2"}));
    QVERIFY(poll.options().value("2").displayCommentBox());
    QVERIFY(!poll.havePayment());

    const QJsonObject written = poll.toJson();
    QCOMPARE(written.keys(), (QStringList{"CommentBoxCharsLimit", "Enable", "HaveCommentBox",
                                          "HavePayment", "Options", "PollID", "Question", "Type"}));
    // The input had no HavePayment, but the output states it, as a JSON boolean. Enable goes out
    // as the number 1, the form the reader expects.
    QCOMPARE(written.value("HavePayment"), QJsonValue(false));
    QCOMPARE(written.value("Enable"), QJsonValue(1));
    QCOMPARE(written.value("Options").toArray().at(1).toObject(), option("2", "blue", true));
    QCOMPARE(PollData(written).toJson(), written);

    // Channel id and view-result status are local: setting them must leave the written JSON
    // unchanged.
    PollData local = poll;
    local.setChannelId(QStringLiteral("ch"));
    local.setViewResultStatus(true);
    QCOMPARE(local.toJson(), written);

    // A poll with no id omits the PollID key, and a body without that key reads back as no poll at
    // all.
    PollData unnamed = poll;
    unnamed.setPollId(QString());
    QVERIFY(!unnamed.toJson().contains("PollID"));
    QVERIFY(PollData(unnamed.toJson()).isNone());
}

// Each row replaces one key of the well-formed poll and names the getter to check. Enable takes
// any non-zero number as true, but JSON true is not a number and gives false; HavePayment is the
// reverse and takes only a real boolean. Type words are case-sensitive. A question may be a number
// or boolean, which turns into text, while an object gives an empty string.
void tst_MessageParts::pollFieldForms_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("enable true is not a number") << "Enable" << QJsonValue(true) << "enable" << QVariant(false);
    QTest::newRow("enable 2") << "Enable" << QJsonValue(2) << "enable" << QVariant(true);
    QTest::newRow("enable 0") << "Enable" << QJsonValue(0) << "enable" << QVariant(false);
    QTest::newRow("limit fraction") << "CommentBoxCharsLimit" << QJsonValue(10.5) << "limit" << QVariant(0);
    QTest::newRow("limit text") << "CommentBoxCharsLimit" << QJsonValue("10") << "limit" << QVariant(0);
    QTest::newRow("payment text") << "HavePayment" << QJsonValue("true") << "payment" << QVariant(false);
    QTest::newRow("payment true") << "HavePayment" << QJsonValue(true) << "payment" << QVariant(true);
    QTest::newRow("type capitalised") << "Type" << QJsonValue("Radio") << "type" << QVariant(0);
    QTest::newRow("type commentbox") << "Type" << QJsonValue("commentbox") << "type" << QVariant(3);
    QTest::newRow("question number") << "Question" << QJsonValue(7) << "question" << QVariant("7");
    QTest::newRow("question flag") << "Question" << QJsonValue(false) << "question" << QVariant("false");
    QTest::newRow("question object") << "Question" << QJsonValue(QJsonObject()) << "question" << QVariant("");
    // Text after an embedded NUL character is lost: "ab", NUL, "cd" is read as "ab".
    QTest::newRow("question cut at NUL") << "Question" << QJsonValue(QString("ab") + QChar(0) + "cd")
                                         << "question" << QVariant("ab");
}

void tst_MessageParts::pollFieldForms()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    const PollData poll(with(pollJson(), key, value));
    // Collects the getters under the names used in the "field" column, so one test body serves
    // rows of different result types.
    const QHash<QString, QVariant> fields{{"enable", poll.enable()},
                                          {"limit", poll.commentBoxCharsLimit()},
                                          {"payment", poll.havePayment()},
                                          {"type", poll.type()},
                                          {"question", poll.question()}};
    QCOMPARE(fields.value(field), expected);
    // Type 0 is written as the word "None" and not as an empty string or a missing key.
    if (field == "type" && expected.toInt() == 0)
        QCOMPARE(poll.toJson().value("Type").toString(), QStringLiteral("None"));
}

void tst_MessageParts::pollMissingKeyChangesOnlyTypeAndPayment_data()
{
    QTest::addColumn<QString>("missing");
    // The rows come from the class's own list, so a key added there is tested without a change
    // here.
    for (const QString &key : PollData::requiredKeys())
        QTest::newRow(qPrintable(key)) << key;
}

// Reads a full poll first, then a body lacking one required key into the same object. Only the
// type and the payment flag are reset; id, options and limit keep their values from the first
// read, so type 0 is what tells a caller that the second read failed.
void tst_MessageParts::pollMissingKeyChangesOnlyTypeAndPayment()
{
    QFETCH(QString, missing);
    PollData poll(pollJson());
    // Payment is switched on by hand because the fixture has no such key; otherwise false
    // afterwards would prove nothing.
    poll.setHavePayment(true);
    poll.fromJson(with(pollJson(), missing, QJsonValue::Undefined));
    QCOMPARE(poll.type(), 0);
    QVERIFY(!poll.havePayment());
    QCOMPARE(poll.pollId(), QStringLiteral("p1"));
    QCOMPARE(poll.options().size(), 2);
    QCOMPARE(poll.commentBoxCharsLimit(), 40);
}

// Options are held in a map keyed by their id text, which fixes the order they are written in and
// what happens when ids repeat.
void tst_MessageParts::pollOptionsOrderAndCollisions()
{
    QJsonArray twelve;
    for (int id = 1; id <= 12; ++id)
        twelve.append(option(QString::number(id), QStringLiteral("a%1").arg(id)));
    QStringList ids;
    for (const QJsonValue &written : PollData(with(pollJson(), "Options", twelve)).toJson().value("Options").toArray())
        ids << written.toObject().value("OptionID").toString();
    // Ids sort as text, not as numbers, so "10", "11" and "12" come before "2". The order in the
    // incoming array is not kept.
    QCOMPARE(ids, (QStringList{"1", "10", "11", "12", "2", "3", "4", "5", "6", "7", "8", "9"}));

    // With equal ids the later option replaces the earlier one.
    const PollData repeated(with(pollJson(), "Options",
                                 QJsonArray{option("1", "first"), option("1", "second")}));
    QCOMPARE(repeated.options().size(), 1);
    QCOMPARE(repeated.options().value("1").text(), QStringLiteral("second"));

    // An id given as a number reads as empty text. Both options then share the empty key, and only
    // the last, "b", remains.
    const PollData numeric(with(pollJson(), "Options", QJsonArray{option(1, "a"), option(2, "b")}));
    QCOMPARE(numeric.options().keys(), QStringList{QString()});
    QCOMPARE(numeric.options().value(QString()).text(), QStringLiteral("b"));
}

// A complete body replaces the option map instead of merging into it: "1" and "2" are gone and
// only "9" is left.
void tst_MessageParts::pollRereadReplacesAnswers()
{
    PollData poll(pollJson());
    poll.fromJson(with(pollJson(), "Options", QJsonArray{option("9", "only")}));
    QCOMPARE(poll.options().keys(), QStringList{"9"});
}

// Building a poll from a type word numbers the answers "1", "2" and so on in the given order,
// enables the poll and sets a comment limit of 10.
void tst_MessageParts::pollFromTypeWordAndAnswers()
{
    const PollData poll(QStringLiteral("radio"), QStringLiteral("Q"), {"yes", "no"});
    QCOMPARE(poll.type(), int(PollType::Radio));
    QCOMPARE(poll.commentBoxCharsLimit(), 10);
    QVERIFY(poll.enable());
    QCOMPARE(poll.options().keys(), (QStringList{"1", "2"}));
    QCOMPARE(poll.options().value("2").text(), QStringLiteral("no"));

    // The type word is case-sensitive here as well. An unknown word yields no poll, and the
    // question and answers passed with it are dropped.
    const PollData none(QStringLiteral("Radio"), QStringLiteral("Q"), {"yes"});
    QVERIFY(none.isNone());
    QVERIFY(none.question().isEmpty());
    QVERIFY(none.options().isEmpty());
    QCOMPARE(PollData::typeWords(), (QStringList{"radio", "checkbox", "commentbox"}));
    QCOMPARE(PollData::typeToString(7), QStringLiteral("None"));
}

// An option counts as empty by its id, not by its text: the default id "-1" marks it empty.
void tst_MessageParts::pollOptionDefaults()
{
    PollOption empty;
    QCOMPARE(empty.optionId(), QStringLiteral("-1"));
    QVERIFY(empty.isEmpty());
    // DisplayCommentBox is missing, so the read is refused and the id becomes an empty string.
    // That is not "-1", so isEmpty returns false; test the id itself to detect a failed read.
    PollOption fromBroken(QJsonObject{{"OptionID", "3"}, {"Text", "t"}});
    QVERIFY(fromBroken.optionId().isEmpty());
    QVERIFY(!fromBroken.isEmpty());
    PollOption read(option("3", "t", "yes"));
    // The text "yes" is not a boolean and reads as false, without making the whole option fail.
    QVERIFY(!read.displayCommentBox());
    read.setText(QStringLiteral("kept"));
    // clear makes the option empty again but leaves its text, so don't treat the text of a cleared
    // option as reset.
    read.clear();
    QVERIFY(read.isEmpty());
    QCOMPARE(read.text(), QStringLiteral("kept"));
}

// "ok" tells whether all three keys are present, "empty" whether the sticker is usable. They
// differ when a key is there but blank or of the wrong type: the numeric id 12 still gives ok, yet
// the sticker is empty.
void tst_MessageParts::stickerRead_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("empty");
    const QJsonObject full{{"STICKER_ID", "12"}, {"STICKER_PACKAGE_ID", "3"}, {"STICKER_VERSION", "1"}};
    QTest::newRow("all three") << full << true << false;
    QTest::newRow("empty version") << with(full, "STICKER_VERSION", "") << true << true;
    QTest::newRow("numeric id") << with(full, "STICKER_ID", 12) << true << true;
    QTest::newRow("no version") << with(full, "STICKER_VERSION", QJsonValue::Undefined) << false << true;
}

void tst_MessageParts::stickerRead()
{
    QFETCH(QJsonObject, body);
    QFETCH(bool, ok);
    QFETCH(bool, empty);
    MessageStickerInfo sticker;
    // The "old" values reveal any field a read fails to replace. The sender name is set too, and
    // must survive each read, since it is not part of the sticker's JSON.
    sticker.setStickerId(QStringLiteral("old"));
    sticker.setStickerPackageId(QStringLiteral("old"));
    sticker.setStickerVersion(QStringLiteral("old"));
    sticker.setFromUsername(QStringLiteral("sender"));
    QCOMPARE(sticker.fromJson(body), ok);
    QCOMPARE(sticker.isEmpty(), empty);
    QCOMPARE(sticker.fromUsername(), QStringLiteral("sender"));
    // An empty sticker writes an object with no keys, not three blank ones; a usable one writes
    // back exactly what was read.
    if (empty) {
        QVERIFY(sticker.toJson().isEmpty());
    } else {
        QCOMPARE(sticker.toJson(), body);
    }
    if (!ok)
        QVERIFY(sticker.stickerId().isEmpty() && sticker.stickerPackageId().isEmpty());
}

// Two stickers are equal when id, package and version agree; who sent them does not count. clear
// likewise leaves the sender in place.
void tst_MessageParts::stickerEqualityIgnoresSender()
{
    MessageStickerInfo a(QJsonObject{{"STICKER_ID", "1"}, {"STICKER_PACKAGE_ID", "2"}, {"STICKER_VERSION", "3"}});
    MessageStickerInfo b = a;
    a.setFromUsername(QStringLiteral("x"));
    b.setFromUsername(QStringLiteral("y"));
    QVERIFY(a == b);
    b.setStickerVersion(QStringLiteral("4"));
    QVERIFY(a != b);
    a.clear();
    QCOMPARE(a.fromUsername(), QStringLiteral("x"));
    QVERIFY(a.isEmpty());
}

// Only the four upper-case words map to kinds 1 to 4. Other spellings, a number such as 3, and an
// absent key all give 0.
void tst_MessageParts::forwardInfoGroupTypeWords_data()
{
    QTest::addColumn<QJsonValue>("word");
    QTest::addColumn<int>("type");
    QTest::newRow("USER") << QJsonValue("USER") << 1;
    QTest::newRow("GROUP") << QJsonValue("GROUP") << 2;
    QTest::newRow("CHANNEL") << QJsonValue("CHANNEL") << 3;
    QTest::newRow("BOT") << QJsonValue("BOT") << 4;
    QTest::newRow("lower case") << QJsonValue("channel") << 0;
    QTest::newRow("capitalised") << QJsonValue("Channel") << 0;
    QTest::newRow("number") << QJsonValue(3) << 0;
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0;
}

void tst_MessageParts::forwardInfoGroupTypeWords()
{
    QFETCH(QJsonValue, word);
    QFETCH(int, type);
    MessageForwardInfo info;
    const QJsonObject body = with(QJsonObject{{"FORWARD_USER_ID", "origin"}, {"FORWARD_MESSAGE_ID", "m0"}},
                                  "FORWARD_GROUP_TYPE", word);
    // An unknown or absent group type does not fail the read: the two origin ids are still taken
    // over and only the type is 0.
    QVERIFY(info.fromJson(body));
    QCOMPARE(info.forwardGroupType(), type);
    QCOMPARE(info.forwardUserId(), QStringLiteral("origin"));
    QCOMPARE(info.forwardMessageId(), QStringLiteral("m0"));
    QVERIFY(info.isEmpty()); // chat and message id come from the envelope
}

// A forward is valid only as a whole.
void tst_MessageParts::forwardInfoEmptinessAndEquality()
{
    MessageForwardInfo info;
    info.setChatId(QStringLiteral("chat"));
    info.setMessageId(QStringLiteral("m1"));
    info.setForwardUserId(QStringLiteral("u"));
    info.setForwardMessageId(QStringLiteral("m0"));
    info.setForwardGroupType(3);
    QVERIFY(info.isValid());
    MessageForwardInfo other = info;
    QVERIFY(other == info);
    // Ids are compared case-sensitively, so "chat" and "CHAT" are different chats.
    other.setChatId(QStringLiteral("CHAT"));
    QVERIFY(other != info);
    other = info;
    // Losing the group type alone makes the record empty, although all four ids are still set.
    other.setForwardGroupType(0);
    QVERIFY(other.isEmpty());
    info.clear();
    QVERIFY(info.isEmpty());
    QVERIFY(info.chatId().isEmpty());
    QCOMPARE(info.forwardGroupType(), 0);
}

// All five keys are written even when the record is blank. "_chatId" comes last in the sorted list
// because the underscore sorts after the capital letters.
void tst_MessageParts::forwardInfoWritesFiveKeys()
{
    MessageForwardInfo info;
    // 7 has no word of its own, so the key is written with empty text, whereas 4 gives "BOT".
    info.setForwardGroupType(7);
    const QJsonObject json = info.toJson();
    QCOMPARE(json.keys(), (QStringList{"FORWARD_GROUP_TYPE", "FORWARD_MESSAGE_ID", "FORWARD_USER_ID",
                                       "MESSAGE_ID", "_chatId"}));
    QCOMPARE(json.value("FORWARD_GROUP_TYPE").toString(), QString());
    info.setForwardGroupType(4);
    info.setChatId(QStringLiteral("c"));
    QCOMPARE(info.toJson().value("FORWARD_GROUP_TYPE").toString(), QStringLiteral("BOT"));
    QCOMPARE(info.toJson().value("_chatId").toString(), QStringLiteral("c"));
}

// A quote is reported only when the message names the one it replies to and that replied message
// was also supplied; either one alone gives false.
void tst_MessageParts::messagePairReplyRules_data()
{
    QTest::addColumn<QString>("replyOn");
    QTest::addColumn<bool>("repliedFound");
    QTest::addColumn<bool>("hasReplied");
    QTest::newRow("reply with quote") << "r1" << true << true;
    QTest::newRow("reply, quote not found") << "r1" << false << false;
    QTest::newRow("not a reply, quote present") << QString() << true << false;
}

void tst_MessageParts::messagePairReplyRules()
{
    QFETCH(QString, replyOn);
    QFETCH(bool, repliedFound);
    QFETCH(bool, hasReplied);
    Message message(2, QStringLiteral("alice"), QStringLiteral("grp"), QStringLiteral("hi"));
    message.setReplyOnMessageId(replyOn);
    MessagePair pair;
    // A new pair holds no message and says so; the getters below are meaningful only after
    // setMessage.
    QVERIFY(!pair.isMessageValid());
    pair.setMessage(message);
    if (repliedFound)
        pair.setRepliedMessage(Message(2, QStringLiteral("bob"), QStringLiteral("grp"), QStringLiteral("q")));
    QCOMPARE(pair.hasRepliedMessage(), hasReplied);
    QCOMPARE(pair.isReply(), !replyOn.isEmpty());
    // The pair passes on the main message's own fields: from gives "grp", the chat, and userId
    // gives "alice", the writer. The quoted message by "bob" must not show through here.
    QCOMPARE(pair.from(), QStringLiteral("grp"));
    QCOMPARE(pair.userId(), QStringLiteral("alice"));
    QCOMPARE(pair.majorType(), 2);
    QCOMPARE(pair.sendTimeInGmt(), message.sendTimeInGmt());
    // The quoted message stays stored even when the main message is no reply, so the reference can
    // be valid while hasRepliedMessage is false. Ask the latter before showing a quote.
    QCOMPARE(pair.repliedMessageRef().isValid(), repliedFound);

    const MessagePair carried = QVariant::fromValue(pair).value<MessagePair>();
    QCOMPARE(carried.hasRepliedMessage(), hasReplied);
}

// Registration has to run before the lookup, as QMetaType::type returns UnknownType for a name it
// does not know. Queued signals find their argument types by such names, so each one must match
// its spelling exactly.
void tst_MessageParts::metaTypesAreRegisteredByName()
{
    registerMessageMetaTypes();
    for (const char *name : {"Message", "MessagePair", "MessageForwardInfo", "MessageStickerInfo",
                             "PollData", "FileMessage", "ForwardInfo", "LikePair", "LVRequest", "LVReply"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
}

// Creates a QCoreApplication instead of a GUI one, so the tests run without a display; QImage
// works without one. The moc include that follows is needed because the Q_OBJECT class is defined
// in a source file.
QTEST_GUILESS_MAIN(tst_MessageParts)
#include "tst_messageparts.moc"
