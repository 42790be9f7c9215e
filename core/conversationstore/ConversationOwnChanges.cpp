#include "conversationstore/ConversationOwnChanges.h"

namespace {

constexpr ConversationOwnChanges::Field kFields[] = {ConversationOwnChanges::Pin, ConversationOwnChanges::Mute,
                                                     ConversationOwnChanges::Draft, ConversationOwnChanges::Read};

} // namespace

void ConversationOwnChanges::note(const QString &conversationId, Field field)
{
    m_changes.insert(key(conversationId, field), ++m_counter);
}

quint64 ConversationOwnChanges::requestStamp()
{
    return ++m_counter;
}

bool ConversationOwnChanges::keepOwn(Conversation &answer, const Conversation &device, quint64 requestStamp)
{
    bool settled = false;
    for (const Field field : kFields) {
        const auto change = m_changes.find(key(answer.id(), field));
        if (change == m_changes.end())
            continue;
        const bool askedAfter = requestStamp > change.value();
        if (askedAfter && sameField(answer, device, field)) {
            m_changes.erase(change);
            settled = true;
            continue;
        }
        // Another device's draft written later than this one's is the newer change.
        if (askedAfter && field == Draft && answer.draftUpdateTime() > device.draftUpdateTime()) {
            m_changes.erase(change);
            settled = true;
            continue;
        }
        copyField(answer, device, field);
    }
    return settled;
}

bool ConversationOwnChanges::isPending(const QString &conversationId, Field field) const
{
    return m_changes.contains(key(conversationId, field));
}

bool ConversationOwnChanges::sameField(const Conversation &a, const Conversation &b, Field field)
{
    switch (field) {
    case Pin:
        return a.pinned() == b.pinned();
    case Mute:
        return a.mute() == b.mute();
    case Draft:
        return a.draftMessage() == b.draftMessage() && a.draftReplyMessageId() == b.draftReplyMessageId();
    case Read:
        return a.unreadCount() == b.unreadCount();
    }
    return true;
}

void ConversationOwnChanges::copyField(Conversation &to, const Conversation &from, Field field)
{
    switch (field) {
    case Pin:
        to.setPinned(from.pinned());
        break;
    case Mute:
        to.setMute(from.mute());
        break;
    case Draft:
        to.setDraftMessage(from.draftMessage());
        to.setDraftReplyMessageId(from.draftReplyMessageId());
        to.setDraftUpdateTime(from.draftUpdateTime());
        break;
    case Read:
        to.setUnreadCount(from.unreadCount());
        to.setLastSeen(from.lastSeen());
        break;
    }
}

QJsonObject ConversationOwnChanges::toJson() const
{
    QJsonObject json;
    for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it)
        json.insert(it.key(), QString::number(it.value()));
    return json;
}

void ConversationOwnChanges::fromJson(const QJsonObject &json)
{
    m_changes.clear();
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        bool ok = false;
        const quint64 stamp = it.value().toString().toULongLong(&ok);
        if (!ok)
            continue;
        m_changes.insert(it.key(), stamp);
        m_counter = qMax(m_counter, stamp);
    }
}

QString ConversationOwnChanges::key(const QString &conversationId, Field field)
{
    return QString::number(int(field)) + QLatin1Char(':') + conversationId;
}
