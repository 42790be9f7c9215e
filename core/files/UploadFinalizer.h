#pragma once

#include "files/UploadApiBase.h"
#include "model/file/UploadResult.h"
#include "model/file/UploadSession.h"

class UploadFinalizerNetworkHandler;

// Closes an upload session whose thumbnail and file are on the file server (a GET of its
// finish URL) and hands on the stored file's id and URLs. One closing at a time, never
// repeated. Owned by the session handler, on its thread.
class UploadFinalizer : public UploadApiBase
{
    Q_OBJECT

public:
    explicit UploadFinalizer(QObject *parent = nullptr);

    // Fails (error()) without sending while another closing is under way.
    void finalize(const UploadSession &session);
    // Forgets the session and drops its request; no signal.
    void cancel();

signals:
    void error();
    // filePath: the closed session's local file.
    void finished(QString filePath, UploadResult result);

private slots:
    void doError();
    void replyReady(const QByteArray &array);

private:
    void doFinish(const UploadResult &result);

    UploadSession m_session;
    UploadFinalizerNetworkHandler *m_networkHandler;
};
