#include "chat/ChatMessageContainer.h"

#include "appearance/LanguageManager.h"
#include "bubbles/ChatMessageWidget.h"
#include "kit/DateConverter.h"
#include "kit/Fonts.h"
#include "kit/UiScale.h"
#include "model/conversation/ConversationType.h"
#include "model/file/UploadRequest.h"
#include "model/message/ForwardInfo.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageForwardInfo.h"
#include "runtime/Globals.h"

#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char kDateLabelName[] = "ChatMessageContainerDateLabel";
const char kBubbleName[] = "ChatMessage";
constexpr int kTextSize = 21;
constexpr int kBubbleSpacing = 5;
constexpr int kLabelSideMargin = 10;
constexpr int kLabelTopMargin = 1;
constexpr int kLabelGap = 2;
// The label keeps this far from the container's top and bottom edges.
constexpr int kLabelEdge = 5;
// Neighbours of a bubble in view that the analysis looks at.
constexpr int kBubblesBefore = 5;
constexpr int kBubblesAfter = 9;

} // namespace

ChatMessageContainer::ChatMessageContainer(QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(scale(kBubbleSpacing));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The first bubble starts under the date label.
    setContentsMargins(0, scale(kLabelGap) + scale(kTextSize) + scale(kLabelEdge), 0, 0);

    m_dateLabel = new QLabel(this);
    m_dateLabel->setObjectName(QLatin1String(kDateLabelName));
    m_dateLabel->setContentsMargins(scale(kLabelSideMargin), scale(kLabelTopMargin), scale(kLabelSideMargin),
                                    scale(kLabelTopMargin));
    m_dateLabel->setFont(Fonts::getFont(scale(kTextSize), false));
    m_dateLabel->move(0, scale(kLabelEdge));
}

ChatMessageContainer::~ChatMessageContainer()
{
    // The bubbles go with the container; none of their last signals may reach the window.
    for (ChatMessageWidget *bubble : qAsConst(m_bubbles)) {
        bubble->disconnect(this);
        bubble->blockSignals(true);
    }
}

void ChatMessageContainer::setDate(const QDate &date)
{
    m_date = date;
    switch (LanguageManager::instance()->language()) {
    case LanguageManager::Persian:
        m_dateLabel->setText(DateConverter::jalaliDayText(date));
        break;
    case LanguageManager::English:
        m_dateLabel->setText(DateConverter::gregorianDayText(date));
        break;
    default:
        break;
    }
    m_dateLabel->raise();
    m_dateLabel->adjustSize();
    centreDateLabel();
}

void ChatMessageContainer::setSenderName(const QString &name)
{
    m_senderName = name;
}

// Placement ------------------------------------------------------------------------------------

void ChatMessageContainer::insertInTimeOrder(ChatMessageWidget *bubble, qint64 sendTime)
{
    // Upper bound: a bubble sent at the same time as others goes after them.
    const auto at = std::upper_bound(m_order.begin(), m_order.end(), sendTime,
                                     [](qint64 time, const Placed &placed) { return time < placed.sendTime; });
    const int index = int(at - m_order.begin());
    m_order.insert(index, Placed{sendTime, bubble});
    m_layout->insertWidget(index, bubble);
    if (m_layoutHolds > 0) {
        // The held layout places it later; it is shown at the width the layout will give it,
        // which its text is laid out for when it shows.
        const int height = bubble->hasHeightForWidth() ? bubble->heightForWidth(width()) : bubble->sizeHint().height();
        bubble->resize(width(), height);
    }
    bubble->show();
}

void ChatMessageContainer::takeOutOfOrder(ChatMessageWidget *bubble)
{
    const auto at = std::find_if(m_order.begin(), m_order.end(),
                                 [bubble](const Placed &placed) { return placed.bubble == bubble; });
    if (at != m_order.end())
        m_order.erase(at);
    m_layout->removeWidget(bubble);
}

void ChatMessageContainer::holdLayout()
{
    if (m_layoutHolds++ == 0)
        m_layout->setEnabled(false);
}

void ChatMessageContainer::releaseLayout()
{
    if (m_layoutHolds == 0 || --m_layoutHolds > 0)
        return;
    m_layout->setEnabled(true);
    // Laid out once, at the height the board is about to give the day: laid out at its old
    // height first, every bubble of the day was placed and sized twice.
    const int height = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
    resize(width(), qMax(height, minimumHeight()));
    m_layout->activate();
}

QList<ChatMessageWidget *> ChatMessageContainer::orderedBubbles() const
{
    QList<ChatMessageWidget *> bubbles;
    bubbles.reserve(m_order.size());
    for (const Placed &placed : m_order)
        bubbles.append(placed.bubble);
    return bubbles;
}

// Insertion ------------------------------------------------------------------------------------

bool ChatMessageContainer::insertMessage(const Message &message, bool hasRepliedMessage,
                                         const Message &repliedMessage)
{
    const QString id = message.messageId();
    if (ChatMessageWidget *shown = m_bubbles.value(id)) {
        const bool moved = shown->getMessage().sendTimeInGmt() != message.sendTimeInGmt();
        shown->setMessage(message);
        if (moved) {
            shown->setTime(message.sendTimeInGmt());
            takeOutOfOrder(shown);
            insertInTimeOrder(shown, message.sendTimeInGmt());
        }
        shown->updateEditedLabel(message.userId(), message.condition() == MessageCondition::Edited);
        shown->updateStateIcon();
        shown->updateHeaderLayout();
        return true;
    }
    const bool incoming = message.userId() != Globals::userName();
    auto *bubble = new ChatMessageWidget(message, incoming ? 1 : 0, hasRepliedMessage, repliedMessage, this);
    relaySignals(bubble, false);
    bubble->setObjectName(QLatin1String(kBubbleName));
    bubble->setSenderName(m_senderName);
    insertInTimeOrder(bubble, message.sendTimeInGmt());
    m_bubbles.insert(id, bubble);
    requestForwardInfo(message);
    return true;
}

ChatMessageWidget *ChatMessageContainer::addUploadBubble(const UploadRequest &request, const QString &conversationId,
                                                         int requestType, const QString &caption, Message &message,
                                                         const Message &repliedMessage)
{
    auto *bubble = new ChatMessageWidget(this);
    relaySignals(bubble, true);
    message = bubble->setUploadRequest(request, conversationId, requestType, caption, repliedMessage);
    bubble->setObjectName(QLatin1String(kBubbleName));
    insertInTimeOrder(bubble, message.sendTimeInGmt());
    m_bubbles.insert(message.messageId(), bubble);
    return bubble;
}

void ChatMessageContainer::relaySignals(ChatMessageWidget *bubble, bool uploadBubble)
{
    connect(bubble, &ChatMessageWidget::setFilePath, this, &ChatMessageContainer::setFilePath);
    connect(bubble, qOverload<Message>(&ChatMessageWidget::replyMessage), this, &ChatMessageContainer::replyMessage);
    connect(bubble, qOverload<Message>(&ChatMessageWidget::editMessage), this, &ChatMessageContainer::editMessage);
    connect(bubble, &ChatMessageWidget::replyOutLineClicked, this, &ChatMessageContainer::replyOutLineClicked);
    connect(bubble, &ChatMessageWidget::forwardMessage, this, &ChatMessageContainer::forwardMessage);
    connect(bubble, &ChatMessageWidget::command, this, &ChatMessageContainer::command);
    connect(bubble, &ChatMessageWidget::deleteMessageSignal, this, &ChatMessageContainer::deleteMessageSignal);
    connect(bubble, &ChatMessageWidget::cancelSendSignal, this, &ChatMessageContainer::cancelSendSignal);
    connect(bubble, &ChatMessageWidget::removeCaption, this, &ChatMessageContainer::removeCaption);
    connect(bubble, &ChatMessageWidget::contextMenuInitiated, this, &ChatMessageContainer::contextMenuInitiated);
    if (uploadBubble)
        return;
    connect(bubble, &ChatMessageWidget::likeStatusChange, this, &ChatMessageContainer::likeStatusChange);
    connect(bubble, &ChatMessageWidget::stickerClicked, this, &ChatMessageContainer::stickerClicked);
}

void ChatMessageContainer::requestForwardInfo(const Message &message)
{
    if (!message.isForwarded())
        return;
    const MessageForwardInfo info(message);
    emit command(CMD_ForwardInfo, QVariant::fromValue(info));
}

// Removal --------------------------------------------------------------------------------------

void ChatMessageContainer::removeMessage(const QString &id)
{
    ChatMessageWidget *bubble = m_bubbles.take(id);
    if (!bubble)
        return;
    bubble->disconnect(this);
    bubble->blockSignals(true);
    takeOutOfOrder(bubble);
    // Off the screen now; taken apart after the next paint, so many leaving at once do not
    // hold the view up.
    bubble->hide();
    bubble->deleteLater();
}

void ChatMessageContainer::removeAllMessages()
{
    const QStringList ids = m_bubbles.keys();
    for (const QString &id : ids)
        removeMessage(id);
}

QStringList ChatMessageContainer::messageIdsUpTo(qint64 time) const
{
    QStringList ids;
    for (auto it = m_bubbles.cbegin(); it != m_bubbles.cend(); ++it) {
        if (it.value()->getMessage().sendTimeInGmt() <= time)
            ids.append(it.key());
    }
    return ids;
}

void ChatMessageContainer::removeMessagesUpTo(qint64 time)
{
    const QStringList ids = messageIdsUpTo(time);
    for (const QString &id : ids)
        removeMessage(id);
}

// Updates --------------------------------------------------------------------------------------

void ChatMessageContainer::changeMessageState(const QString &id, int state)
{
    if (ChatMessageWidget *bubble = m_bubbles.value(id))
        bubble->changeMessageState(state);
}

void ChatMessageContainer::setLikesAndViews(const QString &id, int likes, int views)
{
    if (ChatMessageWidget *bubble = m_bubbles.value(id))
        bubble->setLikeViewCounts(likes, views);
}

void ChatMessageContainer::setForwardInfo(const ForwardInfo &detail)
{
    if (ChatMessageWidget *bubble = m_bubbles.value(detail.getMessageId()))
        bubble->setForwardInfo(detail);
}

void ChatMessageContainer::updateSenderInfo(const QString &userId, const QString &name, const QPixmap &avatar,
                                            const QString &replyUserId, const QString &replyName)
{
    for (const Placed &placed : qAsConst(m_order)) {
        ChatMessageWidget *bubble = placed.bubble;
        if (bubble->userId() == userId) {
            if (!avatar.isNull())
                bubble->setAvatar(avatar);
            bubble->setSenderName(name);
        }
        const QString quoted = bubble->repliedUserId();
        if (quoted.isEmpty())
            continue;
        if (quoted == replyUserId)
            bubble->setReplySenderName(replyName);
        if (quoted == userId)
            bubble->setReplySenderName(name);
    }
}

// Date label -----------------------------------------------------------------------------------

void ChatMessageContainer::placeDateLabel(int globalY)
{
    int y = mapFromGlobal(QPoint(0, globalY)).y();
    const int edge = scale(kLabelEdge);
    if (y < edge)
        y = edge;
    else if (y + m_dateLabel->height() + edge > height())
        y = height() - m_dateLabel->height() - edge;
    moveDateLabel(QPoint((width() - m_dateLabel->width()) / 2, y));
    // Bubbles made later stack above the label; raising it when it is already on top would
    // only search the day's children.
    if (children().constLast() != m_dateLabel)
        m_dateLabel->raise();
}

void ChatMessageContainer::centreDateLabel()
{
    moveDateLabel(QPoint((width() - m_dateLabel->width()) / 2, m_dateLabel->y()));
}

void ChatMessageContainer::moveDateLabel(const QPoint &to)
{
    // Every day's label is placed at each scroll step. A move, even to where the label
    // already is, makes Qt walk all of the day's bubbles again at the next paint, so only
    // the labels that really move (the days in view) may cost that.
    if (m_dateLabel->pos() != to)
        m_dateLabel->move(to);
}

void ChatMessageContainer::resizeEvent(QResizeEvent *event)
{
    centreDateLabel();
    QWidget::resizeEvent(event);
}

void ChatMessageContainer::paintEvent(QPaintEvent *)
{
    // Lets the style sheet's background and border of the container apply.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// Visibility -----------------------------------------------------------------------------------

bool ChatMessageContainer::likeViewCandidate(const Message &message, QString *sourceId)
{
    if (message.forwardGroupType() == ConversationType::Channel) {
        *sourceId = message.forwardMessageId();
        return true;
    }
    if (message.majorType() == MessageMajorType::ChannelChat) {
        sourceId->clear();
        return true;
    }
    return false;
}

QRect ChatMessageContainer::shownRect() const
{
    // The part of the container its ancestors up to the window leave on screen.
    if (!isVisible())
        return QRect();
    QRect shown = rect();
    QPoint offset;
    for (const QWidget *w = this; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        if (!parent)
            break;
        offset += w->pos();
        shown &= parent->rect().translated(-offset);
        if (shown.isEmpty())
            return QRect();
    }
    return shown;
}

bool ChatMessageContainer::isBubbleInView(const ChatMessageWidget *bubble, const QRect &shown)
{
    return !bubble->isHidden() && shown.intersects(bubble->geometry());
}

void ChatMessageContainer::addLikeViewCandidate(ChatMessageWidget *bubble, CandidateMap &candidates, qint64 now)
{
    if (candidates.size() >= kMaxLikeViewCandidates)
        return;
    if (now - bubble->lastViewCountTime(false) < kLikeViewPeriodSecs)
        return;
    const Message message = bubble->getMessage();
    QString sourceId;
    if (likeViewCandidate(message, &sourceId))
        candidates.insert(message.messageId(), sourceId);
    bubble->setLastViewCountTime(now, false);
}

QSet<ChatMessageWidget *> ChatMessageContainer::visibleBubbles(CandidateMap &candidates, bool prefetch, bool collect,
                                                               const SecondsClock &clock) const
{
    QSet<ChatMessageWidget *> inView;
    if (!isActiveWindow() || m_order.isEmpty())
        return inView;
    const QRect shown = shownRect();
    // A container out of the viewport has no bubble in view; only prefetching looks at it.
    if (shown.isEmpty() && !(collect && prefetch))
        return inView;
    const qint64 now = clock();
    const int last = m_order.size() - 1;
    // The bubbles lie top to bottom in time order: skip those wholly above the view.
    int i = 0;
    if (!shown.isEmpty() && !(collect && prefetch)) {
        const auto first = std::partition_point(m_order.begin(), m_order.end(), [&shown](const Placed &placed) {
            return placed.bubble->geometry().bottom() < shown.top();
        });
        i = qMax(0, int(first - m_order.begin()) - kBubblesBefore);
    }
    for (; i <= last; ++i) {
        ChatMessageWidget *bubble = m_order.at(i).bubble;
        if (isBubbleInView(bubble, shown)) {
            inView.insert(bubble);
            if (!collect)
                continue;
            const int to = qMin(last, i + kBubblesAfter);
            for (int j = qMax(0, i - kBubblesBefore); j <= to; ++j) {
                if (j == i)
                    continue;
                ChatMessageWidget *near = m_order.at(j).bubble;
                if (isBubbleInView(near, shown)) {
                    if (j > i)
                        inView.insert(near);
                } else {
                    addLikeViewCandidate(near, candidates, now);
                }
            }
            i = to;
        } else if (collect && prefetch) {
            addLikeViewCandidate(bubble, candidates, now);
        } else if (!shown.isEmpty() && bubble->geometry().top() > shown.bottom()) {
            break;
        }
    }
    return inView;
}
