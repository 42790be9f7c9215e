#include "testserver/ChatBackgroundTestService.h"

#include "testserver/TestHttpServer.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

ChatBackgroundTestService::ChatBackgroundTestService(TestHttpServer *server, const QByteArray &key)
    : server(server)
    , key(key)
{
}

QPair<QString, QString> ChatBackgroundTestService::addPicture(const QByteArray &thumbnail, const QByteArray &picture)
{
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
