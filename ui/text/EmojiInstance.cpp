#include "text/EmojiInstance.h"

#include "text/EmojiEntry.h"

#include <QPainter>
#include <QtConcurrent>

#include <algorithm>
#include <functional>

EmojiInstance::EmojiInstance(int size, int emojiCount, const QString &sheetPrefix)
    : m_size(size), m_images(sheetPrefix)
{
    m_images.init(emojiCount);
    m_pages.resize(m_images.fileCount());
    const unsigned first = firstUnsoundCache();
    if (first < m_images.fileCount())
        generateFrom(first);
}

void EmojiInstance::draw(QPainter *painter, const EmojiEntry *entry, int x, int y) const
{
    if (!painter || !entry || unsigned(entry->sheet()) >= m_pages.size())
        return;
    const QImage &sheetPage = page(unsigned(entry->sheet()));
    if (sheetPage.isNull())
        return;
    painter->drawImage(QPoint(x, y), sheetPage,
                       QRect(entry->column() * m_size, entry->row() * m_size, m_size, m_size));
}

int EmojiInstance::pagesInMemory() const
{
    return int(std::count_if(m_pages.begin(), m_pages.end(), [](const QImage &page) { return !page.isNull(); }));
}

// Files are checked side by side on the global pool, since reading them is the whole cost
// of an ordinary start; none is kept. Pages are made anew from the first file that fails,
// as every later one may be of the same damaged run.
unsigned EmojiInstance::firstUnsoundCache() const
{
    QList<int> files;
    for (unsigned file = 0; file < m_images.fileCount(); ++file)
        files.append(int(file));
    const UniversalImages &images = m_images;
    const int size = m_size;
    const std::function<bool(int)> check = [&images, size](int file) { return images.cacheFileIsSound(size, file); };
    const QList<bool> sound = QtConcurrent::blockingMapped<QList<bool>>(files, check);
    return unsigned(std::find(sound.begin(), sound.end(), false) - sound.begin());
}

void EmojiInstance::generateFrom(unsigned first)
{
    m_images.loadSheets();
    for (unsigned file = first; file < m_images.fileCount(); ++file) {
        bool stored = false;
        const QImage made = m_images.generate(m_size, int(file), &stored);
        m_pages[file] = stored ? QImage() : premultiplied(made);
    }
    m_images.releaseSheets();
}

const QImage &EmojiInstance::page(unsigned file) const
{
    QImage &kept = m_pages[file];
    if (!kept.isNull())
        return kept;
    kept = m_images.loadFromFile(m_size, int(file));
    if (kept.isNull()) {
        m_images.loadSheets();
        kept = m_images.generate(m_size, int(file));
        m_images.releaseSheets();
    }
    kept = premultiplied(kept);
    return kept;
}

QImage EmojiInstance::premultiplied(const QImage &page)
{
    return page.convertToFormat(QImage::Format_ARGB32_Premultiplied, Qt::ColorOnly);
}
