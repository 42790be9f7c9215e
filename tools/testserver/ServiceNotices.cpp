#include "testserver/ServiceNotices.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {

const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");
const QString kRoom = QStringLiteral("room");
const QString kId = QStringLiteral("id");
const QString kBodies = QStringLiteral("bodies");
// The keys and words of the control record as the client reads it.
const QString kMajorType = QStringLiteral("MAJOR_TYPE");
const QString kMinorType = QStringLiteral("MINOR_TYPE");
const QString kSendTime = QStringLiteral("SEND_TIME_IN_GMT");
const QString kControlMessage = QStringLiteral("CONTROL_MESSAGE");
const QString kGroupInvitation = QStringLiteral("GROUP_INVITATION");
const QString kGroupRemove = QStringLiteral("GROUP_REMOVE");
const QString kRemovedUserId = QStringLiteral("REMOVED_USER_ID");
const QString kJid = QStringLiteral("JID");
const QString kSecondaryUserId = QStringLiteral("SECONDARY_USER_ID");
const QString kUserRole = QStringLiteral("USER_ROLE");
const QString kMessageId = QStringLiteral("MESSAGE_ID");
const QString kMessageBody = QStringLiteral("MESSAGE_BODY");
const QString kUserId = QStringLiteral("USER_ID");

// A post's value as the chat server's bodies carry it: times and counts in plain decimal
// digits, a text as it is.
QString bodyText(const QJsonValue &value)
{
    if (value.isDouble() && value.toDouble() == double(qint64(value.toDouble())))
        return QString::number(qint64(value.toDouble()));
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isObject() || value.isArray())
        return QString::fromUtf8(value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                                                  : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}

} // namespace

ServiceNotices::ServiceNotices(const QString &path, const QString &chatHost, const QString &roomHost)
    : m_path(path)
    , m_chatHost(chatHost)
    , m_roomHost(roomHost)
{
}

bool ServiceNotices::invite(const QString &groupJid, const QString &username, const QString &role) const
{
    // From the group's own address, as the service posts a channel's news from the channel's.
    return append(groupJid, username, QUuid::createUuid().toString(QUuid::WithoutBraces), {{kMajorType, kControlMessage},
                             {kMinorType, kGroupInvitation},
                             {kSendTime, QString::number(QDateTime::currentMSecsSinceEpoch())},
                             {kJid, groupJid},
                             {kSecondaryUserId, username},
                             {kUserRole, role}});
}

bool ServiceNotices::post(const QString &channelId, const QString &username, const QJsonObject &post) const
{
    // The chat server names the author: a post speaks for its channel, whoever wrote it,
    // and the reader takes the post's id from the stanza's.
    Bodies bodies{{QString(), post.value(kMessageBody).toString()}};
    for (auto it = post.constBegin(); it != post.constEnd(); ++it) {
        if (it.key() != kMessageId && it.key() != kMessageBody && it.key() != kUserId)
            bodies.append({it.key(), bodyText(it.value())});
    }
    return append(channelId, username, post.value(kMessageId).toString(), bodies);
}

bool ServiceNotices::removal(const QString &groupJid, const QString &member, const QString &remover) const
{
    if (m_roomHost.isEmpty())
        return false;
    // The room's server says who speaks: the administrator's own address, as the room
    // shows it to its members, which is what they believe a removal by.
    const QJsonObject addressing{{kRoom, groupJid + QLatin1Char('@') + m_roomHost},
                                 {kFrom, remover + QLatin1Char('@') + m_chatHost}};
    return appendLine(addressing, QUuid::createUuid().toString(QUuid::WithoutBraces),
                      {{QString(), member + QStringLiteral(" was removed from the group")},
                       {kMajorType, kControlMessage},
                       {kMinorType, kGroupRemove},
                       {kSendTime, QString::number(QDateTime::currentMSecsSinceEpoch())},
                       {kJid, groupJid},
                       {kSecondaryUserId, remover},
                       {kRemovedUserId, member}});
}

bool ServiceNotices::append(const QString &sender, const QString &username, const QString &id, const Bodies &bodies) const
{
    return appendLine({{kFrom, sender + QLatin1Char('@') + m_chatHost}, {kTo, username + QLatin1Char('@') + m_chatHost}},
                      id, bodies);
}

bool ServiceNotices::appendLine(QJsonObject notice, const QString &id, const Bodies &bodies) const
{
    if (m_path.isEmpty())
        return false;
    QJsonArray pairs;
    for (const auto &body : bodies)
        pairs.append(QJsonArray{body.first, body.second});
    notice.insert(kId, id);
    notice.insert(kBodies, pairs);
    // One write of the whole line: the server reads whole lines only.
    QFile file(m_path);
    const QByteArray line = QJsonDocument(notice).toJson(QJsonDocument::Compact) + '\n';
    return file.open(QIODevice::Append) && file.write(line) == line.size();
}
