#pragma once

#include "media/IconCreateRequest.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

// Tints icon pictures in one colour at a size for the transfer-progress circle, on Qt's
// global thread pool one at a time with the others waiting in order, and keeps every
// finished icon in a process-wide cache that the GUI thread alone reads and writes: a job
// only draws, and its result enters the cache when it reaches the GUI thread, before
// iconReady. One process-wide instance, created on first use; GUI thread.
class IconCreator : public QObject
{
    Q_OBJECT

public:
    static IconCreator *instance();

    // Queues a request; an empty one or one equal to a waiting one is dropped. When idle
    // and the icon is cached, iconReady comes before this returns.
    void makeIcon(const IconCreateRequest &request);
    // True, with `icon` set, when the cache holds the icon of the request's path, colour
    // and size; false leaves `icon` as it was.
    static bool cachedIcon(const IconCreateRequest &request, QImage &icon);

    // Path, "_", the colour's name, "_", height, "X", width (logical pixels).
    static QString iconKey(const IconCreateRequest &request);

signals:
    void iconReady(IconCreateRequest request);

private slots:
    void makingIconFinished();

private:
    IconCreator();

    void startCurrent();
    void deliver(const IconCreateRequest &finished);
    // Pool thread: the icon at its size in device pixels, every visible pixel in the colour.
    IconCreateRequest createIcon(IconCreateRequest request, qreal ratio) const;
    static QImage colorizeIcon(const QImage &icon, const QColor &color);

    QList<IconCreateRequest> m_pendingIcons;
    IconCreateRequest m_currentIcon;
    QFutureWatcher<IconCreateRequest> m_iconWatcher;
    QFuture<IconCreateRequest> m_iconFuture;
};
