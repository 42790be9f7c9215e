/*
 * Turns requests for circular avatars into images on the thread pool and announces each result by
 * signal. Downloaded pictures and default avatars go through two separate queues of the same
 * shape: takeRequest starts a job or queues the request, the watcher reports the end on the
 * creator's thread, and the finished slot emits the result and starts the next one. The current
 * request doubles as the busy mark, empty meaning idle. Default avatars are also cached by key,
 * and that cache and the type icons are touched by one job at a time.
 */
#include "media/AvatarCreator.h"

#include "kit/InterfaceResources.h"
#include "media/AvatarPainter.h"
#include "media/DefaultAvatarColors.h"
#include "media/MediaResources.h"
#include "media/PoolHandOff.h"
#include "platform/Logger.h"

#include <QGuiApplication>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

// An icon file and the conversation types that are drawn with it.
struct TypeIcon {
    QString path;
    QList<int> types;
};

// No type draws as a user; bots look like channels.
const TypeIcon kTypeIcons[] = {
    {MediaResources::kUserIcon, {ConversationType::None, ConversationType::User}},
    {MediaResources::kGroupIcon, {ConversationType::Group}},
    {MediaResources::kChannelIcon, {ConversationType::Channel, ConversationType::Bot}},
};

const QString kKeySeparator = QStringLiteral("_");
const QString kSizeSeparator = QStringLiteral("x");

// The type whose word names a cached default avatar: bots share the channel's, anything
// unknown the user's.
int keyType(int type)
{
    // Bots have to share the channel's word here as they share its icon in kTypeIcons: an avatar
    // drawn for one is handed out from the cache for the other.
    switch (type) {
    case ConversationType::User:
    case ConversationType::Group:
    case ConversationType::Channel:
        return type;
    case ConversationType::Bot:
        return ConversationType::Channel;
    default:
        return ConversationType::User;
    }
}

// Whether a new request should start now; drops empty and duplicate requests and queues
// the rest behind the one in work.
template <typename Request>
bool takeRequest(const Request &request, Request &current, QList<Request> &pending)
{
    // Requests are equal by id and size, so a second picture under the same id and size is dropped
    // while the first is waiting or in work.
    if (request.isEmpty() || request == current || pending.contains(request))
        return false;
    if (current.isEmpty()) {
        current = request;
        return true;
    }
    pending.append(request);
    return false;
}

// After a result went out: the oldest waiting request becomes current; whether there is one
// to start.
template <typename Request>
bool takeNextRequest(Request &current, QList<Request> &pending)
{
    // Cleared even when nothing waits, since an empty current request is what lets takeRequest
    // start the next job at once.
    current.clear();
    if (pending.isEmpty())
        return false;
    current = pending.takeFirst();
    return true;
}

} // namespace

AvatarCreator *AvatarCreator::instance()
{
    // The initializer runs once, so the types are registered before the creator exists and can
    // send them.
    static AvatarCreator *creator = [] {
        qRegisterMetaType<AvatarCreationRequest>("AvatarCreationRequest");
        qRegisterMetaType<DefaultAvatarCreationRequest>("DefaultAvatarCreationRequest");
        return new AvatarCreator;
    }();
    return creator;
}

AvatarCreator::AvatarCreator()
{
    connect(&m_avatarWatcher, &QFutureWatcher<AvatarCreationRequest>::finished, this,
            &AvatarCreator::makingAvatarFinished);
    connect(&m_defaultAvatarWatcher, &QFutureWatcher<DefaultAvatarCreationRequest>::finished, this,
            &AvatarCreator::defaultAvatarGenerationFinished);
    InterfaceResources::ensureLoaded();
}

void AvatarCreator::loadTypeIcons(const QSize &side)
{
    for (const TypeIcon &entry : kTypeIcons) {
        QImage icon;
        if (!icon.load(entry.path))
            KLOG(Logger::Warning, QStringLiteral("cannot load %1").arg(entry.path));
        else
            icon = icon.scaled(side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // An icon that did not load is stored as a null image, so the map is no longer empty and
        // the next drawing does not try the files again.
        for (int type : entry.types)
            m_typeIcons.insert(type, icon);
    }
}

QColor AvatarCreator::avatarColor(const QString &text)
{
    return defaultAvatarColors().at(colorIndexForText(text));
}

QColor AvatarCreator::avatarBackgroundColor(const QString &text)
{
    return defaultAvatarLightColors().at(colorIndexForText(text));
}

// For a user at 96 by 96 device pixels the key reads USER_#rrggbb_96x96, with the colour's own
// digits. The id enters only through its colour.
QString AvatarCreator::defaultAvatarKey(const QString &userId, int type, const QSize &deviceSize)
{
    return conversationTypeToString(keyType(type)) + kKeySeparator + avatarColor(userId).name()
            + kKeySeparator + QString::number(deviceSize.width()) + kSizeSeparator
            + QString::number(deviceSize.height());
}

QSize AvatarCreator::workSize(qreal ratio)
{
    // A ratio of 1.5 gives a side of 768; 1.0 or less keeps 512.
    const int side = ratio > 1.0 ? qRound(kWorkSide * ratio) : kWorkSide;
    return QSize(side, side);
}

void AvatarCreator::makeAvatar(const QString &id, const QImage &image, const QSize &size)
{
    if (takeRequest(AvatarCreationRequest(id, image, size), m_currentAvatar, m_pendingAvatars))
        startAvatarJob();
}

void AvatarCreator::makeDefaultAvatar(const QString &userId, ConversationType::Type type, const QSize &size)
{
    if (takeRequest(DefaultAvatarCreationRequest(userId, type, size), m_currentDefaultAvatar,
                    m_pendingDefaultAvatars))
        startDefaultAvatarJob();
}

void AvatarCreator::startAvatarJob()
{
    // Each give has its take on the other thread: this one is met at the start of the job, and the
    // job's own give before it returns is met in the finished slot, ahead of reading the result.
    PoolHandOff::give(this);
    // The job gets its own copy of the request, and the pixel ratio is read here on the GUI
    // thread, so the pool thread asks nothing of the application object.
    m_avatarFuture = QtConcurrent::run(QThreadPool::globalInstance(), this, &AvatarCreator::createAvatar,
                                       m_currentAvatar, qApp->devicePixelRatio());
    m_avatarWatcher.setFuture(m_avatarFuture);
}

void AvatarCreator::startDefaultAvatarJob()
{
    PoolHandOff::give(this);
    m_defaultAvatarFuture = QtConcurrent::run(QThreadPool::globalInstance(), this,
                                              &AvatarCreator::generateDefaultAvatar,
                                              m_currentDefaultAvatar, qApp->devicePixelRatio());
    m_defaultAvatarWatcher.setFuture(m_defaultAvatarFuture);
}

void AvatarCreator::makingAvatarFinished()
{
    PoolHandOff::take(this);
    const AvatarCreationRequest result = m_avatarFuture.result();
    // The request still counts as current while the signal goes out. A receiver that asks for
    // another avatar from its slot therefore queues it, and no second job starts beside the one
    // begun below. The result was copied first because that start replaces the future.
    emit avatarReady(result);
    if (takeNextRequest(m_currentAvatar, m_pendingAvatars))
        startAvatarJob();
}

void AvatarCreator::defaultAvatarGenerationFinished()
{
    PoolHandOff::take(this);
    const DefaultAvatarCreationRequest result = m_defaultAvatarFuture.result();
    emit defaultAvatarReady(result);
    if (takeNextRequest(m_currentDefaultAvatar, m_pendingDefaultAvatars)) {
        startDefaultAvatarJob();
        return;
    }
    // The icons at the work size take a megabyte each and are needed again only for a
    // colour, type or size not drawn yet: the next job decodes them again.
    m_typeIcons.clear();
}

AvatarCreationRequest AvatarCreator::createAvatar(AvatarCreationRequest request, qreal ratio) const
{
    PoolHandOff::take(this);
    const QSize target = AvatarPainter::truncatedDeviceSize(request.size(), ratio);
    const QImage circle = AvatarPainter::circularImage(request.image());
    // Fits the circle into the target and keeps its proportions. Id and size go back unchanged, so
    // the asker can match the answer.
    request.setImage(circle.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    PoolHandOff::give(this);
    return request;
}

DefaultAvatarCreationRequest AvatarCreator::generateDefaultAvatar(DefaultAvatarCreationRequest request,
                                                                  qreal ratio)
{
    PoolHandOff::take(this);
    const QSize deviceSize = AvatarPainter::roundedDeviceSize(request.size(), ratio);
    const QString key = defaultAvatarKey(request.userId(), request.type(), deviceSize);
    // Looks the avatar up by device size, so the same logical size at another pixel ratio is a
    // separate entry.
    auto cached = m_avatarCache.constFind(key);
    if (cached == m_avatarCache.constEnd()) {
        // The first drawing decodes the icons, off the GUI thread and after the window shows.
        if (m_typeIcons.isEmpty())
            loadTypeIcons(workSize(ratio));
        // Drawn at the large work size and then scaled down smoothly; only the scaled image is
        // cached.
        const QImage drawn = drawDefaultAvatar(request.userId(), request.type(), workSize(ratio));
        cached = m_avatarCache.insert(key, drawn.scaled(deviceSize, Qt::KeepAspectRatio,
                                                        Qt::SmoothTransformation));
        // Atomic because it is raised on a pool thread while defaultAvatarDrawCount may read it
        // from another.
        ++m_defaultAvatarDraws;
    }
    request.setImage(cached.value());
    PoolHandOff::give(this);
    return request;
}

QImage AvatarCreator::drawDefaultAvatar(const QString &userId, int type, const QSize &side) const
{
    return AvatarPainter::defaultAvatarImage(side, m_typeIcons.value(type), avatarColor(userId),
                                             avatarBackgroundColor(userId));
}
