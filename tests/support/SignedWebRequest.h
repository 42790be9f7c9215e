#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class QNetworkAccessManager;

// A request to the test web API as another account's own client makes it: the account's
// name and the body signed with its token (SHA-256 over the body and the token). Test thread.
class SignedWebRequest
{
public:
    SignedWebRequest(QNetworkAccessManager *network, const QString &baseUrl, const QString &username,
                     const QString &token);

    // Posts `body` to `path` and waits up to `waitMs` for the answer: its result code, or -1
    // when none came.
    int resultCode(const QByteArray &path, QJsonObject body, int waitMs) const;

private:
    QNetworkAccessManager *m_network;
    QString m_baseUrl;
    QString m_username;
    QString m_token;
};
