#pragma once

#include <QAbstractItemDelegate>
#include <QPointer>

class QComboBox;

// Draws a combo box that shows paths, such as the file dialog's folder chooser, and the list it
// opens, with their texts laid out left to right in either language: Qt starts a painter in the
// application's direction whatever the widget's, and a right-to-left line draws "/tmp/a" as
// "tmp/a/". Only the drawing changes, never the combo's texts. Owned by its combo; GUI thread.
class PathComboPainter : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    // Turns `combo` and its list left to right and draws both from now on; the combo owns
    // what it installs.
    static void install(QComboBox *combo);

    // The list's rows, drawn by the list's own delegate on a left-to-right painter.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PathComboPainter(QComboBox *combo, QAbstractItemDelegate *rows);

    static void paint(QComboBox *combo);

    // The list's own delegate, which the combo keeps.
    QPointer<QAbstractItemDelegate> m_rows;
};
