#pragma once

#include <QImage>
#include <QLabel>
#include <QString>

class StaticFile;

// The package's thumbnail on the package page, fetched through the sticker queue and scaled
// into the label; showing the URL it already shows asks for nothing. Owned by the page's
// header; GUI thread.
class StickerThumbnailViewer : public QLabel
{
    Q_OBJECT

public:
    explicit StickerThumbnailViewer(QWidget *parent = nullptr);

    // An empty URL asks for nothing and keeps the picture shown.
    void setUrl(const QString &url);
    QString url() const { return m_url; }

public slots:
    void imageReady(QImage image);

private:
    QString m_url;
    StaticFile *m_file;
};
