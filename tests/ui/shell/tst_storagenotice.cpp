#include "bubbles/ChatMessageWidget.h"
#include "chat/ChatHistory.h"
#include "chat/ChatMessageContainer.h"
#include "chat/ChatWindow.h"
#include "composer/MessageEditingWidget.h"
#include "kit/PopUpWarning.h"
#include "kit/PopupManager.h"
#include "managers/chats/Chat.h"
#include "model/message/MessageEnums.h"
#include "runtime/DataBase.h"
#include "runtime/SettingsStore.h"
#include "runtime/StorageHealth.h"
#include "shell/StorageNotice.h"
#include "support/DesktopOnServers.h"
#include "support/FullDisk.h"

#include <QtTest>

#include <memory>

namespace {

const QString kPeer = QStringLiteral("dana");
constexpr qint64 kDiskBytes = 48 * 1024 * 1024;
const int kWaitMs = DesktopOnServers::WaitMs;
const QSize kMainWindowSize(960, 640);

bool waitFor(const std::function<bool()> &condition, int ms = kWaitMs)
{
    return QTest::qWaitFor(condition, ms);
}

// The bubble the window shows with `text`; null when it shows none.
ChatMessageWidget *bubbleOf(ChatWindow *window, const QString &text)
{
    for (ChatMessageContainer *container : window->history()->dayContainers()) {
        for (ChatMessageWidget *bubble : container->orderedBubbles()) {
            if (bubble->getMessage().messageBody() == text)
                return bubble;
        }
    }
    return nullptr;
}

bool noticeShows()
{
    PopUpWarning *card = PopUpWarning::instance();
    return card->isVisible() && card->text() == StorageNotice::text();
}

bool damageNoticeShows()
{
    PopUpWarning *card = PopUpWarning::instance();
    return card->isVisible() && card->text() == StorageNotice::damageText();
}

} // namespace

// The whole program on a data folder of its own file system, which the test fills to the
// last byte: the user is told in words that the disk is full, once each time it fills, over
// the signed-in window, also when the program starts on a full disk; a text typed meanwhile
// stays on the screen.
class tst_StorageNotice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textTypedOnAFullDiskStaysAndTheUserIsToldOnce();
    void aStartOnAFullDiskTellsTheUser();
    void aDamagedHistoryTellsTheUserOnce();

private:
    void typeAndSend(ChatWindow *chat, const QString &text);

    std::unique_ptr<FullDisk> disk;
    DesktopOnServers m_servers;
};

void tst_StorageNotice::initTestCase()
{
    disk = std::make_unique<FullDisk>(DataBase::dataFolder(), kDiskBytes);
    if (!disk->isReady())
        QSKIP(qPrintable(disk->errorString()));
    QString error;
    QVERIFY2(m_servers.start({kPeer}, kMainWindowSize, &error), qPrintable(error));
}

void tst_StorageNotice::typeAndSend(ChatWindow *chat, const QString &text)
{
    CustomTextEdit *input = chat->composer()->input();
    QTest::keyClicks(input, text);
    QTest::keyClick(input, Qt::Key_Return);
}

// Texts typed on a full disk stay on the screen, each waiting or marked failed, never gone;
// the card tells the user once that the disk is full (in words, not a translation key),
// and not again for the texts that follow; after the disk had room and filled again, once
// more.
void tst_StorageNotice::textTypedOnAFullDiskStaysAndTheUserIsToldOnce()
{
    ChatWindow *chat = m_servers.openChat(kPeer);
    QVERIFY(chat);
    StorageNotice *notice = m_servers.program.desktop->storageNotice();
    const int toldBefore = notice->timesTold();
    QVERIFY(disk->fill());
    for (int i = 1; i <= 3; ++i) {
        const QString text = QStringLiteral("typed on a full disk %1").arg(i);
        typeAndSend(chat, text);
        QVERIFY2(waitFor([&] { return bubbleOf(chat, text) != nullptr; }), qPrintable(text));
        const int state = bubbleOf(chat, text)->getMessage().state();
        QVERIFY2(state == MessageState::NotSent || state == MessageState::Failedsend, qPrintable(QString::number(state)));
    }
    QVERIFY(waitFor(noticeShows));
    QVERIFY(StorageNotice::text() != QLatin1String("_diskFullNotice"));
    QCOMPARE(notice->timesTold(), toldBefore + 1);
    PopUpWarning::instance()->okButtonPressed();
    QVERIFY(waitFor([] { return PopupManager::isActivePopUpHidden(); }));

    const QString later = QStringLiteral("typed after the notice");
    typeAndSend(chat, later);
    QVERIFY(waitFor([&] { return bubbleOf(chat, later) != nullptr; }));
    QVERIFY(!waitFor(noticeShows, 2000));
    QCOMPARE(notice->timesTold(), toldBefore + 1);

    // Room again (a probe finds it), then full once more: told once more.
    disk->free();
    QVERIFY(waitFor([] { return !StorageHealth::isFull(); }));
    QVERIFY(disk->fill());
    typeAndSend(chat, QStringLiteral("typed when it filled again"));
    QVERIFY(waitFor(noticeShows));
    QCOMPARE(notice->timesTold(), toldBefore + 2);
    PopUpWarning::instance()->okButtonPressed();
    disk->free();
    QVERIFY(waitFor([] { return !StorageHealth::isFull(); }));
}

// The program started on a full disk (the sign-in stored before it filled) opens the
// signed-in window and tells the user at once, before anything is typed.
void tst_StorageNotice::aStartOnAFullDiskTellsTheUser()
{
    m_servers.program.desktop.reset();
    SettingsStore::instance()->removeAll();
    m_servers.program.rig->seedSession();
    SettingsStore::instance()->saveSettings();
    QVERIFY(disk->fill());
    m_servers.program.desktop = std::make_unique<KelvaniDesktop>();
    QVERIFY(m_servers.program.desktop->isSignedIn());
    QVERIFY(waitFor([this] { return m_servers.window() && m_servers.window()->isVisible(); }));
    QVERIFY(waitFor(noticeShows));
    QCOMPARE(m_servers.program.desktop->storageNotice()->timesTold(), 1);
    PopUpWarning::instance()->okButtonPressed();
    disk->free();
}

// A start that finds a chat's store damaged (a message's record gone from its files) tells
// the user once, in words, over the signed-in window, and shows what was kept; the store
// heals at that opening, so the next start has nothing to say.
void tst_StorageNotice::aDamagedHistoryTellsTheUserOnce()
{
    ChatWindow *chat = m_servers.openChat(kPeer);
    QVERIFY(chat);
    QStringList texts;
    QStringList ids;
    for (int i = 1; i <= 3; ++i) {
        texts << QStringLiteral("kept through the damage %1").arg(i);
        ids << m_servers.peerSends(kPeer, texts.last());
        QVERIFY(!ids.last().isEmpty());
        QVERIFY2(waitFor([&] { return bubbleOf(chat, texts.last()) != nullptr; }), qPrintable(texts.last()));
    }
    m_servers.program.desktop.reset();
    // The ended run's core closes its stores as its thread ends, which on a loaded machine
    // may come a little after the program object is gone.
    QVERIFY(waitFor([&] {
        DataBase db;
        db.setDBName(Chat::dbName(kPeer), true);
        return db.removeKey(ids.at(1));
    }));
    m_servers.program.desktop = std::make_unique<KelvaniDesktop>();
    QVERIFY(waitFor([this] { return m_servers.window() && m_servers.window()->isVisible(); }));
    chat = m_servers.openChat(kPeer);
    QVERIFY(chat);
    QVERIFY(waitFor(damageNoticeShows));
    QVERIFY(StorageNotice::damageText() != QLatin1String("_historyDamagedNotice"));
    StorageNotice *notice = m_servers.program.desktop->storageNotice();
    QVERIFY(notice->damageTold());
    QVERIFY(waitFor([&] { return bubbleOf(chat, texts.at(0)) && bubbleOf(chat, texts.at(2)); }));
    PopUpWarning::instance()->okButtonPressed();
    QVERIFY(waitFor([] { return PopupManager::isActivePopUpHidden(); }));
    QVERIFY(!waitFor(damageNoticeShows, 2000));
}

QTEST_MAIN(tst_StorageNotice)
#include "tst_storagenotice.moc"
