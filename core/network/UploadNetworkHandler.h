#pragma once

#include "network/NetworkHandlerBase.h"

// The handler of a resumable upload's chunks and status requests. Keeps Qt's default TLS
// trust (the file servers' upload addresses are handed out per session). Lives on the
// upload manager's thread.
class UploadNetworkHandler : public NetworkHandlerBase
{
    Q_OBJECT

public:
    explicit UploadNetworkHandler(QObject *parent = nullptr);

    // Posts one chunk that starts at `offset` of the file.
    void postChunk(const QUrl &url, qint64 offset, const QByteArray &chunk);
    // Asks how much of the file the server holds; a GET without any header.
    void requestStatus(const QUrl &url);

    void setHeaders(QNetworkRequest &request) override;

private:
    qint64 uploadOffset = 0;
    qint64 contentLength = 0;
};
