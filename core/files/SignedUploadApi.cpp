/*
 * Runs one signed request as a series of tries. startJob resets the count and sendTry asks the
 * subclass for a fresh body and posts it. Network errors, time-outs and refused replies all meet
 * in doError, which either starts the single-shot timer for another sendTry or gives up. Giving up
 * clears the job before error() is emitted.
 */
#include "files/SignedUploadApi.h"

#include "network/ServiceEndpoints.h"
#include "platform/Logger.h"

SignedUploadApi::SignedUploadApi(const QString &path, QObject *parent)
    : UploadApiBase(parent), m_networkHandler(this), m_path(path), m_retryTimer(this)
{
    m_networkHandler.setBaseUrl(ServiceEndpoints::fileServerBaseUrl());
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(m_timing.retryMs);
    connect(&m_networkHandler, &NetworkHandlerBase::replyReady, this, &SignedUploadApi::replyReady);
    connect(&m_networkHandler, &NetworkHandlerBase::error, this, &SignedUploadApi::doError);
    connect(&m_networkHandler, &NetworkHandlerBase::timeout, this, &SignedUploadApi::timeout);
    connect(&m_retryTimer, &QTimer::timeout, this, &SignedUploadApi::retryTimerTimeout);
}

void SignedUploadApi::setTiming(const UploadTiming &timing)
{
    m_timing = timing;
    m_retryTimer.setInterval(timing.retryMs);
}

void SignedUploadApi::cancel()
{
    m_networkHandler.abortRequest();
    // A retry left running would send for whatever job comes next.
    m_retryTimer.stop();
    m_tries = 0;
    forget();
}

bool SignedUploadApi::startJob()
{
    // A retry still pending from an earlier job would otherwise fire into this one and post a
    // second request.
    m_retryTimer.stop();
    m_tries = 0;
    return sendTry();
}

bool SignedUploadApi::sendTry()
{
    QByteArray body;
    // The body is built before the count is raised, so a failed build uses up no try.
    if (!buildBody(body))
        return false;
    ++m_tries;
    m_networkHandler.postRequest(m_path, body);
    return true;
}

void SignedUploadApi::replyReady(const QByteArray &array)
{
    QJsonObject reply;
    if (!successfulReply(array, reply)) {
        refuseReply(QStringLiteral("%1 failed or is no result").arg(m_path));
        doError();
        return;
    }
    if (!acceptReply(reply)) {
        refuseReply(QStringLiteral("%1 lacks what it must hold").arg(m_path));
        doError();
    }
}

void SignedUploadApi::timeout()
{
    doError();
}

void SignedUploadApi::doError()
{
    // sendTry has already counted the failed try: with maxTries at 3, the first and second
    // failures start the timer and the third gives up.
    if (m_tries < m_timing.maxTries) {
        m_retryTimer.start();
        return;
    }
    KLOG(Logger::Debug, QStringLiteral("%1 | Maximum number of tries reached")
                            .arg(QLatin1String(metaObject()->className())));
    giveUp();
}

void SignedUploadApi::retryTimerTimeout()
{
    // The file may have gone between tries: then there is nothing left to send.
    if (!sendTry()) {
        KLOG(Logger::Warning, QStringLiteral("%1: the retry cannot be built, the upload fails")
                                  .arg(QLatin1String(metaObject()->className())));
        giveUp();
    }
}

void SignedUploadApi::giveUp()
{
    // The count and the job are cleared before the signal, so a listener can start a new job from
    // its slot without losing it.
    m_tries = 0;
    forget();
    emit error();
}
