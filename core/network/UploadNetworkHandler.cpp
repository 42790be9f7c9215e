#include "network/UploadNetworkHandler.h"

#include "runtime/DeviceInfoProvider.h"

#include <QNetworkRequest>

namespace {
const QByteArray kUploadOffset = QByteArrayLiteral("Upload-Offset");
const QByteArray kContentLength = QByteArrayLiteral("Content-Length");
const QByteArray kPlainText = QByteArrayLiteral("text/plain");
}

UploadNetworkHandler::UploadNetworkHandler(QObject *parent)
    : NetworkHandlerBase(parent)
{
    // A file goes in hundreds of chunks: a network thread made and ended for each would
    // cost more than the chunk itself.
    setKeepAccessManager(true);
}

void UploadNetworkHandler::postChunk(const QUrl &url, qint64 offset, const QByteArray &chunk)
{
    uploadOffset = offset;
    contentLength = chunk.size();
    post(url, chunk);
}

void UploadNetworkHandler::requestStatus(const QUrl &url)
{
    uploadOffset = 0;
    contentLength = 0;
    get(url);
}

void UploadNetworkHandler::setHeaders(QNetworkRequest &request)
{
    if (contentLength == 0)
        return;
    request.setRawHeader(kUploadOffset, QByteArray::number(uploadOffset));
    // Qt keeps raw and known headers in step, so this is the one Content-Length sent.
    request.setRawHeader(kContentLength, QByteArray::number(contentLength));
    request.setHeader(QNetworkRequest::ContentTypeHeader, kPlainText);
    request.setHeader(QNetworkRequest::UserAgentHeader, DeviceInfoProvider::userAgent());
}
