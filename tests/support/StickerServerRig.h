#pragma once

#include "stickers/StickerApiRequest.h"
#include "testserver/StickerTestService.h"
#include "testserver/TestHttpServer.h"

#include <QObject>
#include <QStringList>

#include <memory>

class StickerApi;

// The local sticker server named as the client's sticker-server address, the session
// values of its user in place, and one client whose answers are recorded in order as
// short texts ("urlReady:3", "packages:BrowseFree:20:", "view:p1", "links:p1",
// "stars:p1:4", "banners:1", "categories:c1,c2", "error:PackageView:p2").
class StickerServerRig : public QObject
{
    Q_OBJECT

public:
    // Starts the server, plain or over TLS with its certificate pinned, then the client.
    explicit StickerServerRig(bool tls = false);
    ~StickerServerRig() override;

    bool isReady() const { return ready; }
    // Waits until the event is recorded (or the time is up).
    bool waitForEvent(const QString &event, int timeoutMs = 5000);
    // The paths the server received, in order ("/authentication/", ...).
    QStringList paths() const;

    TestHttpServer server;
    StickerTestService service{&server};
    std::unique_ptr<StickerApi> api;
    QStringList events;
    // The requests that `error` carried.
    QList<StickerApiRequest> errors;

private:
    void watch();

    bool ready = false;
};

// "BrowseFree" for SRT_BrowseFree.
QString requestTypeName(StickerApiRequest::RequestType type);
