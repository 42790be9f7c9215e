#pragma once

#include "bubbles/ForwardedFromWidget.h"
#include "bubbles/UploaderWidget.h"
#include "model/command/Command.h"
#include "model/message/FileMessage.h"
#include "model/message/ForwardInfo.h"
#include "model/message/Message.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <limits>
#include <memory>

class DoubleStateButton;
class DoubleStateLabel;
class FlatTextArea;
class FlatTextView;
class IconButton;
class IconViewer;
class OtherFileWidget;
class PollWidget;
class PTTWidget;
class QAction;
class QContextMenuEvent;
class QFrame;
class ShadowPainter;
class QHBoxLayout;
class QMenu;
class QVBoxLayout;
class ReplyMessageOutLine;
class Thumbnail;

// One message in the chat view: a frame ("bubble") with, from the top, the sender's name,
// the quote of the message it answers, the origin of a forward, the body of its kind, its
// text and a footer (send state, edit mark, time, a channel post's counters). Stickers stand
// without a frame; calls and control notices get a small centred bubble. Made and fed by
// the chat view's day container (or by the chat window for a file being sent); it never
// talks to the core itself: its requests leave as signals. Peer text is always plain text.
// GUI thread.
class ChatMessageWidget : public UploaderWidget
{
    Q_OBJECT
public:
    // The bookkeeping value of a bubble out of view.
    static constexpr qint64 kNotInView = std::numeric_limits<qint64>::max();
    // The reply-target flash: grey for this long, then lighter every step.
    static constexpr int kFlashHoldMs = 500;
    static constexpr int kFlashStepMs = 100;

    // Which of the computed widths getMaximumWidth gives.
    enum WidthKind { BodyWidth = 0, ReplyWidth = 1, ForwardWidth = 2, FrameWidth = 3 };

    // What saving a file asks the user: the chosen path, or empty when cancelled.
    using SavePathChooser =
        std::function<QString(QWidget *parent, const QString &caption, const QString &start, const QString &filter)>;

    // An empty own bubble for a file being sent; setUploadRequest fills it.
    explicit ChatMessageWidget(QWidget *parent = nullptr);
    ChatMessageWidget(const Message &message, int direction, bool hasReply, const Message &replied,
                      QWidget *parent = nullptr);
    ~ChatMessageWidget() override;

    // ---- Updates from the chat view ----
    Message getMessage() const { return m_message; }
    void changeMessageState(int state);
    // A negative count shows "-"; views never go down, likes follow every answer.
    void setLikeViewCounts(int likes, int views);
    // Taken only when the detail names this message.
    void setForwardInfo(const ForwardInfo &detail);
    void setSenderName(const QString &name);
    void setAvatar(const QPixmap &picture);
    void setReplySenderName(const QString &name);
    // The quoted message, come after the bubble was made: its quote shows it in place of
    // the neutral line. Nothing for a bubble that answers none.
    void setQuotedMessage(const Message &quoted);
    QString userId() const { return m_message.userId(); }
    QString repliedUserId() const;
    // Replaces the message; a forward header that no longer applies goes.
    void setMessage(const Message &message);
    void setTime(qint64 msecs);
    void updateEditedLabel(const QString &userId, bool edited);
    void updateStateIcon();
    // Puts the text back above the footer once a message without text got some.
    void updateHeaderLayout();
    void highlight();
    void setSelected(bool on);
    bool isSelected() const { return m_selected; }
    // A notice line of the chat (a control message, a channel's edit notice), not a message.
    bool isControlMessage() const { return m_message.isNotice(); }
    bool isCallMessage() const { return m_message.isCall(); }
    int direction() const { return m_direction; }
    void startDownloadIfAllowed();
    bool isFileDownloaded() const;
    // Visibility bookkeeping of the chat view, in seconds since the epoch.
    qint64 cameInTime() const { return m_cameInSecond; }
    void setCameInTime(qint64 second) { m_cameInSecond = second; }
    // 0 when asked with true before any view was counted.
    qint64 lastViewCountTime(bool zeroWhenNone) const;
    // Only `counted` marks the post as counted; a mere like-and-view candidate keeps the mark.
    void setLastViewCountTime(qint64 second, bool counted = true);

    // ---- Upload bubble ----
    // Makes this bubble the user's message carrying the uploaded file; returns that message.
    Message setUploadRequest(const UploadRequest &request, const QString &chatId, int majorType,
                             const QString &text, const Message &replied);

    // ---- Menu ----
    void showContextMenu(QContextMenuEvent *event, bool canDelete);
    void buildContextMenu(int majorType, int minorType, const QString &userId, bool canDelete);
    // Null until the menu is first built.
    QMenu *contextMenu() const { return m_contextMenu; }
    // The menu's entries in the order shown.
    QList<QAction *> menuActions() const;

    // ---- Sizes ----
    double getMaximumWidth(int kind) const;
    void updateSizes();

    // The service of saving a file elsewhere; a file dialog unless replaced (null restores it).
    static void setSavePathChooser(const SavePathChooser &chooser);
    // The save dialog's filter for a file name: "*" and its last extension.
    static QString saveFilter(const QString &fileName);
    // Writes a copy of source at target through a temporary file beside it, replacing what
    // the user agreed to replace; false when the copy could not be made whole.
    static bool copyFileOver(const QString &source, const QString &target);

    // The parts, for the chat view's checks and the tests.
    QFrame *frame() const { return m_frame; }
    FlatTextView *textBody() const { return m_textBody; }
    // The line under a text that was cut to the longest a message holds; null until one is.
    DoubleStateLabel *cutNote() const { return m_cutNote; }
    // Null until a name is first shown.
    FlatTextArea *senderNameLine() const { return m_senderName; }
    ReplyMessageOutLine *replyQuote() const { return m_replyQuote; }
    ForwardedFromWidget *forwardedHeader() const { return m_forwardedHeader; }
    Thumbnail *thumbnail() const { return m_thumbnail; }
    OtherFileWidget *otherFile() const { return m_otherFile; }
    PTTWidget *voice() const { return m_voice; }
    PollWidget *poll() const { return m_poll; }
    DoubleStateLabel *timeLabel() const { return m_timeLabel; }
    // Null until the message is first shown edited.
    DoubleStateLabel *editedLabel() const { return m_editedLabel; }
    // Only the user's own messages have one.
    IconViewer *stateIcon() const { return m_stateIcon; }
    DoubleStateLabel *likeCountLabel() const { return m_likeCountLabel; }
    DoubleStateLabel *viewCountLabel() const { return m_viewCountLabel; }
    DoubleStateButton *likeButton() const { return m_likeButton; }
    IconButton *avatar() const { return m_avatar; }
    QTimer *flashTimer() { return &m_flashTimer; }
    bool isFlashing() const { return m_flashTimer.isActive(); }
    // The frame's look property ("Sender", "Receiver", ...).
    QString frameType() const;

signals:
    void sendXMPPMessage(Message msg);
    void setFilePath(Message msg);
    void uploadError(ChatMessageWidget *msgWidget, int errorCode);
    void likeStatusChange(QString msgId, bool checked);
    void replyMessage(Message mess);
    void editMessage(Message mess);
    void forwardMessage(QList<Message> messages);
    void replyOutLineClicked(QString msgID);
    void stickerClicked(QString packageId);
    void command(Command command, QVariant request);
    void deleteMessageSignal(Message msg);
    void cancelSendSignal(Message msg);
    void contextMenuInitiated(QContextMenuEvent *event, Message msg);
    // Relayed by the chat view; the bubble itself never emits it.
    void removeCaption(Message msg);

public slots:
    void replyMessage();
    void editMessage();
    void copySelectedText();
    void copyText();
    void forwardMsg();
    void deleteMsg();
    void cancelSend();
    void resendMessage();
    void saveAs();
    void openFileLocation();
    void linkActivated(const QUrl &url);
    void avatarClicked();
    void likeButtonClicked(bool checked);
    void showOnViewer(const QString &filepath);
    // The body's upload is done: the message goes out with its file part.
    void sendUploadedFile(const FileMessage &fMsg);
    void setFilePathForMessage(const FileMessage &fMessage);
    // The body's upload failed: the chat window hears of it with the code.
    void uploadFailed(int errorCode);
    void widgetIsVisible();
    void widgetIsNotVisible();
    void updateBubbleShadowColor();
    void updateBgColor();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The file body's end of upload reaches the bubble, for every kind of body.
    void connectUploadBody(UploaderWidget *body);
    void initUi();
    void createContextMenu();
    void createSenderName();
    void createEditedLabel();
    void setReplyMessage(bool hasReply, const Message &replied);
    void setDirection(int direction);
    void buildContent(bool uploadMode);
    void buildFileBody(bool uploadMode);
    void buildStickerLayout();
    void buildControlMessageLayout();
    void buildCallMessageLayout();
    void addForwardedFromHeader();
    void addBodyLayout();
    void buildFooter();
    void finalTouch();
    void addAvatar();
    void createLikeViewCounters();
    void createLikeButton();
    void addShadow(const QPointF &offset);
    void computeMaximumWidths();
    // Lays the text out at this wrap width unless it already is.
    void wrapTextAt(int width);
    void updateBodyText();
    void setBodyText(const QString &text);
    void showControlText(const QString &text);
    void hideTextBody();
    // Shows the cut note under the text when the body was cut, hides it otherwise.
    void updateCutNote();
    void setFrameType(const QString &type);
    void setBodyByUser(bool own);
    bool isChannelPost() const;
    bool isFromChannel() const;
    bool isOwnUser(const QString &userId) const;
    int fileType() const;
    QString localFilePath() const;
    void saveFile(const QString &path);
    void showOnExplorer(const QString &path);

    int m_direction = 0;
    Message m_message;
    Thumbnail *m_thumbnail = nullptr;
    OtherFileWidget *m_otherFile = nullptr;
    // Deleted by setMessage when the forward no longer applies; the pointer follows.
    QPointer<ForwardedFromWidget> m_forwardedHeader;
    PTTWidget *m_voice = nullptr;
    PollWidget *m_poll = nullptr;
    FlatTextView *m_textBody = nullptr;
    FlatTextArea *m_senderName = nullptr;
    ReplyMessageOutLine *m_replyQuote = nullptr;
    std::unique_ptr<Message> m_repliedMessage;
    DoubleStateLabel *m_timeLabel = nullptr;
    IconViewer *m_stateIcon = nullptr;
    DoubleStateLabel *m_editedLabel = nullptr;
    DoubleStateLabel *m_cutNote = nullptr;
    QFrame *m_frame = nullptr;
    QHBoxLayout *m_mainLayout = nullptr;
    QVBoxLayout *m_frameLayout = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QHBoxLayout *m_footerLayout = nullptr;
    DoubleStateLabel *m_likeCountLabel = nullptr;
    IconViewer *m_likeIcon = nullptr;
    DoubleStateLabel *m_viewCountLabel = nullptr;
    IconViewer *m_viewIcon = nullptr;
    IconButton *m_avatar = nullptr;
    DoubleStateButton *m_likeButton = nullptr;
    qint64 m_cameInSecond = kNotInView;
    qint64 m_lastCountedViewSecond = 0;
    bool m_viewCounted = false;
    QMenu *m_contextMenu = nullptr;
    QAction *m_replyAction = nullptr;
    QAction *m_editAction = nullptr;
    QAction *m_copySelectionAction = nullptr;
    QAction *m_copyTextAction = nullptr;
    QAction *m_forwardAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_cancelSendAction = nullptr;
    QAction *m_openLocationAction = nullptr;
    QAction *m_saveAsAction = nullptr;
    QAction *m_resendAction = nullptr;
    bool m_hasReply = false;
    bool m_selected = false;
    // The frame's shadow, painted under it by the bubble; none on control notices and stickers.
    std::unique_ptr<ShadowPainter> m_shadow;
    double m_bodyWidth = 0;
    double m_replyForwardWidth = 0;
    double m_frameWidth = 0;
    // The text's unwrapped width (infinite when it wraps at the limit), measured again only
    // after the text changed.
    double m_idealWidth = 0;
    bool m_measureStale = true;
    QTimer m_flashTimer;
};
