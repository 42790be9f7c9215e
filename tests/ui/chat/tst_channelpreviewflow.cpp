#include "chat/ChatWindowForChannelPreview.h"
#include "composer/MessageEditingWidget.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConversationTab.h"
#include "conversations/SidePanel.h"
#include "kit/CustomScrollArea.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "shell/MessengerMainWindow.h"
#include "support/SignedInDesktop.h"
#include "testserver/ChannelTestService.h"
#include "testserver/ConversationListTestService.h"

#include <QJsonArray>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

constexpr int kCoreWaitMs = SignedInDesktop::WaitMs;

const QString kChannel = QStringLiteral("tech_digest");
const QByteArray kArchivePath = "/GAPI/channels/archive/JSON";
const QByteArray kJoinPath = "/GAPI/channels/join/";

} // namespace

// The preview of a channel the user does not follow, through the whole program: the
// application object on the real core and its thread, against the local test server's
// channel service (45 posts, p1 the oldest, p45 the newest).
class tst_ChannelPreviewFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void previewPagesBackThroughThePostsAndFollows();

private:
    // The anchors of the archive pages asked for so far, each with its channel and count.
    QStringList archiveRequests() const;

    SignedInDesktop m_program;
    std::unique_ptr<ChannelTestService> m_channels;
    std::unique_ptr<ConversationListTestService> m_conversations;
};

void tst_ChannelPreviewFlow::initTestCase()
{
    TestHttpServer &server = m_program.rig->server;
    m_channels = std::make_unique<ChannelTestService>(&server);
    QJsonObject channel = ChannelTestService::channelRecord(kChannel, QStringLiteral("Tech Digest"),
                                                            QStringLiteral("NONE"));
    channel.insert(QStringLiteral("Followed"), QStringLiteral("0"));
    m_channels->setChannelRecord(channel);
    // An account with no conversations and no groups: the list is made, so a followed
    // channel has a place in it.
    m_conversations = std::make_unique<ConversationListTestService>(&server, &m_program.rig->service);
    server.setRoute("/GAPI/user/getlist/",
                    ScriptedReply::json({{QStringLiteral("ResultCode"), 200},
                                         {QStringLiteral("ResultMessage"), QStringLiteral("OK")},
                                         {QStringLiteral("PrivateGroups"), QJsonArray()},
                                         {QStringLiteral("Channels"), QJsonArray()}}));
    QVERIFY(m_program.start());
}

void tst_ChannelPreviewFlow::cleanupTestCase()
{
    m_program.desktop.reset();
}

QStringList tst_ChannelPreviewFlow::archiveRequests() const
{
    QStringList asked;
    for (const RecordedRequest &request : m_program.rig->server.requestsTo(kArchivePath)) {
        const QJsonObject body = request.json();
        asked << QStringLiteral("%1 %2 from '%3'")
                         .arg(body.value(QStringLiteral("ChannelID")).toString(),
                              body.value(QStringLiteral("Count")).toString(),
                              body.value(QStringLiteral("MessageID")).toString());
    }
    return asked;
}

// Asking for the preview opens the preview window on the channel, read-only, with its newest
// page; scrolling to the top pages back, 20 posts at a time from the oldest post shown, down
// to the first post, and the empty page after it ends the paging. Follow joins the channel:
// the server counts the user a follower, the channel enters the conversation list, and the
// preview keeps what it shows.
void tst_ChannelPreviewFlow::previewPagesBackThroughThePostsAndFollows()
{
    MessengerMainWindow *window = m_program.desktop->mainWindow();
    window->resize(900, 600);
    emit window->command(CMD_ChannelPreview, QVariant(kChannel));
    QTRY_VERIFY_WITH_TIMEOUT(window->channelPreviewWindow()
                                     && window->channelPreviewWindow()->conversationId() == kChannel,
                             kCoreWaitMs);
    ChatWindowForChannelPreview *preview = window->channelPreviewWindow();
    QTRY_VERIFY_WITH_TIMEOUT(preview->messageWidget(QStringLiteral("p45")), kCoreWaitMs);
    QVERIFY(preview->isVisible());
    QVERIFY(!preview->composer()->isVisible());
    QVERIFY(preview->joinButton()->isVisible());

    // Scrolled to the top again and again, as a user drags the bar up while pages come.
    QScrollBar *bar = preview->scrollArea()->verticalScrollBar();
    const bool reachedFirstPost = QTest::qWaitFor(
            [&] {
                bar->setValue(bar->minimum());
                return preview->messageWidget(QStringLiteral("p1")) && !preview->canFetchMore();
            },
            kCoreWaitMs);
    QVERIFY2(reachedFirstPost, qPrintable(archiveRequests().join(QStringLiteral(", "))));
    QCOMPARE(preview->shownMessageCount(), 45);
    const QStringList anchors = archiveRequests();
    const QString asked = QStringLiteral("%1 20 from '%2'");
    QCOMPARE(anchors, (QStringList{asked.arg(kChannel, QString()), asked.arg(kChannel, QStringLiteral("p26")),
                                   asked.arg(kChannel, QStringLiteral("p6")), asked.arg(kChannel, QStringLiteral("p1"))}));

    QVERIFY(!window->sidePanel()->conversationTab()->chatWidget(kChannel));
    QTest::mouseClick(preview->joinButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_channels->joins(), QStringList{kChannel}, kCoreWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(window->sidePanel()->conversationTab()->chatWidget(kChannel), kCoreWaitMs);
    QCOMPARE(window->sidePanel()->conversationTab()->chatWidget(kChannel)->chatWidgetData().conversationId(), kChannel);
    QCOMPARE(preview->conversationId(), kChannel);
    QCOMPARE(preview->shownMessageCount(), 45);
    QCOMPARE(m_program.rig->server.requestsTo(kJoinPath).size(), 1);
}

QTEST_MAIN(tst_ChannelPreviewFlow)
#include "tst_channelpreviewflow.moc"
