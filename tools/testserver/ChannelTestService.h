#pragma once

#include "testserver/TestHttpServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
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
// channel, but for a held one.
// Besides, the channels it holds: "Create channel" keeps a channel under the id the user
// chose, with its first members, and names that id back; channels can be added with their
// followers and posts. A held channel is listed for each follower (`channelsOf`, what "User
// List" names), answers "Channel Data" and "Lookup" with the asker's role, pages its own
// posts and its followers (with their roles and profiles), takes joins, leaves and new posts
// (each written by its poster); only its owner and admins post, edit and remove posts, edit
// the channel (kept: later records show it), add and remove followers and change roles, and
// only the owner deletes it. Every request must be signed by an account of the web-API
// service, which is the asker, whatever "Username" names. Owned by the test; uses the server
// and the web-API service given.
class WebApiTestService;

class ChannelTestService
{
public:
    ChannelTestService(TestHttpServer *server, const WebApiTestService *service);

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
    // What "Lookup" answers for a key that names no channel of the service: the lookup's
    // "Type", "Key" and "MetaData" (another service's find), or an empty object.
    using LookupFallback = std::function<QJsonObject(const QString &key)>;
    void setLookupFallback(const LookupFallback &fallback);
    // The profile of a user ("Nickname", "AvatarThumbnailURL", "Motto"), which a held
    // channel's follower list names; empty for a user it does not know.
    using Profiles = std::function<QJsonObject(const QString &username)>;
    void setProfiles(const Profiles &profiles);
    // Told after a held channel's followers or posts changed (also when it was made or
    // deleted), with those who follow it no more.
    using Changed = std::function<void(const QString &channelId, const QStringList &gone)>;
    void setChanged(const Changed &changed) { m_changed = changed; }
    // Told of each post a held channel takes, once for every follower (the poster's own
    // account included, for its other devices), with the post as the archive keeps it.
    using Posted = std::function<void(const QString &channelId, const QString &follower, const QJsonObject &post)>;
    void setPosted(const Posted &posted) { m_posted = posted; }

    // The held channels (records, followers, posts) as JSON, and the service made to hold
    // the channels such JSON names (in place of those it held); false, holding nothing new,
    // for JSON it cannot read.
    QJsonObject keptState() const;
    bool restoreKeptState(const QJsonObject &state);

    // The channel ids of the accepted joins, in order.
    QStringList joins() const { return m_joins; }

    // A channel the service holds: its record (the "Channel Data" keys but the asker's
    // "MyRole" and "Followed"), its followers (username, role word) and its posts, each a
    // post as the archive sends it ("MESSAGE_ID", "SEND_TIME_IN_GMT" ...), newest first.
    void addChannel(const QJsonObject &record, const QList<QPair<QString, QString>> &followers,
                    const QList<QJsonObject> &posts = {});
    bool holds(const QString &channelId) const { return m_held.contains(channelId); }
    // The record of the held channel of that id or link (its follower count included, no
    // asker's role); empty for another.
    QJsonObject heldRecord(const QString &idOrLink) const;
    // The held channels `username` follows, as "User List" names them (with the user's
    // role), by id.
    QJsonArray channelsOf(const QString &username) const;
    // The followers of a held channel, in the order they came.
    QStringList followersOf(const QString &channelId) const;
    // The follower's role word in a held channel; empty for somebody who does not follow.
    QString roleIn(const QString &channelId, const QString &username) const;
    QStringList heldPostIds(const QString &channelId) const;
    // A held channel's posts as the archive sends them, newest first.
    QList<QJsonObject> heldPosts(const QString &channelId) const { return m_held.value(channelId).posts; }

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
    // A held channel's owner or admin may do it, the signer is neither.
    static constexpr int NotAllowed = 403;
    static constexpr int NoSuchMember = 405;
    static constexpr int NoSuchPost = 406;

private:
    // A route's work on a request body signed by `signer`.
    using Handler = std::function<ScriptedReply(const QJsonObject &request, const QString &signer)>;

    ScriptedReply checkId(const QJsonObject &request) const;
    ScriptedReply members(const QJsonObject &request) const;
    ScriptedReply editChannel(const QJsonObject &request, const QString &signer);
    ScriptedReply addMembers(const QJsonObject &request, const QString &signer);
    ScriptedReply removeMember(const QJsonObject &request, const QString &signer);
    ScriptedReply deleteChannel(const QJsonObject &request, const QString &signer);
    ScriptedReply editPost(const QJsonObject &request, const QString &signer);
    ScriptedReply archive(const QJsonObject &request) const;
    ScriptedReply deletePosts(const QJsonObject &request, const QString &signer);
    ScriptedReply changeRole(const QJsonObject &request, const QString &signer);
    ScriptedReply lookup(const QJsonObject &request, const QString &signer) const;
    ScriptedReply channelData(const QJsonObject &request, const QString &signer) const;
    ScriptedReply join(const QJsonObject &request, const QString &signer);
    ScriptedReply create(const QJsonObject &request, const QString &signer);
    ScriptedReply leave(const QJsonObject &request, const QString &signer);
    ScriptedReply sendPost(const QJsonObject &request, const QString &signer);
    ScriptedReply newPosts(const QJsonObject &request) const;
    void serve(const QByteArray &path, const Handler &handler);
    void serveLookups();
    // Whether the user owns or administers the held channel.
    bool mayAdminister(const QString &channelId, const QString &username) const;
    void tellChanged(const QString &channelId, const QStringList &gone = {}) const;

    TestHttpServer *m_server;
    const WebApiTestService *m_service;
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
    struct HeldChannel
    {
        QJsonObject record;
        QList<Follower> followers;
        QList<QJsonObject> posts; // newest first
    };
    // The asker's view of a held channel: the record with its role and whether it follows.
    QJsonObject recordFor(const HeldChannel &channel, const QString &username) const;
    QMap<QString, HeldChannel> m_held;
    LookupFallback m_lookupFallback;
    Profiles m_profiles;
    Changed m_changed;
    Posted m_posted;
    bool m_lookupsServed = false;
    QList<QPair<QString, QString>> m_roleChanges;
    QStringList m_takenLinks;
    QStringList m_joins;
};
