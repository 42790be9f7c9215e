/*
 * Checks how the upload records are read from and written to JSON, and how a server reply is
 * unpacked before its own keys are looked at. Many of the tests are table driven: a _data function
 * fills named columns, and the test it is named after fetches them once for each row. The
 * start-session tests share one complete request and change a single key of it, so a row's verdict
 * hangs on that key. Other records are fed JSON literals, and the last two tests work with files
 * in a temporary directory. No server is contacted; the https addresses are only text to parse.
 */
#include "files/UploadApiBase.h"
#include "model/file/UploadCategory.h"
#include "model/file/UploadExistApiResult.h"
#include "model/file/UploadFileInfo.h"
#include "model/file/UploadRequest.h"
#include "model/file/UploadSession.h"
#include "model/file/UploadSessionType.h"
#include "model/file/UploadStatus.h"
#include "model/file/VideoFileInfo.h"
#include "model/message/MessageEnums.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Text that does not parse, or whose top level is not an object, gives an empty object and no
// error, so a slip in a literal shows only as a failed check later on.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Fills the wire fields and both local paths but leaves the retry state alone. The tests repeat
// these values in their own literals, such as the size 400001 as the text "400001", so a change
// here has to be made there too.
UploadSessionRequest filledRequest()
{
    UploadSessionRequest request;
    request.setType(UploadSessionType::Normal);
    request.setCategory(UploadCategory::Group);
    request.setFileName(QStringLiteral("photo.png"));
    request.setFileHash(QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    request.setFileSize(400001);
    request.setHasThumbnail(true);
    request.setThumbFileName(QStringLiteral("t.jpg"));
    request.setThumbFileSize(2048);
    // The two paths are local: the expected wire object below has no key for them, while the
    // database form must carry them.
    request.setFilePath(QStringLiteral("/home/u/photo.png"));
    request.setThumbnailPath(QStringLiteral("/tmp/t.jpg"));
    return request;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data first, to supply the rows
// of the test it is named after. The slots share no members, so each can be run alone.
class tst_UploadRecords : public QObject
{
    Q_OBJECT

private slots:
    void enumerationWords();
    void sessionRequestWireForm();
    void sessionRequestEmptiness_data();
    void sessionRequestEmptiness();
    void sessionKeepsBothPartsInTheDatabase();
    void responseEmptiness_data();
    void responseEmptiness();
    void statusReading_data();
    void statusReading();
    void resultReading_data();
    void resultReading();
    void replyReading_data();
    void replyReading();
    void uploadRequestFilePart();
    void fileInfoFromFile();
};

// Pins the words the file server takes; another letter case is no word, and values
// outside the tables have none.
void tst_UploadRecords::enumerationWords()
{
    QCOMPARE(UploadCategory::toString(UploadCategory::Avatar), QStringLiteral("avatar"));
    QCOMPARE(UploadCategory::fromString(QStringLiteral("channel")), UploadCategory::Channel);
    QCOMPARE(UploadCategory::fromString(QStringLiteral("Private")), UploadCategory::None);
    // The function takes a plain number, so one without a category has to give an empty word and
    // not a failure. QString holds null and empty strings equal, so either passes.
    QCOMPARE(UploadCategory::toString(5), QString());
    QCOMPARE(UploadSessionType::toString(UploadSessionType::Static), QStringLiteral("static"));
    QCOMPARE(UploadSessionType::fromString(QStringLiteral("normal")), UploadSessionType::Normal);
    QCOMPARE(UploadSessionType::toString(3), QString());
}

// Pins the start-session request's wire form: every value a string, the sizes as decimal
// text, the thumbnail keys empty without a thumbnail; reading it back restores every wire
// field and leaves the local paths and retry state alone.
void tst_UploadRecords::sessionRequestWireForm()
{
    const UploadSessionRequest request = filledRequest();
    const QJsonObject json = request.toJson();
    // Whole objects are compared, so an extra key, for example a local path, fails just as a
    // missing one does. The order of the keys in the literal has no effect.
    const QJsonObject expected = object(R"({"Type":"normal","category":"group","FileName":"photo.png",
        "FileHash":"a9993e364706816aba3e25717850c26c9cd0d89d","FileSize":"400001",
        "HasThumbnail":"1","ThumbFileName":"t.jpg","ThumbFileSize":"2048"})");
    QCOMPARE(json, expected);

    UploadSessionRequest read;
    // Set before the read so that the checks after it can tell a field that was left alone from
    // one that was reset to its default.
    read.setFilePath(QStringLiteral("/kept"));
    read.setTries(2);
    read.setTimedOut(true);
    QVERIFY(read.fromJson(json));
    // Writing the read record out again and comparing the objects covers all eight wire keys at
    // once.
    QCOMPARE(read.toJson(), json);
    QCOMPARE(read.filePath(), QStringLiteral("/kept"));
    QCOMPARE(read.tries(), 2);
    QVERIFY(read.timedOut());

    // Only the flag is changed; nothing here empties the name t.jpg or the size 2048 set earlier.
    // The written keys therefore have to follow the flag.
    UploadSessionRequest plain = request;
    plain.setHasThumbnail(false);
    QCOMPARE(plain.toJson().value("HasThumbnail").toString(), QStringLiteral("0"));
    QCOMPARE(plain.toJson().value("ThumbFileName").toString(), QString());
    QCOMPARE(plain.toJson().value("ThumbFileSize").toString(), QString());
}

// Each row puts one value in place of a key of the complete request; an empty key changes nothing.
void tst_UploadRecords::sessionRequestEmptiness_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("empty");
    QTest::newRow("complete") << QString() << QJsonValue() << false;
    QTest::newRow("no type") << "Type" << QJsonValue("") << true;
    // The complete request carries "group"; with a capital letter it is no known word, and a
    // request without a category counts as empty.
    QTest::newRow("unknown category") << "category" << QJsonValue("Group") << true;
    QTest::newRow("no hash") << "FileHash" << QJsonValue("") << true;
    // The same 400001 passes as text in the complete request. As a JSON number it is not accepted,
    // reads as 0, and a size of 0 makes the request empty.
    QTest::newRow("size as a number reads as 0") << "FileSize" << QJsonValue(400001) << true;
    // The complete request has its thumbnail flag on, so the thumbnail's own size and name are
    // required as well, each by itself.
    QTest::newRow("thumbnail of size 0") << "ThumbFileSize" << QJsonValue("0") << true;
    QTest::newRow("thumbnail without name") << "ThumbFileName" << QJsonValue("") << true;
}

// Pins what makes a start-session request unsendable (nothing is sent for it).
void tst_UploadRecords::sessionRequestEmptiness()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(bool, empty);
    QJsonObject json = filledRequest().toJson();
    // The key is already there, so insert() overwrites it, and the object differs from the
    // complete one in that value alone.
    if (!key.isEmpty())
        json.insert(key, value);
    UploadSessionRequest request;
    // Both checks use the same column: fromJson() has to succeed exactly when the record it leaves
    // is not empty.
    QCOMPARE(request.fromJson(json), !empty);
    QCOMPARE(request.isEmpty(), empty);
}

// Pins the session's stored form: both parts and the local paths, read back whole; a
// stored session without its file path is refused.
void tst_UploadRecords::sessionKeepsBothPartsInTheDatabase()
{
    UploadSessionResponse response;
    const QJsonObject reply = object(R"({"TokenId":"t1","FileTokenURL":"https://f/u/t1/file",
        "ThumbnailTokenURL":"https://f/u/t1/thumbnail","FinishTokenURL":"https://f/u/t1/finish",
        "ServerAddress":"https://f/"})");
    QVERIFY(response.fromJson(reply));
    // The request brings the file fields and the paths, the server's answer brings the token and
    // the URLs.
    const UploadSession session(filledRequest(), response);
    QVERIFY(!session.isEmpty());
    const QJsonObject stored = session.toDBJson();
    // One key of each part is looked up at the top level: the stored form is one flat object, not
    // two nested ones.
    QCOMPARE(stored.value("filePath").toString(), QStringLiteral("/home/u/photo.png"));
    QCOMPARE(stored.value("TokenId").toString(), QStringLiteral("t1"));

    UploadSession read;
    QVERIFY(read.fromDBJson(stored));
    // Equal stored forms cover each key that is written; the getters after it show that the values
    // also reached the record's fields.
    QCOMPARE(read.toDBJson(), stored);
    QCOMPARE(read.fileTokenUrl(), QUrl("https://f/u/t1/file"));
    QCOMPARE(read.thumbnailPath(), QStringLiteral("/tmp/t.jpg"));

    // Taking one key out of an object that was just read well ties the refusal to the missing
    // path.
    QJsonObject noPath = stored;
    noPath.remove("filePath");
    QVERIFY(!UploadSession().fromDBJson(noPath));
    // The server's answer without the request's half must not pass for a session either.
    QVERIFY(!UploadSession().fromJson(response.toJson()));
}

// Each row names the key to take out of a complete answer of five keys; ThumbnailTokenURL is the
// one that may be absent.
void tst_UploadRecords::responseEmptiness_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<bool>("empty");
    QTest::newRow("complete") << QString() << false;
    QTest::newRow("no thumbnail URL is fine") << "ThumbnailTokenURL" << false;
    QTest::newRow("no token") << "TokenId" << true;
    QTest::newRow("no file URL") << "FileTokenURL" << true;
    QTest::newRow("no finish URL") << "FinishTokenURL" << true;
    QTest::newRow("no server address") << "ServerAddress" << true;
}

// Pins which keys of the server's session answer are required.
void tst_UploadRecords::responseEmptiness()
{
    QFETCH(QString, missing);
    QFETCH(bool, empty);
    QJsonObject json = object(R"({"TokenId":"t","FileTokenURL":"https://f/a",
        "ThumbnailTokenURL":"https://f/b","FinishTokenURL":"https://f/c","ServerAddress":"https://f/"})");
    // The first row's empty name matches no key, so nothing is removed and the complete answer is
    // read.
    json.remove(missing);
    UploadSessionResponse response;
    QCOMPARE(response.fromJson(json), !empty);
}

void tst_UploadRecords::statusReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("finished");
    // The numbers are wrapped in qint64() because a streamed value must have exactly the type its
    // column was declared with.
    QTest::newRow("numbers") << QByteArray(R"({"Upload-Offset":200000,"Upload-Length":400001})")
                             << true << qint64(200000) << qint64(400001) << false;
    // 9000000000 does not fit in 32 bits, so this row also shows that the length is held in 64.
    QTest::newRow("length as decimal text") << QByteArray(R"({"Upload-Offset":5,"Upload-Length":"9000000000"})")
                                            << true << qint64(5) << qint64(9000000000) << false;
    // Text is taken for the length but not for the offset: "10" reads as 10 while "7" reads as 0.
    // The status stays valid, since 0 is an allowed offset.
    QTest::newRow("offset as text reads 0") << QByteArray(R"({"Upload-Offset":"7","Upload-Length":"10"})")
                                            << true << qint64(0) << qint64(10) << false;
    QTest::newRow("all held") << QByteArray(R"({"Upload-Offset":10,"Upload-Length":"10"})")
                              << true << qint64(10) << qint64(10) << true;
    // Offset and length are both 0 here, yet equal numbers without a real length must not count as
    // finished.
    QTest::newRow("no length") << QByteArray(R"({"Upload-Offset":0})")
                               << false << qint64(0) << qint64(0) << false;
    // The read is refused but the getter still gives -1, so a caller has to go by the return value
    // and not by the numbers.
    QTest::newRow("negative offset") << QByteArray(R"({"Upload-Offset":-1,"Upload-Length":"10"})")
                                     << false << qint64(-1) << qint64(10) << false;
}

// Pins how the server's status of a resumable upload is read.
void tst_UploadRecords::statusReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    QFETCH(qint64, offset);
    QFETCH(qint64, length);
    QFETCH(bool, finished);
    UploadStatus status;
    QCOMPARE(status.fromJson(QJsonDocument::fromJson(json).object()), valid);
    QCOMPARE(status.getOffset(), offset);
    QCOMPARE(status.getLength(), length);
    QCOMPARE(status.isFinished(), finished);
}

// The same object is read by two records, so each row holds two verdicts: result for UploadResult
// and existResult for UploadExistApiResult.
void tst_UploadRecords::resultReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("existResult");
    QTest::addColumn<bool>("exists");
    QTest::newRow("stored file without thumbnail")
            << QByteArray(R"({"State":"exists","FileId":"F1","FileURL":"https://f/F1"})")
            << true << true << true;
    // Both reads fail, yet exists() is still true: it follows the State word even when the answer
    // as a whole was refused.
    QTest::newRow("no file URL") << QByteArray(R"({"State":"exists","FileId":"F1"})")
                                 << false << false << true;
    QTest::newRow("notExists needs no file") << QByteArray(R"({"State":"notExists"})")
                                             << false << true << false;
    // An unknown word is still a state, so the answer reads, but the file does not count as there.
    QTest::newRow("another letter case is not exists")
            << QByteArray(R"({"State":"Exists","FileId":"F1","FileURL":"https://f/F1"})")
            << true << true << false;
    // UploadResult does without State and accepts this object; the existence answer cannot.
    QTest::newRow("no state") << QByteArray(R"({"FileId":"F1","FileURL":"https://f/F1"})")
                              << true << false << false;
}

// Pins the stored-file and existence answers: a thumbnail URL may be missing, an "exists"
// answer needs the file's id and URL, and only the exact word "exists" means the file is there.
void tst_UploadRecords::resultReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, result);
    QFETCH(bool, existResult);
    QFETCH(bool, exists);
    // From here on this variable hides the helper function of the same name.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    UploadResult stored;
    QCOMPARE(stored.fromJson(object), result);
    UploadExistApiResult answer;
    QCOMPARE(answer.fromJson(object), existResult);
    QCOMPARE(answer.exists(), exists);
}

// The columns follow the steps of reading a reply: bytes to object, object to code and message,
// then both together with a check of the code.
void tst_UploadRecords::replyReading_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<bool>("decomposed");
    QTest::addColumn<bool>("successful");
    QTest::newRow("success") << QByteArray(R"({"ResultCode":200,"ResultMessage":"OK"})") << true << true << true;
    QTest::newRow("another code") << QByteArray(R"({"ResultCode":315,"ResultMessage":"no"})") << true << true << false;
    // The text "200" is enough to take the reply apart, but success needs 200 as a JSON number.
    QTest::newRow("code as text") << QByteArray(R"({"ResultCode":"200","ResultMessage":"OK"})") << true << true << false;
    QTest::newRow("no message") << QByteArray(R"({"ResultCode":200})") << true << false << false;
    // [1] is valid JSON, but a reply has to be an object at its top level.
    QTest::newRow("array") << QByteArray("[1]") << false << false << false;
    QTest::newRow("empty") << QByteArray() << false << false << false;
}

// Pins how every file-server reply is read before its own keys.
void tst_UploadRecords::replyReading()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, parsed);
    QFETCH(bool, decomposed);
    QFETCH(bool, successful);
    QJsonObject object;
    QCOMPARE(UploadApiBase::parseReply(body, object), parsed);
    int code = 0;
    QString message;
    // In the rows where parsing fails, the object handed on here must not come apart either.
    QCOMPARE(UploadApiBase::decomposeResult(object, code, message), decomposed);
    QJsonObject unused;
    // Starts again from the raw bytes, so it repeats both steps above before judging the code.
    QCOMPARE(UploadApiBase::successfulReply(body, unused), successful);
}

// Pins the upload job record: the thumbnail path shows in the file part, a missing
// thumbnail file is no thumbnail, a video keeps its thumbnail, copies keep the retry state.
void tst_UploadRecords::uploadRequestFilePart()
{
    QTemporaryDir dir;
    const QString thumbnail = dir.filePath("t.jpg");
    QFile file(thumbnail);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // What counts is that the file is there: these four bytes of text pass for a thumbnail.
    file.write("jpeg");
    file.close();

    QVERIFY(UploadRequest().isEmpty());
    // a.bin is never created, so a job can be described before its file is looked at.
    UploadRequest request(dir.filePath("a.bin"), UploadCategory::Private, UploadSessionType::Normal,
                          MessageFileType::Other, 0);
    QVERIFY(!request.hasThumbnail());
    request.setThumbnailFilePath(dir.filePath("missing.jpg"));
    QVERIFY(!request.hasThumbnail());
    request.setThumbnailFilePath(thumbnail);
    QVERIFY(request.hasThumbnail());
    // In the file message of an upload, the thumbnail URL field holds the local path.
    QCOMPARE(request.fileMessage().getThumbnailUrl(), thumbnail);
    QCOMPARE(request.fileMessage().getFileType(), int(MessageFileType::Other));

    VideoFileInfo video;
    video.setFilePath(dir.filePath("v.mp4"));
    const UploadRequest videoRequest(video, UploadCategory::Channel, thumbnail, UploadSessionType::Normal);
    QCOMPARE(videoRequest.fileType(), int(MessageFileType::Video));
    QCOMPARE(videoRequest.fileMessage().getThumbnailUrl(), thumbnail);

    request.increaseTries();
    request.setTimedOut(true);
    const UploadRequest copy = request;
    QCOMPARE(copy.tries(), 1);
    QVERIFY(copy.timedOut());
    request.clear();
    QVERIFY(request.isEmpty());
    QCOMPARE(request.fileMessage().getFileType(), 0);
}

// Pins the file description: a missing file leaves it untouched, an empty one reads size 0.
void tst_UploadRecords::fileInfoFromFile()
{
    QTemporaryDir dir;
    UploadFileInfo info(QStringLiteral("kept"), 5);
    // The directory is new, so the name cannot exist in it. The record starts out as "kept" so
    // that an overwritten name would show.
    QVERIFY(!UploadFileInfo::fromFile(dir.filePath("missing"), info));
    QCOMPARE(info.fileName(), QStringLiteral("kept"));
    QFile empty(dir.filePath("empty.txt"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QVERIFY(UploadFileInfo::fromFile(empty.fileName(), info));
    QCOMPARE(info.fileName(), QStringLiteral("empty.txt"));
    QCOMPARE(info.fileSize(), qint64(0));
    // The call above succeeded, yet the record is empty: the return value tells that the file
    // could be described, isEmpty() that it has no bytes to upload.
    QVERIFY(info.isEmpty());
}

// Starts the tests with a core application only, so no display is needed. The moc file is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_UploadRecords)
#include "tst_uploadrecords.moc"
