#include "chat/ChatWindowForChannelPreview.h"
#include "kit/FlatTextArea.h"
#include "kit/PopupManager.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "profiles/ChannelLookupViewer.h"
#include "profiles/ChannelProfileAdmin.h"
#include "profiles/ChannelProfileNormal.h"
#include "profiles/ProfilesController.h"
#include "shell/MessengerMainWindow.h"
#include "support/SignedInDesktop.h"
#include "testserver/ChannelTestService.h"

#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

constexpr int kCoreWaitMs = SignedInDesktop::WaitMs;

const QString kChannel = QStringLiteral("news_daily");

} // namespace

// The road of a looked-up channel through the whole program: the application object on the
// real core and its thread, against the local test server's channels.
class tst_ChannelLookupFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void lookupPreviewAndProfile();
    void adminOpensAdminPage();

private:
    SignedInDesktop m_program;
    std::unique_ptr<ChannelTestService> m_channels;
};

void tst_ChannelLookupFlow::initTestCase()
{
    m_channels = std::make_unique<ChannelTestService>(&m_program.rig->server, &m_program.rig->service);
    QJsonObject channel = ChannelTestService::channelRecord(kChannel, QStringLiteral("Daily <b>News</b>"),
                                                            QStringLiteral("NONE"));
    channel.insert(QStringLiteral("MembersCount"), QStringLiteral("1520"));
    m_channels->setChannelRecord(channel);
    QVERIFY(m_program.start());
}

void tst_ChannelLookupFlow::cleanupTestCase()
{
    m_program.desktop.reset();
}

// A lookup of the channel's id shows the channel popup with the server's record; its action
// opens the preview of that channel, and opening its profile shows the follower page filled
// with the server's data (a visitor who does not follow: no leave, no notifications).
void tst_ChannelLookupFlow::lookupPreviewAndProfile()
{
    MessengerMainWindow *window = m_program.desktop->mainWindow();
    emit window->command(CMD_Lookup, QVariant(kChannel));
    QTRY_VERIFY_WITH_TIMEOUT(window->channelLookupViewer() && window->channelLookupViewer()->isVisible(),
                             kCoreWaitMs);
    ChannelLookupViewer *popup = window->channelLookupViewer();
    QCOMPARE(PopupManager::activePopUp(), popup);
    QCOMPARE(popup->title(), QStringLiteral("Daily <b>News</b>"));
    QVERIFY(popup->detail().contains(QStringLiteral("news_daily_link")));
    QVERIFY(popup->detail().contains(QStringLiteral("1520")));
    QCOMPARE(popup->description(), QStringLiteral("About Daily <b>News</b>"));

    QTest::mouseClick(popup->actionButton(), Qt::LeftButton);
    QVERIFY(popup->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(window->channelPreviewWindow()
                                     && window->channelPreviewWindow()->conversationId() == kChannel,
                             kCoreWaitMs);

    emit window->command(CMD_ChannelOpenProfile, QVariant(kChannel));
    ChannelProfileNormal *page = ProfilesController::instance()->channelProfileNormal();
    QTRY_VERIFY_WITH_TIMEOUT(PopupManager::activePopUp() == page && page->isVisible(), kCoreWaitMs);
    QCOMPARE(page->channelID(), kChannel);
    QCOMPARE(page->nameArea()->getText(0, -1), QStringLiteral("Daily <b>News</b>"));
    QVERIFY(page->membersLabel()->text().startsWith(QStringLiteral("1520 ")));
    QCOMPARE(page->linkLabel()->text(), QStringLiteral("@news_daily_link"));
    QVERIFY(!page->leaveButton()->isVisibleTo(page));
    QVERIFY(page->maximumSize().height() <= ProfilesController::instance()->pageSize().height());
}

// The same channel once the server names the user its admin opens the admin page, capped
// at its own larger size.
void tst_ChannelLookupFlow::adminOpensAdminPage()
{
    QJsonObject channel = ChannelTestService::channelRecord(kChannel, QStringLiteral("Daily News"),
                                                            QStringLiteral("ADMIN"));
    m_channels->setChannelRecord(channel);
    MessengerMainWindow *window = m_program.desktop->mainWindow();
    PopupManager::hideActivePopUp();
    emit window->command(CMD_ChannelOpenProfile, QVariant(kChannel));
    ChannelProfileAdmin *page = ProfilesController::instance()->channelProfileAdmin();
    QTRY_VERIFY_WITH_TIMEOUT(PopupManager::activePopUp() == page && page->isVisible(), kCoreWaitMs);
    QCOMPARE(page->channelID(), kChannel);
    QCOMPARE(page->maximumSize(), ProfilesController::instance()->adminPageSize());
}

QTEST_MAIN(tst_ChannelLookupFlow)
#include "tst_channellookupflow.moc"
