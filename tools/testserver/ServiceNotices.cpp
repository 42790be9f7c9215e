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
const QString kId = QStringLiteral("id");
const QString kBodies = QStringLiteral("bodies");
// The keys and words of the control record as the client reads it.
const QString kMajorType = QStringLiteral("MAJOR_TYPE");
const QString kMinorType = QStringLiteral("MINOR_TYPE");
const QString kSendTime = QStringLiteral("SEND_TIME_IN_GMT");
const QString kControlMessage = QStringLiteral("CONTROL_MESSAGE");
const QString kGroupInvitation = QStringLiteral("GROUP_INVITATION");
const QString kJid = QStringLiteral("JID");
const QString kSecondaryUserId = QStringLiteral("SECONDARY_USER_ID");
const QString kUserRole = QStringLiteral("USER_ROLE");

} // namespace

ServiceNotices::ServiceNotices(const QString &path, const QString &chatHost)
    : m_path(path)
    , m_chatHost(chatHost)
{
}

bool ServiceNotices::invite(const QString &groupJid, const QString &username, const QString &role) const
{
    // From the group's own address, as the service posts a channel's news from the channel's.
    return append(groupJid, username, {{kMajorType, kControlMessage},
                             {kMinorType, kGroupInvitation},
                             {kSendTime, QString::number(QDateTime::currentMSecsSinceEpoch())},
                             {kJid, groupJid},
                             {kSecondaryUserId, username},
                             {kUserRole, role}});
}

bool ServiceNotices::append(const QString &sender, const QString &username, const Bodies &bodies) const
{
    if (m_path.isEmpty())
        return false;
    QJsonArray pairs;
    for (const auto &body : bodies)
        pairs.append(QJsonArray{body.first, body.second});
    const QJsonObject notice{{kFrom, sender + QLatin1Char('@') + m_chatHost},
                             {kTo, username + QLatin1Char('@') + m_chatHost},
                             {kId, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                             {kBodies, pairs}};
    // One write of the whole line: the server reads whole lines only.
    QFile file(m_path);
    const QByteArray line = QJsonDocument(notice).toJson(QJsonDocument::Compact) + '\n';
    return file.open(QIODevice::Append) && file.write(line) == line.size();
}
