#include "network/FileServerTrust.h"

#include "network/NetworkHandlerBase.h"
#include "network/ServiceEndpoints.h"
#include "platform/Logger.h"

#include <QMutex>
#include <QMutexLocker>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace {

struct Authorities {
    QMutex lock;
    QStringList files;
    QList<QSslCertificate> loaded;   // one per file; null until read
    QList<QSslCertificate> systemRoots;
    bool systemRootsRead = false;
};

Authorities &authorities()
{
    static Authorities instance;
    return instance;
}

// The named authorities that could be read; the caller holds the lock.
QList<QSslCertificate> readable(Authorities &state, const QStringList &files)
{
    if (state.files != files) {
        state.files = files;
        state.loaded = QList<QSslCertificate>();
        for (int i = 0; i < files.size(); ++i)
            state.loaded.append(QSslCertificate());
    }
    QList<QSslCertificate> found;
    for (int i = 0; i < files.size(); ++i) {
        if (state.loaded.at(i).isNull())
            state.loaded[i] = NetworkHandlerBase::loadCertificate(files.at(i));
        if (state.loaded.at(i).isNull())
            KLOG(Logger::Warning, QStringLiteral("the authority %1 holds no DER certificate")
                                          .arg(files.at(i)));
        else
            found.append(state.loaded.at(i));
    }
    return found;
}

} // namespace

namespace FileServerTrust {

void apply(QNetworkRequest &request)
{
    const QStringList files = ServiceEndpoints::fileServerAuthorityFiles();
    if (files.isEmpty())
        return;
    Authorities &state = authorities();
    QMutexLocker locker(&state.lock);
    const QList<QSslCertificate> added = readable(state, files);
    if (added.isEmpty())
        return;
    // A list of its own ends Qt's loading of the system's roots on demand: they are read
    // once (a few hundred milliseconds), and only when the environment names authorities.
    if (!state.systemRootsRead) {
        state.systemRoots = QSslConfiguration::systemCaCertificates();
        state.systemRootsRead = true;
    }
    QSslConfiguration configuration = request.sslConfiguration();
    configuration.setCaCertificates(state.systemRoots + added);
    request.setSslConfiguration(configuration);
}

} // namespace FileServerTrust
