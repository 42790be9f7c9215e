#pragma once

#include "model/conversation/Conversation.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

// What the user changed on this device (pin, mute, draft, read) and when, on a counter
// of its own that also stamps each list request as it goes out. The server's answers
// come late and from a clock the device cannot compare with its own: an answer asked
// for before the user's change knows nothing of it, and one asked for after it may still
// lag behind. Such a change stays the device's until an answer asked for after it shows
// the same; until then the device's field is kept over the answer's. A draft the answer
// holds from later than the device's (another device's) takes its place. Core thread.
class ConversationOwnChanges
{
public:
    enum Field { Pin, Mute, Draft, Read };

    // The user changed `field` of the conversation now.
    void note(const QString &conversationId, Field field);
    // The stamp of a request going out now.
    quint64 requestStamp();
    // Keeps in `answer` the device's fields of `device` that the user changed and that an
    // answer to the request stamped `requestStamp` does not show yet; a change the answer
    // shows, asked for after it, is settled; returns whether one was.
    bool keepOwn(Conversation &answer, const Conversation &device, quint64 requestStamp);
    bool isPending(const QString &conversationId, Field field) const;
    // Logout: nothing the user did belongs to the next account.
    void clear() { m_changes.clear(); }
    // The unsettled changes as the store keeps them, so that an answer after a restart
    // does not undo them either; the counter goes on after the latest of them.
    QJsonObject toJson() const;
    void fromJson(const QJsonObject &json);

private:
    static bool sameField(const Conversation &a, const Conversation &b, Field field);
    static void copyField(Conversation &to, const Conversation &from, Field field);
    static QString key(const QString &conversationId, Field field);

    quint64 m_counter = 0;
    // The stamp of each conversation's unsettled change, by conversation and field.
    QHash<QString, quint64> m_changes;
};
