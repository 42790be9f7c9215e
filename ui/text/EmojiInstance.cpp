#include "text/EmojiInstance.h"

#include "text/EmojiEntry.h"

#include <QPainter>
#include <QtConcurrent>

#include <functional>

EmojiInstance::EmojiInstance(int size, int emojiCount, const QString &sheetPrefix)
    : m_size(size), m_images(sheetPrefix)
{
    m_images.init(emojiCount);
    m_pages.reserve(m_images.fileCount());
    loadCaches();
    if (isComplete())
        return;
    m_images.loadSheets();
    generateCache();
}

void EmojiInstance::draw(QPainter *painter, const EmojiEntry *entry, int x, int y) const
{
    if (!painter || !entry || unsigned(entry->sheet()) >= m_pages.size())
        return;
    const QImage &page = m_pages[entry->sheet()];
    painter->drawImage(QPoint(x, y), page,
                        QRect(entry->column() * m_size, entry->row() * m_size, m_size, m_size));
}

// Pages are taken in file order up to the first file that does not load: that page and
// every later one are made anew. The files are read and checked side by side on the global
// pool, since reading them is the whole cost of an ordinary start; a later file that fails
// is made anew all the same.
void EmojiInstance::loadCaches()
{
    QList<int> files;
    for (unsigned file = 0; file < m_images.fileCount(); ++file)
        files.append(int(file));
    const UniversalImages &images = m_images;
    const int size = m_size;
    const std::function<QImage(int)> read = [&images, size](int file) {
        return images.loadFromFile(size, file);
    };
    const QList<QImage> pages = QtConcurrent::blockingMapped<QList<QImage>>(files, read);
    for (const QImage &page : pages) {
        if (page.isNull())
            return;
        addPage(page);
    }
}

void EmojiInstance::generateCache()
{
    while (!isComplete())
        addPage(m_images.generate(m_size, int(m_pages.size())));
    m_images.releaseSheets();
}

void EmojiInstance::addPage(const QImage &page)
{
    m_pages.push_back(page.convertToFormat(QImage::Format_ARGB32_Premultiplied, Qt::ColorOnly));
}

bool EmojiInstance::isComplete() const
{
    return m_pages.size() >= m_images.fileCount();
}
