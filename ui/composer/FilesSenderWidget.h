#pragma once

#include "model/file/VideoFileInfo.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class CaptionBox;
class CustomScrollArea;
class FilePreviewWidget;
class ImageFileSender;
class QFrame;
class QVBoxLayout;
class VideoFileSender;

// The overlay in which the user checks files before they are sent: a list of files, one
// picture (from a file or the clipboard) or one video, with a caption where one can go. It
// uploads nothing: Send emits one of five signals for the chat window and hides, and hiding
// it empties it (hidden with its chat, it keeps what it holds). It takes the focus but never
// grabs the keyboard; Escape and Return go no further. Created once per chat window on first
// need, as its child, over the messages and the composer; GUI thread.
class FilesSenderWidget : public QWidget
{
    Q_OBJECT
public:
    // Also the dialog's mode; 0 while it holds nothing.
    enum FileType { NoFile = 0, OtherFile = 1, ClipboardImage = 2, ImageFile = 3, VideoFile = 4 };
    Q_ENUM(FileType)

    explicit FilesSenderWidget(QWidget *parent);

    // processURL on a copy of the list.
    bool setUrl(const QList<QUrl> &urls);
    // Takes what can be sent of the URLs (local files, no folders, none listed already) into
    // the dialog; false when nothing is left or a single video cannot be read. One file resets
    // the dialog first; several join a list. The list is left holding what was taken.
    bool processURL(QList<QUrl> &urls);
    // The pasted picture, kept whole: it is sent from memory.
    void setImageData(const QPixmap &image);
    void setImageFile(const QString &path);
    // False, and the dialog unchanged, when the video cannot be read.
    bool setVideoURL(const QString &path);
    // Sizes the list: as high as its rows, or the frame's height less the buttons, scrolling.
    void adjustFilesListWidget();

    FileType mode() const { return m_mode; }
    // The listed paths in the order they were added.
    QStringList listedFiles() const { return m_order; }

signals:
    void sendFileList(QStringList filepaths);
    void sendOneOtherFile(FilesSenderWidget::FileType filetype, QString caption, QString filepath);
    void sendClipboardImage(FilesSenderWidget::FileType filetype, QString caption, QPixmap pix);
    void sendImageFile(FilesSenderWidget::FileType filetype, QString caption, QString filepath);
    void sendVideoFile(VideoFileInfo vinfo, QString caption, QPixmap videoThumbNail, QUrl vieoUrl);

public slots:
    void removeFile(const QString &filepath);
    void sendBtnPressed();
    void cancelBtnPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildList();
    void buildButtons();
    // The paths of the URLs that can be listed now, each once.
    QStringList sendablePaths(const QList<QUrl> &urls) const;
    void resetState();
    void addFilesToList(const QStringList &paths);
    void removeRow(const QString &path);
    CaptionBox *visibleCaption() const;
    // The focus, never a keyboard grab: to the caption that shows, else the dialog itself.
    void takeFocus();
    // Shows the frame with `page` as its content.
    void showContent(QWidget *page, FileType mode);

    FileType m_mode = NoFile;
    QHash<QString, FilePreviewWidget *> m_rows;
    QStringList m_order;
    QString m_imagePath;

    QFrame *m_frame;
    QWidget *m_panel;
    QVBoxLayout *m_panelLayout;
    CustomScrollArea *m_listArea;
    QWidget *m_listContent;
    QVBoxLayout *m_listLayout;
    CaptionBox *m_caption;
    QFrame *m_buttons;
    ImageFileSender *m_imagePage;
    VideoFileSender *m_videoPage;
};
