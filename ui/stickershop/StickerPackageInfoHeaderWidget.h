#pragma once

#include "model/sticker/StickerPackageInfo.h"

#include <QFrame>

class QLabel;
class StickerThumbnailViewer;

// The details at the top of the sticker package page: thumbnail, price or "Free", download
// count, description and author. Server texts show as plain text. Owned by the page's body;
// GUI thread.
class StickerPackageInfoHeaderWidget : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kBaseHeight = 200;

    explicit StickerPackageInfoHeaderWidget(QWidget *parent = nullptr);

    void setPackageInfo(const StickerPackageInfo &info);

    StickerThumbnailViewer *thumbnail() const { return m_thumbnail; }
    QLabel *priceLabel() const { return m_price; }
    QLabel *downloadsLabel() const { return m_downloads; }
    QLabel *descriptionLabel() const { return m_description; }
    QLabel *authorLabel() const { return m_author; }

private:
    QLabel *makeText();

    StickerThumbnailViewer *m_thumbnail;
    QLabel *m_price;
    QLabel *m_downloads;
    QLabel *m_description;
    QLabel *m_madeBy;
    QLabel *m_author;
};
