#pragma once

#include "files/StaticFile.h"
#include "kit/MainWindowMode.h"
#include "model/command/Command.h"
#include "model/entity/ConnectionState.h"
#include "model/entity/Contact.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

class ChatWindow;
class QVBoxLayout;

// The main window's right-hand area: at most one chat window over the chat background, a
// centred hint while none is shown, and room at the top for the music bar. It takes in the
// chat windows the conversation list and the main window make, places and wires them, and
// never deletes one; it adopts the emoji and sticker picker and the music bar. One per main
// window; GUI thread.
class ContentPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ContentPanel(QWidget *parent = nullptr);

    // Shows the given chat window (a ChatWindow), or none for null.
    void setNewWidget(QWidget *chatWindow);
    // Only stores the window as the current one.
    void setCurrentWidget(QWidget *chatWindow);
    // The window showing the conversation goes (hidden and lowered); then the hint is
    // updated and cleared() emitted in every case.
    void closeChatWindow(const QString &conversationId);
    // The window showing the conversation is hidden and forgotten; nothing else.
    void forgetChatWindow(const QString &conversationId);
    QPointer<ChatWindow> currentChatWindow() const { return m_chatWindow; }
    bool hasNoChatWindow() const { return m_chatWindow.isNull(); }

    void exitForwardState();
    int selectedMessageCount() const;
    void deselectMessages();
    // When the main window becomes active: seen, then the visibility analysis.
    void seenAndAnalyse(bool active);
    // Once the chat server is connected the shown chat asks again for what only the chat
    // connection answers (the partner's last seen), which it may have asked for in vain.
    void chatServerStateChanged(ConnectionState state);
    void resetCurrentChatWindow();
    void hideLoadingSignFor(const QString &conversationId);

    // The picture's size that covers a panel of the given size with the picture's
    // proportions: the panel's width or its height, whichever leaves no gap; empty for an
    // empty picture.
    static QSize fittedSize(const QSize &picture, const QSize &panel);
    // What the background shows now, at its fitted size; null before any picture.
    QPixmap fittedBackground() const;
    // Whether the picture as chosen is held beside its fitted copy: only while resizes follow
    // one another, unless it has no file to be read again from (one handed in whole).
    bool holdsPicture() const { return !m_background.isNull(); }
    MainWindowMode windowMode() const { return m_windowMode; }

signals:
    void startMessaging(Contact contact);
    void command(Command cmd, QVariant input);
    void goBackClicked();
    void cleared();

public slots:
    void commandResponse(Command cmd, QVariant response);
    void seenRequest();
    void selectSidePanelWidget();
    void imageReady(QImage image);
    void downloadError(QString error);
    void downloadCanceled();
    void backgroundChanged(const QString &url);
    void backgroundChanged(const QImage &img);
    void onGoBackClicked();
    void setWindowMode(MainWindowMode mode);
    void initiateChatMessage();
    void MusicPlayerVisibilityChanged(bool visibility);
    void sidePanelRaised(bool value);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadStoredBackground();
    void loadDefaultBackground();
    void decodeDefaultBackground();
    // `path` names the file the picture can be read again from; empty keeps it held.
    void setBackground(const QImage &picture, const QString &path = QString());
    // Reads the picture as chosen again from its file, off the GUI thread, and fits it.
    void readPictureAside();
    void letPictureGo();
    void connectChatWindow(ChatWindow *window);
    void disconnectFromStickerEmojiWidget(ChatWindow *window);
    void placeChatWindow();
    void updateEmptyState();
    void layoutTopBar();
    // Fits the picture to the panel; with `again` also when the shown one has that size.
    void fitBackground(bool again = false);

    QPointer<ChatWindow> m_chatWindow;
    // The picture as chosen, which a resize fits again: held while resizes follow one
    // another, then let go and read again from its file (the built-in resource or the
    // downloaded copy) for the next. Only its fitted copy is kept.
    QImage m_background;
    QSize m_pictureSize;
    QString m_backgroundPath;
    QTimer m_pictureRelease;
    // The picture being read again, by its count; 0 while none is.
    quint64 m_readingSetting = 0;
    // Counts the pictures set, so a decoding that was overtaken is dropped.
    quint64 m_backgroundSettings = 0;
    QLabel *m_backgroundLabel = nullptr;
    QLabel m_hint;
    StaticFile m_staticFile;
    MainWindowMode m_windowMode = TwoPanelMode;
    bool m_musicPlayerVisible = false;
    int m_topOffset = 0;
    bool m_sidePanelIsRaised = false;
    QVBoxLayout *m_layout = nullptr;
    // The chat session as the core last told it.
    ConnectionState m_connectionState = ConnectionLoading;
};
