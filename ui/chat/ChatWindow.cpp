/*
 * Runs one open conversation: it puts a title, a scrolling history and a floating composer into a
 * single widget and turns what the user does there into commands emitted to the rest of the
 * program. setChatWidgetData() binds the conversation, and from then on its type (user, group,
 * channel or bot) decides which controls show, which command goes out and who may delete. Text,
 * stickers and forwarded messages leave through sendXMPPMessage(), while a file first becomes an
 * upload bubble whose signal later reaches that same slot. The reply, edit and forward bars above
 * the input hold the state that the next send uses up. The build steps lean on each other's
 * widgets, so the composer, the history and the title must be made in that order.
 */
#include "chat/ChatWindow.h"

#include "bubbles/ChatMessageWidget.h"
#include "chat/BlockedNotification.h"
#include "chat/BotCustomKeyboardWidget.h"
#include "chat/ChatHistory.h"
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
#include "kit/InterfaceFileDialog.h"
#include "kit/LanguageManager.h"
#include "kit/LoadingSign.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/UiSession.h"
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
#include "model/conversation/MessageReply.h"
#include "model/file/UploadKeys.h"
#include "model/message/ForwardInfo.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessagePair.h"
#include "model/message/MessageStickerInfo.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// Side of the square sender avatar, before getUserAvatar() passes it through scale().
const int kMemberAvatarSize = 30;
const char kMainLayoutName[] = "mainLayout";
// This name and the next two are compared in eventFilter() to tell the watched widgets apart, so
// the setter and the test must keep using the same constant.
const char kEditBarName[] = "editMessageWidget";
const char kForwardBarName[] = "ForwardWidget";
const char kFileSenderName[] = "FileSenderWidget";
// Dynamic property on the composer. eventFilter() switches its value while the send-files dialog
// is up, which lets a style sheet select on it.
const char kStateProperty[] = "state";
const char kRegularState[] = "Regular";
const char kFileSenderState[] = "FileSenderState";
// Goes out with the clear-history question and is compared in the answer, because the warning
// popup is a shared instance whose answer may belong to another question.
const char kDeleteHistoryApplicator[] = "DeleteHistory";
constexpr int kTextSize = 21;
// Unscaled, as the button has always been.
constexpr int kBottomButtonHeight = 50;
constexpr int kBarHeight = 70;
// Space kept under the last message when no composer floats there, see composerHeightOrGap().
constexpr int kHiddenComposerGap = 10;
constexpr int kLoadingSignX = 10;
constexpr int kLoadingSignY = 60;

// The one window the shared delete confirmation answers: each request binds it anew, so a
// popup dismissed in one window and asked again in another answers only the second.
QMetaObject::Connection &deleteAnswerBinding()
{
    // Starts as an empty connection. Disconnecting an empty one simply returns false, so the first
    // request needs no special case.
    static QMetaObject::Connection binding;
    return binding;
}

// The one role test behind channel posting, polls, deletion and channel drafts: a further
// privileged role added here takes effect in each of them.
bool isOwnerOrAdmin(int role)
{
    return role == MemberRole::Owner || role == MemberRole::Admin;
}

} // namespace

// buildHistory() reads the composer's height and connects its arrow keys, buildTitle() pins the
// day labels through the history, and buildSending() and buildSelectionMenu() connect to the
// history's board. Moving a step ahead of what it uses would dereference a widget that does not
// exist yet. makeHistory may be empty, and a plain ChatHistory is made then.
ChatWindow::ChatWindow(QWidget *parent, const HistoryMaker &makeHistory)
    : QWidget(parent)
{
    LanguageManager::setLayoutDirection(this);
    buildComposer();
    buildHistory(makeHistory);
    buildBottomButton();
    buildTitle();
    buildBars();
    buildSending();
    buildSelectionMenu();

    // An explicit hide keeps this window from appearing together with its parent; showChatWindow()
    // reveals it.
    hide();
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setObjectName(QLatin1String(kMainLayoutName));
    m_mainLayout->setSpacing(0);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->addWidget(m_title);
    // The composer is left out of this layout. It is a plain child that arrangeMessageEditingPos()
    // moves over the bottom edge, so the messages scroll beneath it.
    m_mainLayout->addWidget(m_history->scrollArea());
    m_mainLayout->addWidget(&m_bottomButton);
    // Added one over the other at the top: from the top they read forward, edit, reply.
    m_composer->addTopWidget(&m_replyBar);
    m_composer->addTopWidget(&m_editBar);
    m_composer->addTopWidget(&m_forwardBar);
    m_forwardBar.hide();
    // Widgets made later stack above earlier ones, and the title and history came after the
    // composer. Without the raise they would cover the floating input.
    m_composer->raise();

    m_loadingSign = new LoadingSign(this);
    m_loadingSign->hide();
    placeLoadingSign();
}

ChatWindow::~ChatWindow()
{
    // The history goes first, with its timers and its hold on the board: nothing the board's
    // bubbles do while they go may reach it.
    delete m_history;
    m_history = nullptr;
    // The bars are members and go before the window's children: nothing they do while they
    // go may reach this half-destroyed window.
    m_editBar.removeEventFilter(this);
    m_forwardBar.removeEventFilter(this);
    // The composer is a child, deleted by the QWidget base once the ChatWindow part is already
    // gone. A signal it emitted then would land in a slot of an object that is no longer a
    // ChatWindow.
    disconnect(m_composer, nullptr, this, nullptr);
}

void ChatWindow::buildComposer()
{
    m_composer = new MessageEditingWidget(this);
    // Gives the style a defined state from the start, before the send-files dialog has ever been
    // shown or hidden.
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
        // This runs each time a poll is asked for. Without the unique connection the second
        // request would connect the slot again, and one finished poll would be posted twice.
        connect(editor, &CreatePollWidget::postPoll, this, &ChatWindow::postPoll, Qt::UniqueConnection);
        editor->start(channelId);
    });
}

void ChatWindow::buildHistory(const HistoryMaker &makeHistory)
{
    m_history = makeHistory ? makeHistory(this, m_data, *this) : new ChatHistory(this, m_data, *this);
    // The board's last line stays clear of the composer floating over it.
    m_history->setBottomGap(m_composer->height());
    connect(m_history, &ChatHistory::command, this, &ChatWindow::command);
    connect(m_history, &ChatHistory::seenRequest, this, &ChatWindow::seenRequest);
    // Through the virtual, so that a kind of window with its own requests (the channel
    // preview) is asked.
    connect(m_history, &ChatHistory::pageWanted, this,
            [this](int count, const QString &fromMessageId) { requestMessage(count, fromMessageId); });
    connect(m_history, &ChatHistory::pageAnswered, this, &ChatWindow::hideLoadingSign);
    connect(m_composer, &MessageEditingWidget::upKeyPressed, m_history, &ChatHistory::scrollUp);
    connect(m_composer, &MessageEditingWidget::downKeyPressed, m_history, &ChatHistory::scrollDown);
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
    // For a removed group the button reads "_removeGroup", and a click asks whether to clear the
    // group's history.
    connect(&m_bottomButton, &QAbstractButton::clicked, this, &ChatWindow::muteClicked);
}

void ChatWindow::buildTitle()
{
    m_title = new ChatWindowTitle(this);
    m_history->pinDayLabelsUnder(m_title);
    connect(m_title, &ChatWindowTitle::clicked, this, &ChatWindow::showProfile);
    connect(m_title, &ChatWindowTitle::goBackClicked, this, &ChatWindow::goBackClicked);
    connect(m_title, &ChatWindowTitle::cancelPressed, m_history->board(), &MessageBoard::deselectAllMessage);
    connect(m_title, &ChatWindowTitle::command, this, &ChatWindow::command);
}

void ChatWindow::buildBars()
{
    m_editBar.setObjectName(QLatin1String(kEditBarName));
    m_forwardBar.setObjectName(QLatin1String(kForwardBarName));
    // The casts give the braces one element type. The three bars are of different classes, from
    // which no common initializer list could be deduced.
    for (QWidget *bar : {static_cast<QWidget *>(&m_replyBar), static_cast<QWidget *>(&m_editBar),
                         static_cast<QWidget *>(&m_forwardBar)}) {
        bar->setFixedHeight(scale(kBarHeight));
        bar->hide();
    }
    // eventFilter() watches these two for Show and Hide. The reply bar is not watched, because a
    // reply needs content of its own: with an empty input getMessage() sends none.
    m_editBar.installEventFilter(this);
    m_forwardBar.installEventFilter(this);
}

// Binding ----------------------------------------------------------------------------------

void ChatWindow::setChatWidgetData(const ChatWidgetData &data)
{
    // Stored before anything else, since conversationType(), conversationId() and the role tests
    // below all read m_data.
    m_data = data;
    m_title->setChatWidgetData(m_data);
    // The conversation's mute flag is the one that counts. It is written over the flag in the
    // contact, group or channel held in m_data, so the two agree inside this window.
    const bool muted = m_data.conversation().mute();
    switch (m_data.conversationType()) {
    case ConversationType::User:
        m_data.contactRef().setMute(muted);
        // Takes the same path as a later change of the contact, so a user who is already blocked
        // opens with the notification in place of the input row.
        updateContactBlockState(m_data.contactCopy());
        m_composer->hidePollButton();
        m_history->setDropsAccepted(true);
        break;
    case ConversationType::Group:
        m_data.groupInfoRef().setMute(muted);
        setGroupProfile(m_data.groupInfo());
        m_history->setDropsAccepted(true);
        break;
    case ConversationType::Channel: {
        m_data.channelInfoRef().setMuted(muted);
        setChannelProfile(m_data.channelInfo());
        // A channel reader gets neither the composer nor file drops; setChannelProfile() has just
        // decided the poll button by the same role.
        const bool poster = isOwnerOrAdmin(m_data.channelInfo().myRole());
        m_history->setDropsAccepted(poster);
        m_composer->setVisible(poster);
        break;
    }
    case ConversationType::Bot:
        m_history->setDropsAccepted(true);
        m_composer->hidePollButton();
        m_history->showStartText(m_data.botData().startText());
        // Comes after the composer is set up, because the bot's keyboard decides whether the input
        // row is visible at all.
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
    // The result is a MessageMajorType value: requestMessage() switches on it, and new messages
    // are created with it.
    return toRequestType(m_data.conversationType());
}

int ChatWindow::channelRole() const
{
    // Gives None for anything but a channel, so a caller can compare the role without testing the
    // conversation type first.
    return m_data.isChannel() ? m_data.channelInfo().myRole() : MemberRole::None;
}

// Decides whether a delete action is offered in the title and in the context menus. A bot chat
// falls to the default and gets none, which matches deleteMessages(), where a bot chat sends
// nothing.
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

void ChatWindow::setGroupProfile(const GroupInfo &group)
{
    m_composer->hidePollButton();
    m_title->setGroupInfo(group);
    applyGroupRemovedState(group);
}

// Swaps the composer and the bottom button, so exactly one of them is offered in a group. It runs
// at binding and again at each showing of a group, so it must stay repeatable.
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

// Accepts just this chat's own user. A contact with another id, or a call in a group, channel or
// bot chat, changes nothing.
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

// The notification is made at the first blocking and then kept. Just the input row is hidden, not
// the whole composer: the notification sits among the composer's top widgets and would vanish with
// it.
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

// The flag is cleared before the command is built, so CMD_BlockUser carries a contact that is not
// blocked, which makes it the unblock request. The notification stays up until
// updateContactBlockState() is called with the unblocked contact.
void ChatWindow::unblockUser()
{
    m_data.contactRef().setBlocked(false);
    emit command(CMD_BlockUser, QVariant::fromValue(m_data.contactCopy()));
}

void ChatWindow::hideBlockedNotification()
{
    // Done even when no notification was ever made, which is the case for a contact that has not
    // been blocked while this window existed.
    m_composer->setInputRowVisible(true);
    if (m_blockedNotification)
        m_blockedNotification->hide();
}

void ChatWindow::requestTitleLastSeen()
{
    m_title->requestLastSeenState();
}

// Appended after the title, the scroll area and the bottom button, so the widget ends up at the
// foot of the column, with no stretch of its own.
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
    return m_history->board()->selectedCount();
}

void ChatWindow::deselectMessages()
{
    clearSelection();
}

bool ChatWindow::isForwardStateVisible() const
{
    // isHidden() asks for the overlay's own flag. isVisible() would turn false as soon as the chat
    // itself is off the screen, although the forward state is still on.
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
    // With a single panel the list is covered by the chat and needs a way back; with more panels
    // it does not.
    setBackButtonVisible(mode == OnePanelMode);
}

// Bot chats show no sign. hideLoadingSign() makes the same test, so starting and stopping stay
// paired.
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
    // The sign is in no layout, so it is moved by hand to a scaled offset from the window's top
    // left corner.
    m_loadingSign->move(scale(kLoadingSignX), scale(kLoadingSignY));
}

// Hands profiles, such as those asked for with CMD_GetMembersInfo, to the downloaders
// getUserAvatar() has already made. Members without one are skipped, so a long list creates no
// objects.
void ChatWindow::setMembersInfo(const Members &members)
{
    const QMap<QString, Contact> profiles = members.profiles();
    for (auto it = profiles.cbegin(); it != profiles.cend(); ++it) {
        // value() gives null for an unknown id without inserting an entry, which operator[] on the
        // map would do.
        if (AvatarDownloader *downloader = m_avatarDownloaders.value(it.value().memberID()))
            downloader->setContact(it.value());
    }
}

// Keeps one downloader per user id, owned by this window. The first call for an id also asks for
// the member's profile, so a sender with a hundred messages costs one request and later calls
// return the stored object.
AvatarDownloader *ChatWindow::getUserAvatar(const QString &userId)
{
    if (AvatarDownloader *known = m_avatarDownloaders.value(userId))
        return known;
    auto *downloader = new AvatarDownloader(this);
    downloader->setAvatarSize(QSize(scale(kMemberAvatarSize), scale(kMemberAvatarSize)));
    downloader->setUserId(userId);
    // Stored before the command goes out: if the request is answered during the emit,
    // setMembersInfo() must already find the downloader.
    m_avatarDownloaders.insert(userId, downloader);
    connect(downloader, &AvatarDownloader::avatarChanged, m_history, &ChatHistory::updateSenderInfo);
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


// Undoes what hideChatWindow() switched off, sets up the shared delete popup, gets the history
// going and reports the messages as seen. markSeen() tests isVisible(), so it has to come after
// show().
void ChatWindow::showChatWindow(bool needRequestMessages)
{
    // A window left for another one is still visible, lowered with its updates off; one left
    // for none is hidden, and showing it again leaves it where it lay, under the background.
    m_left = false;
    setUpdatesEnabled(true);
    show();
    raise();
    if (m_data.isGroup())
        applyGroupRemovedState(m_data.groupInfo());
    // One popup serves all windows, so its wording has to be set for this conversation at each
    // showing.
    prepareDeletePopup();
    m_history->followView();
    // When the caller wants no request and the history has nothing to scroll yet, the loading sign
    // is shown instead.
    if (needRequestMessages)
        m_history->initiateChatMessage();
    else if (!m_history->hasScrollRange())
        showLoadingSign();
    m_history->startWidgetsVisibilityAnalysis();
    markSeen(conversationId());
    focusInput();
}

// Puts the chat away without hiding it: the draft is saved, painting stops and the window sinks
// below its siblings. Since it stays visible to Qt, hideEvent() does not run, and left() has to be
// emitted here.
void ChatWindow::hideChatWindow()
{
    analyzeDrafting();
    setUpdatesEnabled(false);
    lower();
    m_history->finishLikeViewAnalysis();
    m_left = true;
    emit left();
}

// Each condition stands for something that would be lost if the window were thrown away and built
// anew: typed text, an open bar or an open send-files dialog. isHidden() is used because
// isVisible() is false for every child of a window off the screen, open bars included.
bool ChatWindow::mayBeRemade() const
{
    return m_history->holdsOnlyRemakeable() && isComposerEmpty() && m_replyBar.isHidden() && m_editBar.isHidden()
        && m_forwardBar.isHidden() && (!m_filesSender || m_filesSender->isHidden());
}

// Ends both halves of the forward state, the overlay and the selection it was started from.
void ChatWindow::onExitForwardState()
{
    if (m_forwardOverlay)
        m_forwardOverlay->hide();
    m_history->board()->deselectAllMessage();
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

// A user's profile is asked for with a signal of its own; the other types go out as a command
// carrying the conversation id.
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
    // The question leads to CMD_GroupClearHistory, so it is asked in groups alone.
    if (!m_data.isGroup())
        return;
    PopUpWarning::showWarning(tr("_DeleteHistoryWarningMessage"), QLatin1String(kDeleteHistoryApplicator), true,
                              PopUpWarning::NoYesButtons);
    // The connection lasts until the first answer. Unique, so that a second click before that
    // answer does not connect the slot twice.
    connect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this, &ChatWindow::warningPopupResponse,
            Qt::UniqueConnection);
}

void ChatWindow::warningPopupResponse(PopUpWarning::response response, const QString &applicator)
{
    // Cut whatever the answer was about; otherwise later answers to other questions on the shared
    // popup would keep arriving here.
    disconnect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this, &ChatWindow::warningPopupResponse);
    if (applicator == QLatin1String(kDeleteHistoryApplicator) && response == PopUpWarning::Yes)
        emit command(CMD_GroupClearHistory, QVariant(conversationId()));
}

void ChatWindow::initKeyboard()
{
    if (!m_data.isBot())
        return;
    // The widget must exist before setKeyboard() runs, since that method fills the keys just when
    // there is a widget to fill.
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

void ChatWindow::setKeyboard(const CustomKeyboard &stored)
{
    if (!m_composer)
        return;
    // Reduced once, so that the start key test, the keys shown and the emptiness test below all
    // work on the same set.
    const CustomKeyboard keyboard = stored.offeredKeys();
    m_composer->show();
    // While a start key is offered the input row is hidden, so the bot can be started but not
    // written to. The key itself stays reachable, as the keyboard sits above that row in the
    // composer.
    m_composer->setInputRowVisible(!keyboard.hasStartBotKey());
    if (m_keyboardWidget) {
        m_keyboardWidget->setKeys(keyboard);
        m_keyboardWidget->setVisible(!keyboard.isEmpty());
    }
}

void ChatWindow::customKeyboardKeyPressed(const CustomKey &key)
{
    // Tested before the empty command check below, so a start key works even when it carries no
    // command. Another key without a command sends nothing.
    if (key.isStartBotKey()) {
        emit command(CMD_BotStart, QVariant::fromValue(m_data.botData()));
        return;
    }
    if (key.command().isEmpty())
        return;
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

// A hidden widget still reports the height it had, so asking it alone would leave a blank strip
// the size of the composer under the last message.
int ChatWindow::composerHeightOrGap() const
{
    return m_composer->isHidden() ? scale(kHiddenComposerGap) : m_composer->height();
}

// The width is set first so that updateHeight() works with the final one, and the position follows
// from the resulting height. In a window 600 high, a composer 80 high goes to y = 520 and the
// history keeps a bottom gap of 80.
void ChatWindow::arrangeMessageEditingPos()
{
    m_composer->setFixedWidth(width());
    m_composer->updateHeight();
    m_composer->move(0, height() - m_composer->height());
    m_composer->raise();
    m_history->setBottomGap(composerHeightOrGap());
    placeFileSender();
    focusInput();
}

void ChatWindow::placeFileSender()
{
    if (!m_filesSender || m_filesSender->isHidden())
        return;
    // Over the messages and the composer alike: nothing behind the dialog takes input.
    const QRect area = m_history->scrollArea()->geometry();
    // Runs from the top of the scroll area to the bottom of the window, leaving the title
    // uncovered. With the area starting at y = 60 in a window 600 high, the dialog is 540 high.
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
    if (name == QLatin1String(kFileSenderName) && (type == QEvent::Show || type == QEvent::Hide)) {
        m_composer->setProperty(kStateProperty,
                                QLatin1String(type == QEvent::Show ? kFileSenderState : kRegularState));
        // Qt does not evaluate a style sheet again when a dynamic property changes; taking the
        // style off and putting it back makes the new state show.
        m_composer->style()->unpolish(m_composer);
        m_composer->style()->polish(m_composer);
        // The dialog is modal to the chat: the composer under it takes no keys either. A
        // chat put away with the dialog open finds it as it was.
        const bool open = !m_filesSender->isHidden();
        // A Hide event also arrives when the chat itself is hidden. The dialog's own flag is then
        // still "shown", so open stays true and the composer remains disabled for the return.
        m_composer->setEnabled(!open);
        if (open)
            placeFileSender();
        // Last, because a disabled widget takes no focus: after the dialog closes, the composer
        // must be enabled again before it can get the keyboard back.
        focusInput();
    } else if ((name == QLatin1String(kForwardBarName) || name == QLatin1String(kEditBarName))
               && (type == QEvent::Show || type == QEvent::Hide)) {
        // A forward or an edit may go out with an empty input.
        m_composer->setForceSendState(type == QEvent::Show);
        // Called by hand, since showing or hiding a bar changes no text and so would bring no text
        // change of its own.
        m_composer->textChanged();
    }
    // The base returns false, so the watched widget still handles the event itself.
    return QWidget::eventFilter(watched, event);
}

void ChatWindow::keyPressEvent(QKeyEvent *event)
{
    // Accepted here so that the key does not travel on to the parent widgets as well; listeners
    // get the signal instead.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        emit escapePressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Runs when the window is really hidden, unlike the lowering in hideChatWindow(). A selection does
// not outlast that, so the board and the title's count are reset together.
void ChatWindow::hideEvent(QHideEvent *event)
{
    m_history->board()->deselectAllMessage();
    m_title->setSelectedCount(0);
    QWidget::hideEvent(event);
    emit left();
}

void ChatWindow::resizeEvent(QResizeEvent *event)
{
    // Also the first size: the composer floats at the bottom from the first showing on.
    placeFileSender();
    m_history->followView();
    if (m_forwardOverlay)
        m_forwardOverlay->setGeometry(rect());
    placeLoadingSign();
    // The window's width sets the composer's width and with it the height, so its position and the
    // history's bottom gap are worked out again at each resize.
    arrangeMessageEditingPos();
    QWidget::resizeEvent(event);
}

// Sending: text, stickers, typing notices, reply, edit, drafts, files, voice, polls --------

namespace {

const char kSelectFilesKey[] = "_selectFiles";
const char kAllFilesKey[] = "_allFilesFilter";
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
    return InterfaceFileDialog::openFiles(parent, caption, folder, filter);
}

// Shared by all chat windows and returned by reference, so setFilesChooser() replaces it for
// windows that are already open too.
ChatWindow::FilesChooser &filesChooser()
{
    static ChatWindow::FilesChooser chooser = nativeFilesChooser;
    return chooser;
}

} // namespace

void ChatWindow::setFilesChooser(const FilesChooser &chooser)
{
    // An empty chooser restores the native dialog, so the stored function can be called without a
    // check.
    filesChooser() = chooser ? chooser : FilesChooser(nativeFilesChooser);
}

QString ChatWindow::attachFilter()
{
    // "*.*" would hide every file without a dot, which is most files on Linux. The name
    // before the pattern is the interface's language, as the rest of the dialog is.
    return QCoreApplication::translate("ChatWindow", kAllFilesKey);
}

bool ChatWindow::removesPendingBubble(int errorCode)
{
    // The file server forgot the session: the bubble has nothing left to retry.
    return UploadKeys::isSessionGone(errorCode);
}

UploadCategory::Type ChatWindow::uploadCategory() const
{
    // Whatever is neither a user nor a group uploads under Channel, bot chats included.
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
    // Each keystroke restarts the timer in inputTextChanged(), so it fires once, after
    // kPausedComposingMs without input.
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
    // A drag that enters the board opens the send-files dialog, which is laid over the messages
    // and so lies under the pointer when the files are dropped.
    connect(m_history->board(), &MessageBoard::dragEnter, this, &ChatWindow::showFileSendWidget);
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

// A reply alone is worth keeping as a draft, even with no text typed.
bool ChatWindow::hasDraftContent() const
{
    return isReplyBarVisible() || !composerDraftText().isEmpty();
}

void ChatWindow::applyConversationDraft()
{
    // Passed on when there is a draft, and also when there is none but its time is newer than the
    // last local change. setDraftMessage() compares the times once more and has the final say.
    const Conversation conversation = m_data.conversation();
    if (conversation.hasDraft() || m_lastDraftTime < conversation.draftUpdateTime())
        setDraftMessage(conversation.toDraftMessage());
}

// Zero stands for now, taken from the server's clock so that local changes and stored drafts
// compare on the same scale. Any other value is kept as it is, so a draft's own stamp can be
// recorded.
void ChatWindow::touchLastDraftTime(qint64 time)
{
    m_lastDraftTime = time != 0 ? time : ServerTime::currentMSecsSinceEpoch();
}

// Text put in by the program is not typing. While the flag is down inputTextChanged() announces
// nothing, although it still records the time of the change.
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
    // The ids go into the message before closeReply(), which empties the bar. Closing it here
    // keeps the next message from becoming a reply as well.
    message.setReplyOnThreadId(conversationId());
    message.setReplyOnMessageId(m_replyBar.messageId());
    closeReply();
}

// One press of send, tried in this order: an edit that is dealt with ends it; with an empty input
// just the messages in the forward bar go out; otherwise the text goes with its reply, and then
// the forwarded messages.
void ChatWindow::getMessage()
{
    if (sendEditedText())
        return;
    // Also reached after sendEditedText() has refused an emptied edit and returned false. The
    // input is empty then, so nothing goes out unless messages wait in the forward bar.
    if (isComposerEmpty()) {
        sendForwardedMessages();
        m_composer->clearInput();
        return;
    }
    Message message(requestType(), UiSession::uiUserName(), conversationId(), composerText());
    attachReply(message);
    m_composer->clearInput();
    // The flag is true after a send and false when analyzeDrafting() finds nothing worth keeping.
    emit removeDraftMessage(true);
    sendXMPPMessage(message);
    // Messages waiting in the forward bar follow the text.
    sendForwardedMessages();
}

void ChatWindow::sendMessage()
{
    if (StickerEmojiPopUp::instance()->isVisible())
        hideEmojiWidget();
    // Outside SendMode the button is not there for text, so whatever stands in the input stays.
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
    // Follows the command, so a bubble added while the command is being handled is already there
    // to scroll to.
    m_history->jumpToBottom();
}

// The result says whether the bar was open, not how many messages went out: a source that
// prepareForward() turns down is skipped and the rest still go.
bool ChatWindow::sendForwardedMessages()
{
    if (!isForwardBarVisible())
        return false;
    for (const Message &source : m_forwardBar.messages()) {
        Message copy;
        if (copy.prepareForward(conversationId(), requestType(), source))
            sendXMPPMessage(copy);
    }
    // Waits for the end of the loop, which reads the bar's own messages.
    m_forwardBar.clearAndClose();
    return true;
}

void ChatWindow::sendSticker(const QString &packageId, const QString &stickerId, const QString &version)
{
    MessageStickerInfo sticker;
    sticker.setStickerPackageId(packageId);
    sticker.setStickerId(stickerId);
    sticker.setStickerVersion(version);
    // Tested before attachReply(), so an empty sticker leaves the reply bar open and untouched.
    if (sticker.isEmpty())
        return;
    Message message;
    message.setContent(conversationId(), requestType(), sticker);
    attachReply(message);
    sendXMPPMessage(message);
}

void ChatWindow::inputTextChanged()
{
    // Comes ahead of the returns below because drafts exist in every kind of chat, while typing
    // notices go out in private chats alone.
    touchLastDraftTime(0);
    if (!m_data.isUser() || !m_typingNotifications)
        return;
    // Emptying the input neither announces typing nor restarts the timer; one that is already
    // running goes on to end the notice.
    if (m_composer->isInputEmpty())
        return;
    // A running timer means typing has already been announced. Ten keystrokes, each following the
    // last within kPausedComposingMs, give one CMD_Composing at the first and one
    // CMD_PausedComposing after the last.
    if (!m_pausedComposingTimer.isActive())
        emit command(CMD_Composing, QVariant(conversationId()));
    m_pausedComposingTimer.start(kPausedComposingMs);
}

void ChatWindow::sendPausedComposing()
{
    emit command(CMD_PausedComposing, QVariant(conversationId()));
}

// One press closes one bar, in the order forward, edit, reply. True tells the caller that the key
// has been used; false leaves it free for something else.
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
    // Starting a reply changes the draft just as typing does, so the time of the last local change
    // must move. A reply restored from a stored draft takes the other method, which leaves that
    // time alone.
    inputTextChanged();
}

void ChatWindow::replyMessageWithoutGoingForDraft(const Message &msg)
{
    // A reply and an edit exclude each other. Closing the edit also clears the input, which holds
    // the text of the edited message rather than a new one.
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
    // Replaces whatever stood in the input. It goes through putComposerText() so that loading an
    // old text is not announced as typing.
    putComposerText(mess.messageBody());
    focusInput();
    m_composer->moveCursorToEnd();
}

// True means the press of send has been dealt with and getMessage() stops there; false lets it
// carry on with an ordinary send.
bool ChatWindow::sendEditedText()
{
    if (!isEditBarVisible())
        return false;
    // The message and its new text are both read before the input is cleared and the bar hidden,
    // as they come from those two widgets.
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
    // In private chats and groups the edit is marked with its conversation type as a control
    // message; in a channel it gets the major type of a channel message instead.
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

// An empty new text stands for no caption, the same as sending an emptied input while editing a
// file message.
void ChatWindow::removeCaption(const Message &msg)
{
    sendEditMessage(msg, QString());
}

void ChatWindow::onUpKeyPressed()
{
    // The newest own message in view, not whichever the board happens to list first; straight
    // to the edit bar, the same as the bubble's own edit action. With nothing of the user's in
    // view the key scrolls, as Up at the start of a text does.
    if (ChatMessageWidget *newest = m_history->newestOwnInView())
        editMessage(newest->getMessage());
    else
        m_history->scrollUp();
}

// Drafts -----------------------------------------------------------------------------------

void ChatWindow::setDraftMessage(const DraftMessage &draft)
{
    // A newer local change wins; equal times are taken.
    if (draft.updateTimestamp() < m_lastDraftTime)
        return;
    // Restoring a draft is not typing. An empty draft replaces the input just when it is forced,
    // so one that holds nothing but a reply leaves the typed text alone.
    m_typingNotifications = false;
    if (draft.force() || !draft.draftMessage().isEmpty())
        m_composer->setInputText(draft.draftMessage());
    m_typingNotifications = true;
    m_composer->moveCursorToEnd();
    // Must follow setInputText(): the change of text can reach inputTextChanged(), which stamps
    // the current time. If a draft of time 1000 were applied at 1500 and that stamp stayed, a
    // newer draft of time 1200 would be refused as old.
    touchLastDraftTime(draft.updateTimestamp());
    const QString replyId = draft.draftReplyMessageId();
    if (replyId.isEmpty()) {
        closeReply();
    } else if (ChatMessageWidget *bubble = m_history->messageWidget(replyId)) {
        // replyMessage() would stamp the current time over the draft's own, which has just been
        // recorded.
        replyMessageWithoutGoingForDraft(bubble->getMessage());
    } else {
        // The core answers with the replied message, which comes back as replyMessage.
        emit command(CMD_SetDraftMessage, QVariant::fromValue(draft));
    }
    QPointer<MessageEditingWidget> composer = m_composer;
    // The window as context drops the call if the window goes first, and the guarded pointer
    // covers a composer deleted in the meantime.
    QTimer::singleShot(kDraftRefreshMs, this, [composer] {
        if (composer)
            composer->updateForDraft();
    });
}

void ChatWindow::analyzeDrafting()
{
    // A channel reader has no composer, so there is no draft to save or to remove.
    if (m_data.isChannel() && !isOwnerOrAdmin(m_data.channelInfo().myRole()))
        return;
    // The input then holds the text of a message being edited. It is not saved as a draft, and a
    // draft stored earlier is left as it is.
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
    // value(0) gives an empty string when the platform names no documents folder, and the folder
    // then becomes "/".
    const QString folder = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0)
        + QLatin1Char('/');
    sendFileList(filesChooser()(this, tr(kSelectFilesKey), folder, attachFilter()));
}

// A single image or GIF opens the dialog, where a caption can be added. Several files, or one file
// of another kind, are sent at once with the one-space caption. An empty list passes through the
// loop without effect, so a chooser that returns nothing sends nothing.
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
        // A video needs its details and a thumbnail before the upload can start, so it does not
        // share the plain path of the other kinds.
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

// The dialog's file type is not used. Just the path is handed on, so images, which come through
// sendImageFile(), and other files take the same route.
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

// Expects a video that has already been probed. The dialog's signal and sendVideoFromPath() both
// end here, and the URL argument is not used.
void ChatWindow::sendVideoFile(const VideoFileInfo &vinfo, const QString &caption, const QPixmap &videoThumbNail,
                               const QUrl &)
{
    const UploadRequest request = UploadManager::instance()->uploadVideoMessage(
        vinfo, uploadCategory(), videoThumbNail.toImage(), UploadSessionType::Static);
    if (!request.isEmpty())
        addUploadMessage(request, caption);
}

// The upload needs both the details and a thumbnail, so a failure in either shows a toast and
// stops this file. In a list, sendFilesAtOnce() still goes on with the next one.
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
    // The type is passed outright, so a recording goes up as a voice message with its duration and
    // not as whatever its path would suggest.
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
        // The filter goes on after the hide and the name after that, so preparing the dialog is
        // not taken by eventFilter() for closing it.
        m_filesSender->installEventFilter(this);
        m_filesSender->setObjectName(QLatin1String(kFileSenderName));
        // Connected to sendFilesAtOnce() and not to this window's sendFileList(), which would open
        // the dialog again for a single image instead of sending it.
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
    // The dialog opens when setUrl() takes the clipboard's addresses; if it does not, nothing new
    // is shown. A dialog that is already open stays as it is.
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
    // Heard by this window's own handler in buildComposer(), which starts the shared editor with
    // this id. The id comes back in postPoll() and tells there whose poll it is.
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
    // The common stop for a request without a file type. uploadAtOnce() relies on it, as it makes
    // no check of its own.
    if (request.fileType() == MessageFileType::None)
        return;
    ChatMessageWidget *bubble = createUploadBubble(request, caption);
    if (bubble) {
        // The message is not sent here. It leaves when the bubble emits it, or uploadError() hears
        // of a failure.
        connect(bubble, &ChatMessageWidget::sendXMPPMessage, this, &ChatWindow::sendXMPPMessage);
        connect(bubble, &ChatMessageWidget::uploadError, this, &ChatWindow::uploadError);
    }
    focusInput();
}

ChatMessageWidget *ChatWindow::createUploadBubble(const UploadRequest &request, const QString &caption)
{
    Message replied;
    // attachReply() cannot serve here, because there is no message to stamp until the bubble sends
    // one. The replied message is handed to the bubble instead.
    if (!m_replyBar.isHidden()) {
        replied = m_replyBar.message();
        // Hidden, not emptied: a draft saved now still names the message answered.
        m_replyBar.hide();
    }
    return m_history->addUploadBubble(request, caption, replied);
}

void ChatWindow::uploadError(ChatMessageWidget *messageWidget, int errorCode)
{
    // Any other error leaves the bubble where it is.
    if (!messageWidget || !removesPendingBubble(errorCode))
        return;
    // The bubble never sends now; it leaves the board, the id map and an emptied day once
    // the failure it is reporting has unwound.
    messageWidget->blockSignals(true);
    messageWidget->hide();
    // The id is kept rather than the pointer, as the bubble may be gone by the time the queued
    // call runs.
    const QString id = messageWidget->getMessage().messageId();
    QMetaObject::invokeMethod(this, [this, id] { m_history->removeMessageById(id); }, Qt::QueuedConnection);
}

// History: pages, day containers, live updates of shown messages, visibility ------------------

void ChatWindow::forwardFromBoard(const QList<Message> &messages)
{
    emit forwardMessage(messages);
}

void ChatWindow::openStickerPackage(const QString &packageId)
{
    emit stickerClicked(packageId);
}

bool ChatWindow::startPageRequest(const QString &fromMessageId)
{
    // The sign comes up just for a request the history has accepted, so a refused one does not
    // leave it running with no answer to stop it.
    if (!m_history->startPageRequest(fromMessageId))
        return false;
    showLoadingSign();
    return true;
}

// The count is ignored and a page is ChatHistory::kPageSize messages. Groups and bots share one
// command, while private chats and channels each have their own.
void ChatWindow::requestMessage(int, const QString &fromMessageId)
{
    if (!startPageRequest(fromMessageId))
        return;
    const int type = requestType();
    const MessageRequest request(conversationId(), fromMessageId, ChatHistory::kPageSize, type);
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

void ChatWindow::seen()
{
    // An open chat in an inactive window does not count as read. showChatWindow() calls markSeen()
    // directly, without this test.
    if (isActiveWindow())
        markSeen(conversationId());
}

void ChatWindow::markSeen(const QString &id)
{
    // Only what the user can read is seen: not behind the app lock, nor under the list in
    // the one-panel layout.
    if (m_history->shownMessageCount() > 0 && isVisible())
        emit command(CMD_SendSeen, QVariant(id));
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

    connect(m_history->board(), &MessageBoard::messageSelected, this, &ChatWindow::messageSelected);
    connect(m_title, &ChatWindowTitle::deleteClicked, this, &ChatWindow::deleteMessageSLOTForTitle);
    connect(m_title, &ChatWindowTitle::forwardClicked, this, &ChatWindow::mainTitleForwardClicked);
    // A bubble's own forward starts the forward state as the selection's does.
    connect(this, &ChatWindow::forwardMessage, this, &ChatWindow::ChoseChatRecipient);
}

bool ChatWindow::isGroupAdmin() const
{
    return m_data.isGroup() && isOwnerOrAdmin(m_data.groupInfo().myRole());
}

bool ChatWindow::isChannelAdmin() const
{
    return m_data.isChannel() && isOwnerOrAdmin(m_data.channelInfo().myRole());
}

// Decides whether the popup offers deletion for the others too. In a private chat one own message
// among those chosen is enough, because deleteMessages() sorts them one by one later. A channel
// needs no such choice: its deletion has no form for one user alone.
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
    if (!m_history->board()->hasSelection())
        return;
    m_history->board()->deselectAllMessage();
    m_title->setSelectedCount(0);
}

void ChatWindow::contextMenuInitiated(QContextMenuEvent *event, const Message &msg)
{
    // Kept because a menu action carries no message; deselectSelectedMessage() reads it from here.
    m_contextMessage = msg;
    if (m_history->board()->hasSelection()) {
        m_selectionMenu->clear();
        m_selectionMenu->addAction(m_deselectAction);
        if (canDeleteMessages())
            m_selectionMenu->addAction(m_deleteAction);
        m_selectionMenu->addAction(m_forwardAction);
        m_selectionMenu->exec(event->globalPos());
        return;
    }
    // With nothing selected the bubble shows its own menu. A message without a bubble in the
    // history gets none.
    if (ChatMessageWidget *bubble = m_history->messageWidget(msg.messageId()))
        bubble->showContextMenu(event, canDeleteMessages());
}

void ChatWindow::deselectSelectedMessage()
{
    if (ChatMessageWidget *bubble = m_history->messageWidget(m_contextMessage.messageId()))
        m_history->board()->deselectMessage(bubble);
}

// A selection wins over the message passed in: with three selected, deleting from one of them asks
// about all three. The title passes an empty message, so without a selection its request ends
// here.
void ChatWindow::deleteMessageSLOT(const Message &msg)
{
    QList<Message> messages;
    if (m_history->board()->hasSelection())
        messages = m_history->board()->selectedMessages();
    else if (msg.isValid())
        messages << msg;
    else
        return;
    const bool offerForAll = canDeleteForAll(messages);
    DeleteMessage *popup = DeleteMessage::instance();
    // Cutting the old binding first also covers a repeated request from this same window, which
    // would otherwise get each answer twice.
    QObject::disconnect(deleteAnswerBinding());
    deleteAnswerBinding() = connect(popup, &DeleteMessage::deleteMsgResponse, this, &ChatWindow::deletePopupResponse);
    // The set drops duplicates and the order of the messages, neither of which a deletion needs.
    popup->showDeletePopup(offerForAll, QSet<Message>(messages.cbegin(), messages.cend()));
}

void ChatWindow::deleteMessageSLOTForTitle()
{
    deleteMessageSLOT(Message());
}

void ChatWindow::deletePopupResponse(const QSet<Message> &toBeDeletedMessages, DeleteMessage::DeleteResponse rsp,
                                     bool deleteInReceiver)
{
    // A request is answered once. The binding is cut before the answer is looked at, so a refusal
    // releases it as well.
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
        // Splits the list in two. If deletion for everyone was chosen for three own messages and
        // two of the other user's in a private chat, three ids go out for all and two for this
        // user alone; a group admin's five would all go out for everyone. An empty half sends no
        // request.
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
        // The receiver flag plays no part here, as a channel message is removed for the whole
        // channel.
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
    // Names the addressee, not the conversation the messages belong to. A deletion for the user
    // alone goes to the user's own account, so it is marked User even in a group, while the type
    // set on the deletion above still says Group.
    message.setControlMessageConversationType(m_data.isGroup() && !onlyForMe ? ConversationType::Group
                                                                              : ConversationType::User);
    emit command(CMD_DeleteMessage, QVariant::fromValue(message));
}

void ChatWindow::deleteMessageRequest(const QList<Message> &list)
{
    // The role is tested again because cancelSendSlot() gets here without passing through a delete
    // action that depends on it.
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
    // Taking back a message asks nothing: it goes straight to deletion with the receiver flag set,
    // past the popup.
    deleteMessages({msg}, true);
    clearSelection();
}

void ChatWindow::prepareDeletePopup()
{
    DeleteMessage *popup = DeleteMessage::instance();
    switch (m_data.conversationType()) {
    case ConversationType::User:
        // The name comes from the title, so the conversation must have been bound before the
        // window is shown.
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
    // Taken before the overlay opens and the signal goes out, since a listener may clear the
    // selection.
    const QList<Message> messages = m_history->board()->sortedSelectedMessages();
    ChoseChatRecipient();
    emit forwardMessage(messages);
}

// A forward from the selection runs this twice, directly and again through forwardMessage. The
// second run finds the overlay already made and just shows it again.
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
    // The Show event is what puts the composer into its force-send state, so messages can be
    // forwarded with an empty input; the messages are set before that.
    m_forwardBar.show();
}
