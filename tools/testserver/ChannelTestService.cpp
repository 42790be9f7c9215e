#include "testserver/ChannelTestService.h"

#include <QJsonArray>

#include <functional>

namespace {

const QString Channel = QStringLiteral("c1");
const QString MemberWord = QStringLiteral("MEMBER");
const int Success = 200;
const int DefaultFollowers = 5;

QJsonObject withCode(QJsonObject reply, int code)
{
    reply.insert(QStringLiteral("ResultCode"), code);
    reply.insert(QStringLiteral("ResultMessage"), code == Success ? QStringLiteral("OK") : QStringLiteral("Refused"));
    return reply;
}

ScriptedReply answer(int code, const QJsonObject &reply = {})
{
    return ScriptedReply::json(withCode(reply, code));
}

QString text(const QJsonObject &request, const char *key)
{
    return request.value(QLatin1String(key)).toString();
}

} // namespace

ChannelTestService::ChannelTestService(TestHttpServer *server)
    : m_server(server)
    , m_takenLinks{QStringLiteral("taken_link")}
{
    setFollowers(DefaultFollowers);
    for (int n = 45; n >= 1; --n)
        m_posts.append(Post{QStringLiteral("p%1").arg(n), qint64(n) * 1000});

    const QList<QPair<QByteArray, std::function<ScriptedReply(const QJsonObject &)>>> routes{
        {"/GAPI/channels/checkFreeChannelId/", [this](const QJsonObject &r) { return checkId(r); }},
        {"/GAPI/channels/getmembers/", [this](const QJsonObject &r) { return members(r); }},
        {"/GAPI/channels/changechanneldata/", [this](const QJsonObject &r) { return editChannel(r); }},
        {"/GAPI/channels/archive/JSON", [this](const QJsonObject &r) { return archive(r); }},
        {"/GAPI/channels/deleteChannelMessages/", [this](const QJsonObject &r) { return deletePosts(r); }},
        {"/GAPI/channels/changerole/", [this](const QJsonObject &r) { return changeRole(r); }},
    };
    for (const auto &route : routes)
        serve(route.first, route.second);
}

void ChannelTestService::serve(const QByteArray &path, std::function<ScriptedReply(const QJsonObject &)> handler)
{
    m_server->setRoute(path, [handler](const RecordedRequest &request) {
        const QJsonObject body = request.json();
        if (text(body, "AuthValue").isEmpty() || text(body, "Username").isEmpty())
            return answer(311);
        return handler(body);
    });
}

void ChannelTestService::setChannelRecord(const QJsonObject &record)
{
    // Installed only now: the services' other users keep the web-API service's answers.
    if (m_record.isEmpty()) {
        serve("/lookup/", [this](const QJsonObject &r) { return lookup(r); });
        serve("/GAPI/channels/getdata/", [this](const QJsonObject &r) { return channelData(r); });
        serve("/GAPI/channels/join/", [this](const QJsonObject &r) { return join(r); });
    }
    m_record = record;
}

QJsonObject ChannelTestService::channelRecord(const QString &id, const QString &name, const QString &role)
{
    return {{QStringLiteral("ChannelID"), id},
            {QStringLiteral("Name"), name},
            {QStringLiteral("Link"), id + QStringLiteral("_link")},
            {QStringLiteral("Description"), QStringLiteral("About ") + name},
            {QStringLiteral("AvatarURL"), QString()},
            {QStringLiteral("AvatarThumbnailURL"), QString()},
            {QStringLiteral("MembersCount"), QStringLiteral("12")},
            {QStringLiteral("CreationDate"), QStringLiteral("1700000000")},
            {QStringLiteral("ReplyAllowed"), QStringLiteral("0")},
            {QStringLiteral("OwnerUsername"), QStringLiteral("u_owner")},
            {QStringLiteral("CategoryId"), QStringLiteral("1")},
            {QStringLiteral("Followed"), QStringLiteral("1")},
            {QStringLiteral("MyRole"), role},
            {QStringLiteral("Admins"), QJsonArray()},
            {QStringLiteral("Flags"), QJsonArray()}};
}

ScriptedReply ChannelTestService::lookup(const QJsonObject &request) const
{
    const QString key = text(request, "Key");
    if (key != text(m_record, "ChannelID") && key != text(m_record, "Link"))
        return answer(Success);
    // The lookup form names the id "ID" and carries no role.
    QJsonObject found{{QStringLiteral("ID"), m_record.value(QStringLiteral("ChannelID"))}};
    for (const char *field : {"Link", "Name", "Description", "AvatarURL", "AvatarThumbnailURL", "MembersCount",
                              "CreationDate", "ReplyAllowed", "OwnerUsername", "CategoryId"})
        found.insert(QLatin1String(field), m_record.value(QLatin1String(field)));
    return answer(Success, {{QStringLiteral("Type"), QStringLiteral("CHANNEL_DATA")},
                            {QStringLiteral("Key"), key},
                            {QStringLiteral("MetaData"), found}});
}

ScriptedReply ChannelTestService::channelData(const QJsonObject &request) const
{
    if (text(request, "ChannelID") != text(m_record, "ChannelID"))
        return answer(NoSuchChannel);
    return answer(Success, m_record);
}

ScriptedReply ChannelTestService::join(const QJsonObject &request)
{
    const QString id = text(request, "ChannelID");
    if (id != text(m_record, "ChannelID"))
        return answer(NoSuchChannel);
    m_joins.append(id);
    m_record.insert(QStringLiteral("MyRole"), MemberWord);
    m_record.insert(QStringLiteral("Followed"), QStringLiteral("1"));
    return answer(Success);
}

QString ChannelTestService::channelId()
{
    return Channel;
}

void ChannelTestService::setFollowers(int count)
{
    m_members.clear();
    for (int n = 1; n <= count; ++n)
        m_members.append(Follower{QStringLiteral("u%1").arg(n), MemberWord});
}

QString ChannelTestService::followerRole(const QString &username) const
{
    for (const Follower &follower : m_members) {
        if (follower.username == username)
            return follower.role;
    }
    return QString();
}

QStringList ChannelTestService::postIds() const
{
    QStringList ids;
    for (const Post &post : m_posts)
        ids << post.id;
    return ids;
}

ScriptedReply ChannelTestService::checkId(const QJsonObject &request) const
{
    return answer(text(request, "ChannelID").startsWith(QLatin1String("taken")) ? IdTaken : Success);
}

ScriptedReply ChannelTestService::members(const QJsonObject &request) const
{
    const int offset = text(request, "Offset").toInt();
    const int count = text(request, "Count").toInt();
    if (text(request, "ChannelID") != Channel || offset > m_members.size())
        return answer(PageOutOfRange);
    QJsonArray page;
    for (const Follower &follower : m_members.mid(offset, count)) {
        page.append(QJsonObject{{QStringLiteral("Username"), follower.username},
                                {QStringLiteral("Nickname"), QStringLiteral("Follower ") + follower.username.mid(1)},
                                {QStringLiteral("Role"), follower.role}});
    }
    return answer(Success, {{QStringLiteral("Members"), page}});
}

ScriptedReply ChannelTestService::editChannel(const QJsonObject &request)
{
    const QString link = text(request, "Link");
    if (link.contains(QLatin1Char('!')))
        return answer(InvalidLink);
    if (m_takenLinks.contains(link))
        return answer(LinkInUse);
    return answer(Success);
}

// Newest first: the newest 20, the 20 before an anchor, or `Count` from an offset.
ScriptedReply ChannelTestService::archive(const QJsonObject &request) const
{
    int from = 0;
    int count = text(request, "Count").toInt();
    if (!text(request, "Offset").isEmpty()) {
        from = text(request, "Offset").toInt();
    } else if (!text(request, "MessageID").isEmpty()) {
        const QString anchor = text(request, "MessageID");
        from = m_posts.size();
        for (int i = 0; i < m_posts.size(); ++i) {
            if (m_posts.at(i).id == anchor)
                from = i + 1;
        }
    }
    QJsonArray page;
    for (const Post &post : m_posts.mid(from, count)) {
        page.append(QJsonObject{
                {QStringLiteral("MAJOR_TYPE"), QStringLiteral("CHANNEL_CHAT")},
                {QStringLiteral("MINOR_TYPE"), QStringLiteral("TEXT")},
                {QStringLiteral("CHANNEL_ID"), text(request, "ChannelID")},
                {QStringLiteral("MESSAGE_ID"), post.id},
                {QStringLiteral("MESSAGE_BODY"), QStringLiteral("post ") + post.id},
                {QStringLiteral("SEND_TIME_IN_GMT"), double(post.time)},
        });
    }
    return answer(Success, {{QStringLiteral("MessagesCount"), QString::number(page.size())}, {QStringLiteral("Messages"), page}});
}

ScriptedReply ChannelTestService::deletePosts(const QJsonObject &request)
{
    const QStringList ids = text(request, "MessagesID").split(QLatin1Char(','));
    for (int i = m_posts.size() - 1; i >= 0; --i) {
        if (ids.contains(m_posts.at(i).id))
            m_posts.removeAt(i);
    }
    return answer(Success);
}

ScriptedReply ChannelTestService::changeRole(const QJsonObject &request)
{
    const QString username = text(request, "MemberUsername");
    const QString role = text(request, "MemberNewRole");
    m_roleChanges.append(qMakePair(username, role));
    for (Follower &follower : m_members) {
        if (follower.username == username)
            follower.role = role;
    }
    return answer(Success);
}
