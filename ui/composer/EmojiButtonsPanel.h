#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

class EmojiButton;
class QGridLayout;
class QLabel;

// One titled grid of the emoji panel: a section of the emoji table, or the recent emojis,
// whose cells it keeps by place so that a refresh reuses them. Rows run with the interface
// language. Owned by the emoji panel; GUI thread.
class EmojiButtonsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit EmojiButtonsPanel(QWidget *parent);

    // Fills the grid with a section of the emoji table (1 to 7) and titles it.
    void setCategory(int category);
    // Shows the emojis of these texts in order, at most 32, reusing the cells already made; a
    // text the table does not know leaves its cell as it was. Cells past the list are hidden.
    void setRecentEmojis(const QStringList &list);
    // The section's title; other numbers leave it unchanged.
    void setTitle(int category);

    int columns() const { return m_columns; }
    QString title() const;
    // The cell at a place of the grid (row 1 is the first row of cells); null when none.
    EmojiButton *cellAt(int row, int column) const;

signals:
    void emojiClicked(QString fileName);

private:
    // The cell at that place, made, connected and placed when there was none.
    EmojiButton *takeCell(int index);
    void placeCell(EmojiButton *cell, int index);
    static QString placeKey(int row, int column);

    int m_columns;
    QGridLayout *m_grid;
    QLabel *m_title;
    QHash<QString, EmojiButton *> m_cells;
};
