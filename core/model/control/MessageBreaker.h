#pragma once

#include "model/message/Message.h"

#include <QList>

// Splits an outgoing message whose body is too long into several that each fit,
// preferably at white space. Stateless; safe from any thread.
class MessageBreaker
{
public:
    // Bodies longer than this many UTF-16 code units are cut: the longest a message holds.
    static constexpr int MaxBodyLength = Message::kMaxBodyLength;
    // A cut falls at the first white space at or after CutWindowStart and before
    // CutWindowEnd; without one it falls at CutWindowEnd.
    static constexpr int CutWindowStart = 3072;
    static constexpr int CutWindowEnd = 3272;

    // The parts in text order, each a copy of the message with its share of the body; a
    // body that fits gives the message itself. The white space at a cut begins the next
    // part. When the message has an id the first part keeps it and every later part gets
    // a new one, so that no two messages share an id.
    static QList<Message> breakBigMessage(Message message);

    // Where the next cut falls in a text longer than MaxBodyLength.
    static int cutPosition(const QString &text);
};
