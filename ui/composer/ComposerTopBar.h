#pragma once

#include <QHBoxLayout>
#include <QWidget>

class QtMaterialIconButton;
class QVBoxLayout;

// What the reply, edit and forward bars over the composer share: a rounded card in the
// theme's bar colour inside a transparent margin, holding one row of a kind icon, a column
// of two text lines and a close button. Owned by the chat window; GUI thread.
class ComposerTopBar : public QWidget
{
    Q_OBJECT
public:
    explicit ComposerTopBar(QWidget *parent);

protected:
    // A gap of fixed width in the row.
    void addGap(int width);
    // The bar's kind picture, tinted in the primary colour, at the icon and fixed size `side`.
    void addKindIcon(const QString &iconPath, int side);
    // A column for the two text lines, added to the row with the stretch.
    QVBoxLayout *addTextColumn();
    // The close button, added to the row; its settings and connections are the bar's own.
    QtMaterialIconButton *addCloseButton();
    // The card: the parent of the row's widgets.
    QWidget *card() { return &m_card; }
    // A text line of the standard size, at most one line high, that lets the pointer through
    // to the card; objectName picks its colour in the style sheet.
    static void setUpTextLine(QWidget *line, const QString &objectName);
    // The text size of the bar's lines: the kit's standard size.
    static int textSize();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout m_outer;
    QWidget m_card;
    QHBoxLayout m_row;
};
