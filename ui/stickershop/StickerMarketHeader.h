#pragma once

#include <QFrame>

class QLabel;
class QtMaterialIconButton;

// The title bar of the sticker market: its name and the close button on the theme's
// primary colour. Owned by the market; GUI thread.
class StickerMarketHeader : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kBaseHeight = 50;

    explicit StickerMarketHeader(QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    QtMaterialIconButton *closeButton() const { return m_closeButton; }

signals:
    void closeClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QtMaterialIconButton *m_closeButton;
};
