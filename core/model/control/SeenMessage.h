#pragma once

#include "runtime/AbstractJsonable.h"

#include <QStringList>

class Message;

// Read receipt of a one-to-one chat (minor type SEEN): the partner has read the listed
// messages up to the newest one. A plain value; the chat id is never part of the JSON.
class SeenMessage : public AbstractJsonable
{
public:
    SeenMessage() = default;
    // The receipt carried by a SEEN message; empty for any other minor type. The
    // message's chat id becomes `from`.
    explicit SeenMessage(const Message &message);

    void clear() override;
    // Empty when the chat id or the newest message id is empty.
    bool isEmpty() const override;
    // "MESSAGE_IDS" (ids joined by "," with one after the last) is left out when there
    // are no ids.
    QJsonObject toJson() const override;
    // Reads every key but leaves `from` alone; true when the record is not empty.
    bool fromJson(const QJsonObject &json) override;

    QString from() const { return m_from; }
    void setFrom(const QString &from) { m_from = from; }

    QStringList messageIds() const { return m_messageIds; }
    void setMessageIds(const QStringList &messageIds) { m_messageIds = messageIds; }
    void setMessageIds(const QJsonObject &json);

    QString secondaryMessageId() const { return m_secondaryMessageId; }
    void setSecondaryMessageId(const QString &secondaryMessageId) { m_secondaryMessageId = secondaryMessageId; }
    void setSecondaryMessageId(const QJsonObject &json);

    qint64 seenTime() const { return m_seenTime; }
    void setSeenTime(qint64 seenTime) { m_seenTime = seenTime; }
    void setSeenTime(const QJsonObject &json);

    // An outgoing receipt: chat id, newest id and ids, stamped with the server-corrected now.
    void set(const QString &from, const QString &secondaryMessageId, const QStringList &messageIds);

private:
    QString m_from;
    QStringList m_messageIds;
    QString m_secondaryMessageId;
    qint64 m_seenTime = 0;
};
