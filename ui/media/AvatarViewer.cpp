#include "media/AvatarViewer.h"

#include "files/FileNamingPattern.h"
#include "kit/LanguageManager.h"
#include "media/AvatarCreator.h"
#include "media/AvatarPainter.h"
#include "media/MediaResources.h"

#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QString kObjectName = QStringLiteral("AvatarViewer");
const QColor kSelectedColor(QStringLiteral("#186a7c"));
constexpr int kCheckSide = 18;
// The ring of the selected colour around the avatar.
constexpr int kRingWidth = 3;
constexpr int kBadgeFraction = 3;

} // namespace

AvatarViewer::AvatarViewer(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setObjectName(kObjectName);
    connect(this, &AvatarViewer::setDefaultAvatar, this, &AvatarViewer::makeDefaultAvatar);
    connect(this, &AvatarViewer::setDownloadedAvatar, this, &AvatarViewer::makeDownloadedAvatar);
    connect(&m_staticFile, &StaticFile::downloadError, this, &AvatarViewer::downloadError);
    connect(&m_staticFile, &StaticFile::downloadCanceled, this, &AvatarViewer::downloadCanceled);
    connect(&m_staticFile, &StaticFile::imageReady, this, &AvatarViewer::imageReady);
    clear();
}

AvatarViewer::~AvatarViewer() = default;

void AvatarViewer::setUserId(const QString &id)
{
    if (id == m_userId)
        return;
    m_avatarSet = false;
    m_userId = id;
}

void AvatarViewer::setConversationType(const ConversationType::Type &type)
{
    m_conversationType = type;
    makeDefaultAvatar(m_conversationType, m_userId, m_avatarSize);
}

void AvatarViewer::setAvatarSize(const QSize &size)
{
    m_avatarSize = size;
    setFixedSize(size);
}

void AvatarViewer::setAvatarUrl(const QString &url)
{
    if (url.isEmpty()) {
        m_avatarUrl.clear();
        m_avatarSet = false;
        makeDefaultAvatar(m_conversationType, m_userId, m_avatarSize);
        return;
    }
    if (url == m_avatarUrl)
        return;
    m_avatarUrl = url;
    m_staticFile.requestFile(url, MediaResources::kAvatarThumbnailRequest, FileNamingPattern::AvatarThumbnails, false);
}

void AvatarViewer::setAvatar(const QString &userId, const QString &avatarUrl)
{
    setUserId(userId);
    setAvatarUrl(avatarUrl);
}

void AvatarViewer::showDefaultAvatar(const QString &userId, ConversationType::Type type)
{
    m_avatarSet = false;
    setUserId(userId);
    setConversationType(type);
}

void AvatarViewer::clear()
{
    m_avatarSet = false;
}

void AvatarViewer::setSelected(bool selected)
{
    m_selected = selected;
    refreshPixmap();
}

void AvatarViewer::setOfficialBadge(bool show)
{
    if (m_officialBadge) {
        m_officialBadge->setVisible(show);
        return;
    }
    if (!show)
        return;
    const int side = width() / kBadgeFraction;
    m_officialBadge = new QLabel(this);
    m_officialBadge->setPixmap(QIcon(MediaResources::kOfficialIcon).pixmap(side, side));
    m_officialBadge->setFixedSize(side, side);
    const int x = LanguageManager::instance()->language() == LanguageManager::English ? width() - side : 0;
    m_officialBadge->move(x, height() - side);
    m_officialBadge->show();
}

void AvatarViewer::setAvatarPixmap(const QPixmap &pixmap)
{
    m_avatarPixmap = pixmap;
    refreshPixmap();
}

void AvatarViewer::imageReady(QImage image)
{
    emit avatarDownloadFinished(image);
    emit setDownloadedAvatar(image);
}

void AvatarViewer::downloadError(QString Error)
{
    Q_UNUSED(Error)
    emit avatarDownloadFailed();
}

void AvatarViewer::downloadCanceled()
{
    m_avatarSet = false;
    makeDefaultAvatar(m_conversationType, m_userId, m_avatarSize);
    emit avatarDownloadFailed();
}

void AvatarViewer::downloadingProgress(qlonglong downloaded, qlonglong total)
{
    Q_UNUSED(downloaded)
    Q_UNUSED(total)
}

AvatarCreator *AvatarViewer::creator()
{
    // Connected on the first request only, and once by the flag: long lists make thousands of
    // viewers, and a unique connection would scan the creator's whole connection list each time.
    AvatarCreator *instance = AvatarCreator::instance();
    if (!m_creatorConnected) {
        m_creatorConnected = true;
        connect(instance, &AvatarCreator::defaultAvatarReady, this, &AvatarViewer::defaultAvatarReady);
        connect(instance, &AvatarCreator::avatarReady, this, &AvatarViewer::avatarReady);
    }
    return instance;
}

void AvatarViewer::makeDefaultAvatar(ConversationType::Type type, QString userID, QSize avatarSize)
{
    creator()->makeDefaultAvatar(userID, type, avatarSize);
}

void AvatarViewer::makeDownloadedAvatar(QImage image)
{
    if (image.isNull())
        return;
    creator()->makeAvatar(m_avatarUrl, image, m_avatarSize);
}

void AvatarViewer::avatarReady(AvatarCreationRequest result)
{
    if (m_avatarUrl.isEmpty() || result.id() != m_avatarUrl || result.size() != m_avatarSize)
        return;
    m_avatarSet = true;
    showResult(result.image());
}

void AvatarViewer::defaultAvatarReady(DefaultAvatarCreationRequest result)
{
    if (m_avatarSet || m_userId.isEmpty() || result.userId() != m_userId
        || result.type() != m_conversationType || result.size() != m_avatarSize)
        return;
    showResult(result.image());
}

// Results are in device pixels: shown at the widget's own ratio, fractional ones included,
// so an avatar fills exactly its logical size.
void AvatarViewer::showResult(const QImage &image)
{
    m_avatarPixmap = QPixmap::fromImage(image);
    m_avatarPixmap.setDevicePixelRatio(devicePixelRatioF());
    refreshPixmap();
}

void AvatarViewer::refreshPixmap()
{
    setPixmap(m_selectable && m_selected ? selectedPixmap() : m_avatarPixmap);
}

QPixmap AvatarViewer::selectedPixmap() const
{
    const QSize size = AvatarPainter::truncatedDeviceSize(m_avatarSize, qApp->devicePixelRatio());
    const QPixmap check = QIcon(MediaResources::kCheckIcon).pixmap(kCheckSide, kCheckSide);
    QPixmap selected(size);
    selected.fill(Qt::transparent);
    QPainter painter(&selected);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(kSelectedColor);
    painter.setBrush(kSelectedColor);
    painter.drawEllipse(QRect(0, 0, size.width() - 1, size.height() - 1));
    const QPixmap inner = m_avatarPixmap.scaled(size - QSize(2 * kRingWidth, 2 * kRingWidth),
                                                Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Both drawn pixel for pixel, whatever ratio they carry.
    painter.drawPixmap(QRect(QPoint(kRingWidth, kRingWidth), inner.size()), inner);
    painter.drawPixmap(QRect(QPoint(0, size.height() - check.height()), check.size()), check);
    painter.end();
    selected.setDevicePixelRatio(devicePixelRatioF());
    return selected;
}

void AvatarViewer::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_clickable) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton)
        emit onClick();
}
