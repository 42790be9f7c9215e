#pragma once

#include "files/Uploader.h"
#include "profiles/AvatarChoice.h"

#include <QObject>
#include <QString>

// One upload of a chosen avatar picture, with an uploader of its own so that uploads
// started by different submits run side by side. It holds the choice, and so its
// thumbnail file, until it ends; it ends exactly once, with `done` or `failed`, and then
// deletes itself. Made by start as a child of the popup that submits; GUI thread.
class AvatarUpload : public QObject
{
    Q_OBJECT
public:
    // The running upload, or null when the uploader refuses the picture (too large, or it
    // cannot be read): the caller treats that as a failed upload.
    static AvatarUpload *start(const AvatarChoice &choice, QObject *parent);
    // What the create popups do on "_Create": uploads the choice with receiver's two slots
    // taking its end; without a choice onDone runs at once with empty addresses, and a
    // refused start runs onFailed at once. The running upload, or null when it ended.
    template <class Receiver>
    static AvatarUpload *run(const AvatarChoice &choice, Receiver *receiver,
                             void (Receiver::*onDone)(QString, QString, QString, QString),
                             void (Receiver::*onFailed)(QString, int, QString))
    {
        if (choice.isEmpty()) {
            (receiver->*onDone)(QString(), QString(), QString(), QString());
            return nullptr;
        }
        AvatarUpload *upload = start(choice, receiver);
        if (!upload) {
            (receiver->*onFailed)(choice.picturePath(), Uploader::kUploadFailedCode, Uploader::kUploadFailedMessage);
            return nullptr;
        }
        connect(upload, &AvatarUpload::done, receiver, onDone);
        connect(upload, &AvatarUpload::failed, receiver, onFailed);
        return upload;
    }
    // The intervals of uploads started from now on; tests shorten them.
    static void setTiming(const UploadTiming &timing);

    const AvatarChoice &choice() const { return m_choice; }

signals:
    // As the uploader reports them: the picture's path, the stored file's id and addresses.
    void done(QString filePath, QString fileId, QString fileUrl, QString thumbnailUrl);
    void failed(QString filePath, int errorCode, QString errorMessage);

private:
    AvatarUpload(const AvatarChoice &choice, QObject *parent);

    AvatarChoice m_choice;
    Uploader m_uploader;
};
