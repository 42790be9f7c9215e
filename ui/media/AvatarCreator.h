#pragma once

#include "media/AvatarCreationRequest.h"
#include "media/DefaultAvatarCreationRequest.h"
#include "model/conversation/ConversationType.h"

#include <QColor>
#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>

#include <atomic>

// Makes the circular avatars every avatar view shows: downloaded pictures clipped to a
// circle, and default avatars drawn once per type, colour and size and then cached. The
// drawing runs on Qt's global thread pool, one job of each kind at a time with the others
// waiting in order; every result is broadcast, and each view keeps its own. One process-wide
// instance, created on first use; its calls and signals are on the GUI thread.
class AvatarCreator : public QObject
{
    Q_OBJECT

public:
    // The side of the square that default avatars are drawn on before scaling; more at a
    // device pixel ratio above 1.
    static constexpr int kWorkSide = 512;

    // Registers the request types on the first call.
    static AvatarCreator *instance();

    // Queues a picture to be clipped; an empty request, or one equal (id and size) to the
    // one in work or a waiting one, is dropped.
    void makeAvatar(const QString &id, const QImage &image, const QSize &size);
    // Queues a default avatar; empty and duplicate requests are dropped likewise.
    void makeDefaultAvatar(const QString &userId, ConversationType::Type type, const QSize &size);

    // The colour pair the text picks (`colorIndexForText`).
    static QColor avatarColor(const QString &text);
    static QColor avatarBackgroundColor(const QString &text);

    // "USER", "GROUP" or "CHANNEL" (bots share the channel's), the strong colour's name and
    // the size in device pixels: every id of the same three shares one drawn avatar.
    static QString defaultAvatarKey(const QString &userId, int type, const QSize &deviceSize);
    // The square default avatars are drawn on at this device pixel ratio.
    static QSize workSize(qreal ratio);

    // How many default avatars were drawn rather than taken from the cache, for measures.
    int defaultAvatarDrawCount() const { return m_defaultAvatarDraws.load(); }

signals:
    void avatarReady(AvatarCreationRequest result);
    void defaultAvatarReady(DefaultAvatarCreationRequest result);

public slots:
    void makingAvatarFinished();
    void defaultAvatarGenerationFinished();

private:
    AvatarCreator();

    void startAvatarJob();
    void startDefaultAvatarJob();
    // Pool thread: the picture clipped and scaled to the wanted size in device pixels.
    AvatarCreationRequest createAvatar(AvatarCreationRequest request, qreal ratio) const;
    // Pool thread: the cached avatar or a new one. Only one such job exists at a time and
    // the next starts after the GUI thread took this one's result, so the cache needs no lock.
    DefaultAvatarCreationRequest generateDefaultAvatar(DefaultAvatarCreationRequest request, qreal ratio);
    QImage drawDefaultAvatar(const QString &userId, int type, const QSize &workSize) const;
    // Pool thread, in a default-avatar job: the type icons at the work size.
    void loadTypeIcons(const QSize &side);

    QHash<QString, QImage> m_avatarCache;
    // Filled by a default-avatar job that draws, and emptied once no job waits; like the
    // cache it is touched by one job at a time.
    QMap<int, QImage> m_typeIcons;
    QList<AvatarCreationRequest> m_pendingAvatars;
    AvatarCreationRequest m_currentAvatar;
    QFutureWatcher<AvatarCreationRequest> m_avatarWatcher;
    QFuture<AvatarCreationRequest> m_avatarFuture;
    QList<DefaultAvatarCreationRequest> m_pendingDefaultAvatars;
    DefaultAvatarCreationRequest m_currentDefaultAvatar;
    QFutureWatcher<DefaultAvatarCreationRequest> m_defaultAvatarWatcher;
    QFuture<DefaultAvatarCreationRequest> m_defaultAvatarFuture;
    std::atomic<int> m_defaultAvatarDraws{0};
};
