/*
 * Makes the inputs the editor tests feed in and swaps process-wide client hooks for the length of
 * a test. PictureDialog and UploadServer do the swapping: the constructor installs a replacement
 * in AvatarChoice or AvatarUpload and the destructor puts a default back, so the object has to
 * outlive the actions that rely on it. UploadServer::stored() looks a local file up by the SHA-1
 * that sha1Of() computes.
 */
#include "EditorFixtures.h"

#include "files/UploadTiming.h"
#include "kit/AbstractPopUp.h"
#include "kit/DialogManager.h"
#include "kit/LineEditWithEmoji.h"
#include "model/entity/Contact.h"
#include "profiles/AvatarChoice.h"
#include "profiles/AvatarUpload.h"
#include "runtime/Globals.h"
#include "support/WidgetPixels.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QtTest>

namespace EditorFixtures {

// The hue wraps at 360 and the value stays within 90 to 239: seed 8 gives hue 376 % 360 = 16 and
// value 90 + 104 = 194. A failed save gives an empty path.
QString writePicture(const QString &path, int side, quint32 seed)
{
    // One colour per seed keeps two pictures' contents, and so their stored files, apart.
    const QColor colour = QColor::fromHsv(int(seed * 47 % 360), 180, 90 + int(seed * 13 % 150));
    return WidgetPixels::solid(QSize(side, side), colour).save(path, "PNG") ? path : QString();
}

QByteArray sha1Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
}

QHash<QString, Contact> contacts(const QStringList &ids)
{
    QHash<QString, Contact> hash;
    for (const QString &id : ids) {
        Contact contact(id, id, QStringLiteral("name ") + id, QString());
        contact.setIsMyContact(true);
        hash.insert(id, contact);
    }
    return hash;
}

QString typedAtOnce(QWidget *window, AbstractPopUp *popup, LineEditWithEmoji *field, const QString &letters)
{
    auto *layer = new DialogManager(window);
    layer->showDialog(popup);
    // The keys go to the window, not to the field, so they end up in `field` only if showing the
    // popup moved the focus there.
    for (const QChar letter : letters)
        QTest::keyClick(window->windowHandle(), letter.toLatin1());
    const QString typed = field->getText(0, -1);
    layer->hideDialog();
    popup->setParent(window);
    return typed;
}

PictureDialog::PictureDialog()
{
    AvatarChoice::setFileDialog([this](QWidget *, const QString &, const QString &, const QString &) {
        ++asked;
        return queued.isEmpty() ? QString() : queued.takeFirst();
    });
}

PictureDialog::~PictureDialog()
{
    AvatarChoice::setFileDialog({});
}

UploadServer::UploadServer()
{
    Globals::setUserName(web.service.issuedUsername());
    Globals::setToken(web.service.issuedToken());
    Globals::setHashMethod(QStringLiteral("SHA256"));
    UploadTiming quick;
    quick.retryMs = 30;
    AvatarUpload::setTiming(quick);
}

UploadServer::~UploadServer()
{
    AvatarUpload::setTiming(UploadTiming());
}

FileUploadTestService::StoredFile UploadServer::stored(const QString &localPath) const
{
    return files.storedFile(sha1Of(localPath));
}

} // namespace EditorFixtures
