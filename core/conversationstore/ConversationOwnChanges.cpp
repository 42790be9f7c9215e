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

void ConversationOwnChanges::keepOwn(Conversation &answer, const Conversation &device, quint64 requestStamp)
{
    for (const Field field : kFields) {
        const auto change = m_changes.find(key(answer.id(), field));
        if (change == m_changes.end())
            continue;
        const bool askedAfter = requestStamp > change.value();
        if (askedAfter && sameField(answer, device, field)) {
            m_changes.erase(change);
            continue;
        }
        // Another device's draft written later than this one's is the newer change.
        if (askedAfter && field == Draft && answer.draftUpdateTime() > device.draftUpdateTime()) {
            m_changes.erase(change);
            continue;
        }
        copyField(answer, device, field);
    }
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

QString ConversationOwnChanges::key(const QString &conversationId, Field field)
{
    return QString::number(int(field)) + QLatin1Char(':') + conversationId;
}
