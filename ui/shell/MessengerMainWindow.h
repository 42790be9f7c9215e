#pragma once

#include "kit/MainWindowMode.h"
#include "kit/PopUpWarning.h"
#include "model/command/Command.h"
#include "model/entity/Contact.h"
#include "model/entity/GroupInfoMembers.h"
#include "model/entity/UserLookup.h"
#include "model/message/Message.h"
#include "shell/AnswerDispatch.h"
#include "shell/AnswerQueue.h"
#include "updater/ForceUpdateError.h"
#include "updater/UpdateApp.h"
#include "updater/UpdateProgress.h"

#include <QParallelAnimationGroup>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class BotLookupViewer;
class ChannelInfo;
class ChannelLookupViewer;
class ChatWindow;
class ChatWindowForChannelPreview;
class ContactTabWidget;
class ContentPanel;
class CreateChannel;
class CreateGroup;
class EnterPassword;
class GroupLookupViewer;
class NightModeWidget;
class NotificationMessage;
class QMenu;
class SidePanel;
class SlidingMenu;
class UserLookupViewer;
class WindowsNotification;

// The one top-level window of a signed-in user: the side panel and the content panel, one
// at a time when narrow and side by side when wide, the drawer, the app lock page, the
// creation popups and the tray icon. It remembers its geometry in the preferences, hides
// to the tray on close, routes Escape through the popups and panels, and is the single way
// out to the core for its children's requests. Made by the application object without
// parent and kept for the run; GUI thread.
class MessengerMainWindow : public QWidget, private AnswerDispatch::Receivers
{
    Q_OBJECT
public:
    // Moves and resizes reach the stored preferences at most once per this interval.
    static constexpr int kGeometrySaveIntervalMs = 250;
    static constexpr int kSidePanelSlideMs = 200;
    static constexpr int kContentPanelSlideMs = 250;
    static constexpr int kUpdateDescriptionDelayMs = 2000;

    explicit MessengerMainWindow(QWidget *parent = nullptr);
    ~MessengerMainWindow() override;

    // Where the window opens: the stored size and position, or nine tenths of the available
    // area centred in it; a stored position whose rectangle meets none of the screens is
    // replaced by the centred one.
    static QRect initialGeometry(const QRect &available, const QList<QRect> &screens, int storedWidth,
                                 int storedHeight, int storedX, int storedY);

    // Whether close can hide the window to the tray; the system's answer unless set.
    void setTrayAvailabilityCheck(const std::function<bool()> &check) { m_trayAvailable = check; }

    // Makes the channel preview window on the first preview (tests record what it is given).
    using PreviewFactory = std::function<ChatWindowForChannelPreview *(QWidget *parent)>;
    void setChannelPreviewFactory(const PreviewFactory &factory) { m_previewFactory = factory; }

    MainWindowMode windowMode() const { return m_windowMode; }
    bool isUnlocked() const { return m_unlocked; }
    bool isSidePanelRaised() const { return m_sidePanelRaisedFlag; }
    bool isAcceptingAnswers() const override { return m_acceptingAnswers; }
    SlidingMenu *drawer() const { return m_drawer; }
    SidePanel *sidePanel() const { return m_sidePanel; }
    ContentPanel *contentPanel() const { return m_contentPanel; }
    // The pages below are made on first use (this call included): the first window needs
    // none of them.
    EnterPassword *lockPage();
    WindowsNotification *trayIcon() const { return m_trayIcon; }
    QMenu *trayMenu() const { return m_trayMenu.get(); }
    CreateChannel *createChannelPopup();
    CreateGroup *createGroupPopup();
    ContactTabWidget *contactTab();
    UpdateApp *updateAppPage();
    ForceUpdateError *forceUpdatePage();
    UpdateProgress *updateProgressPage();
    // Made by the first answer that needs them; null before.
    UserLookupViewer *userLookupViewer() const { return m_userLookupViewer; }
    ChannelLookupViewer *channelLookupViewer() const { return m_channelLookupViewer; }
    GroupLookupViewer *groupLookupViewer() const { return m_groupLookupViewer; }
    BotLookupViewer *botLookupViewer() const { return m_botLookupViewer; }
    ChatWindowForChannelPreview *channelPreviewWindow() const { return m_channelPreviewWindow; }
    // The panel slide of one-panel mode while it runs; null otherwise.
    QParallelAnimationGroup *panelAnimation() const { return m_panelAnimation; }
    // Hands the open chat's typed text and reply target to the core as its draft, as
    // leaving the chat does: the run is about to end (a restart or a quit) with the chat
    // still shown.
    void keepOpenChatDraft();

signals:
    void command(Command command, QVariant request = QVariant());
    void trayIconClicked(QSystemTrayIcon::ActivationReason reason);
    void trayIconmessageClicked();
    void trayExit();
    void trayShow();
    void windowModeChanged(MainWindowMode mode);
    void updateApp();
    void sidePanelRaised(bool raised);

public slots:
    void loadStyleSheet();
    // Every answer of the core, handed to the widgets that show it (`AnswerDispatch`).
    void commandResponse(Command command, QVariant response);
    // The answers gathered while the interface was busy, in order; the new messages among
    // them go into each chat window together.
    void commandResponses(const QList<AnswerQueue::Answer> &answers);
    void showMenu();
    void menuClicked(QString id, QMouseEvent *event);
    void showContactProfile(Contact c);
    void startMessaging(Contact c);
    void sendMessage(Message message);
    void showChatWindow(ChatWindow *chatwindow);
    void sendSeen(QString chatId);
    void createGroupCommand(GroupInfoMembers ginfo);
    void raiseWindow();
    void warningPopupResponse(PopUpWarning::response res, QString applicator);
    void kelvaniIconClicked();
    // Locks the window: both panels hidden, the lock page over them. Calling it again
    // changes nothing.
    void lockPressed();
    void unlockWindow();
    void sendUserMessage(UserLookup lookup);
    void logoutMenu();
    // true when some step of the chain took the key.
    bool escapePressed();
    void onWheelChanged();
    void chatWidgetClicked();
    void onForwardMessage();
    void OnExitforwardState();
    void focusOnSearchInput();
    void sidePanelRaise();
    void updateTrayUnreadCount(int unread, bool mute);
    void receivedMessage(uint instanceId, QByteArray message);
    void notificationMessageClicked();
    void initContactTab();
    void loadpersonalCloud(Contact c);
    void showPopupUpdateProgress();
    void updateIsAvailable(QString appVersion, bool forceUpdate, QString updateDes);
    void showWebSiteUpdateIsAvailable();
    void debugClick();
    void dockClicked();
    void stickerClicked(QString packageId);
    // Shows the sticker market popup and asks for its banners and lists; the picker closes.
    void showStickerMarket();
    void stickerDownloadPackage(QString packageId);
    void stickerCancelPackageDownload(QString packageId);
    void stickerUninstallPackage(QString packageId);
    void requestInstalledStickersList();
    // Asks before a sticker package goes; an empty id is ignored.
    void removeStickerPackage(QString packageId);
    void startKnock();
    void showUpdateDescription();
    void nightmodeClicked();
    void initializesizepos();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void receive(AnswerDispatch::Step step, Command command, const QVariant &payload) override;
    // Steps of the dispatch that do more than hand the record on.
    template<typename Viewer>
    Viewer *lookupViewer(Viewer *&viewer);
    template<typename Viewer, typename Record>
    void showLookup(Viewer *&viewer, void (Viewer::*fill)(const Record &), const QVariant &payload, bool fitFirst);
    void openChannelPreview(const ChannelInfo &channel);
    // The preview window when it shows this conversation; null otherwise.
    ChatWindowForChannelPreview *previewOf(const QString &conversationId) const;
    void notifyWhenDue(const NotificationMessage &notification);
    void showForceUpdate();
    void showDeactivatedUser();
    void setWindowMode(MainWindowMode mode);
    // How the profile pages reach the contacts list and its editors; before any page is made.
    void installPageHooks();
    void buildDrawerMenu();
    // The package page and the market as children of this window, their requests relayed.
    void wireStickerPages();
    // The package page cleared with its spinner running, shown as a popup.
    void showStickerPageWaiting();
    void buildSidePanel();
    void buildContentPanel();
    void buildTrayIcon();
    void raiseContentPanel();
    void slidePanels(int durationMs, const QPoint &contentFrom, const QPoint &contentTo, const QPoint &sideFrom,
                     const QPoint &sideTo);
    void leaveChat();
    // Re-applies the lock after anything that may have shown a panel over it.
    void enforceLock();
    void storeGeometry(bool position);
    void flushGeometry();
    void saveSettings();

    SlidingMenu *m_drawer = nullptr;
    SidePanel *m_sidePanel = nullptr;
    ContentPanel *m_contentPanel = nullptr;
    std::unique_ptr<ForceUpdateError> m_forceUpdatePage;
    bool m_acceptingAnswers = true;
    QString m_pendingStickerRemoval;
    NightModeWidget *m_nightModeSwitch = nullptr;
    EnterPassword *m_lockPage = nullptr;
    MainWindowMode m_windowMode = TwoPanelMode;
    CreateChannel *m_createChannelPopup = nullptr;
    CreateGroup *m_createGroupPopup = nullptr;
    WindowsNotification *m_trayIcon = nullptr;
    // What the tray's badge shows now (its text and colour): an unread count that reads the
    // same is not drawn again, since every new icon handed to the tray stays with it.
    QString m_trayBadgeText;
    bool m_trayBadgeMute = false;
    bool m_trayBadgeDrawn = false;
    std::unique_ptr<QMenu> m_trayMenu;
    bool m_sidePanelRaisedFlag = false;
    bool m_forceUpdateShown = false;
    bool m_unlocked = false;
    ContactTabWidget *m_contactTab = nullptr;
    std::unique_ptr<UpdateProgress> m_updateProgressPage;
    std::unique_ptr<UpdateApp> m_updateAppPage;
    bool m_maximizedWhenHidden = false;
    bool m_sizeTrackingEnabled = false;
    QPointer<QParallelAnimationGroup> m_panelAnimation;
    // Coalesces the settings writes of a drag; the preferences in memory are always current.
    QTimer m_geometrySaveTimer;
    std::function<bool()> m_trayAvailable;
    UserLookupViewer *m_userLookupViewer = nullptr;
    ChannelLookupViewer *m_channelLookupViewer = nullptr;
    GroupLookupViewer *m_groupLookupViewer = nullptr;
    BotLookupViewer *m_botLookupViewer = nullptr;
    ChatWindowForChannelPreview *m_channelPreviewWindow = nullptr;
    PreviewFactory m_previewFactory;
};
