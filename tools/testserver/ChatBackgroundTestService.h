#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class TestHttpServer;

// The chat-background pictures of the file server's object store as the test server plays
// them: each picture's thumbnail and full picture served only at their pre-signed addresses
// ("/v1/AUTH_<account>/sc/<name>.thumbnail.jpg" and "/mc/<name>.jpg", each with its own
// "temp_url_sig" over method, expiry and path, keyed by the service's key); the same path
// with another query is not found. Owned by the test; uses the server given.
class ChatBackgroundTestService
{
public:
    static constexpr const char *kExpires = "4099680000";

    explicit ChatBackgroundTestService(TestHttpServer *server, const QByteArray &key = "test-temp-url-key");

    // Serves one picture; answers its thumbnail and picture addresses on the server.
    QPair<QString, QString> addPicture(const QByteArray &thumbnail, const QByteArray &picture);
    // Serves these pictures (thumbnail, picture) at every well-formed object address of any
    // account, whatever its signature: the local stack holds no key of the service's
    // store, so the client's own addresses are answered. The names get the pictures in the
    // order they are first asked for, and keep them.
    void serveAnyAddress(const QList<QPair<QByteArray, QByteArray>> &pictures);
    // The object store's signature of a GET of `path` until `expires`: the hexadecimal
    // HMAC-SHA1 of "GET\n<expires>\n<path>".
    static QByteArray signature(const QByteArray &key, const QByteArray &path, const QByteArray &expires);

private:
    QByteArray serve(const QByteArray &path, const QByteArray &content, const QByteArray &fileName);

    TestHttpServer *server;
    QByteArray key;
    QByteArray account = "0123456789abcdef0123456789abcdef";
    int pictures = 0;
};
