/*
 * Turns picture bytes into addresses that the test server answers. addPicture names a picture and
 * passes both of its sizes to serve, which signs the path, installs the file as a route under path
 * and query together, and answers the absolute address. serveAnyAddress goes another way: one
 * prefix route checks the shape of an address and hands out pictures by name, leaving the
 * signature's value unchecked.
 */
#include "testserver/ChatBackgroundTestService.h"

#include "testserver/TestHttpServer.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QHash>
#include <QRegularExpression>

#include <memory>

ChatBackgroundTestService::ChatBackgroundTestService(TestHttpServer *server, const QByteArray &key)
    : server(server)
    , key(key)
{
}

QPair<QString, QString> ChatBackgroundTestService::addPicture(const QByteArray &thumbnail, const QByteArray &picture)
{
    // The counter goes up before it is hashed, so the first picture is named by the SHA-1 of "1",
    // and equal bytes added twice still get two addresses.
    const QByteArray name = QCryptographicHash::hash(QByteArray::number(++pictures), QCryptographicHash::Sha1).toHex();
    const QByteArray folder = "/v1/AUTH_" + account;
    return {QString::fromUtf8(serve(folder + "/sc/" + name + ".thumbnail.jpg", thumbnail, name + ".thumbnail.jpg")),
            QString::fromUtf8(serve(folder + "/mc/" + name + ".jpg", picture, name + ".jpg"))};
}

QByteArray ChatBackgroundTestService::serve(const QByteArray &path, const QByteArray &content,
                                            const QByteArray &fileName)
{
    const QByteArray target = path + "?temp_url_sig=" + signature(key, path, kExpires) + "&temp_url_expires=" + kExpires
                              + "&extra";
    server->setRoute(target, ScriptedReply::file(content, fileName));
    // The base URL ends in "/", the target begins with it.
    return server->baseUrl().toUtf8().chopped(1) + target;
}

QByteArray ChatBackgroundTestService::signature(const QByteArray &key, const QByteArray &path,
                                                const QByteArray &expires)
{
    return QMessageAuthenticationCode::hash("GET\n" + expires + "\n" + path, key, QCryptographicHash::Sha1).toHex();
}

void ChatBackgroundTestService::serveAnyAddress(const QList<QPair<QByteArray, QByteArray>> &pictures)
{
    static const QRegularExpression address(QStringLiteral(
            "^/v1/AUTH_[0-9a-fA-F]{32}/(sc|mc)/([0-9a-fA-F]{40})(\\.thumbnail\\.jpg|\\.jpg)"
            "\\?temp_url_sig=[0-9a-fA-F]{40}&temp_url_expires=[0-9]{1,12}&extra$"));
    // Names get the pictures in the order they are first asked for, and keep them.
    auto assigned = std::make_shared<QHash<QByteArray, int>>();
    server->setPrefixRoute("/v1/AUTH_", [pictures, assigned](const RecordedRequest &request) {
        const QRegularExpressionMatch match = address.match(QString::fromUtf8(request.path));
        const bool thumbnail = match.captured(1) == QLatin1String("sc");
        // Without a picture the modulo below would divide by zero. The last test turns away mixed
        // forms such as "/sc/<name>.jpg".
        if (!match.hasMatch() || pictures.isEmpty() || thumbnail != (match.captured(3) == QLatin1String(".thumbnail.jpg")))
            return ScriptedReply::raw("no such object", 404);
        const QByteArray name = match.captured(2).toLatin1();
        // With two pictures the third new name gets 2 % 2 = 0, the first picture again. Thumbnail
        // and full picture share the name, hence the index.
        if (!assigned->contains(name))
            assigned->insert(name, assigned->size() % pictures.size());
        const int index = assigned->value(name);
        const auto &picture = pictures.at(index);
        return ScriptedReply::file(thumbnail ? picture.first : picture.second, name + match.captured(3).toLatin1());
    });
}
