/*
 * Keeps the sticker folder behind a mutex and tests names before they become part of a path. The
 * name tests share no state and take no lock.
 */
#include "model/sticker/StickerPaths.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// A function-local static is built on first use, so it is ready even for calls made during static
// initialisation.
QMutex &folderLock()
{
    static QMutex lock;
    return lock;
}

QString &folder()
{
    static QString path;
    return path;
}

bool isIndexCharacter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
            || u == '-';
}

} // namespace

namespace StickerPaths {

QString stickerFolder()
{
    QMutexLocker locker(&folderLock());
    // The copy is made before the locker releases the mutex.
    return folder();
}

void setStickerFolder(const QString &path)
{
    QString clean = path;
    // "/data/stickers//" becomes "/data/stickers", while a lone "/" is kept.
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    QMutexLocker locker(&folderLock());
    folder() = clean;
}

bool isSafeIndex(const QString &index)
{
    if (index.isEmpty())
        return false;
    for (const QChar c : index) {
        if (!isIndexCharacter(c))
            return false;
    }
    return true;
}

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
            && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
            && !name.contains(QChar(0));
}

} // namespace StickerPaths
