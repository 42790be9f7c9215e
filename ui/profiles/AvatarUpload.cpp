/*
 * Runs an avatar upload from start to self-deletion: start builds the object with the timing set
 * at that moment and returns it, or deletes it and returns null when its uploader refuses the
 * request.
 */
#include "profiles/AvatarUpload.h"

namespace {

UploadTiming &timing()
{
    static UploadTiming configured;
    return configured;
}

} // namespace

AvatarUpload::AvatarUpload(const AvatarChoice &choice, QObject *parent)
    : QObject(parent), m_choice(choice), m_uploader(this)
{
    m_uploader.setTiming(timing());
    connect(&m_uploader, &Uploader::uploadDone, this, &AvatarUpload::done);
    connect(&m_uploader, &Uploader::uploadFailed, this, &AvatarUpload::failed);
    // Connected after the forwarding signals, so listeners hear the end first; deletion waits for
    // the event loop instead of happening inside the uploader's own signal.
    connect(&m_uploader, &Uploader::uploadDone, this, &QObject::deleteLater);
    connect(&m_uploader, &Uploader::uploadFailed, this, &QObject::deleteLater);
}

AvatarUpload *AvatarUpload::start(const AvatarChoice &choice, QObject *parent)
{
    auto *upload = new AvatarUpload(choice, parent);
    // An avatar is always sent anew: the existence check is skipped.
    if (upload->m_uploader.startUpload(choice.uploadRequest(), true))
        return upload;
    delete upload;
    return nullptr;
}

void AvatarUpload::setTiming(const UploadTiming &configured)
{
    timing() = configured;
}
