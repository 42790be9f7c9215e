#pragma once

#include "model/command/Command.h"
#include "model/conversation/MessageReply.h"
#include "model/message/Message.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVector>

#include <functional>

class BoardColumnLayout;
class BoardRequests;
class ChannelBulkMessageRemovedMessage;
class ChatMessageContainer;
class ChatMessageWidget;
class ChatWidgetData;
class ConversationClearedMessage;
class CustomScrollArea;
class ForwardInfo;
class LVReply;
class MessageBoard;
class MessagePair;
class QLabel;
class QPropertyAnimation;
class QSpacerItem;
class QVBoxLayout;
class QtMaterialIconButton;
class UploadRequest;

// The history a chat window shows: the pages asked for and going in, one container per
// calendar day on the board, the bubbles made near the view and released far from it, the
// visibility analysis behind seen reports, views and likes, and the scroll-end button. It
// builds the window's scroll area, the board and its layouts and is the only code that
// changes them; the bubbles' requests reach the window through its `BoardRequests`, the
// core's through `command`, page requests through `pageWanted`. Owned by its chat window,
// whose bound data it reads; GUI thread.
class ChatHistory : public QObject
{
    Q_OBJECT
public:
    // The paging anchor that says the archive has nothing older.
    static const QString kNoMoreMessages;
    // Messages asked for per page, whatever a caller passes.
    static constexpr int kPageSize = 20;
    // The count passed with the newest page's request and with an older page's.
    static constexpr int kFirstPageArgument = 15;
    static constexpr int kPageArgument = 30;
    // No page request within this long after the last one.
    static constexpr int kPagingGuardMs = 50;
    static constexpr int kVisibilityPeriodMs = 1000;
    // An older page goes in this many messages per turn of the event loop, so no frame waits
    // for a whole page of bubbles to be built; the newest page goes in at once.
    static constexpr int kMessagesPerTurn = 5;
    // Bubbles within this many screens of the view are made again as they come near...
    static constexpr int kBuiltScreens = 2;
    // ... and released once further than this many away.
    static constexpr int kKeptScreens = 3;
    // A view at the bottom that would show more than this many messages once new ones went
    // in keeps only the newest `kKeptAtBottom`; the older come back page by page from the
    // device's store as the user scrolls up.
    static constexpr int kMaxShownAtBottom = 600;
    static constexpr int kKeptAtBottom = 200;

    // While one is open, the new messages of every chat window wait, and go in together when
    // the last one closes: each window lays its board out once for all of them, and makes
    // the bubbles only of those near its view. A window's other news makes what waits for it
    // go in first. GUI thread.
    class ArrivalBatch
    {
    public:
        ArrivalBatch();
        ~ArrivalBatch();
        ArrivalBatch(const ArrivalBatch &) = delete;
        ArrivalBatch &operator=(const ArrivalBatch &) = delete;
    };

    // Builds the scroll area (a child of `window`, which the history follows: its updates,
    // visibility and place on the screen) with the board in it; `data` and `requests` are the
    // window's and outlive the history.
    ChatHistory(QWidget *window, const ChatWidgetData &data, BoardRequests &requests);
    ~ChatHistory() override;

    // ---- The board ----
    CustomScrollArea *scrollArea() const { return m_scrollArea; }
    MessageBoard *board() const { return m_board; }
    // The days top to bottom, then the bottom spacer.
    BoardColumnLayout *containerLayout() const { return m_containerLayout; }
    // The day labels pin themselves under this widget's bottom (the window's header).
    void pinDayLabelsUnder(const QWidget *header);
    // The room kept clear under the board's last line and the scroll-end button: the height of
    // what floats over the board's bottom.
    void setBottomGap(int gap);
    void setDropsAccepted(bool accepted);
    // A text in the middle of the empty board (a bot's start text), made once; it leaves the
    // board with the first message. Null before.
    void showStartText(const QString &text);
    QLabel *startText() const { return m_startText; }
    void removeStartText();
    // Straight to the newest message, as after sending.
    void jumpToBottom();

    // Days from 1 January 2014 to the local date of a send time (milliseconds); negative
    // before it.
    static int dayKey(qint64 sendTime);
    static QDate localDate(qint64 sendTime);

    // ---- Answers about the bound conversation, handed to the window's history by the list
    // entry and the main window (a recording history in the tests takes them in its place) ----
    // A page goes in behind those still going in, so the pages keep their order.
    virtual void addMessageList(const MessageReply &reply);
    void addMessageListResponse(const MessageReply &reply);
    void addMessages(const MessageReply &reply);
    virtual void addNewMessage(const Message &message);
    virtual void addMessagePair(const MessagePair &pair);
    virtual void changeMessageState(const QString &messageId, int state);
    virtual void updateLikesAndViews(const LVReply &reply);
    virtual void setMessageForwardInfo(const ForwardInfo &detail);
    virtual void removeDeletedMessage(const Message &message);
    virtual void removeDeletedChannelMessages(const ChannelBulkMessageRemovedMessage &removed);
    virtual void clearConversationHistory(const ConversationClearedMessage &cleared);
    // Drops every shown message and the paging state; with `requestAgain` the newest page is
    // asked for again, else only the scroll range follows the emptied board. The members'
    // avatars stay with the window.
    virtual void reset(bool requestAgain);
    // The user's name and avatar on every bubble of the user.
    void updateSenderInfo(const QString &userId, const QString &name, const QPixmap &avatar);

    // ---- Insertion and the shown messages ----
    // Files the message into the container of its day, a new one after those of its send
    // time, a page's before them; false for a message of another conversation or a deleted
    // one.
    bool insertMessage(const Message &message, bool hasRepliedMessage, const Message &repliedMessage,
                       bool fromPage = false);
    // The day's container, made and placed in date order when missing.
    ChatMessageContainer *containerForTime(qint64 sendTime);
    ChatMessageContainer *containerForDay(int dayKey) const { return m_dayContainers.value(dayKey); }
    // The day containers by day key.
    QMap<int, ChatMessageContainer *> dayContainers() const { return m_dayContainers; }
    // A pending bubble for a file being sent, in today's container; null when none was made.
    ChatMessageWidget *addUploadBubble(const UploadRequest &request, const QString &caption, const Message &replied);
    // The bubble of a shown message id (made again first when it was released, its day shown
    // again when it was hidden far from the view), or null.
    ChatMessageWidget *messageWidget(const QString &id);
    ChatMessageContainer *containerOf(const QString &id) const { return m_idContainers.value(id); }
    bool isMessageShown(const QString &id) const { return m_idContainers.contains(id); }
    int shownMessageCount() const { return m_idContainers.size(); }
    // Whether every day holds only messages whose bubbles are made again at no loss.
    bool holdsOnlyRemakeable() const;
    // The bubbles that hold widgets: those near the view, the selected ones and those being
    // sent; a long history scrolled through releases the rest.
    int liveBubbleCount() const;
    void removeMessages(const QStringList &ids);
    void removeMessageById(const QString &id);
    // Whether a page answered is still going in: the rest of its messages are not shown yet.
    bool isPageGoingIn() const { return !m_pendingPages.isEmpty(); }
    // Puts in at once what is left of the pages going in.
    void finishPendingPages();
    // Puts in at once the new messages waiting for an `ArrivalBatch` to close.
    void finishArrivals();

    // ---- Paging ----
    // Asks for the newest page when the board cannot scroll yet.
    virtual void initiateChatMessage();
    // Marks the page from `fromMessageId` as asked for; false, with nothing changed, while
    // that page is awaited already.
    bool startPageRequest(const QString &fromMessageId);
    QString lastFetchedMessageId() const { return m_lastFetchedMessageId; }
    void setLastFetchedMessageId(const QString &id) { m_lastFetchedMessageId = id; }
    void markNoMoreMessages() { m_lastFetchedMessageId = kNoMoreMessages; }
    void clearLastFetchedMessageId();
    bool canFetchMore() const { return m_lastFetchedMessageId != kNoMoreMessages; }
    bool hasScrollRange() const;
    // Asks for the next older page when the view has reached the anchor.
    void analyzeFetchingMessages();
    // After a page went in: the next anchor, and the next page when the view is there. The
    // device's newest page counts too, so that older pages are asked for without waiting for
    // the archive's copy of the newest; a newest page that brought nothing the board lacked
    // (`broughtNews` false) leaves an anchor already set where it is.
    void analyzeFetchingMessagesAfterResponse(const MessageReply &reply, bool broughtNews = true);
    QTimer *pagingGuard() { return &m_pagingGuard; }

    // ---- The view ----
    // Lets every day container pin its date label under the header.
    void placeDayLabels();
    // After the window was shown or resized: the day labels, and at the next turn the
    // bubbles the view now reaches.
    void followView();
    QtMaterialIconButton *scrollEndButton() const { return m_scrollEndButton; }

    // ---- Visibility, likes and views ----
    // The bubbles in view (with `collect`, asking for the counts of posts near them) and
    // their message ids.
    QSet<ChatMessageWidget *> visibleBubbles(bool collect);
    QStringList visibleMessageIds();
    // Of the bubbles in view, the newest by send time of the user's own sent messages; null
    // with none.
    ChatMessageWidget *newestOwnInView();
    // The visibility analysis's clock in whole seconds (tests set their own; empty restores
    // the local clock).
    void setSecondsClock(std::function<qint64()> clock);
    QTimer *visibilityTimer() { return &m_visibilityTimer; }

signals:
    void command(Command command, QVariant request);
    // After a page or a new message went in.
    void seenRequest();
    // A page should be asked for (through the window, whose kind decides how).
    void pageWanted(int count, const QString &fromMessageId);
    // The archive answered the page awaited.
    void pageAnswered();

public slots:
    virtual void startWidgetsVisibilityAnalysis();
    void finishLikeViewAnalysis();
    void startDownloadsIfSettingsChanged();
    void likeStatusChange(const QString &msgId, bool liked);
    void vScrollChanged(int value);
    void rangeChanged(int minimum, int maximum);
    void scrollToEnd();
    void scrollEndHideFinished();
    void scrollMessageResized();
    void scrollUp();
    void scrollDown();
    void replyOutLineClicked(const QString &msgID);
    // Writes every day's label again, against today as the clock says now.
    void redrawDayLabels();

protected:
    // A wheel over the scroll-end button scrolls the board under it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A new message with the one it replies to.
    struct Arrival
    {
        Message message;
        bool hasReplied = false;
        Message replied;
    };

    void buildBoard();
    // A new day's bubbles ask the window for replies, forwards, stickers, edits, captions,
    // file paths, menus, deletions and cancels.
    void wireRequests(ChatMessageContainer *container);
    void arrive(const Arrival &arrival);
    // The new messages of one batch, in the order they came: an update of a shown message
    // in place, the others together, made only near the view.
    void insertArrivals(const QList<Arrival> &arrivals);
    // Keeps room for `fresh` in a view at the bottom (see `kMaxShownAtBottom`): what goes
    // is the oldest, of what is shown first; the paging anchor moves to the oldest kept.
    bool trimForArrivals(QList<Arrival> &fresh);
    // Messages not shown yet, laid out once, their senders told once a day.
    void insertTogether(QList<Arrival> fresh);
    // `insertMessage`; without `build`, a message whose bubble may be released goes in
    // released.
    bool insertAs(const Message &message, bool hasRepliedMessage, const Message &repliedMessage, bool fromPage,
                  bool build);
    // What the reply's quote shows: the quoted message when the view holds it, else one of
    // only its id, noted so that the quote fills in when the message comes (`fillQuotesOf`).
    Message quotedBy(const Message &reply, bool *hasQuoted);
    // The quotes that waited for the message show it.
    void fillQuotesOf(const Message &quoted);
    int requestType() const;
    QString conversationId() const;
    bool isViewUpdating() const;
    void createScrollEndButton();
    void showScrollEndButton();
    void hideScrollEndButton();
    void reshowScrollEndButton();
    QPoint scrollEndButtonRestPos();
    ChatMessageContainer *createContainerForDay(int dayKey, const QDate &date);
    void insertContainerInLayout(ChatMessageContainer *container, int dayKey);
    void removeContainer(ChatMessageContainer *container);
    void updateSenderOf(ChatMessageContainer *container, const Message &message, bool hasRepliedMessage,
                        const Message &repliedMessage);
    bool isPageInFlight(const QString &fromMessageId) const;
    bool isLastFetchedMessageVisible();
    bool isScrolledHigherThanLastFetchedMessage() const;
    void forgetBubble(ChatMessageWidget *bubble);
    // Notes where the view stands: at the bottom, or at the topmost message in view.
    void noteViewAnchor();
    // After the content changed: a view at the bottom follows it to the new bottom; a view in
    // the history keeps its topmost message where it was, whatever went in or out above or
    // below (without one, it keeps its distance from the bottom, which changed by
    // `rangeChange`).
    void keepViewAnchored(int rangeChange);
    // Makes the bubbles near the view again and releases the far ones, keeping what the view
    // shows where it is; the days beyond the bubbles kept are hidden.
    void keepBubblesNearView();
    // Hides the shown days that are not `near` and shows those that are. A hidden day keeps its
    // place and height on the board, so the board paints and moves only the days near the
    // view, however many were loaded.
    void parkDaysBeyond(const QVector<ChatMessageContainer *> &near);
    // Whether the day may be hidden: none of its bubbles that would be released is made (one
    // the board holds, say), and the key focus is not in it.
    bool mayPark(const ChatMessageContainer *container) const;
    // Shows a hidden day for a bubble made in it; a later pass hides it again when it is far.
    void unpark(ChatMessageContainer *container);
    // The days top to bottom, as the board lays them out; kept until a day comes or goes.
    const QVector<ChatMessageContainer *> &orderedDays();
    // The indexes [first, last) of the days that reach into the board's band from `top` to
    // `bottom`, found by a search over the ordered days: a step of the view costs the days
    // near it, not all that were ever loaded.
    QPair<int, int> daysWithin(int top, int bottom);
    // The band the viewport shows on the board, widened by `screens` viewport heights each way.
    QPair<int, int> viewBand(int screens) const;
    // While a page goes in or messages go out, each day touched is laid out once at the end
    // (`releaseDays`) instead of once per bubble.
    void holdDay(ChatMessageContainer *container);
    void releaseDays();
    void withDaysHeld(const std::function<void()> &change);
    // Gives the board the size its content asks, then lays it out once.
    void fitBoardToContent();
    // One turn of the page at the head of the pending ones; all of it when asked, or when it
    // is the newest page.
    void insertPendingTurn(bool all);
    void insertPageMessage(const MessageReply &reply, const QList<Message> &messages, int index);
    void requestLikesViews(const QHash<QString, QString> &candidates);
    void requestStoreViews(const QHash<QString, QString> &views);
    void stayedInAnalysis(const QSet<ChatMessageWidget *> &stayed, QHash<QString, QString> &views, qint64 now);
    void wentOutAnalysis(const QSet<ChatMessageWidget *> &wentOut, QHash<QString, QString> &views, qint64 now);
    void cameInAnalysis(const QSet<ChatMessageWidget *> &cameIn, qint64 now);

    // Pages answered and not wholly in yet, in the order they came, with the index of the
    // next message of the first; the timer runs the next turn.
    struct PendingPage
    {
        MessageReply reply;
        int next = 0;
        quint64 serial = 0;
        // Whether it held a message the board did not show when it was answered.
        bool news = true;
    };

    QWidget *const m_window;
    const ChatWidgetData &m_data;
    BoardRequests &m_requests;
    CustomScrollArea *m_scrollArea = nullptr;
    MessageBoard *m_board = nullptr;
    BoardColumnLayout *m_containerLayout = nullptr;
    QSpacerItem *m_bottomSpacer = nullptr;
    QVBoxLayout *m_overlayLayout = nullptr;
    QSpacerItem *m_overlaySpacer = nullptr;
    const QWidget *m_header = nullptr;
    QLabel *m_startText = nullptr;
    QMap<int, ChatMessageContainer *> m_dayContainers;
    // The days not hidden: those near the view at the last pass and those shown since.
    QSet<ChatMessageContainer *> m_shownDays;
    QVector<ChatMessageContainer *> m_orderedDays;
    bool m_orderedDaysStale = true;
    QHash<QString, ChatMessageContainer *> m_idContainers;
    // Quoted message id -> the shown replies whose quotes wait for it.
    QMultiHash<QString, QString> m_awaitedQuotes;
    QString m_lastFetchedMessageId;
    // The page asked for and not answered yet, and since when.
    QString m_pageInFlightFrom;
    QElapsedTimer m_pageInFlight;
    QTimer m_pagingGuard;
    int m_lastMaximum = 0;
    // Where the view stood when last noted.
    struct ViewAnchor
    {
        bool atBottom = true;
        QString messageId;
        // The message's top on the board.
        int y = 0;
    };
    ViewAnchor m_anchor;
    QtMaterialIconButton *m_scrollEndButton = nullptr;
    QPropertyAnimation *m_scrollEndShow = nullptr;
    QPropertyAnimation *m_scrollEndHide = nullptr;
    bool m_scrollEndHiding = false;
    bool m_resized = false;
    QTimer m_keepTimer;
    bool m_keepingBubbles = false;
    QSet<ChatMessageWidget *> m_previousVisible;
    QSet<ChatMessageWidget *> m_currentVisible;
    QTimer m_visibilityTimer;
    std::function<qint64()> m_secondsClock;
    bool m_holdingDays = false;
    QList<QPointer<ChatMessageContainer>> m_heldDays;
    QList<PendingPage> m_pendingPages;
    QList<Arrival> m_arrivals;
    // The view dropped its oldest messages for new ones: a page asked for before, from
    // another anchor, would leave a hole.
    bool m_trimmed = false;
    QTimer m_pageTurnTimer;
    bool m_insertingTurn = false;
    quint64 m_pageSerial = 0;
};
