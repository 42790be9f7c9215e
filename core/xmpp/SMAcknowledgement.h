#pragma once

#include <QtGlobal>

// Decides whether the server's stream-management count acknowledges the message in
// flight, given the server's count taken just before its stanza was written. Used by the
// messaging client on the core thread; stateless.
namespace SMAcknowledgement {

// The count before the message and the stream it was taken on.
struct CountBefore {
    quint32 count = 0;
    // `XMPPStreamClient::countingEpoch` when the count was taken.
    quint32 epoch = 0;
    // The client's own count of stanzas written on that stream once the message's stanza
    // was written: its place in what the server counts. 0 when not known.
    quint32 stanzaPlace = 0;
};

// `h` is the server's answer on the stream of `currentEpoch`. A count that has not moved
// never acknowledges, nor does one compared with a count of an earlier stream (the
// counts restart with every stream). Otherwise, as the server counts: one more stanza
// acknowledges a one-to-one message; a message to the user's own chat is also
// acknowledged by more than one; a group message is never acknowledged by a count (the
// room's copy of it does that); a server that had counted nothing before acknowledges
// with any count of its answer. A count that reached the stanza's own place also
// acknowledges a message that is not a group's: stanzas the client wrote between the two
// requests (a typing notice, a receipt) are in the count too, and without this the
// message would wait for its resend and reach the peer twice.
bool acknowledges(const CountBefore &before, quint32 h, quint32 currentEpoch, bool toSelf, bool groupMessage);

} // namespace SMAcknowledgement
