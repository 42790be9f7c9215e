#pragma once

#include "testserver/TestHttpTypes.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

class TestHttpServer;

// The sticker server as the test server plays it, on a server of its own: "authentication/"
// and "stickers/download/" checked against the user's signature, the catalogue requests
// ("browse/...", "packages/.../<id>/", "banner/") against the session key it gave out last
// (result code 314 for any other), each answered with the keys and types the client reads,
// and the package archives its download links name, fetched by GET like any file. Scripted
// replies queued on the server for a path still come first. The numbered catalogue can
// give way to one of given packages, whose pictures, archives and single sticker images the
// server also serves.
// Owned by the test.
class StickerTestService
{
public:
    // A request whose signature does not check out gets this result code.
    static constexpr int kBadSignature = 311;
    // A package or category the catalogue does not hold.
    static constexpr int kUnknownEntry = 404;
    // The catalogue: packages "p1" to "p30" in two categories, "c1" and "c2".
    static constexpr int kPackageCount = 30;

    // A package of a given catalogue: its store entry and details, the pictures the store
    // shows (PNG), its archive and each sticker's picture (sticker n at n - 1), served at
    // the addresses "stickers/download/" names, for a package the receiver has not got.
    struct Package {
        QString id;
        QString title;
        QString category;
        QString designer;
        QString description;
        QByteArray thumbnail;
        QByteArray sheet;
        QByteArray archive;
        QList<QByteArray> stickers;
    };

    explicit StickerTestService(TestHttpServer *server);

    // The user whose signature "authentication/" and "stickers/download/" must carry.
    void setUser(const QString &username, const QString &token);
    // Another user whose signature holds too.
    void addUser(const QString &username, const QString &token);
    // The catalogue of these packages (free, in their categories) in place of the numbered
    // one, and its one banner.
    void setCatalogue(const QList<Package> &packages, const QByteArray &banner);
    // A given package's store entry ("ID", "Title", "Thumbnail" ...); empty for another id.
    QJsonObject catalogueEntry(const QString &id) const;
    QString username() const { return m_username; }
    QString token() const { return m_token; }

    // The key the last authentication gave out; empty before the first.
    QString sessionKey() const { return m_sessionKey; }
    // The key given out stays unknown to the server: the next session request gets 314.
    void expireSessionKey();
    // While on, every request is answered 314, authentication included.
    void setRestartStorm(bool on) { m_restartStorm = on; }

    // The archive served at the package's "xxhdpi" link ("archives/<id>_xxhdpi.zip"); a
    // package without one gets 404 there.
    void setArchive(const QString &packageId, const QByteArray &zip);
    // The path of that link, as the server records it.
    static QByteArray archivePath(const QString &packageId);

    // The path of a sticker's image at one density ("/images/<package>/<n>_<density>.png").
    static QByteArray imagePath(const QString &packageId, const QString &stickerId, const QString &density);

    // A reply of only this result code, to queue on the server for a path.
    static ScriptedReply resultOnly(int code);

    // What the checks found so far.
    int signaturesAccepted() const { return m_signaturesAccepted; }
    int signaturesRefused() const { return m_signaturesRefused; }
    int sessionKeysAccepted() const { return m_sessionKeysAccepted; }
    int sessionKeysRefused() const { return m_sessionKeysRefused; }

private:
    ScriptedReply reply(const RecordedRequest &request);
    ScriptedReply archive(const QByteArray &path) const;
    ScriptedReply authentication(const QJsonObject &body);
    ScriptedReply stickerUrl(const QJsonObject &body);
    // The reply of a catalogue path (without its leading "/"), the session already checked.
    ScriptedReply catalogue(const QByteArray &path, const QJsonObject &body) const;
    bool signatureHolds(const QJsonObject &body);
    QJsonObject packageEntry(int number) const;
    QJsonObject packageDetails(int number) const;
    QJsonObject entryOf(const Package &package) const;
    QJsonObject detailsOf(const Package &package) const;
    // The given catalogue's package of that id; null when there is none.
    const Package *givenPackage(const QString &id) const;
    QJsonObject givenPage(const QJsonObject &body, const QString &category) const;
    void serveFile(const QByteArray &path, const QByteArray &content);
    QJsonObject packagePage(const QJsonObject &body, const QString &category) const;
    QString url(const QString &path) const;

    TestHttpServer *m_server;
    QString m_username = QStringLiteral("u_test");
    QString m_token = QStringLiteral("T0k3n-issued-by-the-test-server-0001");
    QString m_sessionKey;
    QHash<QString, QString> m_otherUsers;   // token by username
    QList<Package> m_catalogue;
    // The archives and the given catalogue's pictures, by path.
    QHash<QByteArray, QByteArray> m_archives;
    int m_keysIssued = 0;
    bool m_restartStorm = false;
    int m_signaturesAccepted = 0;
    int m_signaturesRefused = 0;
    int m_sessionKeysAccepted = 0;
    int m_sessionKeysRefused = 0;
};
