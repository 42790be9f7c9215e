#pragma once

#include "files/UploadExistApi.h"
#include "files/UploadStartSessionApi.h"

#include <QObject>

// Drives the file server's two signed requests for one upload at a time: the existence
// check (skipped for avatars) and the session start. Owned by an Uploader, on its thread.
class UploadApiHandler : public QObject
{
    Q_OBJECT

public:
    explicit UploadApiHandler(QObject *parent = nullptr);

    void setTiming(const UploadTiming &timing);
    // The existence check, or with skipExistCheck the session start at once; when neither
    // can be sent, error() follows before this returns.
    void startRequest(const UploadRequest &req, bool skipExistCheck);
    // Stops whatever request runs and forgets the job; no signal.
    void cancel();
    bool startFileExist(const UploadRequest &req);
    bool startUploadSession(const UploadRequest &req, const UploadFileInfo &fileInfo);

signals:
    // The server holds the file already.
    void fileExists(UploadRequest req, UploadExistApiResult result);
    void uploadSessionStarted(UploadRequest req, UploadSession session);
    void error();

private slots:
    void existResult(const UploadExistApiResult &result, const UploadFileInfo &info);
    void existError();
    void startSessionError();
    void startSessionResult(const UploadSession &session);

private:
    void doError();
    void processExistResult(const UploadExistApiResult &result, const UploadFileInfo &info);

    UploadRequest m_currentReq;
    UploadExistApi m_existApi;
    UploadStartSessionApi m_startSessionApi;
};
