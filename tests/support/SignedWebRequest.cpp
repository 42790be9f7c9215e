/*
 * Signs a JSON body for an account, posts it and reduces the reply to a single number, blocking
 * the caller while events keep running.
 */
#include "support/SignedWebRequest.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtTest>

#include <memory>

SignedWebRequest::SignedWebRequest(QNetworkAccessManager *network, const QString &baseUrl, const QString &username,
                                   const QString &token)
    : m_network(network)
    , m_baseUrl(baseUrl)
    , m_username(username)
    , m_token(token)
{
}

int SignedWebRequest::resultCode(const QByteArray &path, QJsonObject body, int waitMs) const
{
    body.insert(QStringLiteral("Username"), m_username);
    body.insert(QStringLiteral("HashMethod"), QStringLiteral("SHA256"));
    // AuthValue must already be in the object when it is hashed: the digest covers the body with
    // this value in it and only then replaces it.
    body.insert(QStringLiteral("AuthValue"), QString());
    const QByteArray text = QJsonDocument(body).toJson(QJsonDocument::Compact);
    body.insert(QStringLiteral("AuthValue"),
                QString::fromLatin1(QCryptographicHash::hash(text + m_token.toUtf8(), QCryptographicHash::Sha256).toHex()));
    QNetworkRequest request(QUrl(m_baseUrl + QString::fromLatin1(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(m_network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    // Runs the event loop so the reply can arrive; on timeout the unique_ptr destroys the
    // unfinished reply.
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, waitMs))
        return -1;
    // An answer that is not JSON or has no numeric ResultCode also gives -1.
    return QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("ResultCode")).toInt(-1);
}
