#pragma once

#include "model/command/Command.h"
#include "model/message/MessagePair.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

// The answers a user's core gave the interface, in order, as the tests on the real core
// write them down. Header only. Test thread.
struct AnswerLog {
    QList<QPair<int, QVariant>> answers;

    // The payloads of one answer, in order.
    template <typename T>
    QList<T> payloads(Command command) const
    {
        QList<T> found;
        for (const auto &answer : answers) {
            if (answer.first == command)
                found << answer.second.value<T>();
        }
        return found;
    }
    // The ids of the messages shown as stored pairs, in order.
    QStringList pairIds() const
    {
        QStringList ids;
        for (const MessagePair &pair : payloads<MessagePair>(CMD_MessagePairAdded))
            ids << pair.message().messageId();
        return ids;
    }
};
