#include "chat/ChatMessageContainer.h"

#include "bubbles/ChatMessageWidget.h"
#include "chat/DayColumnLayout.h"
#include "kit/DateConverter.h"
#include "kit/FlatTextView.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"
#include "model/conversation/ConversationType.h"
#include "model/file/UploadRequest.h"
#include "model/message/ForwardInfo.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageForwardInfo.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

namespace {

const char kDateLabelName[] = "ChatMessageContainerDateLabel";
const char kBubbleName[] = "ChatMessage";
constexpr int kTextSize = 21;
constexpr int kBubbleSpacing = 5;
// The place of a bubble not made yet, before any bubble of the day was measured: about one
// line of text.
constexpr int kUnmadeBubbleHeight = 50;
constexpr int kLabelSideMargin = 10;
constexpr int kLabelTopMargin = 1;
constexpr int kLabelGap = 2;
// The label keeps this far from the container's top and bottom edges.
constexpr int kLabelEdge = 5;
// Neighbours of a bubble in view that the analysis looks at.
constexpr int kBubblesBefore = 5;
constexpr int kBubblesAfter = 9;

// The place a released bubble leaves in the day's layout, at the bubble's height. Not empty,
// so the layout keeps the spacing around it that it kept around the bubble.
class KeptPlace : public QSpacerItem
{
public:
    explicit KeptPlace(int height)
        : QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed)
    {
    }
    bool isEmpty() const override { return false; }
};

} // namespace

ChatMessageContainer::ChatMessageContainer(QWidget *parent)
    : QWidget(parent)
{
    m_layout = new DayColumnLayout(this);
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
    for (Entry *entry : qAsConst(m_entries)) {
        if (entry->bubble) {
            entry->bubble->disconnect(this);
            entry->bubble->blockSignals(true);
        }
        delete entry;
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

int ChatMessageContainer::indexOf(const Entry *entry) const
{
    for (int i = 0; i < m_order.size(); ++i) {
        if (m_order.at(i).entry == entry)
            return i;
    }
    return -1;
}

QRect ChatMessageContainer::placeAt(int index) const
{
    return m_layout->itemAt(index)->geometry();
}

void ChatMessageContainer::insertInTimeOrder(Entry *entry, qint64 sendTime)
{
    // Equal send times by the order the chat holds them in.
    const Placed placing{sendTime, entry->arrival, entry};
    const auto at = std::upper_bound(m_order.begin(), m_order.end(), placing, [](const Placed &a, const Placed &b) {
        return a.sendTime < b.sendTime || (a.sendTime == b.sendTime && a.arrival < b.arrival);
    });
    const int index = int(at - m_order.begin());
    m_order.insert(index, placing);
    ChatMessageWidget *bubble = entry->bubble;
    if (!bubble) {
        m_layout->insertItem(index, new KeptPlace(entry->keptHeight));
        return;
    }
    m_layout->insertWidget(index, bubble);
    if (m_layoutHolds > 0) {
        // The held layout places it later; it is shown at the width the layout will give it,
        // which its text is laid out for when it shows.
        const int height = bubble->hasHeightForWidth() ? bubble->heightForWidth(width()) : bubble->sizeHint().height();
        bubble->resize(width(), height);
        m_lastBubbleHeight = height;
    }
    bubble->show();
    keepDateLabelOnTop();
}

void ChatMessageContainer::takeOutOfOrder(Entry *entry)
{
    const int index = indexOf(entry);
    if (index < 0)
        return;
    m_order.remove(index);
    // The bubble's own item or the kept place; a bubble stays the container's child.
    delete m_layout->takeAt(index);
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

QStringList ChatMessageContainer::orderedMessageIds() const
{
    QStringList ids;
    ids.reserve(m_order.size());
    for (const Placed &placed : m_order)
        ids.append(placed.entry->message.messageId());
    return ids;
}

QList<ChatMessageWidget *> ChatMessageContainer::orderedBubbles() const
{
    QList<ChatMessageWidget *> bubbles;
    bubbles.reserve(m_liveCount);
    for (const Placed &placed : m_order) {
        if (placed.entry->bubble)
            bubbles.append(placed.entry->bubble);
    }
    return bubbles;
}

ChatMessageWidget *ChatMessageContainer::messageWidget(const QString &id) const
{
    const Entry *entry = m_entries.value(id);
    return entry ? entry->bubble : nullptr;
}

bool ChatMessageContainer::shownMessage(const QString &id, Message *out) const
{
    const Entry *entry = m_entries.value(id);
    if (!entry)
        return false;
    *out = entry->bubble ? entry->bubble->getMessage() : entry->message;
    return true;
}

void ChatMessageContainer::setQuotedMessage(const QString &replyId, const Message &quoted)
{
    Entry *entry = m_entries.value(replyId);
    if (!entry)
        return;
    entry->hasRepliedMessage = true;
    entry->repliedMessage = quoted;
    if (entry->bubble)
        entry->bubble->setQuotedMessage(quoted);
}

QRect ChatMessageContainer::messageGeometry(const QString &id) const
{
    const int index = indexOf(m_entries.value(id));
    return index < 0 ? QRect() : placeAt(index);
}

QString ChatMessageContainer::messageReaching(int y, QRect *place) const
{
    // The places lie one under the other in the layout's order.
    int low = 0;
    int high = m_order.size();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (placeAt(middle).bottom() < y)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == m_order.size())
        return QString();
    *place = placeAt(low);
    return m_order.at(low).entry->message.messageId();
}

// Releasing and making again -------------------------------------------------------------------

bool ChatMessageContainer::mayRelease(const Message &message)
{
    return message.isNotice() || message.isCall() || message.minorType() == MessageMinorType::Text;
}

bool ChatMessageContainer::holdsOnlyRemakeable() const
{
    for (const Entry *entry : m_entries) {
        if (!mayRelease(entry->message))
            return false;
    }
    return true;
}

bool ChatMessageContainer::isBusy(const ChatMessageWidget *bubble) const
{
    // Placed by the layout at least once, so its place is known; no text selected, no key
    // focus and no flash under way, which a bubble made again would not have.
    if (!bubble->testAttribute(Qt::WA_Moved))
        return true;
    if (const FlatTextView *text = bubble->textBody()) {
        if (text->textCursor().hasSelection())
            return true;
    }
    const QWidget *focus = QApplication::focusWidget();
    return (focus && bubble->isAncestorOf(focus)) || bubble->isFlashing();
}

ChatMessageWidget *ChatMessageContainer::createBubble(const Entry &entry)
{
    const bool incoming = entry.message.userId() != Globals::userName();
    auto *bubble = new ChatMessageWidget(entry.message, incoming ? 1 : 0, entry.hasRepliedMessage,
                                         entry.repliedMessage, this);
    relaySignals(bubble, false);
    bubble->setObjectName(QLatin1String(kBubbleName));
    bubble->setSenderName(m_senderName);
    return bubble;
}

void ChatMessageContainer::restoreBubble(ChatMessageWidget *bubble, const Entry &entry) const
{
    const QString userId = bubble->userId();
    const auto avatar = m_senderAvatars.constFind(userId);
    if (avatar != m_senderAvatars.cend())
        bubble->setAvatar(*avatar);
    const auto name = m_senderNames.constFind(userId);
    if (name != m_senderNames.cend())
        bubble->setSenderName(*name);
    const QString quoted = bubble->repliedUserId();
    const auto quotedName = quoted.isEmpty() ? m_quotedNames.cend() : m_quotedNames.constFind(quoted);
    if (quotedName != m_quotedNames.cend())
        bubble->setReplySenderName(*quotedName);
    const auto forward = m_forwardInfos.constFind(entry.message.messageId());
    if (forward != m_forwardInfos.cend())
        bubble->setForwardInfo(*forward);
    bubble->setLastViewCountTime(entry.lastViewSecond, entry.viewCounted);
}

ChatMessageWidget *ChatMessageContainer::buildAt(int index)
{
    Entry *entry = m_order.at(index).entry;
    if (entry->bubble)
        return entry->bubble;
    ChatMessageWidget *bubble = createBubble(*entry);
    restoreBubble(bubble, *entry);
    const QRect kept = placeAt(index);
    delete m_layout->takeAt(index);
    m_layout->insertWidget(index, bubble);
    entry->bubble = bubble;
    ++m_liveCount;
    ++m_releasableLive;
    // Straight into the kept place, so nothing on screen waits for the next layout pass. Its
    // height is known once it shows: its own layout sizes the text then.
    bubble->move(kept.topLeft());
    bubble->show();
    keepDateLabelOnTop();
    const int height = bubble->hasHeightForWidth() ? bubble->heightForWidth(width()) : bubble->sizeHint().height();
    bubble->setGeometry(QRect(kept.x(), kept.y(), width(), height));
    m_lastBubbleHeight = height;
    return bubble;
}

void ChatMessageContainer::releaseAt(int index)
{
    Entry *entry = m_order.at(index).entry;
    ChatMessageWidget *bubble = entry->bubble;
    entry->message = bubble->getMessage();
    entry->lastViewSecond = bubble->lastViewCountTime(false);
    entry->viewCounted = bubble->lastViewCountTime(true) != 0;
    // The height the layout gives it at this width, whether or not it has laid it out since.
    const QRect place = bubble->geometry();
    entry->keptHeight = bubble->hasHeightForWidth() ? bubble->heightForWidth(width()) : bubble->sizeHint().height();
    m_lastBubbleHeight = entry->keptHeight;
    delete m_layout->takeAt(index);
    auto *kept = new KeptPlace(entry->keptHeight);
    m_layout->insertItem(index, kept);
    kept->setGeometry(QRect(place.x(), place.y(), place.width(), entry->keptHeight));
    entry->bubble = nullptr;
    --m_liveCount;
    --m_releasableLive;
    bubble->disconnect(this);
    bubble->blockSignals(true);
    bubble->hide();
    bubble->deleteLater();
}

ChatMessageWidget *ChatMessageContainer::makeBubble(const QString &id)
{
    const int index = indexOf(m_entries.value(id));
    return index < 0 ? nullptr : buildAt(index);
}

int ChatMessageContainer::keepBubblesBetween(int buildTop, int buildBottom, int releaseTop, int releaseBottom,
                                             int anchorY, const ReleaseCheck &letGo)
{
    // A held day places its bubbles later: their places are not known yet.
    // With no bubble it may release and none to make, the day has nothing to do: a day of
    // pictures, whose bubbles stay, is not walked at every step.
    if (m_layoutHolds > 0 || (m_releasableLive == 0 && (buildBottom < 0 || buildTop > height())))
        return 0;
    int grown = 0;
    for (int i = 0; i < m_order.size(); ++i) {
        const Entry *entry = m_order.at(i).entry;
        const QRect place = placeAt(i);
        if (entry->bubble) {
            const bool far = place.bottom() < releaseTop || place.top() > releaseBottom;
            if (far && entry->releasable && !isBusy(entry->bubble) && letGo(entry->bubble))
                releaseAt(i);
        } else if (place.bottom() >= buildTop && place.top() <= buildBottom) {
            const ChatMessageWidget *bubble = buildAt(i);
            if (place.top() >= anchorY)
                grown += bubble->height() - place.height();
        }
    }
    return grown;
}

// Insertion ------------------------------------------------------------------------------------

bool ChatMessageContainer::insertMessage(const Message &message, bool hasRepliedMessage,
                                         const Message &repliedMessage, Arrival arrival, bool build)
{
    const QString id = message.messageId();
    if (Entry *known = m_entries.value(id)) {
        const bool moved = known->message.sendTimeInGmt() != message.sendTimeInGmt();
        known->message = message;
        // A quote that waited for its message takes it when the message comes with the reply.
        if (hasRepliedMessage && !repliedMessage.isEmpty() && known->repliedMessage.isEmpty())
            setQuotedMessage(id, repliedMessage);
        if (moved) {
            takeOutOfOrder(known);
            insertInTimeOrder(known, message.sendTimeInGmt());
        }
        if (ChatMessageWidget *shown = known->bubble) {
            shown->setMessage(message);
            if (moved)
                shown->setTime(message.sendTimeInGmt());
            shown->updateEditedLabel(message.userId(), message.condition() == MessageCondition::Edited);
            shown->updateStateIcon();
            shown->updateHeaderLayout();
        }
        return true;
    }
    auto *entry = new Entry;
    entry->message = message;
    entry->hasRepliedMessage = hasRepliedMessage;
    entry->repliedMessage = repliedMessage;
    entry->releasable = mayRelease(message);
    entry->arrival = arrival == Arrival::Older ? --m_olderArrival : ++m_newerArrival;
    if (build || !entry->releasable) {
        entry->bubble = createBubble(*entry);
        ++m_liveCount;
        if (entry->releasable)
            ++m_releasableLive;
    } else {
        entry->keptHeight = m_lastBubbleHeight > 0 ? m_lastBubbleHeight : scale(kUnmadeBubbleHeight);
    }
    insertInTimeOrder(entry, message.sendTimeInGmt());
    m_entries.insert(id, entry);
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
    auto *entry = new Entry;
    entry->message = message;
    entry->bubble = bubble;
    entry->arrival = ++m_newerArrival;
    ++m_liveCount;
    insertInTimeOrder(entry, message.sendTimeInGmt());
    m_entries.insert(message.messageId(), entry);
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
    Entry *entry = m_entries.take(id);
    if (!entry)
        return;
    takeOutOfOrder(entry);
    m_forwardInfos.remove(id);
    if (ChatMessageWidget *bubble = entry->bubble) {
        --m_liveCount;
        if (entry->releasable)
            --m_releasableLive;
        bubble->disconnect(this);
        bubble->blockSignals(true);
        // Off the screen now; taken apart after the next paint, so many leaving at once do
        // not hold the view up.
        bubble->hide();
        bubble->deleteLater();
    }
    delete entry;
}

void ChatMessageContainer::removeAllMessages()
{
    const QStringList ids = m_entries.keys();
    for (const QString &id : ids)
        removeMessage(id);
}

QStringList ChatMessageContainer::messageIdsUpTo(qint64 time) const
{
    QStringList ids;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it.value()->message.sendTimeInGmt() <= time)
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
    Entry *entry = m_entries.value(id);
    if (!entry)
        return;
    if (entry->bubble)
        entry->bubble->changeMessageState(state);
    else
        entry->message.setState(state);
}

void ChatMessageContainer::setLikesAndViews(const QString &id, int likes, int views)
{
    Entry *entry = m_entries.value(id);
    if (!entry)
        return;
    if (entry->bubble) {
        entry->bubble->setLikeViewCounts(likes, views);
        return;
    }
    // As the bubble keeps them: views never go back, likes follow the server.
    if (views >= entry->message.views())
        entry->message.setViews(views);
    if (likes >= 0)
        entry->message.setLikes(likes);
}

void ChatMessageContainer::setForwardInfo(const ForwardInfo &detail)
{
    Entry *entry = m_entries.value(detail.getMessageId());
    if (!entry)
        return;
    m_forwardInfos.insert(detail.getMessageId(), detail);
    if (entry->bubble)
        entry->bubble->setForwardInfo(detail);
}

void ChatMessageContainer::updateSenderInfo(const QString &userId, const QString &name, const QPixmap &avatar,
                                            const QString &replyUserId, const QString &replyName)
{
    if (!avatar.isNull())
        m_senderAvatars.insert(userId, avatar);
    m_senderNames.insert(userId, name);
    if (!replyUserId.isEmpty())
        m_quotedNames.insert(replyUserId, replyName);
    m_quotedNames.insert(userId, name);
    for (const Placed &placed : qAsConst(m_order)) {
        ChatMessageWidget *bubble = placed.entry->bubble;
        if (!bubble)
            continue;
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
    keepDateLabelOnTop();
}

void ChatMessageContainer::keepDateLabelOnTop()
{
    // A bubble made after the label stacks above it, and a wide or tall one would cover it
    // where it floats; raising it when it is already on top would only search the day's
    // children.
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

bool ChatMessageContainer::event(QEvent *event)
{
    // Qt lays a widget out at its request only while it is shown. A day hidden far from the
    // view is laid out all the same, so the board hears of its new height and the days under
    // it keep their places.
    if (event->type() == QEvent::LayoutRequest && isHidden())
        m_layout->activate();
    return QWidget::event(event);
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

void ChatMessageContainer::addCandidate(Entry *entry, CandidateMap &candidates, qint64 now) const
{
    if (candidates.size() >= kMaxLikeViewCandidates)
        return;
    ChatMessageWidget *bubble = entry->bubble;
    const qint64 last = bubble ? bubble->lastViewCountTime(false) : entry->lastViewSecond;
    if (now - last < kLikeViewPeriodSecs)
        return;
    const Message message = bubble ? bubble->getMessage() : entry->message;
    QString sourceId;
    if (likeViewCandidate(message, &sourceId))
        candidates.insert(message.messageId(), sourceId);
    if (bubble)
        bubble->setLastViewCountTime(now, false);
    else
        entry->lastViewSecond = now;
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
    // A released message is far from the view: never in it, only a candidate.
    const auto inViewAt = [this, &shown](int index) {
        const ChatMessageWidget *bubble = m_order.at(index).entry->bubble;
        return bubble && isBubbleInView(bubble, shown);
    };
    // The messages lie top to bottom in time order: skip those wholly above the view.
    int i = 0;
    if (!shown.isEmpty() && !(collect && prefetch)) {
        int above = 0;
        int below = m_order.size();
        while (above < below) {
            const int middle = (above + below) / 2;
            if (placeAt(middle).bottom() < shown.top())
                above = middle + 1;
            else
                below = middle;
        }
        i = qMax(0, above - kBubblesBefore);
    }
    for (; i <= last; ++i) {
        if (inViewAt(i)) {
            inView.insert(m_order.at(i).entry->bubble);
            if (!collect)
                continue;
            const int to = qMin(last, i + kBubblesAfter);
            for (int j = qMax(0, i - kBubblesBefore); j <= to; ++j) {
                if (j == i)
                    continue;
                if (inViewAt(j)) {
                    if (j > i)
                        inView.insert(m_order.at(j).entry->bubble);
                } else {
                    addCandidate(m_order.at(j).entry, candidates, now);
                }
            }
            i = to;
        } else if (collect && prefetch) {
            addCandidate(m_order.at(i).entry, candidates, now);
        } else if (!shown.isEmpty() && placeAt(i).top() > shown.bottom()) {
            break;
        }
    }
    return inView;
}
