#pragma once

#include "testserver/TestHttpServer.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// The channel procedures of the web API as a small in-memory service on the test server:
// one channel "c1" with followers (five members u1 .. u5 unless set) paged by offset and
// count, and 45 posts (p1 at 1000 ms .. p45 at 45000 ms), free and taken ids, link rules
// for edits, role changes (kept: later pages show the new role) and post deletion; once a
// channel record is set, also "Lookup" of that channel's id or link ("CHANNEL_DATA"),
// "Channel Data" (also asked for a preview, to open its profile and after a join) with the
// record, and "Join Channel" of its id, which makes the user a follower (the record's role
// becomes "MEMBER"). The archive pages (a preview's too) give the same 45 posts whatever the
// channel. Every request must be signed ("AuthValue" present). Owned by the test; uses the
// server given.
class ChannelTestService
{
public:
    explicit ChannelTestService(TestHttpServer *server);

    // The channel's id.
    static QString channelId();
    // Replaces the followers by `count` members u1 .. u<count>, nicknamed "Follower <n>".
    void setFollowers(int count);
    // The stored role word of a follower; empty for somebody who does not follow.
    QString followerRole(const QString &username) const;

    // Serves the record (the "Channel Data" reply's keys: "ChannelID", "Name", "Link",
    // "Description", "MembersCount", "MyRole" ...) to lookups of its id or link and to
    // "Channel Data" of its id; other keys get an empty lookup, other ids an error.
    void setChannelRecord(const QJsonObject &record);
    // A channel record with every key "Channel Data" carries, the user in the given role.
    static QJsonObject channelRecord(const QString &id, const QString &name, const QString &role);

    // The channel ids of the accepted joins, in order.
    QStringList joins() const { return m_joins; }

    // The posts still stored, newest first.
    QStringList postIds() const;
    // (member, new role word) of every accepted role change.
    QList<QPair<QString, QString>> roleChanges() const { return m_roleChanges; }

    // Result codes of the service.
    static constexpr int IdTaken = 340;
    static constexpr int InvalidLink = 365;
    static constexpr int LinkInUse = 366;
    static constexpr int PageOutOfRange = 500;
    static constexpr int NoSuchChannel = 404;

private:
    ScriptedReply checkId(const QJsonObject &request) const;
    ScriptedReply members(const QJsonObject &request) const;
    ScriptedReply editChannel(const QJsonObject &request);
    ScriptedReply archive(const QJsonObject &request) const;
    ScriptedReply deletePosts(const QJsonObject &request);
    ScriptedReply changeRole(const QJsonObject &request);
    ScriptedReply lookup(const QJsonObject &request) const;
    ScriptedReply channelData(const QJsonObject &request) const;
    ScriptedReply join(const QJsonObject &request);
    void serve(const QByteArray &path, std::function<ScriptedReply(const QJsonObject &)> handler);

    TestHttpServer *m_server;
    QJsonObject m_record;

    struct Post
    {
        QString id;
        qint64 time;
    };
    QList<Post> m_posts; // newest first
    struct Follower
    {
        QString username;
        QString role;
    };
    QList<Follower> m_members;
    QList<QPair<QString, QString>> m_roleChanges;
    QStringList m_takenLinks;
    QStringList m_joins;
};
