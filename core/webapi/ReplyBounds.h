#pragma once

#include "webapi/ApiProcedure.h"

#include <QString>

// How large a reply each web-API procedure may have. A procedure that answers a whole list
// (the conversations, the contacts and the partners' profiles, the user's groups and
// channels, a group's members) may answer that list's most entries at its largest entry;
// a page of history or followers, and every other reply, fits the network handler's
// default. No reply passes the ceiling kept for hostile servers. Read-only; any thread.
namespace ReplyBounds {

// No reply is taken past this, whatever its procedure.
constexpr qint64 kCeilingBytes = 128 * 1024 * 1024;
// Room for a reply's own keys beside its list.
constexpr qint64 kEnvelopeBytes = 64 * 1024;

// The largest body a reply to the procedure may have, in bytes.
qint64 maxReplyBytes(ApiProcedure::Type procedure);
// What the user is told when a reply to the procedure was refused for its size: the
// translation key of a sentence naming the list it would have brought. Empty for a
// procedure that brings no list: its refusal is only logged.
QString refusalNotice(ApiProcedure::Type procedure);

} // namespace ReplyBounds
