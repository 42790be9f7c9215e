#include "chat/ChatHistory.h"

#include "bubbles/ChatMessageWidget.h"
#include "chat/BoardRequests.h"
#include "chat/ChatMessageContainer.h"
#include "chat/MessageBoard.h"
#include "kit/CustomScrollArea.h"
#include "kit/Fonts.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialRole.h"
#include "media/AvatarDownloader.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/conversation/ChatWidgetData.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/LVReply.h"
#include "model/command/LVRequest.h"
#include "model/command/LikePair.h"
#include "model/message/ForwardInfo.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessagePair.h"
#include "runtime/ServerClockNotice.h"
#include "runtime/ServerTime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollBar>
#include <QScroller>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <utility>

const QString ChatHistory::kNoMoreMessages = QString(QChar(0x0001));

namespace {

const QDate kDayKeyOrigin(2014, 1, 1);
// An unanswered page may be asked for again after this long.
constexpr qint64 kPageRetryMs = 5000;
constexpr int kScrollEndThreshold = 500;
constexpr int kScrollEndAnimationMs = 250;
constexpr int kScrollEndIconSize = 20;
constexpr int kScrollEndSize = 40;
constexpr int kKeyScrollStep = 40;
// The replied message is brought this far inside the view (unscaled, as it always was).
constexpr int kReplyJumpMargin = 50;
// A view this close to the bottom is at the bottom, and follows what arrives.
constexpr int kBottomSlack = 4;
// Day labels keep this far below the header.
constexpr int kDayLabelGap = 5;
const char kScrollEndIcon[] = ":/Images/arrow_down.png";
const char kScrollEndButtonName[] = "ScrollEndButton";
const char kContainerLayoutName[] = "MessageContainerLayout";
const char kStartTextName[] = "SelectChat";
constexpr int kOverlayMargin = 15;
constexpr int kStartTextSize = 21;
constexpr int kStartTextMargin = 10;
constexpr int kStartTextMinimumWidth = 380;

// The screen a window that is not placed yet measures itself against: the primary one,
// or the first there is.
QRect defaultScreenGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().constFirst();
    return screen ? screen->geometry() : QRect();
}

// How many arrival batches are open on the GUI thread, and the windows whose new messages
// wait for the last to close.
int &batchDepth()
{
    static int depth = 0;
    return depth;
}

QList<QPointer<ChatHistory>> &batchWaiters()
{
    static QList<QPointer<ChatHistory>> waiters;
    return waiters;
}

} // namespace

ChatHistory::ChatHistory(QWidget *window, const ChatWidgetData &data, BoardRequests &requests)
    : QObject(window)
    , m_window(window)
    , m_data(data)
    , m_requests(requests)
{
    buildBoard();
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
        if (isViewUpdating())
            analyzeFetchingMessages();
    });
    m_pageTurnTimer.setSingleShot(true);
    m_pageTurnTimer.setInterval(0);
    connect(&m_pageTurnTimer, &QTimer::timeout, this, [this] { insertPendingTurn(false); });
    m_keepTimer.setSingleShot(true);
    m_keepTimer.setInterval(0);
    connect(&m_keepTimer, &QTimer::timeout, this, &ChatHistory::keepBubblesNearView);
    m_visibilityTimer.setSingleShot(true);
    connect(&m_visibilityTimer, &QTimer::timeout, this, &ChatHistory::startWidgetsVisibilityAnalysis);
    // A day's label is written against today (the year shown or not): a clock that moved
    // leaves it written against the wrong day.
    connect(ServerClockNotice::instance(), &ServerClockNotice::moved, this, &ChatHistory::redrawDayLabels);
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &ChatHistory::rangeChanged);
    connect(bar, &QScrollBar::valueChanged, this, &ChatHistory::vScrollChanged);
    connect(m_scrollArea, &CustomScrollArea::resized, this, &ChatHistory::scrollMessageResized);
    createScrollEndButton();
}

void ChatHistory::buildBoard()
{
    m_scrollArea = new CustomScrollArea(m_window, true);
    m_board = new MessageBoard(m_scrollArea);
    m_containerLayout = new QVBoxLayout;
    m_containerLayout->setObjectName(QLatin1String(kContainerLayoutName));
    m_containerLayout->setSpacing(0);
    m_containerLayout->setContentsMargins(0, 0, 0, 0);
    m_containerLayout->setAlignment(Qt::AlignBottom);
    m_bottomSpacer = new QSpacerItem(1, 1, QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_containerLayout->addItem(m_bottomSpacer);
    m_board->setLayout(m_containerLayout);
    m_scrollArea->setWidget(m_board);

    // Over the board, above what floats over its bottom: room for the scroll-end button.
    m_overlayLayout = new QVBoxLayout;
    m_overlayLayout->setContentsMargins(scale(kOverlayMargin), scale(kOverlayMargin), scale(kOverlayMargin),
                                        scale(kOverlayMargin));
    m_overlayLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding));
    m_overlaySpacer = new QSpacerItem(1, 1, QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_overlayLayout->addItem(m_overlaySpacer);
    m_scrollArea->insertOverlayLayout(m_overlayLayout);
}

void ChatHistory::pinDayLabelsUnder(const QWidget *header)
{
    m_header = header;
}

void ChatHistory::setBottomGap(int gap)
{
    m_bottomSpacer->changeSize(1, gap, QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_overlaySpacer->changeSize(1, gap, QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_containerLayout->invalidate();
    m_overlayLayout->invalidate();
}

void ChatHistory::setDropsAccepted(bool accepted)
{
    m_board->setAcceptDrops(accepted);
}

void ChatHistory::showStartText(const QString &text)
{
    if (m_startText)
        return;
    m_startText = new QLabel(m_board);
    m_startText->setObjectName(QLatin1String(kStartTextName));
    // The bot's own words, shown as they are.
    m_startText->setTextFormat(Qt::PlainText);
    m_startText->setWordWrap(true);
    m_startText->setFont(Fonts::getFont(scale(kStartTextSize), false));
    m_startText->setMargin(scale(kStartTextMargin));
    m_startText->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_startText->setFixedWidth(qMax(defaultScreenGeometry().width() / 4, scale(kStartTextMinimumWidth)));
    m_startText->setText(text);
    m_containerLayout->insertWidget(m_containerLayout->count() - 1, m_startText, 1, Qt::AlignCenter);
}

void ChatHistory::removeStartText()
{
    if (!m_startText)
        return;
    m_containerLayout->removeWidget(m_startText);
    m_startText->hide();
}

void ChatHistory::jumpToBottom()
{
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void ChatHistory::redrawDayLabels()
{
    for (ChatMessageContainer *container : qAsConst(m_dayContainers))
        container->setDate(container->date());
}

ChatHistory::~ChatHistory()
{
    batchWaiters().removeAll(this);
}

// The arrival batch ---------------------------------------------------------------------------

ChatHistory::ArrivalBatch::ArrivalBatch()
{
    ++batchDepth();
}

ChatHistory::ArrivalBatch::~ArrivalBatch()
{
    if (--batchDepth() > 0)
        return;
    // A window's arrivals may make another's wait (a reset answered at once): each goes in
    // until none waits.
    while (!batchWaiters().isEmpty()) {
        const QPointer<ChatHistory> waiting = batchWaiters().takeFirst();
        if (waiting)
            waiting->finishArrivals();
    }
}

void ChatHistory::arrive(const Arrival &arrival)
{
    if (batchDepth() == 0) {
        insertArrivals({arrival});
        return;
    }
    if (m_arrivals.isEmpty())
        batchWaiters().append(this);
    m_arrivals.append(arrival);
}

void ChatHistory::finishArrivals()
{
    if (m_arrivals.isEmpty())
        return;
    batchWaiters().removeAll(this);
    insertArrivals(std::exchange(m_arrivals, {}));
}

void ChatHistory::insertArrivals(const QList<Arrival> &arrivals)
{
    // An older copy of one in a page still going in must not land over it.
    finishPendingPages();
    // The last copy of an id wins, in the place its first came in.
    QHash<QString, int> placeOf;
    QList<Arrival> ordered;
    for (const Arrival &arrival : arrivals) {
        const Message &message = arrival.message;
        if (message.from() != conversationId() || message.condition() == MessageCondition::Deleted)
            continue;
        const auto known = placeOf.constFind(message.messageId());
        if (known != placeOf.cend()) {
            ordered[known.value()] = arrival;
        } else {
            placeOf.insert(message.messageId(), ordered.size());
            ordered.append(arrival);
        }
    }
    if (ordered.isEmpty())
        return;
    QList<Arrival> fresh;
    for (const Arrival &arrival : qAsConst(ordered)) {
        if (isMessageShown(arrival.message.messageId()) || ordered.size() == 1)
            insertMessage(arrival.message, arrival.hasReplied, arrival.replied);
        else
            fresh.append(arrival);
    }
    if (!fresh.isEmpty())
        insertTogether(fresh);
    emit seenRequest();
}

void ChatHistory::insertTogether(QList<Arrival> fresh)
{
    const bool trimmed = trimForArrivals(fresh);
    withDaysHeld([this, &fresh] {
        for (const Arrival &arrival : qAsConst(fresh))
            insertAs(arrival.message, arrival.hasReplied, arrival.replied, false, false);
    });
    // The senders' names and avatars once a day, not once a message: each goes to every
    // bubble of the day.
    const int type = requestType();
    if (type != MessageMajorType::ChannelChat && type != MessageMajorType::Bot) {
        QSet<QPair<ChatMessageContainer *, QString>> told;
        for (const Arrival &arrival : qAsConst(fresh)) {
            ChatMessageContainer *container = containerOf(arrival.message.messageId());
            const QString senders = arrival.message.userId() + QLatin1Char(' ') + arrival.replied.userId();
            if (container && !told.contains({container, senders})) {
                told.insert({container, senders});
                updateSenderOf(container, arrival.message, arrival.hasReplied, arrival.replied);
            }
        }
    }
    if (trimmed && !m_dayContainers.isEmpty())
        setLastFetchedMessageId(m_dayContainers.first()->orderedMessageIds().value(0));
    fitBoardToContent();
    // The view has followed them to the bottom or stayed where it was; only the bubbles
    // near it are made.
    keepBubblesNearView();
}

bool ChatHistory::trimForArrivals(QList<Arrival> &fresh)
{
    if (!m_anchor.atBottom || shownMessageCount() + fresh.size() <= kMaxShownAtBottom)
        return false;
    if (fresh.size() > kKeptAtBottom) {
        std::stable_sort(fresh.begin(), fresh.end(), [](const Arrival &a, const Arrival &b) {
            return a.message.sendTimeInGmt() < b.message.sendTimeInGmt();
        });
        fresh.erase(fresh.begin(), fresh.end() - kKeptAtBottom);
    }
    int leaving = shownMessageCount() + fresh.size() - kKeptAtBottom;
    QStringList oldest;
    for (const ChatMessageContainer *container : qAsConst(m_dayContainers)) {
        const QStringList ids = container->orderedMessageIds();
        for (int i = 0; i < ids.size() && leaving > 0; ++i, --leaving)
            oldest.append(ids.at(i));
        if (leaving == 0)
            break;
    }
    removeMessages(oldest);
    // Older pages asked for or going in would come in above a hole.
    m_pendingPages.erase(std::remove_if(m_pendingPages.begin(), m_pendingPages.end(),
                                        [](const PendingPage &page) { return !page.reply.fromMessageId().isEmpty(); }),
                         m_pendingPages.end());
    m_pageInFlight.invalidate();
    m_trimmed = true;
    emit pageAnswered();
    return true;
}

int ChatHistory::requestType() const
{
    return toRequestType(m_data.conversationType());
}

QString ChatHistory::conversationId() const
{
    return m_data.conversationId();
}

// Scroll changes of a window out of sight, whose updates are off, are no reason to act.
bool ChatHistory::isViewUpdating() const
{
    return m_window->updatesEnabled();
}

void ChatHistory::setSecondsClock(std::function<qint64()> clock)
{
    if (clock)
        m_secondsClock = std::move(clock);
    else
        m_secondsClock = [] { return QDateTime::currentSecsSinceEpoch(); };
}

// Insertion ------------------------------------------------------------------------------------

QDate ChatHistory::localDate(qint64 sendTime)
{
    return QDateTime::fromMSecsSinceEpoch(sendTime, Qt::LocalTime).date();
}

int ChatHistory::dayKey(qint64 sendTime)
{
    return int(kDayKeyOrigin.daysTo(localDate(sendTime)));
}

void ChatHistory::addMessageList(const MessageReply &reply)
{
    addMessageListResponse(reply);
}

void ChatHistory::addMessageListResponse(const MessageReply &reply)
{
    addMessages(reply);
}

void ChatHistory::addMessages(const MessageReply &reply)
{
    finishArrivals();
    // Once the view dropped its oldest messages for new ones, a page asked for from an
    // anchor it no longer has would go in above a hole.
    if (m_trimmed && !reply.fromMessageId().isEmpty() && reply.fromMessageId() != m_lastFetchedMessageId)
        return;
    bool news = !reply.fromMessageId().isEmpty();
    const QList<Message> messages = reply.messages();
    for (int i = 0; !news && i < messages.size(); ++i)
        news = !isMessageShown(messages.at(i).messageId());
    // Behind a page still going in, so the pages keep their order.
    m_pendingPages.append({reply, 0, ++m_pageSerial, news});
    if (m_pendingPages.size() == 1)
        insertPendingTurn(false);
}

void ChatHistory::finishPendingPages()
{
    // Called again from inside a turn (an answer handled at once), the turn goes on itself.
    while (!m_pendingPages.isEmpty() && !m_insertingTurn)
        insertPendingTurn(true);
}

void ChatHistory::insertPendingTurn(bool all)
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
    const bool news = m_pendingPages.takeFirst().news;
    analyzeFetchingMessagesAfterResponse(reply, news);
    emit seenRequest();
    if (!m_pendingPages.isEmpty())
        m_pageTurnTimer.start();
}

void ChatHistory::insertPageMessage(const MessageReply &reply, const QList<Message> &messages, int index)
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
    insertAs(message, hasReplied, hasReplied ? replied : Message(), true, true);
}

void ChatHistory::fitBoardToContent()
{
    // Sized by the scroll area as it would size it later, and only then laid out, so every day
    // is placed once at its final size. Sized at its own hint first (adjustSize), the board
    // took the hint's width, and the area then gave it back the viewport's: every loaded
    // bubble was laid out twice at every page.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scrollArea, &request);
    m_containerLayout->activate();
}

void ChatHistory::addNewMessage(const Message &message)
{
    arrive({message, false, Message()});
}

void ChatHistory::addMessagePair(const MessagePair &pair)
{
    const bool hasReplied = pair.isReply() && pair.isRepliedMessageValid();
    arrive({pair.message(), hasReplied, hasReplied ? pair.repliedMessage() : Message()});
}

bool ChatHistory::insertMessage(const Message &message, bool hasRepliedMessage, const Message &repliedMessage,
                                bool fromPage)
{
    finishArrivals();
    return insertAs(message, hasRepliedMessage, repliedMessage, fromPage, true);
}

bool ChatHistory::insertAs(const Message &message, bool hasRepliedMessage, const Message &repliedMessage,
                           bool fromPage, bool build)
{
    if (message.from() != conversationId() || message.condition() == MessageCondition::Deleted)
        return false;
    removeStartText();
    ChatMessageContainer *container = containerForTime(message.sendTimeInGmt());
    const QString id = message.messageId();
    ChatMessageContainer *previous = m_idContainers.value(id);
    if (previous && previous != container)
        removeMessageById(id);
    bool hasQuoted = hasRepliedMessage;
    const Message quoted = hasRepliedMessage ? repliedMessage : quotedBy(message, &hasQuoted);
    holdDay(container);
    container->insertMessage(message, hasQuoted, quoted,
                             fromPage ? ChatMessageContainer::Arrival::Older : ChatMessageContainer::Arrival::Newer,
                             build);
    m_idContainers.insert(id, container);
    const int type = requestType();
    // Arrivals that go in together are told their senders once a day.
    if (build && type != MessageMajorType::ChannelChat && type != MessageMajorType::Bot)
        updateSenderOf(container, message, hasQuoted, quoted);
    fillQuotesOf(message);
    return true;
}

Message ChatHistory::quotedBy(const Message &reply, bool *hasQuoted)
{
    *hasQuoted = reply.isReply();
    if (!*hasQuoted)
        return Message();
    const QString quotedId = reply.replyOnMessageId();
    Message quoted;
    const ChatMessageContainer *holder = m_idContainers.value(quotedId);
    if (holder && holder->shownMessage(quotedId, &quoted))
        return quoted;
    // Not held yet (an older page may bring it): the quote stands with a neutral line until
    // the message comes.
    m_awaitedQuotes.insert(quotedId, reply.messageId());
    quoted.setMessageId(quotedId);
    return quoted;
}

void ChatHistory::fillQuotesOf(const Message &quoted)
{
    const QStringList replies = m_awaitedQuotes.values(quoted.messageId());
    if (replies.isEmpty())
        return;
    m_awaitedQuotes.remove(quoted.messageId());
    const int type = requestType();
    for (const QString &replyId : replies) {
        ChatMessageContainer *container = m_idContainers.value(replyId);
        Message reply;
        if (!container || !container->shownMessage(replyId, &reply))
            continue;
        container->setQuotedMessage(replyId, quoted);
        if (type != MessageMajorType::ChannelChat && type != MessageMajorType::Bot)
            updateSenderOf(container, reply, true, quoted);
    }
}

void ChatHistory::updateSenderOf(ChatMessageContainer *container, const Message &message, bool hasRepliedMessage,
                                const Message &repliedMessage)
{
    // No user has an empty id: asking the core for one would only bring an empty answer.
    const QString senderId = message.userId();
    if (senderId.isEmpty())
        return;
    AvatarDownloader *sender = m_requests.getUserAvatar(senderId);
    QString replyId;
    QString replyName;
    const QString repliedSenderId = hasRepliedMessage ? repliedMessage.userId() : QString();
    if (!repliedSenderId.isEmpty()) {
        const AvatarDownloader *replied = m_requests.getUserAvatar(repliedSenderId);
        if (!replied->userNickName().isEmpty()) {
            replyId = repliedSenderId;
            replyName = replied->userNickName();
        }
    }
    container->updateSenderInfo(senderId, sender->userNickName(), sender->avatar(), replyId, replyName);
}

void ChatHistory::holdDay(ChatMessageContainer *container)
{
    if (!m_holdingDays || m_heldDays.contains(container))
        return;
    container->holdLayout();
    m_heldDays.append(container);
}

void ChatHistory::withDaysHeld(const std::function<void()> &change)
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

void ChatHistory::releaseDays()
{
    m_holdingDays = false;
    m_containerLayout->setEnabled(true);
    const QList<QPointer<ChatMessageContainer>> held = std::exchange(m_heldDays, {});
    for (const QPointer<ChatMessageContainer> &container : held) {
        if (container)
            container->releaseLayout();
    }
}

ChatMessageContainer *ChatHistory::containerForTime(qint64 sendTime)
{
    const QDate date = localDate(sendTime);
    const int key = int(kDayKeyOrigin.daysTo(date));
    if (ChatMessageContainer *known = containerForDay(key))
        return known;
    return createContainerForDay(key, date);
}

ChatMessageContainer *ChatHistory::createContainerForDay(int key, const QDate &date)
{
    auto *container = new ChatMessageContainer(m_board);
    container->setDate(date);
    if (m_data.isChannel())
        container->setSenderName(m_data.channelInfo().name());
    else if (m_data.isBot())
        container->setSenderName(m_data.botData().name());
    connect(container, &ChatMessageContainer::likeStatusChange, this, &ChatHistory::likeStatusChange);
    connect(container, &ChatMessageContainer::replyOutLineClicked, this, &ChatHistory::replyOutLineClicked);
    connect(container, &ChatMessageContainer::command, this, &ChatHistory::command);
    m_dayContainers.insert(key, container);
    m_orderedDaysStale = true;
    insertContainerInLayout(container, key);
    wireRequests(container);
    return container;
}

void ChatHistory::wireRequests(ChatMessageContainer *container)
{
    BoardRequests *requests = &m_requests;
    connect(container, &ChatMessageContainer::replyMessage, this,
            [requests](const Message &message) { requests->replyMessage(message); });
    connect(container, &ChatMessageContainer::forwardMessage, this,
            [requests](const QList<Message> &messages) { requests->forwardFromBoard(messages); });
    connect(container, &ChatMessageContainer::stickerClicked, this,
            [requests](const QString &packageId) { requests->openStickerPackage(packageId); });
    connect(container, &ChatMessageContainer::editMessage, this,
            [requests](const Message &message) { requests->editMessage(message); });
    connect(container, &ChatMessageContainer::removeCaption, this,
            [requests](const Message &message) { requests->removeCaption(message); });
    connect(container, &ChatMessageContainer::setFilePath, this,
            [requests](const Message &message) { requests->setFilePath(message); });
    connect(container, &ChatMessageContainer::contextMenuInitiated, this,
            [requests](QContextMenuEvent *event, const Message &message) {
                requests->contextMenuInitiated(event, message);
            });
    connect(container, &ChatMessageContainer::deleteMessageSignal, this,
            [requests](const Message &message) { requests->deleteMessageSLOT(message); });
    connect(container, &ChatMessageContainer::cancelSendSignal, this,
            [requests](const Message &message) { requests->cancelSendSlot(message); });
}

void ChatHistory::insertContainerInLayout(ChatMessageContainer *container, int key)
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

ChatMessageWidget *ChatHistory::addUploadBubble(const UploadRequest &request, const QString &caption,
                                             const Message &replied)
{
    ChatMessageContainer *container = containerForTime(ServerTime::currentMSecsSinceEpoch());
    Message pending;
    ChatMessageWidget *bubble =
        container->addUploadBubble(request, conversationId(), requestType(), caption, pending, replied);
    if (bubble)
        m_idContainers.insert(pending.messageId(), container);
    return bubble;
}

// Paging and scrolling -------------------------------------------------------------------------

bool ChatHistory::startPageRequest(const QString &fromMessageId)
{
    // The scroll changes while a page is awaited would ask for the same page again; an
    // unanswered page is asked for again only after a while.
    if (isPageInFlight(fromMessageId))
        return false;
    m_pageInFlight.start();
    m_pageInFlightFrom = fromMessageId;
    return true;
}

bool ChatHistory::hasScrollRange() const
{
    const QScrollBar *bar = m_scrollArea->verticalScrollBar();
    return bar->minimum() != bar->maximum();
}

void ChatHistory::initiateChatMessage()
{
    if (!hasScrollRange())
        emit pageWanted(kFirstPageArgument, QString());
}

bool ChatHistory::holdsOnlyRemakeable() const
{
    for (const ChatMessageContainer *day : m_dayContainers) {
        if (!day->holdsOnlyRemakeable())
            return false;
    }
    return true;
}

void ChatHistory::clearLastFetchedMessageId()
{
    m_lastFetchedMessageId.clear();
}

bool ChatHistory::isLastFetchedMessageVisible()
{
    if (!canFetchMore())
        return false;
    if (m_lastFetchedMessageId.isEmpty())
        return true;
    return visibleMessageIds().contains(m_lastFetchedMessageId);
}

bool ChatHistory::isScrolledHigherThanLastFetchedMessage() const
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

bool ChatHistory::isPageInFlight(const QString &fromMessageId) const
{
    return m_pageInFlight.isValid() && m_pageInFlightFrom == fromMessageId
           && !m_pageInFlight.hasExpired(kPageRetryMs);
}

void ChatHistory::analyzeFetchingMessages()
{
    if (m_pagingGuard.isActive() || !canFetchMore() || isPageInFlight(m_lastFetchedMessageId) || isPageGoingIn())
        return;
    if (!isLastFetchedMessageVisible() && !isScrolledHigherThanLastFetchedMessage())
        return;
    emit pageWanted(kPageArgument, m_lastFetchedMessageId);
    m_pagingGuard.start();
}

void ChatHistory::analyzeFetchingMessagesAfterResponse(const MessageReply &reply, bool broughtNews)
{
    const bool newest = reply.fromMessageId().isEmpty();
    // The device's newest page at an opening: its older pages are read from the device as
    // well, and the archive's answer for the newest may be long in coming (a slow line, a
    // busy service, its time-out), so paging goes on from the device's page at once.
    if (!reply.fromArchive() && !(newest && reply.moreMessagesExist()))
        return;
    // The archive's newest page after older pages were asked for: moved back to it, the
    // anchor would have the view ask again for every page it shows, while the older page
    // awaited stays awaited. Only a page that brought messages the board lacked (missed
    // while away) may have left a gap to page through.
    if (newest && !broughtNews && reply.moreMessagesExist() && isMessageShown(m_lastFetchedMessageId)) {
        if (m_pageInFlightFrom.isEmpty())
            m_pageInFlight.invalidate();
        if (!m_pageInFlight.isValid())
            emit pageAnswered();
        analyzeFetchingMessages();
        return;
    }
    m_pageInFlight.invalidate();
    emit pageAnswered();
    // An empty page cannot move the anchor: asking again would bring it again forever.
    const QString last = reply.lastMessageId();
    if (reply.moreMessagesExist() && !last.isEmpty())
        setLastFetchedMessageId(last);
    else
        markNoMoreMessages();
    analyzeFetchingMessages();
}

void ChatHistory::rangeChanged(int, int maximum)
{
    // Both ways: a bar over the composer that opens or closes, a taller window, messages in
    // or out. The bar has not clamped its value to the new range yet.
    const int change = maximum - m_lastMaximum;
    if (change == 0)
        return;
    m_lastMaximum = maximum;
    keepViewAnchored(change);
    placeDayLabels();
    // A range that changed without moving the view (at the top, or content gone) may bring
    // released bubbles into it.
    m_keepTimer.start();
}

void ChatHistory::noteViewAnchor()
{
    const QScrollBar *bar = m_scrollArea->verticalScrollBar();
    m_anchor.atBottom = bar->maximum() - bar->value() <= scale(kBottomSlack);
    m_anchor.messageId.clear();
    const int top = m_board->mapFrom(m_scrollArea->viewport(), QPoint(0, 0)).y();
    const QVector<ChatMessageContainer *> &days = orderedDays();
    for (int i = daysWithin(top, top + m_scrollArea->viewport()->height()).first; i < days.size(); ++i) {
        const ChatMessageContainer *container = days.at(i);
        const int y = container->y();
        if (y + container->height() <= top)
            continue;
        QRect place;
        const QString id = container->messageReaching(top - y, &place);
        if (id.isEmpty())
            continue;
        m_anchor.messageId = id;
        m_anchor.y = y + place.y();
        return;
    }
}

void ChatHistory::keepViewAnchored(int rangeChange)
{
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    const ChatMessageContainer *container = m_idContainers.value(m_anchor.messageId);
    if (m_anchor.atBottom) {
        bar->setValue(bar->maximum());
    } else if (container && !m_holdingDays) {
        // (Days held by a change under way are not placed yet.)
        const int y = container->y() + container->messageGeometry(m_anchor.messageId).y();
        bar->setValue(bar->value() + y - m_anchor.y);
    } else {
        bar->setValue(bar->value() + rangeChange);
    }
    noteViewAnchor();
}

void ChatHistory::vScrollChanged(int value)
{
    // Where the view stands now, before the bubbles coming into it change the board.
    noteViewAnchor();
    if (!isViewUpdating())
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

void ChatHistory::placeDayLabels()
{
    // Under the header as it really is, whatever the scale. Only the days about the view
    // show their labels; one far from it is placed again when the view comes near it.
    const int headerBottom = m_header ? m_header->geometry().bottom() + 1 : m_scrollArea->y();
    const int globalY = m_window->mapToGlobal(QPoint(0, headerBottom + scale(kDayLabelGap))).y();
    const QPair<int, int> band = viewBand(1);
    const QPair<int, int> near = daysWithin(band.first, band.second);
    const QVector<ChatMessageContainer *> &days = orderedDays();
    for (int i = near.first; i < near.second; ++i)
        days.at(i)->placeDateLabel(globalY);
}

const QVector<ChatMessageContainer *> &ChatHistory::orderedDays()
{
    if (m_orderedDaysStale) {
        m_orderedDays.clear();
        m_orderedDays.reserve(m_dayContainers.size());
        for (ChatMessageContainer *container : qAsConst(m_dayContainers))
            m_orderedDays.append(container);
        m_orderedDaysStale = false;
    }
    return m_orderedDays;
}

QPair<int, int> ChatHistory::viewBand(int screens) const
{
    const QWidget *viewport = m_scrollArea->viewport();
    const int top = m_board->mapFrom(viewport, QPoint(0, 0)).y();
    const int reach = viewport->height() * screens;
    return {top - reach, top + viewport->height() + reach};
}

QPair<int, int> ChatHistory::daysWithin(int top, int bottom)
{
    const QVector<ChatMessageContainer *> &days = orderedDays();
    // The days' places grow top to bottom. A day just made, or just grown, may stand where
    // the board has not placed it yet: one day more on each side covers such a day beside
    // the band.
    const auto first = std::partition_point(days.cbegin(), days.cend(), [top](const ChatMessageContainer *day) {
        return day->y() + day->height() <= top;
    });
    const auto last = std::partition_point(first, days.cend(), [bottom](const ChatMessageContainer *day) {
        return day->y() < bottom;
    });
    const int from = qMax(0, int(first - days.cbegin()) - 1);
    const int to = qMin(days.size(), int(last - days.cbegin()) + 1);
    return {from, qMax(from, to)};
}

void ChatHistory::followView()
{
    placeDayLabels();
    // A taller view reaches further.
    m_keepTimer.start();
}

void ChatHistory::createScrollEndButton()
{
    m_scrollEndButton = new QtMaterialIconButton(QLatin1String(kScrollEndIcon), m_scrollArea);
    m_scrollEndButton->setObjectName(QLatin1String(kScrollEndButtonName));
    m_scrollEndButton->setRole(QtMaterialRole::Primary);
    m_scrollEndButton->setBackgroundMode(Qt::OpaqueMode);
    m_scrollEndButton->setIconSize(QSize(scale(kScrollEndIconSize), scale(kScrollEndIconSize)));
    m_scrollEndButton->setFixedSize(scale(kScrollEndSize), scale(kScrollEndSize));
    m_scrollEndButton->installEventFilter(this);
    connect(m_scrollEndButton, &QAbstractButton::clicked, this, &ChatHistory::scrollToEnd);
    m_overlayLayout->insertWidget(1, m_scrollEndButton, 1, Qt::AlignRight);
    m_scrollEndButton->hide();
    m_scrollEndShow = new QPropertyAnimation(m_scrollEndButton, "pos", this);
    m_scrollEndShow->setDuration(kScrollEndAnimationMs);
    m_scrollEndHide = new QPropertyAnimation(m_scrollEndButton, "pos", this);
    m_scrollEndHide->setDuration(kScrollEndAnimationMs);
    connect(m_scrollEndHide, &QPropertyAnimation::finished, this, &ChatHistory::scrollEndHideFinished);
}

bool ChatHistory::eventFilter(QObject *watched, QEvent *event)
{
    // The button floats over the board: turning the wheel on it scrolls the messages.
    if (watched == m_scrollEndButton && event->type() == QEvent::Wheel)
        m_scrollArea->forwardViewportEvent(event);
    return QObject::eventFilter(watched, event);
}

QPoint ChatHistory::scrollEndButtonRestPos()
{
    m_overlayLayout->activate();
    return m_scrollEndButton->geometry().topLeft();
}

void ChatHistory::showScrollEndButton()
{
    m_scrollEndButton->show();
    const QPoint rest = scrollEndButtonRestPos();
    m_scrollEndShow->setStartValue(QPoint(rest.x(), m_scrollArea->height() + m_scrollEndButton->height()));
    m_scrollEndShow->setEndValue(rest);
    m_scrollEndShow->start();
}

void ChatHistory::hideScrollEndButton()
{
    m_scrollEndHiding = true;
    const QPoint from = m_scrollEndButton->pos();
    m_scrollEndHide->setStartValue(from);
    m_scrollEndHide->setEndValue(QPoint(from.x(), m_scrollArea->height() + m_scrollEndButton->height()));
    m_scrollEndHide->start();
}

void ChatHistory::reshowScrollEndButton()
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

void ChatHistory::scrollEndHideFinished()
{
    m_scrollEndHiding = false;
    m_scrollEndButton->hide();
}

void ChatHistory::scrollToEnd()
{
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    bar->setValue(m_lastMaximum - scale(kScrollEndThreshold));
    QScroller::scroller(m_scrollArea->viewport())->scrollTo(QPointF(0, m_lastMaximum), kScrollEndAnimationMs);
}

void ChatHistory::scrollMessageResized()
{
    m_resized = true;
}

void ChatHistory::scrollUp()
{
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    bar->setValue(bar->value() - scale(kKeyScrollStep));
}

void ChatHistory::scrollDown()
{
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    bar->setValue(bar->value() + scale(kKeyScrollStep));
}

void ChatHistory::replyOutLineClicked(const QString &msgID)
{
    finishPendingPages();
    ChatMessageWidget *bubble = messageWidget(msgID);
    if (!bubble)
        return;
    bubble->highlight();
    m_scrollArea->ensureWidgetVisible(bubble, kReplyJumpMargin, kReplyJumpMargin);
}

// Live updates of shown messages ---------------------------------------------------------------

ChatMessageWidget *ChatHistory::messageWidget(const QString &id) const
{
    ChatMessageContainer *container = m_idContainers.value(id);
    return container ? container->makeBubble(id) : nullptr;
}

int ChatHistory::liveBubbleCount() const
{
    int count = 0;
    for (const ChatMessageContainer *container : qAsConst(m_dayContainers))
        count += container->liveBubbleCount();
    return count;
}

void ChatHistory::keepBubblesNearView()
{
    // Days held by a page or a removal under way place their bubbles when released.
    if (m_holdingDays || m_keepingBubbles || !isViewUpdating())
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
    // Bubbles made again taller or shorter than they went (edited since): what the view
    // shows stays where it is, also where the range did not change.
    fitBoardToContent();
    m_keepingBubbles = false;
    keepViewAnchored(0);
}

void ChatHistory::changeMessageState(const QString &messageId, int state)
{
    finishArrivals();
    // News of a message still waiting in a page is for its bubble: it goes in first.
    finishPendingPages();
    if (ChatMessageContainer *container = m_idContainers.value(messageId))
        container->changeMessageState(messageId, state);
}

void ChatHistory::updateLikesAndViews(const LVReply &reply)
{
    finishArrivals();
    if (reply.conversationId() != conversationId())
        return;
    finishPendingPages();
    const QStringList ids = reply.messageIds();
    for (const QString &id : ids) {
        if (ChatMessageContainer *container = m_idContainers.value(id))
            container->setLikesAndViews(id, reply.likes(id), reply.views(id));
    }
}

void ChatHistory::setMessageForwardInfo(const ForwardInfo &detail)
{
    finishArrivals();
    if (detail.getChatId() != conversationId())
        return;
    finishPendingPages();
    if (ChatMessageContainer *container = m_idContainers.value(detail.getMessageId()))
        container->setForwardInfo(detail);
}

void ChatHistory::forgetBubble(ChatMessageWidget *bubble)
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

void ChatHistory::removeMessageById(const QString &id)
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

void ChatHistory::removeMessages(const QStringList &ids)
{
    finishArrivals();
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

void ChatHistory::removeContainer(ChatMessageContainer *container)
{
    if (!container)
        return;
    const int key = m_dayContainers.key(container, std::numeric_limits<int>::min());
    if (key != std::numeric_limits<int>::min())
        m_dayContainers.remove(key);
    m_orderedDaysStale = true;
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

void ChatHistory::removeDeletedMessage(const Message &message)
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

void ChatHistory::removeDeletedChannelMessages(const ChannelBulkMessageRemovedMessage &removed)
{
    if (removed.isEmpty() || removed.channelId() != conversationId())
        return;
    removeMessages(removed.messageIds());
}

void ChatHistory::clearConversationHistory(const ConversationClearedMessage &cleared)
{
    finishArrivals();
    finishPendingPages();
    QSet<ChatMessageContainer *> containers;
    for (ChatMessageContainer *container : qAsConst(m_idContainers))
        containers.insert(container);
    for (ChatMessageContainer *container : qAsConst(containers))
        removeMessages(container->messageIdsUpTo(cleared.clearTimestamp()));
}

void ChatHistory::reset(bool requestAgain)
{
    // The newest page brings again what waited.
    m_arrivals.clear();
    batchWaiters().removeAll(this);
    m_trimmed = false;
    m_pendingPages.clear();
    m_pageTurnTimer.stop();
    m_board->deselectAllMessage();
    m_previousVisible.clear();
    m_currentVisible.clear();
    const QMap<int, ChatMessageContainer *> containers = m_dayContainers;
    for (ChatMessageContainer *container : containers)
        removeContainer(container);
    m_dayContainers.clear();
    m_orderedDaysStale = true;
    m_idContainers.clear();
    m_awaitedQuotes.clear();
    clearLastFetchedMessageId();
    m_pageInFlight.invalidate();
    m_lastMaximum = 0;
    m_anchor = ViewAnchor();
    if (requestAgain) {
        emit pageWanted(kFirstPageArgument, QString());
    } else {
        // Only the size follows the emptied board: that scroll is no reason to ask for a page.
        const QSignalBlocker quiet(m_scrollArea->verticalScrollBar());
        m_scrollArea->adjustSize();
    }
}

void ChatHistory::updateSenderInfo(const QString &userId, const QString &name, const QPixmap &avatar)
{
    const QMap<int, ChatMessageContainer *> containers = m_dayContainers;
    for (ChatMessageContainer *container : containers)
        container->updateSenderInfo(userId, name, avatar, QString(), QString());
}

// Visibility, likes and views, seen reports ----------------------------------------------------

QSet<ChatMessageWidget *> ChatHistory::visibleBubbles(bool collect)
{
    QSet<ChatMessageWidget *> result;
    ChatMessageContainer::CandidateMap candidates;
    const QVector<ChatMessageContainer *> containers = orderedDays();
    const QPair<int, int> band = viewBand(0);
    const QPair<int, int> near = daysWithin(band.first, band.second);
    const int last = containers.size() - 1;
    for (int i = near.first; i < near.second; ++i) {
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

QStringList ChatHistory::visibleMessageIds()
{
    QStringList ids;
    const QSet<ChatMessageWidget *> bubbles = visibleBubbles(false);
    for (const ChatMessageWidget *bubble : bubbles)
        ids.append(bubble->getMessage().messageId());
    return ids;
}

ChatMessageWidget *ChatHistory::newestOwnInView()
{
    ChatMessageWidget *newest = nullptr;
    const QSet<ChatMessageWidget *> bubbles = visibleBubbles(false);
    for (ChatMessageWidget *bubble : bubbles) {
        const Message message = bubble->getMessage();
        if (bubble->direction() != 0 || message.messageId().isEmpty())
            continue;
        if (!newest || message.sendTimeInGmt() > newest->getMessage().sendTimeInGmt())
            newest = bubble;
    }
    return newest;
}

void ChatHistory::requestLikesViews(const QHash<QString, QString> &candidates)
{
    emit command(CMD_GetLikesViews, QVariant::fromValue(LVRequest(conversationId(), candidates)));
}

void ChatHistory::requestStoreViews(const QHash<QString, QString> &views)
{
    emit command(CMD_StoreViews, QVariant::fromValue(LVRequest(conversationId(), views)));
}

void ChatHistory::startWidgetsVisibilityAnalysis()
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

void ChatHistory::stayedInAnalysis(const QSet<ChatMessageWidget *> &stayed, QHash<QString, QString> &views, qint64 now)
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

void ChatHistory::wentOutAnalysis(const QSet<ChatMessageWidget *> &wentOut, QHash<QString, QString> &views, qint64 now)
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

void ChatHistory::cameInAnalysis(const QSet<ChatMessageWidget *> &cameIn, qint64 now)
{
    for (ChatMessageWidget *bubble : cameIn) {
        bubble->widgetIsVisible();
        bubble->setCameInTime(now);
    }
}

void ChatHistory::finishLikeViewAnalysis()
{
    m_previousVisible.clear();
    m_currentVisible.clear();
    m_visibilityTimer.stop();
}

void ChatHistory::likeStatusChange(const QString &msgId, bool liked)
{
    emit command(CMD_LikeStatusChange, QVariant::fromValue(LikePair(conversationId(), msgId, liked)));
}

void ChatHistory::startDownloadsIfSettingsChanged()
{
    const QSet<ChatMessageWidget *> bubbles = visibleBubbles(false);
    for (ChatMessageWidget *bubble : bubbles)
        bubble->startDownloadIfAllowed();
}

