#include "app/ApplicationIdentity.h"
#include "bubbles/ChatMessageWidget.h"
#include "chat/ChatHistory.h"
#include "chat/ChatMessageContainer.h"
#include "chat/ChatWindow.h"
#include "conversations/ConversationTab.h"
#include "kit/PopUpWarning.h"
#include "kit/PopupManager.h"
#include "managers/chats/Chat.h"
#include "runtime/DataBase.h"
#include "runtime/StorageHealth.h"
#include "shell/StorageNotice.h"
#include "support/DesktopOnServers.h"
#include "support/FullDisk.h"
#include "support/FullWriteBuffer.h"
#include "testserver/ConversationListTestService.h"
#include "testserver/UserListTestService.h"

#include <QtTest>

#include <memory>

namespace {

const QString kPeer = QStringLiteral("dana");
constexpr qint64 kDiskBytes = 48 * 1024 * 1024;
const int kWaitMs = DesktopOnServers::WaitMs;
const QSize kWindowSize(960, 640);

bool waitFor(const std::function<bool()> &condition, int ms = kWaitMs)
{
    return QTest::qWaitFor(condition, ms);
}

// How many bubbles of the window show `text`.
int bubblesOf(ChatWindow *window, const QString &text)
{
    int shown = 0;
    for (ChatMessageContainer *container : window->history()->dayContainers()) {
        for (ChatMessageWidget *bubble : container->orderedBubbles())
            shown += bubble->getMessage().messageBody() == text ? 1 : 0;
    }
    return shown;
}

bool noticeShows()
{
    PopUpWarning *card = PopUpWarning::instance();
    return card->isVisible() && card->text() == StorageNotice::text();
}

} // namespace

// The whole program on a data folder of its own file system, mounted before any store
// opens, which the test fills to the last byte between two runs: what a start on a full
// disk shows and takes.
class tst_FullDiskStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void aStartOnAFullDiskShowsWhatWasStored();

private:
    // Ends the run and waits until its core has closed the chat's store.
    void endTheRun();

    std::unique_ptr<FullDisk> m_disk;
    std::unique_ptr<DesktopOnServers> m_servers;
    // The server's lists a start asks for: no group, no channel, no chat it knows of.
    std::unique_ptr<UserListTestService> m_userList;
    std::unique_ptr<ConversationListTestService> m_conversations;
};

void tst_FullDiskStart::initTestCase()
{
    // The data folder is named after the application.
    ApplicationIdentity::apply();
    m_disk = std::make_unique<FullDisk>(DataBase::dataFolder(), kDiskBytes);
    if (!m_disk->isReady())
        QSKIP(qPrintable(m_disk->errorString()));
    m_servers = std::make_unique<DesktopOnServers>();
    WebApiServerRig &web = *m_servers->program.rig;
    m_userList = std::make_unique<UserListTestService>(&web.server, &web.service, nullptr, nullptr);
    m_conversations = std::make_unique<ConversationListTestService>(&web.server, &web.service);
    QString error;
    QVERIFY2(m_servers->start({kPeer}, kWindowSize, &error), qPrintable(error));
}

void tst_FullDiskStart::cleanup()
{
    // A failed step leaves no full disk to the steps after it.
    if (m_disk && m_disk->isFilled())
        m_disk->free();
}

void tst_FullDiskStart::endTheRun()
{
    m_servers->program.desktop.reset();
    // The ended run's core closes its stores as its thread ends, which on a loaded machine
    // may come a little after the program object is gone.
    QVERIFY(waitFor([] {
        DataBase db;
        db.setDBName(Chat::dbName(kPeer), true);
        return db.isOpened();
    }));
}

// Started on a full disk, the program shows what its stores hold, also a chat whose store
// must write its buffer out before it opens: the chat's row in the list and its history,
// with the full-disk card. A text the partner writes meanwhile is
// stored and shown once room returns, without a restart, and so is the next one; the next
// start shows each text once.
void tst_FullDiskStart::aStartOnAFullDiskShowsWhatWasStored()
{
    const QStringList texts{QStringLiteral("stored before the disk filled"),
                            QStringLiteral("written while the disk was full"),
                            QStringLiteral("written once room returned")};
    ChatWindow *chat = m_servers->openChat(kPeer);
    QVERIFY(chat);
    QVERIFY(!m_servers->peerSends(kPeer, texts.at(0)).isEmpty());
    QVERIFY(waitFor([&] { return bubblesOf(chat, texts.at(0)) == 1; }));
    endTheRun();
    if (QTest::currentTestFailed())
        return;
    // The run ended before the chat's store wrote its buffer out: opening it must first
    // write a table, for which a full disk has no room.
    QVERIFY(!FullWriteBuffer::leaveInLog(DataBase::databasePath(Chat::dbName(kPeer), true)).isEmpty());

    QVERIFY(m_disk->fill());
    QString error;
    QVERIFY2(m_servers->restartProgram(kWindowSize, &error), qPrintable(error));
    QVERIFY(waitFor(noticeShows));
    PopUpWarning::instance()->okButtonPressed();
    QVERIFY(waitFor([] { return PopupManager::isActivePopUpHidden(); }));
    QVERIFY2(waitFor([this] { return m_servers->tab()->chatWidget(kPeer) != nullptr; }), "the chat is not listed");
    chat = m_servers->openChat(kPeer);
    QVERIFY(chat);
    QVERIFY2(waitFor([&] { return bubblesOf(chat, texts.at(0)) == 1; }), "the stored history is not shown");
    QVERIFY(!m_servers->peerSends(kPeer, texts.at(1)).isEmpty());

    m_disk->free();
    QVERIFY(waitFor([] { return !StorageHealth::isFull(); }));
    QVERIFY(waitFor([&] { return bubblesOf(chat, texts.at(1)) == 1; }));
    QVERIFY(!m_servers->peerSends(kPeer, texts.at(2)).isEmpty());
    QVERIFY(waitFor([&] { return bubblesOf(chat, texts.at(2)) == 1; }));

    endTheRun();
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(m_servers->restartProgram(kWindowSize, &error), qPrintable(error));
    chat = m_servers->openChat(kPeer);
    QVERIFY(chat);
    for (const QString &text : texts)
        QVERIFY2(waitFor([&] { return bubblesOf(chat, text) == 1; }), qPrintable(text));
}

QTEST_MAIN(tst_FullDiskStart)
#include "tst_fulldiskstart.moc"
