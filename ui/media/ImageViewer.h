#pragma once

#include "files/StaticFile.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QTimer>

class QMouseEvent;

// A label that shows one picture, downloaded from a URL or read from a file, stretched to
// a fixed size; a failed or cancelled download is tried again 30 s later, three times per
// URL. A selectable viewer toggles a check mark on a click and reports the choice. Used by
// the chat-background gallery and its preview; owned by its parent; GUI thread.
class ImageViewer : public QLabel
{
    Q_OBJECT

public:
    static constexpr int kRetryIntervalMs = 30000;
    static constexpr int kMaxRetries = 3;

    explicit ImageViewer(QWidget *parent = nullptr, bool selectable = false, bool selected = false);
    ~ImageViewer() override;

    // Fetches the picture; a URL other than the last one gets its own three retries.
    void setUrl(const QString &url);
    // Shows the file at `path`; one that cannot be read shows nothing, and counts as ready.
    void setLocalImage(const QString &path);
    // Nothing is redrawn.
    void setImageSize(const QSize &size) { m_imageSize = size; }
    void setId(const QString &id) { m_id = id; }
    QString id() const { return m_id; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool isSelectable() const { return m_selectable; }
    // Shows or hides the check mark; emits nothing.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isImageReady() const { return m_imageReady; }
    // The downloaded picture before stretching.
    QPixmap sourcePixmap() const { return m_sourcePixmap; }
    // The timer of the next automatic retry, for those that watch it.
    const QTimer &retryTimer() const { return m_retryTimer; }

signals:
    // The id when a click selected the viewer, an empty text when it deselected it.
    void imageSelected(QString ID);
    void imageIsReady(ImageViewer *name);

public slots:
    void imageReady(QImage image);
    void downloadError(QString Error);
    void downloadCanceled();
    // Asks for the URL again, in place of a retry the timer would start; an empty URL asks
    // for nothing.
    void retryDownload();
    void downloadingProgress(qlonglong downloaded, qlonglong total);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void connectFile();
    void disconnectFile();
    void scheduleRetry();
    void showPicture(const QPixmap &pixmap);
    void updateCheckMark();

    StaticFile m_staticFile;
    QLabel *m_checkLabel = nullptr;
    QSize m_imageSize{-1, -1};
    QString m_id;
    bool m_selectable = false;
    bool m_selected = false;
    QPixmap m_sourcePixmap;
    QString m_url;
    QTimer m_retryTimer;
    int m_tryCount = 0;
    bool m_imageReady = false;
};
