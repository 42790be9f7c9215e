#include "bubbles/ChatMessageWidget.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConversationTab.h"
#include "kit/DoubleStateLabel.h"
#include "kit/FlatTextView.h"
#include "managers/chats/Chat.h"
#include "managers/chats/ChatManager.h"
#include "model/message/MessageEnums.h"
#include "runtime/ServerTime.h"
#include "support/DesktopOnServers.h"
#include "support/LoopGapMeter.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

namespace {

const QString kPeer = QStringLiteral("bob");
// A partner whose chat holds what an earlier version stored whole.
const QString kOldChat = QStringLiteral("dara");
constexpr int kWaitMs = DesktopOnServers::WaitMs;
// How long opening a chat may take, and the longest the window may stop answering meanwhile,
// in a debug build on a shared machine (it takes about 0.4 s with the longest stop 25 ms;
// a 10 MB text held the window 8 s here before the cut and the fold, minutes in use).
constexpr int kOpeningBoundMs = 2000;
constexpr int kLongestGapMs = 500;

// Numbered words, Persian ones among them unless `latinOnly`.
QString words(int length, bool latinOnly = false)
{
    QString text;
    const QString word = latinOnly ? QStringLiteral("word ") : QStringLiteral("word \u0648\u0627\u0698\u0647 ");
    while (text.size() < length)
        text += word + QString::number(text.size()) + QLatin1Char(' ');
    return text.left(length);
}

// Clicks the fold's link at the end of a folded text, where a user sees it.
void clickFoldLink(FlatTextView *view)
{
    QTextDocument *document = view->document();
    const int position = document->characterCount() - 2;
    const QTextBlock block = document->findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    const QRectF blockRect = document->documentLayout()->blockBoundingRect(block);
    const qreal x = line.cursorToX(position - block.position());
    const int y = int(blockRect.top() + line.y() + line.height() / 2);
    // The link's last character lies before its end in the reading direction.
    const int towardTheText = block.textDirection() == Qt::RightToLeft ? 3 : -3;
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(int(blockRect.left() + x) + towardTheText, y));
}

} // namespace

// Long texts in a chat, in the whole program signed in on the private chat server and the
// test web API, with partners' messaging clients: a received body keeps at most the longest
// a message holds (the composer's own splitting length) and says so, a long text shows a head
// until the user asks for the rest, and a chat holding a text of 10 MB, stored so by an
// earlier version, opens at once.
class tst_LongTextsFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void longTextIsKeptToTheLengthAndSaysSo();
    void textAtTheLengthIsKeptWhole();
    void chatWithAHugeStoredTextOpensAtOnce();

private:
    // The message the core's chat store holds; an empty one when none.
    Message stored(const QString &chatId, const QString &id) const;
    ChatWindow *reopen(const QString &partner);

    DesktopOnServers m_servers;
};

void tst_LongTextsFlow::initTestCase()
{
    QString error;
    QVERIFY2(m_servers.start({kPeer, kOldChat}, QSize(960, 700), &error), qPrintable(error));
}

Message tst_LongTextsFlow::stored(const QString &chatId, const QString &id) const
{
    Message found;
    m_servers.onCoreThread([&](Manager *manager) {
        if (Chat *chat = manager->chatManager()->chat(chatId))
            chat->getMessage(id, found);
    });
    return found;
}

ChatWindow *tst_LongTextsFlow::reopen(const QString &partner)
{
    // Another chat goes on screen, and this one's window is given up as the open-window limit
    // gives it up; the next opening builds it again from the store.
    m_servers.openChat(partner == kPeer ? kOldChat : kPeer);
    ChatWidget *entry = m_servers.tab()->chatWidget(partner);
    if (!entry || !entry->hasChatWindow())
        return nullptr;
    entry->releaseChatWindow();
    return m_servers.openChat(partner);
}

// A text of 200,000 characters from the partner (under the chat server's stanza limit) is
// kept to its first 4096, in the store and on screen; the bubble shows a head of it with
// "Show more", and a line that says the rest was not kept. A click on "Show more" shows the
// whole kept text.
void tst_LongTextsFlow::longTextIsKeptToTheLengthAndSaysSo()
{
    ChatWindow *window = m_servers.openChat(kPeer);
    QVERIFY(window);
    // Latin letters only: the chat connection brings a character split across two reads of
    // its socket as two replacement characters, which is not what this test is about.
    const QString sent = words(200000, true);
    const QString id = m_servers.peerSends(kPeer, sent);
    QVERIFY(!id.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(window->history()->isMessageShown(id), kWaitMs);

    const QString kept = sent.left(Message::kMaxBodyLength);
    const Message inStore = stored(kPeer, id);
    QVERIFY(inStore.messageBody() == kept);
    QCOMPARE(inStore.cutBodyLength(), sent.size());

    ChatMessageWidget *bubble = window->history()->messageWidget(id);
    QVERIFY(bubble);
    FlatTextView *text = bubble->textBody();
    QVERIFY(text->isFolded());
    QVERIFY(text->toPlainText().size() < 1200);
    QVERIFY(kept.startsWith(text->toPlainText().section(QChar(0x2026), 0, 0)));
    const QString note = QCoreApplication::translate("ChatMessageWidget", "_messageCut");
    QVERIFY(note != QLatin1String("_messageCut"));
    QVERIFY(bubble->cutNote() && bubble->cutNote()->isVisible());
    QCOMPARE(bubble->cutNote()->text(), note.arg(Message::kMaxBodyLength));

    const int foldedHeight = text->height();
    clickFoldLink(text);
    QVERIFY(!text->isFolded());
    QCOMPARE(text->toPlainText(), kept);
    QTRY_VERIFY(text->height() > 2 * foldedHeight);
    QVERIFY(bubble->cutNote()->isVisible());
    bubble->copyText();
    QCOMPARE(QApplication::clipboard()->text(), kept);
}

// A text as long as a message may be is kept whole, and no line says otherwise; folded, it
// copies whole all the same.
void tst_LongTextsFlow::textAtTheLengthIsKeptWhole()
{
    ChatWindow *window = m_servers.openChat(kPeer);
    QVERIFY(window);
    const QString sent = words(Message::kMaxBodyLength);
    const QString id = m_servers.peerSends(kPeer, sent);
    QVERIFY(!id.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(window->history()->isMessageShown(id), kWaitMs);
    const Message inStore = stored(kPeer, id);
    QVERIFY(inStore.messageBody() == sent);
    QCOMPARE(inStore.cutBodyLength(), 0);
    ChatMessageWidget *bubble = window->history()->messageWidget(id);
    QVERIFY(bubble->textBody()->isFolded());
    QVERIFY(!bubble->cutNote() || bubble->cutNote()->isHidden());
    bubble->copyText();
    QCOMPARE(QApplication::clipboard()->text(), sent);
}

// A chat whose store holds a text of 10 MB (as an earlier version kept what a server with a
// large stanza limit passed) opens within the bound after the program starts again, the
// window answering meanwhile, and again at the next opening; the text shows cut to the
// length, with its line. Last: it starts the program again.
void tst_LongTextsFlow::chatWithAHugeStoredTextOpensAtOnce()
{
    QVERIFY(!m_servers.peerSends(kOldChat, QStringLiteral("hi")).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(m_servers.tab()->chatWidget(kOldChat), kWaitMs);
    Message huge(MessageMajorType::SimpleChat, kOldChat, kOldChat, QString());
    huge.setMessageId(QStringLiteral("huge-old"));
    huge.setMessageBody(words(10 * 1024 * 1024));
    huge.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch() + 1000);
    huge.setState(MessageState::Seen);
    bool added = false;
    m_servers.onCoreThread([&](Manager *manager) { added = manager->chatManager()->addMessage(huge, true); });
    QVERIFY(added);
    // What the store holds is read from disk from now on.
    m_servers.program.desktop.reset();
    QString error;
    QVERIFY2(m_servers.startProgram(QSize(960, 700), &error), qPrintable(error));

    for (int opening = 0; opening < 2; ++opening) {
        LoopGapMeter gaps;
        QElapsedTimer clock;
        clock.start();
        ChatWindow *window = opening == 0 ? m_servers.openChat(kOldChat) : reopen(kOldChat);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->history()->isMessageShown(huge.messageId()), kWaitMs);
        QVERIFY2(clock.elapsed() < kOpeningBoundMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(gaps.longestGapMs() < kLongestGapMs, qPrintable(QString::number(gaps.longestGapMs())));
        ChatMessageWidget *bubble = window->history()->messageWidget(huge.messageId());
        QCOMPARE(bubble->getMessage().messageBody().size(), Message::kMaxBodyLength);
        QCOMPARE(bubble->getMessage().cutBodyLength(), huge.messageBody().size());
        QVERIFY(bubble->textBody()->isFolded());
        QVERIFY(bubble->cutNote() && bubble->cutNote()->isVisible());
    }
}

QTEST_MAIN(tst_LongTextsFlow)
#include "tst_longtextsflow.moc"
