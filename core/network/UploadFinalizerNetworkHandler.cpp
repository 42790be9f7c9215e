/*
 * Sets the User-Agent on the request as its only change, leaving everything else as it was handed
 * in.
 */
#include "network/UploadFinalizerNetworkHandler.h"

#include "runtime/DeviceInfoProvider.h"

#include <QNetworkRequest>

UploadFinalizerNetworkHandler::UploadFinalizerNetworkHandler(QObject *parent)
    : NetworkHandlerBase(parent)
{
}

void UploadFinalizerNetworkHandler::setHeaders(QNetworkRequest &request)
{
    request.setHeader(QNetworkRequest::UserAgentHeader, DeviceInfoProvider::userAgent());
}
