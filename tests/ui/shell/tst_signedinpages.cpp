#include "appearance/NightModeWidget.h"
#include "appearance/Setting.h"
#include "bubbles/ChatMessageWidget.h"
#include "bubbles/ProgressCircle.h"
#include "bubbles/Thumbnail.h"
#include "media/Viewer.h"
#include "chat/ChatWindow.h"
#include "chat/ChatWindowTitle.h"
#include "composer/BannersWidget.h"
#include "composer/StickerEmojiPopUp.h"
#include "composer/StickerEmojiPopUpHeader.h"
#include "stickershop/StickerMarketPackageList.h"
#include "stickershop/StickerMarketSectionButtons.h"
#include "stickershop/StickerMarketStickerPackageItem.h"
#include "stickershop/StickerMarketWidget.h"
#include "stickershop/StickerPackageInfoContentWidget.h"
#include "stickershop/StickerPackageInfoHeaderWidget.h"
#include "stickershop/StickerPackageInfoPage.h"
#include "composer/StickersWidget.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConversationTab.h"
#include "conversations/SidePanel.h"
#include "kit/CustomScrollArea.h"
#include "kit/DialogManager.h"
#include "kit/IconButton.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/MenuItem.h"
#include "kit/PopUpWarning.h"
#include "kit/PopupManager.h"
#include "kit/ThemeHandler.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "media/AvatarViewer.h"
#include "model/entity/Contact.h"
#include "model/entity/GroupInfoMembers.h"
#include "profiles/ChatMember.h"
#include "profiles/ContactProfile.h"
#include "profiles/ContactSelect.h"
#include "profiles/CreateGroup.h"
#include "profiles/GroupMembersWidget.h"
#include "profiles/GroupProfile.h"
#include "profiles/IContact.h"
#include "profiles/ProfilesController.h"
#include "shell/ContentPanel.h"
#include "shell/MenuList.h"
#include "shell/MessengerMainWindow.h"
#include "shell/SideMenu.h"
#include "shell/SlidingMenu.h"
#include "shell/UserInfo.h"
#include "support/SignedInDesktop.h"
#include "support/WidgetPixels.h"
#include "testserver/ContactsTestService.h"
#include "testserver/FileUploadTestService.h"
#include "testserver/GroupsTestService.h"
#include "testserver/StickerTestService.h"
#include "ui/profiles/EditorFixtures.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScopeGuard>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int kCoreWaitMs = SignedInDesktop::WaitMs;

const QString kFriend = QStringLiteral("u_friend");
const QString kFriendNumber = QStringLiteral("989120000077");
const char kRemoveMemberPath[] = "/GAPI/privatechat/removemember/";

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

QStringList rowIds(const QList<ChatMember *> &rows)
{
    QStringList ids;
    for (const ChatMember *row : rows)
        ids << row->id();
    ids.sort();
    return ids;
}

// Whether the middle of a drawn picture has that colour (the round cut and a JPEG's
// rounding aside).
bool centreLooksLike(const QImage &picture, const QColor &colour)
{
    if (picture.isNull())
        return false;
    const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    return qAbs(centre.red() - colour.red()) <= 12 && qAbs(centre.green() - colour.green()) <= 12
           && qAbs(centre.blue() - colour.blue()) <= 12;
}

QByteArray picture(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x42, 0x85, 0xf4));
    return WidgetPixels::encoded(image);
}

// The mean lightness (0 to 255) of a picture, sampled on a grid.
int meanLightness(const QImage &picture)
{
    constexpr int kSteps = 16;
    int sum = 0;
    for (int i = 0; i < kSteps; ++i) {
        for (int j = 0; j < kSteps; ++j)
            sum += picture.pixelColor(picture.width() * i / kSteps, picture.height() * j / kSteps).lightness();
    }
    return sum / (kSteps * kSteps);
}

QtMaterialFlatButton *buttonWithText(QWidget *parent, const QString &text)
{
    for (QtMaterialFlatButton *button : parent->findChildren<QtMaterialFlatButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// The pages the drawer and the profile pages open, in the whole program signed in on the
// real core and its thread, against the local test server's web API, groups, address book
// and sticker server.
class tst_SignedInPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void stickerMarketOpensWithItsLists_data();
    void stickerMarketOpensWithItsLists();
    void refusedPackageIsShownAtOnce();
    void emptyStickerTabCentresItsNote();
    void escapeClosesThePickerBeforeTheChat();
    void newGroupRowCreatesAGroup();
    void groupCreatedWithAPictureShowsIt();
    void newOwnPictureShowsInTheHeaderAndTheDrawer();
    void refusedMemberRemovalBringsTheRowBack();
    void acceptedMemberRemovalShowsAtOnce();
    void escapeClosesTheGroupProfileAlone_data();
    void escapeClosesTheGroupProfileAlone();
    void contactPictureOpensFullScreen();
    void nightModeDarkensTheChatBackground();

private:
    MessengerMainWindow *window() const { return m_program.desktop->mainWindow(); }
    // Opens the drawer and clicks the row of that id.
    void clickDrawerRow(const QString &id);
    // A group of the user and the friend, made as the create-group popup makes one; its id
    // once it is listed, empty when it never was.
    QString createGroupWithFriend(const QString &name);

    TestHttpServer m_stickerServer;
    std::unique_ptr<StickerTestService> m_stickers;
    SignedInDesktop m_program;
    std::unique_ptr<GroupsTestService> m_groups;
    std::unique_ptr<ContactsTestService> m_contacts;
    std::unique_ptr<FileUploadTestService> m_files;
    QTemporaryDir m_pictures;
};

void tst_SignedInPages::initTestCase()
{
    m_stickers = std::make_unique<StickerTestService>(&m_stickerServer);
    QVERIFY(m_stickerServer.startPlain());
    // The market's pictures, so that its download queue is not kept busy by missing ones.
    for (int n = 1; n <= StickerTestService::kPackageCount; ++n) {
        const QByteArray id = "p" + QByteArray::number(n);
        m_stickerServer.setRoute("/thumbnails/" + id, ScriptedReply::file(picture(QSize(64, 64)), id + ".png"));
        m_stickerServer.setRoute("/sheets/" + id + ".png", ScriptedReply::file(picture(QSize(400, 300)), id + ".png"));
    }
    m_stickerServer.setRoute("/banners/b1.png", ScriptedReply::file(picture(QSize(600, 200)), "b1.png"));
    qputenv("KELVANI_STICKER_URL", m_stickerServer.baseUrl().toUtf8());
    WebApiTestService &service = m_program.rig->service;
    m_stickers->setUser(service.issuedUsername(), service.issuedToken());
    m_groups = std::make_unique<GroupsTestService>(&m_program.rig->server, &service);
    m_contacts = std::make_unique<ContactsTestService>(&m_program.rig->server, &service);
    m_contacts->addUser(kFriend, kFriendNumber, QStringLiteral("Reza"));
    m_contacts->setAvatar(kFriend, m_program.rig->server.baseUrl() + QStringLiteral("files/reza.jpg"),
                          m_program.rig->server.baseUrl() + QStringLiteral("files/reza_small.jpg"));
    m_contacts->addBookEntry(kFriendNumber, QStringLiteral("Reza"));
    m_groups->setNickname(kFriend, QStringLiteral("Reza"));
    m_files = std::make_unique<FileUploadTestService>(&m_program.rig->server, &service);
    m_contacts->addUser(service.issuedUsername(), QStringLiteral("989120000001"), QStringLiteral("Me"));
    QVERIFY(m_program.start());
    QTRY_VERIFY_WITH_TIMEOUT(window() && window()->isVisible(), kCoreWaitMs);
    // Two panels: the picker opens over the content panel, as over a chat's composer.
    window()->resize(1000, 700);
    QTRY_VERIFY(window()->contentPanel()->isVisible());
}

void tst_SignedInPages::cleanup()
{
    PopupManager::hideActivePopUp();
}

void tst_SignedInPages::cleanupTestCase()
{
    m_program.desktop.reset();
    qunsetenv("KELVANI_STICKER_URL");
}

void tst_SignedInPages::clickDrawerRow(const QString &id)
{
    window()->showMenu();
    MenuList *list = window()->drawer()->sideMenu()->menuList();
    MenuItem *row = nullptr;
    for (int i = 0; i < list->layout()->count(); ++i) {
        if (auto *item = qobject_cast<MenuItem *>(list->layout()->itemAt(i)->widget()))
            row = item->id() == id ? item : row;
    }
    QVERIFY2(row, qPrintable(id));
    QVERIFY(row->isVisible());
    click(row);
}

QString tst_SignedInPages::createGroupWithFriend(const QString &name)
{
    const int createdBefore = m_groups->createRequests().size();
    GroupInfoMembers team;
    GroupInfo info;
    info.setGroupName(name);
    team.setGroupInfo(info);
    team.insertMember(GroupMember(kFriend));
    window()->createGroupCommand(team);
    if (!QTest::qWaitFor([&] { return m_groups->createRequests().size() == createdBefore + 1; }, kCoreWaitMs))
        return QString();
    const QString jid = m_groups->createRequests().last().value("GroupJID").toString();
    const bool listed = QTest::qWaitFor([&] { return window()->sidePanel()->conversationTab()->chatWidget(jid); },
                                        kCoreWaitMs);
    return listed ? jid : QString();
}

void tst_SignedInPages::stickerMarketOpensWithItsLists_data()
{
    QTest::addColumn<bool>("fromPicker");
    QTest::newRow("the drawer's sticker shop row") << false;
    QTest::newRow("the picker's market button") << true;
}

// The sticker shop row and the empty sticker panel's market button both open the sticker
// market popup: the sticker server's banners and its newest and most downloaded packages
// fill it, both lists can be shown, and a row opens its package's page over the market.
void tst_SignedInPages::stickerMarketOpensWithItsLists()
{
    QFETCH(bool, fromPicker);
    if (fromPicker) {
        StickerEmojiPopUp *picker = StickerEmojiPopUp::instance();
        picker->open(window()->contentPanel());
        QVERIFY(picker->isVisible());
        click(picker->header()->stickerTab());
        QTRY_VERIFY(picker->stickersWidget()->marketButton()->isVisible());
        click(picker->stickersWidget()->marketButton());
    } else {
        clickDrawerRow(QStringLiteral("StickerMarket"));
    }
    StickerMarketWidget *market = StickerMarketWidget::instance();
    QCOMPARE(PopupManager::activePopUp(), market);
    QVERIFY(market->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(market->newList()->rowCount() >= StickerMarketPackageList::kPageSize, kCoreWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(market->bestList()->rowCount() >= StickerMarketPackageList::kPageSize, kCoreWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!market->banners()->banners().isEmpty(), kCoreWaitMs);
    QVERIFY(market->newList()->isVisible());

    click(market->sectionButtons()->bestButton());
    QVERIFY(market->bestList()->isVisible());
    QVERIFY(market->newList()->isHidden());
    click(market->bestList()->rows().first());
    QCOMPARE(market->dialogManager().popup(), StickerPackageInfoPage::instance());
    QVERIFY(StickerPackageInfoPage::instance()->isVisible());
    click(market->sectionButtons()->newButton());
}

// A package whose archive the installer refuses, then whose link the server refuses: its
// page's button goes back to idle as soon as the refusal is known, instead of turning on as
// a download that never ends, and a line under the details says the package could not be
// installed until the next try.
void tst_SignedInPages::refusedPackageIsShownAtOnce()
{
    clickDrawerRow(QStringLiteral("StickerMarket"));
    StickerMarketWidget *market = StickerMarketWidget::instance();
    QTRY_VERIFY_WITH_TIMEOUT(market->newList()->rowCount() > 0, kCoreWaitMs);
    click(market->newList()->rows().first());
    StickerPackageInfoPage *page = StickerPackageInfoPage::instance();
    QTRY_VERIFY_WITH_TIMEOUT(page->content()->isVisible() && !page->content()->package().id().isEmpty(), kCoreWaitMs);
    const QString id = page->content()->package().id();
    m_stickers->setArchive(id, QByteArray("PK not a zip at all"));
    ProgressCircle *button = page->content()->downloadButton();
    QCOMPARE(button->value(), 0);
    click(button);
    QVERIFY(button->value() > 0);
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(button->value(), 0, kCoreWaitMs);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    const QString said = QCoreApplication::translate("StickerPackageInfoContentWidget", "_stickerPackageNotInstalled");
    QVERIFY(said != QLatin1String("_stickerPackageNotInstalled"));
    QLabel *note = page->content()->refusalNote();
    QCOMPARE(note->text(), said);
    QVERIFY(note->isVisible());
    // The words say the package can be installed again; the note, like the round button and
    // its words, stands under the details and over no sticker.
    QCOMPARE(page->content()->actionButton()->text(),
             QCoreApplication::translate("StickerPackageInfoContentWidget", "_installPackage"));
    const auto area = [page](const QWidget *widget) { return QRect(widget->mapTo(page, QPoint()), widget->size()); };
    const QRect details = area(page->content()->header());
    const QRect sheet = area(page->content()->scrollArea());
    for (const QWidget *shown : {static_cast<QWidget *>(button), static_cast<QWidget *>(page->content()->actionButton()),
                                 static_cast<QWidget *>(note)}) {
        const QRect at = area(shown);
        QVERIFY(at.top() >= details.bottom() && at.bottom() < sheet.top());
    }
    // Available again: a click asks for it anew. A refusal of its link comes back before the
    // click's own animation ends: the circle stays idle all the same, and stops turning.
    m_stickerServer.enqueue("/packages/download/" + id.toUtf8() + "/", StickerTestService::resultOnly(500));
    click(button);
    QVERIFY(button->value() > 0);
    QVERIFY(note->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(button->value(), 0, kCoreWaitMs);
    QVERIFY(note->isVisible());
    QTest::qWait(2 * ProgressCircle::kValueAnimationMs);
    QCOMPARE(button->visibleValue(), 0);
    QVERIFY(!button->isTurning());
}

// With no package installed the sticker tab says so over its market button, the two one
// centred pair in the middle of the tab, not the note at one edge and the button at the foot.
void tst_SignedInPages::emptyStickerTabCentresItsNote()
{
    StickerEmojiPopUp *picker = StickerEmojiPopUp::instance();
    picker->open(window()->contentPanel());
    QVERIFY(picker->isVisible());
    click(picker->header()->stickerTab());
    StickersWidget *tab = picker->stickersWidget();
    QTRY_VERIFY(tab->marketButton()->isVisible());
    QLabel *note = tab->noStickersLabel();
    QVERIFY(note->isVisible());
    const QRect noteText = QStyle::alignedRect(note->layoutDirection(), note->alignment(),
                                               note->fontMetrics().size(0, note->text()), note->contentsRect())
                                   .translated(note->mapTo(tab, QPoint()));
    const QRect button = tab->marketButton()->geometry();
    QVERIFY2(qAbs(noteText.center().x() - button.center().x()) <= 2,
             qPrintable(QStringLiteral("note %1, button %2").arg(noteText.center().x()).arg(button.center().x())));
    QVERIFY2(button.top() >= noteText.bottom() && button.top() - noteText.bottom() <= noteText.height(),
             qPrintable(QStringLiteral("note ends at %1, button starts at %2").arg(noteText.bottom()).arg(button.top())));
    QVERIFY2(qAbs((noteText.top() + button.bottom()) / 2 - tab->height() / 2) <= noteText.height(),
             qPrintable(QStringLiteral("pair %1-%2 in a tab %3 high").arg(noteText.top()).arg(button.bottom()).arg(tab->height())));
    picker->hide();
}

// Escape with the picker open over a chat closes the picker and leaves the chat; before, it
// closed the chat under the picker, which stayed over the empty panel.
void tst_SignedInPages::escapeClosesThePickerBeforeTheChat()
{
    Contact contact;
    contact.setMemberID(kFriend);
    contact.setFirstName(QStringLiteral("Reza"));
    window()->startMessaging(contact);
    ChatWindow *chat = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((chat = window()->contentPanel()->currentChatWindow()) && chat->isVisible(), kCoreWaitMs);
    StickerEmojiPopUp *picker = StickerEmojiPopUp::instance();
    picker->open(window()->contentPanel());
    QVERIFY(picker->isVisible());

    QTest::keyClick(chat, Qt::Key_Escape);
    QVERIFY(picker->isHidden());
    QCOMPARE(window()->contentPanel()->currentChatWindow(), chat);
    QVERIFY(chat->isVisible());
    QTest::keyClick(chat, Qt::Key_Escape);
    QVERIFY(window()->contentPanel()->hasNoChatWindow());
}

// The drawer's new-group row opens the create-group popup; a name and a picked contact
// create the group on the server, and it joins the conversation list.
void tst_SignedInPages::newGroupRowCreatesAGroup()
{
    const int createdBefore = m_groups->createRequests().size();
    clickDrawerRow(QStringLiteral("CreateGroup"));
    auto *popup = qobject_cast<CreateGroup *>(PopupManager::activePopUp());
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    QVERIFY(!window()->drawer()->sideMenu()->isVisible());
    popup->nameField()->setFocus();
    QTest::keyClicks(popup->nameField(), QStringLiteral("Team"));
    click(popup->nextButton());
    QVERIFY(popup->memberPage()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(ContactSelect::instance()->row(kFriend), kCoreWaitMs);
    click(ContactSelect::instance()->row(kFriend));
    click(popup->createButton());

    QTRY_COMPARE_WITH_TIMEOUT(m_groups->createRequests().size(), createdBefore + 1, kCoreWaitMs);
    const QJsonObject request = m_groups->createRequests().last();
    QCOMPARE(request.value("GroupName").toString(), QStringLiteral("Team"));
    const QString jid = request.value("GroupJID").toString();
    QCOMPARE(m_groups->memberNames(jid), sorted({m_program.rig->service.issuedUsername(), kFriend}));
    QTRY_VERIFY_WITH_TIMEOUT(window()->sidePanel()->conversationTab()->chatWidget(jid), kCoreWaitMs);
}

// A group made with a picture sends its thumbnail with it, and its row in the list shows
// that picture; before, the thumbnail could be lost and the row kept the default avatar.
void tst_SignedInPages::groupCreatedWithAPictureShowsIt()
{
    const int createdBefore = m_groups->createRequests().size();
    EditorFixtures::PictureDialog dialog;
    const QString chosen = EditorFixtures::writePicture(m_pictures.filePath(QStringLiteral("band.png")), 150, 5);
    dialog.queued << chosen;
    clickDrawerRow(QStringLiteral("CreateGroup"));
    auto *popup = qobject_cast<CreateGroup *>(PopupManager::activePopUp());
    QVERIFY(popup);
    click(popup->cameraButton());
    QCOMPARE(dialog.asked, 1);
    popup->nameField()->setFocus();
    QTest::keyClicks(popup->nameField(), QStringLiteral("Band"));
    click(popup->nextButton());
    QTRY_VERIFY_WITH_TIMEOUT(ContactSelect::instance()->row(kFriend), kCoreWaitMs);
    click(ContactSelect::instance()->row(kFriend));
    click(popup->createButton());

    QTRY_COMPARE_WITH_TIMEOUT(m_groups->createRequests().size(), createdBefore + 1, kCoreWaitMs);
    const QJsonObject request = m_groups->createRequests().last();
    const FileUploadTestService::StoredFile stored = m_files->storedFile(EditorFixtures::sha1Of(chosen));
    QVERIFY(!stored.thumbnailUrl.isEmpty());
    QCOMPARE(request.value("GroupAvatarThumbnailURL").toString(), stored.thumbnailUrl);
    const QString jid = request.value("GroupJID").toString();
    ChatWidget *row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = window()->sidePanel()->conversationTab()->chatWidget(jid)), kCoreWaitMs);
    const QColor colour = QImage(chosen).pixelColor(0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(row->avatar() && row->avatar()->avatarUrl() == stored.thumbnailUrl, kCoreWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(centreLooksLike(row->avatar()->avatarPixmap().toImage(), colour), kCoreWaitMs);
}

// A new own picture, once the server took it, shows at once in the settings header and in
// the drawer's header, not only in the one and only after a later refresh.
void tst_SignedInPages::newOwnPictureShowsInTheHeaderAndTheDrawer()
{
    Setting *settings = window()->sidePanel()->settingPage();
    UserInfo *drawer = window()->drawer()->sideMenu()->userInfo();
    QTRY_COMPARE_WITH_TIMEOUT(drawer->name(), QStringLiteral("Me"), kCoreWaitMs);
    EditorFixtures::PictureDialog dialog;
    const QString chosen = EditorFixtures::writePicture(m_pictures.filePath(QStringLiteral("me.png")), 200, 9);
    dialog.queued << chosen;
    emit settings->avatar()->clicked();
    QCOMPARE(dialog.asked, 1);

    FileUploadTestService::StoredFile stored;
    QTRY_VERIFY_WITH_TIMEOUT(!(stored = m_files->storedFile(EditorFixtures::sha1Of(chosen))).thumbnailUrl.isEmpty(),
                             kCoreWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(drawer->avatar()->avatarUrl(), stored.thumbnailUrl, kCoreWaitMs);
    const QColor colour = QImage(chosen).pixelColor(0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(centreLooksLike(drawer->avatar()->avatarPixmap().toImage(), colour), kCoreWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!settings->spinner()->isSpinning(), kCoreWaitMs);
    QVERIFY(centreLooksLike(settings->avatar()->pixmap(Qt::ReturnByValue).toImage(), colour));
    // The drawer shows it when opened, too.
    window()->showMenu();
    QTRY_VERIFY(drawer->isVisible());
    QVERIFY(centreLooksLike(drawer->avatar()->grab().toImage(), colour));
    window()->drawer()->closeMenu();
}

// A removal the server refuses takes the member's row away only until the refusal comes:
// then the row is back on both pages of the group's profile, and the server still lists him.
void tst_SignedInPages::refusedMemberRemovalBringsTheRowBack()
{
    const QString jid = createGroupWithFriend(QStringLiteral("Crew"));
    QVERIFY(!jid.isEmpty());

    emit window()->command(CMD_GroupOpenProfile, QVariant(jid));
    GroupProfile *page = ProfilesController::instance()->groupProfile();
    QTRY_VERIFY_WITH_TIMEOUT(page && PopupManager::activePopUp() == page && page->isVisible(), kCoreWaitMs);
    const QString me = m_program.rig->service.issuedUsername();
    const QStringList everybody = sorted({kFriend, me});
    QTRY_COMPARE_WITH_TIMEOUT(rowIds(page->adminRows() + page->memberRows()), everybody, kCoreWaitMs);

    m_program.rig->server.enqueue(kRemoveMemberPath,
                                  ScriptedReply::json({{QStringLiteral("ResultCode"), GroupsTestService::kNoSuchMember}}));
    ChatMember *row = nullptr;
    for (ChatMember *shown : page->memberRows())
        row = shown->id() == kFriend ? shown : row;
    QVERIFY(row);
    QAction *remove = nullptr;
    for (QAction *action : row->contextMenu()->actions())
        remove = action->text() == QCoreApplication::translate("ChatMember", "_Delete") ? action : remove;
    QVERIFY(remove);
    remove->trigger();
    // The question darkens the page within its rounded corners, and the window under the
    // page stays darkened.
    QVERIFY(page->dialogManager()->isVisible());
    const QImage layer = WidgetPixels::render(*page->dialogManager());
    QCOMPARE(layer.pixelColor(0, 0).alpha(), 0);
    QVERIFY(layer.pixelColor(layer.width() / 2, layer.height() / 2).alpha() > 0);
    QTRY_VERIFY(PopupManager::instance()->dimOpacity() > 0.5);
    QtMaterialFlatButton *yes = buttonWithText(PopUpWarning::instance(), QCoreApplication::translate("PopUpWarning", "_YesString"));
    QVERIFY(yes);
    click(yes);
    QCOMPARE(rowIds(page->adminRows() + page->memberRows()), QStringList{me});

    QTRY_COMPARE_WITH_TIMEOUT(rowIds(page->adminRows() + page->memberRows()), everybody, kCoreWaitMs);
    QCOMPARE(rowIds(page->memberList()->adminRows() + page->memberList()->memberRows()), everybody);
    QCOMPARE(m_groups->memberNames(jid), everybody);
}

// A removal the server accepts lowers the member count on the group's page and in its
// chat's header at once, without opening the page again, and the chat shows a notice.
void tst_SignedInPages::acceptedMemberRemovalShowsAtOnce()
{
    const QString jid = createGroupWithFriend(QStringLiteral("Deck"));
    QVERIFY(!jid.isEmpty());
    const QString twoMembers = QStringLiteral("2 ") + QCoreApplication::translate("GroupProfile", "_Member");
    const QString oneMember = QStringLiteral("1 ") + QCoreApplication::translate("GroupProfile", "_Member");
    const auto chat = [&]() -> ChatWindow * {
        ChatWindow *shown = window()->contentPanel()->currentChatWindow();
        return shown && shown->conversationId() == jid ? shown : nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(chat(), kCoreWaitMs);

    emit window()->command(CMD_GroupOpenProfile, QVariant(jid));
    GroupProfile *page = ProfilesController::instance()->groupProfile();
    QTRY_VERIFY_WITH_TIMEOUT(page && PopupManager::activePopUp() == page && page->isVisible(), kCoreWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(page->memberCountLabel()->text(), twoMembers, kCoreWaitMs);
    const QString headerBefore = chat()->title()->subtitle();
    QVERIFY(headerBefore.contains(QLatin1Char('2')));
    ChatMember *row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        for (ChatMember *shown : page->memberRows())
            row = shown->id() == kFriend ? shown : row;
        return row != nullptr;
    }(), kCoreWaitMs);
    QAction *remove = nullptr;
    for (QAction *action : row->contextMenu()->actions())
        remove = action->text() == QCoreApplication::translate("ChatMember", "_Delete") ? action : remove;
    QVERIFY(remove);
    remove->trigger();
    click(buttonWithText(PopUpWarning::instance(), QCoreApplication::translate("PopUpWarning", "_YesString")));

    QTRY_COMPARE_WITH_TIMEOUT(page->memberCountLabel()->text(), oneMember, kCoreWaitMs);
    QVERIFY(page->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(chat()->title()->subtitle(), QString(headerBefore).replace(QLatin1Char('2'), QLatin1Char('1')),
                              kCoreWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        for (ChatMessageWidget *bubble : chat()->findChildren<ChatMessageWidget *>()) {
            if (bubble->isControlMessage() && bubble->getMessage().messageBody().contains(QStringLiteral("Reza")))
                return true;
        }
        return false;
    }(), kCoreWaitMs);
}

void tst_SignedInPages::escapeClosesTheGroupProfileAlone_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<bool>("searching");
    QTest::newRow("two panels") << QSize(1000, 700) << false;
    QTest::newRow("one panel") << QSize(568, 450) << false;
    QTest::newRow("one panel, typing in the member search") << QSize(568, 450) << true;
}

// A group's profile opened over its chat takes Escape as it is, without a click inside it
// first, and Escape closes the profile alone: the chat under it stays. The key goes where the
// keyboard is, as a real key does; before, the profile gave the keyboard to its member search
// out of sight, which kept Escape to itself, and so did that search once shown.
void tst_SignedInPages::escapeClosesTheGroupProfileAlone()
{
    QFETCH(QSize, windowSize);
    QFETCH(bool, searching);
    const QSize before = window()->size();
    const auto restore = qScopeGuard([&] { window()->resize(before); });
    window()->resize(windowSize);
    const QString jid = createGroupWithFriend(QStringLiteral("Keys"));
    QVERIFY(!jid.isEmpty());
    const auto chat = [&]() -> ChatWindow * {
        ChatWindow *shown = window()->contentPanel()->currentChatWindow();
        return shown && shown->conversationId() == jid && shown->isVisible() ? shown : nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(chat(), kCoreWaitMs);
    ChatWindow *under = chat();

    emit window()->command(CMD_GroupOpenProfile, QVariant(jid));
    GroupProfile *page = ProfilesController::instance()->groupProfile();
    QTRY_VERIFY_WITH_TIMEOUT(page && PopupManager::activePopUp() == page && page->isVisible(), kCoreWaitMs);
    if (searching) {
        page->searchButton()->click();
        QTRY_VERIFY(page->memberList()->isVisible());
        QWidget *field = QApplication::focusWidget();
        QVERIFY(field && field->isVisible() && page->isAncestorOf(field));
        QTest::keyClicks(field, QStringLiteral("Re"));
    }
    QWidget *keyboard = QApplication::focusWidget() ? QApplication::focusWidget() : window();
    QTest::keyClick(keyboard, Qt::Key_Escape);
    QTRY_VERIFY(page->isHidden());
    QVERIFY(!PopupManager::activePopUp());
    QCOMPARE(chat(), under);
}

// A click on a contact's picture in his profile shows the picture full screen, as the group
// and channel pages do.
void tst_SignedInPages::contactPictureOpensFullScreen()
{
    emit window()->command(CMD_UserOpenProfile, QVariant(kFriend));
    ContactProfile *page = ProfilesController::instance()->contactProfile();
    QTRY_VERIFY_WITH_TIMEOUT(page && PopupManager::activePopUp() == page && page->isVisible(), kCoreWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!page->contact().avatarURL().isEmpty(), kCoreWaitMs);
    click(page->avatar());
    QVERIFY(page->pictureViewer());
    QVERIFY(Viewer::instance()->isVisible());
    QCOMPARE(Viewer::instance()->centralWidget(), static_cast<QWidget *>(page->pictureViewer()));
    Viewer::instance()->onClosed();
}

// The drawer's night-mode row switches the theme, and the chat background follows it: the
// night theme's own picture behind the chats, the user's picture back when night mode
// ends. The theme reaches the settings' background gallery only through the hook the
// program installs, so a program that left it out would keep the day picture.
void tst_SignedInPages::nightModeDarkensTheChatBackground()
{
    const auto *content = window()->findChild<ContentPanel *>();
    QVERIFY(content);
    QTRY_VERIFY_WITH_TIMEOUT(!content->fittedBackground().isNull(), kCoreWaitMs);
    const QImage day = content->fittedBackground().toImage();
    auto *nightRow = window()->drawer()->findChild<NightModeWidget *>();
    QVERIFY(nightRow);

    window()->showMenu();
    QTRY_VERIFY(nightRow->isVisible());
    click(nightRow);
    QTRY_VERIFY_WITH_TIMEOUT(ThemeHandler::instance()->isNightMode(), 5000);
    QTRY_VERIFY(content->fittedBackground().toImage() != day);
    const QImage night = content->fittedBackground().toImage();
    QVERIFY2(meanLightness(night) + 60 < meanLightness(day),
             qPrintable(QStringLiteral("%1 / %2").arg(meanLightness(night)).arg(meanLightness(day))));

    window()->showMenu();
    QTRY_VERIFY(nightRow->isVisible());
    click(nightRow);
    QTRY_VERIFY_WITH_TIMEOUT(!ThemeHandler::instance()->isNightMode(), 5000);
    QTRY_COMPARE(content->fittedBackground().toImage(), day);
}

QTEST_MAIN(tst_SignedInPages)
#include "tst_signedinpages.moc"
