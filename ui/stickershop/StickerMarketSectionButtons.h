#pragma once

#include <QFrame>

class QtMaterialFlatButton;

// The switch between the market's two lists: the newest packages first in the language's
// reading order (on the right in Persian, on the left in English), the most downloaded
// after them. Owned by the market; GUI thread.
class StickerMarketSectionButtons : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kBaseHeight = 40;

    explicit StickerMarketSectionButtons(QWidget *parent = nullptr);

    QtMaterialFlatButton *newButton() const { return m_newButton; }
    QtMaterialFlatButton *bestButton() const { return m_bestButton; }

signals:
    void bestStickersClicked();
    void newStickersClicked();

public slots:
    void bestButtonClicked();
    void newButtonClicked();

private:
    QtMaterialFlatButton *makeButton(const QString &text);
    // The chosen list's button in the primary colour, the other in gray.
    void select(QtMaterialFlatButton *chosen, QtMaterialFlatButton *other);

    QtMaterialFlatButton *m_newButton;
    QtMaterialFlatButton *m_bestButton;
};
