#pragma once

#include "support/RequestLog.h"

#include "webapi/handlers/ConversationApiHandler.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

// Conversation-list entries as the server sends them, and the conversation handler as its
// owner sees it, shared by the table tests and the runs against the test server.

// "a:5" is channel conversation a with 5 unread messages, "a:5:USER" a one-to-one chat
// with user a; "junk" an object that is not a conversation; "7" a number in place of one.
inline QJsonValue conversation(const QString &notation)
{
    if (notation == "7")
        return 7;
    if (notation == "junk")
        return QJsonObject{{"Unrelated", "x"}};
    const QString type = notation.section(':', 2, 2);
    return QJsonObject{{"Id", notation.section(':', 0, 0)},
                       {"Type", type.isEmpty() ? QStringLiteral("CHANNEL") : type},
                       {"UnreadCount", notation.section(':', 1, 1)}};
}

inline QJsonArray conversations(const QString &entries)
{
    QJsonArray list;
    for (const QString &entry : entries.split(',', Qt::SkipEmptyParts))
        list.append(conversation(entry));
    return list;
}

// The conversation handler with its requests and its signals, in the order emitted.
struct ConversationRig
{
    ConversationApiHandler handler;
    RequestLog requests{&handler};
    QStringList heard;

    ConversationRig()
    {
        auto table = [](const QHash<QString, Conversation> &convs) {
            QStringList entries;
            for (const Conversation &c : convs)
                entries << c.id() + ':' + QString::number(c.unreadCount());
            entries.sort();
            return '[' + entries.join(' ') + ']';
        };
        QObject::connect(&handler, &ConversationApiHandler::conversationRequestTimeChanged,
                         [this](qlonglong time) { heard << "time " + QString::number(time); });
        QObject::connect(&handler, &ConversationApiHandler::conversationListResponse,
                         [=](QHash<QString, Conversation> convs) { heard << "list " + table(convs); });
        QObject::connect(&handler, &ConversationApiHandler::conversationUpdateResponse,
                         [=](QHash<QString, Conversation> convs) {
                             heard << "update " + table(convs);
                         });
    }
};
