#include "kit/DoubleStateButton.h"

#include <QFile>
#include <QMouseEvent>
#include <QPixmap>
#include <QPixmapCache>

namespace {

// The picture under key, loaded from path at size when the cache has none and the file
// exists; a null pixmap when neither holds one, so a file added later is still found.
QPixmap cachedPicture(const QString &key, const QString &path, const QSize &size)
{
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    if (!QFile::exists(path))
        return QPixmap();
    pixmap = QPixmap(path).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

DoubleStateButton::DoubleStateButton(QWidget *parent)
    : QLabel(parent)
{
}

void DoubleStateButton::setImages(const QString &checkedKey, const QString &checkedPath, const QString &uncheckedKey,
                                  const QString &uncheckedPath, QSize size)
{
    cachedPicture(checkedKey, checkedPath, size);
    cachedPicture(uncheckedKey, uncheckedPath, size);
    setFixedSize(size);
    m_checkedKey = checkedKey;
    m_checkedPath = checkedPath;
    m_uncheckedKey = uncheckedKey;
    m_uncheckedPath = uncheckedPath;
}

void DoubleStateButton::setState(bool state)
{
    m_state = state;
    setPixmap(m_state ? cachedPicture(m_checkedKey, m_checkedPath, size())
                      : cachedPicture(m_uncheckedKey, m_uncheckedPath, size()));
}

void DoubleStateButton::animationFinished()
{
}

void DoubleStateButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setState(!m_state);
    emit clicked(m_state);
}
