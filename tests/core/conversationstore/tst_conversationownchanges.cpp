#include "conversationstore/ConversationOwnChanges.h"

#include <QtTest>

namespace {

const QString kChat = QStringLiteral("reza");

// The device's record after the user's change of every field, and the server's record
// that knows none of it.
Conversation changedHere()
{
    Conversation device;
    device.setId(kChat);
    device.setPinned(true);
    device.setMute(true);
    device.setDraftMessage(QStringLiteral("typed here"));
    device.setDraftUpdateTime(2000);
    device.setUnreadCount(0);
    return device;
}

Conversation unchangedOnServer()
{
    Conversation answer;
    answer.setId(kChat);
    answer.setPinned(false);
    answer.setMute(false);
    answer.setDraftMessage(QString());
    answer.setDraftUpdateTime(1000);
    answer.setUnreadCount(3);
    return answer;
}

// What of the user's change a merged answer shows: "pin mute draft read" for each
// field that is the device's.
QString ownFieldsIn(const Conversation &merged)
{
    QStringList fields;
    if (merged.pinned())
        fields << QStringLiteral("pin");
    if (merged.mute())
        fields << QStringLiteral("mute");
    if (merged.draftMessage() == QStringLiteral("typed here"))
        fields << QStringLiteral("draft");
    if (merged.unreadCount() == 0)
        fields << QStringLiteral("read");
    return fields.join(QLatin1Char(' '));
}

} // namespace

// The user's change of a conversation against the server's answers that come after it:
// an answer asked for before the change, or one asked for after it that still lags, does
// not undo it; an answer that shows it settles it, so that a later answer (another
// device's change) is taken again. Without this a reconnect's answer unpinned a chat.
class tst_ConversationOwnChanges : public QObject
{
    Q_OBJECT

private slots:
    void answerKeepsTheChange_data();
    void answerKeepsTheChange();
    void shownChangeIsSettled();
    void laterDraftOfAnotherDeviceWins();
    void untouchedConversationTakesTheAnswer();
    void changeOutlastsARestart();
};

void tst_ConversationOwnChanges::answerKeepsTheChange_data()
{
    QTest::addColumn<bool>("askedAfter");
    QTest::newRow("asked for before the change") << false;
    QTest::newRow("asked for after it, lagging") << true;
}

// Either answer knows less than the device: every field the user changed stays.
void tst_ConversationOwnChanges::answerKeepsTheChange()
{
    QFETCH(bool, askedAfter);
    ConversationOwnChanges changes;
    const quint64 before = changes.requestStamp();
    for (const auto field : {ConversationOwnChanges::Pin, ConversationOwnChanges::Mute, ConversationOwnChanges::Draft,
                             ConversationOwnChanges::Read})
        changes.note(kChat, field);
    const quint64 stamp = askedAfter ? changes.requestStamp() : before;
    Conversation answer = unchangedOnServer();
    changes.keepOwn(answer, changedHere(), stamp);
    QCOMPARE(ownFieldsIn(answer), QStringLiteral("pin mute draft read"));
    QVERIFY(changes.isPending(kChat, ConversationOwnChanges::Pin));
}

// An answer asked for after the pin that shows it settles the pin: the next answer, an
// unpin made on another device, is the conversation's again. An answer asked for before
// the pin settles nothing even when it happens to show the same.
void tst_ConversationOwnChanges::shownChangeIsSettled()
{
    ConversationOwnChanges changes;
    const quint64 before = changes.requestStamp();
    changes.note(kChat, ConversationOwnChanges::Pin);
    Conversation early = changedHere();
    changes.keepOwn(early, changedHere(), before);
    QVERIFY(changes.isPending(kChat, ConversationOwnChanges::Pin));

    Conversation shown = changedHere();
    changes.keepOwn(shown, changedHere(), changes.requestStamp());
    QVERIFY(!changes.isPending(kChat, ConversationOwnChanges::Pin));

    Conversation unpinnedElsewhere = unchangedOnServer();
    changes.keepOwn(unpinnedElsewhere, changedHere(), changes.requestStamp());
    QVERIFY(!unpinnedElsewhere.pinned());
}

// A draft the server holds from later than the device's, in an answer asked for after
// the device's draft, is another device's newer draft and replaces it.
void tst_ConversationOwnChanges::laterDraftOfAnotherDeviceWins()
{
    ConversationOwnChanges changes;
    changes.note(kChat, ConversationOwnChanges::Draft);
    Conversation answer = unchangedOnServer();
    answer.setDraftMessage(QStringLiteral("typed elsewhere"));
    answer.setDraftUpdateTime(3000);
    changes.keepOwn(answer, changedHere(), changes.requestStamp());
    QCOMPARE(answer.draftMessage(), QStringLiteral("typed elsewhere"));
    QVERIFY(!changes.isPending(kChat, ConversationOwnChanges::Draft));
}

// Another conversation's change, or none at all, leaves the answer as it came; a logout
// forgets what the user did.
void tst_ConversationOwnChanges::untouchedConversationTakesTheAnswer()
{
    ConversationOwnChanges changes;
    changes.note(QStringLiteral("mina"), ConversationOwnChanges::Pin);
    Conversation answer = unchangedOnServer();
    changes.keepOwn(answer, changedHere(), 0);
    QCOMPARE(ownFieldsIn(answer), QString());
    changes.clear();
    QVERIFY(!changes.isPending(QStringLiteral("mina"), ConversationOwnChanges::Pin));
}

// The changes the store kept come back at a restart: the first answer after it, still
// lagging, keeps the pin, and the counter goes on after the kept change, so that an answer
// that then shows the pin settles it. Unreadable stamps are passed over.
void tst_ConversationOwnChanges::changeOutlastsARestart()
{
    ConversationOwnChanges before;
    for (int i = 0; i < 5; ++i)
        (void)before.requestStamp();
    before.note(kChat, ConversationOwnChanges::Pin);
    QJsonObject kept = before.toJson();
    kept.insert(QStringLiteral("0:mina"), QStringLiteral("not a stamp"));

    ConversationOwnChanges after;
    after.fromJson(kept);
    QVERIFY(!after.isPending(QStringLiteral("mina"), ConversationOwnChanges::Pin));
    Conversation lagging = unchangedOnServer();
    after.keepOwn(lagging, changedHere(), after.requestStamp());
    QVERIFY(lagging.pinned());
    Conversation shown = changedHere();
    QVERIFY(after.keepOwn(shown, changedHere(), after.requestStamp()));
    QVERIFY(!after.isPending(kChat, ConversationOwnChanges::Pin));
}

QTEST_MAIN(tst_ConversationOwnChanges)
#include "tst_conversationownchanges.moc"
