#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class EmojiButton;
class EmojiEntry;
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

    // Takes a section of the emoji table (1 to 7) and titles it. The grid keeps the room of
    // every row at once; a row's cells are made when it first comes into view (makeRowsBetween).
    void setCategory(int category);
    // Makes the cells of the section's rows that reach into [top, bottom), in the panel's own
    // coordinates, that were not made yet.
    void makeRowsBetween(int top, int bottom);
    // Shows the emojis of these texts in order, at most 32, reusing the cells already made; a
    // text the table does not know leaves its cell as it was. Cells past the list are hidden.
    void setRecentEmojis(const QStringList &list);
    // The section's title; other numbers leave it unchanged.
    void setTitle(int category);

    int columns() const { return m_columns; }
    QString title() const;
    // The cell at a place of the grid (row 1 is the first row of cells); null when none, or
    // when its row of a section was not made yet.
    EmojiButton *cellAt(int row, int column) const;

signals:
    void emojiClicked(QString fileName);

private:
    // The cell at that place, made, connected and placed when there was none.
    EmojiButton *takeCell(int index);
    void placeCell(EmojiButton *cell, int index);
    static QString placeKey(int row, int column);
    // The top of a row of cells (from 1) in the panel.
    int rowTop(int row) const;

    int m_columns;
    // The section's entries in grid order; empty for the recent grid.
    QVector<const EmojiEntry *> m_entries;
    QGridLayout *m_grid;
    QLabel *m_title;
    QHash<QString, EmojiButton *> m_cells;
};
