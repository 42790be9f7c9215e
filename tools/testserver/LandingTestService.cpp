/*
 * Puts ready-made JSON pages on the test server, one route per page id, and builds sample pages
 * for them. Both setters go through serve(), which checks each request's signature against the
 * web-API service and adds the result code to a copy of the page. The sample builders are static
 * and touch no server: their result has to be passed to a setter to be served.
 */
#include "testserver/LandingTestService.h"

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

#include <QJsonArray>
#include <QUrl>

namespace {

const QByteArray kLandingPrefix = "/landing/getlanding/";
const QByteArray kCategoryPrefix = "/landing/getCategoryItems/";
const QString kResultCode = QStringLiteral("ResultCode");
constexpr int kSignatureRefused = 311;

// An id as it arrives in the path: every character outside the unreserved set encoded, so
// that a slash stays inside the one segment.
QByteArray segment(const QString &id)
{
    // The slash is encoded as well: "a/b" becomes "a%2Fb", where a bare slash would split the id
    // into two path segments.
    return QUrl::toPercentEncoding(id);
}

QJsonObject item(int id, const QString &title, const QString &picture, const QString &action,
                 const QString &actionData)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("ti"), title},
            {QStringLiteral("im"), picture},
            {QStringLiteral("a"), action},
            {QStringLiteral("ad"), actionData}};
}

} // namespace

LandingTestService::LandingTestService(TestHttpServer *server, const WebApiTestService *service)
    : server(server)
    , service(service)
{
}

QByteArray LandingTestService::landingPath(const QString &id)
{
    return kLandingPrefix + segment(id) + '/';
}

QByteArray LandingTestService::categoryPath(const QString &id)
{
    return kCategoryPrefix + segment(id) + '/';
}

void LandingTestService::setLanding(const QString &id, const QJsonObject &page)
{
    serve(landingPath(id), page);
}

void LandingTestService::setCategory(const QString &id, const QJsonObject &page)
{
    serve(categoryPath(id), page);
}

void LandingTestService::serve(const QByteArray &path, const QJsonObject &page)
{
    // The page is captured by value, so later changes to the caller's object do not reach the
    // route; setting the id again is the way to change it. `this` is captured too, so this object
    // must live as long as requests can arrive.
    server->setRoute(path, [this, page](const RecordedRequest &request) {
        QJsonObject reply = page;
        reply.insert(kResultCode, service->signatureHolds(request.json()) ? 200 : kSignatureRefused);
        return ScriptedReply::json(reply);
    });
}

QJsonObject LandingTestService::sampleLanding(int pageId, const QString &pictureBase, int pictures)
{
    QJsonArray slides;
    for (int i = 1; i <= pictures; ++i) {
        // Slides are numbered from 1 in their id, title and picture name alike. Their action data
        // "12" is the id of the CATEGORY row below, so the two have to change together.
        slides.append(item(i, QStringLiteral("Slide %1").arg(i), pictureBase + QStringLiteral("slide%1.png").arg(i),
                           QStringLiteral("OC"), QStringLiteral("12")));
    }
    QJsonArray tiles;
    for (int i = 1; i <= 2; ++i) {
        // Tile ids start at 101, which keeps them apart from the slide ids for up to 100 slides.
        QJsonObject tile = item(100 + i, QStringLiteral("Channel %1").arg(i), pictureBase + QStringLiteral("tile.png"),
                                QStringLiteral("J"), QStringLiteral("@channel%1").arg(i));
        tile.insert(QStringLiteral("st"), QStringLiteral("Members %1").arg(i));
        tiles.append(tile);
    }
    const QJsonArray rows{
        QJsonObject{{QStringLiteral("ty"), QStringLiteral("SLIDER")}, {QStringLiteral("id"), 1},
                    {QStringLiteral("in"), 4}, {QStringLiteral("Items"), slides}},
        QJsonObject{{QStringLiteral("ty"), QStringLiteral("CATEGORY")}, {QStringLiteral("id"), QStringLiteral("12")},
                    {QStringLiteral("ti"), QStringLiteral("Suggested")}, {QStringLiteral("hm"), 1},
                    {QStringLiteral("Items"), tiles}},
    };
    return {{QStringLiteral("LandingPageId"), pageId}, {QStringLiteral("Rows"), rows}};
}

QJsonObject LandingTestService::sampleCategory(int categoryId, const QString &pictureUrl)
{
    QJsonArray tiles;
    for (int i = 1; i <= 2; ++i)
        tiles.append(item(200 + i, QStringLiteral("Channel %1").arg(i), pictureUrl, QStringLiteral("J"),
                          QStringLiteral("@category%1").arg(i)));
    return {{QStringLiteral("Title"), QStringLiteral("Category %1").arg(categoryId)},
            {QStringLiteral("CategoryId"), categoryId},
            {QStringLiteral("Image"), pictureUrl},
            {QStringLiteral("Items"), tiles}};
}
