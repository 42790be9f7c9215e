#include "conversations/ConversationTab.h"
#include "support/DesktopOnServers.h"
#include "testserver/ConversationListTestService.h"

#include <QtTest>

#include <memory>

namespace {

const QString kPeer = QStringLiteral("bob");

} // namespace

// The whole program signed in on the private servers; another account writes to the user
// for the first time.
class tst_FirstMessageRow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstMessageListsTheChatOnTheMergedTab();

private:
    DesktopOnServers m_servers;
    std::unique_ptr<ConversationListTestService> m_conversations;
};

void tst_FirstMessageRow::initTestCase()
{
    m_conversations = std::make_unique<ConversationListTestService>(&m_servers.program.rig->server,
                                                                    &m_servers.program.rig->service);
    QString error;
    QVERIFY2(m_servers.start({kPeer}, QSize(400, 700), &error), qPrintable(error));
}

// The merged tab in force lists the new chat as soon as its first message is in, without
// the user switching tabs.
void tst_FirstMessageRow::firstMessageListsTheChatOnTheMergedTab()
{
    ConversationTab *tab = m_servers.tab();
    QCOMPARE(tab->activeTab(), int(ConversationTab::MergedTab));
    QVERIFY(!tab->listedIds().contains(kPeer));
    QVERIFY(!m_servers.peerSends(kPeer, QStringLiteral("first words from bob")).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!m_servers.payloads<MessagePair>(CMD_MessagePairAdded).isEmpty(),
                             DesktopOnServers::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(tab->listedIds().contains(kPeer), DesktopOnServers::WaitMs);
    QCOMPARE(tab->activeTab(), int(ConversationTab::MergedTab));
}

QTEST_MAIN(tst_FirstMessageRow)
#include "tst_firstmessagerow.moc"
