#include "chat/ChatWindow.h"

#include "appearance/LanguageManager.h"
#include "bubbles/CreatePollWidget.h"
#include "chat/BlockedNotification.h"
#include "chat/BotCustomKeyboardWidget.h"
#include "chat/ChatWindowTitle.h"
#include "chat/MessageBoard.h"
#include "composer/MessageEditingWidget.h"
#include "composer/StickerEmojiPopUp.h"
#include "kit/CustomScrollArea.h"
#include "kit/Fonts.h"
#include "kit/LoadingSign.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialRole.h"
#include "media/AvatarDownloader.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/CustomKeyClick.h"
#include "model/entity/MemberRole.h"
#include "model/entity/Members.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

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
    // The shared poll editor is made when first asked for, not with the first chat opened.
    connect(this, &ChatWindow::createPoll, this, [](const QString &channelId) {
        CreatePollWidget::instance()->start(channelId);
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

void ChatWindow::resetChatWindow(bool) {}

int ChatWindow::selectedMessageCount() const
{
    return 0;
}

void ChatWindow::deselectMessages() {}

bool ChatWindow::isForwardStateVisible() const
{
    return false;
}

void ChatWindow::setBackButtonVisible(bool visible)
{
    m_title->setBackButtonVisible(visible);
}

void ChatWindow::seen() {}

void ChatWindow::selectSidePanelWidget()
{
    emit select();
}

void ChatWindow::initiateChatMessage() {}

void ChatWindow::startWidgetsVisibilityAnalysis() {}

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

void ChatWindow::addMessageList(const MessageReply &) {}

void ChatWindow::addNewMessage(const Message &) {}

void ChatWindow::addMessagePair(const MessagePair &) {}

void ChatWindow::changeMessageState(const QString &, int) {}

void ChatWindow::updateLikesAndViews(const LVReply &) {}

void ChatWindow::setMessageForwardInfo(const ForwardInfo &) {}

void ChatWindow::removeDeletedMessage(const Message &) {}

void ChatWindow::removeDeletedChannelMessages(const ChannelBulkMessageRemovedMessage &) {}

void ChatWindow::clearConversationHistory(const ConversationClearedMessage &) {}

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

void ChatWindow::setDraftMessage(const DraftMessage &) {}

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
    // A window left before is still visible, lowered with its updates off.
    setUpdatesEnabled(true);
    if (isVisible())
        raise();
    else
        show();
    if (m_data.isGroup())
        applyGroupRemovedState(m_data.groupInfo());
    if (needRequestMessages)
        initiateChatMessage();
    else if (m_scrollArea->verticalScrollBar()->minimum() == m_scrollArea->verticalScrollBar()->maximum())
        showLoadingSign();
    startWidgetsVisibilityAnalysis();
    m_composer->focusInput();
}

void ChatWindow::hideChatWindow()
{
    setUpdatesEnabled(false);
    lower();
}

void ChatWindow::onExitForwardState() {}

bool ChatWindow::onEscapePressed()
{
    return false;
}

void ChatWindow::setLastSeenTime(const QString &number, const QDateTime &dateTime)
{
    m_title->setLastSeenTime(number, dateTime);
}

void ChatWindow::addTag(const QString &tag)
{
    m_composer->insertTag(tag);
}

void ChatWindow::keyPressed(QKeyEvent *event)
{
    m_composer->forwardKeyPress(event);
}

void ChatWindow::sendSticker(const QString &, const QString &, const QString &) {}

void ChatWindow::replyMessage(const Message &) {}

void ChatWindow::clipboardData(const QList<QUrl> &) {}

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

void ChatWindow::avatarChanged(const QString &, const QString &, const QPixmap &) {}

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
    m_composer->focusInput();
}

void ChatWindow::placeFileSender()
{
    QWidget *fileSender = m_scrollArea->findChild<QWidget *>(QLatin1String(kFileSenderName));
    if (fileSender && fileSender->isVisible())
        fileSender->setGeometry(0, 0, m_scrollArea->width(), m_scrollArea->height() - m_composer->height());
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
    placeLoadingSign();
    arrangeMessageEditingPos();
    QWidget::resizeEvent(event);
}
