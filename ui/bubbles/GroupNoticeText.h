#pragma once

#include <QString>

class Message;

// The text of a group's membership notice (who left, joined, was added or removed, a role, the
// group's data, its creation), drawn from the notice's fields and the member names the
// group manager kept with it, never from its body: the body is whatever its sender wrote.
// Empty for any other message. Translated in its own context; GUI thread (translations).
QString groupNoticeText(const Message &message);
