#pragma once

#include "files/DownloadManager.h"
#include "files/FileManager.h"
#include "files/UploadManager.h"
#include "runtime/Globals.h"
#include "support/WebApiServerRig.h"
#include "testserver/FileDownloadTestService.h"
#include "testserver/FileUploadTestService.h"
#include "testserver/TestHttpServer.h"

#include <memory>

// The servers the file bodies' tests talk to: the upload side, one for the whole run (the
// upload manager keeps its address), signed in and with quick retries, and a file server for
// downloads, fresh for each test function, with quick download retries. Header only; test
// thread.
class FileBodyServers
{
public:
    // The download queues' intervals for the bodies' tests: quick retries.
    static DownloadTiming quickTiming()
    {
        DownloadTiming timing;
        timing.inactivityMs = 2000;
        timing.retryMs = 20;
        timing.networkRetryMs = 500;
        return timing;
    }
    // Every queue takes these intervals.
    static void useTiming(const DownloadTiming &timing)
    {
        for (int kind = FileNamingPattern::UserDownloads; kind <= FileNamingPattern::Others; ++kind)
            DownloadManager::forStorageKind(kind)->setTiming(timing);
    }
    // A download that brings less than 1000 bytes a second over a window of that length is
    // given up as stalled, until useTiming(quickTiming()).
    static void useStallWindow(int ms)
    {
        DownloadTiming timing = quickTiming();
        timing.stallWindowMs = ms;
        timing.leastBytesPerSecond = 1000;
        useTiming(timing);
    }

    // In initTestCase; false when the upload side did not start.
    bool startUploads()
    {
        useTiming(quickTiming());
        uploadRig = std::make_unique<WebApiServerRig>();
        if (!uploadRig->isReady())
            return false;
        uploads = std::make_unique<FileUploadTestService>(&uploadRig->server, &uploadRig->service);
        Globals::setUserName(uploadRig->service.issuedUsername());
        Globals::setToken(uploadRig->service.issuedToken());
        Globals::setHashMethod(QStringLiteral("SHA256"));
        UploadTiming quick;
        quick.retryMs = 30;
        UploadManager::instance()->setTiming(quick);
        QObject::connect(UploadManager::instance(), &UploadManager::addUploadedFileToFileDB, FileManager::instance(),
                         &FileManager::addUploadedFileToFileDB, Qt::UniqueConnection);
        return true;
    }

    // In init; false when the file server did not start.
    bool startFiles()
    {
        server = std::make_unique<TestHttpServer>();
        if (!server->startPlain())
            return false;
        files = std::make_unique<FileDownloadTestService>(server.get());
        files->setCredentials(Globals::userName(), Globals::token());
        return true;
    }

    // In cleanup.
    void stopFiles()
    {
        files.reset();
        server.reset();
    }

    // In cleanupTestCase.
    void stopUploads()
    {
        uploads.reset();
        uploadRig.reset();
    }

    // The file server's address of a path ("/files/x").
    QString url(const QByteArray &path) const { return server->baseUrl() + QString::fromLatin1(path.mid(1)); }
    int requestsTo(const QString &address) const { return server->requestsTo(QUrl(address).path().toUtf8()).size(); }

    std::unique_ptr<WebApiServerRig> uploadRig;
    std::unique_ptr<FileUploadTestService> uploads;
    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<FileDownloadTestService> files;
};
