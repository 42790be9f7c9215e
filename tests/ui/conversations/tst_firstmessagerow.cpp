#include "conversations/ConversationTab.h"
#include "conversations/SidePanel.h"
#include "model/conversation/ConversationFilterResult.h"
#include "model/conversation/ConversationTabUnreadCount.h"
#include "model/conversation/SelectiveConversationFilterResult.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessagePair.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"
#include "support/CoreOnServers.h"
#include "localstack/ProsodyRig.h"
#include "support/WebApiServerRig.h"
#include "testserver/ConversationListTestService.h"
#include "xmpp/ServerInfo.h"

#include <QtTest>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("first-row-user-pw");
const QString kPeer = QStringLiteral("bob");
const QString kPeerPassword = QStringLiteral("first-row-bob-pw");

} // namespace

// The user's whole core on the private servers with the conversation list of a main window,
// fed the core's answers as the main window feeds them; another account writes to the user
// for the first time.
class tst_FirstMessageRow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstMessageListsTheChatOnTheMergedTab();

private:
    void deliver(Command command, const QVariant &value);

    ProsodyRig rig;
    WebApiServerRig web;
    ConversationListTestService conversations{&web.server, &web.service};
    std::unique_ptr<CoreOnServers> core;
    std::unique_ptr<ChatPeer> peer;
    std::unique_ptr<SidePanel> panel;
};

void tst_FirstMessageRow::initTestCase()
{
    QString error;
    QVERIFY2(CoreOnServers::prepareServers(rig, web, kPassword, kPeer, kPeerPassword, &error), qPrintable(error));
    Globals::setToken(web.service.issuedToken());
    Globals::setHashMethod(QStringLiteral("SHA256"));
    core = std::make_unique<CoreOnServers>();
    panel = std::make_unique<SidePanel>();
    connect(panel.get(), &SidePanel::command, &core->manager, &Manager::processCommand);
    connect(&core->manager, &CommandReceiver::commandResponse, this, &tst_FirstMessageRow::deliver);
    panel->resize(400, 700);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    QVERIFY(core->start());
    peer = std::make_unique<ChatPeer>();
    ServerInfo info;
    info.fromJson(rig.serverRecord(kPeer, kPeerPassword, QStringLiteral("tls"), QStringLiteral("plain")));
    QVERIFY(peer->signIn(info));
}

void tst_FirstMessageRow::cleanupTestCase()
{
    peer.reset();
    panel.reset();
    core.reset();
}

void tst_FirstMessageRow::deliver(Command command, const QVariant &value)
{
    switch (command) {
    case CMD_ConversationFilter:
        panel->setConversationFilterResult(value.value<ConversationFilterResult>());
        break;
    case CMD_ConversationFilterAndSelect:
        panel->filterAndSelect(value.value<SelectiveConversationFilterResult>());
        break;
    case CMD_SimpleChatAdded:
        panel->simpleChatAdded(value.value<ChatWidgetData>());
        break;
    case CMD_TabUnreadCountChanged:
        panel->tabUnreadCountChanged(value.value<ConversationTabUnreadCount>());
        break;
    case CMD_MessagePairAdded:
        panel->messagePairAdded(value.value<MessagePair>());
        break;
    default:
        break;
    }
}

// The merged tab in force lists the new chat as soon as its first message is in, without
// the user switching tabs.
void tst_FirstMessageRow::firstMessageListsTheChatOnTheMergedTab()
{
    ConversationTab *tab = panel->conversationTab();
    QCOMPARE(tab->activeTab(), int(ConversationTab::MergedTab));
    QVERIFY(!tab->listedIds().contains(kPeer));
    Message first(MessageMajorType::SimpleChat, kPeer, QString(), QStringLiteral("first words from bob"));
    first.generateMessageId();
    first.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
    QVERIFY(peer->send(first, web.service.issuedUsername()));
    QVERIFY(QTest::qWaitFor([this] { return !core->payloads<MessagePair>(CMD_MessagePairAdded).isEmpty(); },
                            CoreOnServers::WaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(tab->listedIds().contains(kPeer), CoreOnServers::WaitMs);
    QCOMPARE(tab->activeTab(), int(ConversationTab::MergedTab));
}

QTEST_MAIN(tst_FirstMessageRow)
#include "tst_firstmessagerow.moc"
