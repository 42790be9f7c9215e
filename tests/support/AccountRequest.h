#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>

// Another account of the test web API asking it as that account's own client would: the
// body carries the account's name and is signed with its token (SHA256 over the body with
// an empty "AuthValue", then the token). For tests that play a second client by its
// requests alone. Test thread.
class AccountRequest
{
public:
    AccountRequest(const QString &baseUrl, const QString &username, const QString &token);

    // Posts the body to the path and waits up to `waitMs` for the answer; its result code,
    // or -1 when no answer came.
    int post(const QByteArray &path, QJsonObject body, int waitMs);

private:
    QString m_baseUrl;
    QString m_username;
    QString m_token;
    QNetworkAccessManager m_network;
};
