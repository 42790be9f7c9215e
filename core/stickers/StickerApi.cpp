/*
 * Turns each call for sticker data into a typed request whose path and body members come from one
 * table, and runs these requests one by one through a queue. submit builds the body and hands the
 * request on; session kinds first make sure that an authentication is on its way. The network's
 * reply or failure always concerns m_current, which is decoded by its type into a signal and then
 * cleared so that the next request can start. A new session key is written into the bodies still
 * waiting in the queue, and a server demand for a new session puts the current request back there
 * once.
 */
#include "stickers/StickerApi.h"

#include "model/JsonRead.h"
#include "model/sticker/StickerJson.h"
#include "model/sticker/StickerKeys.h"
#include "model/sticker/StickerMetaTypes.h"
#include "model/sticker/StickerPaths.h"
#include "network/ServiceEndpoints.h"
#include "platform/Logger.h"
#include "runtime/DeviceInfoProvider.h"
#include "runtime/Globals.h"
#include "stickers/StickerApiMetaTypes.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "webapi/PacketGenerator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QMetaObject>

#include <iterator>

namespace {

const QString kSessionKey = QStringLiteral("SessionKey");
const QString kPackages = QStringLiteral("Packages");
const QString kBanners = QStringLiteral("Banners");
const QString kPackageData = QStringLiteral("PackageData");

// The members every body of a kind carries besides those its operation adds.
enum Member : unsigned {
    RequestId = 1u << 0,
    PhoneNo = 1u << 1,
    HashMethod = 1u << 2,
    Language = 1u << 3,
    DeviceId = 1u << 4,
    Resolution = 1u << 5,
    SessionKey = 1u << 6,
    // Signed with "AuthValue" over the whole body.
    Signed = 1u << 7,
};

// The masks are sums of the bits above: a session body is 1 + 64 = 65, a device body 1 + 2 + 4 +
// 16 + 32 + 128 = 183. Authentication adds Language (8) and so has 191.
constexpr unsigned kSessionBody = RequestId | SessionKey;
constexpr unsigned kDeviceBody = RequestId | PhoneNo | HashMethod | DeviceId | Resolution | Signed;

// One row of the table that drives path, body and queueing. A new request type needs a row here
// and a case in decomposeReply.
struct Kind {
    StickerApiRequest::RequestType type;
    const char *path;
    // The path goes on with the request's id and "/".
    bool indexed;
    unsigned members;
};

// By request type, in the enumeration's order.
const Kind kKinds[] = {
    {StickerApiRequest::SRT_StickerDownload, "stickers/download/", false, kDeviceBody},
    {StickerApiRequest::SRT_Authentication, "authentication/", false, kDeviceBody | Language},
    {StickerApiRequest::SRT_BrowseCategories, "browse/index/", false, kSessionBody},
    {StickerApiRequest::SRT_BrowseFree, "browse/Free/", false, kSessionBody},
    {StickerApiRequest::SRT_BrowseDownloads, "browse/Downloads", false, kSessionBody},
    {StickerApiRequest::SRT_BrowseStar, "browse/Star/", false, kSessionBody},
    {StickerApiRequest::SRT_BrowseDate, "browse/Date/", false, kSessionBody},
    {StickerApiRequest::SRT_BrowseCategory, "browse/index/", true, kSessionBody},
    {StickerApiRequest::SRT_PackageView, "packages/view/", true, kSessionBody},
    {StickerApiRequest::SRT_PackageOpen, "packages/view/", true, kSessionBody},
    {StickerApiRequest::SRT_PackageDownload, "packages/download/", true, kSessionBody},
    {StickerApiRequest::SRT_PackageStars, "packages/stars/", true, kSessionBody},
    {StickerApiRequest::SRT_Banner, "banner/", false, kSessionBody},
};

const Kind &kindOf(StickerApiRequest::RequestType type)
{
    // The type is used directly as the row's index, so rows must stand in enumeration order. This
    // check catches a missing or surplus row at compile time; a swapped pair is caught only by the
    // assertion below, in builds that have assertions on.
    static_assert(std::size(kKinds) == StickerApiRequest::SRT_None, "one row per request type");
    Q_ASSERT(type >= 0 && type < StickerApiRequest::SRT_None && kKinds[type].type == type);
    return kKinds[type];
}

bool isSessionKind(StickerApiRequest::RequestType type)
{
    return kindOf(type).members & SessionKey;
}

// The path of a request, for the requests themselves and for warnings, which name the
// kind of request and never a body.
QString pathOf(const StickerApiRequest &request)
{
    // For example, SRT_BrowseCategory with index "12" gives "browse/index/12/", while
    // SRT_BrowseCategories gives plain "browse/index/". The index goes in unescaped, which is why
    // submit checks it before an indexed request is queued.
    const Kind &kind = kindOf(request.type());
    const QString path = QLatin1String(kind.path);
    return kind.indexed ? path + request.index() + QLatin1Char('/') : path;
}

void trace(const QString &text)
{
    KLOG(Logger::Warning, QStringLiteral("sticker server: ") + text);
}

// The elements of the reply's array that read completely as Record, in reply order.
template <class Record>
QList<Record> readList(const QJsonObject &reply, const QString &key, const StickerApiRequest &request)
{
    QList<Record> records;
    // A missing key or a value that is not an array gives an empty array here, so the result is an
    // empty list and nothing is logged.
    const QJsonArray elements = reply.value(key).toArray();
    for (const QJsonValue &element : elements) {
        Record record;
        if (record.fromJson(element.toObject()))
            records.append(record);
    }
    // Incomplete entries do not fail the reply: with 5 elements of which 3 read completely, the
    // caller gets those 3 and the log says "2 of 5 entries".
    if (records.size() != elements.size())
        trace(QStringLiteral("%1 of %2 entries of %3 skipped, keys missing")
                      .arg(elements.size() - records.size())
                      .arg(elements.size())
                      .arg(kindOf(request.type()).path));
    return records;
}

} // namespace

StickerApi::StickerApi(QObject *parent)
    : QObject(parent)
{
    registerStickerMetaTypes();
    registerStickerApiMetaTypes();
    m_network.setBaseUrl(ServiceEndpoints::stickerBaseUrl());
    connect(&m_network, &NetworkHandlerBase::replyReady, this, &StickerApi::replyReady);
    // Errors and time-outs share one slot, which tells them apart by the handler's last error.
    connect(&m_network, &NetworkHandlerBase::error, this, &StickerApi::cancelled);
    connect(&m_network, &NetworkHandlerBase::timeout, this, &StickerApi::cancelled);
}

void StickerApi::setRequestTimeout(int milliseconds)
{
    m_network.setTimeout(milliseconds);
}

void StickerApi::requestStickerUrl(const MessageStickerInfo &info)
{
    // These four members travel in the body and are read back by stickerOfUrlRequest, so both
    // methods must use the same keys.
    submit(StickerApiRequest::SRT_StickerDownload, QString(),
           QJsonObject{{StickerKeys::kFromUsername, info.fromUsername()},
                       {StickerKeys::kStickerVersion, info.stickerVersion()},
                       {StickerKeys::kPackageId, info.stickerPackageId()},
                       {StickerKeys::kStickerId, info.stickerId()}});
}

MessageStickerInfo StickerApi::stickerOfUrlRequest(const StickerApiRequest &request)
{
    // The request's own body serves as the record of what was asked, so a receiver of the error
    // signal can find the sticker without keeping a list of its own.
    const QJsonObject body = request.body();
    MessageStickerInfo info;
    info.setFromUsername(body.value(StickerKeys::kFromUsername).toString());
    info.setStickerVersion(body.value(StickerKeys::kStickerVersion).toString());
    info.setStickerPackageId(body.value(StickerKeys::kPackageId).toString());
    info.setStickerId(body.value(StickerKeys::kStickerId).toString());
    return info;
}

void StickerApi::authenticate()
{
    submit(StickerApiRequest::SRT_Authentication);
}

void StickerApi::browseCategories()
{
    submit(StickerApiRequest::SRT_BrowseCategories);
}

void StickerApi::freeStickers(int offset, int count)
{
    browsePackages(StickerApiRequest::SRT_BrowseFree, QString(), offset, count);
}

void StickerApi::mostDownloadedStickers(int offset, int count)
{
    browsePackages(StickerApiRequest::SRT_BrowseDownloads, QString(), offset, count);
}

void StickerApi::mostStarredStickers(int offset, int count)
{
    browsePackages(StickerApiRequest::SRT_BrowseStar, QString(), offset, count);
}

void StickerApi::newestStickers(int offset, int count)
{
    browsePackages(StickerApiRequest::SRT_BrowseDate, QString(), offset, count);
}

void StickerApi::browseCategory(const QString &categoryId, int offset, int count)
{
    browsePackages(StickerApiRequest::SRT_BrowseCategory, categoryId, offset, count);
}

void StickerApi::viewPackage(const QString &packageId)
{
    submit(StickerApiRequest::SRT_PackageView, packageId);
}

void StickerApi::openPackage(const QString &packageId)
{
    // Uses the same path and body as viewPackage. The separate type exists only so that the answer
    // leaves through openPackageInfo instead of viewPackageInfo.
    submit(StickerApiRequest::SRT_PackageOpen, packageId);
}

void StickerApi::packageDownloadLinks(const QString &packageId)
{
    submit(StickerApiRequest::SRT_PackageDownload, packageId);
}

void StickerApi::setStarsForPackage(const QString &packageId, int stars)
{
    // The count is sent as text, and decomposeSetStars likewise reads it back from text.
    submit(StickerApiRequest::SRT_PackageStars, packageId,
           QJsonObject{{StickerKeys::kStars, QString::number(stars)}});
}

void StickerApi::getBanners()
{
    submit(StickerApiRequest::SRT_Banner);
}

void StickerApi::browsePackages(StickerApiRequest::RequestType type, const QString &index,
                                int offset, int count)
{
    // Kinds without an indexed path ignore the index when the path is built, but it stays in the
    // request and comes back with the stickerPackages signal.
    submit(type, index, QJsonObject{{ApiKeys::Offset, offset}, {ApiKeys::Count, count}});
}

bool StickerApi::buildRequest(StickerApiRequest::RequestType type, const QString &index,
                              const QJsonObject &members, StickerApiRequest *request) const
{
    const unsigned wanted = kindOf(type).members;
    QJsonObject body = members;
    // Values are passed as callables so that a device id, request id or the like is only fetched
    // or generated when the kind's mask asks for it.
    const auto add = [&body, wanted](Member member, const QString &key, const auto &valueOf) {
        if (wanted & member)
            body.insert(key, valueOf());
    };
    add(RequestId, ApiKeys::RequestId, [] { return PacketGenerator::generateRequestId(); });
    add(PhoneNo, ApiKeys::PhoneNo, [] { return Globals::userName(); });
    add(HashMethod, ApiKeys::HashMethod, [] { return Globals::hashMethod(); });
    add(Language, ApiKeys::Language, [] { return Globals::language(); });
    add(DeviceId, ApiKeys::DeviceId, [] { return DeviceInfoProvider::getDeviceId(); });
    add(Resolution, StickerKeys::kResolution, [] { return StickerResolution::clientResolutionName(); });
    // The key is inserted even while it is still empty. Its presence in the body marks the request
    // for decomposeAuthentication, which fills in the real key later.
    add(SessionKey, kSessionKey, [this] { return m_sessionKey; });
    *request = StickerApiRequest(type, body, index);
    if (!(wanted & Signed))
        return true;
    // The signature covers the body with an empty "AuthValue" in it.
    const bool signedBody = PacketGenerator::insertAuthValue(body);
    // The body is stored whether or not signing succeeded. The request was also assigned before
    // signing, so on failure the caller still has its type and index to report through refuse.
    request->setBody(body);
    return signedBody;
}

void StickerApi::submit(StickerApiRequest::RequestType type, const QString &index,
                        const QJsonObject &members)
{
    StickerApiRequest request;
    const bool built = buildRequest(type, index, members, &request);
    // The request is built before this check so that the error signal can carry it complete. Only
    // indexed kinds are checked, since the others never place the index into a path.
    if (kindOf(type).indexed && !StickerPaths::isSafeIndex(index)) {
        refuse(request, QStringLiteral("its id cannot be placed into a path"));
        return;
    }
    if (!built) {
        refuse(request, QStringLiteral("it cannot be signed, the hash method is unknown"));
        return;
    }
    // Device kinds carry their own signature and need no session, so they must not trigger an
    // authentication; the authentication itself is one of them and would otherwise wait on itself.
    if (isSessionKind(type))
        queueSessionRequest(request);
    else
        queueRequest(request);
}

void StickerApi::refuse(const StickerApiRequest &request, const QString &why)
{
    trace(QStringLiteral("request to %1 not sent: %2").arg(kindOf(request.type()).path, why));
    // Queued so that the signal arrives after the public method has returned. The lambda holds its
    // own copy of the request, and with this object as context the call is dropped if the object
    // is destroyed first. Neither m_current nor the queue is touched, so a request in flight goes
    // on undisturbed.
    QMetaObject::invokeMethod(this, [this, request] { emit error(request); }, Qt::QueuedConnection);
}

void StickerApi::queueRequest(const StickerApiRequest &request)
{
    m_queue.enqueue(request);
    startNextRequest();
}

void StickerApi::queueSessionRequest(const StickerApiRequest &request)
{
    // The authentication must enter the queue before the request that needs it. Three browse calls
    // on a fresh object give the order authentication, first, second, third: the later calls find
    // the authentication pending and add no other, although the key is still empty.
    if (m_sessionKey.isEmpty() && !isAuthenticationPending())
        authenticate();
    queueRequest(request);
}

bool StickerApi::isAuthenticationPending() const
{
    // A request in flight has already left the queue, so it has to be looked at separately.
    if (m_current.type() == StickerApiRequest::SRT_Authentication)
        return true;
    for (const StickerApiRequest &queued : m_queue) {
        if (queued.type() == StickerApiRequest::SRT_Authentication)
            return true;
    }
    return false;
}

void StickerApi::startNextRequest()
{
    // Keeps at most one request in flight. Replies carry no reference to their request here, so a
    // second one sent in parallel could not be matched to its answer.
    if (!m_current.isEmpty() || m_queue.isEmpty())
        return;
    m_current = m_queue.dequeue();
    startRequest(m_current);
}

void StickerApi::startRequest(const StickerApiRequest &request)
{
    m_network.postJsonRequest(pathOf(request), request.body());
}

void StickerApi::finishCurrent()
{
    // Must come before startNextRequest, which does nothing while a current request is set.
    m_current.clear();
    startNextRequest();
}

void StickerApi::failCurrent(const QString &why)
{
    trace(QStringLiteral("request to %1 failed: %2").arg(kindOf(m_current.type()).path, why));
    // The signal goes out while m_current is still set. A slot that submits a new request in
    // response therefore only appends it to the queue, and the requests already waiting go first.
    const StickerApiRequest failed = m_current;
    emit error(failed);
    finishCurrent();
}

void StickerApi::cancelled()
{
    // With no current request there is nothing to fail, and failCurrent needs a real type to look
    // up its path.
    if (m_current.isEmpty())
        return;
    failCurrent(m_network.lastError() == QNetworkReply::TimeoutError ? QStringLiteral("timed out")
                                                                     : QStringLiteral("network error"));
}

void StickerApi::replyReady(QByteArray reply)
{
    if (m_current.isEmpty()) {
        trace(QStringLiteral("reply without a request discarded"));
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    if (!document.isObject()) {
        failCurrent(QStringLiteral("the reply is not a JSON object"));
        return;
    }
    const QJsonObject object = document.object();
    const int code = JsonRead::wholeInt(object.value(ApiKeys::ResultCode));
    switch (code) {
    // Only this case reaches finishCurrent at the end. The other branches return because they end
    // or replace the current request themselves; finishing again would drop the request they had
    // just started.
    case ApiResultCode::Success:
        // Runs before the current request is cleared, because the decoding reads its type and
        // index.
        decomposeReply(object);
        break;
    case ApiResultCode::Restart:
        processResultCode();
        return;
    default:
        // Refused: its owner hears of it, as of a request that failed on its way.
        failCurrent(QStringLiteral("result code %1").arg(code));
        return;
    }
    finishCurrent();
}

void StickerApi::processResultCode()
{
    // A new session for an authentication, or a second time for one request, would only be
    // answered the same way: the server is not giving out sessions.
    if (m_current.type() == StickerApiRequest::SRT_Authentication || m_current.isRepeat()) {
        failCurrent(QStringLiteral("the server asked for a new session again"));
        return;
    }
    StickerApiRequest repeat = m_current;
    repeat.setRepeat(true);
    // The repeat has to be in the queue before the authentication answers, since
    // decomposeAuthentication renews the key only in queued bodies. It goes to the end, behind
    // requests that were already waiting.
    m_queue.enqueue(repeat);
    StickerApiRequest authentication;
    if (!buildRequest(StickerApiRequest::SRT_Authentication, QString(), QJsonObject(),
                      &authentication)) {
        // No new session can be had, so the error names the authentication. finishCurrent then
        // ends the original request, whose repeat stays queued with its old key; if the server
        // again asks for a new session, the repeat mark makes it fail instead of looping.
        refuse(authentication, QStringLiteral("it cannot be signed, the hash method is unknown"));
        finishCurrent();
        return;
    }
    // The authentication takes the current place directly and bypasses the queue. Calling
    // finishCurrent here would send the next waiting request with the session the server has just
    // turned down.
    m_current = authentication;
    startRequest(m_current);
}

void StickerApi::decomposeReply(const QJsonObject &reply)
{
    switch (m_current.type()) {
    case StickerApiRequest::SRT_StickerDownload:
        decomposeDownload(reply);
        break;
    case StickerApiRequest::SRT_Authentication:
        decomposeAuthentication(reply);
        break;
    case StickerApiRequest::SRT_BrowseCategories:
        decomposeBrowseCats(reply);
        break;
    case StickerApiRequest::SRT_BrowseFree:
    case StickerApiRequest::SRT_BrowseDownloads:
    case StickerApiRequest::SRT_BrowseStar:
    case StickerApiRequest::SRT_BrowseDate:
    case StickerApiRequest::SRT_BrowseCategory:
        decomposePackageReq(reply);
        break;
    case StickerApiRequest::SRT_PackageView:
        decomposePackageInfo(reply, &StickerApi::viewPackageInfo);
        break;
    case StickerApiRequest::SRT_PackageOpen:
        decomposePackageInfo(reply, &StickerApi::openPackageInfo);
        break;
    case StickerApiRequest::SRT_PackageDownload:
        decomposePackageDownload(reply);
        break;
    case StickerApiRequest::SRT_PackageStars:
        decomposeSetStars(reply);
        break;
    case StickerApiRequest::SRT_Banner:
        decomposeBanners(reply);
        break;
    case StickerApiRequest::SRT_None:
        break;
    }
}

void StickerApi::decomposeAuthentication(const QJsonObject &reply)
{
    // Without a key in the reply the previous one stays in force and the queued bodies are left as
    // they are.
    const QString key = JsonRead::text(reply, kSessionKey);
    if (key.isEmpty()) {
        trace(QStringLiteral("authentication answered without a session key"));
        return;
    }
    m_sessionKey = key;
    for (StickerApiRequest &queued : m_queue) {
        QJsonObject body = queued.body();
        // Bodies without this member belong to the device kinds. Adding it would change a body
        // that has already been signed as a whole.
        if (!body.contains(kSessionKey))
            continue;
        body.insert(kSessionKey, m_sessionKey);
        queued.setBody(body);
    }
}

void StickerApi::decomposeDownload(const QJsonObject &reply)
{
    StickerUrl url;
    if (!url.fromJson(reply))
        trace(QStringLiteral("sticker image reply without URLs"));
    emit urlReady(url);
}

void StickerApi::decomposeBrowseCats(const QJsonObject &reply)
{
    // By id in text order; a later entry of an id replaces the earlier one.
    QMap<QString, StickerCategory> byId;
    // Ids "2", "10", "2" leave two categories, "10" before "2", because the keys compare as text;
    // the last "2" is the one kept.
    for (const StickerCategory &category : readList<StickerCategory>(reply, ApiKeys::Categories, m_current))
        byId.insert(category.id(), category);
    emit categories(byId.values());
}

void StickerApi::decomposePackageReq(const QJsonObject &reply)
{
    // One signal serves the five package listings, so type and index go along to tell the receiver
    // which list, and which category, the packages belong to.
    emit stickerPackages(m_current.type(), readList<StickerPackage>(reply, kPackages, m_current),
                         m_current.index());
}

void StickerApi::decomposePackageInfo(const QJsonObject &reply,
                                      void (StickerApi::*signal)(StickerPackageInfo))
{
    StickerPackageInfo info;
    if (info.fromJson(reply))
        emit(this->*signal)(info);
    else
        trace(QStringLiteral("package details without all their keys"));
}

void StickerApi::decomposePackageDownload(const QJsonObject &reply)
{
    QHash<StickerResolution::Resolution, QString> links;
    // Missing package data reads as an empty object, and the signal is then emitted with no links.
    // If two member names map to the same resolution, the later one replaces the earlier.
    const QJsonObject data = reply.value(kPackageData).toObject();
    for (auto member = data.constBegin(); member != data.constEnd(); ++member)
        links.insert(StickerResolution::fromName(member.key()), member.value().toString());
    emit stickerPackageLinks(JsonRead::text(reply, StickerKeys::kPackageId), links);
}

void StickerApi::decomposeSetStars(const QJsonObject &reply)
{
    // The values reported are those in the server's reply, not the ones that were sent.
    emit starsSet(JsonRead::text(reply, StickerKeys::kPackageId),
                  StickerJson::intFromText(reply.value(StickerKeys::kStars)));
}

void StickerApi::decomposeBanners(const QJsonObject &reply)
{
    emit bannersReady(readList<StickerBanner>(reply, kBanners, m_current));
}
