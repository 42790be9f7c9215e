#pragma once

#include <QObject>
#include <QString>

class Message;

// The one-line summary of a message that the reply and forward bars and the quoted-reply
// block show for the message they refer to. A QObject only for its translation context; no
// state. GUI thread (translations).
class MessageUtility : public QObject
{
    Q_OBJECT
public:
    // The kind's word (with ": " and the file name for another file; nothing for a text),
    // one space, then the body with its white space simplified. The space is always there,
    // so callers can rely on the shape.
    static QString getMessageSummary(const Message &message);

private:
    static QString kindText(const Message &message);
};
