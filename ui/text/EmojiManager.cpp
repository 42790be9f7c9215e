/*
 * Keeps the emoji table, the picker's sections and the drawn emoji pixmaps. `init` fills the table
 * on the calling thread and leaves building the two sprite instances to a worker, so drawing waits
 * for that worker before it touches them. Finished pixmaps are cached by size and emoji index, and
 * sections are built on first request. Entries are handed out as pointers into the table, which
 * must therefore not be reallocated.
 */
#include "text/EmojiManager.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "text/EmojiInstance.h"
#include "text/EmojiMatcher.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QtConcurrent>

namespace {

#include "EmojiTableData.inc"

const QString kUrlPrefix = QStringLiteral("emoji://e.");

// Descriptor word: base index + 1 (0 for none), text length, postfix and variants flags.
constexpr quint32 kBaseMask = 0xFFF;
// For example, 0x2005 means a text of 2 units whose base is entry 4, with neither flag set.
constexpr int kLengthShift = 12;
constexpr quint32 kLengthMask = 0x3F;
constexpr quint32 kPostfixBit = 1u << 18;
constexpr quint32 kVariantsBit = 1u << 19;

// The picker leaves out the couple, kiss and family emoji and the yarn (picker positions
// 289 to 319 of the people section) and one flag.
constexpr int kHiddenPositionsFirst = 289;
constexpr int kHiddenPositionsEnd = 320;
constexpr int kHiddenIndex = 2361;

constexpr int kDescriptorCount = int(sizeof(kEmojiDescriptors) / sizeof(kEmojiDescriptors[0]));
constexpr int kPickerCount = int(sizeof(kEmojiPickerOrder) / sizeof(kEmojiPickerOrder[0]));

} // namespace

EmojiManager *EmojiManager::instance()
{
    static EmojiManager *manager = new EmojiManager;
    return manager;
}

// Defined here, where `EmojiInstance` is a complete type, as deleting the owned instances
// requires.
EmojiManager::EmojiManager() = default;
EmojiManager::~EmojiManager() = default;

void EmojiManager::init()
{
    // The flag is tested first, so `m_smallInstance` isn't read while the worker may be assigning
    // it. Sprites already made by `initSprites` also end the call here.
    if (m_spritesRequested || m_smallInstance)
        return;
    m_spritesRequested = true;
    initTable();
    // The fonts are measured here: they belong to the GUI thread.
    m_smallSize = QFontMetrics(Fonts::getFont(NORMAL_FONT_SIZE, false)).height();
    m_largeSize = QFontMetrics(Fonts::getFont(TITLE_FONT_SIZE, true)).height();
    const QString sheets = UniversalImages::builtInSheetPrefix();
    const int small = m_smallSize;
    const int large = m_largeSize;
    const int emojiCount = count();
    // Sizes, count and prefix are captured by value, so the worker reads none of these from the
    // manager. It does write both instance pointers, which may be read only after
    // `waitForSprites`.
    m_spritesLoading = QtConcurrent::run([this, small, large, emojiCount, sheets] {
        m_smallInstance = std::make_unique<EmojiInstance>(small, emojiCount, sheets);
        m_largeInstance = std::make_unique<EmojiInstance>(large, emojiCount, sheets);
    });
    // Qt runs this routine while the application object is being destroyed, so the worker is
    // finished by then.
    qAddPostRoutine(&EmojiManager::finishLoadingAtExit);
}

void EmojiManager::waitForSprites() const
{
    // A future never given a task reads as finished: this returns at once.
    m_spritesLoading.waitForFinished();
}

void EmojiManager::finishLoadingAtExit()
{
    // Image readers and the cache folder must not be used after the application is gone.
    instance()->waitForSprites();
}

void EmojiManager::initTable()
{
    if (!m_entries.empty())
        return;
    // Reserved up front: base-entry pointers are taken into the table while it fills.
    m_entries.reserve(kDescriptorCount);
    // Descriptors carry no offsets: the texts lie end to end in the pool, and each starts where
    // the lengths before it add up to. One wrong length would shift every later text.
    const char16_t *units = kEmojiCodeUnits;
    for (quint32 descriptor : kEmojiDescriptors) {
        const int length = int((descriptor >> kLengthShift) & kLengthMask);
        const int base = int(descriptor & kBaseMask);
        // The text refers to the built-in pool without copying it.
        const QString text = QString::fromRawData(reinterpret_cast<const QChar *>(units), length);
        units += length;
        // The base must come before its variants, since its address is taken from the part already
        // filled. `count()` is read before the entry goes in, which makes it the new entry's
        // index.
        m_entries.emplace_back(text, base ? &m_entries[base - 1] : nullptr, count(),
                               (descriptor & kPostfixBit) != 0, (descriptor & kVariantsBit) != 0);
    }
}

const EmojiEntry *EmojiManager::byIndex(int index) const
{
    // As unsigned, a negative index becomes a huge number, so one comparison rejects both ends.
    return uint(index) < uint(m_entries.size()) ? &m_entries[index] : nullptr;
}

const EmojiEntry *EmojiManager::find(const QChar *begin, const QChar *end, int *length) const
{
    return byIndex(EmojiMatcher::match(begin, end, length));
}

const EmojiEntry *EmojiManager::find(const QString &text, int *length) const
{
    return find(text.constData(), text.constData() + text.size(), length);
}

QString EmojiManager::toUrl(const EmojiEntry *entry)
{
    return kUrlPrefix + QString::number(entry->index());
}

const EmojiEntry *EmojiManager::fromUrl(const QString &url) const
{
    if (!url.startsWith(kUrlPrefix))
        return nullptr;
    // Qt's reading: an unreadable rest reads as 0.
    const int index = url.mid(kUrlPrefix.size()).toInt();
    return index < 0 ? nullptr : byIndex(index);
}

QVector<const EmojiEntry *> EmojiManager::categories(int section) const
{
    if (section <= Recent || section >= SectionCount)
        return {};
    // The flag, not an empty list, marks a section as built, so one with no entries isn't built
    // again.
    if (!m_sectionBuilt[section]) {
        m_sections[section] = buildSection(section);
        m_sectionBuilt[section] = true;
    }
    return m_sections[section];
}

QVector<const EmojiEntry *> EmojiManager::buildSection(int section) const
{
    const int first = kEmojiSectionStarts[section - People];
    // A section ends where the next begins, so the table of starts needs one more value after the
    // last section.
    const int positions = kEmojiSectionStarts[section - People + 1] - first;
    QVector<const EmojiEntry *> list;
    list.reserve(positions);
    for (int position = first; position < first + positions && position < kPickerCount;
         ++position) {
        if (position == kHiddenPositionsFirst) {
            // Set to 319 so that the loop's increment goes on at 320. If the section ends before
            // that, the loop stops.
            position = kHiddenPositionsEnd - 1;
            continue;
        }
        const int index = kEmojiPickerOrder[position];
        if (index < count() && index != kHiddenIndex)
            list.append(&m_entries[index]);
    }
    return list;
}

void EmojiManager::initSprites(int smallSize, int largeSize, const QString &sheetPrefix)
{
    // A running worker would otherwise assign the same two pointers at the same time.
    waitForSprites();
    const QString sheets = sheetPrefix.isEmpty() ? UniversalImages::builtInSheetPrefix() : sheetPrefix;
    m_smallSize = smallSize;
    m_largeSize = largeSize;
    m_smallInstance = std::make_unique<EmojiInstance>(m_smallSize, count(), sheets);
    m_largeInstance = std::make_unique<EmojiInstance>(m_largeSize, count(), sheets);
}

const QPixmap *EmojiManager::draw(const EmojiEntry *entry, int lineHeight)
{
    if (!entry)
        return nullptr;
    waitForSprites();
    // Below the large size the small sprite is used. With sizes 16 and 24, a line of 20 gets the
    // 16 px sprite 2 px from the top, in a pixmap 16 wide and 20 high.
    const int size = lineHeight < m_largeSize ? m_smallSize : m_largeSize;
    std::map<int, QPixmap> &pixmaps = lineHeight == m_smallSize ? m_smallPixmaps
                                                                 : m_pixmapsByHeight[lineHeight];
    const auto found = pixmaps.find(entry->index());
    if (found != pixmaps.end())
        return &found->second;
    QPixmap pixmap;
    if (size > 0 && lineHeight > 0) {
        QImage image(size, lineHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Integer division truncates toward zero: a line lower than the emoji cuts it
        // (size - lineHeight) / 2 px at the top, the rest at the bottom.
        paint(&painter, entry, size, 0, (lineHeight - size) / 2);
        painter.end();
        pixmap = QPixmap::fromImage(image, Qt::ColorOnly);
    }
    // `std::map` doesn't move its elements, so pointers returned earlier survive later insertions.
    // A size or height of zero or less caches a null pixmap.
    return &pixmaps.emplace(entry->index(), pixmap).first->second;
}

const QPixmap *EmojiManager::drawScaled(const EmojiEntry *entry, int side)
{
    if (!entry)
        return nullptr;
    waitForSprites();
    std::map<int, QPixmap> &pixmaps = m_scaledPixmaps[side];
    const auto found = pixmaps.find(entry->index());
    if (found != pixmaps.end())
        return &found->second;
    QPixmap pixmap;
    if (m_largeSize > 0 && side > 0) {
        // Scaled from the large sprite for every side, even one near the small size, and cached
        // separately for each side.
        QImage image(m_largeSize, m_largeSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, entry, m_largeSize, 0, 0);
        painter.end();
        pixmap = QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                                    Qt::ColorOnly);
    }
    return &pixmaps.emplace(entry->index(), pixmap).first->second;
}

void EmojiManager::paint(QPainter *painter, const EmojiEntry *entry, int size, int x, int y) const
{
    waitForSprites();
    // Sprites are drawn unscaled, so only the two exact sizes work and another size draws nothing.
    // If both sizes are equal, the small instance serves.
    const EmojiInstance *instance = size == m_smallSize   ? m_smallInstance.get()
                                    : size == m_largeSize ? m_largeInstance.get()
                                                          : nullptr;
    if (instance)
        instance->draw(painter, entry, x, y);
}
