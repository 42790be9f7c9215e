#include "text/EmojiInstance.h"

#include "text/EmojiEntry.h"

#include <QPainter>

#include <algorithm>

EmojiInstance::EmojiInstance(int size, int emojiCount, const QString &sheetPrefix)
    : m_size(size), m_images(sheetPrefix)
{
    m_images.init(emojiCount);
    m_pages.resize(m_images.fileCount());
    // Lengths and headers only: reading and hashing every file (tens of megabytes at the
    // larger scales) would be most of every start's cost for pages mostly never drawn.
    for (unsigned file = 0; file < m_images.fileCount(); ++file)
        m_cacheFits.push_back(m_images.cacheFileFits(m_size, int(file)));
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

const QImage &EmojiInstance::page(unsigned file) const
{
    QImage &kept = m_pages[file];
    if (!kept.isNull())
        return kept;
    if (m_cacheFits[file])
        kept = m_images.loadFromFile(m_size, int(file));
    if (kept.isNull())
        kept = makePage(file);
    kept = premultiplied(kept);
    return kept;
}

// One sheet decoded at a time and freed with this call: the whole set at once, at both sizes,
// made a first start's memory peak at several times what the program then holds.
QImage EmojiInstance::makePage(unsigned file) const
{
    return m_images.generate(m_size, int(file), m_images.decodeSheet(int(file)));
}

QImage EmojiInstance::premultiplied(const QImage &page)
{
    return page.convertToFormat(QImage::Format_ARGB32_Premultiplied, Qt::ColorOnly);
}
