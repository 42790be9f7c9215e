#include "media/AvatarDownloader.h"

#include "kit/InterfaceResources.h"
#include "kit/UiScale.h"
#include "media/AvatarPainter.h"
#include "media/DefaultAvatarColors.h"
#include "media/MediaResources.h"
#include "model/entity/Contact.h"
#include "platform/Logger.h"
#include "runtime/Globals.h"

#include <QGuiApplication>
#include <QHash>

namespace {

constexpr int kDefaultSide = 30;

QString iconPath(ConversationType::Type type)
{
    switch (type) {
    case ConversationType::Group:
        return MediaResources::kGroupIcon;
    case ConversationType::Channel:
        return MediaResources::kChannelIcon;
    default:
        return MediaResources::kUserIcon;
    }
}

// The type's icon at a size. Its picture is large: each type and size is decoded and scaled
// once per run (GUI thread).
QImage scaledTypeIcon(ConversationType::Type type, const QSize &deviceSize)
{
    static QHash<QString, QImage> icons;
    const QString path = iconPath(type);
    const QString key = path + QLatin1Char(' ') + QString::number(deviceSize.width()) + QLatin1Char('x')
                        + QString::number(deviceSize.height());
    const auto found = icons.constFind(key);
    if (found != icons.constEnd())
        return found.value();
    InterfaceResources::ensureLoaded();
    QImage icon;
    if (!icon.load(path)) {
        KLOG(Logger::Warning, QStringLiteral("cannot load %1").arg(path));
        return icon;
    }
    icon = icon.scaled(deviceSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    icons.insert(key, icon);
    return icon;
}

} // namespace

AvatarDownloader::AvatarDownloader(QObject *parent)
    : QObject(parent)
    , m_avatarSize(scale(kDefaultSide), scale(kDefaultSide))
{
}

AvatarDownloader::~AvatarDownloader() = default;

void AvatarDownloader::setAvatarSize(const QSize &size)
{
    m_avatarSize = size;
}

void AvatarDownloader::setUserId(const QString &id)
{
    m_userId = id;
    m_avatar = defaultAvatarPixmap(ConversationType::User, id, m_avatarSize);
}

void AvatarDownloader::setContact(const Contact &contact)
{
    const QString url = contact.avatarThumbnailURL();
    if (url.isEmpty()) {
        m_userNickName = shownName(contact);
        emit avatarChanged(m_userId, m_userNickName, QPixmap());
        return;
    }
    connect(&m_staticFile, &StaticFile::imageReady, this, &AvatarDownloader::imageReady, Qt::UniqueConnection);
    connect(&m_staticFile, &StaticFile::downloadError, this, &AvatarDownloader::downloadError,
            Qt::UniqueConnection);
    connect(&m_staticFile, &StaticFile::downloadCanceled, this, &AvatarDownloader::downloadCanceled,
            Qt::UniqueConnection);
    m_staticFile.requestFile(url, MediaResources::kAvatarThumbnailRequest, FileNamingPattern::AvatarThumbnails, false);
    m_userNickName = shownName(contact);
}

QString AvatarDownloader::shownName(const Contact &contact)
{
    // The core names the user with one fixed word whatever the language; reply bars and
    // quotes say "you" in the interface's.
    if (!contact.memberID().isEmpty() && contact.memberID() == Globals::userName())
        return tr("_you");
    return contact.displayName();
}

void AvatarDownloader::disconnectFile()
{
    disconnect(&m_staticFile, nullptr, this, nullptr);
}

void AvatarDownloader::imageReady(QImage image)
{
    disconnectFile();
    // Only a decoded picture replaces the default avatar.
    if (image.isNull())
        return;
    // Made as tall as it is wide first, so the circle squeezes the whole picture.
    const QImage tall = image.scaledToHeight(image.width(), Qt::FastTransformation);
    const QSize target = AvatarPainter::truncatedDeviceSize(m_avatarSize, qApp->devicePixelRatio());
    const QImage circle = AvatarPainter::circularImage(tall);
    if (circle.isNull())
        return;
    m_avatar = QPixmap::fromImage(circle.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    emit avatarChanged(m_userId, m_userNickName, m_avatar);
}

void AvatarDownloader::downloadError(QString Error)
{
    Q_UNUSED(Error)
}

void AvatarDownloader::downloadCanceled()
{
}

void AvatarDownloader::downloadingProgress(qlonglong downloaded, qlonglong total)
{
    Q_UNUSED(downloaded)
    Q_UNUSED(total)
}

QPixmap AvatarDownloader::defaultAvatarPixmap(ConversationType::Type type, const QString &userId,
                                              const QSize &size)
{
    const QSize deviceSize = AvatarPainter::truncatedDeviceSize(size, qApp->devicePixelRatio());
    const QImage icon = scaledTypeIcon(type, deviceSize);
    const int index = colorIndexForText(userId);
    return QPixmap::fromImage(AvatarPainter::defaultAvatarImage(
            deviceSize, icon, defaultAvatarColors().at(index), defaultAvatarLightColors().at(index)));
}
