/*
 * Splits a long body from the front, one piece at a time, until the rest fits. cutPosition picks
 * each cut and breakBigMessage wraps each piece in a copy of the message.
 */
#include "model/control/MessageBreaker.h"

#include "model/message/Message.h"

int MessageBreaker::cutPosition(const QString &text)
{
    // With the first space at index 3100 the cut is 3100: units 0 to 3099 form the part and the
    // space opens the rest.
    for (int i = CutWindowStart; i < CutWindowEnd; ++i) {
        if (text.at(i).isSpace())
            return i;
    }
    // A forced cut never separates the two halves of a surrogate pair.
    if (text.at(CutWindowEnd - 1).isHighSurrogate() && text.at(CutWindowEnd).isLowSurrogate())
        return CutWindowEnd - 1;
    return CutWindowEnd;
}

QList<Message> MessageBreaker::breakBigMessage(Message message)
{
    QList<Message> parts;
    QString rest = message.messageBody();
    const bool hasId = !message.messageId().isEmpty();
    while (rest.size() > MaxBodyLength) {
        const int cut = cutPosition(rest);
        Message part = message;
        part.setMessageBody(rest.left(cut));
        parts.append(part);
        rest.remove(0, cut);
    }
    message.setMessageBody(rest);
    parts.append(message);
    // Every part was copied with the original id, so the later ones are renewed here; a message
    // without an id leaves all its parts without one.
    if (hasId) {
        for (int i = 1; i < parts.size(); ++i)
            parts[i].generateMessageId();
    }
    return parts;
}
