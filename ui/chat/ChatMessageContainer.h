#pragma once

#include "model/command/Command.h"
#include "model/message/ForwardInfo.h"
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
class DayColumnLayout;
class QLabel;
class UploadRequest;

// One calendar day of a chat window: the day's date label, pinned under the top of the view
// while the day is on screen, and the day's messages in send-time order (equal times in the
// order the chat holds them). It makes, updates and removes the bubbles and relays their requests
// to the window; the window decides which messages belong here. A bubble far from the view
// may be released (`keepBubblesBetween`): its widgets go, and the day keeps the message, the
// bubble's place at the height it last had, and what it was told since, so that the bubble
// made again shows the same. GUI thread.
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

    // Where a message not shown yet stands among those of the same send time: a new message
    // after them, a message of a page (which lists the newest first, older pages later)
    // before them.
    enum class Arrival { Newer, Older };

    // Updates the bubble that shows the message's id (moving it when its time changed, among
    // its equal times where it stood) or makes one. Without `build`, a message whose bubble
    // may be released goes in released, in a place as high as the day's last bubble, to be
    // made when the view comes near (`keepBubblesBetween`). Always true.
    bool insertMessage(const Message &message, bool hasRepliedMessage, const Message &repliedMessage,
                       Arrival arrival = Arrival::Newer, bool build = true);
    // The shown message of the id, from its bubble or, released, as last kept; false when
    // the day holds none.
    bool shownMessage(const QString &id, Message *out) const;
    // The reply's quote shows `quoted`, its bubble made or not.
    void setQuotedMessage(const QString &replyId, const Message &quoted);
    // A bubble for a file being sent; `message` receives the message the bubble will send.
    ChatMessageWidget *addUploadBubble(const UploadRequest &request, const QString &conversationId,
                                       int requestType, const QString &caption, Message &message,
                                       const Message &repliedMessage);

    // While held (calls nest), bubbles go in and out without laying the day out: showing a
    // bubble in a shown day would lay out the day and every ancestor at once, for each
    // bubble of a page. The last release lays the day out once.
    void holdLayout();
    void releaseLayout();

    // Removes the message and deletes its bubble; an id not shown here does nothing.
    void removeMessage(const QString &id);
    void removeAllMessages();
    QStringList messageIds() const { return m_entries.keys(); }
    // The ids in the order the day shows them, the earliest first.
    QStringList orderedMessageIds() const;
    // The ids of the messages sent at or before `time` (milliseconds).
    QStringList messageIdsUpTo(qint64 time) const;
    void removeMessagesUpTo(qint64 time);
    bool isEmpty() const { return m_entries.isEmpty(); }
    int messageCount() const { return m_entries.size(); }
    bool contains(const QString &id) const { return m_entries.contains(id); }

    // The bubble of the id while it is not released; null for a released one.
    ChatMessageWidget *messageWidget(const QString &id) const;
    // The bubble of the id, made again in its place first when it was released; null for an
    // id not shown here.
    ChatMessageWidget *makeBubble(const QString &id);
    // The message's place in the container (its bubble's, or the one kept for it).
    QRect messageGeometry(const QString &id) const;
    // The first message whose place reaches below `y` (container coordinates), with that
    // place in `place`; empty when none does.
    QString messageReaching(int y, QRect *place) const;
    // The bubbles not released, from the earliest to the latest.
    QList<ChatMessageWidget *> orderedBubbles() const;
    int liveBubbleCount() const { return m_liveCount; }
    // Whether a bubble the day may release is made (see `keepBubblesBetween`).
    bool hasReleasableBubbles() const { return m_releasableLive > 0; }
    // Whether every message of the day is of the kinds a bubble is made again for at no loss
    // (texts, notices, calls): nothing playing, sending or fetching lives in them.
    bool holdsOnlyRemakeable() const;

    // Asked before a bubble is released: false keeps it (the caller needs it, as a selected
    // one); true lets it go, the caller no longer pointing at it.
    using ReleaseCheck = std::function<bool(ChatMessageWidget *)>;
    // Makes the released bubbles that reach into [buildTop, buildBottom] again and releases
    // the bubbles wholly outside [releaseTop, releaseBottom] that may go (container
    // coordinates). Only text, call and notice bubbles are released: the others hold
    // transfers, players and pictures being fetched. Returns how much taller the bubbles
    // made again at or below `anchorY` came out than the places kept for them (a text
    // edited since they went), for the caller to keep the view where it was.
    int keepBubblesBetween(int buildTop, int buildBottom, int releaseTop, int releaseBottom, int anchorY,
                           const ReleaseCheck &letGo);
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
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // One message of the day. While released, `bubble` is null and the layout holds a place
    // of `keptHeight` for it; `message` and the view counts are then the bubble's last.
    struct Entry
    {
        Message message;
        bool hasRepliedMessage = false;
        Message repliedMessage;
        ChatMessageWidget *bubble = nullptr;
        bool releasable = false;
        int keptHeight = 0;
        qint64 lastViewSecond = 0;
        bool viewCounted = false;
        // Orders equal send times: counts up for each newer message, down for each older one.
        qint64 arrival = 0;
    };
    struct Placed
    {
        qint64 sendTime;
        qint64 arrival;
        Entry *entry;
    };

    ChatMessageWidget *createBubble(const Entry &entry);
    // What the window told the day's bubbles, given to one made again.
    void restoreBubble(ChatMessageWidget *bubble, const Entry &entry) const;
    void relaySignals(ChatMessageWidget *bubble, bool uploadBubble);
    static bool mayRelease(const Message &message);
    bool isBusy(const ChatMessageWidget *bubble) const;
    int indexOf(const Entry *entry) const;
    QRect placeAt(int index) const;
    ChatMessageWidget *buildAt(int index);
    void releaseAt(int index);
    // By send time, then by arrival.
    void insertInTimeOrder(Entry *entry, qint64 sendTime);
    void takeOutOfOrder(Entry *entry);
    void addCandidate(Entry *entry, CandidateMap &candidates, qint64 now) const;
    void requestForwardInfo(const Message &message);
    void centreDateLabel();
    void keepDateLabelOnTop();
    void moveDateLabel(const QPoint &to);

    DayColumnLayout *m_layout = nullptr;
    QLabel *m_dateLabel = nullptr;
    QMap<QString, Entry *> m_entries;
    // The layout's order (one item per message: its bubble or its kept place), with each
    // message's send time, for the binary search.
    QVector<Placed> m_order;
    int m_liveCount = 0;
    int m_releasableLive = 0;
    qint64 m_newerArrival = 0;
    qint64 m_olderArrival = 0;
    // The height of the bubble last made or released, for the places of those not made yet.
    int m_lastBubbleHeight = 0;
    // The sender names, avatars, quoted senders' names and forward details the window gave,
    // for bubbles made again.
    QHash<QString, QString> m_senderNames;
    QHash<QString, QPixmap> m_senderAvatars;
    QHash<QString, QString> m_quotedNames;
    QHash<QString, ForwardInfo> m_forwardInfos;
    QDate m_date;
    QString m_senderName;
    int m_layoutHolds = 0;
};
