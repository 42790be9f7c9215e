#pragma once

#include "network/NetworkHandlerBase.h"

#include <QList>
#include <QSslCertificate>

// The network handler of every request to the service's own HTTPS servers: trusts only
// a built-in set of certificates and accepts only the pinned server certificate. Two sets
// exist; after the first TLS error of any handler of this family, every handler of the
// process uses the fallback set for the rest of the run.
class KelvaniNetworkHandler : public NetworkHandlerBase
{
    Q_OBJECT

public:
    enum SslConfigType { NewSet = 0, OldSet = 1 };

    explicit KelvaniNetworkHandler(QObject *parent = nullptr);

    void setSslConfiguration(QNetworkRequest &request) override;
    bool checkCertificate(QNetworkReply *reply) override;
    void switchSslConfigType() override;

    // The set every handler of the process uses now.
    static int sslConfigType();
    // The certificates of a set in CA-list order, the pinned one first; a file that cannot
    // be read gives a null entry and is read again on the next ask.
    static QList<QSslCertificate> certificateSet(int type);

    // Back to the current set, as at start-up; for tests only.
    static void resetSslConfigTypeForTesting();
};
