/*
 * Plays a resumable upload from the question whether a file is known to its download. A session
 * request finds or opens a session and gives its token three routes: the file part, the thumbnail
 * part and the finish. Chunks are accepted strictly in order, each at the offset the part has
 * reached, while a running SHA-1 follows them. Finishing compares length and digest, turns the
 * session into a stored file with download routes, and drops the session. The routes look their
 * token up in the shared session table on each request, so a finished token is answered as
 * unknown. Files written to the kept folder can be served again by a later run.
 */
#include "testserver/FileUploadTestService.h"

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSaveFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <openssl/evp.h>

#include <algorithm>

namespace {

const QString kResultCode = QStringLiteral("ResultCode");
const QString kResultMessage = QStringLiteral("ResultMessage");
const QString kUsername = QStringLiteral("Username");
const QString kRequestId = QStringLiteral("RequestId");
const QString kFileName = QStringLiteral("FileName");
const QString kFileHash = QStringLiteral("FileHash");
const QString kFileSize = QStringLiteral("FileSize");
const QString kType = QStringLiteral("Type");
const QString kCategory = QStringLiteral("category");
const QString kHasThumbnail = QStringLiteral("HasThumbnail");
const QString kThumbFileName = QStringLiteral("ThumbFileName");
const QString kThumbFileSize = QStringLiteral("ThumbFileSize");
const QString kUploadOffset = QStringLiteral("Upload-Offset");
const QString kUploadLength = QStringLiteral("Upload-Length");
const QByteArray kUploadOffsetHeader = "Upload-Offset";
const QStringList kSessionTypes{QStringLiteral("normal"), QStringLiteral("static")};
const QStringList kCategories{QStringLiteral("private"), QStringLiteral("group"),
                              QStringLiteral("channel"), QStringLiteral("avatar")};
const QString kThumbnailSuffix = QStringLiteral(".thumbnail");
const QString kKeptFiles = QStringLiteral("files");
const QString kKeptId = QStringLiteral("id");
const QString kKeptName = QStringLiteral("name");
const QString kKeptHash = QStringLiteral("hash");
const QString kKeptSize = QStringLiteral("size");
const QString kKeptThumbnail = QStringLiteral("thumbnail");
// The hexadecimal digits of a stored file's id.
constexpr int kFileIdDigits = 16;
constexpr int kOk = 200;
constexpr int kBadRequest = 400;
constexpr int kForbidden = 403;
constexpr int kServerError = 500;

// Works on its own copy of the object, and a result field already in it is overwritten.
QJsonObject withResult(QJsonObject object, int code, const QString &message = QStringLiteral("OK"))
{
    object.insert(kResultCode, code);
    object.insert(kResultMessage, message);
    return object;
}

QByteArray sha1Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex();
}

bool isSha1Hex(const QString &text)
{
    // Only lower-case digits pass, because hashes are later compared as bytes with toHex() output,
    // which is lower case.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{40}$"));
    return pattern.match(text).hasMatch();
}

// Decimal digits of a size above 0; -1 for anything else.
qint64 positiveSize(const QString &text)
{
    // Writing the number back and comparing refuses forms toLongLong() would accept: "007" and
    // "+7" both parse as 7 but differ from "7".
    bool ok = false;
    const qint64 size = text.toLongLong(&ok);
    return ok && size > 0 && text == QString::number(size) ? size : -1;
}

// Every value of a signed request travels as a JSON string.
bool allStrings(const QJsonObject &body)
{
    // An empty object passes; signedUser() then stops it for want of a request id.
    for (auto it = body.constBegin(); it != body.constEnd(); ++it) {
        if (!it.value().isString())
            return false;
    }
    return true;
}

bool writeWhole(const QString &path, const QByteArray &content)
{
    // QSaveFile puts the content under its final name only at commit(), so a failed or short write
    // leaves no half-written file there.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

bool readWhole(const QString &path, QByteArray *content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *content = file.readAll();
    return true;
}

} // namespace

void FileUploadTestService::DigestDeleter::operator()(evp_md_ctx_st *context) const
{
    EVP_MD_CTX_free(context);
}

void FileUploadTestService::Part::startDigest()
{
    // Has to run before the part's first chunk is hashed. A session made by addStoredFile() skips
    // it, since no chunks pass through that one.
    digest.reset(EVP_MD_CTX_new());
    EVP_DigestInit_ex(digest.get(), EVP_sha1(), nullptr);
}

void FileUploadTestService::Part::addToDigest(const QByteArray &bytes)
{
    // Only queues the chunk, and cheaply, as the byte array shares its data instead of copying it.
    // The order of the queue matters, because the digest depends on it.
    undigested.append(bytes);
}

void FileUploadTestService::Part::digestWaiting()
{
    // Runs from the queued call after a chunk and from hexDigest(), whichever comes first.
    // Clearing the queue keeps a chunk from being hashed twice, and the later caller finds nothing
    // to do.
    for (const QByteArray &bytes : qAsConst(undigested))
        EVP_DigestUpdate(digest.get(), bytes.constData(), size_t(bytes.size()));
    undigested.clear();
}

// Of what was received so far; the running digest goes on.
QByteArray FileUploadTestService::Part::hexDigest()
{
    // Chunks whose queued hashing has not run yet are taken in first, or the digest would miss the
    // end of the file.
    digestWaiting();
    // Finalising ends a digest context, so it is done on a copy and the running one can take
    // further chunks.
    const std::unique_ptr<EVP_MD_CTX, DigestDeleter> copy(EVP_MD_CTX_new());
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The empty result of a failure never equals a session's hash, which was checked to be 40
    // digits, so finishing is then refused.
    if (!copy || EVP_MD_CTX_copy_ex(copy.get(), digest.get()) != 1
        || EVP_DigestFinal_ex(copy.get(), out, &length) != 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(out), int(length)).toHex();
}

FileUploadTestService::FileUploadTestService(TestHttpServer *server,
                                             const WebApiTestService *signer)
    : server(server), signer(signer)
{
    server->setRoute("/file_exists/", [this](const RecordedRequest &r) { return existReply(r); });
    server->setRoute("/ru/start_session",
                     [this](const RecordedRequest &r) { return startSessionReply(r); });
}

QByteArray FileUploadTestService::partPath(const QString &token, bool thumbnail)
{
    // These paths begin with a slash, which the session reply cuts off again before joining them
    // to the base URL.
    return "/upload/" + token.toUtf8() + (thumbnail ? "/thumbnail" : "/file");
}

QByteArray FileUploadTestService::finishPath(const QString &token)
{
    return "/upload/" + token.toUtf8() + "/finish";
}

void FileUploadTestService::failChunks(int count, qint64 fromOffset)
{
    // After failChunks(2, 100) the next two well-formed chunks at offset 100 or above get a server
    // error; chunks below 100 and malformed ones do not use up the count.
    failBudget = count;
    failFrom = fromOffset;
}

FileUploadTestService::StoredFile FileUploadTestService::storedFile(const QByteArray &hash) const
{
    // Content uploaded under two names is stored twice with one hash, and the earlier of the two
    // is returned. No match gives a default file, which existReply() recognises by its empty id.
    for (const StoredFile &file : stored) {
        if (file.hash == hash)
            return file;
    }
    return StoredFile();
}

FileUploadTestService::StoredFile FileUploadTestService::addStoredFile(const QByteArray &content,
                                                                      const QString &fileName,
                                                                      const QByteArray &thumbnail)
{
    // Builds a session that looks fully received and hands it to store(), so a file added by the
    // test gets the same id, URLs and kept copy as an uploaded one. It is never entered in the
    // session table and has no token.
    Session session;
    session.fileName = fileName;
    session.fileHash = sha1Hex(content);
    session.file.declared = content.size();
    session.file.received = content.size();
    session.file.content = content;
    session.hasThumbnail = !thumbnail.isEmpty();
    session.thumbnail.content = thumbnail;
    return store(session);
}

ScriptedReply FileUploadTestService::refuse(const QString &why, int code)
{
    // The reason is recorded on the server's side alone; the client reads just "Refused".
    refused.append(why);
    return ScriptedReply::json(withResult({}, code, QStringLiteral("Refused")));
}

QString FileUploadTestService::signedUser(const RecordedRequest &request, QString &why) const
{
    const QJsonObject body = request.json();
    // The first check that fails names the reason, and the signature is looked at only when the
    // others hold. Callers test the returned user and not `why`, so an empty user name is refused
    // as well.
    if (request.method != "POST")
        why = QStringLiteral("not a POST");
    else if (!allStrings(body))
        why = QStringLiteral("a value that is no string");
    else if (body.value(kRequestId).toString().isEmpty())
        why = QStringLiteral("no request id");
    else if (!signer->signatureHolds(body))
        why = QStringLiteral("bad signature");
    return why.isEmpty() ? body.value(kUsername).toString() : QString();
}

ScriptedReply FileUploadTestService::existReply(const RecordedRequest &request)
{
    QString why;
    const QString user = signedUser(request, why);
    if (user.isEmpty())
        return refuse(QStringLiteral("file_exists: ") + why, kForbidden);
    const QJsonObject body = request.json();
    const QString hash = body.value(kFileHash).toString();
    // The whole description must be well formed, though the lookup below goes by the hash alone: a
    // known file is found under whatever name and size the request gives.
    if (!isSha1Hex(hash) || body.value(kFileName).toString().isEmpty()
        || positiveSize(body.value(kFileSize).toString()) < 0)
        return refuse(QStringLiteral("file_exists: bad file description"));
    const StoredFile file = storedFile(hash.toUtf8());
    if (file.fileId.isEmpty())
        return ScriptedReply::json(withResult({{QStringLiteral("State"), QStringLiteral("notExists")}}, kOk));
    return ScriptedReply::json(withResult({{QStringLiteral("State"), QStringLiteral("exists")},
                                           {QStringLiteral("FileId"), file.fileId},
                                           {QStringLiteral("FileURL"), file.fileUrl},
                                           {QStringLiteral("ThumbnailURL"), file.thumbnailUrl}},
                                          kOk));
}

ScriptedReply FileUploadTestService::startSessionReply(const RecordedRequest &request)
{
    QString why;
    const QString user = signedUser(request, why);
    if (user.isEmpty())
        return refuse(QStringLiteral("start_session: ") + why, kForbidden);
    const QJsonObject body = request.json();
    const bool hasThumbnail = body.value(kHasThumbnail).toString() == QLatin1String("1");
    // The flag and the thumbnail fields have to agree: "1" needs a name and a size above 0, "0"
    // needs both empty or absent. Any other flag, a missing one included, fails.
    const bool thumbnailHolds = hasThumbnail
        ? !body.value(kThumbFileName).toString().isEmpty()
            && positiveSize(body.value(kThumbFileSize).toString()) > 0
        : body.value(kHasThumbnail).toString() == QLatin1String("0")
            && body.value(kThumbFileName).toString().isEmpty()
            && body.value(kThumbFileSize).toString().isEmpty();
    if (!kSessionTypes.contains(body.value(kType).toString())
        || !kCategories.contains(body.value(kCategory).toString())
        || !isSha1Hex(body.value(kFileHash).toString())
        || body.value(kFileName).toString().isEmpty()
        || positiveSize(body.value(kFileSize).toString()) < 0 || !thumbnailHolds)
        return refuse(QStringLiteral("start_session: bad session description"));
    // Everything openSession() reads from the body was checked above; it parses the sizes again
    // without testing for -1.
    const QString token = openSession(user, body);
    // The token was just returned by openSession(), so the session is there; for an unknown token
    // operator[] would insert a null pointer. The reference holds because nothing is added to the
    // table below.
    const std::shared_ptr<Session> &session = sessions[token];
    const QString base = server->baseUrl();
    // Base URL and path are joined with one slash, the one the base is taken to end in.
    const auto url = [&base](const QByteArray &path) { return base + QString::fromUtf8(path.mid(1)); };
    return ScriptedReply::json(withResult(
        {{QStringLiteral("TokenId"), token},
         {QStringLiteral("FileTokenURL"), url(partPath(token, false))},
         {QStringLiteral("ThumbnailTokenURL"),
          session->hasThumbnail ? url(partPath(token, true)) : QString()},
         {QStringLiteral("FinishTokenURL"), url(finishPath(token))},
         {QStringLiteral("ServerAddress"), base}},
        kOk));
}

// The unfinished session of the same user and file, or a new one with its routes.
QString FileUploadTestService::openSession(const QString &user, const QJsonObject &body)
{
    const QByteArray hash = body.value(kFileHash).toString().toUtf8();
    const qint64 size = positiveSize(body.value(kFileSize).toString());
    const bool hasThumbnail = body.value(kHasThumbnail).toString() == QLatin1String("1");
    // A client that starts over with the same file gets its old token back and can ask the part
    // for the offset to go on from. The file name is not compared, so a resumed session keeps the
    // name it was opened with.
    for (auto it = sessions.constBegin(); it != sessions.constEnd(); ++it) {
        const Session &open = **it;
        if (open.user == user && open.fileHash == hash && open.file.declared == size
            && open.hasThumbnail == hasThumbnail)
            return open.token;
    }
    auto session = std::make_shared<Session>();
    // Tokens count up as t1, t2 and so on and are not used again, so the routes of a finished
    // session cannot reach a later one.
    session->token = QStringLiteral("t%1").arg(++sessionCount);
    session->user = user;
    session->fileName = body.value(kFileName).toString();
    session->fileHash = hash;
    session->file.declared = size;
    // The digest must be ready before the routes exist, since the first chunk is queued for it.
    session->file.startDigest();
    session->hasThumbnail = hasThumbnail;
    if (hasThumbnail) {
        session->thumbnail.declared = positiveSize(body.value(kThumbFileSize).toString());
        session->thumbnail.startDigest();
    }
    const QString token = session->token;
    sessions.insert(token, session);
    // The handlers capture the token and not the session: a captured pointer would keep the
    // session alive, and answering, after it was finished.
    server->setRoute(partPath(token, false), [this, token](const RecordedRequest &r) {
        return partReply(r, token, false);
    });
    // Installed for a session without a thumbnail too; partReply() then answers 404.
    server->setRoute(partPath(token, true), [this, token](const RecordedRequest &r) {
        return partReply(r, token, true);
    });
    server->setRoute(finishPath(token), [this, token](const RecordedRequest &r) {
        return finishReply(r, token);
    });
    return token;
}

ScriptedReply FileUploadTestService::partReply(const RecordedRequest &request, const QString &token,
                                               bool thumbnail)
{
    const std::shared_ptr<Session> session = sessions.value(token);
    if (!session || (thumbnail && !session->hasThumbnail))
        return refuse(QStringLiteral("upload: no such session part"), 404);
    // While this code is set, part requests are answered as if the session were lost. The session
    // itself stays, so uploading can go on once the code is 0 again.
    if (forgottenCode != 0)
        return ScriptedReply::json(withResult({}, forgottenCode, QStringLiteral("Session not found")));
    Part &part = thumbnail ? session->thumbnail : session->file;
    // Reads the part when called and not when defined, so the same helper reports the old offset
    // on a refusal and the new one after a chunk: 0 before and 1000 after a first chunk of 1000
    // bytes.
    const auto status = [&part](int code, const QString &message = QStringLiteral("OK")) {
        return ScriptedReply::json(withResult({{kUploadOffset, double(part.received)},
                                               {kUploadLength, QString::number(part.declared)}},
                                              code, message));
    };
    // A GET asks how far the part has come, which is how a client learns where to resume.
    if (request.method == "GET") {
        if (!request.body.isEmpty() || request.headerCount(kUploadOffsetHeader) != 0)
            return refuse(QStringLiteral("status: a body or an offset header"));
        return status(kOk);
    }
    const QByteArray offsetText = request.header(kUploadOffsetHeader);
    const qint64 offset = offsetText.toLongLong();
    const qint64 size = request.body.size();
    // Text that is no number parses as 0, so the offset is written back and compared: an empty
    // header or "007" fails against "0" or "7". Headers that must be unique are counted, since a
    // repeated one would leave open which value holds. An empty chunk is refused because it could
    // not move the offset.
    if (request.method != "POST" || request.headerCount(kUploadOffsetHeader) != 1
        || offsetText != QByteArray::number(offset)
        || request.header("Content-Length") != QByteArray::number(size)
        || request.headerCount("Content-Length") != 1
        || request.header("Content-Type") != "text/plain"
        || request.header("User-Agent").isEmpty() || size == 0 || size > kMaxChunkBytes) {
        // Recorded directly and not through refuse(), because this reply also has to carry the
        // offset and length the server holds.
        refused.append(QStringLiteral("chunk: broken request at offset %1").arg(offset));
        return status(kBadRequest, QStringLiteral("Refused"));
    }
    // The scripted failure comes before anything is stored, so the client can send the same chunk
    // again at the same offset.
    if (failBudget > 0 && offset >= failFrom) {
        --failBudget;
        return ScriptedReply::raw("busy", kServerError);
    }
    // A chunk that does not start where the server is gets the server's offset back.
    if (offset != part.received || offset + size > part.declared) {
        // Reached too by a chunk at the right offset that runs past the declared length: with 300
        // of 1000 bytes held, 800 more would end at 1100.
        refused.append(QStringLiteral("chunk: offset %1 where the server holds %2")
                           .arg(offset).arg(part.received));
        return status(kBadRequest, QStringLiteral("Refused"));
    }
    // The digest gets the bytes whether or not the content is kept, so finishing can check a large
    // file that is not held in memory.
    part.addToDigest(request.body);
    if (keepContent)
        part.content += request.body;
    part.received += size;
    // Hashed once the reply is written, while the client reads its next chunk: the client
    // does not wait for the server's own check.
    const std::weak_ptr<Session> later = session;
    // The session may be finished and dropped before this call runs, hence the weak pointer.
    // Skipping the work is then right, as finishing has already hashed what was waiting.
    QMetaObject::invokeMethod(server, [later, thumbnail] {
        if (const std::shared_ptr<Session> open = later.lock())
            (thumbnail ? open->thumbnail : open->file).digestWaiting();
    }, Qt::QueuedConnection);
    return status(kOk);
}

ScriptedReply FileUploadTestService::finishReply(const RecordedRequest &request, const QString &token)
{
    const std::shared_ptr<Session> session = sessions.value(token);
    if (!session)
        return refuse(QStringLiteral("finish: no such session"), 404);
    if (request.method != "GET" || request.header("User-Agent").isEmpty())
        return refuse(QStringLiteral("finish: not a GET with a User-Agent"));
    // The digest is worked out only once the length fits. Taking it leaves the running digest
    // intact, so a finish refused for a missing thumbnail can be asked for again.
    const bool fileDone = session->file.received == session->file.declared
        && session->file.hexDigest() == session->fileHash;
    // The thumbnail is judged by its length alone, as the session holds a hash for the file only.
    const bool thumbnailDone = !session->hasThumbnail
        || session->thumbnail.received == session->thumbnail.declared;
    if (!fileDone || !thumbnailDone)
        return refuse(QStringLiteral("finish: the file is incomplete or its digest is wrong"));
    const StoredFile file = store(*session);
    // Removed only after store() has read it. The token's routes remain but now find no session,
    // and uploading the file again opens a new one.
    sessions.remove(token);
    return ScriptedReply::json(withResult({{QStringLiteral("FileId"), file.fileId},
                                           {QStringLiteral("FileURL"), file.fileUrl},
                                           {QStringLiteral("ThumbnailURL"), file.thumbnailUrl}},
                                          kOk));
}

// Answers `copy` when the rest of the address proves the user. For the path "/files/F1/a.txt" the
// request "/files/F1/a.txt/u/m/d/9" leaves "u/m/d/9": user, hash method, digest and request id.
// Any other number of segments is an unknown file.
ScriptedReply FileUploadTestService::authenticatedCopy(const RecordedRequest &request, const QByteArray &filePath,
                                                      const QString &fileId, const ScriptedReply &copy) const
{
    // user, hash method, digest, request id
    const QList<QByteArray> proof = request.path.mid(filePath.size() + 1).split('/');
    if (request.method != "GET" || proof.size() != 4)
        return ScriptedReply::raw("no such file", 404);
    const QString user = QString::fromUtf8(proof.at(0));
    const QString token = signer->tokenOf(user);
    const QByteArray expected = WebApiTestService::hexDigest(
            (fileId + user + QString::fromUtf8(proof.at(3)) + token).toUtf8(), QString::fromUtf8(proof.at(1)));
    // An empty token or digest is refused by itself, so that two empty values cannot pass as a
    // match.
    if (token.isEmpty() || expected.isEmpty() || proof.at(2) != expected)
        return ScriptedReply::raw("refused", kForbidden);
    return copy;
}

// Keeps the file and serves it (and its thumbnail) at its URLs.
FileUploadTestService::StoredFile FileUploadTestService::store(Session &session)
{
    StoredFile file;
    // The id follows from content hash and name, "F" and 16 digits, so the same file gets the same
    // id in each run, while the same content under another name gets a different one.
    file.fileId = QStringLiteral("F") + QString::fromLatin1(sha1Hex(session.fileHash + '/' + session.fileName.toUtf8()).left(kFileIdDigits));
    // A file already stored is returned as it is: its routes stay, and the content and thumbnail
    // of the new session are dropped.
    for (const StoredFile &known : qAsConst(stored)) {
        if (known.fileId == file.fileId)
            return known;
    }
    file.fileName = session.fileName;
    file.hash = session.fileHash;
    file.size = session.file.declared;
    file.content = session.file.content;
    file.thumbnail = session.thumbnail.content;
    serve(file, session.hasThumbnail);
    // Without keepContent an uploaded file has no bytes here; writing it would leave an empty file
    // that fails the hash check on restoring.
    if (!keptFolder.isEmpty() && keepContent) {
        QDir().mkpath(keptFolder);
        bool written = writeWhole(keptFolder + QLatin1Char('/') + file.fileId, file.content);
        if (session.hasThumbnail)
            written = written && writeWhole(keptFolder + QLatin1Char('/') + file.fileId + kThumbnailSuffix, file.thumbnail);
        // Listed as kept only when file and thumbnail were both written, so keptState() does not
        // name a file whose write failed.
        if (written)
            kept << file.fileId;
    }
    // serve() fills the URLs into its own copy and appends that, so the complete file has to be
    // fetched from the list; `file` here still has no URLs.
    const auto served = std::find_if(stored.cbegin(), stored.cend(), [&file](const StoredFile &s) { return s.fileId == file.fileId; });
    return *served;
}

void FileUploadTestService::serve(const StoredFile &served, bool hasThumbnail)
{
    StoredFile file = served;
    // Encoding the name turns a space into "%20" and a slash into "%2F", so the name stays one
    // segment of the path.
    const QByteArray filePath = "/files/" + file.fileId.toUtf8() + '/'
        + QUrl::toPercentEncoding(file.fileName);
    file.fileUrl = server->baseUrl() + QString::fromUtf8(filePath.mid(1));
    server->setRoute(filePath, ScriptedReply::file(file.content, file.fileName.toUtf8()));
    // The slash at the end keeps the plain address apart from the ones that carry a proof after
    // it.
    server->setPrefixRoute(filePath + '/', [this, filePath, file](const RecordedRequest &r) {
        return authenticatedCopy(r, filePath, file.fileId, ScriptedReply::file(file.content, file.fileName.toUtf8()));
    });
    // The flag is passed along because an empty thumbnail does not mean there is none: the bytes
    // are also missing when content is not kept.
    if (hasThumbnail) {
        const QByteArray thumbnailPath = "/thumbnails/" + file.fileId.toUtf8() + ".jpg";
        file.thumbnailUrl = server->baseUrl() + QString::fromUtf8(thumbnailPath.mid(1));
        server->setRoute(thumbnailPath, ScriptedReply::file(file.thumbnail, "thumbnail.jpg"));
        server->setPrefixRoute(thumbnailPath + '/', [this, thumbnailPath, file](const RecordedRequest &r) {
            return authenticatedCopy(r, thumbnailPath, file.fileId, ScriptedReply::file(file.thumbnail, "thumbnail.jpg"));
        });
    }
    // Appended last, once both URLs are set, since replies are made from the entries of this list.
    stored.append(file);
}

QJsonObject FileUploadTestService::keptState() const
{
    QJsonArray files;
    for (const StoredFile &file : stored) {
        // Files held in memory only are left out, as a later run would find no content for them in
        // the folder.
        if (!kept.contains(file.fileId))
            continue;
        files.append(QJsonObject{{kKeptId, file.fileId},
                                 {kKeptName, file.fileName},
                                 {kKeptHash, QString::fromLatin1(file.hash)},
                                 {kKeptSize, QString::number(file.size)},
                                 {kKeptThumbnail, !file.thumbnailUrl.isEmpty()}});
    }
    return QJsonObject{{kKeptFiles, files}};
}

bool FileUploadTestService::restoreKeptState(const QJsonObject &state)
{
    // The folder has to be set before restoring, because the state names the files and the folder
    // holds their bytes.
    if (!state.value(kKeptFiles).isArray() || keptFolder.isEmpty())
        return false;
    for (const QJsonValue &value : state.value(kKeptFiles).toArray()) {
        // The URLs are not part of the state: serve() builds them from the base URL of the server
        // now running.
        const QJsonObject entry = value.toObject();
        StoredFile file;
        file.fileId = entry.value(kKeptId).toString();
        file.fileName = entry.value(kKeptName).toString();
        file.hash = entry.value(kKeptHash).toString().toLatin1();
        file.size = entry.value(kKeptSize).toString().toLongLong();
        const bool hasThumbnail = entry.value(kKeptThumbnail).toBool();
        // A file already served is passed over, so restoring the same state twice adds no second
        // entry.
        const bool known = std::any_of(stored.cbegin(), stored.cend(), [&file](const StoredFile &s) { return s.fileId == file.fileId; });
        // A file whose content is gone from the folder, or no longer the one named, is not served.
        if (known || !readWhole(keptFolder + QLatin1Char('/') + file.fileId, &file.content) || sha1Hex(file.content) != file.hash
            || (hasThumbnail && !readWhole(keptFolder + QLatin1Char('/') + file.fileId + kThumbnailSuffix, &file.thumbnail)))
            continue;
        serve(file, hasThumbnail);
        // Marked as kept without writing it again, so that the next keptState() names it too.
        kept << file.fileId;
    }
    // Skipped files do not make the result false; it says only that the state had the right form.
    return true;
}
