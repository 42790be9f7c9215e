#pragma once

#include "model/command/Command.h"
#include "model/control/DraftMessage.h"
#include "model/conversation/ChatWidgetData.h"
#include "model/message/Message.h"
#include "shell/MainWindowMode.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

class AvatarDownloader;
class ChannelBulkMessageRemovedMessage;
class ChannelInfo;
class ConversationClearedMessage;
class ForwardInfo;
class LVReply;
class Members;
class MessagePair;
class MessageReply;
class QKeyEvent;

// The view of one open conversation. Created, bound and fed by its conversation-list entry
// (which relays every answer about the conversation to it) and deleted only by that entry;
// the content panel shows at most one at a time. Requests leave through `command`, relayed
// by the entry. The message board, the title and the composer grow on it; what is declared
// here is what the entry and the content panel hand it. GUI thread.
class ChatWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ChatWindow(QWidget *parent = nullptr);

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

    // Asks the title to request the partner's last-seen state again.
    virtual void refreshLastSeen();
    // Drops every shown message and resets the scroll range; the members' avatars stay.
    virtual void resetChatWindow(bool requestAgain);
    virtual int selectedMessageCount() const;
    // Clears the selection and ends the title's selection mode when any message is selected.
    virtual void deselectMessages();
    // Whether the forward-selection overlay is up; the main window's Escape ends it first.
    virtual bool isForwardStateVisible() const;
    virtual void setBackButtonVisible(bool visible);
    virtual void seen();
    virtual void initiateChatMessage();
    virtual void startWidgetsVisibilityAnalysis();
    virtual void mainWindowModeChanged(MainWindowMode mode);
    virtual void hideLoadingSign();

    // Answers about the bound conversation, handed down by the list entry.
    virtual void addMessageList(const MessageReply &reply);
    virtual void addNewMessage(const Message &message);
    virtual void addMessagePair(const MessagePair &pair);
    virtual void changeMessageState(const QString &messageId, int state);
    virtual void updateLikesAndViews(const LVReply &reply);
    virtual void setMessageForwardInfo(const ForwardInfo &detail);
    virtual void removeDeletedMessage(const Message &message);
    virtual void removeDeletedChannelMessages(const ChannelBulkMessageRemovedMessage &removed);
    virtual void clearConversationHistory(const ConversationClearedMessage &cleared);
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
    // A channel member's or visitor's mute choice, for the bottom button.
    virtual void setMuteStatus(bool muted);

    // The avatar and name of one user whose messages this window shows: made on first use,
    // asking the core for the user's contact, and kept (a child of the window) until the
    // window goes.
    AvatarDownloader *getUserAvatar(const QString &userId);

signals:
    void command(Command command, QVariant request);
    void select();
    void seenRequest();
    void goBackClicked();
    void escapePressed();
    void forwardMessage(QList<Message> msgList);
    void exitForwardState();
    void stickerClicked(QString packageId);
    void setDraftMessageSIGNAL(DraftMessage draftMessage);
    void removeDraftMessage(bool forceStatus);
    void showContactProfile();

public slots:
    // true: the first page of messages is asked for at once.
    virtual void showChatWindow(bool needRequestMessages);
    virtual void hideChatWindow();
    virtual void onExitForwardState();
    // Escape inside the chat; true when it did something.
    virtual bool onEscapePressed();
    virtual void setLastSeenTime(const QString &number, const QDateTime &dateTime);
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

private:
    ChatWidgetData m_data;
    QHash<QString, AvatarDownloader *> m_avatarDownloaders;
};
