/*
 * Shows a bot's rows of keys in a scroll area and reports presses on them. The constructor builds
 * the nested layouts once; each setKeys call then drops the old buttons and row layouts, builds
 * one horizontal layout per row and fixes the widget's height from the row count. Buttons send
 * their click straight on as keyPressed, and m_buttons holds the current set so that the next
 * change can retire it.
 */
#include "chat/BotCustomKeyboardWidget.h"

#include "chat/CustomKeyboardButton.h"
#include "kit/CustomScrollArea.h"
#include "kit/UiScale.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kSpacing = 10;
constexpr int kRowMargin = 10;
constexpr int kOuterMargin = 10;
// The room the widget takes beyond its rows, before scaling.
constexpr int kExtraHeight = 20;
constexpr int kVisibleRows = 4;

} // namespace

BotCustomKeyboardWidget::BotCustomKeyboardWidget(QWidget *parent)
    : QWidget(parent)
    , m_keySpacing(scale(kSpacing))
    , m_rowMargin(scale(kRowMargin))
{
    buildLayout();
}

void BotCustomKeyboardWidget::buildLayout()
{
    m_scrollArea = new CustomScrollArea(this, true);
    m_rowsWidget = new QWidget(m_scrollArea);
    QPalette palette = m_rowsWidget->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Base, Qt::transparent);
    m_rowsWidget->setPalette(palette);
    m_rowsLayout = new QVBoxLayout(m_rowsWidget);
    m_rowsLayout->setContentsMargins(m_rowMargin, m_rowMargin, m_rowMargin, m_rowMargin);
    m_rowsLayout->setSpacing(m_keySpacing);
    m_scrollArea->setWidget(m_rowsWidget);
    // The area sizes the rows widget itself, so keys spread over the width and the content follows
    // when rows are replaced.
    m_scrollArea->setWidgetResizable(true);

    auto *column = new QWidget(this);
    m_columnLayout = new QVBoxLayout(column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    m_columnLayout->addWidget(m_scrollArea);

    auto *outer = new QHBoxLayout(this);
    const int margin = scale(kOuterMargin);
    outer->setContentsMargins(margin, margin, margin, margin);
    outer->addWidget(column);
}

void BotCustomKeyboardWidget::setKeys(const CustomKeyboard &keys)
{
    clearKeys();
    const QList<CustomKeyboard::Row> rows = keys.rows();
    for (const CustomKeyboard::Row &keyRow : rows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(m_keySpacing);
        for (const CustomKey &key : keyRow) {
            // The parent given here is temporary: addLayout below moves the row's buttons under
            // m_rowsWidget, so they scroll with it.
            auto *button = new CustomKeyboardButton(key, this);
            connect(button, &CustomKeyboardButton::onClick, this, &BotCustomKeyboardWidget::keyPressed);
            row->addWidget(button);
            m_buttons.append(button);
        }
        m_rowsLayout->addLayout(row);
    }
    updateHeight(rows.size());
}

// A key of the old keyboard may still be under the mouse or in an event on its way: it goes
// through the event loop, silenced first, so a click on it can no longer reach the bot.
void BotCustomKeyboardWidget::clearKeys()
{
    for (CustomKeyboardButton *button : qAsConst(m_buttons)) {
        button->blockSignals(true);
        button->disconnect();
        // Deletion waits for the event loop, so without this the old keys would stay in sight
        // beside the new ones.
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    // takeAt hands over ownership of the row layout. Deleting it leaves its buttons alive, since a
    // layout does not own its widgets.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0))
        delete item;
}

void BotCustomKeyboardWidget::updateHeight(int rowCount)
{
    const int rows = qMin(rowCount, kVisibleRows);
    const int keyHeight = scale(CustomKeyboardButton::kKeyHeight);
    // N rows have N - 1 gaps, hence one spacing taken off. At scale 1 with key height K, two rows
    // give 20 + (10 + K) * 2 + 20 - 10 = 2K + 50; six rows count as four, 4K + 70; no rows still
    // give 30.
    setFixedHeight(scale(kExtraHeight) + qMax(0, (m_keySpacing + keyHeight) * rows + 2 * m_rowMargin - m_keySpacing));
}

void BotCustomKeyboardWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::transparent);
}
