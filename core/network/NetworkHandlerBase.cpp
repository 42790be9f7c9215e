#include "network/NetworkHandlerBase.h"

#include "network/FileServerTrust.h"
#include "platform/Logger.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

NetworkHandlerBase::NetworkHandlerBase(QObject *parent)
    : QObject(parent), timer(this)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &NetworkHandlerBase::requestTimedout);
    setTimeout(kDefaultTimeoutMs);
}

void NetworkHandlerBase::setBaseUrl(const QString &baseUrl)
{
    m_baseUrl = baseUrl;
}

QString NetworkHandlerBase::baseUrl() const
{
    return m_baseUrl;
}

void NetworkHandlerBase::setTimeout(int milliseconds)
{
    m_timeoutInterval = milliseconds;
}

int NetworkHandlerBase::timeoutInterval() const
{
    return m_timeoutInterval;
}

void NetworkHandlerBase::setMaxReplySize(qint64 bytes)
{
    m_maxReplyBytes = bytes;
}

qint64 NetworkHandlerBase::maxReplySize() const
{
    return m_maxReplyBytes;
}

void NetworkHandlerBase::postRequest(const QString &path, const QByteArray &data)
{
    post(resolve(path), data);
}

void NetworkHandlerBase::getRequest(const QString &path)
{
    get(resolve(path));
}

void NetworkHandlerBase::postJsonRequest(const QString &path, const QJsonValue &value)
{
    QByteArray body;
    if (value.isObject())
        body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    post(resolve(path), body);
}

void NetworkHandlerBase::post(const QUrl &url, const QByteArray &data)
{
    send(url, data, true);
}

void NetworkHandlerBase::get(const QUrl &url)
{
    send(url, QByteArray(), false);
}

QUrl NetworkHandlerBase::resolve(const QString &path) const
{
    return QUrl(m_baseUrl + path, QUrl::TolerantMode);
}

void NetworkHandlerBase::send(const QUrl &url, const QByteArray &data, bool isPost)
{
    QNetworkRequest request(url);
    setHeaders(request);
    setSslConfiguration(request);
    initialize();
    m_lastError = QNetworkReply::NoError;
    m_lastStatusCode = 0;
    m_replyTooLarge = false;
    networkReply = isPost ? networkAccessManager->post(request, data)
                          : networkAccessManager->get(request);
    limitReadAhead();
    connect(networkReply, &QNetworkReply::metaDataChanged, this,
            &NetworkHandlerBase::refuseOversizedReply);
    connect(networkReply, &QNetworkReply::readyRead, this, &NetworkHandlerBase::takeArrived);
    connect(networkReply, &QNetworkReply::errorOccurred, this, &NetworkHandlerBase::requestError);
    connect(networkReply, &QNetworkReply::finished, this, &NetworkHandlerBase::finished);
    if (isPost)
        connect(networkReply, &QNetworkReply::uploadProgress, this,
                &NetworkHandlerBase::uploadProgress);
}

// The body is taken as it arrives, and Qt's network thread reads only this far ahead of
// it: a body past the limit is refused as soon as it is, and nothing reads the connection
// meanwhile. A POST starts in Qt's network thread only at the next turn of the event loop,
// and a size set before that start never reaches it (that thread then reads as fast as the
// server writes, gigabytes a second on loopback, however soon the reply is dropped): the
// size is set again once the request has started.
void NetworkHandlerBase::limitReadAhead()
{
    networkReply->setReadBufferSize(kReadAheadBytes);
    QMetaObject::invokeMethod(networkReply, [reply = networkReply] {
        if (reply)
            reply->setReadBufferSize(kReadAheadBytes);
    }, Qt::QueuedConnection);
}

void NetworkHandlerBase::initialize()
{
    abortRequest();
    if (!networkAccessManager) {
        networkAccessManager = new QNetworkAccessManager(this);
        connect(networkAccessManager, &QNetworkAccessManager::sslErrors, this,
                &NetworkHandlerBase::sslErrors);
        connect(networkAccessManager, &QNetworkAccessManager::encrypted, this,
                &NetworkHandlerBase::socketEncrypted);
    }
    timer.start(m_timeoutInterval);
}

void NetworkHandlerBase::setHeaders(QNetworkRequest &)
{
}

void NetworkHandlerBase::setSslConfiguration(QNetworkRequest &request)
{
    FileServerTrust::apply(request);
}

bool NetworkHandlerBase::checkCertificate(QNetworkReply *)
{
    return true;
}

void NetworkHandlerBase::switchSslConfigType()
{
}

void NetworkHandlerBase::abortRequest()
{
    timer.stop();
    if (networkReply) {
        networkReply->blockSignals(true);
        networkReply->disconnect();
    }
    const bool dropManager = networkAccessManager && !m_keepAccessManager;
    if (dropManager) {
        networkAccessManager->blockSignals(true);
        networkAccessManager->disconnect();
    }
    if (networkReply) {
        // A reply that already failed is over; aborting it again only upsets Qt.
        if (networkReply->error() == QNetworkReply::NoError)
            networkReply->abort();
        networkReply->deleteLater();
        networkReply.clear();
    }
    if (dropManager) {
        networkAccessManager->deleteLater();
        networkAccessManager.clear();
    }
    m_received.clear();
}

bool NetworkHandlerBase::isRunning() const
{
    return !networkReply.isNull();
}

QSslCertificate NetworkHandlerBase::loadCertificate(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSslCertificate();
    const QList<QSslCertificate> certificates = QSslCertificate::fromDevice(&file, QSsl::Der);
    return certificates.size() == 1 ? certificates.first() : QSslCertificate();
}

// Every outcome ends the request first, so the owner may start the next one from its slot.
// The trace names the handler, the host and the cause; paths, headers and bodies stay out.
void NetworkHandlerBase::failWith(void (NetworkHandlerBase::*signal)(),
                                  QNetworkReply::NetworkError cause)
{
    if (cause == QNetworkReply::NoError && networkReply)
        cause = networkReply->error();
    // A reply that finished without an error but also without a body.
    if (cause == QNetworkReply::NoError)
        cause = QNetworkReply::UnknownContentError;
    m_lastError = cause;
    keepStatusCode();
    const QString host = networkReply ? networkReply->url().host() : QString();
    KLOG(Logger::Warning, QStringLiteral("%1: request to %2 failed: %3")
                              .arg(QLatin1String(metaObject()->className()), host,
                                   QLatin1String(QMetaEnum::fromType<QNetworkReply::NetworkError>()
                                                     .valueToKey(cause))));
    abortRequest();
    (this->*signal)();
}

void NetworkHandlerBase::keepStatusCode()
{
    if (networkReply)
        m_lastStatusCode = networkReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool NetworkHandlerBase::refuseOversizedReply()
{
    if (!networkReply)
        return false;
    const QVariant declared = networkReply->header(QNetworkRequest::ContentLengthHeader);
    if (m_received.size() <= m_maxReplyBytes
        && (!declared.isValid() || declared.toLongLong() <= m_maxReplyBytes))
        return false;
    KLOG(Logger::Warning, QStringLiteral("%1: reply from %2 refused, larger than %3 bytes")
                              .arg(QLatin1String(metaObject()->className()), networkReply->url().host())
                              .arg(m_maxReplyBytes));
    m_replyTooLarge = true;
    failWith(&NetworkHandlerBase::error, QNetworkReply::ProtocolFailure);
    return true;
}

bool NetworkHandlerBase::takeArrived()
{
    if (!networkReply)
        return false;
    // One byte past the limit is enough to refuse: no more is ever held.
    m_received += networkReply->read(qMin(m_maxReplyBytes + 1 - m_received.size(), networkReply->bytesAvailable()));
    return !refuseOversizedReply();
}

void NetworkHandlerBase::requestTimedout()
{
    failWith(&NetworkHandlerBase::timeout, QNetworkReply::TimeoutError);
}

void NetworkHandlerBase::requestError(QNetworkReply::NetworkError)
{
    failWith(&NetworkHandlerBase::error);
}

void NetworkHandlerBase::finished()
{
    if (!networkReply || refuseOversizedReply() || !takeArrived())
        return;
    if (m_received.isEmpty()) {
        failWith(&NetworkHandlerBase::error);
        return;
    }
    const QByteArray content = m_received;
    keepStatusCode();
    abortRequest();
    emit replyReady(content);
}

void NetworkHandlerBase::sslErrors(QNetworkReply *nr, const QList<QSslError> &)
{
    // A kept access manager may still speak of a reply already dropped.
    if (nr != networkReply)
        return;
    // TLS errors are never ignored: the request fails.
    switchSslConfigType();
    failWith(&NetworkHandlerBase::error, QNetworkReply::SslHandshakeFailedError);
}

void NetworkHandlerBase::socketEncrypted(QNetworkReply *reply)
{
    if (reply != networkReply)
        return;
    if (!checkCertificate(reply))
        failWith(&NetworkHandlerBase::error, QNetworkReply::SslHandshakeFailedError);
}
