#pragma once

#include "model/message/Message.h"
#include "webapi/handlers/ArchiveCall.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>

// The answer to one `ArchiveCall`: the call it answers, the page's messages (newest
// first), its deleted entries as MESSAGE_DELETED control messages, and whether older
// messages exist. A failed call gives a result with empty lists and `successful` false.
// A value record that travels in signals.
class ArchiveCallResult : public ArchiveCall
{
public:
    ArchiveCallResult();
    // The result of `call` with nothing read yet.
    explicit ArchiveCallResult(const ArchiveCall &call);
    ArchiveCallResult(const ArchiveCallResult &) = default;
    ArchiveCallResult &operator=(const ArchiveCallResult &) = default;
    ~ArchiveCallResult() override = default;

    void clear() override;
    // True when the call part is empty or the page held nothing at all.
    bool isEmpty() const override;

    // Reads a one-to-one or bot chat page answering `call`: false when "Messages" is
    // missing or "UserId" is not the call's chat.
    bool extractMessages(const ArchiveCall &call, const QJsonObject &reply);
    // Reads a group page answering `call`: false when "GroupId" is not the call's chat;
    // every shown message counts as seen.
    bool extractGroupMessages(const ArchiveCall &call, const QJsonObject &reply);

    QList<Message> deletedMessages() const { return m_deletedMessages; }
    void setDeletedMessages(const QList<Message> &messages) { m_deletedMessages = messages; }
    bool moreMessagesExist() const { return m_moreMessagesExist; }
    void setMoreMessagesExist(bool more) { m_moreMessagesExist = more; }
    QList<Message> messages() const { return m_messages; }
    void setMessages(const QList<Message> &messages) { m_messages = messages; }
    bool successful() const { return m_successful; }
    void setSuccessful(bool successful) { m_successful = successful; }

    // `messages` followed by `deletedMessages`.
    QList<Message> allMessages() const { return m_messages + m_deletedMessages; }
    bool hasValidMessages() const { return !m_messages.isEmpty(); }

private:
    struct PageKind;
    bool extract(const ArchiveCall &call, const QJsonObject &reply, const PageKind &kind);

    QList<Message> m_deletedMessages;
    bool m_moreMessagesExist = false;
    QList<Message> m_messages;
    bool m_successful = false;
};

Q_DECLARE_METATYPE(ArchiveCallResult)
