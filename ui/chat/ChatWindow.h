#pragma once

#include "model/conversation/ChatWidgetData.h"
#include "shell/MainWindowMode.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

class QKeyEvent;

// The view of one open conversation, handed to the content panel by the conversation list
// or the main window; the panel shows at most one at a time and never deletes it. For now
// it holds only the conversation it was bound to and its shown or hidden state; the title,
// the message pages and the composer grow on it. GUI thread.
class ChatWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ChatWindow(QWidget *parent = nullptr);

    // The id of the list data the window was last given; empty before.
    QString conversationId() const { return m_data.conversationId(); }
    void setChatWidgetData(const ChatWidgetData &data);
    // Asks the title to request the partner's last-seen state again.
    virtual void refreshLastSeen();
    // Drops every shown message and resets the scroll range.
    virtual void resetChatWindow(bool requestAgain);
    virtual int selectedMessageCount() const;
    // Clears the selection and ends the title's selection mode when any message is selected.
    virtual void deselectMessages();
    // Whether the forward-selection overlay is up; the main window's Escape ends it first.
    virtual bool isForwardStateVisible() const;
    virtual void setBackButtonVisible(bool visible);
    virtual void seen();
    virtual void selectSidePanelWidget();
    virtual void initiateChatMessage();
    virtual void startWidgetsVisibilityAnalysis();
    virtual void mainWindowModeChanged(MainWindowMode mode);
    virtual void hideLoadingSign();

signals:
    void seenRequest();
    void goBackClicked();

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

private:
    ChatWidgetData m_data;
};
