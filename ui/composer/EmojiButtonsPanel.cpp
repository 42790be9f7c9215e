#include "composer/EmojiButtonsPanel.h"

#include "composer/EmojiButton.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"
#include "text/EmojiEntry.h"
#include "text/EmojiManager.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>

namespace {

constexpr int kPanelWidth = 340;
constexpr int kTitleFontSize = 20;
// The grid's unscaled margin.
constexpr int kGridMargin = 5;
constexpr int kMaxRecents = 32;
const QString kTransparentStyle = QStringLiteral("QWidget{background-color: transparent;}");

// The title keys of the sections, Recent first, in the class's translation context.
const char *const kTitleKeys[EmojiManager::SectionCount] = {
    QT_TRANSLATE_NOOP("EmojiButtonsPanel", "recent"),     QT_TRANSLATE_NOOP("EmojiButtonsPanel", "people"),
    QT_TRANSLATE_NOOP("EmojiButtonsPanel", "nature"),     QT_TRANSLATE_NOOP("EmojiButtonsPanel", "food"),
    QT_TRANSLATE_NOOP("EmojiButtonsPanel", "activities"), QT_TRANSLATE_NOOP("EmojiButtonsPanel", "travel"),
    QT_TRANSLATE_NOOP("EmojiButtonsPanel", "objects"),    QT_TRANSLATE_NOOP("EmojiButtonsPanel", "symbols"),
};

// The entry whose picker text this is; null for a text the table does not know.
const EmojiEntry *entryOf(const QString &text)
{
    const EmojiEntry *entry = EmojiManager::instance()->find(text);
    if (entry && (entry->textWithPostfix() == text || entry->text() == text))
        return entry;
    return nullptr;
}

} // namespace

EmojiButtonsPanel::EmojiButtonsPanel(QWidget *parent)
    : QWidget(parent)
    , m_columns(qMax(1, scale(kPanelWidth) / EmojiButton::side()))
    , m_grid(new QGridLayout)
    , m_title(new QLabel(this))
{
    const bool persian = LanguageManager::instance()->language() == LanguageManager::Persian;
    LanguageManager::setLayoutDirection(this);
    m_grid->setAlignment(persian ? Qt::AlignRight : Qt::AlignLeft);
    m_grid->setContentsMargins(kGridMargin, kGridMargin, kGridMargin, kGridMargin);
    m_grid->setSpacing(0);
    m_title->setFont(Fonts::getFont(scale(kTitleFontSize), false));
    m_title->setObjectName(QStringLiteral("PrimaryColoredText"));
    m_grid->addWidget(m_title, 0, 0, 1, m_columns);
    setLayout(m_grid);
    setFixedWidth(scale(kPanelWidth));
    setStyleSheet(kTransparentStyle);
}

// A section's rows and columns keep their room while empty, so the grid stands as it will
// with every cell in it: making 1,800 cells at the first opening was most of its cost, for
// the hundred or so in view.
void EmojiButtonsPanel::setCategory(int category)
{
    m_entries = EmojiManager::instance()->categories(category);
    const int side = EmojiButton::side();
    const int rows = (m_entries.size() + m_columns - 1) / m_columns;
    for (int row = 1; row <= rows; ++row)
        m_grid->setRowMinimumHeight(row, side);
    for (int column = 0; column < m_columns && column < m_entries.size(); ++column)
        m_grid->setColumnMinimumWidth(column, side);
    setTitle(category);
}

void EmojiButtonsPanel::makeRowsBetween(int top, int bottom)
{
    const int side = EmojiButton::side();
    const int rows = (m_entries.size() + m_columns - 1) / m_columns;
    for (int row = 1; row <= rows; ++row) {
        const int rowStart = rowTop(row);
        if (rowStart >= bottom)
            break;
        if (rowStart + side <= top || cellAt(row, 0))
            continue;
        const int first = (row - 1) * m_columns;
        for (int i = first; i < first + m_columns && i < m_entries.size(); ++i)
            placeCell(new EmojiButton(m_entries.at(i), this), i);
    }
}

int EmojiButtonsPanel::rowTop(int row) const
{
    return m_grid->contentsMargins().top() + m_title->sizeHint().height() + (row - 1) * EmojiButton::side();
}

void EmojiButtonsPanel::setRecentEmojis(const QStringList &list)
{
    const int shown = qMin(list.size(), kMaxRecents);
    for (int i = 0; i < shown; ++i) {
        EmojiButton *cell = takeCell(i);
        if (const EmojiEntry *entry = entryOf(list.at(i)))
            cell->setEmoji(entry);
        cell->show();
    }
    // The list shrinks only when it was forgotten (logout): the cells past its end would
    // otherwise keep showing the emojis of the one who left.
    for (int i = shown; i < kMaxRecents; ++i) {
        if (EmojiButton *cell = cellAt(i / m_columns + 1, i % m_columns))
            cell->hide();
    }
}

void EmojiButtonsPanel::setTitle(int category)
{
    if (category < EmojiManager::Recent || category >= EmojiManager::SectionCount)
        return;
    m_title->setText(QCoreApplication::translate("EmojiButtonsPanel", kTitleKeys[category]));
}

QString EmojiButtonsPanel::title() const
{
    return m_title->text();
}

EmojiButton *EmojiButtonsPanel::cellAt(int row, int column) const
{
    return m_cells.value(placeKey(row, column));
}

EmojiButton *EmojiButtonsPanel::takeCell(int index)
{
    if (EmojiButton *cell = m_cells.value(placeKey(index / m_columns + 1, index % m_columns)))
        return cell;
    auto *cell = new EmojiButton(this);
    placeCell(cell, index);
    return cell;
}

void EmojiButtonsPanel::placeCell(EmojiButton *cell, int index)
{
    const int row = index / m_columns + 1;
    const int column = index % m_columns;
    connect(cell, &EmojiButton::clicked, this, &EmojiButtonsPanel::emojiClicked);
    m_cells.insert(placeKey(row, column), cell);
    m_grid->addWidget(cell, row, column, 1, 1);
    cell->show();
}

QString EmojiButtonsPanel::placeKey(int row, int column)
{
    return QStringLiteral("%1,%2").arg(row).arg(column);
}
