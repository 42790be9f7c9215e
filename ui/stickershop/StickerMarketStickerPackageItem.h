#pragma once

#include "model/sticker/StickerPackage.h"

#include <QImage>
#include <QWidget>

class QGridLayout;
class QLabel;
class StaticFile;

// One row of a sticker market list: the package's thumbnail, title, price and download
// count; a left click names the package. Server texts show as plain text. Owned by its
// list; GUI thread.
class StickerMarketStickerPackageItem : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBaseHeight = 60;

    explicit StickerMarketStickerPackageItem(QWidget *parent = nullptr);

    void setPackage(const StickerPackage &package);
    StickerPackage package() const { return m_package; }

    QLabel *thumbnailLabel() const { return m_thumbnail; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *priceLabel() const { return m_price; }
    QLabel *downloadsLabel() const { return m_downloads; }

signals:
    void clicked(QString packageId);

public slots:
    void imageReady(QImage image);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *makeText(int pixelSize);

    StaticFile *m_file;
    QGridLayout *m_layout;
    QLabel *m_thumbnail;
    QLabel *m_title;
    QLabel *m_downloads;
    QLabel *m_price;
    StickerPackage m_package;
};
