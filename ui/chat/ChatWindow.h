#pragma once

#include "model/entity/LastSeen.h"
#include "chat/DeleteMessage.h"
#include "composer/EditMessageWidget.h"
#include "composer/FilesSenderWidget.h"
#include "composer/ForwardMessageWidget.h"
#include "composer/ReplyMessageWidget.h"
#include "kit/MainWindowMode.h"
#include "kit/PopUpWarning.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/command/Command.h"
#include "model/control/DraftMessage.h"
#include "model/conversation/ChatWidgetData.h"
#include "model/conversation/MessageReply.h"
#include "model/entity/CustomKey.h"
#include "model/entity/CustomKeyboard.h"
#include "model/file/UploadCategory.h"
#include "model/file/UploadRequest.h"
#include "model/file/VideoFileInfo.h"
#include "model/message/Message.h"
#include "model/message/PollData.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>

class AvatarDownloader;
class BlockedNotification;
class BotCustomKeyboardWidget;
class ChannelBulkMessageRemovedMessage;
class ChannelInfo;
class ChatHistory;
class ChatMessageContainer;
class ChatMessageWidget;
class ChatWindowTitle;
class ConversationClearedMessage;
class CustomScrollArea;
class ForwardInfo;
class ForwardStateMessage;
class LVReply;
class LoadingSign;
class Members;
class MessageBoard;
class MessageEditingWidget;
class MessagePair;
class QAction;
class QContextMenuEvent;
class QKeyEvent;
class QLabel;
class QMenu;
class QSpacerItem;
class QVBoxLayout;

// The view of one open conversation. Created, bound and fed by its conversation-list entry
// (which relays every answer about the conversation to it) and deleted only by that entry;
// the content panel shows at most one at a time. Requests leave through `command`, relayed
// by the entry. A header, a scrolling board of messages and a composer floating over the
// board's bottom, with the bars over the composer; out of sight it is not hidden but lowered
// with its updates off, so switching back is cheap. The history the board shows (pages, day
// containers, visibility, the scroll-end button) is its `ChatHistory`. GUI thread.
class ChatWindow : public QWidget
{
    Q_OBJECT
public:
    // What the attach button asks the user: the chosen files (none when cancelled). The
    // native dialog unless replaced (null restores it); tests put their own in its place.
    using FilesChooser = std::function<QStringList(QWidget *parent, const QString &caption,
                                                   const QString &folder, const QString &filter)>;
    // How long after the last keystroke of a one-to-one chat the pause notice goes out.
    static constexpr int kPausedComposingMs = 2000;

    explicit ChatWindow(QWidget *parent = nullptr);
    ~ChatWindow() override;

    // ---- Binding ----
    // The id of the list data the window was last given; empty before.
    QString conversationId() const { return m_data.conversationId(); }
    ChatWidgetData chatWidgetData() const { return m_data; }
    // Binds the window to the conversation (again whenever the entry's data changes).
    void setChatWidgetData(const ChatWidgetData &data);
    // The bound conversation's type (1 user, 2 group, 3 channel, 4 bot).
    int conversationType() const { return m_data.conversationType(); }
    // The message major type of the bound conversation's requests.
    int requestType() const;
    // The user's role in the bound channel (`MemberRole`); none for other kinds.
    int channelRole() const;
    // Whether the user may delete messages here: always in a one-to-one chat, as an owner or
    // admin in a group or channel, never with a bot.
    bool canDeleteMessages() const;
    // Hands the channel to the header; the poll button only for an owner or admin.
    void setChannelProfile(const ChannelInfo &channel);
    void setContact(const Contact &contact);
    void requestTitleLastSeen();
    void showLoadingSign();
    void placeLoadingSign();
    // Appended to the window's column under the board (a preview's join button).
    void addWidgetToLayout(QWidget *widget);
    // The bot's start text leaves the empty board once a message is on it.
    void removeBotStartText();
    // Shows the bot's keyboard: a keyboard offering the start key leaves only that key to
    // press (the input row goes), one without rows leaves the input alone.
    void setKeyboard(const CustomKeyboard &keyboard);
    bool muteStatus() const { return m_muted; }
    qint64 lastDraftTime() const { return m_lastDraftTime; }
    void setLastDraftTime(qint64 time) { m_lastDraftTime = time; }
    // The avatar and name of one user whose messages this window shows: made on first use,
    // asking the core for the user's contact, and kept (a child of the window) until the
    // window goes.
    AvatarDownloader *getUserAvatar(const QString &userId);
    // Whether the window was left (for another chat, or closed) and not shown since.
    bool isLeft() const { return m_left; }
    // Whether its owner may delete it and make it anew when the chat opens again at no loss:
    // its bubbles are all made again from their records, and nothing the user began here
    // (text in the composer, a reply, an edit, messages to forward, files to send) is open.
    bool mayBeRemade() const;

    // ---- The window's parts, for its features and the tests ----
    ChatHistory *history() const { return m_history; }
    ChatWindowTitle *title() const { return m_title; }
    MessageEditingWidget *composer() const { return m_composer; }
    MessageBoard *board() const { return m_board; }
    CustomScrollArea *scrollArea() const { return m_scrollArea; }
    QVBoxLayout *containerLayout() const { return m_containerLayout; }
    QtMaterialFlatButton *bottomButton() { return &m_bottomButton; }
    LoadingSign *loadingSign() const { return m_loadingSign; }
    // Made the first time the partner is blocked; null before.
    BlockedNotification *blockedNotification() const { return m_blockedNotification; }
    // Made the first time a bot chat is bound; null before.
    QLabel *botStartText() const { return m_botStartText; }
    // The bot's reply keyboard over the composer; made at the first binding of a bot chat,
    // null before and in other chats.
    BotCustomKeyboardWidget *keyboardWidget() const { return m_keyboardWidget; }
    ReplyMessageWidget *replyBar() { return &m_replyBar; }
    EditMessageWidget *editBar() { return &m_editBar; }
    ForwardMessageWidget *forwardBar() { return &m_forwardBar; }
    // Made on first need; null before.
    FilesSenderWidget *filesSender() const { return m_filesSender; }
    QTimer *pausedComposingTimer() { return &m_pausedComposingTimer; }
    QMenu *selectionMenu() const { return m_selectionMenu; }
    // Null until the first forward.
    ForwardStateMessage *forwardOverlay() const { return m_forwardOverlay; }

    // ---- The history: answers about the bound conversation, handed down by the list entry
    // to the window's `ChatHistory` ----
    virtual void addMessageList(const MessageReply &reply);
    virtual void addNewMessage(const Message &message);
    virtual void addMessagePair(const MessagePair &pair);
    virtual void changeMessageState(const QString &messageId, int state);
    virtual void updateLikesAndViews(const LVReply &reply);
    virtual void setMessageForwardInfo(const ForwardInfo &detail);
    virtual void removeDeletedMessage(const Message &message);
    virtual void removeDeletedChannelMessages(const ChannelBulkMessageRemovedMessage &removed);
    virtual void clearConversationHistory(const ConversationClearedMessage &cleared);
    // Drops every shown message and resets the scroll range; the members' avatars stay.
    virtual void resetChatWindow(bool requestAgain);
    // Asks the core for one page older than `fromMessageId` (the newest for an empty id).
    virtual void requestMessage(int count, const QString &fromMessageId);
    virtual void initiateChatMessage();
    virtual void startWidgetsVisibilityAnalysis();
    virtual void seen();
    // Files the message into the container of its day; false for a message of another
    // conversation or a deleted one.
    bool insertMessage(const Message &message, bool hasRepliedMessage, const Message &repliedMessage);
    // The bubble of a shown message id (made again first when it was released), or null.
    ChatMessageWidget *messageWidget(const QString &id) const;
    // Sends the seen report when the window shows at least one message.
    void markSeen(const QString &conversationId);

    // ---- Conversation-list and main-window operations ----
    // Asks the title to request the partner's last-seen state again.
    virtual void refreshLastSeen();
    virtual int selectedMessageCount() const;
    // Clears the selection and ends the title's selection mode when any message is selected.
    virtual void deselectMessages();
    // Whether the forward-selection overlay is up; the main window's Escape ends it first.
    virtual bool isForwardStateVisible() const;
    virtual void setBackButtonVisible(bool visible);
    virtual void mainWindowModeChanged(MainWindowMode mode);
    virtual void hideLoadingSign();
    // Hands the members' contacts to the downloaders of the users this window shows.
    virtual void setMembersInfo(const Members &members);
    virtual void setDraftMessage(const DraftMessage &draft);
    virtual void setGroupProfile(const GroupInfo &group);
    // The bound channel's record, for the title and the channel's bottom bar.
    virtual void setChannelInfo(const ChannelInfo &channel);
    virtual void updateContactBlockState(const Contact &contact);
    // The partner's typing state for the title: 1 typing, 0 not.
    virtual void setComposingState(int state);
    // The list entry's avatar picture has arrived.
    virtual void setAvatar(const QImage &image);
    // A channel member's or visitor's mute choice, for the bottom button's text; a hidden
    // bottom button hides the composer too.
    virtual void setMuteStatus(bool muted);

    // ---- Sending: text, stickers, typing notices, reply, edit, drafts, files, voice, polls ----
    static void setFilesChooser(const FilesChooser &chooser);
    // The attach dialog's filter: every file, with or without an extension.
    static QString attachFilter();
    // Upload errors after which a pending file bubble leaves the window altogether.
    static bool removesPendingBubble(int errorCode);
    // The upload category of the bound conversation: private, group, or channel for every
    // other kind (a bot's files too; the avatar category is never a message's).
    UploadCategory::Type uploadCategory() const;
    void touchLastDraftTime(qint64 time);

    // ---- Selection, deletion and forwarding ----
    // Whether the confirmation offers deleting for the other side too: one's own messages in
    // a one-to-one or bot chat, anything for a group's owner or admin, never in a channel.
    bool canDeleteForAll(const QList<Message> &messages) const;
    bool isGroupAdmin() const;
    bool isChannelAdmin() const;
    // Ends a selection: the board's and the header's selection bar.
    void clearSelection();
    // Tells the core which messages to delete and for whom; a channel's go in one bulk
    // removal, a bot chat's nowhere. The bubbles go when the core answers.
    void deleteMessages(const QList<Message> &list, bool deleteInReceiver);
    // The channel's bulk removal, sent only for its owner or admin.
    void deleteMessageRequest(const QList<Message> &list);
    // Fits the shared confirmation's option to this conversation before it is asked.
    void prepareDeletePopup();
    // On the window the messages are forwarded to: its forward bar holds and shows them.
    void setForwardMessages(const QList<Message> &messages);

signals:
    void command(Command command, QVariant request);
    void select();
    // After a page or a new message went in.
    void seenRequest();
    void goBackClicked();
    void escapePressed();
    // Left for another chat or hidden.
    void left();
    void forwardMessage(QList<Message> msgList);
    void exitForwardState();
    void stickerClicked(QString packageId);
    void setDraftMessageSIGNAL(DraftMessage draftMessage);
    void removeDraftMessage(bool forceStatus);
    void showContactProfile();
    void muteChannelClicked(bool mute);
    void createPoll(QString channelId);
    void stopRecording();

public slots:
    // true: the first page of messages is asked for at once.
    virtual void showChatWindow(bool needRequestMessages);
    virtual void hideChatWindow();
    virtual void onExitForwardState();
    // The keyboard to the composer, or to the send-files dialog while it waits.
    void focusInput();
    // Escape inside the chat; true when it did something.
    virtual bool onEscapePressed();
    virtual void setLastSeenTime(const QString &number, const QDateTime &dateTime,
                                 LastSeen::Presence presence = LastSeen::Presence::Unknown);
    // The chat session is not up: the partner's presence is not known from now on.
    void chatSessionLost();
    virtual void addTag(const QString &tag);
    virtual void keyPressed(QKeyEvent *event);
    virtual void sendSticker(const QString &packageId, const QString &stickerId, const QString &fileName);
    // Emits `select()`, so the list selects the window's entry.
    virtual void selectSidePanelWidget();
    // Puts a message into the reply bar.
    virtual void replyMessage(const Message &message);
    // Files dropped on or pasted into the conversation.
    virtual void clipboardData(const QList<QUrl> &urls);
    virtual void showProfile();
    virtual void avatarChanged(const QString &userID, const QString &userNickName, const QPixmap &avatar);
    void finishLikeViewAnalysis();
    void startDownloadsIfSettingsChanged();
    // The blocked bar's yes: the partner is unblocked; the core's answer hides the bar.
    void unblockUser();
    void showGroupProfile();
    void showChannelProfile();
    void showBotProfile();
    // The bottom button: in a group (one the user was removed from) it asks whether to delete
    // the history; elsewhere it does nothing.
    void muteClicked();
    // The answer to the history question; acts only on its own tag, and stops listening once
    // answered.
    void warningPopupResponse(PopUpWarning::response response, const QString &applicator);
    // A key of the bot's keyboard: the start key starts the bot, any other goes to it.
    void customKeyboardKeyPressed(const CustomKey &key);
    // Opens or closes the emoji and sticker picker over the composer.
    void showEmojiWidget();
    void hideEmojiWidget();
    // Floats the composer over the board's bottom and keeps the board's last line clear of it.
    void arrangeMessageEditingPos();

    // ---- Sending ----
    // The send action: an edit while the edit bar is open, else the trimmed text with the
    // reply it answers, then what the forward bar holds.
    void getMessage();
    // The composer's send key or button; only in send mode.
    void sendMessage();
    void sendRecordClicked();
    // Every outgoing message leaves here; its bubble comes with the core's answer.
    void sendXMPPMessage(const Message &msg);
    void inputTextChanged();
    void sendPausedComposing();
    void replyMessageWithoutGoingForDraft(const Message &msg);
    void closeReply();
    void closeEdit();
    void closeForward();
    void editMessage(const Message &mess);
    // Edits the newest of the user's own messages in view; with none in view, scrolls up.
    void onUpKeyPressed();
    void removeCaption(const Message &msg);
    // Keeps what the user typed as the conversation's draft when the window is left.
    void analyzeDrafting();
    void attachBtnClicked();
    // Files chosen by the attach button: a single picture waits in the send-files dialog for
    // a caption, anything else is sent at once.
    void sendFileList(const QStringList &filepaths);
    // Files the user has already checked (the send-files dialog's list): all sent at once.
    void sendFilesAtOnce(const QStringList &filepaths);
    void sendOneOtherFile(FilesSenderWidget::FileType filetype, const QString &caption, const QString &filepath);
    void sendImageFile(FilesSenderWidget::FileType filetype, const QString &caption, const QString &filepath);
    void sendClipboardImage(FilesSenderWidget::FileType filetype, const QString &caption, const QPixmap &pix);
    void sendVideoFile(const VideoFileInfo &vinfo, const QString &caption, const QPixmap &videoThumbNail,
                       const QUrl &videoUrl = QUrl());
    void sendPushtoTalkFile(const QString &voiceFilePath, int pttDuration);
    void uploadError(ChatMessageWidget *messageWidget, int errorCode);
    void setFilePath(const Message &msg);
    void showFileSendWidget();
    void clipboardImageData(const QPixmap &image);
    void pollBtnClicked();
    void postPoll(const QString &channelId, const PollData &pollData);

    // ---- Selection, deletion and forwarding ----
    // The board's count for the header's selection bar.
    void messageSelected(int num);
    // The selection's menu while messages are selected, else the bubble's own.
    void contextMenuInitiated(QContextMenuEvent *event, const Message &msg);
    // The selection menu's deselect: only the message its menu was opened on.
    void deselectSelectedMessage();
    // Asks to delete the selection, or `msg` when nothing is selected.
    void deleteMessageSLOT(const Message &msg);
    void deleteMessageSLOTForTitle();
    void deletePopupResponse(const QSet<Message> &toBeDeletedMessages, DeleteMessage::DeleteResponse rsp,
                             bool deleteInReceiver);
    // A message still waiting to go is taken back at once, for everyone.
    void cancelSendSlot(const Message &msg);
    // Forwards the selection in send-time order.
    void mainTitleForwardClicked();
    // Covers the window while the recipient is chosen.
    void ChoseChatRecipient();

protected:
    // Marks the page from `fromMessageId` as asked for and shows the loading sign; false,
    // with nothing changed, while that page is awaited already. Every page request goes
    // through it, an override's too.
    bool startPageRequest(const QString &fromMessageId);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildComposer();
    void buildBoard();
    void buildBottomButton();
    void buildTitle();
    void buildBars();
    void buildHistory();
    // A new day's bubbles ask the window for replies, forwards, stickers, edits, captions,
    // file paths, menus, deletions and cancels.
    void wireDayRequests(ChatMessageContainer *container);
    // A removed group offers to clear its history in place of the composer.
    void applyGroupRemovedState(const GroupInfo &group);
    void showBlockedNotification();
    void hideBlockedNotification();
    void showBotStartText(const QString &text);
    void setDropsAccepted(bool accepted);
    int composerHeightOrGap() const;
    void placeFileSender();
    // The bot keyboard.
    void initKeyboard();
    void createKeyboardWidget();

    // ---- Sending ----
    QString composerText() const;
    QString composerDraftText() const;
    bool isComposerEmpty() const;
    bool isForwardBarVisible() const { return m_forwardBar.isVisible(); }
    bool isReplyBarVisible() const { return m_replyBar.isVisible(); }
    bool isEditBarVisible() const { return m_editBar.isVisible(); }
    bool hasDraftContent() const;
    // Puts the composer's text in without a typing notice.
    void putComposerText(const QString &text);
    // The open reply bar's message becomes the one `message` answers; the bar closes.
    void attachReply(Message &message);
    bool sendForwardedMessages();
    bool sendEditedText();
    void sendEditMessage(const Message &edited, const QString &newText);
    void uploadAtOnce(const QString &path, const QString &caption);
    void addUploadMessage(const UploadRequest &request, const QString &caption);
    ChatMessageWidget *createUploadBubble(const UploadRequest &request, const QString &caption);
    void sendVideoFromPath(const QString &path, const QString &caption);
    void prepareFilesSenderWidget();
    void buildSending();
    // Binding puts the conversation's draft into the composer when it is newer.
    void applyConversationDraft();

    // ---- Selection, deletion and forwarding ----
    void buildSelectionMenu();
    void wireSelectionRequests(ChatMessageContainer *container);
    void sendDeletion(const QStringList &ids, bool onlyForMe);

    ChatWidgetData m_data;
    QHash<QString, AvatarDownloader *> m_avatarDownloaders;
    ChatWindowTitle *m_title = nullptr;
    CustomScrollArea *m_scrollArea = nullptr;
    MessageBoard *m_board = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QVBoxLayout *m_containerLayout = nullptr;
    QSpacerItem *m_bottomSpacer = nullptr;
    QVBoxLayout *m_overlayLayout = nullptr;
    QSpacerItem *m_overlaySpacer = nullptr;
    MessageEditingWidget *m_composer = nullptr;
    ChatHistory *m_history = nullptr;
    bool m_left = false;
    ReplyMessageWidget m_replyBar;
    EditMessageWidget m_editBar;
    ForwardMessageWidget m_forwardBar;
    QtMaterialFlatButton m_bottomButton;
    LoadingSign *m_loadingSign = nullptr;
    BlockedNotification *m_blockedNotification = nullptr;
    QLabel *m_botStartText = nullptr;
    qint64 m_lastDraftTime = 0;
    // Conversation actions: the last mute state given for the bottom button.
    bool m_muted = false;
    BotCustomKeyboardWidget *m_keyboardWidget = nullptr;

    // Sending.
    QTimer m_pausedComposingTimer;
    bool m_typingNotifications = true;
    FilesSenderWidget *m_filesSender = nullptr;

    // Selection, deletion and forwarding.
    Message m_contextMessage;
    QMenu *m_selectionMenu = nullptr;
    QAction *m_deselectAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_forwardAction = nullptr;
    ForwardStateMessage *m_forwardOverlay = nullptr;
};
