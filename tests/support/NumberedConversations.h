#pragma once

#include <QJsonObject>

class ConversationListTestService;
class TestHttpServer;

// The test server's side of an account holding numbered conversations, the run of
// `UiRecords::numberedId` and `numberedType`: the conversation list names each one with its
// kind's word and a last message a second after the one before, and the user list names the
// groups and channels with the user as a member. Test thread.
namespace NumberedConversations {

enum Shape {
    // Id, kind, time and unread count; the last message named deleted.
    Minimal,
    // Every key a server's entry carries, the last message a text stanza of its kind (a
    // partner's, a group member's, a channel post, a bot's), about 780 bytes an entry.
    AsServed,
};

// The conversation list's entry of conversation i.
QJsonObject entry(int i, Shape shape = Minimal);
// Puts conversations 0 .. count-1 in every account's list and routes the user list.
void serve(TestHttpServer &server, ConversationListTestService &list, int count, Shape shape = Minimal);

} // namespace NumberedConversations
