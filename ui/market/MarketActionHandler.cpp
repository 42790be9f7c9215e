/*
 * Turns action codes from market elements into signals or an opened web page. doAction compares
 * the code exactly and in turn; a code that matches none falls through without effect. Only the
 * web address is handled here, everything else leaves as a command signal with actionData as its
 * payload.
 */
#include "market/MarketActionHandler.h"

#include "platform/Logger.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

const QString kLookupForPreview = QStringLiteral("L");
const QString kOpenCategory = QStringLiteral("OC");
const QString kOpenUrl = QStringLiteral("OU");
const QString kOpenLanding = QStringLiteral("OL");
const QString kLookup = QStringLiteral("J");
const QString kNone = QStringLiteral("NONE");

// The server's address may name any scheme; only web pages are opened from the market.
bool isWebAddress(const QUrl &url)
{
    // QUrl gives the scheme in lower case, so HTTPS in capitals passes too.
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

MarketActionHandler::MarketActionHandler(QObject *parent)
    : QObject(parent)
{
}

MarketActionHandler *MarketActionHandler::instance()
{
    static MarketActionHandler *const handler = new MarketActionHandler();
    return handler;
}

bool MarketActionHandler::isClickable(const QString &action)
{
    return !action.isEmpty() && action != kNone;
}

void MarketActionHandler::doAction(const QString &action, const QString &actionData)
{
    if (action == kLookupForPreview) {
        emit command(CMD_LookupForPreview, actionData);
    } else if (action == kOpenCategory) {
        // Sent before the command, since a fast answer could otherwise arrive first and leave the
        // sign showing after it.
        emit showLoadingSign();
        emit command(CMD_GetCategoryItems, actionData);
    } else if (action == kOpenUrl) {
        openWebAddress(actionData);
    } else if (action == kOpenLanding) {
        emit showLoadingSign();
        emit command(CMD_GetLanding, actionData);
    } else if (action == kLookup) {
        emit command(CMD_Lookup, actionData);
    }
}

void MarketActionHandler::openWebAddress(const QString &address)
{
    // Tolerant parsing mends stray characters such as blanks but adds no scheme, so an address
    // without one is refused.
    const QUrl url(address, QUrl::TolerantMode);
    if (!isWebAddress(url)) {
        KLOG(Logger::Warning, QStringLiteral("not a web address, not opened: scheme \"%1\"")
                                      .arg(url.scheme()));
        return;
    }
    QDesktopServices::openUrl(url);
}
