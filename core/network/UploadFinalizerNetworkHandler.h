#pragma once

#include "network/NetworkHandlerBase.h"

// The handler of the request that closes an upload session: a GET with the client's
// User-Agent and the base TLS settings. Owned by the upload finalizer, on its thread.
class UploadFinalizerNetworkHandler : public NetworkHandlerBase
{
    Q_OBJECT

public:
    explicit UploadFinalizerNetworkHandler(QObject *parent = nullptr);

    void setHeaders(QNetworkRequest &request) override;
};
