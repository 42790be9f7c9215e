#pragma once

#include "model/conversation/NotificationMessage.h"

#include <QSystemTrayIcon>

#include <functional>

class ChannelInfo;
class GroupInfo;

// The program's tray icon: carries the logo and unread badge the main window draws, and
// shows the desktop balloons for new messages and for being added to a group or a channel,
// remembering the last one for a click on it. Balloon titles and texts come from peers and
// always reach the desktop as plain text. Made by the main window, its child for the run;
// GUI thread.
class WindowsNotification : public QSystemTrayIcon
{
    Q_OBJECT
public:
    // What puts a balloon on the desktop: the finished title and text, the text already in
    // the form the tray's back end reads (escaped for a markup-reading notification server).
    // Tests install their own to see the balloons without a tray.
    using Presenter = std::function<void(const QString &title, const QString &text)>;
    // Whether the back end reads the body as markup; unless replaced, the answer the session
    // bus gave when the tray was made (markup, the safe side, until it comes).
    using MarkupProbe = std::function<bool()>;

    // How long a balloon stays.
    static constexpr int kBalloonMs = 10000;

    explicit WindowsNotification(QObject *parent = nullptr);

    void setPresenter(const Presenter &presenter) { m_presenter = presenter; }
    void setMarkupProbe(const MarkupProbe &probe) { m_readsMarkup = probe; }

    // Shows the balloon of a notification and keeps it as the last one.
    void showNotification(const NotificationMessage &notification);
    NotificationMessage lastNotification() const { return m_last; }
    void notifyAddedToGroup(const GroupInfo &group);
    void notifyAddedToChannel(const ChannelInfo &channel);

    // The balloon's text: empty while previews are off, else the message's text or the
    // name of what it carries.
    static QString notificationText(const NotificationMessage &notification);
    static NotificationMessage addedToGroupNotification(const GroupInfo &group);
    static NotificationMessage addedToChannelNotification(const ChannelInfo &channel);

    // The text as the tray's back end must be given it: desktop notification servers read
    // the body as markup, so there "&", "<" and ">" are escaped; the window-system balloon
    // shows its text as it stands.
    static QString textForBackEnd(const QString &text, bool backEndReadsMarkup);
    // Asks the session bus, without waiting, whether Qt hands balloons to the desktop's
    // notification server, as it does while a status-notifier host is registered; `answer`
    // gets the reply on this thread while `context` lives (true, the safe side, when the
    // reply says nothing sure).
    static void askDesktopNotificationsInUse(QObject *context, const std::function<void(bool)> &answer);

private:
    static NotificationMessage addedNotice(const QString &chatId, const char *textKey, const QString &title,
                                           const QString &avatarUrl);

    NotificationMessage m_last;
    Presenter m_presenter;
    MarkupProbe m_readsMarkup;
    // The session bus's answer; Qt picks the tray's back end once, as the tray is made.
    bool m_backEndReadsMarkup = true;
};
