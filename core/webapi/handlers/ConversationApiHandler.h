#pragma once

#include "model/conversation/Conversation.h"
#include "webapi/ApiProcedure.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>

// Fetches the user's conversation list and, later, the conversations changed since the
// server's last answer. Each answer reports its "RequestTime" token first, so that the
// conversations database has stored it before the owner handles the conversations. Held
// as a member by the conversation data handler, which relays `start` and hands it the
// replies. Core thread; keeps nothing between answers.
class ConversationApiHandler : public QObject
{
    Q_OBJECT

public:
    explicit ConversationApiHandler(QObject *parent = nullptr);

    void startConversationList();
    // The changes since `requestTime` (the token of an earlier answer); 0 sends nothing.
    void startConversationUpdate(qlonglong requestTime);

signals:
    void start(ApiProcedure::Type pro, QHash<QString, QJsonValue> inputs);
    void conversationRequestTimeChanged(qlonglong reqTime);
    // Keyed by conversation id; an id listed twice keeps its later entry.
    void conversationListResponse(QHash<QString, Conversation> convs);
    void conversationUpdateResponse(QHash<QString, Conversation> convs);

public slots:
    // Replies of the list and the update; any other procedure is ignored.
    void processReply(ApiProcedure::Type procedure, QJsonObject reply);

private:
    // Emits the reply's request time when it has one (text that is not a decimal number,
    // or another JSON type, reads as 0).
    void decomposeConversationRequestTime(const QJsonObject &reply);
    // The readable entries of the reply's list, less an entry under the user's own id whose
    // newest message no chat shows (the account's clock probe, not its notes); each left out
    // leaves a warning.
    static QHash<QString, Conversation> decomposeConversations(ApiProcedure::Type procedure,
                                                               const QJsonObject &reply);
};
