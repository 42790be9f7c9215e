/*
 * Adds the User-Agent and a fixed content type to each request; certificate handling is inherited,
 * and the base class calls setHeaders before applying the TLS configuration.
 */
#include "network/NetworkHandler.h"

#include "runtime/DeviceInfoProvider.h"

#include <QNetworkRequest>

namespace {
// The service expects this word, not a MIME type.
const char kJsonContentType[] = "JSON";
}

NetworkHandler::NetworkHandler(QObject *parent)
    : KelvaniNetworkHandler(parent)
{
}

void NetworkHandler::setHeaders(QNetworkRequest &request)
{
    request.setHeader(QNetworkRequest::UserAgentHeader, DeviceInfoProvider::userAgent());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(kJsonContentType));
}
