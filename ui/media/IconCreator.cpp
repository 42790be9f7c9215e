/*
 * Runs tinting requests one after another: makeIcon() takes a request as the current one or queues
 * it, startCurrent() answers it from the cache or starts a pool job, and makingIconFinished()
 * stores the job's result, delivers it and goes on with the queue. An empty m_currentIcon means
 * idle, so it has to stay set for as long as a job runs. The queue and the cache are touched on
 * the GUI thread only; the job works on its own copy of the request.
 */
#include "media/IconCreator.h"

#include "kit/InterfaceResources.h"
#include "media/PoolHandOff.h"

#include <QGuiApplication>
#include <QHash>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

const QString kKeySeparator = QStringLiteral("_");
const QString kSizeSeparator = QStringLiteral("X");

// Finished icons by key; never emptied. GUI thread only.
QHash<QString, QImage> &iconCache()
{
    static QHash<QString, QImage> cache;
    return cache;
}

} // namespace

IconCreator *IconCreator::instance()
{
    static IconCreator *creator = new IconCreator;
    return creator;
}

IconCreator::IconCreator()
{
    connect(&m_iconWatcher, &QFutureWatcher<IconCreateRequest>::finished, this,
            &IconCreator::makingIconFinished);
    // Icons are mostly resource paths.
    InterfaceResources::ensureLoaded();
}

// A red icon from a.png, 24 wide and 16 high, has the key "a.png_#ff0000_16X24". The colour's name
// leaves out its alpha, which colorizeIcon() does not use either.
QString IconCreator::iconKey(const IconCreateRequest &request)
{
    return request.path() + kKeySeparator + request.color().name() + kKeySeparator
            + QString::number(request.size().height()) + kSizeSeparator
            + QString::number(request.size().width());
}

bool IconCreator::cachedIcon(const IconCreateRequest &request, QImage &icon)
{
    const auto found = iconCache().constFind(iconKey(request));
    if (found == iconCache().constEnd())
        return false;
    icon = found.value();
    return true;
}

void IconCreator::makeIcon(const IconCreateRequest &request)
{
    // One equal to the request in work is queued: its turn is answered from the cache.
    if (request.isEmpty() || m_pendingIcons.contains(request))
        return;
    if (!m_currentIcon.isEmpty()) {
        m_pendingIcons.append(request);
        return;
    }
    m_currentIcon = request;
    startCurrent();
}

void IconCreator::startCurrent()
{
    // A queue of cached icons empties in this loop, each delivered at once.
    while (!m_currentIcon.isEmpty()) {
        QImage icon;
        if (!cachedIcon(m_currentIcon, icon)) {
            // Each give() is matched by a take() on the other thread: this one by the job's first
            // line, the job's last by makingIconFinished().
            PoolHandOff::give(this);
            m_iconFuture = QtConcurrent::run(QThreadPool::globalInstance(), this, &IconCreator::createIcon,
                                             m_currentIcon, qApp->devicePixelRatio());
            m_iconWatcher.setFuture(m_iconFuture);
            return;
        }
        IconCreateRequest finished = m_currentIcon;
        finished.setImage(icon);
        deliver(finished);
    }
}

void IconCreator::makingIconFinished()
{
    PoolHandOff::take(this);
    const IconCreateRequest finished = m_iconFuture.result();
    // Stored before startCurrent() runs, so that an equal request in the queue finds it. A picture
    // that could not be loaded is stored as a null image, and later requests for it get that.
    iconCache().insert(iconKey(finished), finished.image());
    deliver(finished);
    startCurrent();
}

// Emits the result and makes the oldest waiting request current; the caller starts it.
void IconCreator::deliver(const IconCreateRequest &finished)
{
    // The request is still current while the receivers run, so a makeIcon() called from one of
    // them joins the queue instead of starting a second job.
    emit iconReady(finished);
    m_currentIcon.clear();
    if (!m_pendingIcons.isEmpty())
        m_currentIcon = m_pendingIcons.takeFirst();
}

IconCreateRequest IconCreator::createIcon(IconCreateRequest request, qreal ratio) const
{
    PoolHandOff::take(this);
    // A 24 x 16 request at a ratio of 1.5 gives a 36 x 24 box; a square picture keeps its shape
    // and fills 24 x 24 of it.
    const QSize target(qRound(request.size().width() * ratio), qRound(request.size().height() * ratio));
    const QImage loaded(request.path());
    if (!loaded.isNull())
        request.setImage(colorizeIcon(loaded.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                                      request.color()));
    PoolHandOff::give(this);
    return request;
}

QImage IconCreator::colorizeIcon(const QImage &icon, const QColor &color)
{
    // Palette pictures cannot take a colour per pixel.
    QImage tinted = icon.colorCount() > 0 ? icon.convertToFormat(QImage::Format_ARGB32) : icon;
    const QColor hsv = color.toHsv();
    const QColor transparent(Qt::transparent);
    for (int x = 0; x < tinted.width(); ++x) {
        for (int y = 0; y < tinted.height(); ++y) {
            QColor pixel = tinted.pixelColor(x, y);
            if (pixel == transparent)
                continue;
            // Keeping each pixel's own alpha preserves the soft edges of the shape. A grey colour
            // has hue -1, which setHsv() accepts.
            pixel.setHsv(hsv.hsvHue(), hsv.hsvSaturation(), hsv.value(), pixel.alpha());
            tinted.setPixelColor(x, y, pixel);
        }
    }
    return tinted;
}
