#pragma once

#include "files/UploadApiBase.h"
#include "files/UploadTiming.h"
#include "network/NetworkHandler.h"

#include <QTimer>

// The try-and-retry scheme of the file server's signed JSON requests (the existence check
// and the session start): one job at a time, each try a freshly built and signed body,
// a failed try (bad reply, network error, time-out) tried again after an interval, and
// error() once the tries are spent or a retry's body can no longer be built. Subclasses
// build the body and read the reply. Lives on the thread of the upload that owns it.
class SignedUploadApi : public UploadApiBase
{
    Q_OBJECT

public:
    void setTiming(const UploadTiming &timing);
    // Drops the request in flight and any pending retry, and forgets the job; no signal.
    void cancel();
    // The tries of the current job so far.
    int tries() const { return m_tries; }

signals:
    void error();

protected:
    SignedUploadApi(const QString &path, QObject *parent);

    // Starts a new job: its first try. False (nothing sent, no try counted) when the body
    // cannot be built.
    bool startJob();
    // The body of the next try of the kept job; false when it cannot be built.
    virtual bool buildBody(QByteArray &body) = 0;
    // Reads a successful reply (result code 200) and, when it holds, announces it; false
    // for a reply that does not hold, which counts as a failed try.
    virtual bool acceptReply(const QJsonObject &reply) = 0;
    // Forgets the kept job.
    virtual void forget() = 0;

private slots:
    void replyReady(const QByteArray &array);
    void timeout();
    void doError();
    void retryTimerTimeout();

private:
    bool sendTry();
    void giveUp();

    NetworkHandler m_networkHandler;
    QString m_path;
    QTimer m_retryTimer;
    UploadTiming m_timing;
    int m_tries = 0;
};
