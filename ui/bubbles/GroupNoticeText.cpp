/*
 * Turns a group control message into one translated sentence. The minor type picks the sentence,
 * the message's JSON fields supply the member ids, and NoticeNames turns each id into a name or a
 * pronoun in the form its place in the sentence needs. An empty result means the message is no
 * notice of these kinds, and getMessageSummary() and noticeText() then go on to other text.
 */
#include "bubbles/GroupNoticeText.h"

#include "model/control/GroupControlMessages.h"
#include "model/entity/MemberRole.h"
#include "model/message/Message.h"
#include "model/message/MessageKeys.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace {

// Must stay equal to the literal in each QT_TRANSLATE_NOOP below: the macro files a key under its
// literal, the lookup uses this constant, and a mismatch would show the raw key.
const char kContext[] = "GroupNoticeText";

QString translated(const char *key)
{
    return QCoreApplication::translate(kContext, key);
}

// Where a member stands in the notice's sentence: its subject, or its object.
enum class Place { Subject, Object };

class NoticeNames
{
public:
    explicit NoticeNames(const Message &message)
        : m_names(message.jsonObject().value(MessageKeys::kLocalMemberNames).toObject())
    {
    }

    // The member's name as the member list had it; the user is "you"; a member the list
    // had no name for is shown by its user id.
    QString of(const QString &userId, Place place) const
    {
        // A missing id still gives a whole sentence, with a general word in the member's place.
        if (userId.isEmpty())
            return place == Place::Subject ? translated(QT_TRANSLATE_NOOP("GroupNoticeText", "_noticeMember"))
                                           : translated(QT_TRANSLATE_NOOP("GroupNoticeText", "_noticeMemberObject"));
        if (userId == Globals::userName())
            return place == Place::Subject ? translated(QT_TRANSLATE_NOOP("GroupNoticeText", "_noticeYou"))
                                           : translated(QT_TRANSLATE_NOOP("GroupNoticeText", "_noticeYouObject"));
        // Simplifying keeps a name with line breaks on one line and makes a name of white space
        // alone empty, so that it falls back to the id.
        const QString name = m_names.value(userId).toString().simplified();
        return name.isEmpty() ? userId : name;
    }

private:
    QJsonObject m_names;
};

// The member a notice tells of as its actor: the one it names, else its author.
QString actorOf(const Message &message)
{
    // Serves here only as the reader of the secondary user id, for every kind of notice and not
    // just for removals.
    GroupRemoveMessage named;
    named.setSecondaryUserId(message.jsonObject());
    return named.secondaryUserId().isEmpty() ? message.userId() : named.secondaryUserId();
}

QString oneMember(const char *key, const QString &name)
{
    return translated(key).arg(name);
}

QString twoMembers(const char *key, const QString &actor, const QString &other)
{
    // Both values go in at once: with chained calls, an actor named "A%2" would have the other
    // member's name put inside their own.
    return translated(key).arg(actor, other);
}

} // namespace

QString groupNoticeText(const Message &message)
{
    using namespace MessageMinorType;
    // A group minor type alone is not enough: without the control flag the message gives no
    // notice.
    if (!message.isControlMessage())
        return QString();
    const NoticeNames names(message);
    const QString actor = names.of(actorOf(message), Place::Subject);
    switch (message.minorType()) {
    case GroupLeave:
        return oneMember(QT_TRANSLATE_NOOP("GroupNoticeText", "_noticeLeft"), actor);
    case GroupJoinByLink:
        return oneMember(QT_TRANSLATE_NOOP("GroupNoticeText", "_noticeJoinedByLink"), actor);
    case GroupJoin: {
        GroupJoinMessage adder;
        adder.setAddedBy(message.jsonObject());
        // With no adder, or with the member as their own adder, the notice tells of a plain join.
        if (adder.addedBy().isEmpty() || adder.addedBy() == actorOf(message))
            return oneMember(QT_TRANSLATE_NOOP("GroupNoticeText", "_noticeJoined"), actor);
        // The places swap here: the adder becomes the subject, and the member who would be the
        // actor in other notices becomes the object.
        return twoMembers(QT_TRANSLATE_NOOP("GroupNoticeText", "_noticeAdded"), names.of(adder.addedBy(), Place::Subject),
                          names.of(actorOf(message), Place::Object));
    }
    case GroupRemove: {
        GroupRemoveMessage removed;
        removed.setRemovedUserId(message.jsonObject());
        return twoMembers(QT_TRANSLATE_NOOP("GroupNoticeText", "_noticeRemoved"), actor,
                          names.of(removed.removedUserId(), Place::Object));
    }
    case GroupChangeRole: {
        GroupChangeRoleMessage changed;
        changed.setChangeUserId(message.jsonObject());
        changed.setNewRole(message.jsonObject());
        // Admin and Owner share one sentence; any other value of the new role reads as being made
        // a plain member.
        const bool administers = changed.newRole() == MemberRole::Admin || changed.newRole() == MemberRole::Owner;
        return twoMembers(administers ? QT_TRANSLATE_NOOP("GroupNoticeText", "_noticeMadeAdministrator")
                                      : QT_TRANSLATE_NOOP("GroupNoticeText", "_noticeMadeMember"),
                          actor, names.of(changed.changeUserId(), Place::Object));
    }
    case GroupChangeMetadata:
        return oneMember(QT_TRANSLATE_NOOP("GroupNoticeText", "_noticeEdited"), actor);
    case GroupCreated:
        return oneMember(QT_TRANSLATE_NOOP("GroupNoticeText", "_noticeCreated"), actor);
    default:
        return QString();
    }
}
