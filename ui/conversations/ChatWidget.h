#pragma once

#include "chat/ChatWindow.h"
#include "model/command/Command.h"
#include "model/control/DraftMessage.h"
#include "model/conversation/ChatWidgetData.h"

#include <QEvent>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVector>
#include <QVariant>
#include <QWidget>

#include <functional>

class AddDotsToText;
class AvatarViewer;
class BotData;
class ChatWidgetRelay;
class CallMessage;
class ChannelBulkMessageRemovedMessage;
class ChannelInfo;
class Contact;
class ConversationClearedMessage;
class ElidedLabel;
class ForwardInfo;
class GroupInfo;
class IconViewer;
class LVReply;
class Members;
class Message;
class MessagePair;
class MessageReply;
class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class UnreadCountChange;
class UnreadCountWidget;

// One row of the conversation list (avatar, title, time, last-message line, unread badge,
// pin) and the owner of its conversation's chat window, made on first need: answers about
// the conversation arrive here through the conversation tab, update the row and go on to
// the window; the window's requests leave through the row's `command`. Keeps its own copy
// of the conversation's data and of what the row shows: its children are made when it is
// first shown, so the thousands of entries a list holds out of view cost little. Owned by
// the tab; GUI thread.
class ChatWidget : public QWidget
{
    Q_OBJECT

public:
    // Makes the chat window of an entry (a child of the entry); tests put in their own.
    using ChatWindowFactory = std::function<ChatWindow *(QWidget *parent)>;
    static void setChatWindowFactory(ChatWindowFactory factory);

    static constexpr int kTypingTimeoutMs = 30000;
    // A chat window left for this long (another chat opened, or the chat closed) is given
    // up when it can be made again at no loss, so a closed chat gives back what it took;
    // quick switches between a few chats still find their windows.
    static constexpr int kLeftWindowKeptMs = 30000;
    // Tests: the time a left window is kept (`kLeftWindowKeptMs` when negative).
    static void setLeftWindowKeptMs(int milliseconds);
    static constexpr int kDragOpenMs = 800;
    // The look values of "ChatWidgetStyleType".
    static const char kNormal[];
    static const char kSelected[];
    static const char kHovered[];

    explicit ChatWidget(QWidget *parent = nullptr);
    ~ChatWidget() override;

    // The list's relay, which hears what the row tells besides the row's own signals; the
    // list connects to it once for all its rows.
    void setRelay(ChatWidgetRelay *relay);

    // Makes the row's children once, showing what the row holds; the first show does it.
    void build();
    void setVisible(bool visible) override;
    bool isBuilt() const { return m_avatar != nullptr; }
    // Rows out of view that keep their children, at most, over every list: beyond them the
    // row hidden longest ago lets its children go (made again when it is shown), so a list
    // that thousands of conversations passed through costs what its view and a scroll's
    // worth around it show.
    static constexpr int kBuiltRowsOutOfView = 64;

    // Stores the data (every embedded record) and refreshes the row and the window from it.
    void setChatWidgetData(const ChatWidgetData &data);
    ChatWidgetData chatWidgetData() const { return m_data; }
    QString conversationId() const { return m_data.conversationId(); }
    int conversationType() const { return m_data.conversationType(); }
    bool isPinned() const { return m_data.conversationRef().pinned(); }

    // The conversation's chat window, made and bound on first need.
    ChatWindow *chatWindow();
    bool hasChatWindow() const { return !m_chatWindow.isNull(); }
    // Gives the window up: disconnected, emptied and deleted with everything it owns.
    void releaseChatWindow();
    // Gives the window up when it is still left and can be made again at no loss.
    void releaseLeftChatWindow();
    void exitChatWindowForwardState();
    void hideLoadingSign();

    // Selected without reporting the conversation seen (the core chose it, not the user).
    void selectWithoutSeen();
    bool isSelected() const { return m_styleType == QLatin1String(kSelected); }
    QString styleType() const { return m_styleType; }
    void setHovered();
    void clearHover();

    // Answers of the core for this conversation (each checks the id where the answer
    // carries one); the row changes and the window, when there is one, is told.
    void setPinned(bool pinned);
    void muteStatusUpdated(const QString &conversationId, bool muted);
    void unreadCountChanged(const UnreadCountChange &change);
    void channelDataUpdated(const ChannelInfo &channel);
    void groupDataUpdated(const GroupInfo &group);
    void botDataUpdated(const BotData &bot);
    void botRemoveKeyboard(const QString &conversationId);
    void setSimpleChatContact(const Contact &contact);
    void userBlocked(const Contact &contact);
    void setMembersInfo(const Members &members);
    void messageAdded(const Message &message);
    void messagePairAdded(const MessagePair &pair);
    void chatMessageResponse(const MessageReply &reply);
    void likesViewsResult(const LVReply &reply);
    void messageStateChanged(const QString &messageId, int state);
    void setForwardInfo(const ForwardInfo &detail);
    void changeComposingState(bool typing);
    void resetChatWindow();
    void setDraftReplyMessage(const Message &message);
    void lastMessageDeleted(const Conversation &conversation);
    void deleteMessage(const Message &message);
    void deleteChannelMessage(const ChannelBulkMessageRemovedMessage &removed);
    void setDraftMessage(const DraftMessage &draft);
    void conversationCleared(const ConversationClearedMessage &cleared);

    // The line's text for a call record: outgoing or incoming, with or without talk time.
    static QString callText(const CallMessage &call);

    // What the row shows, for tests and the list's keyboard.
    QString titleText() const;
    QString timeText() const;
    QString senderText() const;
    bool isSenderShown() const;
    QString kindText() const;
    bool isKindShown() const;
    QString lastMessageText() const;
    bool isTimeShown() const;
    bool isPinIconShown() const;
    bool isOfficialMarkShown() const;
    // Made with the row's children.
    UnreadCountWidget *unreadBadge();
    AvatarViewer *avatar();
    // Made by the first context menu.
    QMenu *contextMenu() const { return m_menu; }
    void prepareMenu();

signals:
    void clicked(ChatWidget *cw);
    void command(Command command, QVariant request);
    void lastMessageTimeChanged(QString id);
    void forwardMessage(QList<Message> msgList);
    void exitForwardState();
    void pinUnpinChatWidget(bool pinState, ChatWidget *chatWidget);
    void stickerClicked(QString packageId);
    void onTouch(QEvent::Type type, QPointF point);
    void mouseEntered(ChatWidget *chatWidget);
    void mouseLeft();
    void escapePressed();
    void dragedUrls(QList<QUrl> urls);
    void showContactProfile(Contact contact);

public slots:
    void showContactProfileSLOT();
    void select();
    void deselect();
    void avatarDownloadFinished(QImage image);
    void pinUnpinTriggerd();
    void viewInfoActionTriggered();
    void setDraftMessageSLOT(const DraftMessage &dm);
    void removeDraftMessage(bool forceStatus);
    void clickChatWidget();
    void composingFinish();
    void lastMsgSetText(const QString &str);

protected:
    bool event(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QVector<QWidget *> styledLabels() const;
    // Lets the row's children go; what they showed stays in the row.
    void unbuild();
    // The row, built, went out of view: counted among the built rows out of view, whose
    // oldest lets its children go beyond `kBuiltRowsOutOfView`.
    void noteHiddenBuilt();
    void forgetHiddenBuilt();
    // Emits the row's own signal and the relay's of the same name with the same values.
    template <typename... Params, typename... Args>
    void tell(void (ChatWidget::*own)(Params...), void (ChatWidgetRelay::*relayed)(Params...), Args &&...args);
    // The single-shot timer in `timer`, made on first use with its name and handler.
    QTimer *rowTimer(QTimer *&timer, const char *name, void (ChatWidget::*handler)(), Qt::TimerType type);
    void initChatWindow();
    void connectChatWindow(bool connecting);
    void updateChatWindowData(const ChatWidgetData &data);
    void updateAvatar(const ChatWidgetData &data);
    void setAvatarUrl(const QString &url);
    void applyAvatar();
    void setTitle(const QString &title);
    void setSender(const QString &text, bool shown);
    void setKindLine(const QString &text, bool shown);
    void setLastText(const QString &text);
    void setOfficialBadge(const ChatWidgetData &data);
    void showOfficialMark(bool show);
    void updatePinIcon();
    void setMuted(bool muted);
    void setUnreadCount(int count);
    void markSeen(int count);
    void setStyleType(const QString &type);
    void setNormal();
    void sendPinStatus(bool pinned);

    void refreshLastMessageLine();
    void showDraftLine(const DraftMessage &draft, qint64 time);
    void clearLastMessageLine(qint64 time);
    void setLastMessage(const Message &message, qint64 time);
    void setLastMessageContent(const Message &message);
    void setLastActivityTime(qint64 ms);
    void showTimeText();
    void hideSender();
    void setKind(const QString &text);
    void checkPageForNewerMessage(const MessageReply &reply);
    bool sameDraft(const DraftMessage &draft) const;
    // A member or visitor of a channel may not post: no drops, no forwards.
    bool isReadOnlyChannel() const;

    ChatWidgetData m_data;
    QPointer<ChatWidgetRelay> m_relay;
    QPointer<ChatWindow> m_chatWindow;
    QList<QMetaObject::Connection> m_windowConnections;
    AvatarViewer *m_avatar = nullptr;
    ElidedLabel *m_titleLabel = nullptr;
    QLabel *m_timeLabel = nullptr;
    QLabel *m_senderLabel = nullptr;
    QLabel *m_separatorLabel = nullptr;
    QLabel *m_kindLabel = nullptr;
    ElidedLabel *m_lastMessageLabel = nullptr;
    UnreadCountWidget *m_unreadBadge = nullptr;
    QHBoxLayout *m_officialBox = nullptr;
    QHBoxLayout *m_pinBox = nullptr;
    QLabel *m_officialMark = nullptr;
    IconViewer *m_pinIcon = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_pinAction = nullptr;
    QAction *m_viewInfoAction = nullptr;
    // Made on first use: most rows are never dragged over, typed in or opened.
    QTimer *m_dragOpenTimer = nullptr;
    QTimer *m_typingTimer = nullptr;
    QTimer *m_leftWindowTimer = nullptr;
    AddDotsToText *m_typingDots = nullptr;
    QString m_styleType;
    // What the row shows, held also while its children are not made.
    QString m_title;
    qint64 m_timeMs = 0;
    // The time the label's text was formed for, and the minute it was formed in.
    qint64 m_timeTextMs = -1;
    qint64 m_timeTextMinute = -1;
    QString m_senderText;
    bool m_senderShown = false;
    // The author the sender label names; empty while it names none.
    QString m_senderUserId;
    QString m_kindText;
    bool m_kindShown = true;
    QString m_lastText;
    int m_badgeCount = 0;
    bool m_badgeShown = false;
    bool m_muted = false;
    bool m_officialShown = false;
    QString m_avatarUrl;
    // The picture the avatar was last given, so that the same one is not drawn again.
    QString m_avatarId;
    int m_avatarType = -1;
    bool m_avatarApplied = false;
};
