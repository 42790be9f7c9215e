#pragma once

#include "model/command/Command.h"
#include "model/message/Message.h"

#include <QContextMenuEvent>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <functional>

class ChatMessageWidget;
class ForwardInfo;
class QLabel;
class QVBoxLayout;
class UploadRequest;

// One calendar day of a chat window: the day's date label, pinned under the top of the view
// while the day is on screen, and the day's bubbles in send-time order (equal times keep the
// order they came in). It makes, updates and removes the bubbles and relays their requests
// to the window; the window decides which messages belong here. GUI thread.
class ChatMessageContainer : public QWidget
{
    Q_OBJECT
public:
    // A post's like-and-view candidates of one analysis: its id to the id of the channel post
    // it was forwarded from, or to an empty id for a post of the channel itself.
    using CandidateMap = QHash<QString, QString>;
    // The visibility analysis's clock, whole seconds.
    using SecondsClock = std::function<qint64()>;

    // At most this many like-and-view candidates per analysis.
    static constexpr int kMaxLikeViewCandidates = 10;
    // A post is asked for (or reported) at most once in this many seconds.
    static constexpr qint64 kLikeViewPeriodSecs = 60;

    explicit ChatMessageContainer(QWidget *parent = nullptr);
    ~ChatMessageContainer() override;

    // Stores the day and writes the date label in the interface language's calendar.
    void setDate(const QDate &date);
    QDate date() const { return m_date; }
    // The name given to the bubbles made from now on (a channel's or a bot's name).
    void setSenderName(const QString &name);

    // Updates the bubble that shows the message's id (moving it when its time changed) or
    // makes one. Always true.
    bool insertMessage(const Message &message, bool hasRepliedMessage, const Message &repliedMessage);
    // A bubble for a file being sent; `message` receives the message the bubble will send.
    ChatMessageWidget *addUploadBubble(const UploadRequest &request, const QString &conversationId,
                                       int requestType, const QString &caption, Message &message,
                                       const Message &repliedMessage);

    // While held (calls nest), bubbles go in and out without laying the day out: showing a
    // bubble in a shown day would lay out the day and every ancestor at once, for each
    // bubble of a page. The last release lays the day out once.
    void holdLayout();
    void releaseLayout();

    // Removes and deletes the bubble of the id; an id not shown here does nothing.
    void removeMessage(const QString &id);
    void removeAllMessages();
    QStringList messageIds() const { return m_bubbles.keys(); }
    // The ids of the bubbles sent at or before `time` (milliseconds).
    QStringList messageIdsUpTo(qint64 time) const;
    void removeMessagesUpTo(qint64 time);
    bool isEmpty() const { return m_bubbles.isEmpty(); }
    int messageCount() const { return m_bubbles.size(); }

    ChatMessageWidget *messageWidget(const QString &id) const { return m_bubbles.value(id); }
    // The bubbles from the earliest to the latest.
    QList<ChatMessageWidget *> orderedBubbles() const;
    QLabel *dateLabel() const { return m_dateLabel; }

    void changeMessageState(const QString &id, int state);
    void setLikesAndViews(const QString &id, int likes, int views);
    void setForwardInfo(const ForwardInfo &detail);
    // The sender's name and avatar (a null avatar keeps the shown one) on every bubble of the
    // user, and the quoted sender's name on every bubble quoting `replyUserId` or the user.
    void updateSenderInfo(const QString &userId, const QString &name, const QPixmap &avatar,
                          const QString &replyUserId, const QString &replyName);
    // Pins the date label at the global y, kept inside the container.
    void placeDateLabel(int globalY);

    // Visibility analysis: the bubbles in view. With `collect`, the posts around those in
    // view (and, with `prefetch`, every post out of view) become like-and-view candidates.
    QSet<ChatMessageWidget *> visibleBubbles(CandidateMap &candidates, bool prefetch, bool collect,
                                             const SecondsClock &clock) const;
    static void addLikeViewCandidate(ChatMessageWidget *bubble, CandidateMap &candidates, qint64 now);
    // Whether the message enters like-and-view maps, and under which source id.
    static bool likeViewCandidate(const Message &message, QString *sourceId);
    // The part of the container on screen, in its own coordinates; empty when none is.
    QRect shownRect() const;
    static bool isBubbleInView(const ChatMessageWidget *bubble, const QRect &shown);

signals:
    void setFilePath(Message msg);
    void likeStatusChange(QString msgId, bool liked);
    void replyMessage(Message mess);
    void editMessage(Message mess);
    void replyOutLineClicked(QString msgID);
    void forwardMessage(QList<Message> msg);
    void stickerClicked(QString packageId);
    void command(Command command, QVariant request);
    void deleteMessageSignal(Message msg);
    void cancelSendSignal(Message msg);
    void removeCaption(Message msg);
    void contextMenuInitiated(QContextMenuEvent *event, Message msg);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Placed
    {
        qint64 sendTime;
        ChatMessageWidget *bubble;
    };

    void relaySignals(ChatMessageWidget *bubble, bool uploadBubble);
    // After every bubble sent at or before the bubble's time.
    void insertInTimeOrder(ChatMessageWidget *bubble, qint64 sendTime);
    void takeOutOfOrder(ChatMessageWidget *bubble);
    void requestForwardInfo(const Message &message);
    void centreDateLabel();
    void moveDateLabel(const QPoint &to);

    QVBoxLayout *m_layout = nullptr;
    QLabel *m_dateLabel = nullptr;
    QMap<QString, ChatMessageWidget *> m_bubbles;
    // The layout's order, with each bubble's send time, for the binary search.
    QVector<Placed> m_order;
    QDate m_date;
    QString m_senderName;
    int m_layoutHolds = 0;
};
