#include "conversations/ChatWidget.h"

#include "bubbles/GroupNoticeText.h"
#include "bubbles/NoticeText.h"
#include "chat/ChatHistory.h"
#include "conversations/ChatWidgetRelay.h"
#include "conversations/UnreadCountWidget.h"
#include "kit/AddDotsToText.h"
#include "kit/DateConverter.h"
#include "kit/ElidedLabel.h"
#include "kit/Fonts.h"
#include "kit/IconViewer.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialRole.h"
#include "media/AvatarViewer.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/DraftMessage.h"
#include "model/control/UpdateConvPinStatusMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/LVReply.h"
#include "model/conversation/LastMessageCondition.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/UnreadCountChange.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/Contact.h"
#include "model/entity/GroupInfo.h"
#include "model/entity/Members.h"
#include "model/message/CallMessage.h"
#include "model/message/FileMessage.h"
#include "model/message/ForwardInfo.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessagePair.h"
#include "platform/HeapReturn.h"
#include "runtime/ServerClockNotice.h"
#include "runtime/ServerTime.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QFontInfo>
#include <QGestureEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTapGesture>
#include <QTouchDevice>
#include <QTouchEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <list>

const char ChatWidget::kNormal[] = "Normal";
const char ChatWidget::kSelected[] = "Selected";
const char ChatWidget::kHovered[] = "Hovered";

namespace {

const char kStyleProperty[] = "ChatWidgetStyleType";
const char kTypingContext[] = "ChatWindowTitle";
const char kTypingKey[] = "_is typing";
// The name the server gives a member whose account is gone; never shown as a sender.
const char kUnavailableAccount[] = "Unavailable Account";
const char kOfficialIcon[] = ":/Images/ic_official.png";
const char kPinIcon[] = ":/Images/ic_pin.png";

const int kEntryHeight = 60;
const int kAvatarSize = 45;
const int kLeadingMargin = 15;
const int kTextMargin = 10;
const int kTitleFontSize = 21;
const int kSmallFontSize = 20;
const int kTitleTimeSpacing = 2;
const int kBadgeMinimumWidth = 20;
const int kMarkIconSize = 15;
const int kMarkBoxSize = 21;
const int kMenuMinimumWidth = 80;
const qint64 kMinuteMs = 60 * 1000;

// The look's theme colour: the entry paints its own background.
const char *backgroundColourOf(const QString &styleType)
{
    if (styleType == QLatin1String(ChatWidget::kSelected))
        return "primary_color";
    if (styleType == QLatin1String(ChatWidget::kHovered))
        return "recycler_item_hover";
    return "recycler_view_background_color";
}

ChatWidget::ChatWindowFactory &chatWindowFactory()
{
    static ChatWidget::ChatWindowFactory factory;
    return factory;
}

int &leftWindowKeptOverride()
{
    static int milliseconds = -1;
    return milliseconds;
}

int leftWindowKeptMs()
{
    const int chosen = leftWindowKeptOverride();
    return chosen < 0 ? ChatWidget::kLeftWindowKeptMs : chosen;
}

QLabel *newLineLabel(QWidget *parent, int fontSize, const char *objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    // Names, captions and drafts are peer text: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::getFont(scale(fontSize), false));
    label->setMaximumHeight(scale(fontSize));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The kind label's key of a file message by its file type.
const char *fileKindKey(int fileType)
{
    static const struct
    {
        int type;
        const char *key;
    } kinds[] = {
        {MessageFileType::Image, QT_TRANSLATE_NOOP("ChatWidget", "_image")},
        {MessageFileType::Video, QT_TRANSLATE_NOOP("ChatWidget", "_video")},
        {MessageFileType::Gif, QT_TRANSLATE_NOOP("ChatWidget", "_gif")},
        {MessageFileType::PushToTalk, QT_TRANSLATE_NOOP("ChatWidget", "_pushToTalk")},
    };
    for (const auto &kind : kinds) {
        if (kind.type == fileType)
            return kind.key;
    }
    return QT_TRANSLATE_NOOP("ChatWidget", "_file");
}

} // namespace

void ChatWidget::setChatWindowFactory(ChatWindowFactory factory)
{
    chatWindowFactory() = std::move(factory);
}

ChatWidget::ChatWidget(QWidget *parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
    for (const QTouchDevice *device : QTouchDevice::devices()) {
        if (device->type() == QTouchDevice::TouchScreen) {
            setAttribute(Qt::WA_AcceptTouchEvents);
            grabGesture(Qt::TapGesture);
            break;
        }
    }
    LanguageManager::setLayoutDirection(this);
    setObjectName(QStringLiteral("ChatWidget"));
    setFixedHeight(scale(kEntryHeight));
    setNormal();
    setMouseTracking(true);
}

void ChatWidget::setRelay(ChatWidgetRelay *relay)
{
    m_relay = relay;
}

template <typename... Params, typename... Args>
void ChatWidget::tell(void (ChatWidget::*own)(Params...), void (ChatWidgetRelay::*relayed)(Params...), Args &&...args)
{
    (this->*own)(args...);
    if (m_relay)
        (m_relay.data()->*relayed)(std::forward<Args>(args)...);
}

QTimer *ChatWidget::rowTimer(QTimer *&timer, const char *name, void (ChatWidget::*handler)(), Qt::TimerType type)
{
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setTimerType(type);
        timer->setObjectName(QLatin1String(name));
        connect(timer, &QTimer::timeout, this, handler);
    }
    return timer;
}

ChatWidget::~ChatWidget()
{
    forgetHiddenBuilt();
    // The content panel may have taken the window as its child: it still belongs here.
    releaseChatWindow();
}

void ChatWidget::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // On top of its siblings first: painting, moving or scrolling a widget, Qt goes
        // through the siblings stacked above it, and the thousands of entries a list holds
        // out of view then lie below the few it shows.
        raise();
        // Made while still hidden, the children are laid out before they are first shown.
        forgetHiddenBuilt();
        build();
    }
    const bool hiding = !visible && !isHidden();
    QWidget::setVisible(visible);
    if (hiding && isBuilt())
        noteHiddenBuilt();
}

namespace {

// The built rows out of view, hidden longest ago first. GUI thread.
std::list<ChatWidget *> &hiddenBuiltRows()
{
    static std::list<ChatWidget *> rows;
    return rows;
}

} // namespace

void ChatWidget::noteHiddenBuilt()
{
    std::list<ChatWidget *> &rows = hiddenBuiltRows();
    if (std::find(rows.begin(), rows.end(), this) == rows.end())
        rows.push_back(this);
    while (int(rows.size()) > kBuiltRowsOutOfView) {
        ChatWidget *oldest = rows.front();
        rows.pop_front();
        oldest->unbuild();
    }
}

void ChatWidget::forgetHiddenBuilt()
{
    hiddenBuiltRows().remove(this);
}

void ChatWidget::unbuild()
{
    if (!isBuilt())
        return;
    // The layouts go first (their items point at the children); the chat window, a child
    // of the row too, stays.
    delete layout();
    // Later, not now: the row may be hidden from within one of their own events.
    const auto letGo = [](auto *&child) {
        if (child) {
            child->hide();
            child->deleteLater();
            child = nullptr;
        }
    };
    letGo(m_avatar);
    letGo(m_titleLabel);
    letGo(m_timeLabel);
    letGo(m_senderLabel);
    letGo(m_separatorLabel);
    letGo(m_kindLabel);
    letGo(m_lastMessageLabel);
    letGo(m_unreadBadge);
    letGo(m_officialMark);
    letGo(m_pinIcon);
    m_officialBox = nullptr;
    m_pinBox = nullptr;
    // The style sheet's records of the row go too: thousands of rows out of view each kept
    // them. Shown again, the row is polished anew before it is painted.
    style()->unpolish(this);
    setAttribute(Qt::WA_WState_Polished, false);
    // Shown again, the picture and the time are put in anew.
    m_avatarApplied = false;
    m_timeTextMs = -1;
    m_timeTextMinute = -1;
}

void ChatWidget::build()
{
    if (isBuilt())
        return;
    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    if (layoutDirection() == Qt::RightToLeft)
        outer->setContentsMargins(0, 0, kLeadingMargin, 0);
    else
        outer->setContentsMargins(kLeadingMargin, 0, 0, 0);

    m_avatar = new AvatarViewer(this);
    m_avatar->setAvatarSize(QSize(scale(kAvatarSize), scale(kAvatarSize)));
    m_avatar->setClickable(false);
    connect(m_avatar, &AvatarViewer::avatarDownloadFinished, this, &ChatWidget::avatarDownloadFinished);
    outer->addWidget(m_avatar);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(kTextMargin, 0, kTextMargin, 0);
    column->setAlignment(Qt::AlignVCenter);
    outer->addLayout(column);
    auto *topRow = new QHBoxLayout;
    auto *bottomRow = new QHBoxLayout;
    column->addLayout(topRow);
    column->addLayout(bottomRow);

    m_titleLabel = new ElidedLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("ChatWidgetChatName"));
    m_titleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_titleLabel->setFont(Fonts::getFont(scale(kTitleFontSize), true));
    m_titleLabel->setFixedHeight(scale(kTitleFontSize));
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_timeLabel = new QLabel(this);
    m_timeLabel->setObjectName(QStringLiteral("ChatWidgetLastActivity"));
    m_timeLabel->setTextFormat(Qt::PlainText);
    m_timeLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_timeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timeLabel->setFont(Fonts::getFont(scale(kSmallFontSize), false));
    // The time is written against today (a time, a weekday or a date): a clock that moved
    // leaves it written against the wrong day, a future weekday say. Heard while the label
    // is there: a row made again writes its time anew.
    connect(ServerClockNotice::instance(), &ServerClockNotice::moved, m_timeLabel, [this] {
        m_timeTextMinute = -1;
        if (isBuilt() && m_timeMs != 0)
            showTimeText();
    });

    m_officialBox = new QHBoxLayout;
    topRow->addLayout(m_officialBox);
    topRow->addWidget(m_titleLabel);
    topRow->addSpacing(scale(kTitleTimeSpacing));
    topRow->addWidget(m_timeLabel);

    m_lastMessageLabel = new ElidedLabel(this);
    m_lastMessageLabel->setObjectName(QStringLiteral("ChatWidgetLastMessage"));
    m_lastMessageLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_lastMessageLabel->setFont(Fonts::getFont(scale(kTitleFontSize), false));
    m_lastMessageLabel->setMaximumHeight(scale(kTitleFontSize));
    // Emoji no taller than the letters of the line: a picture of the line's height stood
    // twice as tall as the text beside it.
    m_lastMessageLabel->setEmojiSide(QFontInfo(m_lastMessageLabel->font()).pixelSize() * 5 / 4);
    m_lastMessageLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_kindLabel = newLineLabel(this, kSmallFontSize, "ChatWidgetLastMessageType");
    m_kindLabel->setContentsMargins(0, 0, 0, 0);
    m_senderLabel = newLineLabel(this, kSmallFontSize, "ChatWidgetLastMessageSender");
    m_separatorLabel = newLineLabel(this, kSmallFontSize, "ChatWidgetLastMessageSender");
    m_separatorLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_separatorLabel->setText(LanguageManager::instance()->language() == 0 ? QStringLiteral(" :")
                                                                           : QStringLiteral(": "));

    m_unreadBadge = new UnreadCountWidget(this);
    m_unreadBadge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_unreadBadge->setMinimumWidth(scale(kBadgeMinimumWidth));

    m_pinBox = new QHBoxLayout;
    bottomRow->addWidget(m_senderLabel);
    bottomRow->addWidget(m_separatorLabel);
    bottomRow->addWidget(m_kindLabel);
    bottomRow->addWidget(m_lastMessageLabel);
    bottomRow->addLayout(m_pinBox);
    bottomRow->addWidget(m_unreadBadge);

    // The children show what the row held while they were not made; the labels take their
    // look first, so that each text is laid out in the font it is shown in.
    const QString styleType = m_styleType;
    m_styleType.clear();
    setStyleType(styleType);
    applyAvatar();
    m_titleLabel->setText(m_title);
    showTimeText();
    m_timeLabel->setVisible(true);
    m_kindLabel->setText(m_kindText);
    m_kindLabel->setVisible(m_kindShown);
    m_senderLabel->setText(m_senderText);
    m_senderLabel->setVisible(m_senderShown);
    m_separatorLabel->setVisible(m_senderShown);
    m_lastMessageLabel->setText(m_lastText);
    m_lastMessageLabel->setVisible(true);
    if (m_badgeCount != 0)
        m_unreadBadge->setCount(m_badgeCount);
    m_unreadBadge->setMuted(m_muted);
    m_unreadBadge->setVisible(m_badgeShown);
    if (!m_badgeShown)
        m_unreadBadge->adjustSize();
    showOfficialMark(m_officialShown);
    updatePinIcon();
    for (QWidget *child : std::initializer_list<QWidget *>{m_avatar, m_titleLabel})
        child->setVisible(true);
    // Placed before the next paint, which would otherwise come before the posted layout.
    outer->activate();
}

QVector<QWidget *> ChatWidget::styledLabels() const
{
    return {m_titleLabel, m_timeLabel, m_lastMessageLabel, m_kindLabel, m_senderLabel, m_separatorLabel};
}

UnreadCountWidget *ChatWidget::unreadBadge()
{
    build();
    return m_unreadBadge;
}

AvatarViewer *ChatWidget::avatar()
{
    build();
    return m_avatar;
}

// Data ----------------------------------------------------------------------------------

void ChatWidget::setChatWidgetData(const ChatWidgetData &data)
{
    m_data = data;
    updateAvatar(m_data);
    updateChatWindowData(m_data);
    // The core names the personal cloud with one fixed word; the row says it in the
    // interface's language.
    setTitle(m_data.conversation().isWithOwnAccount() ? tr("_you") : m_data.title());
    setOfficialBadge(m_data);
    setMuted(m_data.conversation().mute());
    refreshLastMessageLine();
    updatePinIcon();
}

void ChatWidget::updateAvatar(const ChatWidgetData &data)
{
    QString url;
    switch (data.conversationType()) {
    case ConversationType::User:
        url = qAsConst(m_data).contactRef().avatarThumbnailURL();
        break;
    case ConversationType::Group:
        url = data.groupInfo().groupAvatarThumbnailURL();
        break;
    case ConversationType::Channel:
        url = data.channelInfo().avatarThumbnailURL();
        break;
    case ConversationType::Bot:
        url = data.botData().avatarThumbnailURL();
        break;
    default:
        break;
    }
    setAvatarUrl(url);
}

void ChatWidget::setAvatarUrl(const QString &url)
{
    // The same picture again would only be drawn again.
    if (m_avatarApplied && url == m_avatarUrl && m_avatarId == conversationId()
        && m_avatarType == conversationType())
        return;
    m_avatarUrl = url;
    m_avatarApplied = false;
    applyAvatar();
}

void ChatWidget::applyAvatar()
{
    if (!isBuilt())
        return;
    m_avatarId = conversationId();
    m_avatarType = conversationType();
    m_avatar->setUserId(m_avatarId);
    m_avatar->setConversationType(static_cast<ConversationType::Type>(m_avatarType));
    m_avatar->setAvatarUrl(m_avatarUrl);
    m_avatarApplied = true;
}

void ChatWidget::setTitle(const QString &title)
{
    m_title = title;
    if (isBuilt() && m_titleLabel->fullText() != title)
        m_titleLabel->setText(title);
}

void ChatWidget::setOfficialBadge(const ChatWidgetData &data)
{
    bool official = false;
    switch (data.conversationType()) {
    case ConversationType::Channel:
        official = data.channelInfo().isOfficial();
        break;
    case ConversationType::Bot:
        official = data.botData().isOfficial();
        break;
    case ConversationType::User:
        official = qAsConst(m_data).contactRef().profile().officialUser();
        break;
    default:
        break;
    }
    showOfficialMark(official);
}

void ChatWidget::showOfficialMark(bool show)
{
    m_officialShown = show;
    if (!isBuilt())
        return;
    if (!m_officialMark) {
        if (!show)
            return;
        m_officialMark = new QLabel(this);
        m_officialMark->setPixmap(QPixmap(QLatin1String(kOfficialIcon))
                                      .scaled(scale(QSize(kMarkIconSize, kMarkIconSize)), Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation));
        m_officialMark->setFixedSize(scale(kMarkBoxSize), scale(kMarkBoxSize));
        m_officialBox->addWidget(m_officialMark);
    }
    m_officialMark->setVisible(show);
}

void ChatWidget::updatePinIcon()
{
    const bool pinned = isPinned();
    if (!isBuilt())
        return;
    if (!m_pinIcon) {
        if (!pinned)
            return;
        m_pinIcon = new IconViewer(QLatin1String(kPinIcon), scale(QSize(kMarkIconSize, kMarkIconSize)), this);
        m_pinIcon->setFixedSize(scale(kMarkBoxSize), scale(kMarkBoxSize));
        m_pinIcon->setRole(isSelected() ? QtMaterialRole::Secondary : QtMaterialRole::Primary);
        m_pinBox->addWidget(m_pinIcon);
    }
    m_pinIcon->setVisible(pinned);
}

bool ChatWidget::isReadOnlyChannel() const
{
    if (!m_data.isChannel())
        return false;
    const int role = m_data.channelInfo().myRole();
    return role == MemberRole::Member || role == MemberRole::Visitor;
}

// The chat window ----------------------------------------------------------------------

ChatWindow *ChatWidget::chatWindow()
{
    if (!m_chatWindow)
        initChatWindow();
    return m_chatWindow;
}

void ChatWidget::initChatWindow()
{
    const ChatWindowFactory &factory = chatWindowFactory();
    m_chatWindow = factory ? factory(this) : new ChatWindow(this);
    connectChatWindow(true);
    updateChatWindowData(m_data);
}

void ChatWidget::connectChatWindow(bool connecting)
{
    if (!connecting) {
        for (const QMetaObject::Connection &connection : qAsConst(m_windowConnections))
            disconnect(connection);
        m_windowConnections.clear();
        return;
    }
    ChatWindow *window = m_chatWindow;
    m_windowConnections = {
        connect(window, &ChatWindow::select, this, &ChatWidget::select),
        connect(window, &ChatWindow::command, this,
                [this](Command command, QVariant request) {
                    tell(&ChatWidget::command, &ChatWidgetRelay::command, command, request);
                }),
        connect(window, &ChatWindow::forwardMessage, this,
                [this](QList<Message> messages) {
                    tell(&ChatWidget::forwardMessage, &ChatWidgetRelay::forwardMessage, messages);
                }),
        connect(window, &ChatWindow::exitForwardState, this,
                [this] { tell(&ChatWidget::exitForwardState, &ChatWidgetRelay::exitForwardState); }),
        connect(window, &ChatWindow::setDraftMessageSIGNAL, this, &ChatWidget::setDraftMessageSLOT),
        connect(window, &ChatWindow::removeDraftMessage, this, &ChatWidget::removeDraftMessage),
        connect(window, &ChatWindow::stickerClicked, this,
                [this](QString packageId) {
                    tell(&ChatWidget::stickerClicked, &ChatWidgetRelay::stickerClicked, packageId);
                }),
        connect(window, &ChatWindow::showContactProfile, this, &ChatWidget::showContactProfileSLOT),
        connect(window, &ChatWindow::escapePressed, this,
                [this] { tell(&ChatWidget::escapePressed, &ChatWidgetRelay::escapePressed); }),
        connect(window, &ChatWindow::left, this,
                [this] {
                    rowTimer(m_leftWindowTimer, "leftWindowTimer", &ChatWidget::releaseLeftChatWindow, Qt::CoarseTimer)
                        ->start(leftWindowKeptMs());
                }),
        connect(this, &ChatWidget::dragedUrls, window, &ChatWindow::clipboardData),
    };
}

void ChatWidget::setLeftWindowKeptMs(int milliseconds)
{
    leftWindowKeptOverride() = milliseconds;
}

void ChatWidget::releaseLeftChatWindow()
{
    // Hidden by the main window going to the tray, the shown chat is neither left nor
    // hidden itself, and stays.
    if (!m_chatWindow || !(m_chatWindow->isLeft() || m_chatWindow->isHidden()) || !m_chatWindow->mayBeRemade())
        return;
    releaseChatWindow();
    HeapReturn::giveBackFreePagesWhenQuiet();
}

void ChatWidget::releaseChatWindow()
{
    if (m_leftWindowTimer)
        m_leftWindowTimer->stop();
    if (!m_chatWindow)
        return;
    ChatWindow *window = m_chatWindow;
    connectChatWindow(false);
    window->blockSignals(true);
    window->history()->reset(false);
    m_chatWindow.clear();
    delete window;
}

void ChatWidget::updateChatWindowData(const ChatWidgetData &data)
{
    if (!m_chatWindow)
        return;
    m_chatWindow->setChatWidgetData(data);
    if (isReadOnlyChannel())
        m_chatWindow->setMuteStatus(data.conversation().mute());
}

void ChatWidget::exitChatWindowForwardState()
{
    if (m_chatWindow)
        m_chatWindow->onExitForwardState();
}

void ChatWidget::hideLoadingSign()
{
    if (m_chatWindow)
        m_chatWindow->hideLoadingSign();
}

// Look ------------------------------------------------------------------------------------

void ChatWidget::setStyleType(const QString &type)
{
    m_styleType = type;
    const QByteArray value = type.toLatin1();
    for (QWidget *label : isBuilt() ? styledLabels() : QVector<QWidget *>()) {
        label->setProperty(kStyleProperty, value);
        label->style()->unpolish(label);
        label->style()->polish(label);
        label->update();
    }
    setProperty(kStyleProperty, value);
    update();
}

void ChatWidget::setNormal()
{
    if (m_styleType != QLatin1String(kNormal))
        setStyleType(QLatin1String(kNormal));
}

void ChatWidget::setHovered()
{
    if (m_styleType == QLatin1String(kNormal))
        setStyleType(QLatin1String(kHovered));
}

void ChatWidget::clearHover()
{
    if (!isSelected())
        setNormal();
}

void ChatWidget::select()
{
    markSeen(0);
    selectWithoutSeen();
}

void ChatWidget::selectWithoutSeen()
{
    setStyleType(QLatin1String(kSelected));
    if (m_pinIcon)
        m_pinIcon->setRole(QtMaterialRole::Secondary);
}

void ChatWidget::deselect()
{
    setNormal();
    if (m_pinIcon)
        m_pinIcon->setRole(QtMaterialRole::Primary);
}

void ChatWidget::markSeen(int count)
{
    setUnreadCount(count);
    tell(&ChatWidget::command, &ChatWidgetRelay::command, CMD_SendSeen, QVariant(conversationId()));
}

void ChatWidget::setUnreadCount(int count)
{
    // Read without parting the row's record from the list's, which it shares until changed.
    if (qAsConst(m_data).conversationRef().unreadCount() != count)
        m_data.conversationRef().setUnreadCount(count);
    // A badge put away keeps its last count.
    m_badgeShown = count != 0;
    if (count != 0)
        m_badgeCount = count;
    if (!isBuilt())
        return;
    if (count != 0) {
        m_unreadBadge->show();
        m_unreadBadge->setCount(count);
    } else {
        m_unreadBadge->hide();
        m_unreadBadge->adjustSize();
    }
}

void ChatWidget::setMuted(bool muted)
{
    m_muted = muted;
    if (!isBuilt())
        return;
    m_unreadBadge->setMuted(muted);
    m_unreadBadge->update();
}

void ChatWidget::setSender(const QString &text, bool shown)
{
    m_senderText = text;
    m_senderShown = shown;
    if (!isBuilt())
        return;
    m_senderLabel->setText(text);
    m_senderLabel->setVisible(shown);
    m_separatorLabel->setVisible(shown);
}

void ChatWidget::setKindLine(const QString &text, bool shown)
{
    m_kindText = text;
    m_kindShown = shown;
    if (!isBuilt())
        return;
    m_kindLabel->setText(text);
    m_kindLabel->setVisible(shown);
}

void ChatWidget::setLastText(const QString &text)
{
    m_lastText = text;
    if (!isBuilt() || m_lastMessageLabel->fullText() == text)
        return;
    if (text.isEmpty())
        m_lastMessageLabel->clear();
    else
        m_lastMessageLabel->setText(text);
}

void ChatWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeHandler::instance()->getColor(QLatin1String(backgroundColourOf(m_styleType))));
}

// Last-message line -------------------------------------------------------------------------

void ChatWidget::refreshLastMessageLine()
{
    const Conversation &conversation = qAsConst(m_data).conversationRef();
    if (conversation.hasDraft()) {
        showDraftLine(conversation.toDraftMessage(), conversation.sortTime());
    } else {
        switch (conversation.lastMessageCondition()) {
        case LastMessageCondition::Valid:
            setLastMessage(conversation.lastMessage(), conversation.sortTime());
            break;
        case LastMessageCondition::MessageDeleted:
        case LastMessageCondition::Cleared:
            clearLastMessageLine(conversation.sortTime());
            break;
        default:
            break;
        }
    }
    setUnreadCount(conversation.unreadCount());
}

void ChatWidget::setLastActivityTime(qint64 ms)
{
    // The text is made when shown: thousands of rows out of view need none.
    m_timeMs = ms;
    if (!isBuilt())
        return;
    showTimeText();
    m_timeLabel->show();
}

void ChatWidget::showTimeText()
{
    // The text follows the time and today's date, which changes only from one minute to
    // the next: a row refreshed again within the minute keeps it, as forming it asks the
    // time zone twice.
    const qint64 minute = DateConverter::nowMSecsSinceEpoch() / kMinuteMs;
    if (m_timeTextMs == m_timeMs && m_timeTextMinute == minute)
        return;
    m_timeTextMs = m_timeMs;
    m_timeTextMinute = minute;
    m_timeLabel->setText(timeText());
}

void ChatWidget::hideSender()
{
    m_senderUserId.clear();
    setSender(QString(), false);
}

void ChatWidget::setKind(const QString &text)
{
    setKindLine(text, true);
}

void ChatWidget::showDraftLine(const DraftMessage &draft, qint64 time)
{
    setLastActivityTime(time);
    setKind(tr("_draftMessage"));
    setLastText(draft.draftMessage());
    hideSender();
}

void ChatWidget::clearLastMessageLine(qint64 time)
{
    setLastActivityTime(time);
    setKindLine(QString(), false);
    setLastText(QString());
    hideSender();
}

void ChatWidget::setLastMessage(const Message &message, qint64 time)
{
    setLastActivityTime(time);
    if (!message.isEmpty()) {
        setLastMessageContent(message);
    } else {
        setLastText(QString());
        setKindLine(QString(), false);
        hideSender();
    }
    if (message.majorType() != MessageMajorType::GroupChat) {
        hideSender();
        return;
    }
    if (message.isMine()) {
        setSender(tr("_you"), true);
        m_senderUserId = message.userId();
        return;
    }
    // The sender's name comes with the members' answer; until then the label keeps what it
    // showed only when it names this message's author: another's name never stands on a
    // text (a non-member's, whom the answer does not name, least of all).
    if (message.userId() != m_senderUserId)
        hideSender();
    Members request;
    request.setRequesterId(conversationId());
    request.insertNumber(message.userId());
    tell(&ChatWidget::command, &ChatWidgetRelay::command, CMD_GetMembersInfo, QVariant::fromValue(request));
}

void ChatWidget::setLastMessageContent(const Message &message)
{
    setKindLine(QString(), false);
    switch (message.minorType()) {
    case MessageMinorType::Sticker:
        setKind(tr("_sticker"));
        setLastText(QString());
        break;
    case MessageMinorType::File: {
        setKind(tr(fileKindKey(FileMessage(message).getFileType())));
        const QString caption = message.messageBody().simplified();
        setLastText(caption);
        break;
    }
    case MessageMinorType::Location:
        setKind(tr("_location"));
        setLastText(QString());
        break;
    case MessageMinorType::Poll:
        setKind(tr("_poll"));
        setLastText(QString());
        break;
    case MessageMinorType::Call:
        setKind(callText(CallMessage(message)));
        setLastText(QString());
        break;
    case MessageMinorType::ChannelChangeMetadata:
        setLastText(noticeText(message));
        break;
    default: {
        const QString notice = groupNoticeText(message);
        setLastText(notice.isEmpty() ? message.botText().simplified() : notice);
        break;
    }
    }
}

QString ChatWidget::callText(const CallMessage &call)
{
    if (call.isEmpty())
        return QString();
    if (call.isOutgoing())
        return call.getDuration() != 0 ? tr("_outgoingCall") : tr("_outgoingCall0");
    return call.getDuration() != 0 ? tr("_incommingCall") : tr("_missedCall");
}

void ChatWidget::lastMsgSetText(const QString &str)
{
    setKindLine(QString(), false);
    setLastText(str);
}

void ChatWidget::checkPageForNewerMessage(const MessageReply &reply)
{
    const qint64 shown = m_data.conversation().lastMessage().sendTimeInGmt();
    const QList<Message> messages = reply.messages();
    const bool newer = std::any_of(messages.cbegin(), messages.cend(),
                                   [shown](const Message &m) { return m.sendTimeInGmt() > shown; });
    if (!newer)
        return;
    emit lastMessageTimeChanged(conversationId());
    refreshLastMessageLine();
}

// Answers ------------------------------------------------------------------------------------

void ChatWidget::setPinned(bool pinned)
{
    m_data.conversationRef().setPinned(pinned);
    updatePinIcon();
}

void ChatWidget::muteStatusUpdated(const QString &conversationId, bool muted)
{
    if (conversationId != this->conversationId())
        return;
    m_data.conversationRef().setMute(muted);
    switch (conversationType()) {
    case ConversationType::Group:
        m_data.groupInfoRef().setMute(muted);
        break;
    case ConversationType::Channel:
        m_data.channelInfoRef().setMuted(muted);
        break;
    case ConversationType::User:
        m_data.contactRef().setMute(muted);
        break;
    default:
        break;
    }
    updateChatWindowData(m_data);
    setMuted(muted);
}

void ChatWidget::unreadCountChanged(const UnreadCountChange &change)
{
    if (change.type() != conversationType() || change.conversationId() != conversationId())
        return;
    setUnreadCount(change.count());
}

void ChatWidget::channelDataUpdated(const ChannelInfo &channel)
{
    if (!m_data.isChannel())
        return;
    ChatWidgetData data = m_data;
    data.setChannelInfo(channel);
    setChatWidgetData(data);
}

void ChatWidget::groupDataUpdated(const GroupInfo &group)
{
    if (m_chatWindow)
        m_chatWindow->setGroupProfile(group);
    m_data.setGroupInfo(group);
    setAvatarUrl(group.groupAvatarThumbnailURL());
    setTitle(group.groupName());
}

void ChatWidget::botDataUpdated(const BotData &bot)
{
    if (!m_data.isBot())
        return;
    ChatWidgetData data = m_data;
    data.setBotData(bot);
    setChatWidgetData(data);
}

void ChatWidget::botRemoveKeyboard(const QString &conversationId)
{
    if (!m_data.isBot() || conversationId != this->conversationId())
        return;
    BotData bot = m_data.botData();
    CustomKeyboard keyboard = bot.keyboard();
    keyboard.clear();
    bot.setKeyboard(keyboard);
    botDataUpdated(bot);
}

void ChatWidget::setSimpleChatContact(const Contact &contact)
{
    if (!m_data.isUser() || contact.memberID() != conversationId())
        return;
    ChatWidgetData data = m_data;
    data.setContact(contact);
    setChatWidgetData(data);
}

void ChatWidget::userBlocked(const Contact &contact)
{
    if (!m_data.isUser() || contact.memberID() != conversationId())
        return;
    if (m_chatWindow)
        m_chatWindow->updateContactBlockState(contact);
    m_data.contactRef().setBlocked(contact.blocked());
}

void ChatWidget::setMembersInfo(const Members &members)
{
    if (m_chatWindow)
        m_chatWindow->setMembersInfo(members);
    const Message last = m_data.conversation().lastMessage();
    if (last.majorType() != MessageMajorType::GroupChat || members.requesterId() != conversationId())
        return;
    const QMap<QString, Contact> profiles = members.profiles();
    // The core names the user with one fixed word whatever the language; the row says
    // "you" in the interface's, as it did before the profiles came.
    if (last.isMine()) {
        setSender(tr("_you"), true);
        m_senderUserId = last.userId();
        return;
    }
    const auto sender = profiles.constFind(last.userId());
    if (sender == profiles.cend())
        return;
    const QString name = sender.value().displayName().simplified();
    if (name == QLatin1String(kUnavailableAccount))
        return;
    setSender(name, true);
    m_senderUserId = last.userId();
}

void ChatWidget::messageAdded(const Message &message)
{
    if (message.from() != conversationId())
        return;
    if (m_chatWindow)
        m_chatWindow->history()->addNewMessage(message);
    refreshLastMessageLine();
}

void ChatWidget::messagePairAdded(const MessagePair &pair)
{
    if (pair.message().from() != conversationId())
        return;
    if (m_chatWindow)
        m_chatWindow->history()->addMessagePair(pair);
    refreshLastMessageLine();
}

void ChatWidget::chatMessageResponse(const MessageReply &reply)
{
    if (!m_chatWindow)
        return;
    m_chatWindow->history()->addMessageList(reply);
    checkPageForNewerMessage(reply);
}

void ChatWidget::likesViewsResult(const LVReply &reply)
{
    if (m_chatWindow)
        m_chatWindow->history()->updateLikesAndViews(reply);
}

void ChatWidget::messageStateChanged(const QString &messageId, int state)
{
    if (m_chatWindow)
        m_chatWindow->history()->changeMessageState(messageId, state);
}

void ChatWidget::setForwardInfo(const ForwardInfo &detail)
{
    if (detail.getChatId() != conversationId())
        return;
    if (m_chatWindow)
        m_chatWindow->history()->setMessageForwardInfo(detail);
}

void ChatWidget::resetChatWindow()
{
    if (m_chatWindow)
        m_chatWindow->history()->reset(true);
}

void ChatWidget::setDraftReplyMessage(const Message &message)
{
    if (message.from() != conversationId())
        return;
    if (m_chatWindow)
        m_chatWindow->replyMessage(message);
}

void ChatWidget::lastMessageDeleted(const Conversation &conversation)
{
    if (conversation.id() != conversationId())
        return;
    ChatWidgetData data = m_data;
    data.setConversation(conversation);
    setChatWidgetData(data);
    emit lastMessageTimeChanged(conversation.id());
}

void ChatWidget::deleteMessage(const Message &message)
{
    const QString chatId = message.getManagersChatIdForDeletedMessage();
    if (message.isEmpty() || chatId.isEmpty() || chatId != conversationId())
        return;
    if (m_chatWindow)
        m_chatWindow->history()->removeDeletedMessage(message);
}

void ChatWidget::deleteChannelMessage(const ChannelBulkMessageRemovedMessage &removed)
{
    if (removed.isEmpty())
        return;
    if (m_chatWindow)
        m_chatWindow->history()->removeDeletedChannelMessages(removed);
}

void ChatWidget::conversationCleared(const ConversationClearedMessage &cleared)
{
    if (cleared.conversationId() != conversationId())
        return;
    if (m_chatWindow)
        m_chatWindow->history()->clearConversationHistory(cleared);
}

void ChatWidget::changeComposingState(bool typing)
{
    if (!typing) {
        composingFinish();
        return;
    }
    // Each notice must start the full wait again, not a rounded one.
    rowTimer(m_typingTimer, "typingTimer", &ChatWidget::composingFinish, Qt::PreciseTimer)->start(kTypingTimeoutMs);
    if (m_chatWindow)
        m_chatWindow->setComposingState(1);
    if (!m_typingDots) {
        m_typingDots = new AddDotsToText(this);
        m_typingDots->setText(QCoreApplication::translate(kTypingContext, kTypingKey));
        connect(m_typingDots, &AddDotsToText::changeString, this, &ChatWidget::lastMsgSetText);
    }
    m_typingDots->start();
}

void ChatWidget::composingFinish()
{
    if (m_typingDots)
        m_typingDots->stop();
    if (m_typingTimer)
        m_typingTimer->stop();
    if (m_chatWindow)
        m_chatWindow->setComposingState(0);
    refreshLastMessageLine();
}

// Drafts --------------------------------------------------------------------------------------

bool ChatWidget::sameDraft(const DraftMessage &draft) const
{
    const DraftMessage stored = m_data.conversation().toDraftMessage();
    return stored.draftMessage() == draft.draftMessage()
        && stored.draftReplyMessageId() == draft.draftReplyMessageId();
}

void ChatWidget::setDraftMessageSLOT(const DraftMessage &dm)
{
    if (m_data.conversation().hasDraft() && sameDraft(dm))
        return;
    m_data.conversationRef().setDraft(dm);
    refreshLastMessageLine();
    emit lastMessageTimeChanged(conversationId());
    tell(&ChatWidget::command, &ChatWidgetRelay::command, CMD_DraftMessage, QVariant::fromValue(dm));
}

void ChatWidget::removeDraftMessage(bool forceStatus)
{
    Conversation &conversation = m_data.conversationRef();
    if (!conversation.hasDraft())
        return;
    conversation.clearDraft();
    refreshLastMessageLine();
    emit lastMessageTimeChanged(conversationId());
    DraftMessage removal;
    removal.setConversationId(conversationId());
    removal.setConversationType(conversationType());
    removal.setUpdateTimestamp(ServerTime::currentMSecsSinceEpoch());
    removal.setForce(forceStatus);
    tell(&ChatWidget::command, &ChatWidgetRelay::command, CMD_DraftMessage, QVariant::fromValue(removal));
}

void ChatWidget::setDraftMessage(const DraftMessage &draft)
{
    if (draft.conversationId() != conversationId())
        return;
    const Conversation &conversation = qAsConst(m_data).conversationRef();
    if (conversation.hasDraft() && draft == conversation.toDraftMessage())
        return;
    // Also after a removal (which stamps the time): a late copy of the removed draft
    // must not bring it back.
    if (draft.updateTimestamp() <= conversation.draftUpdateTime())
        return;
    m_data.conversationRef().setDraft(draft);
    if (m_chatWindow)
        m_chatWindow->setDraftMessage(draft);
    refreshLastMessageLine();
    emit lastMessageTimeChanged(conversationId());
}

// Menu, pin, profile -------------------------------------------------------------------------

void ChatWidget::prepareMenu()
{
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->setMinimumWidth(kMenuMinimumWidth);
        m_menu->setFont(Fonts::getFont(scale(kTitleFontSize), false));
        m_pinAction = new QAction(this);
        connect(m_pinAction, &QAction::triggered, this, &ChatWidget::pinUnpinTriggerd);
        const char *infoKey = nullptr;
        switch (conversationType()) {
        case ConversationType::User:
            infoKey = QT_TR_NOOP("_ViewUserInfo");
            break;
        case ConversationType::Group:
            infoKey = QT_TR_NOOP("_ViewGroupInfo");
            break;
        case ConversationType::Channel:
            infoKey = QT_TR_NOOP("_ViewChannelInfo");
            break;
        default:
            break;
        }
        if (infoKey) {
            m_viewInfoAction = new QAction(tr(infoKey), this);
            connect(m_viewInfoAction, &QAction::triggered, this, &ChatWidget::viewInfoActionTriggered);
        }
    }
    m_pinAction->setText(isPinned() ? tr("_Unpin") : tr("_PinToTop"));
    m_menu->addAction(m_pinAction);
    if (m_viewInfoAction)
        m_menu->addAction(m_viewInfoAction);
}

void ChatWidget::contextMenuEvent(QContextMenuEvent *event)
{
    prepareMenu();
    m_menu->exec(event->globalPos());
}

void ChatWidget::pinUnpinTriggerd()
{
    const bool pinned = !isPinned();
    setPinned(pinned);
    sendPinStatus(pinned);
    emit pinUnpinChatWidget(pinned, this);
}

void ChatWidget::sendPinStatus(bool pinned)
{
    UpdateConvPinStatusMessage pin;
    pin.setConversationId(conversationId());
    pin.setConversationType(conversationType());
    pin.setPinStatus(pinned);
    pin.setUpdateTimestamp(ServerTime::currentMSecsSinceEpoch());
    tell(&ChatWidget::command, &ChatWidgetRelay::command, CMD_PinConversation, QVariant::fromValue(pin));
}

void ChatWidget::viewInfoActionTriggered()
{
    clickChatWidget();
    chatWindow()->showProfile();
}

void ChatWidget::showContactProfileSLOT()
{
    tell(&ChatWidget::command, &ChatWidgetRelay::command, CMD_UserOpenProfile, QVariant(conversationId()));
}

void ChatWidget::avatarDownloadFinished(QImage image)
{
    if (m_chatWindow)
        m_chatWindow->setAvatar(image);
}

void ChatWidget::clickChatWidget()
{
    if (!m_chatWindow)
        initChatWindow();
    tell(&ChatWidget::clicked, &ChatWidgetRelay::clicked, this);
}

// Pointer, touch and drag ----------------------------------------------------------------------

bool ChatWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto *touch = static_cast<QTouchEvent *>(event);
        const QPointF point = touch->touchPoints().isEmpty() ? QPointF() : touch->touchPoints().first().pos();
        tell(&ChatWidget::onTouch, &ChatWidgetRelay::onTouch, event->type(), point);
        event->accept();
        return true;
    }
    case QEvent::Gesture: {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (QGesture *tap = gestures->gesture(Qt::TapGesture)) {
            if (tap->state() == Qt::GestureFinished)
                clickChatWidget();
        }
        event->accept();
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

void ChatWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->localPos().toPoint();
    const bool inside = at.x() >= 0 && at.x() <= width() && at.y() >= 0 && at.y() <= height();
    // A tap already clicked through its gesture; the release made from it must not again.
    if (inside && event->button() == Qt::LeftButton && event->source() != Qt::MouseEventSynthesizedBySystem)
        clickChatWidget();
}

void ChatWidget::mouseMoveEvent(QMouseEvent *event)
{
    tell(&ChatWidget::mouseEntered, &ChatWidgetRelay::mouseEntered, this);
    if (!isSelected())
        setHovered();
    QWidget::mouseMoveEvent(event);
}

void ChatWidget::wheelEvent(QWheelEvent *event)
{
    clearHover();
    event->ignore();
}

void ChatWidget::enterEvent(QEvent *event)
{
    tell(&ChatWidget::mouseEntered, &ChatWidgetRelay::mouseEntered, this);
    QWidget::enterEvent(event);
}

void ChatWidget::leaveEvent(QEvent *event)
{
    if (!isSelected())
        setNormal();
    tell(&ChatWidget::mouseLeft, &ChatWidgetRelay::mouseLeft);
    QWidget::leaveEvent(event);
}

void ChatWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (isReadOnlyChannel()) {
        event->ignore();
        clearHover();
        return;
    }
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        setHovered();
    }
}

void ChatWidget::dragMoveEvent(QDragMoveEvent *event)
{
    rowTimer(m_dragOpenTimer, "dragOpenTimer", &ChatWidget::clickChatWidget, Qt::PreciseTimer)->start(kDragOpenMs);
    QWidget::dragMoveEvent(event);
}

void ChatWidget::dragLeaveEvent(QDragLeaveEvent *event)
{
    if (m_dragOpenTimer)
        m_dragOpenTimer->stop();
    clearHover();
    QWidget::dragLeaveEvent(event);
}

void ChatWidget::dropEvent(QDropEvent *event)
{
    if (m_dragOpenTimer)
        m_dragOpenTimer->stop();
    clickChatWidget();
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        emit dragedUrls(event->mimeData()->urls());
    }
}

// What the row shows ----------------------------------------------------------------------------

QString ChatWidget::titleText() const
{
    return m_title;
}

QString ChatWidget::timeText() const
{
    return m_timeMs == 0 ? QString() : DateConverter::listDateText(QDateTime::fromSecsSinceEpoch(m_timeMs / 1000));
}

QString ChatWidget::senderText() const
{
    return m_senderText;
}

bool ChatWidget::isSenderShown() const
{
    return m_senderShown;
}

QString ChatWidget::kindText() const
{
    return m_kindText;
}

bool ChatWidget::isKindShown() const
{
    return m_kindShown;
}

QString ChatWidget::lastMessageText() const
{
    return m_lastText;
}

bool ChatWidget::isTimeShown() const
{
    return true;
}

bool ChatWidget::isPinIconShown() const
{
    return isBuilt() ? m_pinIcon && !m_pinIcon->isHidden() : isPinned();
}

bool ChatWidget::isOfficialMarkShown() const
{
    return m_officialShown;
}
