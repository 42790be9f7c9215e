/*
 * Sorts the files it is given into one of several modes, shows the matching content and turns Send
 * into the signal for that mode. URLs enter through processURL, which filters them and picks the
 * picture page, the video page or the list; showContent then switches the view and records the
 * mode. The rows live in a hash by path, with a separate list for their order, and both must
 * change together. Every way of closing goes through hide(), whose hideEvent empties the dialog,
 * so anything to be sent has to be read before that.
 */
#include "composer/FilesSenderWidget.h"

#include "composer/CaptionBox.h"
#include "composer/FilePreviewWidget.h"
#include "composer/ImageFileSender.h"
#include "composer/VideoFileSender.h"
#include "files/UploadManager.h"
#include "kit/CustomScrollArea.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRole.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

namespace {

constexpr int kVeilMargin = 50;
constexpr int kPanelWidth = 400;
constexpr int kContentStretch = 4;
constexpr int kRowSpacing = 5;
constexpr int kListTopGap = 10;
constexpr double kVeilOpacity = 0.7;
const char kPanelColor[] = "recycler_view_background_color";

} // namespace

FilesSenderWidget::FilesSenderWidget(QWidget *parent)
    : QWidget(parent)
{
    LanguageManager::setLayoutDirection(this);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    // These margins belong to the widget, not to its layout, because adjustFilesListWidget reads
    // the free height from contentsRect(). A dialog 700 high leaves 600 for the frame.
    setContentsMargins(0, kVeilMargin, 0, kVeilMargin);
    auto *main = new QHBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    m_frame = new QFrame(this);
    m_frame->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
    auto *frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    // Stays hidden until showContent has something to put in it; hideEvent hides it again.
    m_frame->hide();
    main->addWidget(m_frame, 0, Qt::AlignHCenter);

    m_panel = new QWidget(m_frame);
    m_panel->setFixedWidth(scale(kPanelWidth));
    m_panel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    // The panel is a plain QWidget without a paint handler of its own, so eventFilter draws its
    // background.
    m_panel->installEventFilter(this);
    frameLayout->addWidget(m_panel, 0, Qt::AlignCenter);
    m_panelLayout = new QVBoxLayout(m_panel);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panelLayout->setSpacing(0);

    // The content of each mode sits at the top; only the current one shows.
    buildList();
    m_imagePage = new ImageFileSender(m_panel);
    m_videoPage = new VideoFileSender(m_panel);
    // The casts give both pages one common type, which the braced list needs for its element type
    // to be deduced.
    for (FileSenderPage *page : {static_cast<FileSenderPage *>(m_imagePage), static_cast<FileSenderPage *>(m_videoPage)}) {
        page->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
        page->hide();
        m_panelLayout->addWidget(page, kContentStretch);
        connect(page, &FileSenderPage::sendMessage, this, &FilesSenderWidget::sendBtnPressed);
        connect(page->captionBox(), &CaptionBox::escapePressed, this, &QWidget::hide);
    }

    m_caption = new CaptionBox(m_panel);
    m_caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_caption->hide();
    m_panelLayout->addWidget(m_caption);
    connect(m_caption, &CaptionBox::sendMessage, this, &FilesSenderWidget::sendBtnPressed);
    connect(m_caption, &CaptionBox::escapePressed, this, &QWidget::hide);

    buildButtons();
}

void FilesSenderWidget::buildList()
{
    m_listArea = new CustomScrollArea(m_panel, true);
    m_listArea->setAlignment(Qt::AlignCenter);
    m_listContent = new QWidget;
    QPalette transparent = m_listContent->palette();
    transparent.setColor(QPalette::Window, Qt::transparent);
    m_listContent->setPalette(transparent);
    m_listContent->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_listLayout = new QVBoxLayout(m_listContent);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(kRowSpacing);
    m_listLayout->addSpacing(kListTopGap);
    m_listArea->setWidget(m_listContent);
    m_listArea->hide();
    m_panelLayout->addWidget(m_listArea, kContentStretch);
}

void FilesSenderWidget::buildButtons()
{
    m_buttons = new QFrame(m_panel);
    m_buttons->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Both buttons differ only in text and slot, so the slot comes in as a member function
    // pointer.
    const auto addButton = [this, row](const QString &text, void (FilesSenderWidget::*slot)()) {
        auto *button = new QtMaterialFlatButton(text, m_buttons);
        button->setRole(QtMaterialRole::Primary);
        button->setContentsMargins(scale(10), scale(5), scale(10), scale(5));
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        button->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
        row->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, slot);
    };
    addButton(tr("Send"), &FilesSenderWidget::sendBtnPressed);
    addButton(tr("Cancel"), &FilesSenderWidget::cancelBtnPressed);
    m_panelLayout->addWidget(m_buttons);
}

bool FilesSenderWidget::setUrl(const QList<QUrl> &urls)
{
    QList<QUrl> copy = urls;
    return processURL(copy);
}

QStringList FilesSenderWidget::sendablePaths(const QList<QUrl> &urls) const
{
    QStringList paths;
    // Catches repeats within one batch, while m_rows catches files listed earlier. With b listed,
    // the URLs a, a, b, c yield a, c.
    QSet<QString> seen;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // Only a regular file can be sent: a folder, a device or a pipe never ends uploading.
        if (!QFileInfo(path).isFile() || m_rows.contains(path) || seen.contains(path))
            continue;
        seen.insert(path);
        paths << path;
    }
    return paths;
}

bool FilesSenderWidget::processURL(QList<QUrl> &urls)
{
    // Filter before any reset: the check against m_rows only works while the rows still exist.
    // Dropping a file that is already listed therefore yields nothing and leaves the list as it
    // was.
    const QStringList paths = sendablePaths(urls);
    urls.clear();
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    bool taken = !paths.isEmpty();
    if (paths.size() == 1) {
        // A single file replaces whatever was held: with a and b listed, dropping c leaves c
        // alone.
        resetState();
        const QString path = paths.first();
        switch (UploadManager::getMessageFileType(path)) {
        case MessageFileType::Image:
        case MessageFileType::Gif:
            setImageFile(path);
            break;
        case MessageFileType::Video:
            // The reset above has already set NoFile, so an unreadable video ends in the hide()
            // below.
            taken = setVideoURL(path);
            break;
        default:
            addFilesToList(paths);
            // The one listed file may carry a caption, and sendBtnPressed checks for this caption
            // to choose its signal.
            m_caption->show();
            break;
        }
    } else if (taken) {
        addFilesToList(paths);
        // A caption goes with one file only: a list is sent without one.
        m_caption->hide();
    }
    if (!taken) {
        // Nothing is left to offer: an empty dialog would only veil the chat.
        if (m_mode == NoFile)
            hide();
        return false;
    }
    adjustFilesListWidget();
    return true;
}

// The dialog itself is not shown here, only its frame and content; making the overlay visible is
// left to the caller.
void FilesSenderWidget::showContent(QWidget *page, FileType mode)
{
    for (QWidget *content : {static_cast<QWidget *>(m_listArea), static_cast<QWidget *>(m_imagePage),
                             static_cast<QWidget *>(m_videoPage)}) {
        if (content != page)
            content->hide();
    }
    m_frame->show();
    page->show();
    m_mode = mode;
}

void FilesSenderWidget::setImageData(const QPixmap &image)
{
    m_imagePage->setImage(image);
    showContent(m_imagePage, ClipboardImage);
}

void FilesSenderWidget::setImageFile(const QString &path)
{
    // Kept here because Send passes on the path of a picture file, whereas a clipboard picture is
    // handed over as a pixmap.
    m_imagePath = path;
    m_imagePage->setImageFile(path);
    showContent(m_imagePage, ImageFile);
}

bool FilesSenderWidget::setVideoURL(const QString &path)
{
    // The video is tried before anything is switched, so on failure the current content and mode
    // stay.
    if (!m_videoPage->setVideoURL(path))
        return false;
    showContent(m_videoPage, VideoFile);
    return true;
}

void FilesSenderWidget::addFilesToList(const QStringList &paths)
{
    // Files can only join an existing list. Coming from a picture or a video, that content is
    // dropped first.
    if (m_mode != OtherFile)
        resetState();
    for (const QString &path : paths) {
        // A second row for the same path would replace the first in m_rows and leave it in the
        // layout with nothing able to find it.
        if (m_rows.contains(path))
            continue;
        auto *row = new FilePreviewWidget(m_listContent);
        connect(row, &FilePreviewWidget::removeFile, this, &FilesSenderWidget::removeFile);
        row->setFileName(path);
        m_listLayout->addWidget(row, 0, Qt::AlignHCenter);
        m_rows.insert(path, row);
        m_order << path;
        // A layout ignores hidden widgets, so the row must be shown before adjustFilesListWidget
        // measures the content.
        row->show();
    }
    showContent(m_listArea, OtherFile);
    adjustFilesListWidget();
}

// Gives the list its own height or the room left, whichever is less. With 600 inside the margins,
// buttons of 40 and a caption of 60, the room is 500: content of 200 gets 200, content of 800 gets
// 500 and scrolls.
void FilesSenderWidget::adjustFilesListWidget()
{
    m_listContent->adjustSize();
    const int content = m_listContent->sizeHint().height();
    // The room the veil leaves, less what sits under the list in the panel.
    int room = contentsRect().height() - m_buttons->sizeHint().height();
    // isHidden() rather than isVisible(): before the dialog is shown nothing in it is visible, yet
    // a caption that is due to show must still be counted.
    if (!m_caption->isHidden())
        room -= m_caption->sizeHint().height();
    // In a very low window the room can fall below zero, which is no valid widget height.
    const int height = qMax(0, qMin(content, room));
    m_listArea->setFixedSize(m_panel->width(), height);
    // A hidden dialog must not take the focus away from the composer.
    if (isVisible())
        takeFocus();
}

// isVisible() also requires every parent to be shown, so a hidden dialog yields null here.
CaptionBox *FilesSenderWidget::visibleCaption() const
{
    for (CaptionBox *caption : {m_caption, m_imagePage->captionBox(), m_videoPage->captionBox()}) {
        if (caption->isVisible())
            return caption;
    }
    return nullptr;
}

void FilesSenderWidget::takeFocus()
{
    // The keyboard stays the desktop's: the focus goes to the caption that shows, or stays here.
    if (CaptionBox *caption = visibleCaption())
        caption->field()->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

// The path must be listed: for an unknown one take() returns null, and the row is used unchecked.
// removeFile tests for this first, and resetState walks the listed paths.
void FilesSenderWidget::removeRow(const QString &path)
{
    FilePreviewWidget *row = m_rows.take(path);
    m_order.removeOne(path);
    m_listLayout->removeWidget(row);
    row->hide();
    // The removal may come from a click on the row's own delete button, so the row has to outlive
    // the signal it is still emitting. Hiding it takes it out of sight at once.
    row->deleteLater();
}

void FilesSenderWidget::removeFile(const QString &filepath)
{
    if (m_rows.contains(filepath)) {
        removeRow(filepath);
        // Removing the last row closes the dialog, since there is nothing left to send.
        if (m_rows.isEmpty())
            hide();
    }
    adjustFilesListWidget();
}

// Returns the dialog to NoFile without hiding it. The stored picture path may stay, as it is read
// only in ImageFile mode, which setImageFile enters after setting it.
void FilesSenderWidget::resetState()
{
    m_imagePage->hide();
    m_videoPage->hide();
    m_caption->hide();
    m_caption->clear();
    m_mode = NoFile;
    // Loop over a copy, because removeRow takes entries out of m_order.
    const QStringList listed = m_order;
    for (const QString &path : listed)
        removeRow(path);
}

void FilesSenderWidget::sendBtnPressed()
{
    switch (m_mode) {
    case OtherFile:
        // The caption decides, not just the count. One file dropped alone shows it and goes out
        // with its text; two dropped together hide it, so even after one is removed the other goes
        // out through sendFileList.
        if (!m_caption->isHidden() && m_order.size() == 1)
            emit sendOneOtherFile(OtherFile, m_caption->caption(), m_order.first());
        else
            emit sendFileList(m_order);
        break;
    case ClipboardImage:
        emit sendClipboardImage(ClipboardImage, m_imagePage->caption(), m_imagePage->image());
        break;
    case ImageFile:
        emit sendImageFile(ImageFile, m_imagePage->caption(), m_imagePath);
        break;
    case VideoFile:
        // A local-file URL: a "#" or "?" in the name stays part of the path.
        emit sendVideoFile(m_videoPage->videoInfo(), m_videoPage->caption(), m_videoPage->thumbnail(),
                           QUrl::fromLocalFile(m_videoPage->videoPath()));
        break;
    case NoFile:
        break;
    }
    // Must come last, as hiding clears the list and the caption that the signals above read. In
    // NoFile mode it is all that happens.
    hide();
}

void FilesSenderWidget::cancelBtnPressed()
{
    hide();
}

// Draws the background before the panel handles the same paint event. The event is passed on
// afterwards, not swallowed.
bool FilesSenderWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && event->type() == QEvent::Paint) {
        QPainter painter(m_panel);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ThemeHandler::instance()->getColor(QLatin1String(kPanelColor)));
        painter.drawRect(m_panel->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void FilesSenderWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(kVeilOpacity);
    painter.fillRect(rect(), Qt::black);
}

void FilesSenderWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag is let in whatever it carries; dropEvent checks for URLs.
    event->acceptProposedAction();
}

void FilesSenderWidget::dragMoveEvent(QDragMoveEvent *)
{
}

void FilesSenderWidget::dragLeaveEvent(QDragLeaveEvent *event)
{
    // Dragging out closes the dialog and so also empties it.
    hide();
    QWidget::dragLeaveEvent(event);
}

void FilesSenderWidget::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    QList<QUrl> urls = event->mimeData()->urls();
    // The drop is accepted only if at least one file was taken. processURL rewrites the list it
    // gets, hence the local copy.
    if (processURL(urls))
        event->acceptProposedAction();
}

void FilesSenderWidget::keyPressEvent(QKeyEvent *event)
{
    // Escape and Return are the dialog's own: the chat behind it hears neither.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        hide();
        return;
    }
    if (event->key() == Qt::Key_Return) {
        event->accept();
        sendBtnPressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A click on the veil gives the dialog the focus; it is handed straight on, so that typing
// continues in the caption.
void FilesSenderWidget::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (CaptionBox *caption = visibleCaption())
        caption->field()->setFocus(Qt::OtherFocusReason);
}

void FilesSenderWidget::hideEvent(QHideEvent *event)
{
    // Hidden with its chat, the dialog keeps what it holds for the chat's return.
    if (!isHidden()) {
        QWidget::hideEvent(event);
        return;
    }
    resetState();
    m_frame->hide();
    QWidget::hideEvent(event);
}

void FilesSenderWidget::resizeEvent(QResizeEvent *event)
{
    // The room for the list depends on the dialog's height, so a resize must work it out again.
    adjustFilesListWidget();
    QWidget::resizeEvent(event);
}
