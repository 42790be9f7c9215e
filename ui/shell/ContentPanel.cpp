#include "shell/ContentPanel.h"

#include "appearance/BackgroundGallery.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "composer/StickerEmojiPopUp.h"
#include "files/FileNamingPattern.h"
#include "files/PictureDecoder.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/InterfaceResources.h"
#include "media/MusicPlayerWidget.h"
#include "model/entity/LastSeen.h"
#include "runtime/Globals.h"
#include "platform/Logger.h"
#include "runtime/MainSettings.h"

#include <QFile>
#include <QFutureWatcher>
#include <QPalette>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

const char kHintName[] = "SelectChat";
// Unscaled: the main window sets its own minimum over it.
constexpr int kMinimumWidth = 450;
constexpr int kHintMargin = 10;
// The background is fetched as the avatars are: through their queue, read as a picture.
constexpr int kBackgroundRequestKind = 1;
// How long after a fit the picture as chosen stays for the next: a resize drag fits again
// every few milliseconds, and reading the picture again each time would cost each step. The
// built-in one is 6.4 MB decoded; held a whole second, it was still there a second after
// the first window showed in some starts and gone in others.
constexpr int kPictureHeldMs = 250;

// The picture a background's file holds: the built-in resource, or a downloaded copy read
// as any picture from outside is. Any thread.
QImage readPicture(const QString &path)
{
    if (path == BackgroundGallery::kDefaultBackground)
        return QImage(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return PictureDecoder::decode(file.readAll(), path);
}

} // namespace

ContentPanel::ContentPanel(QWidget *parent)
    : QWidget(parent)
    , m_staticFile(this)
{
    m_pictureRelease.setSingleShot(true);
    m_pictureRelease.setInterval(kPictureHeldMs);
    connect(&m_pictureRelease, &QTimer::timeout, this, &ContentPanel::letPictureGo);
    setMinimumWidth(kMinimumWidth);
    setFocusPolicy(Qt::NoFocus);
    m_backgroundLabel = new QLabel(this);
    connect(&m_staticFile, &StaticFile::imageReady, this, &ContentPanel::imageReady);
    connect(&m_staticFile, &StaticFile::downloadError, this, &ContentPanel::downloadError);
    connect(&m_staticFile, &StaticFile::downloadCanceled, this, &ContentPanel::downloadCanceled);
    loadStoredBackground();

    m_hint.setParent(this);
    m_hint.setObjectName(QLatin1String(kHintName));
    m_hint.setText(tr("_PleaseSelectAChat"));
    m_hint.setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_hint.setFixedHeight(NORMAL_FONT_SIZE);
    m_hint.setContentsMargins(kHintMargin, 0, kHintMargin, 0);
    m_hint.adjustSize();

    StickerEmojiPopUp::instance()->setParent(this);
    updateEmptyState();
    MusicPlayerWidget *musicBar = MusicPlayerWidget::instance();
    musicBar->setParent(this);
    connect(musicBar, &MusicPlayerWidget::visibilityChanged, this, &ContentPanel::MusicPlayerVisibilityChanged);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addItem(new QSpacerItem(1, 1, QSizePolicy::Fixed, QSizePolicy::Expanding));
    setPalette(QPalette(QColor(Qt::transparent)));
}

void ContentPanel::loadStoredBackground()
{
    const QString stored = Globals::mainSettingsInstance()->chatBackgroundPath();
    // Beneath every chat window; the picture is fitted at the first resize.
    m_backgroundLabel->show();
    m_backgroundLabel->lower();
    if (stored == BackgroundGallery::kDefaultBackground) {
        decodeDefaultBackground();
    } else if (stored == BackgroundGallery::kThemeBackground) {
        backgroundChanged(BackgroundGallery::instance()->backgroundImage());
    } else {
        backgroundChanged(stored);
    }
}

void ContentPanel::setNewWidget(QWidget *chatWindow)
{
    auto *window = qobject_cast<ChatWindow *>(chatWindow);
    if (window == m_chatWindow)
        return;
    if (ChatWindow *old = m_chatWindow) {
        old->hideChatWindow();
        old->onExitForwardState();
        // A window left for another lies under it; left for none it would cover the hint.
        if (!window)
            old->hide();
        disconnect(old, &ChatWindow::seenRequest, this, &ContentPanel::seenRequest);
        disconnectFromStickerEmojiWidget(old);
    }
    setCurrentWidget(window);
    updateEmptyState();
    if (!window)
        return;
    window->refreshLastSeen();
    // No answer comes while the session is down: the header says no more than is known.
    if (m_connectionState != ConnectionConnected)
        window->chatSessionLost();
    if (window->parentWidget() != this)
        window->setParent(this);
    connectChatWindow(window);
    placeChatWindow();
    // In one panel the slide that brings the content panel up asks for the first page when
    // it ends; a window made current while the panel is up already (a followed channel in
    // its preview's place) gets no slide, so it asks now.
    window->showChatWindow(m_windowMode == TwoPanelMode || !m_sidePanelIsRaised);
    window->setBackButtonVisible(m_windowMode == OnePanelMode);
    // Unique: a window made current again keeps one connection of each.
    connect(window, &ChatWindow::goBackClicked, this, &ContentPanel::goBackClicked, Qt::UniqueConnection);
    connect(window, &ChatWindow::goBackClicked, this, &ContentPanel::onGoBackClicked, Qt::UniqueConnection);
}

void ContentPanel::setCurrentWidget(QWidget *chatWindow)
{
    m_chatWindow = qobject_cast<ChatWindow *>(chatWindow);
}

void ContentPanel::connectChatWindow(ChatWindow *window)
{
    connect(window, &ChatWindow::seenRequest, this, &ContentPanel::seenRequest);
    StickerEmojiPopUp *picker = StickerEmojiPopUp::instance();
    picker->hide();
    connect(picker, &StickerEmojiPopUp::addTag, window, &ChatWindow::addTag, Qt::UniqueConnection);
    connect(picker, &StickerEmojiPopUp::keyPressed, window, &ChatWindow::keyPressed, Qt::UniqueConnection);
    connect(picker, &StickerEmojiPopUp::sendSticker, window, &ChatWindow::sendSticker, Qt::UniqueConnection);
}

void ContentPanel::disconnectFromStickerEmojiWidget(ChatWindow *window)
{
    StickerEmojiPopUp *picker = StickerEmojiPopUp::instance();
    disconnect(picker, &StickerEmojiPopUp::addTag, window, &ChatWindow::addTag);
    disconnect(picker, &StickerEmojiPopUp::keyPressed, window, &ChatWindow::keyPressed);
    disconnect(picker, &StickerEmojiPopUp::sendSticker, window, &ChatWindow::sendSticker);
}

void ContentPanel::closeChatWindow(const QString &conversationId)
{
    if (m_chatWindow && m_chatWindow->conversationId() == conversationId) {
        // Hidden as well, so the window of a conversation that is gone keeps no focus and
        // no typing can reach it.
        m_chatWindow->hide();
        m_chatWindow->lower();
        m_chatWindow.clear();
    }
    updateEmptyState();
    emit cleared();
}

void ContentPanel::forgetChatWindow(const QString &conversationId)
{
    if (m_chatWindow && m_chatWindow->conversationId() == conversationId) {
        m_chatWindow->hide();
        m_chatWindow.clear();
    }
}

void ContentPanel::seenRequest()
{
    if (m_chatWindow)
        m_chatWindow->seen();
}

void ContentPanel::selectSidePanelWidget()
{
    if (m_chatWindow)
        m_chatWindow->selectSidePanelWidget();
}

void ContentPanel::initiateChatMessage()
{
    if (m_chatWindow)
        m_chatWindow->history()->initiateChatMessage();
}

void ContentPanel::exitForwardState()
{
    if (m_chatWindow)
        m_chatWindow->onExitForwardState();
}

int ContentPanel::selectedMessageCount() const
{
    return m_chatWindow ? m_chatWindow->selectedMessageCount() : 0;
}

void ContentPanel::deselectMessages()
{
    if (m_chatWindow)
        m_chatWindow->deselectMessages();
}

void ContentPanel::seenAndAnalyse(bool active)
{
    if (!active || !m_chatWindow)
        return;
    m_chatWindow->seen();
    m_chatWindow->history()->startWidgetsVisibilityAnalysis();
}

void ContentPanel::chatServerStateChanged(ConnectionState state)
{
    m_connectionState = state;
    if (!m_chatWindow)
        return;
    if (state == ConnectionConnected)
        m_chatWindow->refreshLastSeen();
    else
        m_chatWindow->chatSessionLost();
}

void ContentPanel::resetCurrentChatWindow()
{
    if (m_chatWindow)
        m_chatWindow->history()->reset(true);
}

void ContentPanel::hideLoadingSignFor(const QString &conversationId)
{
    if (m_chatWindow && m_chatWindow->conversationId() == conversationId)
        m_chatWindow->hideLoadingSign();
}

void ContentPanel::onGoBackClicked()
{
    setNewWidget(nullptr);
}

void ContentPanel::commandResponse(Command cmd, QVariant response)
{
    if (cmd != CMD_LastSeen || !m_chatWindow)
        return;
    const LastSeen lastSeen = response.canConvert<LastSeen>() ? response.value<LastSeen>() : LastSeen();
    m_chatWindow->setLastSeenTime(lastSeen.userId(), lastSeen.dateTime(), lastSeen.presence());
}

void ContentPanel::setWindowMode(MainWindowMode mode)
{
    m_windowMode = mode;
    if (m_chatWindow)
        m_chatWindow->mainWindowModeChanged(mode);
}

void ContentPanel::sidePanelRaised(bool value)
{
    if (value == m_sidePanelIsRaised)
        return;
    m_sidePanelIsRaised = value;
    layoutTopBar();
}

void ContentPanel::MusicPlayerVisibilityChanged(bool visibility)
{
    m_musicPlayerVisible = visibility;
    layoutTopBar();
}

void ContentPanel::layoutTopBar()
{
    MusicPlayerWidget *musicBar = MusicPlayerWidget::instance();
    if (m_musicPlayerVisible && !m_sidePanelIsRaised) {
        if (m_layout->indexOf(musicBar) < 0)
            m_layout->insertWidget(0, musicBar, 0);
        // The bar's height is the one the layout gives it, not what it had before.
        m_layout->activate();
        m_topOffset = musicBar->height();
    } else {
        m_topOffset = 0;
    }
    QResizeEvent event(size(), size());
    resizeEvent(&event);
}

void ContentPanel::backgroundChanged(const QString &url)
{
    if (url == BackgroundGallery::kDefaultBackground) {
        loadDefaultBackground();
        return;
    }
    m_staticFile.requestFile(url, kBackgroundRequestKind, FileNamingPattern::AvatarThumbnails, false);
}

void ContentPanel::loadDefaultBackground()
{
    InterfaceResources::ensureLoaded();
    // An image, not a pixmap, which would stay in the pixmap cache besides.
    setBackground(readPicture(BackgroundGallery::kDefaultBackground), BackgroundGallery::kDefaultBackground);
}

// The start's picture (1280 pixels square) is decoded off the GUI thread, so the first window
// does not wait for it; a picture set meanwhile wins over it.
void ContentPanel::decodeDefaultBackground()
{
    InterfaceResources::ensureLoaded();
    ++m_backgroundSettings;
    m_background = QImage();
    m_backgroundPath = BackgroundGallery::kDefaultBackground;
    readPictureAside();
}

void ContentPanel::setBackground(const QImage &picture, const QString &path)
{
    ++m_backgroundSettings;
    m_background = picture;
    m_backgroundPath = picture.isNull() ? QString() : path;
    // No picture: the one shown stays as it is, as it was fitted.
    if (picture.isNull())
        return;
    m_pictureSize = picture.size();
    fitBackground(true);
}

// Read on the thread pool: a picture let go is read again while the shown copy stands in.
void ContentPanel::readPictureAside()
{
    if (m_backgroundPath.isEmpty() || m_readingSetting == m_backgroundSettings)
        return;
    const quint64 setting = m_backgroundSettings;
    m_readingSetting = setting;
    auto *reading = new QFutureWatcher<QImage>(this);
    connect(reading, &QFutureWatcherBase::finished, this, [this, reading, setting] {
        reading->deleteLater();
        if (setting != m_backgroundSettings)
            return;
        m_readingSetting = 0;
        const QImage picture = reading->result();
        if (picture.isNull()) {
            KLOG(Logger::Warning, QStringLiteral("the chat background %1 could not be read")
                                          .arg(m_backgroundPath));
            return;
        }
        m_background = picture;
        m_pictureSize = picture.size();
        fitBackground(true);
    });
    reading->setFuture(QtConcurrent::run(readPicture, m_backgroundPath));
}

void ContentPanel::letPictureGo()
{
    if (!m_backgroundPath.isEmpty())
        m_background = QImage();
}

void ContentPanel::backgroundChanged(const QImage &img)
{
    setBackground(img);
}

void ContentPanel::imageReady(QImage image)
{
    setBackground(image, m_staticFile.filePath());
}

void ContentPanel::downloadError(QString) {}

void ContentPanel::downloadCanceled() {}

QSize ContentPanel::fittedSize(const QSize &picture, const QSize &panel)
{
    if (picture.isEmpty())
        return QSize();
    const double w = picture.width();
    const double h = picture.height();
    const int heightForWidth = int(h * panel.width() / w);
    if (heightForWidth >= panel.height())
        return QSize(panel.width(), heightForWidth);
    return QSize(int(w * panel.height() / h), panel.height());
}

QPixmap ContentPanel::fittedBackground() const
{
    return m_backgroundLabel->pixmap(Qt::ReturnByValue);
}

void ContentPanel::fitBackground(bool again)
{
    if (width() <= 0 || height() <= 0 || (!again && m_backgroundLabel->size() == size()))
        return;
    if (m_background.isNull() && m_backgroundPath.isEmpty())
        return;
    m_backgroundLabel->resize(size());
    if (m_background.isNull()) {
        // Let go since the last fit: the shown copy is stretched for now, and fitted smoothly
        // again once the picture has been read again.
        const QPixmap shown = m_backgroundLabel->pixmap(Qt::ReturnByValue);
        if (!shown.isNull() && !m_pictureSize.isEmpty())
            m_backgroundLabel->setPixmap(
                    shown.scaled(fittedSize(m_pictureSize, size()), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        readPictureAside();
        return;
    }
    m_backgroundLabel->setPixmap(QPixmap::fromImage(m_background.scaled(
            fittedSize(m_pictureSize, size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_pictureRelease.start();
}

void ContentPanel::placeChatWindow()
{
    if (m_chatWindow)
        m_chatWindow->setGeometry(0, m_topOffset, width(), height() - m_topOffset);
}

void ContentPanel::updateEmptyState()
{
    if (m_chatWindow) {
        m_hint.hide();
        return;
    }
    m_hint.show();
    m_hint.move(width() / 2 - m_hint.width() / 2, height() / 2 - m_hint.height() / 2);
}

void ContentPanel::resizeEvent(QResizeEvent *)
{
    placeChatWindow();
    fitBackground();
    updateEmptyState();
}
