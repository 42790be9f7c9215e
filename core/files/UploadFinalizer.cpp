/*
 * Ends an upload session with one GET and turns the JSON reply into an UploadResult. The stored
 * session doubles as the busy mark: finalize sets it, and success, failure and cancel each clear
 * it. Network errors, timeouts and refused replies all end in doError.
 */
#include "files/UploadFinalizer.h"

#include "model/file/FileMetaTypes.h"
#include "network/UploadFinalizerNetworkHandler.h"

UploadFinalizer::UploadFinalizer(QObject *parent)
    : UploadApiBase(parent), m_networkHandler(new UploadFinalizerNetworkHandler(this))
{
    registerFileMetaTypes();
    connect(m_networkHandler, &NetworkHandlerBase::error, this, &UploadFinalizer::doError);
    connect(m_networkHandler, &NetworkHandlerBase::timeout, this, &UploadFinalizer::doError);
    connect(m_networkHandler, &NetworkHandlerBase::replyReady, this, &UploadFinalizer::replyReady);
}

void UploadFinalizer::finalize(const UploadSession &session)
{
    if (!m_session.isEmpty()) {
        doError();
        return;
    }
    m_session = session;
    m_networkHandler->get(session.finishTokenUrl());
}

void UploadFinalizer::cancel()
{
    m_session.clear();
    m_networkHandler->abortRequest();
}

void UploadFinalizer::replyReady(const QByteArray &array)
{
    QJsonObject reply;
    UploadResult result;
    // Both checks must pass: a reply can report success and still lack the fields UploadResult
    // needs.
    if (!successfulReply(array, reply) || !result.fromJson(reply)) {
        refuseReply(QStringLiteral("the closing reply names no stored file"));
        doError();
        return;
    }
    doFinish(result);
}

void UploadFinalizer::doFinish(const UploadResult &result)
{
    // The path is copied before the session is cleared, and the session is cleared before the
    // signal, so a slot may call finalize again at once.
    const QString filePath = m_session.filePath();
    m_session.clear();
    emit finished(filePath, result);
}

void UploadFinalizer::doError()
{
    m_session.clear();
    emit error();
}
