#pragma once

#include "testserver/TestHttpServer.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The channel procedures of the web API as a small in-memory service on the test server:
// one channel "c1" with followers (five members u1 .. u5 unless set) paged by offset and
// count, and 45 posts (p1 at 1000 ms .. p45 at 45000 ms), free and taken ids, link rules
// for edits, role changes (kept: later pages show the new role) and post deletion. Every
// request must be signed ("AuthValue" present). Owned by the test; uses the server given.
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

    // The posts still stored, newest first.
    QStringList postIds() const;
    // (member, new role word) of every accepted role change.
    QList<QPair<QString, QString>> roleChanges() const { return m_roleChanges; }

    // Result codes of the service.
    static constexpr int IdTaken = 340;
    static constexpr int InvalidLink = 365;
    static constexpr int LinkInUse = 366;
    static constexpr int PageOutOfRange = 500;

private:
    ScriptedReply checkId(const QJsonObject &request) const;
    ScriptedReply members(const QJsonObject &request) const;
    ScriptedReply editChannel(const QJsonObject &request);
    ScriptedReply archive(const QJsonObject &request) const;
    ScriptedReply deletePosts(const QJsonObject &request);
    ScriptedReply changeRole(const QJsonObject &request);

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
};
