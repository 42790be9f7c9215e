/*
 * Plays a sticker server for the client: session keys, signed sticker addresses, a package
 * catalogue and the files these point to. The constructor makes reply() the server's fallback, and
 * reply() sorts requests by path: files need no credentials, authentication and sticker addresses
 * need a signature, and the rest needs the session key that authentication gave out last. The
 * catalogue comes from the packages given to setCatalogue(), or, while there are none, from
 * numbered packages computed on the spot. Files of all kinds share one table keyed by their full
 * path.
 */
#include "testserver/StickerTestService.h"

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

const QString kResultCode = QStringLiteral("ResultCode");
const QString kAuthValue = QStringLiteral("AuthValue");
const QString kPhoneNo = QStringLiteral("PhoneNo");
const QString kHashMethod = QStringLiteral("HashMethod");
const QString kSessionKey = QStringLiteral("SessionKey");
const QString kOffset = QStringLiteral("Offset");
const QString kCount = QStringLiteral("Count");
const QString kStars = QStringLiteral("Stars");
const QString kPackageId = QStringLiteral("PackageID");
const QString kStickerId = QStringLiteral("StickerID");
const QString kStickerVersion = QStringLiteral("StickerVersion");
const QString kFromUsername = QStringLiteral("FromUsername");

const QByteArray kAuthenticationPath = "/authentication/";
const QByteArray kStickerDownloadPath = "/stickers/download/";
// From here to the banner the paths have no leading "/", because reply() cuts it before
// catalogue() compares them; the paths reply() compares itself keep theirs.
const QByteArray kCategoriesPath = "browse/index/";
const QByteArray kPackageViewPath = "packages/view/";
const QByteArray kPackageDownloadPath = "packages/download/";
const QByteArray kPackageStarsPath = "packages/stars/";
const QByteArray kBannerPath = "banner/";
const QByteArray kArchivesPath = "/archives/";
const QByteArray kGet = "GET";
// The fixed package lists; every one pages through the whole catalogue.
const QByteArray kListPaths[] = {"browse/Free/", "browse/Downloads", "browse/Star/", "browse/Date/"};

const char *const kCategoryIds[] = {"c1", "c2"};
// The densities a sticker's image is offered in, best last.
const char *const kDensities[] = {"hdpi", "xxhdpi"};

QJsonObject withResult(QJsonObject object, int code = 200)
{
    object.insert(kResultCode, code);
    return object;
}

// The id between a path's prefix and its closing "/"; empty when the path is not so made.
QString idAfter(const QByteArray &path, const QByteArray &prefix)
{
    // "packages/view/p7/" with the prefix "packages/view/" gives "p7". The size test asks for at
    // least one character between prefix and closing slash, so the bare prefix and
    // "packages/view//" give nothing; an inner slash, as in "packages/view/a/b/", is refused
    // below.
    if (!path.startsWith(prefix) || !path.endsWith('/') || path.size() <= prefix.size() + 1)
        return QString();
    const QByteArray id = path.mid(prefix.size(), path.size() - prefix.size() - 1);
    return id.contains('/') ? QString() : QString::fromUtf8(id);
}

// "p7" gives 7; anything else 0.
int packageNumber(const QString &id)
{
    if (!id.startsWith(QLatin1Char('p')))
        return 0;
    bool ok = false;
    const int number = id.mid(1).toInt(&ok);
    // Packages count from 1, which leaves 0 free to mean that there is no such package; a number
    // above kPackageCount gives 0 as well.
    return ok && number >= 1 && number <= StickerTestService::kPackageCount ? number : 0;
}

// What a package's page adds to its store entry: author, category, date added,
// description and the sheet of its stickers, then the votes of one to five stars.
QJsonObject withDetails(QJsonObject entry, const QStringList &texts, const QList<int> &stars, double mean)
{
    // The texts are matched to these keys by position and the index is not checked, so a caller
    // may pass at most five, in this order; the same goes for the star counts below.
    const char *const keys[] = {"Author", "CategoryID", "DateAdded", "Description", "StickersThumbnail"};
    for (int i = 0; i < texts.size(); ++i)
        entry.insert(QLatin1String(keys[i]), texts.at(i));
    const char *const starKeys[] = {"One", "Two", "Three", "Four", "Five"};
    QJsonObject votes;
    for (int i = 0; i < stars.size(); ++i)
        votes.insert(QLatin1String(starKeys[i]), QString::number(stars.at(i)));
    // The votes travel as digit texts, but the mean as a number. It is not computed here, so a
    // caller that changes the counts has to work out the mean again.
    entry.insert(kStars, votes);
    entry.insert(QStringLiteral("StarMean"), mean);
    return entry;
}

// Odd numbers fall into "c2" and even ones into "c1": package 1 gives index 1, package 2 index 0.
QString categoryOf(int number)
{
    return QLatin1String(kCategoryIds[number % 2]);
}

} // namespace

StickerTestService::StickerTestService(TestHttpServer *server)
    : m_server(server)
{
    // The handler keeps `this`, so the service has to live as long as the server may call it.
    server->setFallback([this](const RecordedRequest &request) { return reply(request); });
}

void StickerTestService::setUser(const QString &username, const QString &token)
{
    m_username = username;
    m_token = token;
}

// Further accounts stand beside the one of setUser(). For a name given to both, signatureHolds()
// takes the token of setUser().
void StickerTestService::addUser(const QString &username, const QString &token)
{
    m_otherUsers.insert(username, token);
}

// The path is matched whole, leading "/" included. Content given again for the same path replaces
// the earlier one.
void StickerTestService::serveFile(const QByteArray &path, const QByteArray &content)
{
    m_archives.insert(path, content);
}

// Takes the package list and registers every file its entries point to, so that the addresses
// built by entryOf(), detailsOf() and stickerUrl() can be fetched. Files are only added or
// replaced: those of an earlier catalogue stay served unless a new one takes their path. An empty
// list brings the numbered packages back.
void StickerTestService::setCatalogue(const QList<Package> &packages, const QByteArray &banner)
{
    m_catalogue = packages;
    serveFile("/banners/b1.png", banner);
    for (const Package &package : packages) {
        serveFile("/thumbnails/" + package.id.toUtf8() + ".png", package.thumbnail);
        serveFile("/sheets/" + package.id.toUtf8() + ".png", package.sheet);
        setArchive(package.id, package.archive);
        for (int n = 1; n <= package.stickers.size(); ++n) {
            // The same picture is served under each density, so a package of 3 stickers adds 6
            // image paths.
            for (const char *density : kDensities)
                serveFile(imagePath(package.id, QString::number(n), QLatin1String(density)), package.stickers.at(n - 1));
        }
    }
}

// Sticker 3 of package "p1" in "hdpi" gives "/images/p1/3_hdpi.png". setCatalogue() stores under
// this path and stickerUrl() builds its addresses from it, so the two stay in step.
QByteArray StickerTestService::imagePath(const QString &packageId, const QString &stickerId, const QString &density)
{
    return QStringLiteral("/images/%1/%2_%3.png").arg(packageId, stickerId, density).toUtf8();
}

// The pointer leads into m_catalogue and holds only until the next setCatalogue(); null for an
// unknown id.
const StickerTestService::Package *StickerTestService::givenPackage(const QString &id) const
{
    for (const Package &package : m_catalogue) {
        if (package.id == id)
            return &package;
    }
    return nullptr;
}

QJsonObject StickerTestService::catalogueEntry(const QString &id) const
{
    const Package *package = givenPackage(id);
    return package ? entryOf(*package) : QJsonObject();
}

QJsonObject StickerTestService::entryOf(const Package &package) const
{
    return QJsonObject{{QStringLiteral("ID"), package.id},
                       {QStringLiteral("Price"), QStringLiteral("0")},
                       {QStringLiteral("Thumbnail"), url(QStringLiteral("thumbnails/%1.png").arg(package.id))},
                       {QStringLiteral("Title"), package.title},
                       {QStringLiteral("Downloads"), QStringLiteral("120")}};
}

QJsonObject StickerTestService::detailsOf(const Package &package) const
{
    // The mean fits the votes: (1*3 + 3*4 + 8*5) / 12 = 55 / 12, about 4.58.
    return withDetails(entryOf(package), {package.designer, package.category, QStringLiteral("2024-03-01 17:05:00"),
                                          package.description, url(QStringLiteral("sheets/%1.png").arg(package.id))},
                       {0, 0, 1, 3, 8}, 4.58);
}

QJsonObject StickerTestService::givenPage(const QJsonObject &body, const QString &category) const
{
    // A missing or non-numeric value reads as 0 and a negative one is raised to 0, so a request
    // without a count gets an empty page.
    const int offset = std::max(0, body.value(kOffset).toInt());
    const int count = std::max(0, body.value(kCount).toInt());
    QJsonArray packages;
    int skipped = 0;
    for (const Package &package : m_catalogue) {
        if ((!category.isEmpty() && package.category != category) || packages.size() >= count)
            continue;
        // Only packages that passed the category test are counted, so the offset is a position
        // within the category. With offset 2 the first two see 0 and 1 and are passed over; the
        // third sees 2 and is taken.
        if (skipped++ < offset)
            continue;
        packages.append(entryOf(package));
    }
    return QJsonObject{{QStringLiteral("Packages"), packages}};
}

// Issued keys read "session-<n>", so none of them equals this word: clients holding one are
// refused until they authenticate again.
void StickerTestService::expireSessionKey()
{
    m_sessionKey = QStringLiteral("expired");
}

ScriptedReply StickerTestService::resultOnly(int code)
{
    return ScriptedReply::json(QJsonObject{{kResultCode, code}});
}

ScriptedReply StickerTestService::reply(const RecordedRequest &request)
{
    // Comes before everything else, so while the flag is set even authentication and files get the
    // code that a refused session key gets.
    if (m_restartStorm)
        return resultOnly(314);
    // Any GET below "/archives/" ends here, so an unknown archive gives 404 and not a session key
    // refusal. Other files are recognised only by being in the table.
    if (request.method == kGet && (request.path.startsWith(kArchivesPath) || m_archives.contains(request.path)))
        return archive(request.path);
    const QJsonObject body = request.json();
    if (request.path == kAuthenticationPath)
        return authentication(body);
    // This request proves itself by signature and carries no need of a session key, so it has to
    // be sorted out before the key check.
    if (request.path == kStickerDownloadPath)
        return stickerUrl(body);
    // The test for an empty key matters before the first authentication: a body without a key
    // reads as an empty text, which would otherwise equal the empty m_sessionKey.
    if (m_sessionKey.isEmpty() || body.value(kSessionKey).toString() != m_sessionKey) {
        ++m_sessionKeysRefused;
        return resultOnly(314);
    }
    ++m_sessionKeysAccepted;
    return catalogue(request.path.mid(1), body);
}

// Files the zip under the path that the package download answer points to, as both use
// archivePath().
void StickerTestService::setArchive(const QString &packageId, const QByteArray &zip)
{
    m_archives.insert(archivePath(packageId), zip);
}

QByteArray StickerTestService::archivePath(const QString &packageId)
{
    return kArchivesPath + packageId.toUtf8() + "_xxhdpi.zip";
}

ScriptedReply StickerTestService::archive(const QByteArray &path) const
{
    const auto found = m_archives.constFind(path);
    if (found == m_archives.constEnd())
        return ScriptedReply::raw("no such archive", 404);
    // The file is named by the last part of its path: "/archives/p1_xxhdpi.zip" gives
    // "p1_xxhdpi.zip".
    return ScriptedReply::file(*found, path.mid(path.lastIndexOf('/') + 1));
}

ScriptedReply StickerTestService::authentication(const QJsonObject &body)
{
    if (!signatureHolds(body))
        return resultOnly(kBadSignature);
    // One key is held for all accounts, so each successful authentication, whoever asks, ends the
    // key before it: "session-2" replaces "session-1".
    m_sessionKey = QStringLiteral("session-%1").arg(++m_keysIssued);
    return ScriptedReply::json(withResult({{kSessionKey, m_sessionKey}}));
}

// Addresses are made from the ids as sent, without looking the package up; an unknown sticker
// shows only when its image is fetched.
ScriptedReply StickerTestService::stickerUrl(const QJsonObject &body)
{
    if (!signatureHolds(body))
        return resultOnly(kBadSignature);
    const QString package = body.value(kPackageId).toString();
    const QString sticker = body.value(kStickerId).toString();
    QStringList resolutions;
    QJsonObject urls;
    for (const char *density : kDensities) {
        resolutions << QLatin1String(density);
        // The leading "/" is cut because url() takes paths without one.
        urls.insert(QLatin1String(density),
                    url(QString::fromUtf8(imagePath(package, sticker, QLatin1String(density)).mid(1))));
    }
    return ScriptedReply::json(withResult({{kStickerId, sticker},
                                           {QStringLiteral("PackageStickerID"), package},
                                           {kStickerVersion, body.value(kStickerVersion).toString()},
                                           {kFromUsername, body.value(kFromUsername).toString()},
                                           {QStringLiteral("Resolution"), resolutions.join(QLatin1Char(','))},
                                           {QStringLiteral("StickerURL"), urls}}));
}

// Answers the requests that need a session key. Each branch has two sources, the given packages or
// the numbered ones, and `given` picks between them for the whole request, so they never mix in
// one answer.
ScriptedReply StickerTestService::catalogue(const QByteArray &path, const QJsonObject &body) const
{
    if (path == kCategoriesPath) {
        QJsonArray categories;
        for (const char *id : kCategoryIds)
            categories.append(QJsonObject{{QStringLiteral("ID"), QLatin1String(id)},
                                          {QStringLiteral("Name"), QStringLiteral("Category ") + QLatin1String(id)},
                                          {QStringLiteral("Description"), QStringLiteral("Stickers")},
                                          {QStringLiteral("Thumbnail"), url(QStringLiteral("categories/") + QLatin1String(id))}});
        return ScriptedReply::json(withResult({{QStringLiteral("Categories"), categories}}));
    }
    const bool given = !m_catalogue.isEmpty();
    if (std::find(std::begin(kListPaths), std::end(kListPaths), path) != std::end(kListPaths))
        return ScriptedReply::json(withResult(given ? givenPage(body, QString()) : packagePage(body, QString())));
    const QString category = idAfter(path, kCategoriesPath);
    if (!category.isEmpty())
        return ScriptedReply::json(withResult(given ? givenPage(body, category) : packagePage(body, category)));
    if (path == kBannerPath) {
        const QJsonObject banner{{QStringLiteral("BannerId"), QStringLiteral("b1")},
                                 {QStringLiteral("ShowTime"), QStringLiteral("5")},
                                 {QStringLiteral("LocationUrl"), url(QStringLiteral("banners/b1.png"))}};
        return ScriptedReply::json(withResult({{QStringLiteral("Banners"), QJsonArray{banner}}}));
    }
    for (const QByteArray &prefix : {kPackageViewPath, kPackageDownloadPath, kPackageStarsPath}) {
        const QString id = idAfter(path, prefix);
        // An empty id means that the path does not belong to this prefix or is badly formed; the
        // next prefix is tried, and after the last one the answer is 404.
        if (id.isEmpty())
            continue;
        const Package *package = givenPackage(id);
        // Once packages are given, the numbered ones no longer exist: "p3" is then known only if a
        // given package has that id.
        const int number = given ? 0 : packageNumber(id);
        if (!package && number == 0)
            return resultOnly(kUnknownEntry);
        if (prefix == kPackageViewPath)
            return ScriptedReply::json(withResult(package ? detailsOf(*package) : packageDetails(number)));
        if (prefix == kPackageDownloadPath)
            return ScriptedReply::json(withResult(
                    {{kPackageId, id},
                     {QStringLiteral("PackageData"),
                      QJsonObject{{QStringLiteral("xxhdpi"), url(QString::fromUtf8(archivePath(id).mid(1)))}}}}));
        // A vote is echoed back and not stored, so the star counts on the package's page stay as
        // they are.
        return ScriptedReply::json(withResult({{kPackageId, id}, {kStars, body.value(kStars).toString()}}));
    }
    return ScriptedReply::raw("no such path", 404);
}

// Pages through the numbered packages by the rules of givenPage(). In "c1", which holds the even
// numbers, offset 1 and count 2 pass over p2 and give p4 and p6, as far as kPackageCount reaches.
QJsonObject StickerTestService::packagePage(const QJsonObject &body, const QString &category) const
{
    const int offset = std::max(0, body.value(kOffset).toInt());
    const int count = std::max(0, body.value(kCount).toInt());
    QJsonArray packages;
    int skipped = 0;
    for (int number = 1; number <= kPackageCount && packages.size() < count; ++number) {
        if (!category.isEmpty() && categoryOf(number) != category)
            continue;
        if (skipped++ < offset)
            continue;
        packages.append(packageEntry(number));
    }
    return QJsonObject{{QStringLiteral("Packages"), packages}};
}

// All values follow from the number, so a test can predict them: package 4 has price 4 % 3 = "1"
// and "400" downloads.
QJsonObject StickerTestService::packageEntry(int number) const
{
    const QString id = QStringLiteral("p%1").arg(number);
    return QJsonObject{{QStringLiteral("ID"), id},
                       {QStringLiteral("Price"), QString::number(number % 3)},
                       {QStringLiteral("Thumbnail"), url(QStringLiteral("thumbnails/") + id)},
                       {QStringLiteral("Title"), QStringLiteral("Package %1").arg(number)},
                       {QStringLiteral("Downloads"), QString::number(number * 100)}};
}

QJsonObject StickerTestService::packageDetails(int number) const
{
    // The mean again fits the votes: (1 + 4 + 9 + 16 + 25) / 15 = 55 / 15, about 3.67.
    return withDetails(packageEntry(number),
                       {QStringLiteral("Designer %1").arg(number), categoryOf(number), QStringLiteral("2019-03-01 17:05:00"),
                        QStringLiteral("Stickers of package %1").arg(number), url(QStringLiteral("sheets/p%1.png").arg(number))},
                       {1, 2, 3, 4, 5}, 3.67);
}

// Recomputes the digest over the body and the account's token and compares it with the one sent.
// Every call adds to exactly one of the two counters, so a request must be checked only once.
bool StickerTestService::signatureHolds(const QJsonObject &body)
{
    const QString user = body.value(kPhoneNo).toString();
    const QString token = user == m_username ? m_token : m_otherUsers.value(user);
    // An unknown account yields an empty token and is refused here, since a digest over an empty
    // token could be made by anyone.
    bool holds = !user.isEmpty() && !token.isEmpty();
    if (holds) {
        QJsonObject unsigned_ = body;
        // The field is blanked, not removed, so the signed text still contains its key with an
        // empty value. QJsonObject writes its keys sorted, so the order in which the client sent
        // them does not matter.
        unsigned_.insert(kAuthValue, QString());
        const QByteArray expected = WebApiTestService::hexDigest(
                QJsonDocument(unsigned_).toJson(QJsonDocument::Compact) + token.toUtf8(),
                body.value(kHashMethod).toString());
        // An empty digest is refused outright; otherwise a body with an empty signature would
        // match it.
        holds = !expected.isEmpty() && body.value(kAuthValue).toString().toUtf8() == expected;
    }
    ++(holds ? m_signaturesAccepted : m_signaturesRefused);
    return holds;
}

// Joins without adding a slash, so callers pass "banners/b1.png" and not "/banners/b1.png".
QString StickerTestService::url(const QString &path) const
{
    return m_server->baseUrl() + path;
}
