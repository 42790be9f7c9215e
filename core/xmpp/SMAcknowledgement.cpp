#include "xmpp/SMAcknowledgement.h"

namespace SMAcknowledgement {

bool acknowledges(const CountBefore &before, quint32 h, quint32 currentEpoch, bool toSelf, bool groupMessage)
{
    if (before.epoch != currentEpoch || h == before.count)
        return false;
    const quint32 cb = before.count;
    // One more wraps at 2^32 as the server's count does.
    const bool oneMore = h == quint32(cb + 1);
    if (toSelf && (cb == 0 || quint64(h) > quint64(cb) + 1))
        return true;
    if (oneMore || cb == 0)
        return !groupMessage;
    // Counts wrap at 2^32: the signed distance says whether h reached the place.
    const bool reachedPlace = before.stanzaPlace != 0 && qint32(h - before.stanzaPlace) >= 0;
    return reachedPlace && !groupMessage;
}

} // namespace SMAcknowledgement
