#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkRequest;

// Makes one HTTP(S) request at a time and answers it with exactly one of replyReady,
// error or timeout. Never retries and never looks into the body: its owner (a request
// controller, an upload job, the sticker client) decides. A reply larger than the size
// limit is an error, however it arrives, and its connection is closed as soon as it is.
// Lives on its owner's thread. Subclasses change the headers, the TLS configuration and the
// server certificate check.
class NetworkHandlerBase : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultTimeoutMs = 20000;
    // Web-API replies are small JSON objects; anything near this size is not one.
    static constexpr qint64 kDefaultMaxReplyBytes = 4 * 1024 * 1024;
    // How far Qt's network thread reads ahead of the handler taking the body.
    static constexpr qint64 kReadAheadBytes = 256 * 1024;

    explicit NetworkHandlerBase(QObject *parent = nullptr);

    // Prefix of the paths given to postRequest, getRequest and postJsonRequest.
    void setBaseUrl(const QString &baseUrl);
    QString baseUrl() const;
    // How long a request may take from its start, in milliseconds.
    void setTimeout(int milliseconds);
    int timeoutInterval() const;
    // The largest body a reply may have, declared or arriving, in bytes.
    void setMaxReplySize(qint64 bytes);
    qint64 maxReplySize() const;
    // Keeps one access manager (with its network thread and connections) for every request
    // instead of a fresh one each time: for a handler that sends many requests in a row.
    void setKeepAccessManager(bool keep) { m_keepAccessManager = keep; }

    // Each drops a request still running, without a signal, and starts the new one.
    void postRequest(const QString &path, const QByteArray &data);
    void getRequest(const QString &path);
    // Posts the compact JSON of an object or array; any other value posts an empty body.
    void postJsonRequest(const QString &path, const QJsonValue &value);
    void post(const QUrl &url, const QByteArray &data);
    void get(const QUrl &url);

    // Drops the running request without any signal.
    void abortRequest();
    bool isRunning() const;
    // What ended the last request that failed: TimeoutError for a time-out, the network
    // error otherwise (ConnectionRefusedError, SslHandshakeFailedError for a refused
    // certificate, ...). NoError while a request runs and after one that succeeded.
    QNetworkReply::NetworkError lastError() const { return m_lastError; }
    // The HTTP status of the last request's reply; 0 while a request runs and when none came.
    int lastStatusCode() const { return m_lastStatusCode; }
    // Whether the last request failed because its reply declared or brought more than the
    // size limit: sending it again would only bring the same reply.
    bool lastReplyWasTooLarge() const { return m_replyTooLarge; }

    // The one certificate a DER file holds; null when it does not open or holds another count.
    static QSslCertificate loadCertificate(const QString &path);

    // Hooks, in the order a request meets them.
    virtual void initialize();
    virtual void setHeaders(QNetworkRequest &request);
    // Qt's default trust, joined by the file servers' own authorities when the environment
    // names them (FileServerTrust).
    virtual void setSslConfiguration(QNetworkRequest &request);
    // Judges the server certificate once the connection is encrypted.
    virtual bool checkCertificate(QNetworkReply *reply);
    // Called on any TLS error, before the request fails.
    virtual void switchSslConfigType();

signals:
    void replyReady(QByteArray content);
    void error();
    void timeout();
    void uploadProgress(qint64 data, qint64 total);

public slots:
    void requestTimedout();
    void requestError(QNetworkReply::NetworkError err);
    void finished();
    void sslErrors(QNetworkReply *nr, const QList<QSslError> &sslEs);
    void socketEncrypted(QNetworkReply *reply);

private:
    void send(const QUrl &url, const QByteArray &data, bool isPost);
    // Bounds what Qt's network thread reads ahead of this handler.
    void limitReadAhead();
    // Takes what has arrived of the body; false when that failed the request (past the limit).
    bool takeArrived();
    void keepStatusCode();
    QUrl resolve(const QString &path) const;
    // Keeps and logs the cause (NoError: the reply's own error), ends the request, signals.
    void failWith(void (NetworkHandlerBase::*signal)(),
                  QNetworkReply::NetworkError cause = QNetworkReply::NoError);
    // Fails the request (ProtocolFailure) when its reply declares or has brought more than
    // the limit.
    bool refuseOversizedReply();

    QString m_baseUrl;
    QPointer<QNetworkAccessManager> networkAccessManager;
    QPointer<QNetworkReply> networkReply;
    // A child, so that it moves with the handler when its owner changes threads.
    QTimer timer;
    int m_timeoutInterval = kDefaultTimeoutMs;
    QNetworkReply::NetworkError m_lastError = QNetworkReply::NoError;
    int m_lastStatusCode = 0;
    bool m_replyTooLarge = false;
    qint64 m_maxReplyBytes = kDefaultMaxReplyBytes;
    // The body as far as it has arrived.
    QByteArray m_received;
    bool m_keepAccessManager = false;
};
