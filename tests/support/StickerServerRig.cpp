/*
 * Runs a local sticker server with one StickerApi client and turns the client's signals into text
 * lines a test can wait for and compare. The constructor starts the server, publishes its address
 * and the session values, then makes the client and connects the recorders. The address variable
 * and Globals belong to the whole process, so a second rig alive at the same time would replace
 * the first one's values.
 */
#include "support/StickerServerRig.h"

#include "runtime/Globals.h"
#include "stickers/StickerApi.h"
#include "support/PinnedTls.h"

#include <QDeadlineTimer>
#include <QTest>

namespace {

const QString kServerName = QStringLiteral("sticker");
const QString kAuthorityName = QStringLiteral("sticker-root");

} // namespace

QString requestTypeName(StickerApiRequest::RequestType type)
{
    // Indexed by the enum's value, so the names must stay in the enum's order from 0; a type added
    // in the middle of the enum needs its name at the same place here.
    static const char *const names[] = {"StickerDownload", "Authentication", "BrowseCategories",
                                        "BrowseFree", "BrowseDownloads", "BrowseStar", "BrowseDate",
                                        "BrowseCategory", "PackageView", "PackageOpen",
                                        "PackageDownload", "PackageStars", "Banner", "None"};
    return QLatin1String(names[type]);
}

StickerServerRig::StickerServerRig(bool tls)
{
    // A failed start does not end the constructor but is kept in `ready`, so a test checks
    // isReady() before it relies on the server.
    ready = tls ? PinnedTls::start(server, kServerName, kAuthorityName) : server.startPlain();
    qputenv("KELVANI_STICKER_URL", server.baseUrl().toUtf8());
    Globals::setUserName(service.username());
    Globals::setToken(service.token());
    Globals::setHashMethod(QStringLiteral("SHA256"));
    Globals::setLanguage(QStringLiteral("FA"));
    api = std::make_unique<StickerApi>();
    watch();
}

StickerServerRig::~StickerServerRig()
{
    // Ended here by hand, while the address is still set. `events` and `errors` are declared after
    // `api` and would otherwise be destroyed before it, leaving the recorders without their lists
    // if the client signalled while ending.
    api.reset();
    qunsetenv("KELVANI_STICKER_URL");
}

void StickerServerRig::watch()
{
    StickerApi *client = api.get();
    connect(client, &StickerApi::urlReady, this, [this](const StickerUrl &url) {
        events << QStringLiteral("urlReady:") + url.stickerInfo().stickerId();
    });
    connect(client, &StickerApi::categories, this, [this](const QList<StickerCategory> &cats) {
        QStringList ids;
        for (const StickerCategory &category : cats)
            ids << category.id();
        events << QStringLiteral("categories:") + ids.join(',');
    });
    connect(client, &StickerApi::stickerPackages, this,
            [this](StickerApiRequest::RequestType type, const QList<StickerPackage> &packages,
                   const QString &index) {
                events << QStringLiteral("packages:%1:%2:%3").arg(requestTypeName(type)).arg(packages.size()).arg(index);
            });
    connect(client, &StickerApi::viewPackageInfo, this,
            [this](const StickerPackageInfo &info) { events << QStringLiteral("view:") + info.id(); });
    connect(client, &StickerApi::openPackageInfo, this,
            [this](const StickerPackageInfo &info) { events << QStringLiteral("open:") + info.id(); });
    connect(client, &StickerApi::stickerPackageLinks, this,
            [this](const QString &id) { events << QStringLiteral("links:") + id; });
    connect(client, &StickerApi::starsSet, this, [this](const QString &id, int stars) {
        events << QStringLiteral("stars:%1:%2").arg(id).arg(stars);
    });
    connect(client, &StickerApi::bannersReady, this, [this](const QList<StickerBanner> &banners) {
        events << QStringLiteral("banners:%1").arg(banners.size());
    });
    connect(client, &StickerApi::error, this, [this](const StickerApiRequest &request) {
        // The request and its text are recorded together, so the first "error:" event belongs to
        // errors[0], the second to errors[1].
        errors << request;
        events << QStringLiteral("error:%1:%2").arg(requestTypeName(request.type()), request.index());
    });
}

bool StickerServerRig::waitForEvent(const QString &event, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Waiting runs the event loop, which lets the client and server work. An event recorded before
    // the call counts too, so a test that expects the same text again clears `events` first.
    while (!events.contains(event) && !deadline.hasExpired())
        QTest::qWait(5);
    return events.contains(event);
}

QStringList StickerServerRig::paths() const
{
    QStringList found;
    for (const RecordedRequest &request : server.requests())
        found << QString::fromUtf8(request.path);
    return found;
}
