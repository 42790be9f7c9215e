#pragma once

#include "network/KelvaniNetworkHandler.h"

// The handler of the web-API procedures, the upload "exists" and "start session" requests
// and the sticker client: pinned TLS plus the service's headers (the client's User-Agent
// and Content-Type "JSON").
class NetworkHandler : public KelvaniNetworkHandler
{
    Q_OBJECT

public:
    explicit NetworkHandler(QObject *parent = nullptr);

    void setHeaders(QNetworkRequest &request) override;
};
