#pragma once

#include "model/message/Message.h"

#include <QHash>

// Messages hashed by their id, as they compare equal: sets of messages (a deletion's
// selection) hold each message once.
inline uint qHash(const Message &message, uint seed = 0)
{
    return qHash(message.messageId(), seed);
}
