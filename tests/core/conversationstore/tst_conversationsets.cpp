/*
 * Checks how conversations and their rows are split by kind, how rows are built and merged, and
 * how two tables are compared by id. Inputs are written in a short text notation that becomes a
 * hash, and the resulting keys are turned back into one sorted string, so a single comparison
 * covers a whole set.
 */
#include "ConversationFixtures.h"

#include "conversationstore/ConversationSets.h"

#include <QtTest>

using namespace ConversationFixtures;

namespace {

// QHash gives its keys in no fixed order, so they are sorted first: g1 and c1 read "c1,g1"
// whichever came first.
QString sorted(QStringList ids)
{
    ids.sort();
    return ids.join(',');
}

// "u1:USER,g1:GROUP" gives two conversations keyed by id; an id written twice keeps its last
// entry, because insert replaces.
QHash<QString, Conversation> list(const QString &notation)
{
    QHash<QString, Conversation> conversations;
    for (const QString &entry : notation.split(',', Qt::SkipEmptyParts)) {
        const Conversation c = conversation(entry.section(':', 0, 0), entry.section(':', 1, 1));
        conversations.insert(c.id(), c);
    }
    return conversations;
}

} // namespace

// The rules that split the list by kind and compare it with the user's groups.
class tst_ConversationSets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void splitByType();
    void idSets();
};

void tst_ConversationSets::initTestCase()
{
    setUpSession();
}

// Conversations and rows split alike; a conversation of no known kind gets no share.
void tst_ConversationSets::splitByType()
{
    QHash<QString, Conversation> conversations = list("u1:USER,u2:USER,g1:GROUP,c1:CHANNEL,b1:BOT");
    Conversation odd = conversation("z", "USER");
    // The kind is overwritten after the fixture has built a USER, so z is in both inputs and would
    // show up in any share that wrongly took it.
    odd.setType(9);
    conversations.insert("z", odd);
    QHash<QString, ChatWidgetData> rows;
    for (const Conversation &c : qAsConst(conversations)) {
        ChatWidgetData row;
        row.setConversation(c);
        rows.insert(c.id(), row);
    }

    const auto split = ConversationSets::splitConversationsByType(conversations);
    const auto splitRows = ConversationSets::splitChatWidgetDatasByType(rows);

    for (const auto &shares : {QStringList{sorted(split.users.keys()), sorted(split.groups.keys()),
                                           sorted(split.channels.keys()), sorted(split.bots.keys())},
                               QStringList{sorted(splitRows.users.keys()), sorted(splitRows.groups.keys()),
                                           sorted(splitRows.channels.keys()), sorted(splitRows.bots.keys())}})
        QCOMPARE(shares, (QStringList{"u1,u2", "g1", "c1", "b1"}));
    // A conversation of no known kind has no row either.
    QCOMPARE(sorted(ConversationSets::buildChatWidgetDatas(conversations, {}, {}, {}, {}).keys()),
             QString("b1,c1,g1,u1,u2"));
    // Same id, other kind: isGroup() shows that the second table's row wins, and the unchanged
    // size that it replaced the old one.
    ChatWidgetData replacement;
    replacement.setConversation(conversation("u1", "GROUP"));
    const auto merged = ConversationSets::mergeChatWidgetDatas(rows, {{"u1", replacement}});
    QCOMPARE(merged.size(), rows.size());
    QVERIFY(merged.value("u1").isGroup());
}

// Groups of the user list without a conversation are added, conversations without their
// group removed.
void tst_ConversationSets::idSets()
{
    // One id is shared and one stands on each side alone, so swapped arguments would show.
    const QHash<QString, int> userList{{"g1", 0}, {"g3", 0}};
    const QHash<QString, Conversation> groups = list("g1:GROUP,g2:GROUP");
    QCOMPARE(sorted(ConversationSets::addedIds(userList, groups)), QString("g3"));
    QCOMPARE(sorted(ConversationSets::removedIds(userList, groups)), QString("g2"));
    QCOMPARE(sorted(ConversationSets::commonIds(userList, groups)), QString("g1"));
}

QTEST_GUILESS_MAIN(tst_ConversationSets)
#include "tst_conversationsets.moc"
