#pragma once

#include "model/message/MessageStickerInfo.h"
#include "model/sticker/StickerBanner.h"
#include "model/sticker/StickerCategory.h"
#include "model/sticker/StickerPackage.h"
#include "model/sticker/StickerPackageInfo.h"
#include "model/sticker/StickerResolution.h"
#include "model/sticker/StickerUrl.h"
#include "network/NetworkHandler.h"
#include "stickers/StickerApiRequest.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QString>

// The client of the sticker server: browses the package catalogue, fetches a package's
// details, archive links and banners, sets a package's stars and resolves the image URLs of
// stickers that arrive in messages. Keeps a session with the server, sends one request at a
// time from a queue and answers through its signals. Owned by the sticker manager and used
// on its thread.
class StickerApi : public QObject
{
    Q_OBJECT

public:
    explicit StickerApi(QObject *parent = nullptr);

    // Each builds a request and queues it; the answer comes as a signal. A request that
    // cannot be sent (an id that cannot be placed into a path, a body that cannot be
    // signed) ends with `error` and sends nothing.
    void requestStickerUrl(const MessageStickerInfo &info);
    // The sticker a request of requestStickerUrl asked about.
    static MessageStickerInfo stickerOfUrlRequest(const StickerApiRequest &request);
    void authenticate();
    void browseCategories();
    void freeStickers(int offset, int count);
    void mostDownloadedStickers(int offset, int count);
    void mostStarredStickers(int offset, int count);
    void newestStickers(int offset, int count);
    void browseCategory(const QString &categoryId, int offset, int count);
    void viewPackage(const QString &packageId);
    void openPackage(const QString &packageId);
    void packageDownloadLinks(const QString &packageId);
    void setStarsForPackage(const QString &packageId, int stars);
    void getBanners();

    // How long one request may take, in milliseconds (20000 unless changed).
    void setRequestTimeout(int milliseconds);
    // Whether a request is in flight; requests queued behind it are not counted.
    bool isBusy() const { return !m_current.isEmpty(); }

signals:
    void urlReady(StickerUrl url);
    void categories(QList<StickerCategory> cats);
    void stickerPackages(StickerApiRequest::RequestType type, QList<StickerPackage> packages,
                         QString index);
    void viewPackageInfo(StickerPackageInfo info);
    void openPackageInfo(StickerPackageInfo info);
    void stickerPackageLinks(QString packageId, QHash<StickerResolution::Resolution, QString> links);
    void starsSet(QString packageId, int stars);
    void bannersReady(QList<StickerBanner> banners);
    // The request failed: the network, the time-out, an unreadable reply, a result code
    // other than success, a second "authenticate again" for it, or it could not be sent at
    // all.
    void error(StickerApiRequest request);

private slots:
    void replyReady(QByteArray reply);
    void cancelled();

private:
    // The request of that kind with its body built (and signed where the kind is signed),
    // `members` added; false when it cannot be signed.
    bool buildRequest(StickerApiRequest::RequestType type, const QString &index,
                      const QJsonObject &members, StickerApiRequest *request) const;
    // Builds and queues a request, or ends it at once with `error`.
    void submit(StickerApiRequest::RequestType type, const QString &index = QString(),
                const QJsonObject &members = QJsonObject());
    void browsePackages(StickerApiRequest::RequestType type, const QString &index, int offset,
                        int count);
    // `error` for a request that was never sent, after the caller has returned.
    void refuse(const StickerApiRequest &request, const QString &why);

    void queueRequest(const StickerApiRequest &request);
    void queueSessionRequest(const StickerApiRequest &request);
    bool isAuthenticationPending() const;
    void startNextRequest();
    void startRequest(const StickerApiRequest &request);
    // Ends the current request and starts the next one.
    void finishCurrent();
    // `error` with the current request, which then ends.
    void failCurrent(const QString &why);

    // "Authenticate again": the request waits at the end of the queue behind a new session,
    // once; a second time it fails.
    void processResultCode();
    void decomposeReply(const QJsonObject &reply);
    void decomposeAuthentication(const QJsonObject &reply);
    void decomposeDownload(const QJsonObject &reply);
    void decomposeBrowseCats(const QJsonObject &reply);
    void decomposePackageReq(const QJsonObject &reply);
    // The package details, emitted through the signal of the request's kind when whole.
    void decomposePackageInfo(const QJsonObject &reply,
                              void (StickerApi::*signal)(StickerPackageInfo));
    void decomposePackageDownload(const QJsonObject &reply);
    void decomposeSetStars(const QJsonObject &reply);
    void decomposeBanners(const QJsonObject &reply);

    NetworkHandler m_network;
    StickerApiRequest m_current;
    QQueue<StickerApiRequest> m_queue;
    // In memory only; empty until the first authentication answers.
    QString m_sessionKey;
};
