#pragma once

#include "model/entity/LastSeen.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "media/AvatarViewer.h"
#include "model/command/Command.h"
#include "model/conversation/ChatWidgetData.h"
#include "model/entity/Contact.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class AddDotsToText;
class FlatTextArea;
class QHBoxLayout;
class QtMaterialIconButton;
class SlidingStackedWidget;

// The strip at the top of a chat window: the conversation's name, a subtitle (members, the
// partner's last-seen time, typing dots or a bot's handle), the official badge, the back
// button with the avatar in one-panel mode, the channel's "View in web" button, and the
// selection bar (Forward, Delete, Cancel) while messages are selected. Its window tells it
// everything; it asks the core only for the partner's last-seen time. A child of its
// ChatWindow; GUI thread.
class ChatWindowTitle : public QFrame
{
    Q_OBJECT
public:
    // Opens a URL with the desktop's handler; tests put in their own.
    using UrlOpener = std::function<bool(const QUrl &)>;
    static void setUrlOpener(UrlOpener opener);
    // The public web pages of channels, on the service's web site: the channel's link goes
    // after it as one path segment.
    static QString channelWebBase();
    // The channel's page for its link, or an empty URL when the link would lead anywhere but
    // a page under the base (or there is no link).
    static QUrl channelPageUrl(const QString &link);

    explicit ChatWindowTitle(QWidget *parent = nullptr);

    void setChatWidgetData(const ChatWidgetData &data);
    void setContact(const Contact &contact);
    void setGroupInfo(const GroupInfo &group);
    void setChannelInfo(const ChannelInfo &channel);
    void setBotData(const BotData &bot);
    void setDeleteAllowed(bool allowed);
    void setComposing(bool typing);
    // n > 0 shows the selection bar for n messages; 0 leaves it.
    void setSelectedCount(int n);
    // One-panel mode: the back button and the avatar show together.
    void setBackButtonVisible(bool visible);
    void setOfficial(bool official);
    // "12 Members".
    static QString membersText(int n);

    // The shown title as plain text, emoji as characters.
    QString title() const;
    QString subtitle() const { return m_subtitle.text(); }
    bool isSelectionMode() const { return m_selectionMode; }
    int selectedCount() const { return m_selectedCount; }
    QtMaterialFlatButton *forwardButton() const { return m_forwardButton; }
    QtMaterialFlatButton *deleteButton() const { return m_deleteButton; }
    QtMaterialFlatButton *cancelButton() const { return m_cancelButton; }
    QtMaterialFlatButton *viewInWebButton() { return &m_viewInWebButton; }
    QtMaterialIconButton *backButton() const { return m_backButton; }
    AvatarViewer *avatar() { return &m_avatar; }
    SlidingStackedWidget *pages() const { return m_pages; }
    bool isOfficialShown() const;

signals:
    void clicked();
    void goBackClicked();
    void forwardClicked();
    void deleteClicked();
    void cancelPressed();
    void command(Command cm, QVariant var);

public slots:
    // Asks for the partner's last-seen time; a new showing, so one more retry is allowed.
    void requestLastSeenState();
    // `presence`: what the chat server's presences say of the partner (see LastSeen).
    void setLastSeenTime(const QString &number, const QDateTime &dateTime,
                         LastSeen::Presence presence = LastSeen::Presence::Unknown);
    void changeSubtitleString(const QString &str);
    // The partner's presence can no longer be known (the chat session went down): a partner
    // shown online is last seen now, until the next answer.
    void presenceLost();
    void onCancelPressed();
    void openChannelLink();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildTitlePage();
    void buildSelectionPage();
    QtMaterialFlatButton *makeSelectionButton(const QString &text, bool opaque);
    void setTitleText(const QString &text);
    void showAvatar(ConversationType::Type type, const QString &id, const QString &url);
    void emitLastSeenRequest();
    void slideTo(int page);

    SlidingStackedWidget *m_pages = nullptr;
    QHBoxLayout *m_titleRow = nullptr;
    FlatTextArea *m_title = nullptr;
    QLabel m_subtitle;
    AvatarViewer m_avatar;
    QtMaterialFlatButton m_viewInWebButton;
    QWidget *m_titlePage = nullptr;
    QWidget *m_selectionPage = nullptr;
    QtMaterialFlatButton *m_forwardButton = nullptr;
    QtMaterialFlatButton *m_deleteButton = nullptr;
    QtMaterialFlatButton *m_cancelButton = nullptr;
    int m_selectedCount = 0;
    bool m_selectionMode = false;
    QtMaterialIconButton *m_backButton = nullptr;
    QLabel *m_officialBadge = nullptr;
    bool m_deleteAllowed = true;
    QString m_savedSubtitle;
    AddDotsToText *m_typing = nullptr;
    Contact m_contact;
    QString m_channelLink;
    // An answer without a valid time asks again once per showing, never in a loop.
    bool m_lastSeenRetried = false;
};
