/*
 * Joins the core's answers and the user's actions to the parts of the main window. Answers come in
 * through commandResponse or commandResponses, AnswerDispatch names the steps, and receive unpacks
 * the payload for the panel, popup or tray concerned. Requests travel the other way: the parts'
 * command signals are chained into the window's own, which the application object connects to the
 * core. The window mode, the raised-panel flag and the lock flag are shared by the resize, slide,
 * Escape and show handlers, so a change to one of these has to be checked against the others.
 */
#include "shell/MessengerMainWindow.h"

#include "appearance/BackgroundGallery.h"
#include "appearance/EnterPassword.h"
#include "appearance/NightModeWidget.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "chat/DeleteMessage.h"
#include "chat/ChatWindowForChannelPreview.h"
#include "composer/StickerEmojiPopUp.h"
#include "stickershop/StickerMarketWidget.h"
#include "stickershop/StickerPackageInfoPage.h"
#include "contacts/ContactsHooks.h"
#include "conversations/SidePanel.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/InterfaceResources.h"
#include "kit/LanguageManager.h"
#include "kit/MenuItem.h"
#include "kit/PopupManager.h"
#include "kit/ThemeHandler.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/UiSession.h"
#include "managers/polls/PollManager.h"
#include "media/MusicPlayer.h"
#include "media/VideoPlayerWidget.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/control/UpdateConvPinStatusMessage.h"
#include "model/conversation/ConversationFilterResult.h"
#include "model/conversation/ConversationTabUnreadCount.h"
#include "model/conversation/LVReply.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageStateChange.h"
#include "model/conversation/NotificationMessage.h"
#include "model/conversation/SelectiveConversationFilterResult.h"
#include "model/conversation/UISetting.h"
#include "model/conversation/UnreadCountChange.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelIdAvailability.h"
#include "model/entity/Members.h"
#include "model/message/ForwardInfo.h"
#include "model/message/MessagePair.h"
#include "model/sticker/StickerGroup.h"
#include "model/sticker/StickerPackageDownloadPair.h"
#include "model/sticker/StickerPackageInfoAndInstallationData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/ConnectionState.h"
#include "model/entity/GroupInfo.h"
#include "platform/HeapReturn.h"
#include "platform/Logger.h"
#include "platform/SingleInstanceGuard.h"
#include "profiles/BotLookupViewer.h"
#include "profiles/ChannelLookupViewer.h"
#include "profiles/ContactProfile.h"
#include "profiles/ContactSelect.h"
#include "profiles/ContactTabWidget.h"
#include "profiles/CreateChannel.h"
#include "profiles/CreateGroup.h"
#include "profiles/GroupLookupViewer.h"
#include "profiles/ProfilesController.h"
#include "profiles/UserLookupViewer.h"
#include "runtime/Formatters.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "shell/ContentPanel.h"
#include "shell/DrawerRows.h"
#include "shell/SlidingMenu.h"
#include "shell/TrayBadge.h"
#include "shell/WindowsNotification.h"
#include "updater/UpdateDownloader.h"
#include "updater/UpdatingPleaseWaitWidget.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>

#include <type_traits>

namespace {

const QString kLogo = QStringLiteral(":/Images/Kelvani+logo.png");
const QString kTrayToolTip = QStringLiteral("Kelvani+");
constexpr int kTrayLogoSide = 32;

// Links a later start hands over.
const QByteArray kLookupLink = QByteArrayLiteral("kelvani://lookup/?");
const QByteArray kLookupKey = QByteArrayLiteral("key=");
const QByteArray kChannelLink = QByteArrayLiteral("kelvani://channel/");

// Unscaled minimum height; the width passes through the scale.
constexpr int kMinimumWidth = 455;
constexpr int kMinimumHeight = 450;
constexpr double kFirstStartShare = 0.9;
constexpr int kTwoPanelWidth = 700;
constexpr double kSidePanelShare = 0.35;
constexpr int kShortWindowHeight = 600;
constexpr int kContactTabHeightMargin = 50;
// Read at most this much of the update description; it is a few hundred bytes.
constexpr qint64 kMaxDescriptionBytes = 1024 * 1024;

// Drawer rows, warning applicators and the support account.
const QString kRowCreateChannel = QStringLiteral("CreateNewChanel");
// The row strings must equal the ids in DrawerRows::kRows letter for letter, odd spelling
// included; menuClicked does nothing for an id it does not know.
const QString kRowCreateGroup = QStringLiteral("CreateGroup");
const QString kRowStickerMarket = QStringLiteral("StickerMarket");
const QString kRowLogout = QStringLiteral("Logout");
const QString kRowContactList = QStringLiteral("ContactList");
const QString kRowSupport = QStringLiteral("Support");
const QString kRowSetting = QStringLiteral("Setting");
// Used by the logout question and by the notice for a deactivated account, so both answers reach
// the same branch of warningPopupResponse.
const QString kLogoutApplicator = QStringLiteral("Logout");
const QString kRemoveStickerApplicator = QStringLiteral("removeStickerPackage");
const QString kSupportKey = QStringLiteral("support");

// A partial overlap is enough. With no screens the answer is false, which makes initialGeometry
// centre the window.
bool meetsAScreen(const QRect &window, const QList<QRect> &screens)
{
    for (const QRect &screen : screens) {
        if (screen.intersects(window))
            return true;
    }
    return false;
}

} // namespace

MessengerMainWindow::MessengerMainWindow(QWidget *parent)
    : QWidget(parent)
    , m_trayAvailable(&QSystemTrayIcon::isSystemTrayAvailable)
{
    LanguageManager::setLayoutDirection(this);
    setContentsMargins(0, 0, 0, 0);
    setMouseTracking(true);
    setCountSuffixes(QString(), QStringLiteral("K"), QStringLiteral("M"), QStringLiteral("B"));
    // The panels do not exist yet, so this only gives the mode a start value. The first resize
    // picks the real mode from the width and tells the panels.
    setWindowMode(TwoPanelMode);
    PopupManager::setMainWindow(this);
    // The sheet before the children: each is then styled once as it is first shown, where a
    // sheet set afterwards restyles the whole tree already built.
    loadStyleSheet();

    // One shot: storeGeometry starts the timer at the first change and leaves it running during a
    // drag, so the interval limits how often the preferences are stored.
    m_geometrySaveTimer.setSingleShot(true);
    m_geometrySaveTimer.setInterval(kGeometrySaveIntervalMs);
    connect(&m_geometrySaveTimer, &QTimer::timeout, this, &MessengerMainWindow::saveSettings);

    installPageHooks();
    // The order is fixed: buildContentPanel connects to the side panel, and the lock or unlock
    // further down works on both panels.
    buildDrawerMenu();
    buildSidePanel();
    buildContentPanel();
    buildTrayIcon();

    connect(m_sidePanel, &SidePanel::showChatWindow, this, &MessengerMainWindow::showChatWindow);
    // A signal chained to a signal: what the panel asks leaves as this window's own command.
    // Cutting the window's command, as startKnock does, therefore silences the parts chained this
    // way.
    connect(m_sidePanel, &SidePanel::command, this, &MessengerMainWindow::command);
    connect(m_sidePanel, &SidePanel::stickerClicked, this, &MessengerMainWindow::stickerClicked);
    connect(m_sidePanel, &SidePanel::chatWidgetClickedSignal, this, &MessengerMainWindow::chatWidgetClicked);

    if (UpdateDownloader::descriptionFileExists())
        QTimer::singleShot(kUpdateDescriptionDelayMs, this, &MessengerMainWindow::showUpdateDescription);

    ToastMessage::setMainWindow(this);
    // The poll manager's refusals show as toasts over this window.
    connect(PollManager::instance(), &PollManager::showToastMessage, ToastMessage::instance(),
            qOverload<const char *>(&ToastMessage::showToastMessage));
    ProfilesController *profiles = ProfilesController::instance();
    connect(profiles, &ProfilesController::startMessaging, this, &MessengerMainWindow::startMessaging);
    connect(profiles, &ProfilesController::command, this, &MessengerMainWindow::command);

    // Only whether a passcode is set is asked; the stored value stays in the preferences.
    if (Globals::mainSettings().hasPasscode())
        lockPressed();
    else
        unlockWindow();
    // There may be no guard in this process; the window then simply gets no dock clicks.
    if (SingleInstanceGuard *guard = SingleInstanceGuard::current())
        connect(guard, &SingleInstanceGuard::dockClicked, this, &MessengerMainWindow::dockClicked);

    wireStickerPages();
    connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this, &MessengerMainWindow::loadStyleSheet);

    // The shared player becomes a child that covers the window: resizeEvent gives it the full
    // area, and escapePressed closes it before the drawer is looked at.
    VideoPlayerWidget *video = VideoPlayerWidget::instance();
    video->setParent(this);
    video->hide();
    MusicPlayer::instance();
}

// C++ destroys the members before QObject deletes the children, so the menu, held by a unique_ptr,
// goes while the tray icon may still point to it.
MessengerMainWindow::~MessengerMainWindow()
{
    // The tray's menu has no parent; it goes with the window, after the tray lets go of it.
    if (m_trayIcon)
        m_trayIcon->setContextMenu(nullptr);
}

// KelvaniDesktop calls this before it stops the core thread; a draft handed over later would find
// no core to keep it. Without a content panel or an open chat it does nothing.
void MessengerMainWindow::keepOpenChatDraft()
{
    // Also when a page covers the chat: its window was never left, so its text is nowhere
    // but in the composer. A draft the core already holds is not sent again.
    if (ChatWindow *chat = m_contentPanel ? m_contentPanel->currentChatWindow().data() : nullptr)
        chat->analyzeDrafting();
}

void MessengerMainWindow::buildDrawerMenu()
{
    m_drawer = new SlidingMenu(this);
    connect(m_drawer, &SlidingMenu::personalCloud, this, &MessengerMainWindow::loadpersonalCloud);
    const DrawerRows::Added rows = DrawerRows::addTo(m_drawer);
    // All rows share one slot, which tells them apart by the id the signal carries.
    for (MenuItem *row : rows.rows)
        connect(row, &MenuItem::menuClicked, this, &MessengerMainWindow::menuClicked);
    m_nightModeSwitch = rows.nightMode;
    connect(m_nightModeSwitch, &NightModeWidget::clicked, this, &MessengerMainWindow::nightmodeClicked);

    // The picker is one shared object. As a child it is drawn inside this window; wireStickerPages
    // adds its remaining connections once the panels exist.
    StickerEmojiPopUp *picker = StickerEmojiPopUp::instance();
    connect(picker, &StickerEmojiPopUp::command, this, &MessengerMainWindow::command);
    picker->setParent(this);
    picker->hide();
    m_drawer->hide();
}

// The hooks are set on the classes, not on objects, and go in before the panels are built. The
// contact tab itself is made only on its first use.
void MessengerMainWindow::installPageHooks()
{
    ContactTabWidget::setHooks(ContactsHooks::contactTabHooks());
    ContactProfile::Hooks profileHooks;
    ContactsHooks::addEditorHooks(profileHooks);
    ContactProfile::setHooks(profileHooks);
}

void MessengerMainWindow::wireStickerPages()
{
    StickerPackageInfoPage *page = StickerPackageInfoPage::instance();
    page->setParent(this);
    page->hide();
    connect(page, &StickerPackageInfoPage::download, this, &MessengerMainWindow::stickerDownloadPackage);
    connect(page, &StickerPackageInfoPage::cancel, this, &MessengerMainWindow::stickerCancelPackageDownload);
    connect(page, &StickerPackageInfoPage::uninstall, this, &MessengerMainWindow::stickerUninstallPackage);
    // The market is a shared object too; the unique connection keeps a repeated wiring from
    // sending each of its requests twice.
    connect(StickerMarketWidget::instance(), &StickerMarketWidget::command, this, &MessengerMainWindow::command,
            Qt::UniqueConnection);

    StickerEmojiPopUp *picker = StickerEmojiPopUp::instance();
    connect(picker, &StickerEmojiPopUp::requestInstalledStickersList, this,
            &MessengerMainWindow::requestInstalledStickersList);
    connect(picker, &StickerEmojiPopUp::removeStickerPackage, this, &MessengerMainWindow::removeStickerPackage);
    connect(picker, &StickerEmojiPopUp::stickerMarketRequested, this, &MessengerMainWindow::showStickerMarket);
}

void MessengerMainWindow::buildSidePanel()
{
    m_sidePanel = new SidePanel(this);
    connect(m_sidePanel, &SidePanel::menuClicked, this, &MessengerMainWindow::showMenu);
    connect(m_sidePanel, &SidePanel::lockPressed, this, &MessengerMainWindow::lockPressed);
    connect(m_sidePanel, &SidePanel::escapePressed, this, &MessengerMainWindow::escapePressed);
    connect(m_sidePanel, &SidePanel::wheelChanged, this, &MessengerMainWindow::onWheelChanged);
    connect(m_sidePanel, &SidePanel::forwardMessageSignal, this, &MessengerMainWindow::onForwardMessage);
    connect(m_sidePanel, &SidePanel::exitForwardState, this, &MessengerMainWindow::OnExitforwardState);
    connect(m_sidePanel, &SidePanel::updateTrayUnreadCount, this, &MessengerMainWindow::updateTrayUnreadCount);
    connect(m_sidePanel, &SidePanel::updateApp, this, &MessengerMainWindow::updateApp);
    // The panel is the lambda's context object, so the connection ends with the panel and the
    // lambda never runs on a deleted one.
    connect(this, &MessengerMainWindow::windowModeChanged, m_sidePanel,
            [this](MainWindowMode mode) { m_sidePanel->setWindowMode(mode); });
    connect(this, &MessengerMainWindow::sidePanelRaised, m_sidePanel, &SidePanel::sidePanelRaised);
}

// Needs m_sidePanel already built, as several connections below start or end there.
void MessengerMainWindow::buildContentPanel()
{
    m_contentPanel = new ContentPanel(this);
    connect(m_contentPanel, &ContentPanel::startMessaging, this, &MessengerMainWindow::startMessaging);
    connect(m_contentPanel, &ContentPanel::command, this, &MessengerMainWindow::command);
    connect(m_sidePanel, &SidePanel::showContactProfile, this, &MessengerMainWindow::showContactProfile);
    // goBackClicked has two receivers, and Qt calls them in the order they were connected: the
    // list starts sliding in first, then its selection is cleared.
    connect(m_contentPanel, &ContentPanel::goBackClicked, this, &MessengerMainWindow::sidePanelRaise);
    m_contentPanel->setMinimumWidth(CONTENT_PANEL_MIN_WIDTH);
    connect(m_contentPanel, &ContentPanel::cleared, this, &MessengerMainWindow::sidePanelRaise);
    connect(m_contentPanel, &ContentPanel::goBackClicked, m_sidePanel, &SidePanel::deselectLastSelect);
    connect(this, &MessengerMainWindow::windowModeChanged, m_contentPanel, &ContentPanel::setWindowMode);
    connect(this, &MessengerMainWindow::sidePanelRaised, m_contentPanel, &ContentPanel::sidePanelRaised);
    BackgroundGallery *gallery = BackgroundGallery::instance();
    // Both gallery signals end in a slot of the same name, one taking a string and one an image;
    // qOverload picks the version, since the name alone would be ambiguous.
    connect(gallery, &BackgroundGallery::backgroundChanged, m_contentPanel,
            qOverload<const QString &>(&ContentPanel::backgroundChanged));
    connect(gallery, &BackgroundGallery::setBackgroundSignal, m_contentPanel,
            qOverload<const QImage &>(&ContentPanel::backgroundChanged));
    connect(gallery, &BackgroundGallery::command, this, &MessengerMainWindow::command);
}

// Made on first use and kept afterwards. A null m_createChannelPopup therefore means it was never
// opened, which receive relies on when an id check is answered.
CreateChannel *MessengerMainWindow::createChannelPopup()
{
    if (!m_createChannelPopup) {
        m_createChannelPopup = new CreateChannel(this);
        connect(m_createChannelPopup, &CreateChannel::command, this, &MessengerMainWindow::command);
        m_createChannelPopup->hide();
    }
    return m_createChannelPopup;
}

// Made once and reused, so what was typed last time is still in it; menuClicked calls reset before
// showing it again.
CreateGroup *MessengerMainWindow::createGroupPopup()
{
    if (!m_createGroupPopup) {
        m_createGroupPopup = new CreateGroup(this);
        connect(m_createGroupPopup, &CreateGroup::sendCreateGroupCommand, this,
                &MessengerMainWindow::createGroupCommand);
        connect(m_createGroupPopup, &CreateGroup::command, this, &MessengerMainWindow::command);
        m_createGroupPopup->hide();
    }
    return m_createGroupPopup;
}

// This page and the two below are made without a parent and held by unique_ptr, so they are freed
// with the window's members.
UpdateApp *MessengerMainWindow::updateAppPage()
{
    if (!m_updateAppPage)
        m_updateAppPage = std::make_unique<UpdateApp>();
    return m_updateAppPage.get();
}

// Creates the page when needed, so after a call the member itself may be used; showForceUpdate and
// showEvent do so on their next line.
ForceUpdateError *MessengerMainWindow::forceUpdatePage()
{
    if (!m_forceUpdatePage)
        m_forceUpdatePage = std::make_unique<ForceUpdateError>();
    return m_forceUpdatePage.get();
}

UpdateProgress *MessengerMainWindow::updateProgressPage()
{
    if (!m_updateProgressPage)
        m_updateProgressPage = std::make_unique<UpdateProgress>();
    return m_updateProgressPage.get();
}

void MessengerMainWindow::buildTrayIcon()
{
    // The logo below is read from the compiled-in resources, which have to be registered first.
    InterfaceResources::ensureLoaded();
    m_trayIcon = new WindowsNotification(this);
    // Read as an image: a pixmap read from its file stays in the pixmap cache at its full
    // size (256 KB) for the run, for an icon of 32 pixels.
    m_trayIcon->setIcon(QIcon(QPixmap::fromImage(
            QImage(kLogo).scaled(kTrayLogoSide, kTrayLogoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
    m_trayIcon->setToolTip(kTrayToolTip);
    m_trayIcon->setVisible(true);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &MessengerMainWindow::trayIconClicked);
    // A clicked balloon has two effects, in this order: the application object raises the window
    // through trayIconmessageClicked, then notificationMessageClicked asks for the chat.
    connect(m_trayIcon, &QSystemTrayIcon::messageClicked, this, &MessengerMainWindow::trayIconmessageClicked);
    connect(m_trayIcon, &QSystemTrayIcon::messageClicked, this, &MessengerMainWindow::notificationMessageClicked);

    // QSystemTrayIcon does not take ownership of its context menu, so the window holds it. The two
    // actions only emit signals; KelvaniDesktop raises the window or quits.
    m_trayMenu = std::make_unique<QMenu>();
    m_trayMenu->setFont(Fonts::getFont(SMALL_FONT_SIZE, false));
    QAction *show = m_trayMenu->addAction(tr("_Show"));
    connect(show, &QAction::triggered, this, &MessengerMainWindow::trayShow);
    QAction *exit = m_trayMenu->addAction(tr("_Exit"));
    connect(exit, &QAction::triggered, this, &MessengerMainWindow::trayExit);
    m_trayIcon->setContextMenu(m_trayMenu.get());
}

// Built on the first lock, so a user without a passcode never pays for it.
EnterPassword *MessengerMainWindow::lockPage()
{
    if (!m_lockPage) {
        m_lockPage = new EnterPassword(this);
        connect(m_lockPage, &EnterPassword::unlockWindow, this, &MessengerMainWindow::unlockWindow);
        connect(m_lockPage, &EnterPassword::logoutsignal, this, &MessengerMainWindow::logoutMenu);
        connect(m_lockPage, &EnterPassword::command, this, &MessengerMainWindow::command);
        // resizeEvent sizes only a page that already exists; one made later has to take the
        // window's current area here.
        m_lockPage->setGeometry(rect());
        m_lockPage->hide();
    }
    return m_lockPage;
}

// Emits also when the mode stays the same, so the panels hear it on every resize and must bear the
// repetition.
void MessengerMainWindow::setWindowMode(MainWindowMode mode)
{
    m_windowMode = mode;
    emit windowModeChanged(mode);
}

void MessengerMainWindow::loadStyleSheet()
{
    // Qt polishes the whole window again even for the sheet it already has, and the start
    // asks twice; a changed theme brings a changed sheet.
    const QString sheet = ThemeHandler::instance()->styleSheet();
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

// The way in for a single answer. The dispatcher calls back into receive with the steps the
// command stands for; commandResponses does the same for a gathered list.
void MessengerMainWindow::commandResponse(Command command, QVariant response)
{
    AnswerDispatch::dispatch(*this, command, response);
}

void MessengerMainWindow::commandResponses(const QList<AnswerQueue::Answer> &answers)
{
    {
        // Lives until the inner block ends, so all answers of the list fall into one batch, and
        // the batch is over before memory is given back below. The answers are handled in the
        // order they were gathered.
        const ChatHistory::ArrivalBatch together;
        for (const AnswerQueue::Answer &answer : answers)
            AnswerDispatch::dispatch(*this, answer.command, answer.payload);
    }
    // What the answers replaced (bubbles, pages, pictures of states) is free once they are
    // in; when they stop coming the pages go back to the system.
    HeapReturn::giveBackFreePagesWhenQuiet();
}

// Each case fixes the type it expects in the payload. QVariant's value() gives a
// default-constructed object when the variant holds something else, so a mismatch between the
// sender and a case shows up as empty data, not as an error.
void MessengerMainWindow::receive(AnswerDispatch::Step step, Command command, const QVariant &payload)
{
    using D = AnswerDispatch;
    // There is no default branch, so a compiler that checks switches over enums can point out a
    // new step that has no case.
    switch (step) {
    case D::DrawerSetContact:
        m_drawer->setContact(payload.value<Contact>());
        break;
    case D::SidePanelProcessResponse:
        m_sidePanel->processResponse(command, payload);
        break;
    case D::SidePanelAddContact:
        m_sidePanel->addContact(payload.value<Contact>());
        break;
    case D::SidePanelRemoveContact:
        m_sidePanel->removeContact(payload.value<Contact>().memberID());
        break;
    case D::SidePanelUserBlocked:
        m_sidePanel->userBlocked(payload.value<Contact>());
        break;
    case D::SidePanelSetContactList:
        m_sidePanel->setContactList(payload.value<QHash<QString, Contact>>());
        break;
    case D::SidePanelSetMembersInfo:
        m_sidePanel->setMembersInfo(payload.value<Members>());
        break;
    case D::SidePanelChannelCreated:
        m_sidePanel->channelCreated(payload.value<ChannelInfo>().channelID());
        break;
    case D::SidePanelChannelDataUpdated:
        m_sidePanel->channelDataUpdated(payload.value<ChannelInfo>());
        break;
    case D::SidePanelAddConversations:
        m_sidePanel->addConversations(payload.value<QList<ChatWidgetData>>());
        break;
    case D::SidePanelChannelRemoved:
        m_sidePanel->channelRemoved(payload.toString());
        break;
    case D::SidePanelChatMessageResponse:
        m_sidePanel->chatMessageResponse(payload.value<MessageReply>());
        break;
    case D::SidePanelDeleteChannelMessage:
        m_sidePanel->deleteChannelMessage(payload.value<ChannelBulkMessageRemovedMessage>());
        break;
    case D::SidePanelMessageAdded:
        m_sidePanel->messageAdded(payload.value<Message>());
        break;
    case D::SidePanelMessagePairAdded:
        m_sidePanel->messagePairAdded(payload.value<MessagePair>());
        break;
    case D::SidePanelMessageStateChanged:
        m_sidePanel->messageStateChanged(payload.value<MessageStateChange>());
        break;
    case D::SidePanelRemoveSimpleChat:
        m_sidePanel->removeSimpleChat(payload.toString());
        break;
    case D::SidePanelUnreadCountChanged:
        m_sidePanel->unreadCountChanged(payload.value<UnreadCountChange>());
        break;
    case D::SidePanelSimpleChatContactUpdated:
        m_sidePanel->simpleChatContactUpdated(payload.value<Contact>());
        break;
    case D::SidePanelSimpleChatAdded:
        m_sidePanel->simpleChatAdded(payload.value<ChatWidgetData>());
        break;
    case D::SidePanelDeleteMessage:
        m_sidePanel->deleteMessage(payload.value<Message>());
        break;
    case D::SidePanelComposing:
    case D::SidePanelPausedComposing:
        // Both steps carry the chat's id; the comparison yields true for composing and false for
        // paused.
        m_sidePanel->changeComposingState(payload.toString(), step == D::SidePanelComposing);
        break;
    case D::SidePanelGroupDataUpdated:
        m_sidePanel->groupDataUpdated(payload.value<GroupInfo>());
        break;
    case D::SidePanelGroupRemoved:
        m_sidePanel->groupRemoved(payload.toString());
        break;
    case D::SidePanelLastMessageDeleted:
        m_sidePanel->lastMessageDeleted(payload.value<Conversation>());
        break;
    case D::SidePanelConversationUpdated:
        m_sidePanel->conversationUpdated(payload.value<Conversation>());
        break;
    case D::SidePanelRemoveConversation:
        m_sidePanel->removeConversation(payload.toString());
        break;
    case D::SidePanelPinStatusUpdated:
        m_sidePanel->pinStatusUpdated(payload.value<UpdateConvPinStatusMessage>());
        break;
    case D::SidePanelMuteStatusUpdated:
        m_sidePanel->muteStatusUpdated(payload.value<ConversationMuteStatusUpdate>());
        break;
    case D::SidePanelSetConversationList:
        m_sidePanel->setConversationList(payload.value<QList<ChatWidgetData>>());
        break;
    case D::SidePanelSetConversationFilterResult:
        m_sidePanel->setConversationFilterResult(payload.value<ConversationFilterResult>());
        break;
    case D::SidePanelFilterAndSelect:
        m_sidePanel->filterAndSelect(payload.value<SelectiveConversationFilterResult>());
        break;
    case D::SidePanelTabUnreadCountChanged:
        m_sidePanel->tabUnreadCountChanged(payload.value<ConversationTabUnreadCount>());
        break;
    case D::SidePanelConversationCleared:
        m_sidePanel->conversationCleared(payload.value<ConversationClearedMessage>());
        break;
    case D::SidePanelBotDataUpdated:
        m_sidePanel->botDataUpdated(payload.value<BotData>());
        break;
    case D::SidePanelBotRemoveKeyboard:
        m_sidePanel->botRemoveKeyboard(payload.toString());
        break;
    case D::SidePanelLikesViewsResult:
        m_sidePanel->likesViewsResult(payload.value<LVReply>());
        break;
    case D::SidePanelChatServerStateChanged:
        m_sidePanel->chatServerStateChanged(payload.value<ConnectionState>());
        break;
    case D::SidePanelResetChatWindow:
        m_sidePanel->resetChatWindow(payload.value<Conversation>());
        break;
    case D::SidePanelSetForwardInfo:
        m_sidePanel->setForwardInfo(payload.value<ForwardInfo>());
        break;
    case D::SidePanelSetDraftMessage:
        m_sidePanel->setDraftMessage(payload.value<DraftMessage>());
        break;
    case D::SidePanelSetDraftReplyMessage:
        m_sidePanel->setDraftReplyMessage(payload.value<Message>());
        break;
    case D::ContentPanelCommandResponse:
        m_contentPanel->commandResponse(command, payload);
        break;
    case D::ContentPanelCloseChatWindow:
        m_contentPanel->closeChatWindow(payload.toString());
        break;
    case D::ContentPanelForgetChatWindow:
        m_contentPanel->forgetChatWindow(payload.toString());
        break;
    case D::ContentPanelChatServerStateChanged:
        m_contentPanel->chatServerStateChanged(payload.value<ConnectionState>());
        break;
    case D::ContactSelectSetContacts:
        // The picker exists before it is filled.
        ContactSelect::instance();
        ContactSelect::setContacts(payload.value<QHash<QString, Contact>>());
        break;
    case D::ContactSelectUpdateContacts:
        ContactSelect::instance();
        ContactSelect::updateContacts(payload.value<QHash<QString, Contact>>());
        break;
    case D::ProfilesProcessResponse:
        ProfilesController::instance()->processResponse(command, payload);
        break;
    case D::ShowContactProfile:
        showContactProfile(payload.value<Contact>());
        break;
    case D::CreateChannelSetIdAvailability:
        // The answer to the popup's own check: without the popup nobody asked.
        if (m_createChannelPopup)
            m_createChannelPopup->setIdAvailability(payload.value<ChannelIdAvailability>());
        break;
    case D::UserLookupPopup:
        showLookup(m_userLookupViewer, &UserLookupViewer::setUserLookup, payload, true);
        break;
    case D::ChannelLookupPopup:
        showLookup(m_channelLookupViewer, &ChannelLookupViewer::setChannelLookup, payload, false);
        break;
    case D::GroupLookupPopup:
        showLookup(m_groupLookupViewer, &GroupLookupViewer::setGroupLookup, payload, true);
        break;
    case D::BotLookupPopup:
        showLookup(m_botLookupViewer, &BotLookupViewer::setBotData, payload, true);
        break;
    case D::ChannelPreview:
        openChannelPreview(payload.value<ChannelInfo>());
        break;
    case D::PreviewSetMembersInfo:
        // An answer can arrive after the preview has moved on to another channel. This step and
        // the three below find the preview by the answer's conversation id and drop the answer
        // when it belongs elsewhere.
        if (ChatWindow *preview = previewOf(payload.value<Members>().requesterId()))
            preview->setMembersInfo(payload.value<Members>());
        break;
    case D::PreviewAddMessageList:
        if (ChatWindow *preview = previewOf(payload.value<MessageReply>().conversationId()))
            preview->history()->addMessageList(payload.value<MessageReply>());
        break;
    case D::PreviewUpdateLikesAndViews:
        if (ChatWindow *preview = previewOf(payload.value<LVReply>().conversationId()))
            preview->history()->updateLikesAndViews(payload.value<LVReply>());
        break;
    case D::PreviewSetMessageForwardInfo:
        if (ChatWindow *preview = previewOf(payload.value<ForwardInfo>().getChatId()))
            preview->history()->setMessageForwardInfo(payload.value<ForwardInfo>());
        break;
    case D::RequestGroupData:
        // The parameter named command hides the signal of that name, hence "this->".
        emit this->command(CMD_GroupGetData, payload.toString());
        break;
    case D::StickerPopupPackageUninstalled:
        StickerEmojiPopUp::instance()->removePackage(payload.toString());
        break;
    case D::StickerPopupSetInstalledStickers:
        StickerEmojiPopUp::instance()->setStickersList(payload.value<QList<StickerGroup>>());
        break;
    case D::StickerPopupAddStickerPackage:
        StickerEmojiPopUp::instance()->addPackage(payload.value<StickerGroup>());
        break;
    case D::StickerPageSetPackageInfo:
        StickerPackageInfoPage::instance()->setPackageInfo(payload.value<StickerPackageInfoAndInstallationData>());
        break;
    // The braces give the local variable its own scope; without them the later case labels would
    // jump over its initialisation, which C++ does not allow.
    case D::StickerPageSetDownloadProgress: {
        const StickerPackageDownloadPair progress = payload.value<StickerPackageDownloadPair>();
        StickerPackageInfoPage::instance()->setDownloadProgress(progress.packageId(), progress.total(),
                                                                progress.downloaded());
        break;
    }
    case D::StickerPageInstallCompleted:
        StickerPackageInfoPage::instance()->installCompleted(payload.toString());
        break;
    case D::StickerPageInstallRefused:
        StickerPackageInfoPage::instance()->installRefused(payload.toString());
        break;
    case D::StickerPageShowWaiting:
        showStickerPageWaiting();
        break;
    case D::StickerMarketCommandResponse:
        StickerMarketWidget::instance()->commandResponse(command, payload);
        break;
    case D::StoreSignInCopies:
        UiSession::set(payload.value<UISetting>());
        break;
    case D::Notification:
        notifyWhenDue(payload.value<NotificationMessage>());
        break;
    case D::TrayGroupAdded:
        // A locked window shows no balloon: it would show the name.
        if (m_unlocked)
            m_trayIcon->notifyAddedToGroup(payload.value<GroupInfo>());
        break;
    case D::TrayChannelAdded:
        if (m_unlocked)
            m_trayIcon->notifyAddedToChannel(payload.value<ChannelInfo>());
        break;
    case D::Toast:
        ToastMessage::instance()->showToastMessage(payload.toString());
        break;
    case D::ForceUpdate:
        showForceUpdate();
        break;
    case D::DeactivatedUser:
        showDeactivatedUser();
        break;
    case D::StartKnock:
        startKnock();
        break;
    case D::SidePanelRaise:
        sidePanelRaise();
        break;
    }
}

// Takes the member pointer by reference, so the viewer made on the first call is stored in the
// caller's member and reused from then on. The user viewer has one signal more; "if constexpr"
// drops that connection for the other types, where it would not compile.
template<typename Viewer>
Viewer *MessengerMainWindow::lookupViewer(Viewer *&viewer)
{
    if (!viewer) {
        viewer = new Viewer(this);
        connect(viewer, &LookupViewer::command, this, &MessengerMainWindow::command);
        if constexpr (std::is_same<Viewer, UserLookupViewer>::value)
            connect(viewer, &UserLookupViewer::sendUserMessage, this, &MessengerMainWindow::sendUserMessage);
    }
    return viewer;
}

// Shared by the four lookup popups: "fill" is the viewer's own setter, and the record type is
// deduced from it. fitFirst says whether the popup is also fitted to its content before the new
// record goes in, which all but the channel viewer ask for.
template<typename Viewer, typename Record>
void MessengerMainWindow::showLookup(Viewer *&viewer, void (Viewer::*fill)(const Record &), const QVariant &payload,
                                    bool fitFirst)
{
    Viewer *shown = lookupViewer(viewer);
    // The limits are set anew for each showing, because the previous one ended with the maximum
    // size pinned to its own record; a longer record could not grow otherwise.
    shown->setMaximumHeight(height());
    shown->setFixedWidth(scale(LOOKUP_MAX_WIDTH));
    if (fitFirst)
        shown->adjustSize();
    (shown->*fill)(payload.value<Record>());
    shown->adjustSize();
    // Keeps the popup from growing beyond the size that fits this record, until the next showing
    // lifts the limit.
    shown->setMaximumSize(shown->size());
    PopupManager::showPopUp(shown, true);
}

void MessengerMainWindow::openChannelPreview(const ChannelInfo &channel)
{
    // One preview window serves all channels, so the connections are made once and later previews
    // only exchange the data.
    if (!m_channelPreviewWindow) {
        // A factory set beforehand can supply another window in place of the default one.
        m_channelPreviewWindow = m_previewFactory ? m_previewFactory(this) : new ChatWindowForChannelPreview(this);
        m_channelPreviewWindow->hide();
        connect(m_channelPreviewWindow, &ChatWindow::command, this, &MessengerMainWindow::command);
        // The side panel takes the messages to forward first; then onForwardMessage brings the
        // list into view for choosing the recipient.
        connect(m_channelPreviewWindow, &ChatWindow::forwardMessage, m_sidePanel, &SidePanel::forwardMessage);
        connect(m_channelPreviewWindow, &ChatWindow::forwardMessage, this, &MessengerMainWindow::onForwardMessage);
        // A forward cancelled on the preview's cover is cancelled in the list too, or the
        // next chat opened would take the messages into its forward bar.
        connect(m_channelPreviewWindow, &ChatWindow::exitForwardState, m_sidePanel, &SidePanel::onExitForwardState);
        connect(m_sidePanel, &SidePanel::chatWidgetClickedSignal, m_channelPreviewWindow,
                &ChatWindow::onExitForwardState);
    }
    // Read before the new data goes in, as setting it changes which conversation the window stands
    // for. Opening the same channel again keeps the messages already there; a different channel
    // starts with an empty history.
    const QString shown = m_channelPreviewWindow->conversationId();
    if (!shown.isEmpty() && shown != channel.channelID())
        m_channelPreviewWindow->history()->reset(false);
    ChatWidgetData data;
    data.updateChannelInfo(channel);
    m_channelPreviewWindow->setChatWidgetData(data);
    m_channelPreviewWindow->setChannelInfo(channel);

    m_sidePanel->deselectLastSelect();
    showChatWindow(nullptr);
    showChatWindow(m_channelPreviewWindow);
    // raiseContentPanel returns at once unless the list counts as raised, so with one panel the
    // flag and the signal are set first to make the slide happen.
    if (m_windowMode == OnePanelMode) {
        emit sidePanelRaised(true);
        m_sidePanelRaisedFlag = true;
    }
    raiseContentPanel();
}

// Null when there is no preview yet or it shows another conversation; receive relies on this to
// filter late answers.
ChatWindowForChannelPreview *MessengerMainWindow::previewOf(const QString &conversationId) const
{
    if (!m_channelPreviewWindow || m_channelPreviewWindow->conversationId() != conversationId)
        return nullptr;
    return m_channelPreviewWindow;
}

void MessengerMainWindow::notifyWhenDue(const NotificationMessage &notification)
{
    // The user is reading that chat right now.
    const ChatWindow *open = m_contentPanel->currentChatWindow();
    // All four must hold to suppress the balloon. With the right chat open but the window in the
    // background, for example, isActiveWindow() is false and an unlocked window still notifies.
    const bool onScreen = open && open->conversationId() == notification.message().from()
        && m_contentPanel->isVisible() && isActiveWindow();
    // A locked window shows no balloon: it would show the sender and the text. The tray's
    // badge still counts the message.
    if (onScreen || !m_unlocked)
        return;
    m_trayIcon->showNotification(notification);
}

void MessengerMainWindow::showForceUpdate()
{
    m_acceptingAnswers = false;
    // forceUpdatePage() creates the page while the argument is evaluated, so the member used on
    // the next line is set.
    PopupManager::showPopUp(forceUpdatePage(), false);
    m_forceUpdatePage->setFocus(Qt::OtherFocusReason);
    // Remembered for showEvent, which puts the page up again each time the window returns, for
    // instance from the tray.
    m_forceUpdateShown = true;
}

void MessengerMainWindow::showDeactivatedUser()
{
    m_acceptingAnswers = false;
    PopUpWarning::showWarning(tr("_UserIsDeactive"), kLogoutApplicator, true, PopUpWarning::ContinueButton);
    // The warning popup is shared and may be asked again before it was answered. The unique
    // connection keeps one answer from being handled twice, and warningPopupResponse removes it
    // afterwards.
    connect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this, &MessengerMainWindow::warningPopupResponse,
            Qt::UniqueConnection);
}

void MessengerMainWindow::showMenu()
{
    // The drawer's width follows the primary screen, not the window; the window's own width stands
    // in when there is no screen. Raising before opening puts the drawer above the panels.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().width() : width();
    m_drawer->setMenuWidth(SlidingMenu::menuWidthFor(available));
    m_drawer->raise();
    m_drawer->openMenu();
}

void MessengerMainWindow::menuClicked(QString id, QMouseEvent *)
{
    KLOG(Logger::Debug, QStringLiteral("ID ") + id);
    if (id == kRowCreateChannel) {
        m_drawer->hideMenu();
        // The call creates the popup if needed and clears the last entries; the next line can then
        // use the member directly.
        createChannelPopup()->reset();
        PopupManager::showPopUp(m_createChannelPopup, true);
    } else if (id == kRowCreateGroup) {
        createGroupPopup()->reset();
        PopupManager::showPopUp(m_createGroupPopup, true);
        m_drawer->hideMenu();
    } else if (id == kRowStickerMarket) {
        m_drawer->hideMenu();
        showStickerMarket();
    } else if (id == kRowLogout) {
        logoutMenu();
    } else if (id == kRowContactList) {
        // contactTab() creates the tab when needed. initContactTab then runs again on purpose: it
        // also fits the tab to the window's present height, which may have changed since the last
        // opening.
        contactTab()->show();
        m_contactTab->showContactTab();
        initContactTab();
        PopupManager::showPopUp(m_contactTab, true);
        m_drawer->hideMenu();
    } else if (id == kRowSupport) {
        m_drawer->hideMenu();
        // No page opens here. The request carries a fixed key, and what is shown depends on the
        // core's answer.
        emit command(CMD_LookupForPreview, kSupportKey);
    } else if (id == kRowSetting) {
        m_sidePanel->selectAndShowSettingTab();
        m_drawer->hideMenu();
    }
}

void MessengerMainWindow::showContactProfile(Contact c)
{
    ProfilesController::instance()->showContactProfile(c);
}

void MessengerMainWindow::startMessaging(Contact c)
{
    emit command(CMD_StartMessaging, QVariant::fromValue(c));
}

void MessengerMainWindow::sendMessage(Message message)
{
    // The body never reaches the log: only its length.
    KLOG(Logger::Debug, QStringLiteral("%1 characters").arg(message.messageBody().size()));
    emit command(CMD_SendMessage, QVariant::fromValue(message));
}

// A null pointer is allowed and empties the panel, as openChannelPreview does before it puts the
// preview in.
void MessengerMainWindow::showChatWindow(ChatWindow *chatwindow)
{
    m_contentPanel->setNewWidget(chatwindow);
}

void MessengerMainWindow::sendSeen(QString chatId)
{
    emit command(CMD_SendSeen, chatId);
}

void MessengerMainWindow::createGroupCommand(GroupInfoMembers ginfo)
{
    emit command(CMD_GroupCreate, QVariant::fromValue(ginfo));
}

// show() comes first, since a hidden window can be neither raised nor activated. It also runs
// showEvent, so a locked window returns locked.
void MessengerMainWindow::raiseWindow()
{
    show();
    raise();
    activateWindow();
}

// Only asks. The logout request is sent from warningPopupResponse when the answer is Yes; the
// drawer row and the lock page both come through here.
void MessengerMainWindow::logoutMenu()
{
    PopUpWarning::showWarning(tr("_LogoutMessage"), kLogoutApplicator, true, PopUpWarning::NoYesButtons);
    connect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this, &MessengerMainWindow::warningPopupResponse,
            Qt::UniqueConnection);
}

void MessengerMainWindow::removeStickerPackage(QString packageId)
{
    if (packageId.isEmpty())
        return;
    // The popup reports back only the button and the applicator, so the package id has to wait
    // here for the answer. A second request before that replaces the first.
    m_pendingStickerRemoval = packageId;
    PopUpWarning::showWarning(tr("_removeStickerPackageId"), kRemoveStickerApplicator, true,
                              PopUpWarning::NoYesButtons);
    connect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this, &MessengerMainWindow::warningPopupResponse,
            Qt::UniqueConnection);
}

// Receives the answers of the shared warning popup and tells the question by its applicator text.
// An applicator it does not know has no effect beyond ending the connection.
void MessengerMainWindow::warningPopupResponse(PopUpWarning::response res, QString applicator)
{
    if (applicator == kLogoutApplicator) {
        if (res == PopUpWarning::Yes) {
            // The recent emojis are the user's; they go with the sign-in.
            StickerEmojiPopUp::instance()->removeDB();
            emit command(CMD_Logout, QVariant());
        }
    } else if (applicator == kRemoveStickerApplicator) {
        if (res == PopUpWarning::Yes && !m_pendingStickerRemoval.isEmpty())
            stickerUninstallPackage(m_pendingStickerRemoval);
        // Forgotten after either answer, so a later Yes cannot remove a package the user had
        // decided to keep.
        m_pendingStickerRemoval.clear();
    }
    // Each answer is taken once; the shared popup then serves other pages.
    disconnect(PopUpWarning::instance(), nullptr, this, nullptr);
}

void MessengerMainWindow::kelvaniIconClicked()
{
    KLOG(Logger::Debug, QString());
}

// May run again while the window is already locked, since enforceLock calls it after shows,
// activation changes, resizes and slides. The visibility tests turn such a repetition into little
// more than a raise.
void MessengerMainWindow::lockPressed()
{
    m_unlocked = false;
    if (m_sidePanel->isVisible())
        m_sidePanel->hide();
    if (m_contentPanel->isVisible())
        m_contentPanel->hide();
    // lockPage() creates the page if needed, so m_lockPage is set from here on, whether or not
    // show() runs.
    if (!lockPage()->isVisible())
        m_lockPage->show();
    // Qt leaves a widget that is already on top alone.
    m_lockPage->raise();
}

// sidePanelRaise, raiseContentPanel and resizeEvent show panels without asking about the lock.
// They call this last, so that a locked window hides them again and puts the lock page on top.
void MessengerMainWindow::enforceLock()
{
    if (!m_unlocked)
        lockPressed();
}

void MessengerMainWindow::unlockWindow()
{
    // Must come first: in one-panel mode sidePanelRaise below ends in enforceLock, which would
    // lock the window again if the flag were still false.
    m_unlocked = true;
    m_sidePanel->show();
    m_contentPanel->show();
    // The constructor calls this when no passcode is set, and no lock page has been made then.
    if (m_lockPage)
        m_lockPage->hide();
    leaveChat();
    sidePanelRaise();
}

// Ends the forward state and closes the open chat, as after a hide or an unlock.
void MessengerMainWindow::leaveChat()
{
    // Both panels hold a forward state of their own, so both are told, and this while the chat is
    // still in the content panel; the null widget below then takes it out.
    m_contentPanel->exitForwardState();
    m_sidePanel->onExitForwardState();
    m_contentPanel->setNewWidget(nullptr);
    m_sidePanel->deselectLastSelect();
}

// Messaging starts from a Contact, while the lookup popup knows only its own record; the fields
// the two share are copied over.
void MessengerMainWindow::sendUserMessage(UserLookup lookup)
{
    Contact contact;
    contact.setMemberID(lookup.userID());
    contact.setNumber(lookup.number());
    contact.setNickname(lookup.nickname());
    contact.setAvatarThumbnailURL(lookup.avatarThumbnailURL());
    contact.setAvatarURL(lookup.avatarURL());
    contact.setMotto(lookup.motto());
    contact.setIsMyContact(lookup.isMyContact());
    startMessaging(contact);
}

// Undoes one layer per key press, from the front to the back: popup, video, drawer, picker,
// forward state, message selection, the chat's own handling, and last the search text or the open
// chat. True means the key was used up. In two-panel mode the last layer returns false even though
// it did its work, so a caller must not read false as "nothing happened".
bool MessengerMainWindow::escapePressed()
{
    // A page shown as not closable (a question, the forced update, the deactivated account)
    // waits for its own answer, and the key reaches nothing behind it either.
    if (!PopupManager::isActivePopUpHidden() && !PopupManager::isActivePopUpClosable())
        return true;
    // Only a closable popup gets this far; hiding it uses up the key.
    if (PopupManager::hideActivePopUp())
        return true;
    VideoPlayerWidget *video = VideoPlayerWidget::instance();
    if (video->isVisible()) {
        video->closePlayer();
        return true;
    }
    // The picker lies over the chat it writes into: it goes first, or it would be left over
    // the empty panel.
    // The drawer lies over everything else: Escape closes it alone.
    if (m_drawer->isVisible()) {
        m_drawer->closeMenu();
        if (ChatWindow *chat = m_contentPanel->currentChatWindow())
            chat->focusInput();
        return true;
    }
    StickerEmojiPopUp *picker = StickerEmojiPopUp::instance();
    if (picker->isVisible()) {
        picker->hide();
        // The picker had the keyboard: the chat it wrote into takes it back, so the next
        // letters and Enter go on in the composer.
        if (ChatWindow *chat = m_contentPanel->currentChatWindow())
            chat->focusInput();
        return true;
    }
    if (ChatWindow *chat = m_contentPanel->currentChatWindow()) {
        // Within a chat the forward state goes before the selection, and both before the chat
        // itself. The forward is ended in the content panel and in the list, as each keeps its own
        // state.
        if (chat->isForwardStateVisible()) {
            OnExitforwardState();
            m_sidePanel->clearForwardState();
            if (m_windowMode == OnePanelMode) {
                m_sidePanel->hideChooseRecipientWidget();
                raiseContentPanel();
            }
            return true;
        }
        if (m_contentPanel->selectedMessageCount() > 0) {
            m_contentPanel->deselectMessages();
            return true;
        }
        if (chat->onEscapePressed())
            return true;
    }
    // With text in the search bar Escape clears only that and leaves the chat open; with an empty
    // bar it closes the chat and moves the keyboard to the search.
    if (m_sidePanel->isSearchBarEmpty()) {
        if (ChatWindow *chat = m_contentPanel->currentChatWindow()) {
            // The list needs the chat to find its entry, so it is deselected before the panel lets
            // go of the window.
            m_sidePanel->deselectChatWidget(chat);
            m_contentPanel->setNewWidget(nullptr);
            m_sidePanel->focusOnSearchInput();
        }
    } else {
        m_sidePanel->clearSearchbarAndFocus();
    }
    // With a single panel the list may still be covered; sliding it in counts as using the key.
    if (m_windowMode == OnePanelMode && !m_sidePanelRaisedFlag) {
        sidePanelRaise();
        return true;
    }
    return false;
}

void MessengerMainWindow::onWheelChanged() {}

void MessengerMainWindow::chatWidgetClicked()
{
    m_sidePanel->hideChooseRecipientWidget();
    if (m_windowMode == OnePanelMode)
        raiseContentPanel();
}

// The recipient is chosen in the list, so with one panel the list has to slide in; with two it is
// already visible and sidePanelRaise returns.
void MessengerMainWindow::onForwardMessage()
{
    sidePanelRaise();
}

void MessengerMainWindow::OnExitforwardState()
{
    m_contentPanel->exitForwardState();
    if (m_windowMode == OnePanelMode)
        raiseContentPanel();
}

void MessengerMainWindow::focusOnSearchInput()
{
    m_sidePanel->focusOnSearchInput();
}

// Prepares the slide but does not start it: the caller still shows and raises its panel, connects
// to the end if it needs to, and then starts m_panelAnimation. Both panels are given the whole
// window's size, so this belongs to one-panel mode, which both callers check first.
void MessengerMainWindow::slidePanels(int durationMs, const QPoint &contentFrom, const QPoint &contentTo,
                                      const QPoint &sideFrom, const QPoint &sideTo)
{
    m_sidePanel->resize(size());
    m_contentPanel->resize(size());
    auto *group = new QParallelAnimationGroup(this);
    const struct {
        QWidget *panel;
        QPoint from;
        QPoint to;
    } slides[] = {{m_contentPanel, contentFrom, contentTo}, {m_sidePanel, sideFrom, sideTo}};
    // One animation of the position per panel, run in parallel, so that one panel leaves at the
    // same pace as the other comes in. The group is their parent and deletes them with itself.
    for (const auto &slide : slides) {
        auto *animation = new QPropertyAnimation(slide.panel, "pos", group);
        animation->setDuration(durationMs);
        animation->setEasingCurve(QEasingCurve::OutQuad);
        animation->setStartValue(slide.from);
        animation->setEndValue(slide.to);
        group->addAnimation(animation);
    }
    m_panelAnimation = group;
}

// Slides the list over the chat. It does nothing with two panels, where both are visible anyway,
// so callers need not test the mode.
void MessengerMainWindow::sidePanelRaise()
{
    if (m_windowMode == TwoPanelMode)
        return;
    const int w = width();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // At a width of 400, left to right, the chat moves from x 0 to 400 while the list comes from
    // -400 to 0. Right to left mirrors both signs.
    slidePanels(kSidePanelSlideMs, QPoint(0, 0), QPoint(rightToLeft ? -w : w, 0), QPoint(rightToLeft ? w : -w, 0),
                QPoint(0, 0));
    m_sidePanel->show();
    m_sidePanel->raise();
    m_panelAnimation->start(QAbstractAnimation::DeleteWhenStopped);
    emit sidePanelRaised(true);
    m_sidePanelRaisedFlag = true;
    // The panel was just shown, which a locked window must not keep.
    enforceLock();
}

// The counterpart of sidePanelRaise. The flag test keeps a chat that already lies on top from
// sliding in a second time.
void MessengerMainWindow::raiseContentPanel()
{
    if (m_windowMode != OnePanelMode || !m_sidePanelRaisedFlag)
        return;
    const int w = width();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    slidePanels(kContentPanelSlideMs, QPoint(rightToLeft ? -w : w, 0), QPoint(0, 0), QPoint(0, 0),
                QPoint(rightToLeft ? w : -w, 0));
    m_contentPanel->show();
    m_contentPanel->raise();
    // The chat is initiated only once the slide has ended. The group is new for each slide and
    // deletes itself when it stops, so these connections do not pile up.
    connect(m_panelAnimation, &QAbstractAnimation::finished, m_contentPanel, &ContentPanel::initiateChatMessage);
    m_panelAnimation->start(QAbstractAnimation::DeleteWhenStopped);
    emit sidePanelRaised(false);
    m_sidePanelRaisedFlag = false;
    enforceLock();
}

void MessengerMainWindow::updateTrayUnreadCount(int unread, bool mute)
{
    // The text stands for the drawn count: an unchanged text with an unchanged mute state needs no
    // new icon. An empty text makes the mute state irrelevant. The drawn flag lets the very first
    // call through, when the stored text is empty for lack of a badge.
    const QString text = TrayBadge::text(unread);
    // Past 99 and in a burst of texts the badge reads the same for every count.
    if (m_trayBadgeDrawn && text == m_trayBadgeText && (text.isEmpty() || mute == m_trayBadgeMute))
        return;
    m_trayBadgeDrawn = true;
    m_trayBadgeText = text;
    m_trayBadgeMute = mute;
    m_trayIcon->setIcon(TrayBadge::icon(unread, mute));
}

void MessengerMainWindow::receivedMessage(uint instanceId, QByteArray message)
{
    Q_UNUSED(instanceId);
    // The text ends at the first null byte, as in KelvaniDesktop::raisesWindow; bytes after it
    // would otherwise become part of the key.
    const int end = message.indexOf('\0');
    if (end >= 0)
        message.truncate(end);
    QString key;
    if (message.startsWith(kLookupLink)) {
        const QByteArray rest = message.mid(kLookupLink.size());
        if (!rest.startsWith(kLookupKey))
            return;
        key = QString::fromUtf8(rest.mid(kLookupKey.size()));
    } else if (message.startsWith(kChannelLink)) {
        key = QString::fromUtf8(message.mid(kChannelLink.size()));
    } else {
        // Messages that are no link end here, the plain "Raise" among them.
        return;
    }
    emit command(CMD_Lookup, key);
}

void MessengerMainWindow::notificationMessageClicked()
{
    // An open popup, a pending deletion question and a running forward would stand between the
    // user and the chat, so they are ended before it is asked for.
    if (!PopupManager::isActivePopUpHidden())
        PopupManager::hideActivePopUp();
    DeleteMessage::instance()->cancelClicked();
    // The tray's signal does not say which balloon was clicked; the last one shown is taken.
    const QString chatId = m_trayIcon->lastNotification().message().from();
    m_sidePanel->onExitForwardState();
    emit command(CMD_NotificationClicked, chatId);
}

ContactTabWidget *MessengerMainWindow::contactTab()
{
    if (!m_contactTab)
        initContactTab();
    return m_contactTab;
}

// Does two jobs: it creates the tab on the first call and fits its size on every call.
void MessengerMainWindow::initContactTab()
{
    if (!m_contactTab) {
        m_contactTab = new ContactTabWidget(this);
        connect(m_contactTab, &ContactTabWidget::contactClicked, this, &MessengerMainWindow::showContactProfile);
        connect(m_contactTab, &ContactTabWidget::command, this, &MessengerMainWindow::command);
        m_contactTab->hide();
    }
    m_contactTab->initSize();
    // Below scale(600) the tab's usual height might not fit. At a scale of one, a window 500 high
    // gives the tab 450.
    if (height() < scale(kShortWindowHeight))
        m_contactTab->resize(m_contactTab->width(), height() - kContactTabHeightMargin);
}

void MessengerMainWindow::loadpersonalCloud(Contact c)
{
    m_drawer->closeMenu();
    startMessaging(c);
}

void MessengerMainWindow::showPopupUpdateProgress()
{
    PopupManager::showPopUp(updateProgressPage(), false);
}

void MessengerMainWindow::updateIsAvailable(QString appVersion, bool forceUpdate, QString updateDes)
{
    m_sidePanel->showUpdateAvailable(appVersion, forceUpdate, updateDes);
}

void MessengerMainWindow::showWebSiteUpdateIsAvailable()
{
    m_drawer->showUpdateButton();
    m_sidePanel->showWebsiteUpdateMark();
}

void MessengerMainWindow::debugClick()
{
    KLOG(Logger::Debug, QStringLiteral("%1 top-level widgets").arg(QApplication::topLevelWidgets().size()));
}

// A hidden window is shown and a minimised one restored and brought forward; one that is already
// on the screen is left alone.
void MessengerMainWindow::dockClicked()
{
    if (isHidden()) {
        show();
    } else if (isMinimized()) {
        showNormal();
        raise();
        activateWindow();
    }
}

void MessengerMainWindow::stickerClicked(QString packageId)
{
    StickerPackageInfoPage *page = StickerPackageInfoPage::instance();
    // The page opens in its waiting state before the request goes out, so the last package's data
    // is not seen. The answer fills it through the StickerPageSetPackageInfo step.
    page->showWaiting();
    emit command(CMD_StickerPackageInfo, packageId);
    PopupManager::showPopUp(page, true);
}

void MessengerMainWindow::showStickerMarket()
{
    StickerEmojiPopUp *picker = StickerEmojiPopUp::instance();
    // The picker lies over the chat, where it would be in the market's way, so it starts closing
    // first.
    if (picker->isVisible())
        picker->startClosing();
    StickerMarketWidget *market = StickerMarketWidget::instance();
    PopupManager::showPopUp(market, true);
    market->openMarket();
}

void MessengerMainWindow::showStickerPageWaiting()
{
    StickerPackageInfoPage *page = StickerPackageInfoPage::instance();
    page->showWaiting();
    PopupManager::showPopUp(page, true);
}

void MessengerMainWindow::stickerDownloadPackage(QString packageId)
{
    KLOG(Logger::Debug, packageId);
    emit command(CMD_StickerPackageDownload, packageId);
}

void MessengerMainWindow::stickerCancelPackageDownload(QString packageId)
{
    KLOG(Logger::Debug, packageId);
    emit command(CMD_StickerCancelDownload, packageId);
}

// Reached directly from the package page, and from warningPopupResponse after the question that
// removeStickerPackage asks.
void MessengerMainWindow::stickerUninstallPackage(QString packageId)
{
    KLOG(Logger::Debug, packageId);
    emit command(CMD_StickerUninstall, packageId);
}

void MessengerMainWindow::requestInstalledStickersList()
{
    KLOG(Logger::Debug, QString());
    emit command(CMD_InstalledStickers, QVariant());
}

// Cuts the window off from the core and covers it with a waiting page. The parts' own signals stay
// chained to this window's command, but nobody listens to that any more.
void MessengerMainWindow::startKnock()
{
    KLOG(Logger::Debug, QStringLiteral("#START"));
    // From now on nothing this window asks reaches the core.
    disconnect(this, &MessengerMainWindow::command, nullptr, nullptr);
    auto *page = new UpdatingPleaseWaitWidget(this);
    // Shown as not closable, so Escape stops at the first test of escapePressed and the page
    // stays.
    PopupManager::showPopUp(page, false);
    StickerEmojiPopUp::instance()->removeDB();
    KLOG(Logger::Debug, QStringLiteral("#END"));
}

void MessengerMainWindow::showUpdateDescription()
{
    const QString path = UpdateDownloader::defaultDescriptionFilePath();
    QString text;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.read(kMaxDescriptionBytes);
        // The text ends at the first null byte; without one, all that was read is used.
        const int end = bytes.indexOf('\0');
        if (end >= 0)
            bytes.truncate(end);
        text = QString::fromUtf8(bytes);
        file.close();
    }
    // Shown once: the file goes whether or not it could be read.
    QFile::remove(path);
    // A missing, unreadable or empty description shows no page.
    if (text.isEmpty())
        return;
    UpdateApp *page = updateAppPage();
    page->setUpdateInfo(QStringLiteral(KELVANI_VERSION), text);
    page->adjustSize();
    // Pins the page to the size that fits this text.
    page->setMaximumSize(page->size());
    PopupManager::showPopUp(page, false);
}

void MessengerMainWindow::nightmodeClicked()
{
    m_drawer->closeMenu();
    m_nightModeSwitch->toggled();
}

// A stored -1 means "not set". Size and position are judged separately, and each counts only when
// both of its halves are set. Without stored values and with 1920 by 1080 available, the size is
// 1728 by 972 and the corner lies at 96, 54.
QRect MessengerMainWindow::initialGeometry(const QRect &available, const QList<QRect> &screens, int storedWidth,
                                           int storedHeight, int storedX, int storedY)
{
    QSize size(int(kFirstStartShare * available.width()), int(kFirstStartShare * available.height()));
    if (storedWidth != -1 && storedHeight != -1)
        size = QSize(storedWidth, storedHeight);
    const QPoint centred((available.width() - size.width()) / 2, (available.height() - size.height()) / 2);
    // A known size is kept even when the position is not: the window is then centred at its stored
    // size.
    if (storedX == -1 || storedY == -1)
        return QRect(centred, size);
    const QRect stored(QPoint(storedX, storedY), size);
    // A monitor unplugged since the last run must not leave the window where nobody sees it.
    return meetsAScreen(stored, screens) ? stored : QRect(centred, size);
}

void MessengerMainWindow::initializesizepos()
{
    // Placing, showing and maximising below cause move and resize events; with tracking off,
    // storeGeometry does not take them for the user's choice.
    m_sizeTrackingEnabled = false;
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QRect available = primary ? primary->availableGeometry() : QRect();
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->geometry();
    setMinimumSize(scale(kMinimumWidth), kMinimumHeight);
    const MainSettings settings = Globals::mainSettings();
    setGeometry(initialGeometry(available, screens, settings.appSizeWidth(), settings.appSizeHeight(),
                                settings.appPosX(), settings.appPosY()));
    show();
    // Maximised only after the normal geometry was set and shown, so that leaving the maximised
    // state leads back to that geometry.
    if (settings.isMaximized())
        showMaximized();
    m_sizeTrackingEnabled = true;
}

// Takes Escape alone. The key counts as handled whatever escapePressed returns, so it does not
// travel on to a parent.
void MessengerMainWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return;
    event->accept();
    escapePressed();
}

void MessengerMainWindow::paintEvent(QPaintEvent *)
{
    // The lock is kept by show, activation and resize; painting only paints.
    if (!PopupManager::isActivePopUpHidden())
        PopupManager::raiseActivePopUp();
}

void MessengerMainWindow::moveEvent(QMoveEvent *event)
{
    // A move stores only the position and resizeEvent only the size, so neither overwrites the
    // other's half.
    storeGeometry(true);
    QWidget::moveEvent(event);
}

// Lays out everything by hand, as the panels sit in no layout. The width decides the mode, then
// come the panels, the drawer, the popup and the player, and last the lock, which undoes any show
// made on the way.
void MessengerMainWindow::resizeEvent(QResizeEvent *)
{
    const int w = width();
    const int h = height();
    if (m_lockPage)
        m_lockPage->setGeometry(0, 0, w, h);
    // The limit itself still means one panel: at a scale of one, 700 gives one panel and 701 gives
    // two.
    setWindowMode(w > scale(kTwoPanelWidth) ? TwoPanelMode : OnePanelMode);
    if (m_windowMode == TwoPanelMode) {
        m_sidePanel->show();
        m_contentPanel->show();
        // The member flag keeps its old value in this branch. Its readers test for one-panel mode
        // first, and the other branch sets it at every resize.
        emit sidePanelRaised(false);
        m_sidePanel->hideChooseRecipientWidget();
        // The share is cut to whole pixels and the rest goes to the content: a width of 1001 gives
        // 350 and 651, without a gap between them.
        const int side = int(w * kSidePanelShare);
        if (layoutDirection() == Qt::RightToLeft) {
            m_sidePanel->setGeometry(w - side, 0, side, h);
            m_contentPanel->setGeometry(0, 0, w - side, h);
        } else {
            m_sidePanel->setGeometry(0, 0, side, h);
            m_contentPanel->setGeometry(side, 0, w - side, h);
        }
    } else {
        m_sidePanel->setGeometry(0, 0, w, h);
        m_contentPanel->setGeometry(0, 0, w, h);
        // With one panel the list is on top when no chat is open or while a recipient is being
        // chosen. Both panels fill the window and exactly one is visible; unlike the slides, the
        // change is immediate.
        const bool sideUp = m_contentPanel->hasNoChatWindow() || m_sidePanel->isForwardState();
        m_sidePanel->setVisible(sideUp);
        m_contentPanel->setVisible(!sideUp);
        emit sidePanelRaised(sideUp);
        m_sidePanelRaisedFlag = sideUp;
    }
    if (m_drawer->isVisible()) {
        // The drawer is in no layout and would not hear of the new size by itself. sendEvent
        // delivers before it returns, so an event on the stack is enough.
        QResizeEvent drawerResize(size(), m_drawer->size());
        QCoreApplication::sendEvent(m_drawer, &drawerResize);
    }
    PopupManager::rearrange();
    if (!PopupManager::isActivePopUpHidden())
        PopupManager::raiseActivePopUp();
    VideoPlayerWidget::instance()->setGeometry(0, 0, w, h);
    storeGeometry(false);
    enforceLock();
}

// With a tray, closing only hides the window and the program runs on; the event is ignored so that
// Qt does not close it.
void MessengerMainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_trayAvailable()) {
        // Without a tray a hidden window could not be found again, and the tray's menu is the
        // only other way out: the close quits, as the tray's exit does.
        Globals::mainSettingsInstance()->setMaximized(isMaximized());
        // Stored before trayExit, since the application object answers that signal by quitting.
        saveSettings();
        event->accept();
        emit trayExit();
        return;
    }
    // The value left by the previous close event. The maximised state is written to the
    // preferences explicitly, because showNormal has just ended it on the window.
    if (m_maximizedWhenHidden) {
        showNormal();
        Globals::mainSettingsInstance()->setMaximized(true);
        saveSettings();
    }
    // A minimised window is restored before it is hidden, so that it does not come back minimised,
    // and it is recorded as not maximised.
    if (isMinimized()) {
        showNormal();
        Globals::mainSettingsInstance()->setMaximized(false);
        saveSettings();
    }
    if (isVisible()) {
        hide();
        event->ignore();
    } else {
        QWidget::closeEvent(event);
    }
    // Kept for the next close and for storeGeometry, which stores nothing while it is set: a
    // maximised window's area must not replace the normal one.
    m_maximizedWhenHidden = isMaximized();
}

// Runs whenever the window appears, so a forced update and the lock both survive a trip to the
// tray.
void MessengerMainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_forceUpdateShown) {
        m_acceptingAnswers = false;
        PopupManager::showPopUp(forceUpdatePage(), false);
        m_forceUpdatePage->setFocus(Qt::OtherFocusReason);
    }
    enforceLock();
}

void MessengerMainWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A geometry change may still be waiting for the timer; it is sent now, while the window is
    // going away.
    flushGeometry();
    // A spontaneous hide comes from the window system, for instance on minimising, and keeps the
    // chat open. A hide by the program itself leaves the chat, so the window later comes back with
    // the list.
    if (event->spontaneous())
        return;
    leaveChat();
    sidePanelRaise();
}

void MessengerMainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange) {
        // Told on gaining and on losing the focus alike; the argument says which of the two it
        // was.
        m_contentPanel->seenAndAnalyse(isActiveWindow());
        enforceLock();
    }
    QWidget::changeEvent(event);
}

void MessengerMainWindow::storeGeometry(bool position)
{
    // Skipped while initializesizepos places the window and after it was closed maximised; in both
    // cases the area is not one the user chose for the normal window.
    if (!m_sizeTrackingEnabled || m_maximizedWhenHidden)
        return;
    MainSettings *settings = Globals::mainSettingsInstance();
    const QRect area = geometry();
    if (position) {
        settings->setAppPosX(area.x());
        settings->setAppPosY(area.y());
    } else {
        settings->setAppSizeHeight(area.height());
        settings->setAppSizeWidth(area.width());
    }
    // The preferences in memory follow every step of a drag; the core stores them once per
    // interval, and the last step is always stored when the timer fires.
    if (!m_geometrySaveTimer.isActive())
        m_geometrySaveTimer.start();
}

// Does nothing when no change is waiting, so a plain hide causes no extra store.
void MessengerMainWindow::flushGeometry()
{
    if (m_geometrySaveTimer.isActive())
        saveSettings();
}

void MessengerMainWindow::saveSettings()
{
    // Stopped first, so a direct call also settles the waiting save and the timer does not send a
    // second one. The command carries no data, as the values are already in the preferences in
    // memory.
    m_geometrySaveTimer.stop();
    emit command(CMD_SaveSetting, QVariant());
}
