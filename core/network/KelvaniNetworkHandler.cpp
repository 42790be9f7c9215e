/*
 * Limits TLS to a chosen set of certificates. The process-wide configType picks the set;
 * setSslConfiguration installs it as the request's only authorities, and checkCertificate later
 * compares the server's certificate with the set's first entry. The base class calls
 * switchSslConfigType on a TLS error, which affects the requests started afterwards.
 */
#include "network/KelvaniNetworkHandler.h"

#include "network/ServiceEndpoints.h"

#include <QAtomicInt>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace {

QAtomicInt configType(KelvaniNetworkHandler::NewSet);

struct LoadedSet {
    QStringList files;
    QList<QSslCertificate> certificates;
};

struct CertificateCache {
    QMutex lock;
    // Indexed by the SslConfigType value, 0 or 1, so a type must pass isKnownType before it is
    // used here.
    LoadedSet sets[2];
};

CertificateCache &cache()
{
    static CertificateCache instance;
    return instance;
}

bool isKnownType(int type)
{
    return type == KelvaniNetworkHandler::NewSet || type == KelvaniNetworkHandler::OldSet;
}

// The verify depth follows the length of each built-in chain.
int verifyDepth(int type)
{
    return type == KelvaniNetworkHandler::NewSet ? 4 : 3;
}

} // namespace

KelvaniNetworkHandler::KelvaniNetworkHandler(QObject *parent)
    : NetworkHandlerBase(parent)
{
}

int KelvaniNetworkHandler::sslConfigType()
{
    return configType.loadAcquire();
}

QList<QSslCertificate> KelvaniNetworkHandler::certificateSet(int type)
{
    if (!isKnownType(type))
        return {};
    const QStringList files = ServiceEndpoints::pinnedCertificateFiles(
            static_cast<ServiceEndpoints::CertificateSet>(type));
    CertificateCache &certificates = cache();
    QMutexLocker locker(&certificates.lock);
    LoadedSet &set = certificates.sets[type];
    // A changed file list starts over with one null entry per path. Indexes therefore match the
    // files, and position 0 stays the pinned certificate's even when its file cannot be read.
    if (set.files != files) {
        set.files = files;
        set.certificates = QList<QSslCertificate>();
        for (int i = 0; i < files.size(); ++i)
            set.certificates.append(QSslCertificate());
    }
    for (int i = 0; i < files.size(); ++i) {
        // If only the second of three files failed, the next call reads just that one again.
        if (set.certificates.at(i).isNull())
            set.certificates[i] = loadCertificate(files.at(i));
    }
    return set.certificates;
}

void KelvaniNetworkHandler::setSslConfiguration(QNetworkRequest &request)
{
    const int type = sslConfigType();
    if (!isKnownType(type))
        return;
    QList<QSslCertificate> authorities;
    for (const QSslCertificate &certificate : certificateSet(type)) {
        if (!certificate.isNull())
            authorities.append(certificate);
    }
    QSslConfiguration configuration = request.sslConfiguration();
    // Replaces the system's trusted roots and stops their loading on demand.
    configuration.setCaCertificates(authorities);
    configuration.setPeerVerifyDepth(verifyDepth(type));
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(configuration);
}

bool KelvaniNetworkHandler::checkCertificate(QNetworkReply *reply)
{
    const int type = sslConfigType();
    if (!reply || !isKnownType(type))
        return false;
    // value(0) gives a null certificate for an empty set; the null check below keeps that from
    // matching a reply that has no peer certificate.
    const QSslCertificate pinned = certificateSet(type).value(0);
    return !pinned.isNull() && reply->sslConfiguration().peerCertificate() == pinned;
}

void KelvaniNetworkHandler::switchSslConfigType()
{
    // Swaps only when the value is still NewSet, so several handlers failing together cannot flip
    // it back.
    configType.testAndSetOrdered(NewSet, OldSet);
}

void KelvaniNetworkHandler::resetSslConfigTypeForTesting()
{
    configType.storeRelease(NewSet);
}
