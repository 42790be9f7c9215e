#include "chat/ChatWindow.h"

#include "bubbles/ChatMessageWidget.h"
#include "bubbles/ChatMessageWidget.h"
#include "chat/BlockedNotification.h"
#include "chat/BotCustomKeyboardWidget.h"
#include "chat/ChatMessageContainer.h"
#include "chat/ChatWindowTitle.h"
#include "chat/ForwardStateMessage.h"
#include "chat/MessageBoard.h"
#include "composer/CreatePollWidget.h"
#include "composer/MessageEditingWidget.h"
#include "composer/StickerEmojiPopUp.h"
#include "files/UploadManager.h"
#include "kit/CustomScrollArea.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/LoadingSign.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/UiSession.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialRole.h"
#include "media/AvatarDownloader.h"
#include "media/VideoProbe.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/CustomKeyClick.h"
#include "model/entity/MemberRole.h"
#include "model/entity/Members.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/conversation/LVReply.h"
#include "model/conversation/LVRequest.h"
#include "model/conversation/LikePair.h"
#include "model/conversation/MessageReply.h"
#include "model/file/UploadKeys.h"
#include "model/message/ForwardInfo.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessagePair.h"
#include "model/message/MessageStickerInfo.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QScroller>
#include <QLabel>
#include <QPointer>
#include <QMenu>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace {

const int kMemberAvatarSize = 30;
const char kMainLayoutName[] = "mainLayout";
const char kContainerLayoutName[] = "MessageContainerLayout";
const char kEditBarName[] = "editMessageWidget";
const char kForwardBarName[] = "ForwardWidget";
const char kFileSenderName[] = "FileSenderWidget";
const char kScrollEndButtonName[] = "ScrollEndButton";
const char kBotStartTextName[] = "SelectChat";
const char kStateProperty[] = "state";
const char kRegularState[] = "Regular";
const char kFileSenderState[] = "FileSenderState";
const char kDeleteHistoryApplicator[] = "DeleteHistory";
constexpr int kTextSize = 21;
// Unscaled, as the button has always been.
constexpr int kBottomButtonHeight = 50;
constexpr int kBarHeight = 70;
constexpr int kOverlayMargin = 15;
constexpr int kHiddenComposerGap = 10;
constexpr int kLoadingSignX = 10;
constexpr int kLoadingSignY = 60;
constexpr int kBotTextMargin = 10;
constexpr int kBotTextMinimumWidth = 380;

// The one window the shared delete confirmation answers: each request binds it anew, so a
// popup dismissed in one window and asked again in another answers only the second.
QMetaObject::Connection &deleteAnswerBinding()
{
    static QMetaObject::Connection binding;
    return binding;
}

bool isOwnerOrAdmin(int role)
{
    return role == MemberRole::Owner || role == MemberRole::Admin;
}

// The screen a window that is not placed yet measures itself against: the primary one,
// or the first there is.
QRect defaultScreenGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().constFirst();
    return screen ? screen->geometry() : QRect();
}

} // namespace

ChatWindow::ChatWindow(QWidget *parent)
    : QWidget(parent)
{
    LanguageManager::setLayoutDirection(this);
    buildComposer();
    buildBoard();
    buildBottomButton();
    buildTitle();
    buildBars();
    buildSending();
    buildSelectionMenu();

    hide();
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setObjectName(QLatin1String(kMainLayoutName));
    m_mainLayout->setSpacing(0);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->addWidget(m_title);
    m_mainLayout->addWidget(m_scrollArea);
    m_mainLayout->addWidget(&m_bottomButton);
    // Added one over the other at the top: from the top they read forward, edit, reply.
    m_composer->addTopWidget(&m_replyBar);
    m_composer->addTopWidget(&m_editBar);
    m_composer->addTopWidget(&m_forwardBar);
    m_forwardBar.hide();
    m_composer->raise();

    m_loadingSign = new LoadingSign(this);
    m_loadingSign->hide();
    placeLoadingSign();
    buildHistory();
}

ChatWindow::~ChatWindow()
{
    // The bars are members and go before the window's children: nothing they do while they
    // go may reach this half-destroyed window.
    m_editBar.removeEventFilter(this);
    m_forwardBar.removeEventFilter(this);
    disconnect(m_composer, nullptr, this, nullptr);
}

void ChatWindow::buildComposer()
{
    m_composer = new MessageEditingWidget(this);
    m_composer->setProperty(kStateProperty, QLatin1String(kRegularState));
    connect(m_composer, &MessageEditingWidget::showEmojiWidget, this, &ChatWindow::showEmojiWidget);
    connect(m_composer, &MessageEditingWidget::hideEmojiWidget, this, &ChatWindow::hideEmojiWidget);
    connect(m_composer, &MessageEditingWidget::clipboardData, this, &ChatWindow::clipboardData);
    connect(m_composer, &MessageEditingWidget::escapePressed, this, &ChatWindow::escapePressed);
    connect(m_composer, &MessageEditingWidget::stopRecording, this, &ChatWindow::stopRecording);
    connect(m_composer, &MessageEditingWidget::reArrang, this, &ChatWindow::arrangeMessageEditingPos);
    // The shared poll editor is made when first asked for, not with the first chat opened;
    // every window that asked hears its polls and posts only its own channel's.
    connect(this, &ChatWindow::createPoll, this, [this](const QString &channelId) {
        CreatePollWidget *editor = CreatePollWidget::instance();
        connect(editor, &CreatePollWidget::postPoll, this, &ChatWindow::postPoll, Qt::UniqueConnection);
        editor->start(channelId);
    });
}

void ChatWindow::buildBoard()
{
    m_scrollArea = new CustomScrollArea(this, true);
    m_board = new MessageBoard(m_scrollArea);
    m_containerLayout = new QVBoxLayout;
    m_containerLayout->setObjectName(QLatin1String(kContainerLayoutName));
    m_containerLayout->setSpacing(0);
    m_containerLayout->setContentsMargins(0, 0, 0, 0);
    m_containerLayout->setAlignment(Qt::AlignBottom);
    m_bottomSpacer = new QSpacerItem(1, m_composer->height(), QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_containerLayout->addItem(m_bottomSpacer);
    m_board->setLayout(m_containerLayout);
    m_scrollArea->setWidget(m_board);

    // Over the board, above the floating composer: room for the scroll-end button.
    m_overlayLayout = new QVBoxLayout;
    m_overlayLayout->setContentsMargins(scale(kOverlayMargin), scale(kOverlayMargin), scale(kOverlayMargin),
                                        scale(kOverlayMargin));
    m_overlayLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding));
    m_overlaySpacer = new QSpacerItem(1, m_composer->height(), QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_overlayLayout->addItem(m_overlaySpacer);
    m_scrollArea->insertOverlayLayout(m_overlayLayout);
}

void ChatWindow::buildBottomButton()
{
    m_bottomButton.setParent(this);
    m_bottomButton.hide();
    m_bottomButton.setFont(Fonts::getFont(scale(kTextSize), false));
    m_bottomButton.setRole(QtMaterialRole::Primary);
    m_bottomButton.setBackgroundMode(Qt::OpaqueMode);
    m_bottomButton.setFixedHeight(kBottomButtonHeight);
    m_bottomButton.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&m_bottomButton, &QAbstractButton::clicked, this, &ChatWindow::muteClicked);
}

void ChatWindow::buildTitle()
{
    m_title = new ChatWindowTitle(this);
    connect(m_title, &ChatWindowTitle::clicked, this, &ChatWindow::showProfile);
    connect(m_title, &ChatWindowTitle::goBackClicked, this, &ChatWindow::goBackClicked);
    connect(m_title, &ChatWindowTitle::cancelPressed, m_board, &MessageBoard::deselectAllMessage);
    connect(m_title, &ChatWindowTitle::command, this, &ChatWindow::command);
}

void ChatWindow::buildBars()
{
    m_editBar.setObjectName(QLatin1String(kEditBarName));
    m_forwardBar.setObjectName(QLatin1String(kForwardBarName));
    for (QWidget *bar : {static_cast<QWidget *>(&m_replyBar), static_cast<QWidget *>(&m_editBar),
                         static_cast<QWidget *>(&m_forwardBar)}) {
        bar->setFixedHeight(scale(kBarHeight));
        bar->hide();
    }
    m_editBar.installEventFilter(this);
    m_forwardBar.installEventFilter(this);
}

// Binding ----------------------------------------------------------------------------------

void ChatWindow::setChatWidgetData(const ChatWidgetData &data)
{
    m_data = data;
    m_title->setChatWidgetData(m_data);
    const bool muted = m_data.conversation().mute();
    switch (m_data.conversationType()) {
    case ConversationType::User:
        m_data.contactRef().setMute(muted);
        updateContactBlockState(m_data.contactCopy());
        m_composer->hidePollButton();
        setDropsAccepted(true);
        break;
    case ConversationType::Group:
        m_data.groupInfoRef().setMute(muted);
        setGroupProfile(m_data.groupInfo());
        setDropsAccepted(true);
        break;
    case ConversationType::Channel: {
        m_data.channelInfoRef().setMuted(muted);
        setChannelProfile(m_data.channelInfo());
        const bool poster = isOwnerOrAdmin(m_data.channelInfo().myRole());
        setDropsAccepted(poster);
        m_composer->setVisible(poster);
        break;
    }
    case ConversationType::Bot:
        setDropsAccepted(true);
        m_composer->hidePollButton();
        showBotStartText(m_data.botData().startText());
        initKeyboard();
        break;
    default:
        break;
    }
    applyConversationDraft();
    m_title->setDeleteAllowed(canDeleteMessages());
}

int ChatWindow::requestType() const
{
    return toRequestType(m_data.conversationType());
}

int ChatWindow::channelRole() const
{
    return m_data.isChannel() ? m_data.channelInfo().myRole() : MemberRole::None;
}

bool ChatWindow::canDeleteMessages() const
{
    switch (m_data.conversationType()) {
    case ConversationType::User:
        return true;
    case ConversationType::Group:
        return isOwnerOrAdmin(m_data.groupInfo().myRole());
    case ConversationType::Channel:
        return isOwnerOrAdmin(m_data.channelInfo().myRole());
    default:
        return false;
    }
}

void ChatWindow::setDropsAccepted(bool accepted)
{
    m_board->setAcceptDrops(accepted);
}

void ChatWindow::setGroupProfile(const GroupInfo &group)
{
    m_composer->hidePollButton();
    m_title->setGroupInfo(group);
    applyGroupRemovedState(group);
}

void ChatWindow::applyGroupRemovedState(const GroupInfo &group)
{
    if (group.removed()) {
        m_composer->hide();
        m_bottomButton.setText(tr("_removeGroup"));
        m_bottomButton.show();
    } else {
        m_bottomButton.hide();
        m_composer->show();
    }
}

void ChatWindow::setChannelProfile(const ChannelInfo &channel)
{
    m_title->setChannelInfo(channel);
    if (isOwnerOrAdmin(channel.myRole()))
        m_composer->showPollButton();
    else
        m_composer->hidePollButton();
}

void ChatWindow::setContact(const Contact &contact)
{
    m_title->setContact(contact);
}

void ChatWindow::updateContactBlockState(const Contact &contact)
{
    if (!m_data.isUser() || contact.memberID() != conversationId())
        return;
    m_data.contactRef().setBlocked(contact.blocked());
    if (contact.blocked())
        showBlockedNotification();
    else
        hideBlockedNotification();
}

void ChatWindow::showBlockedNotification()
{
    if (!m_blockedNotification) {
        m_blockedNotification = new BlockedNotification(this);
        m_blockedNotification->setConversationId(conversationId());
        connect(m_blockedNotification, &BlockedNotification::unblockUser, this, &ChatWindow::unblockUser);
        m_composer->addTopWidget(m_blockedNotification);
    }
    m_composer->setInputRowVisible(false);
    m_blockedNotification->show();
}

void ChatWindow::unblockUser()
{
    m_data.contactRef().setBlocked(false);
    emit command(CMD_BlockUser, QVariant::fromValue(m_data.contactCopy()));
}

void ChatWindow::hideBlockedNotification()
{
    m_composer->setInputRowVisible(true);
    if (m_blockedNotification)
        m_blockedNotification->hide();
}

void ChatWindow::showBotStartText(const QString &text)
{
    if (m_botStartText)
        return;
    m_botStartText = new QLabel(m_board);
    m_botStartText->setObjectName(QLatin1String(kBotStartTextName));
    // The bot's own words, shown as they are.
    m_botStartText->setTextFormat(Qt::PlainText);
    m_botStartText->setWordWrap(true);
    m_botStartText->setFont(Fonts::getFont(scale(kTextSize), false));
    m_botStartText->setMargin(scale(kBotTextMargin));
    m_botStartText->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_botStartText->setFixedWidth(qMax(defaultScreenGeometry().width() / 4, scale(kBotTextMinimumWidth)));
    m_botStartText->setText(text);
    m_containerLayout->insertWidget(m_containerLayout->count() - 1, m_botStartText, 1, Qt::AlignCenter);
}

void ChatWindow::removeBotStartText()
{
    if (!m_botStartText)
        return;
    m_containerLayout->removeWidget(m_botStartText);
    m_botStartText->hide();
}

void ChatWindow::requestTitleLastSeen()
{
    m_title->requestLastSeenState();
}

void ChatWindow::addWidgetToLayout(QWidget *widget)
{
    m_mainLayout->addWidget(widget, 0);
}

void ChatWindow::refreshLastSeen()
{
    requestTitleLastSeen();
}

int ChatWindow::selectedMessageCount() const
{
    return m_board->selectedCount();
}

void ChatWindow::deselectMessages()
{
    clearSelection();
}

bool ChatWindow::isForwardStateVisible() const
{
    return m_forwardOverlay && !m_forwardOverlay->isHidden();
}

void ChatWindow::setBackButtonVisible(bool visible)
{
    m_title->setBackButtonVisible(visible);
}

void ChatWindow::selectSidePanelWidget()
{
    emit select();
}

void ChatWindow::mainWindowModeChanged(MainWindowMode mode)
{
    setBackButtonVisible(mode == OnePanelMode);
}

void ChatWindow::showLoadingSign()
{
    if (m_data.isBot())
        return;
    placeLoadingSign();
    m_loadingSign->start();
    m_loadingSign->raise();
}

void ChatWindow::hideLoadingSign()
{
    if (m_data.isBot())
        return;
    m_loadingSign->stop();
}

void ChatWindow::placeLoadingSign()
{
    m_loadingSign->move(scale(kLoadingSignX), scale(kLoadingSignY));
}

void ChatWindow::setMembersInfo(const Members &members)
{
    const QMap<QString, Contact> profiles = members.profiles();
    for (auto it = profiles.cbegin(); it != profiles.cend(); ++it) {
        if (AvatarDownloader *downloader = m_avatarDownloaders.value(it.value().memberID()))
            downloader->setContact(it.value());
    }
}

AvatarDownloader *ChatWindow::getUserAvatar(const QString &userId)
{
    if (AvatarDownloader *known = m_avatarDownloaders.value(userId))
        return known;
    auto *downloader = new AvatarDownloader(this);
    downloader->setAvatarSize(QSize(scale(kMemberAvatarSize), scale(kMemberAvatarSize)));
    downloader->setUserId(userId);
    m_avatarDownloaders.insert(userId, downloader);
    connect(downloader, &AvatarDownloader::avatarChanged, this, &ChatWindow::avatarChanged);
    Members request;
    request.setRequesterId(conversationId());
    request.insertNumber(userId);
    emit command(CMD_GetMembersInfo, QVariant::fromValue(request));
    return downloader;
}

void ChatWindow::setComposingState(int state)
{
    m_title->setComposing(state != 0);
}

void ChatWindow::setChannelInfo(const ChannelInfo &channel)
{
    setChannelProfile(channel);
}

void ChatWindow::setAvatar(const QImage &) {}


void ChatWindow::showChatWindow(bool needRequestMessages)
{
    // A window left for another one is still visible, lowered with its updates off; one left
    // for none is hidden, and showing it again leaves it where it lay, under the background.
    setUpdatesEnabled(true);
    show();
    raise();
    if (m_data.isGroup())
        applyGroupRemovedState(m_data.groupInfo());
    prepareDeletePopup();
    placeDayLabels();
    m_keepTimer.start();
    if (needRequestMessages)
        initiateChatMessage();
    else if (!hasScrollRange())
        showLoadingSign();
    startWidgetsVisibilityAnalysis();
    markSeen(conversationId());
    focusInput();
}

void ChatWindow::hideChatWindow()
{
    analyzeDrafting();
    setUpdatesEnabled(false);
    lower();
    finishLikeViewAnalysis();
}

void ChatWindow::onExitForwardState()
{
    if (m_forwardOverlay)
        m_forwardOverlay->hide();
    m_board->deselectAllMessage();
    m_title->setSelectedCount(0);
}

void ChatWindow::setLastSeenTime(const QString &number, const QDateTime &dateTime, LastSeen::Presence presence)
{
    m_title->setLastSeenTime(number, dateTime, presence);
}

void ChatWindow::chatSessionLost()
{
    m_title->presenceLost();
}

void ChatWindow::addTag(const QString &tag)
{
    m_composer->insertTag(tag);
}

void ChatWindow::keyPressed(QKeyEvent *event)
{
    m_composer->forwardKeyPress(event);
}

void ChatWindow::showProfile()
{
    switch (m_data.conversationType()) {
    case ConversationType::User:
        emit showContactProfile();
        break;
    case ConversationType::Group:
        showGroupProfile();
        break;
    case ConversationType::Channel:
        showChannelProfile();
        break;
    case ConversationType::Bot:
        showBotProfile();
        break;
    default:
        break;
    }
}

void ChatWindow::showGroupProfile()
{
    emit command(CMD_GroupOpenProfile, QVariant(conversationId()));
}

void ChatWindow::showChannelProfile()
{
    emit command(CMD_ChannelOpenProfile, QVariant(conversationId()));
}

void ChatWindow::showBotProfile()
{
    emit command(CMD_BotOpenProfile, QVariant(conversationId()));
}

// Conversation actions ------------------------------------------------------------------------

void ChatWindow::setMuteStatus(bool muted)
{
    m_muted = muted;
    m_bottomButton.setText(muted ? tr("Unmute") : tr("Mute"));
    if (m_bottomButton.isHidden() && m_composer)
        m_composer->hide();
}

void ChatWindow::muteClicked()
{
    if (!m_data.isGroup())
        return;
    PopUpWarning::showWarning(tr("_DeleteHistoryWarningMessage"), QLatin1String(kDeleteHistoryApplicator), true,
                              PopUpWarning::NoYesButtons);
    connect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this, &ChatWindow::warningPopupResponse,
            Qt::UniqueConnection);
}

void ChatWindow::warningPopupResponse(PopUpWarning::response response, const QString &applicator)
{
    disconnect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this, &ChatWindow::warningPopupResponse);
    if (applicator == QLatin1String(kDeleteHistoryApplicator) && response == PopUpWarning::Yes)
        emit command(CMD_GroupClearHistory, QVariant(conversationId()));
}

void ChatWindow::initKeyboard()
{
    if (!m_data.isBot())
        return;
    createKeyboardWidget();
    setKeyboard(m_data.botData().keyboard());
}

void ChatWindow::createKeyboardWidget()
{
    if (m_keyboardWidget)
        return;
    m_keyboardWidget = new BotCustomKeyboardWidget(this);
    m_composer->addTopWidget(m_keyboardWidget);
    connect(m_keyboardWidget, &BotCustomKeyboardWidget::keyPressed, this, &ChatWindow::customKeyboardKeyPressed);
}

void ChatWindow::setKeyboard(const CustomKeyboard &keyboard)
{
    if (!m_composer)
        return;
    m_composer->show();
    m_composer->setInputRowVisible(!keyboard.hasStartBotKey());
    if (m_keyboardWidget) {
        m_keyboardWidget->setKeys(keyboard);
        m_keyboardWidget->setVisible(!keyboard.isEmpty());
    }
}

void ChatWindow::customKeyboardKeyPressed(const CustomKey &key)
{
    if (key.isStartBotKey()) {
        emit command(CMD_BotStart, QVariant::fromValue(m_data.botData()));
        return;
    }
    CustomKeyClick click;
    click.setCommand(key.command());
    click.setText(key.text());
    click.setConversationId(conversationId());
    emit command(CMD_BotKeyPressed, QVariant::fromValue(click));
}

void ChatWindow::showEmojiWidget()
{
    StickerEmojiPopUp::instance()->open(m_composer);
}

void ChatWindow::hideEmojiWidget()
{
    StickerEmojiPopUp::instance()->startClosing();
}

int ChatWindow::composerHeightOrGap() const
{
    return m_composer->isHidden() ? scale(kHiddenComposerGap) : m_composer->height();
}

void ChatWindow::arrangeMessageEditingPos()
{
    m_composer->setFixedWidth(width());
    m_composer->updateHeight();
    m_composer->move(0, height() - m_composer->height());
    m_composer->raise();
    const int gap = composerHeightOrGap();
    m_bottomSpacer->changeSize(1, gap, QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_overlaySpacer->changeSize(1, gap, QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_containerLayout->invalidate();
    m_overlayLayout->invalidate();
    placeFileSender();
    focusInput();
}

void ChatWindow::placeFileSender()
{
    if (!m_filesSender || m_filesSender->isHidden())
        return;
    // Over the messages and the composer alike: nothing behind the dialog takes input.
    const QRect area = m_scrollArea->geometry();
    m_filesSender->setGeometry(area.x(), area.y(), area.width(), height() - area.y());
    m_filesSender->raise();
}

void ChatWindow::focusInput()
{
    // While the send-files dialog waits, it keeps the keyboard.
    if (m_filesSender && m_filesSender->isVisible())
        m_filesSender->setFocus(Qt::OtherFocusReason);
    else
        m_composer->focusInput();
}

// Events -------------------------------------------------------------------------------------

bool ChatWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched || !event || !m_composer)
        return QWidget::eventFilter(watched, event);
    const QString name = watched->objectName();
    const QEvent::Type type = event->type();
    if (type == QEvent::Wheel && name == QLatin1String(kScrollEndButtonName)) {
        // The button floats over the board: turning the wheel on it scrolls the messages.
        m_scrollArea->forwardViewportEvent(event);
    } else if (name == QLatin1String(kFileSenderName) && (type == QEvent::Show || type == QEvent::Hide)) {
        m_composer->setProperty(kStateProperty,
                                QLatin1String(type == QEvent::Show ? kFileSenderState : kRegularState));
        m_composer->style()->unpolish(m_composer);
        m_composer->style()->polish(m_composer);
        // The dialog is modal to the chat: the composer under it takes no keys either. A
        // chat put away with the dialog open finds it as it was.
        const bool open = !m_filesSender->isHidden();
        m_composer->setEnabled(!open);
        if (open)
            placeFileSender();
        focusInput();
    } else if ((name == QLatin1String(kForwardBarName) || name == QLatin1String(kEditBarName))
               && (type == QEvent::Show || type == QEvent::Hide)) {
        // A forward or an edit may go out with an empty input.
        m_composer->setForceSendState(type == QEvent::Show);
        m_composer->textChanged();
    }
    return QWidget::eventFilter(watched, event);
}

void ChatWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        emit escapePressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChatWindow::hideEvent(QHideEvent *event)
{
    m_board->deselectAllMessage();
    m_title->setSelectedCount(0);
    QWidget::hideEvent(event);
}

void ChatWindow::resizeEvent(QResizeEvent *event)
{
    // Also the first size: the composer floats at the bottom from the first showing on.
    placeFileSender();
    placeDayLabels();
    if (m_forwardOverlay)
        m_forwardOverlay->setGeometry(rect());
    placeLoadingSign();
    arrangeMessageEditingPos();
    // A taller view reaches further.
    m_keepTimer.start();
    QWidget::resizeEvent(event);
}

// Sending: text, stickers, typing notices, reply, edit, drafts, files, voice, polls --------

namespace {

const char kSelectFilesKey[] = "_selectFiles";
const char kEditNotAllowedKey[] = "_EditActionNotAllowed";
const char kVideoInfoFailedToast[] = "_uploadVideoFileInfoFailed";
const char kVideoThumbnailFailedToast[] = "_uploadVideoThumbnailGenerationFailed";
const char kPastedPictureFailedToast[] = "_uploadInternalError";
// A caption of one space: files sent from a list, a video from a list, a voice message.
const QString kListCaption = QStringLiteral(" ");
constexpr int kDraftRefreshMs = 50;

QStringList nativeFilesChooser(QWidget *parent, const QString &caption, const QString &folder,
                               const QString &filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
}

ChatWindow::FilesChooser &filesChooser()
{
    static ChatWindow::FilesChooser chooser = nativeFilesChooser;
    return chooser;
}

} // namespace

void ChatWindow::setFilesChooser(const FilesChooser &chooser)
{
    filesChooser() = chooser ? chooser : FilesChooser(nativeFilesChooser);
}

QString ChatWindow::attachFilter()
{
    // "*.*" would hide every file without a dot, which is most files on Linux.
    return QStringLiteral("All files (*)");
}

bool ChatWindow::removesPendingBubble(int errorCode)
{
    // The file server forgot the session: the bubble has nothing left to retry.
    return UploadKeys::isSessionGone(errorCode);
}

UploadCategory::Type ChatWindow::uploadCategory() const
{
    switch (conversationType()) {
    case ConversationType::User:
        return UploadCategory::Private;
    case ConversationType::Group:
        return UploadCategory::Group;
    default:
        return UploadCategory::Channel;
    }
}

void ChatWindow::buildSending()
{
    m_pausedComposingTimer.setSingleShot(true);
    m_pausedComposingTimer.setInterval(kPausedComposingMs);
    connect(&m_pausedComposingTimer, &QTimer::timeout, this, &ChatWindow::sendPausedComposing);
    connect(m_composer, &MessageEditingWidget::onUpKeyPressed, this, &ChatWindow::onUpKeyPressed);
    connect(m_composer, &MessageEditingWidget::sendRecordClicked, this, &ChatWindow::sendRecordClicked);
    connect(m_composer, &MessageEditingWidget::inputTextChanged, this, &ChatWindow::inputTextChanged);
    connect(m_composer, &MessageEditingWidget::clipboardImageData, this, &ChatWindow::clipboardImageData);
    connect(m_composer, &MessageEditingWidget::sendMessage, this, &ChatWindow::sendMessage);
    connect(m_composer, &MessageEditingWidget::pollBtnClicked, this, &ChatWindow::pollBtnClicked);
    connect(m_composer, &MessageEditingWidget::attachBtnClicked, this, &ChatWindow::attachBtnClicked);
    connect(m_composer, &MessageEditingWidget::sendPushtoTalk, this, &ChatWindow::sendPushtoTalkFile);
    connect(&m_replyBar, &ReplyMessageWidget::closed, this, &ChatWindow::closeReply);
    connect(&m_editBar, &EditMessageWidget::closed, this, &ChatWindow::closeEdit);
    connect(&m_forwardBar, &ForwardMessageWidget::closeClicked, this, &ChatWindow::closeForward);
    connect(m_board, &MessageBoard::dragEnter, this, &ChatWindow::showFileSendWidget);
    connect(this, &ChatWindow::dayContainerCreated, this, [this](ChatMessageContainer *container) {
        connect(container, &ChatMessageContainer::editMessage, this, &ChatWindow::editMessage);
        connect(container, &ChatMessageContainer::removeCaption, this, &ChatWindow::removeCaption);
        connect(container, &ChatMessageContainer::setFilePath, this, &ChatWindow::setFilePath);
    });
}

QString ChatWindow::composerText() const
{
    return m_composer->trimmedMessage();
}

QString ChatWindow::composerDraftText() const
{
    return m_composer->trimmedPlainText();
}

bool ChatWindow::isComposerEmpty() const
{
    // Emptiness is the input's own state, never a comparison with its placeholder's words:
    // a user may type exactly those.
    return composerText().isEmpty();
}

bool ChatWindow::hasDraftContent() const
{
    return isReplyBarVisible() || !composerDraftText().isEmpty();
}

void ChatWindow::applyConversationDraft()
{
    const Conversation conversation = m_data.conversation();
    if (conversation.hasDraft() || m_lastDraftTime < conversation.draftUpdateTime())
        setDraftMessage(conversation.toDraftMessage());
}

void ChatWindow::touchLastDraftTime(qint64 time)
{
    m_lastDraftTime = time != 0 ? time : ServerTime::currentMSecsSinceEpoch();
}

void ChatWindow::putComposerText(const QString &text)
{
    m_typingNotifications = false;
    m_composer->setInputText(text);
    m_typingNotifications = true;
}

void ChatWindow::attachReply(Message &message)
{
    if (!isReplyBarVisible())
        return;
    message.setReplyOnThreadId(conversationId());
    message.setReplyOnMessageId(m_replyBar.messageId());
    closeReply();
}

void ChatWindow::getMessage()
{
    if (sendEditedText())
        return;
    if (isComposerEmpty()) {
        sendForwardedMessages();
        m_composer->clearInput();
        return;
    }
    Message message(requestType(), UiSession::uiUserName(), conversationId(), composerText());
    attachReply(message);
    m_composer->clearInput();
    emit removeDraftMessage(true);
    sendXMPPMessage(message);
    // Messages waiting in the forward bar follow the text.
    sendForwardedMessages();
}

void ChatWindow::sendMessage()
{
    if (StickerEmojiPopUp::instance()->isVisible())
        hideEmojiWidget();
    if (m_composer->sendRecordMode() == MessageEditingWidget::SendMode)
        getMessage();
}

void ChatWindow::sendRecordClicked()
{
    sendMessage();
}

void ChatWindow::sendXMPPMessage(const Message &msg)
{
    emit command(CMD_SendMessage, QVariant::fromValue(msg));
    m_scrollArea->verticalScrollBar()->setValue(m_scrollArea->verticalScrollBar()->maximum());
}

bool ChatWindow::sendForwardedMessages()
{
    if (!isForwardBarVisible())
        return false;
    for (const Message &source : m_forwardBar.messages()) {
        Message copy;
        if (copy.prepareForward(conversationId(), requestType(), source))
            sendXMPPMessage(copy);
    }
    m_forwardBar.clearAndClose();
    return true;
}

void ChatWindow::sendSticker(const QString &packageId, const QString &stickerId, const QString &version)
{
    MessageStickerInfo sticker;
    sticker.setStickerPackageId(packageId);
    sticker.setStickerId(stickerId);
    sticker.setStickerVersion(version);
    if (sticker.isEmpty())
        return;
    Message message;
    message.setContent(conversationId(), requestType(), sticker);
    attachReply(message);
    sendXMPPMessage(message);
}

void ChatWindow::inputTextChanged()
{
    touchLastDraftTime(0);
    if (!m_data.isUser() || !m_typingNotifications)
        return;
    if (m_composer->isInputEmpty())
        return;
    if (!m_pausedComposingTimer.isActive())
        emit command(CMD_Composing, QVariant(conversationId()));
    m_pausedComposingTimer.start(kPausedComposingMs);
}

void ChatWindow::sendPausedComposing()
{
    emit command(CMD_PausedComposing, QVariant(conversationId()));
}

bool ChatWindow::onEscapePressed()
{
    if (isForwardBarVisible()) {
        m_forwardBar.clearAndClose();
        return true;
    }
    if (isEditBarVisible()) {
        closeEdit();
        return true;
    }
    if (isReplyBarVisible()) {
        closeReply();
        return true;
    }
    return false;
}

// Reply and edit ---------------------------------------------------------------------------

void ChatWindow::replyMessage(const Message &message)
{
    replyMessageWithoutGoingForDraft(message);
    inputTextChanged();
}

void ChatWindow::replyMessageWithoutGoingForDraft(const Message &msg)
{
    if (!m_editBar.isHidden())
        closeEdit();
    m_replyBar.show();
    m_replyBar.setMessage(msg, msg.messageId());
    // No user has an empty id (a stored draft's reply may lack the sender): nobody to ask
    // for, and no name to show.
    const QString senderId = msg.userId();
    m_replyBar.setSenderName(senderId.isEmpty() ? QString() : getUserAvatar(senderId)->userNickName());
    focusInput();
}

void ChatWindow::closeReply()
{
    m_replyBar.clearAndClose();
}

void ChatWindow::closeEdit()
{
    m_editBar.hide();
    m_composer->clearInput();
}

void ChatWindow::closeForward()
{
    m_forwardBar.hide();
}

void ChatWindow::editMessage(const Message &mess)
{
    if (!m_replyBar.isHidden())
        closeReply();
    m_editBar.setMessage(mess);
    m_editBar.show();
    putComposerText(mess.messageBody());
    focusInput();
    m_composer->moveCursorToEnd();
}

bool ChatWindow::sendEditedText()
{
    if (!isEditBarVisible())
        return false;
    const Message edited = m_editBar.message();
    const QString text = composerText();
    if (text.isEmpty() && edited.minorType() != MessageMinorType::File) {
        m_composer->clearInput();
        m_editBar.hide();
        ToastMessage::instance()->showMessage(tr(kEditNotAllowedKey));
        return false;
    }
    // An empty text for a file message takes its caption away.
    sendEditMessage(edited, text);
    m_composer->clearInput();
    m_editBar.hide();
    return true;
}

void ChatWindow::sendEditMessage(const Message &edited, const QString &newText)
{
    Message edit;
    switch (conversationType()) {
    case ConversationType::User:
    case ConversationType::Group:
        edit.prepareEdit(edited, newText);
        edit.setControlMessageConversationType(conversationType());
        break;
    case ConversationType::Channel:
        edit.prepareEdit(edited, newText);
        edit.setMajorType(MessageMajorType::ChannelChat);
        break;
    default:
        // Bots take no edits.
        return;
    }
    emit command(CMD_EditMessage, QVariant::fromValue(edit));
}

void ChatWindow::removeCaption(const Message &msg)
{
    sendEditMessage(msg, QString());
}

void ChatWindow::onUpKeyPressed()
{
    // The newest own message in view, not whichever the board happens to list first.
    const QRect view(m_scrollArea->viewport()->mapToGlobal(QPoint(0, 0)), m_scrollArea->viewport()->size());
    ChatMessageWidget *newest = nullptr;
    const QList<ChatMessageWidget *> bubbles = m_board->findChildren<ChatMessageWidget *>();
    for (ChatMessageWidget *bubble : bubbles) {
        if (bubble->direction() != 0 || bubble->isHidden() || bubble->getMessage().messageId().isEmpty())
            continue;
        const QRect place(bubble->mapToGlobal(QPoint(0, 0)), bubble->size());
        if (!place.intersects(view))
            continue;
        if (!newest || bubble->getMessage().sendTimeInGmt() > newest->getMessage().sendTimeInGmt())
            newest = bubble;
    }
    // Straight to the edit bar: the same as the bubble's own edit action. With nothing of
    // the user's in view the key scrolls, as Up at the start of a text does.
    if (newest)
        editMessage(newest->getMessage());
    else
        scrollUp();
}

// Drafts -----------------------------------------------------------------------------------

void ChatWindow::setDraftMessage(const DraftMessage &draft)
{
    // A newer local change wins; equal times are taken.
    if (draft.updateTimestamp() < m_lastDraftTime)
        return;
    m_typingNotifications = false;
    if (draft.force() || !draft.draftMessage().isEmpty())
        m_composer->setInputText(draft.draftMessage());
    m_typingNotifications = true;
    m_composer->moveCursorToEnd();
    touchLastDraftTime(draft.updateTimestamp());
    const QString replyId = draft.draftReplyMessageId();
    if (replyId.isEmpty()) {
        closeReply();
    } else if (ChatMessageWidget *bubble = messageWidget(replyId)) {
        replyMessageWithoutGoingForDraft(bubble->getMessage());
    } else {
        // The core answers with the replied message, which comes back as replyMessage.
        emit command(CMD_SetDraftMessage, QVariant::fromValue(draft));
    }
    QPointer<MessageEditingWidget> composer = m_composer;
    QTimer::singleShot(kDraftRefreshMs, this, [composer] {
        if (composer)
            composer->updateForDraft();
    });
}

void ChatWindow::analyzeDrafting()
{
    if (m_data.isChannel() && !isOwnerOrAdmin(m_data.channelInfo().myRole()))
        return;
    if (isEditBarVisible())
        return;
    if (!hasDraftContent()) {
        emit removeDraftMessage(false);
        return;
    }
    DraftMessage draft;
    draft.setConversationId(conversationId());
    draft.setConversationType(conversationType());
    draft.setDraftMessage(composerDraftText());
    // Read whether or not the bar shows: a file sent with a reply hides it but keeps its id.
    draft.setDraftReplyMessageId(m_replyBar.messageId());
    draft.setUpdateTimestamp(ServerTime::currentMSecsSinceEpoch());
    draft.setForce(false);
    emit setDraftMessageSIGNAL(draft);
}

// Files, voice and polls -------------------------------------------------------------------

void ChatWindow::attachBtnClicked()
{
    const QString folder = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0)
        + QLatin1Char('/');
    sendFileList(filesChooser()(this, tr(kSelectFilesKey), folder, attachFilter()));
}

void ChatWindow::sendFileList(const QStringList &filepaths)
{
    if (filepaths.size() == 1) {
        const MessageFileType::Type type = UploadManager::getMessageFileType(filepaths.first());
        if (type == MessageFileType::Image || type == MessageFileType::Gif) {
            prepareFilesSenderWidget();
            m_filesSender->setImageFile(filepaths.first());
            m_filesSender->show();
            return;
        }
    }
    sendFilesAtOnce(filepaths);
}

void ChatWindow::sendFilesAtOnce(const QStringList &filepaths)
{
    for (const QString &path : filepaths) {
        switch (UploadManager::getMessageFileType(path)) {
        case MessageFileType::Image:
        case MessageFileType::Gif:
            uploadAtOnce(path, kListCaption);
            break;
        case MessageFileType::Video:
            sendVideoFromPath(path, kListCaption);
            break;
        case MessageFileType::PushToTalk:
        case MessageFileType::Other:
            uploadAtOnce(path, kListCaption);
            break;
        default:
            break;
        }
    }
}

void ChatWindow::uploadAtOnce(const QString &path, const QString &caption)
{
    addUploadMessage(UploadManager::instance()->uploadFileMessage(path, uploadCategory(), UploadSessionType::Static),
                     caption);
}

void ChatWindow::sendOneOtherFile(FilesSenderWidget::FileType, const QString &caption, const QString &filepath)
{
    uploadAtOnce(filepath, caption);
}

void ChatWindow::sendImageFile(FilesSenderWidget::FileType filetype, const QString &caption,
                               const QString &filepath)
{
    sendOneOtherFile(filetype, caption, filepath);
}

void ChatWindow::sendClipboardImage(FilesSenderWidget::FileType, const QString &caption, const QPixmap &pix)
{
    // Saved privately under a name of its own; the upload manager removes it when done.
    const QString path = UploadManager::instance()->savePastedPicture(pix.toImage());
    if (path.isEmpty()) {
        ToastMessage::instance()->showToastMessage(kPastedPictureFailedToast);
        return;
    }
    uploadAtOnce(path, caption);
}

void ChatWindow::sendVideoFile(const VideoFileInfo &vinfo, const QString &caption, const QPixmap &videoThumbNail,
                               const QUrl &)
{
    const UploadRequest request = UploadManager::instance()->uploadVideoMessage(
        vinfo, uploadCategory(), videoThumbNail.toImage(), UploadSessionType::Static);
    if (!request.isEmpty())
        addUploadMessage(request, caption);
}

void ChatWindow::sendVideoFromPath(const QString &path, const QString &caption)
{
    VideoFileInfo info;
    if (!getVideoFileInfo(path, &info)) {
        ToastMessage::instance()->showToastMessage(kVideoInfoFailedToast);
        return;
    }
    QImage thumbnail;
    if (!getVideoThumbnail(info, &thumbnail)) {
        ToastMessage::instance()->showToastMessage(kVideoThumbnailFailedToast);
        return;
    }
    sendVideoFile(info, caption, QPixmap::fromImage(thumbnail));
}

void ChatWindow::sendPushtoTalkFile(const QString &voiceFilePath, int pttDuration)
{
    const UploadRequest request = UploadManager::instance()->uploadFileMessage(
        voiceFilePath, uploadCategory(), UploadSessionType::Static, QString(), MessageFileType::PushToTalk,
        pttDuration);
    if (!request.isEmpty())
        addUploadMessage(request, kListCaption);
}

void ChatWindow::setFilePath(const Message &msg)
{
    emit command(CMD_SetFilePath, QVariant::fromValue(msg));
}

void ChatWindow::prepareFilesSenderWidget()
{
    if (!m_filesSender) {
        m_filesSender = new FilesSenderWidget(this);
        m_filesSender->hide();
        m_filesSender->installEventFilter(this);
        m_filesSender->setObjectName(QLatin1String(kFileSenderName));
        connect(m_filesSender, &FilesSenderWidget::sendFileList, this, &ChatWindow::sendFilesAtOnce);
        connect(m_filesSender, &FilesSenderWidget::sendOneOtherFile, this, &ChatWindow::sendOneOtherFile);
        connect(m_filesSender, &FilesSenderWidget::sendClipboardImage, this, &ChatWindow::sendClipboardImage);
        connect(m_filesSender, &FilesSenderWidget::sendVideoFile, this, &ChatWindow::sendVideoFile);
        connect(m_filesSender, &FilesSenderWidget::sendImageFile, this, &ChatWindow::sendImageFile);
    }
}

void ChatWindow::showFileSendWidget()
{
    prepareFilesSenderWidget();
    m_filesSender->show();
    m_filesSender->setFocus(Qt::OtherFocusReason);
}

void ChatWindow::clipboardData(const QList<QUrl> &urls)
{
    prepareFilesSenderWidget();
    if (m_filesSender->setUrl(urls) && m_filesSender->isHidden())
        m_filesSender->show();
}

void ChatWindow::clipboardImageData(const QPixmap &image)
{
    prepareFilesSenderWidget();
    m_filesSender->show();
    m_filesSender->setImageData(image);
}

void ChatWindow::pollBtnClicked()
{
    emit createPoll(conversationId());
}

void ChatWindow::postPoll(const QString &channelId, const PollData &pollData)
{
    // One editor serves every window: only the poll's own channel posts it.
    if (channelId == conversationId())
        emit command(CMD_PostPoll, QVariant::fromValue(pollData));
}

void ChatWindow::addUploadMessage(const UploadRequest &request, const QString &caption)
{
    if (request.fileType() == MessageFileType::None)
        return;
    ChatMessageWidget *bubble = createUploadBubble(request, caption);
    if (bubble) {
        connect(bubble, &ChatMessageWidget::sendXMPPMessage, this, &ChatWindow::sendXMPPMessage);
        connect(bubble, &ChatMessageWidget::uploadError, this, &ChatWindow::uploadError);
    }
    focusInput();
}

ChatMessageWidget *ChatWindow::createUploadBubble(const UploadRequest &request, const QString &caption)
{
    ChatMessageContainer *container = containerForTime(ServerTime::currentMSecsSinceEpoch());
    Message replied;
    if (!m_replyBar.isHidden()) {
        replied = m_replyBar.message();
        // Hidden, not emptied: a draft saved now still names the message answered.
        m_replyBar.hide();
    }
    Message pending;
    ChatMessageWidget *bubble =
        container->addUploadBubble(request, conversationId(), requestType(), caption, pending, replied);
    if (bubble)
        m_idContainers.insert(pending.messageId(), container);
    return bubble;
}

void ChatWindow::uploadError(ChatMessageWidget *messageWidget, int errorCode)
{
    if (!messageWidget || !removesPendingBubble(errorCode))
        return;
    // The bubble never sends now; it leaves the board, the id map and an emptied day once
    // the failure it is reporting has unwound.
    messageWidget->blockSignals(true);
    messageWidget->hide();
    const QString id = messageWidget->getMessage().messageId();
    QMetaObject::invokeMethod(this, [this, id] { removeMessageById(id); }, Qt::QueuedConnection);
}

// History: pages, day containers, live updates of shown messages, visibility ------------------

const QString ChatWindow::kNoMoreMessages = QString(QChar(0x0001));

namespace {

const QDate kDayKeyOrigin(2014, 1, 1);
constexpr int kPageArgument = 30;
// An unanswered page may be asked for again after this long.
constexpr qint64 kPageRetryMs = 5000;
constexpr int kFirstPageArgument = 15;
constexpr int kScrollEndThreshold = 500;
constexpr int kScrollEndAnimationMs = 250;
constexpr int kScrollEndIconSize = 20;
constexpr int kScrollEndSize = 40;
constexpr int kKeyScrollStep = 40;
// The replied message is brought this far inside the view (unscaled, as it always was).
constexpr int kReplyJumpMargin = 50;
// Day labels keep this far below the header.
constexpr int kDayLabelGap = 5;
const char kScrollEndIcon[] = ":/Images/arrow_down.png";

} // namespace

void ChatWindow::buildHistory()
{
    m_secondsClock = [] { return QDateTime::currentSecsSinceEpoch(); };
    // The scroll area's hints are the board's, which grows with every page: without a
    // minimum of its own the window (and the main window) would grow with the history
    // instead of scrolling it.
    m_scrollArea->setMinimumSize(1, 1);
    m_pagingGuard.setSingleShot(true);
    m_pagingGuard.setInterval(kPagingGuardMs);
    // A page answered inside the guard, or a scroll to the top while it stood, asked nothing;
    // with the view resting at the top no scroll would come to ask again.
    connect(&m_pagingGuard, &QTimer::timeout, this, [this] {
        if (updatesEnabled())
            analyzeFetchingMessages();
    });
    m_pageTurnTimer.setSingleShot(true);
    m_pageTurnTimer.setInterval(0);
    connect(&m_pageTurnTimer, &QTimer::timeout, this, [this] { insertPendingTurn(false); });
    m_keepTimer.setSingleShot(true);
    m_keepTimer.setInterval(0);
    connect(&m_keepTimer, &QTimer::timeout, this, &ChatWindow::keepBubblesNearView);
    m_visibilityTimer.setSingleShot(true);
    connect(&m_visibilityTimer, &QTimer::timeout, this, &ChatWindow::startWidgetsVisibilityAnalysis);
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &ChatWindow::rangeChanged);
    connect(bar, &QScrollBar::valueChanged, this, &ChatWindow::vScrollChanged);
    connect(m_scrollArea, &CustomScrollArea::resized, this, &ChatWindow::scrollMessageResized);
    connect(m_composer, &MessageEditingWidget::upKeyPressed, this, &ChatWindow::scrollUp);
    connect(m_composer, &MessageEditingWidget::downKeyPressed, this, &ChatWindow::scrollDown);
    createScrollEndButton();
}


void ChatWindow::setSecondsClock(std::function<qint64()> clock)
{
    if (clock)
        m_secondsClock = std::move(clock);
    else
        m_secondsClock = [] { return QDateTime::currentSecsSinceEpoch(); };
}

// Insertion ------------------------------------------------------------------------------------

QDate ChatWindow::localDate(qint64 sendTime)
{
    return QDateTime::fromMSecsSinceEpoch(sendTime, Qt::LocalTime).date();
}

int ChatWindow::dayKey(qint64 sendTime)
{
    return int(kDayKeyOrigin.daysTo(localDate(sendTime)));
}

void ChatWindow::addMessageList(const MessageReply &reply)
{
    addMessageListResponse(reply);
}

void ChatWindow::addMessageListResponse(const MessageReply &reply)
{
    addMessages(reply);
}

void ChatWindow::addMessages(const MessageReply &reply)
{
    // Behind a page still going in, so the pages keep their order.
    m_pendingPages.append({reply, 0, ++m_pageSerial});
    if (m_pendingPages.size() == 1)
        insertPendingTurn(false);
}

void ChatWindow::finishPendingPages()
{
    // Called again from inside a turn (an answer handled at once), the turn goes on itself.
    while (!m_pendingPages.isEmpty() && !m_insertingTurn)
        insertPendingTurn(true);
}

void ChatWindow::insertPendingTurn(bool all)
{
    if (m_pendingPages.isEmpty() || m_insertingTurn)
        return;
    m_pageTurnTimer.stop();
    const MessageReply reply = m_pendingPages.constFirst().reply;
    const QList<Message> messages = reply.messages();
    const int from = m_pendingPages.constFirst().next;
    const quint64 serial = m_pendingPages.constFirst().serial;
    // The newest page is what the user looks at: it goes in whole.
    const bool whole = all || reply.fromMessageId().isEmpty();
    const int to = whole ? messages.size() : qMin(messages.size(), from + kMessagesPerTurn);
    m_pendingPages.first().next = to;
    m_insertingTurn = true;
    withDaysHeld([this, &reply, &messages, from, to] {
        for (int i = from; i < to; ++i)
            insertPageMessage(reply, messages, i);
    });
    m_insertingTurn = false;
    fitBoardToContent();
    // A reset while the turn ran dropped the page (and may have asked for another).
    if (m_pendingPages.isEmpty() || m_pendingPages.constFirst().serial != serial) {
        if (!m_pendingPages.isEmpty())
            m_pageTurnTimer.start();
        return;
    }
    if (to < messages.size()) {
        m_pageTurnTimer.start();
        return;
    }
    // Taken off before the paging check: the next page it asks for may be answered at once.
    m_pendingPages.removeFirst();
    analyzeFetchingMessagesAfterResponse(reply);
    emit seenRequest();
    if (!m_pendingPages.isEmpty())
        m_pageTurnTimer.start();
}

void ChatWindow::insertPageMessage(const MessageReply &reply, const QList<Message> &messages, int index)
{
    const Message &message = messages.at(index);
    if (message.majorType() == MessageMajorType::ControlMessage
        && message.minorType() == MessageMinorType::ChangeConvPinnedMsg)
        return;
    Message replied;
    bool hasReplied = false;
    if (message.isReply()) {
        const QString repliedId = message.replyOnMessageId();
        hasReplied = reply.findRepliedMessage(repliedId, replied);
        for (int i = 0; !hasReplied && i < messages.size(); ++i) {
            if (messages.at(i).messageId() == repliedId) {
                replied = messages.at(i);
                hasReplied = true;
            }
        }
    }
    insertMessage(message, hasReplied, hasReplied ? replied : Message());
}

void ChatWindow::fitBoardToContent()
{
    // Sized by the scroll area as it would size it later, and only then laid out, so every day
    // is placed once at its final size. Sized at its own hint first (adjustSize), the board
    // took the hint's width, and the area then gave it back the viewport's: every loaded
    // bubble was laid out twice at every page.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scrollArea, &request);
    m_containerLayout->activate();
}

void ChatWindow::addNewMessage(const Message &message)
{
    // An older copy of it in a page still going in must not land over it.
    finishPendingPages();
    insertMessage(message, false, Message());
    emit seenRequest();
}

void ChatWindow::addMessagePair(const MessagePair &pair)
{
    finishPendingPages();
    const bool hasReplied = pair.isReply() && pair.isRepliedMessageValid();
    insertMessage(pair.message(), hasReplied, hasReplied ? pair.repliedMessage() : Message());
    emit seenRequest();
}

bool ChatWindow::insertMessage(const Message &message, bool hasRepliedMessage, const Message &repliedMessage)
{
    if (message.from() != conversationId() || message.condition() == MessageCondition::Deleted)
        return false;
    if (m_data.isBot())
        removeBotStartText();
    ChatMessageContainer *container = containerForTime(message.sendTimeInGmt());
    const QString id = message.messageId();
    ChatMessageContainer *previous = m_idContainers.value(id);
    if (previous && previous != container)
        removeMessageById(id);
    holdDay(container);
    container->insertMessage(message, hasRepliedMessage, repliedMessage);
    m_idContainers.insert(id, container);
    const int type = requestType();
    if (type != MessageMajorType::ChannelChat && type != MessageMajorType::Bot)
        updateSenderOf(container, message, hasRepliedMessage, repliedMessage);
    return true;
}

void ChatWindow::updateSenderOf(ChatMessageContainer *container, const Message &message, bool hasRepliedMessage,
                                const Message &repliedMessage)
{
    // No user has an empty id: asking the core for one would only bring an empty answer.
    const QString senderId = message.userId();
    if (senderId.isEmpty())
        return;
    AvatarDownloader *sender = getUserAvatar(senderId);
    QString replyId;
    QString replyName;
    const QString repliedSenderId = hasRepliedMessage ? repliedMessage.userId() : QString();
    if (!repliedSenderId.isEmpty()) {
        const AvatarDownloader *replied = getUserAvatar(repliedSenderId);
        if (!replied->userNickName().isEmpty()) {
            replyId = repliedSenderId;
            replyName = replied->userNickName();
        }
    }
    container->updateSenderInfo(senderId, sender->userNickName(), sender->avatar(), replyId, replyName);
}

void ChatWindow::holdDay(ChatMessageContainer *container)
{
    if (!m_holdingDays || m_heldDays.contains(container))
        return;
    container->holdLayout();
    m_heldDays.append(container);
}

void ChatWindow::withDaysHeld(const std::function<void()> &change)
{
    if (m_holdingDays) {
        change();
        return;
    }
    m_holdingDays = true;
    // A day made while held would, as it shows, lay every loaded day out at once at the
    // board's old height, and the board then lays them all out again at its new one: the
    // board waits for the release too.
    m_containerLayout->setEnabled(false);
    change();
    releaseDays();
}

void ChatWindow::releaseDays()
{
    m_holdingDays = false;
    m_containerLayout->setEnabled(true);
    const QList<QPointer<ChatMessageContainer>> held = std::exchange(m_heldDays, {});
    for (const QPointer<ChatMessageContainer> &container : held) {
        if (container)
            container->releaseLayout();
    }
}

ChatMessageContainer *ChatWindow::containerForTime(qint64 sendTime)
{
    const QDate date = localDate(sendTime);
    const int key = int(kDayKeyOrigin.daysTo(date));
    if (ChatMessageContainer *known = containerForDay(key))
        return known;
    return createContainerForDay(key, date);
}

ChatMessageContainer *ChatWindow::createContainerForDay(int key, const QDate &date)
{
    auto *container = new ChatMessageContainer(this);
    container->setDate(date);
    if (m_data.isChannel())
        container->setSenderName(m_data.channelInfo().name());
    else if (m_data.isBot())
        container->setSenderName(m_data.botData().name());
    connect(container, &ChatMessageContainer::likeStatusChange, this, &ChatWindow::likeStatusChange);
    connect(container, &ChatMessageContainer::replyMessage, this, &ChatWindow::replyMessage);
    connect(container, &ChatMessageContainer::replyOutLineClicked, this, &ChatWindow::replyOutLineClicked);
    connect(container, &ChatMessageContainer::command, this, &ChatWindow::command);
    connect(container, &ChatMessageContainer::forwardMessage, this, &ChatWindow::forwardMessage);
    connect(container, &ChatMessageContainer::stickerClicked, this, &ChatWindow::stickerClicked);
    m_dayContainers.insert(key, container);
    insertContainerInLayout(container, key);
    emit dayContainerCreated(container);
    return container;
}

void ChatWindow::insertContainerInLayout(ChatMessageContainer *container, int key)
{
    // Before the next later day; after the last day, just above the bottom spacer.
    const auto later = m_dayContainers.upperBound(key);
    const int index = later != m_dayContainers.cend() ? m_containerLayout->indexOf(later.value())
                                                       : m_containerLayout->count() - 1;
    m_containerLayout->insertWidget(index, container);
    container->setFocusPolicy(Qt::NoFocus);
    // At the width the board's layout will give it: the day's first bubbles are laid out
    // at the day's width before the board places it, and a new widget's default width would
    // lay them out once at a narrow width and again at the real one.
    container->resize(m_board->contentsRect().width(), container->height());
    container->show();
}

// Paging and scrolling -------------------------------------------------------------------------

bool ChatWindow::startPageRequest(const QString &fromMessageId)
{
    // The scroll changes while a page is awaited would ask for the same page again; an
    // unanswered page is asked for again only after a while.
    if (isPageInFlight(fromMessageId))
        return false;
    m_pageInFlight.start();
    m_pageInFlightFrom = fromMessageId;
    showLoadingSign();
    return true;
}

void ChatWindow::requestMessage(int, const QString &fromMessageId)
{
    if (!startPageRequest(fromMessageId))
        return;
    const int type = requestType();
    const MessageRequest request(conversationId(), fromMessageId, kPageSize, type);
    switch (type) {
    case MessageMajorType::SimpleChat:
        emit command(CMD_ChatGetMessages, QVariant::fromValue(request));
        break;
    case MessageMajorType::GroupChat:
    case MessageMajorType::Bot:
        emit command(CMD_GetMessages, QVariant::fromValue(request));
        break;
    case MessageMajorType::ChannelChat:
        emit command(CMD_ChannelGetMessages, QVariant::fromValue(request));
        break;
    default:
        break;
    }
}

bool ChatWindow::hasScrollRange() const
{
    const QScrollBar *bar = m_scrollArea->verticalScrollBar();
    return bar->minimum() != bar->maximum();
}

void ChatWindow::initiateChatMessage()
{
    if (!hasScrollRange())
        requestMessage(kFirstPageArgument, QString());
}

void ChatWindow::clearLastFetchedMessageId()
{
    m_lastFetchedMessageId.clear();
}

bool ChatWindow::isLastFetchedMessageVisible()
{
    if (!canFetchMore())
        return false;
    if (m_lastFetchedMessageId.isEmpty())
        return true;
    return visibleMessageIds().contains(m_lastFetchedMessageId);
}

bool ChatWindow::isScrolledHigherThanLastFetchedMessage() const
{
    if (!canFetchMore())
        return false;
    if (m_lastFetchedMessageId.isEmpty())
        return true;
    const QScrollBar *bar = m_scrollArea->verticalScrollBar();
    if (bar->maximum() == 0 && bar->value() == 0)
        return true;
    const ChatMessageContainer *container = containerOf(m_lastFetchedMessageId);
    if (!container)
        return false;
    const QWidget *viewport = m_scrollArea->viewport();
    const int viewportBottom = viewport->mapToGlobal(QPoint(0, viewport->height() - 1)).y();
    return container->mapToGlobal(container->messageGeometry(m_lastFetchedMessageId).topLeft()).y() > viewportBottom;
}

bool ChatWindow::isPageInFlight(const QString &fromMessageId) const
{
    return m_pageInFlight.isValid() && m_pageInFlightFrom == fromMessageId
           && !m_pageInFlight.hasExpired(kPageRetryMs);
}

void ChatWindow::analyzeFetchingMessages()
{
    if (m_pagingGuard.isActive() || !canFetchMore() || isPageInFlight(m_lastFetchedMessageId) || isPageGoingIn())
        return;
    if (!isLastFetchedMessageVisible() && !isScrolledHigherThanLastFetchedMessage())
        return;
    requestMessage(kPageArgument, m_lastFetchedMessageId);
    m_pagingGuard.start();
}

void ChatWindow::analyzeFetchingMessagesAfterResponse(const MessageReply &reply)
{
    if (!reply.fromArchive())
        return;
    m_pageInFlight.invalidate();
    hideLoadingSign();
    // An empty page cannot move the anchor: asking again would bring it again forever.
    const QString last = reply.lastMessageId();
    if (reply.moreMessagesExist() && !last.isEmpty())
        setLastFetchedMessageId(last);
    else
        markNoMoreMessages();
    analyzeFetchingMessages();
}

void ChatWindow::rangeChanged(int, int maximum)
{
    // The view keeps its distance from the bottom both ways: a bar over the composer that
    // opens or closes, a taller window, messages in or out. A range that shrank and was
    // still measured from its old maximum would leave the next message under the composer.
    // The bar has not clamped its value to the new range yet.
    const int change = maximum - m_lastMaximum;
    if (change == 0)
        return;
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    m_lastMaximum = maximum;
    bar->setValue(bar->value() + change);
    placeDayLabels();
    // A range that changed without moving the view (at the top, or content gone) may bring
    // released bubbles into it.
    m_keepTimer.start();
}

void ChatWindow::vScrollChanged(int value)
{
    if (!updatesEnabled())
        return;
    // Before anything looks at what is in view: the bubbles coming into it are made first.
    keepBubblesNearView();
    analyzeFetchingMessages();
    placeDayLabels();
    startWidgetsVisibilityAnalysis();
    if (m_resized) {
        m_resized = false;
        return;
    }
    const int distance = m_lastMaximum - value;
    const int threshold = scale(kScrollEndThreshold);
    if (distance > threshold) {
        if (m_scrollEndButton->isHidden()) {
            showScrollEndButton();
        } else if (m_scrollEndHiding) {
            m_scrollEndHide->stop();
            m_scrollEndHiding = false;
            reshowScrollEndButton();
        }
    } else if (!m_scrollEndButton->isHidden() && !m_scrollEndHiding) {
        hideScrollEndButton();
    }
}

void ChatWindow::placeDayLabels()
{
    // Under the header as it really is, whatever the scale.
    const int globalY = mapToGlobal(QPoint(0, m_title->geometry().bottom() + 1 + scale(kDayLabelGap))).y();
    for (ChatMessageContainer *container : qAsConst(m_dayContainers))
        container->placeDateLabel(globalY);
}

void ChatWindow::createScrollEndButton()
{
    m_scrollEndButton = new QtMaterialIconButton(QLatin1String(kScrollEndIcon), m_scrollArea);
    m_scrollEndButton->setObjectName(QLatin1String(kScrollEndButtonName));
    m_scrollEndButton->setRole(QtMaterialRole::Primary);
    m_scrollEndButton->setBackgroundMode(Qt::OpaqueMode);
    m_scrollEndButton->setIconSize(QSize(scale(kScrollEndIconSize), scale(kScrollEndIconSize)));
    m_scrollEndButton->setFixedSize(scale(kScrollEndSize), scale(kScrollEndSize));
    m_scrollEndButton->installEventFilter(this);
    connect(m_scrollEndButton, &QAbstractButton::clicked, this, &ChatWindow::scrollToEnd);
    m_overlayLayout->insertWidget(1, m_scrollEndButton, 1, Qt::AlignRight);
    m_scrollEndButton->hide();
    m_scrollEndShow = new QPropertyAnimation(m_scrollEndButton, "pos", this);
    m_scrollEndShow->setDuration(kScrollEndAnimationMs);
    m_scrollEndHide = new QPropertyAnimation(m_scrollEndButton, "pos", this);
    m_scrollEndHide->setDuration(kScrollEndAnimationMs);
    connect(m_scrollEndHide, &QPropertyAnimation::finished, this, &ChatWindow::scrollEndHideFinished);
}

QPoint ChatWindow::scrollEndButtonRestPos()
{
    m_overlayLayout->activate();
    return m_scrollEndButton->geometry().topLeft();
}

void ChatWindow::showScrollEndButton()
{
    m_scrollEndButton->show();
    const QPoint rest = scrollEndButtonRestPos();
    m_scrollEndShow->setStartValue(QPoint(rest.x(), m_scrollArea->height() + m_scrollEndButton->height()));
    m_scrollEndShow->setEndValue(rest);
    m_scrollEndShow->start();
}

void ChatWindow::hideScrollEndButton()
{
    m_scrollEndHiding = true;
    const QPoint from = m_scrollEndButton->pos();
    m_scrollEndHide->setStartValue(from);
    m_scrollEndHide->setEndValue(QPoint(from.x(), m_scrollArea->height() + m_scrollEndButton->height()));
    m_scrollEndHide->start();
}

void ChatWindow::reshowScrollEndButton()
{
    const QPoint from = m_scrollEndButton->pos();
    m_scrollEndButton->hide();
    m_scrollEndButton->show();
    const QPoint rest = scrollEndButtonRestPos();
    m_scrollEndButton->move(from);
    m_scrollEndShow->setStartValue(from);
    m_scrollEndShow->setEndValue(rest);
    m_scrollEndShow->start();
}

void ChatWindow::scrollEndHideFinished()
{
    m_scrollEndHiding = false;
    m_scrollEndButton->hide();
}

void ChatWindow::scrollToEnd()
{
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    bar->setValue(m_lastMaximum - scale(kScrollEndThreshold));
    QScroller::scroller(m_scrollArea->viewport())->scrollTo(QPointF(0, m_lastMaximum), kScrollEndAnimationMs);
}

void ChatWindow::scrollMessageResized()
{
    m_resized = true;
}

void ChatWindow::scrollUp()
{
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    bar->setValue(bar->value() - scale(kKeyScrollStep));
}

void ChatWindow::scrollDown()
{
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    bar->setValue(bar->value() + scale(kKeyScrollStep));
}

void ChatWindow::replyOutLineClicked(const QString &msgID)
{
    finishPendingPages();
    ChatMessageWidget *bubble = messageWidget(msgID);
    if (!bubble)
        return;
    bubble->highlight();
    m_scrollArea->ensureWidgetVisible(bubble, kReplyJumpMargin, kReplyJumpMargin);
}

// Live updates of shown messages ---------------------------------------------------------------

ChatMessageWidget *ChatWindow::messageWidget(const QString &id) const
{
    ChatMessageContainer *container = m_idContainers.value(id);
    return container ? container->makeBubble(id) : nullptr;
}

int ChatWindow::liveBubbleCount() const
{
    int count = 0;
    for (const ChatMessageContainer *container : qAsConst(m_dayContainers))
        count += container->liveBubbleCount();
    return count;
}

void ChatWindow::keepBubblesNearView()
{
    // Days held by a page or a removal under way place their bubbles when released.
    if (m_holdingDays || m_keepingBubbles || !updatesEnabled())
        return;
    const QWidget *viewport = m_scrollArea->viewport();
    const int screen = viewport->height();
    const int top = m_board->mapFrom(viewport, QPoint(0, 0)).y();
    const int bottom = top + screen;
    const int built = screen * kBuiltScreens;
    const int kept = screen * kKeptScreens;
    // The board points at the selection and at a gesture's bubbles: those stay. A bubble the
    // analysis last saw in view has gone out of it.
    const qint64 now = m_secondsClock();
    QHash<QString, QString> views;
    const auto letGo = [this, now, &views](ChatMessageWidget *bubble) {
        if (m_board->holds(bubble))
            return false;
        if (m_currentVisible.remove(bubble))
            wentOutAnalysis({bubble}, views, now);
        m_previousVisible.remove(bubble);
        return true;
    };
    m_keepingBubbles = true;
    int grown = 0;
    for (ChatMessageContainer *container : qAsConst(m_dayContainers)) {
        const int y = container->y();
        grown += container->keepBubblesBetween(top - built - y, bottom + built - y, top - kept - y, bottom + kept - y,
                                               top - y, letGo);
    }
    if (!views.isEmpty())
        requestStoreViews(views);
    if (grown == 0) {
        m_keepingBubbles = false;
        return;
    }
    // Bubbles made again taller or shorter than they went (edited since). The range keeps the
    // distance from the bottom, which is right for those above the view; those below it
    // would push what the view shows up.
    fitBoardToContent();
    m_keepingBubbles = false;
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    bar->setValue(bar->value() - grown);
}

void ChatWindow::changeMessageState(const QString &messageId, int state)
{
    // News of a message still waiting in a page is for its bubble: it goes in first.
    finishPendingPages();
    if (ChatMessageContainer *container = m_idContainers.value(messageId))
        container->changeMessageState(messageId, state);
}

void ChatWindow::updateLikesAndViews(const LVReply &reply)
{
    if (reply.conversationId() != conversationId())
        return;
    finishPendingPages();
    const QStringList ids = reply.messageIds();
    for (const QString &id : ids) {
        if (ChatMessageContainer *container = m_idContainers.value(id))
            container->setLikesAndViews(id, reply.likes(id), reply.views(id));
    }
}

void ChatWindow::setMessageForwardInfo(const ForwardInfo &detail)
{
    if (detail.getChatId() != conversationId())
        return;
    finishPendingPages();
    if (ChatMessageContainer *container = m_idContainers.value(detail.getMessageId()))
        container->setForwardInfo(detail);
}

void ChatWindow::forgetBubble(ChatMessageWidget *bubble)
{
    // Out of the selection before it goes, so the header's count follows. A bubble that is
    // not selected keeps its look: restyling one about to go costs a style pass each.
    if (m_board->holds(bubble))
        m_board->deselectMessage(bubble);
    else if (bubble->isSelected())
        bubble->setSelected(false);
    m_previousVisible.remove(bubble);
    m_currentVisible.remove(bubble);
}

void ChatWindow::removeMessageById(const QString &id)
{
    ChatMessageContainer *container = m_idContainers.value(id);
    if (!container)
        return;
    if (ChatMessageWidget *bubble = container->messageWidget(id))
        forgetBubble(bubble);
    holdDay(container);
    container->removeMessage(id);
    if (container->isEmpty())
        removeContainer(container);
    m_idContainers.remove(id);
}

void ChatWindow::removeMessages(const QStringList &ids)
{
    // A message still waiting in a page would otherwise come back after its removal.
    finishPendingPages();
    // A day that loses every bubble goes as a whole, hidden first, so its bubbles are not
    // taken off the screen one by one.
    QHash<ChatMessageContainer *, int> leaving;
    const QSet<QString> distinct(ids.cbegin(), ids.cend());
    for (const QString &id : distinct) {
        ChatMessageContainer *container = m_idContainers.value(id);
        if (container && container->contains(id))
            ++leaving[container];
    }
    for (auto it = leaving.cbegin(); it != leaving.cend(); ++it) {
        ChatMessageContainer *container = it.key();
        if (it.value() != container->messageCount())
            continue;
        const QStringList dayIds = container->messageIds();
        for (const QString &id : dayIds)
            m_idContainers.remove(id);
        removeContainer(container);
    }
    withDaysHeld([this, &ids] {
        for (const QString &id : ids)
            removeMessageById(id);
    });
}

void ChatWindow::removeContainer(ChatMessageContainer *container)
{
    if (!container)
        return;
    const int key = m_dayContainers.key(container, std::numeric_limits<int>::min());
    if (key != std::numeric_limits<int>::min())
        m_dayContainers.remove(key);
    for (ChatMessageWidget *bubble : container->orderedBubbles())
        forgetBubble(bubble);
    // The day goes as a whole, off the screen at once and taken apart with its bubbles after
    // the next paint.
    container->hide();
    container->setUpdatesEnabled(false);
    container->disconnect();
    disconnect(container, nullptr, this, nullptr);
    container->blockSignals(true);
    m_containerLayout->removeWidget(container);
    container->deleteLater();
}

void ChatWindow::removeDeletedMessage(const Message &message)
{
    if (message.isEmpty())
        return;
    if (message.minorType() != MessageMinorType::MessageDeleted)
        return;
    // A notice of many ids is read once.
    const MessageDeletedMessage deleted(message);
    const QString chatId = deleted.managersChatId(message.from());
    if (chatId.isEmpty() || chatId != conversationId())
        return;
    removeMessages(deleted.messageIds().values());
}

void ChatWindow::removeDeletedChannelMessages(const ChannelBulkMessageRemovedMessage &removed)
{
    if (removed.isEmpty() || removed.channelId() != conversationId())
        return;
    removeMessages(removed.messageIds());
}

void ChatWindow::clearConversationHistory(const ConversationClearedMessage &cleared)
{
    finishPendingPages();
    QSet<ChatMessageContainer *> containers;
    for (ChatMessageContainer *container : qAsConst(m_idContainers))
        containers.insert(container);
    for (ChatMessageContainer *container : qAsConst(containers))
        removeMessages(container->messageIdsUpTo(cleared.clearTimestamp()));
}

void ChatWindow::resetChatWindow(bool requestAgain)
{
    m_pendingPages.clear();
    m_pageTurnTimer.stop();
    m_board->deselectAllMessage();
    m_previousVisible.clear();
    m_currentVisible.clear();
    const QMap<int, ChatMessageContainer *> containers = m_dayContainers;
    for (ChatMessageContainer *container : containers)
        removeContainer(container);
    m_dayContainers.clear();
    m_idContainers.clear();
    clearLastFetchedMessageId();
    m_pageInFlight.invalidate();
    m_lastMaximum = 0;
    if (requestAgain) {
        requestMessage(kFirstPageArgument, QString());
    } else {
        // Only the size follows the emptied board: that scroll is no reason to ask for a page.
        const QSignalBlocker quiet(m_scrollArea->verticalScrollBar());
        m_scrollArea->adjustSize();
    }
}

void ChatWindow::avatarChanged(const QString &userID, const QString &userNickName, const QPixmap &avatar)
{
    const QMap<int, ChatMessageContainer *> containers = m_dayContainers;
    for (ChatMessageContainer *container : containers)
        container->updateSenderInfo(userID, userNickName, avatar, QString(), QString());
}

// Visibility, likes and views, seen reports ----------------------------------------------------

QSet<ChatMessageWidget *> ChatWindow::visibleBubbles(bool collect)
{
    QSet<ChatMessageWidget *> result;
    ChatMessageContainer::CandidateMap candidates;
    const QList<ChatMessageContainer *> containers = m_dayContainers.values();
    const int last = containers.size() - 1;
    for (int i = 0; i <= last; ++i) {
        const int before = result.size();
        result.unite(containers.at(i)->visibleBubbles(candidates, false, collect, m_secondsClock));
        if (!collect || result.size() == before)
            continue;
        // Around the first day in view, the posts of near days are asked for too.
        const int to = qMin(last, i + 4);
        for (int j = qMax(0, i - 4); j <= to; ++j)
            result.unite(containers.at(j)->visibleBubbles(candidates, true, collect, m_secondsClock));
        i = to;
    }
    if (collect && !candidates.isEmpty())
        requestLikesViews(candidates);
    return result;
}

QStringList ChatWindow::visibleMessageIds()
{
    QStringList ids;
    const QSet<ChatMessageWidget *> bubbles = visibleBubbles(false);
    for (const ChatMessageWidget *bubble : bubbles)
        ids.append(bubble->getMessage().messageId());
    return ids;
}

void ChatWindow::requestLikesViews(const QHash<QString, QString> &candidates)
{
    emit command(CMD_GetLikesViews, QVariant::fromValue(LVRequest(conversationId(), candidates)));
}

void ChatWindow::requestStoreViews(const QHash<QString, QString> &views)
{
    emit command(CMD_StoreViews, QVariant::fromValue(LVRequest(conversationId(), views)));
}

void ChatWindow::startWidgetsVisibilityAnalysis()
{
    m_previousVisible = m_currentVisible;
    m_currentVisible = visibleBubbles(true);
    const qint64 now = m_secondsClock();
    QSet<ChatMessageWidget *> stayed = m_previousVisible;
    stayed.intersect(m_currentVisible);
    QSet<ChatMessageWidget *> wentOut = m_previousVisible;
    wentOut.subtract(m_currentVisible);
    QSet<ChatMessageWidget *> cameIn = m_currentVisible;
    cameIn.subtract(m_previousVisible);
    QHash<QString, QString> views;
    stayedInAnalysis(stayed, views, now);
    wentOutAnalysis(wentOut, views, now);
    cameInAnalysis(cameIn, now);
    if (!views.isEmpty())
        requestStoreViews(views);
    m_visibilityTimer.start(kVisibilityPeriodMs);
}

void ChatWindow::stayedInAnalysis(const QSet<ChatMessageWidget *> &stayed, QHash<QString, QString> &views, qint64 now)
{
    for (ChatMessageWidget *bubble : stayed) {
        if (now - bubble->cameInTime() <= 0
            || now - bubble->lastViewCountTime(true) < ChatMessageContainer::kLikeViewPeriodSecs)
            continue;
        const Message message = bubble->getMessage();
        QString sourceId;
        if (ChatMessageContainer::likeViewCandidate(message, &sourceId))
            views.insert(message.messageId(), sourceId);
        bubble->setLastViewCountTime(now, true);
    }
}

void ChatWindow::wentOutAnalysis(const QSet<ChatMessageWidget *> &wentOut, QHash<QString, QString> &views, qint64 now)
{
    for (ChatMessageWidget *bubble : wentOut) {
        bubble->widgetIsNotVisible();
        if (now - bubble->cameInTime() <= 0)
            continue;
        if (now - bubble->lastViewCountTime(true) >= ChatMessageContainer::kLikeViewPeriodSecs) {
            const Message message = bubble->getMessage();
            QString sourceId;
            if (ChatMessageContainer::likeViewCandidate(message, &sourceId)) {
                views.insert(message.messageId(), sourceId);
                bubble->setLastViewCountTime(now, true);
            }
        }
        bubble->setCameInTime(ChatMessageWidget::kNotInView);
    }
}

void ChatWindow::cameInAnalysis(const QSet<ChatMessageWidget *> &cameIn, qint64 now)
{
    for (ChatMessageWidget *bubble : cameIn) {
        bubble->widgetIsVisible();
        bubble->setCameInTime(now);
    }
}

void ChatWindow::finishLikeViewAnalysis()
{
    m_previousVisible.clear();
    m_currentVisible.clear();
    m_visibilityTimer.stop();
}

void ChatWindow::likeStatusChange(const QString &msgId, bool liked)
{
    emit command(CMD_LikeStatusChange, QVariant::fromValue(LikePair(conversationId(), msgId, liked)));
}

void ChatWindow::seen()
{
    if (isActiveWindow())
        markSeen(conversationId());
}

void ChatWindow::markSeen(const QString &id)
{
    // Only what the user can read is seen: not behind the app lock, nor under the list in
    // the one-panel layout.
    if (!m_idContainers.isEmpty() && isVisible())
        emit command(CMD_SendSeen, QVariant(id));
}

void ChatWindow::startDownloadsIfSettingsChanged()
{
    const QSet<ChatMessageWidget *> bubbles = visibleBubbles(false);
    for (ChatMessageWidget *bubble : bubbles)
        bubble->startDownloadIfAllowed();
}

// Selection, deletion and forwarding --------------------------------------------------------

void ChatWindow::buildSelectionMenu()
{
    m_selectionMenu = new QMenu(this);
    m_selectionMenu->setFont(Fonts::getFont(scale(kTextSize), false));
    m_deselectAction = new QAction(tr("_deselectMessageAction"), m_selectionMenu);
    m_deleteAction = new QAction(tr("_deleteSelectedMessagesAction"), m_selectionMenu);
    m_forwardAction = new QAction(tr("_forwardSelectedMessagesAction"), m_selectionMenu);
    connect(m_deselectAction, &QAction::triggered, this, &ChatWindow::deselectSelectedMessage);
    connect(m_deleteAction, &QAction::triggered, this, &ChatWindow::deleteMessageSLOTForTitle);
    connect(m_forwardAction, &QAction::triggered, this, &ChatWindow::mainTitleForwardClicked);

    connect(m_board, &MessageBoard::messageSelected, this, &ChatWindow::messageSelected);
    connect(m_title, &ChatWindowTitle::deleteClicked, this, &ChatWindow::deleteMessageSLOTForTitle);
    connect(m_title, &ChatWindowTitle::forwardClicked, this, &ChatWindow::mainTitleForwardClicked);
    // A bubble's own forward starts the forward state as the selection's does.
    connect(this, &ChatWindow::forwardMessage, this, &ChatWindow::ChoseChatRecipient);
    connect(this, &ChatWindow::dayContainerCreated, this, &ChatWindow::wireSelectionRequests);
}

void ChatWindow::wireSelectionRequests(ChatMessageContainer *container)
{
    connect(container, &ChatMessageContainer::contextMenuInitiated, this, &ChatWindow::contextMenuInitiated);
    connect(container, &ChatMessageContainer::deleteMessageSignal, this, &ChatWindow::deleteMessageSLOT);
    connect(container, &ChatMessageContainer::cancelSendSignal, this, &ChatWindow::cancelSendSlot);
}

bool ChatWindow::isGroupAdmin() const
{
    return m_data.isGroup() && isOwnerOrAdmin(m_data.groupInfo().myRole());
}

bool ChatWindow::isChannelAdmin() const
{
    return m_data.isChannel() && isOwnerOrAdmin(m_data.channelInfo().myRole());
}

bool ChatWindow::canDeleteForAll(const QList<Message> &messages) const
{
    switch (m_data.conversationType()) {
    case ConversationType::User:
    case ConversationType::Bot:
        return std::any_of(messages.cbegin(), messages.cend(), [](const Message &m) { return m.isMine(); });
    case ConversationType::Group:
        return isGroupAdmin();
    default:
        return false;
    }
}

void ChatWindow::messageSelected(int num)
{
    m_title->setSelectedCount(num);
}

void ChatWindow::clearSelection()
{
    if (!m_board->hasSelection())
        return;
    m_board->deselectAllMessage();
    m_title->setSelectedCount(0);
}

void ChatWindow::contextMenuInitiated(QContextMenuEvent *event, const Message &msg)
{
    m_contextMessage = msg;
    if (m_board->hasSelection()) {
        m_selectionMenu->clear();
        m_selectionMenu->addAction(m_deselectAction);
        if (canDeleteMessages())
            m_selectionMenu->addAction(m_deleteAction);
        m_selectionMenu->addAction(m_forwardAction);
        m_selectionMenu->exec(event->globalPos());
        return;
    }
    if (ChatMessageWidget *bubble = messageWidget(msg.messageId()))
        bubble->showContextMenu(event, canDeleteMessages());
}

void ChatWindow::deselectSelectedMessage()
{
    if (ChatMessageWidget *bubble = messageWidget(m_contextMessage.messageId()))
        m_board->deselectMessage(bubble);
}

void ChatWindow::deleteMessageSLOT(const Message &msg)
{
    QList<Message> messages;
    if (m_board->hasSelection())
        messages = m_board->selectedMessages();
    else if (msg.isValid())
        messages << msg;
    else
        return;
    const bool offerForAll = canDeleteForAll(messages);
    DeleteMessage *popup = DeleteMessage::instance();
    QObject::disconnect(deleteAnswerBinding());
    deleteAnswerBinding() = connect(popup, &DeleteMessage::deleteMsgResponse, this, &ChatWindow::deletePopupResponse);
    popup->showDeletePopup(offerForAll, QSet<Message>(messages.cbegin(), messages.cend()));
}

void ChatWindow::deleteMessageSLOTForTitle()
{
    deleteMessageSLOT(Message());
}

void ChatWindow::deletePopupResponse(const QSet<Message> &toBeDeletedMessages, DeleteMessage::DeleteResponse rsp,
                                     bool deleteInReceiver)
{
    QObject::disconnect(deleteAnswerBinding());
    if (toBeDeletedMessages.isEmpty() || rsp != DeleteMessage::Delete)
        return;
    deleteMessages(toBeDeletedMessages.values(), deleteInReceiver);
    clearSelection();
}

void ChatWindow::deleteMessages(const QList<Message> &list, bool deleteInReceiver)
{
    if (list.isEmpty())
        return;
    switch (m_data.conversationType()) {
    case ConversationType::User:
    case ConversationType::Group: {
        const bool adminForAll = isGroupAdmin();
        QStringList forMe;
        QStringList forAll;
        for (const Message &message : list) {
            if (deleteInReceiver && (message.isMine() || adminForAll))
                forAll << message.messageId();
            else
                forMe << message.messageId();
        }
        if (!forMe.isEmpty())
            sendDeletion(forMe, true);
        if (!forAll.isEmpty())
            sendDeletion(forAll, false);
        break;
    }
    case ConversationType::Channel:
        deleteMessageRequest(list);
        break;
    default:
        // A bot chat has no deletion, and nothing takes back a message waiting to go to one.
        break;
    }
}

void ChatWindow::sendDeletion(const QStringList &ids, bool onlyForMe)
{
    MessageDeletedMessage deleted;
    deleted.setConversationId(conversationId());
    deleted.setConversationType(conversationType());
    for (const QString &id : ids)
        deleted.addMessageId(id);
    deleted.setDeleteInReceiver(!onlyForMe);
    deleted.setDeleteTimestamp(ServerTime::currentMSecsSinceEpoch());
    Message message;
    message.setContent(deleted);
    // A deletion for the user alone goes to the user's own other devices.
    message.setFrom(onlyForMe ? Globals::userName() : conversationId());
    message.setControlMessageConversationType(m_data.isGroup() && !onlyForMe ? ConversationType::Group
                                                                              : ConversationType::User);
    emit command(CMD_DeleteMessage, QVariant::fromValue(message));
}

void ChatWindow::deleteMessageRequest(const QList<Message> &list)
{
    if (list.isEmpty() || !isChannelAdmin())
        return;
    ChannelBulkMessageRemovedMessage removed;
    removed.setChannelId(conversationId());
    for (const Message &message : list)
        removed.addMessageId(message.messageId());
    Message message;
    message.setContent(removed);
    emit command(CMD_DeleteChannelMessage, QVariant::fromValue(message));
}

void ChatWindow::cancelSendSlot(const Message &msg)
{
    if (!msg.isValid())
        return;
    deleteMessages({msg}, true);
    clearSelection();
}

void ChatWindow::prepareDeletePopup()
{
    DeleteMessage *popup = DeleteMessage::instance();
    switch (m_data.conversationType()) {
    case ConversationType::User:
        popup->setDeleteForName(m_title->title());
        break;
    case ConversationType::Group:
        popup->setDeleteForAll();
        break;
    default:
        popup->hideDeleteOption();
        break;
    }
}

void ChatWindow::mainTitleForwardClicked()
{
    const QList<Message> messages = m_board->sortedSelectedMessages();
    ChoseChatRecipient();
    emit forwardMessage(messages);
}

void ChatWindow::ChoseChatRecipient()
{
    if (!m_forwardOverlay) {
        m_forwardOverlay = new ForwardStateMessage(this);
        m_forwardOverlay->hide();
        connect(m_forwardOverlay, &ForwardStateMessage::exitForwardState, this, &ChatWindow::exitForwardState);
    }
    m_forwardOverlay->setGeometry(rect());
    m_forwardOverlay->show();
    m_forwardOverlay->raise();
    m_forwardOverlay->setFocus(Qt::OtherFocusReason);
}

void ChatWindow::setForwardMessages(const QList<Message> &messages)
{
    m_forwardBar.setMessages(messages);
    m_forwardBar.show();
}
