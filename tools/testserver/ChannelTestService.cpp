/*
 * Answers the channel requests of a test HTTP server out of memory, so a client can be driven
 * without a real backend. The constructor lists path and handler pairs and passes them to serve,
 * which finds the signer of the request body before the handler runs; the lookup, channel data and
 * join routes follow later through serveLookups. Handlers find their channel in m_held and change
 * it there, and many report through tellChanged once the change is made. An id that is not held
 * falls back, in some handlers, to the simple fixtures m_members, m_posts and m_record, which hold
 * no state per asker.
 */
#include "testserver/ChannelTestService.h"

#include "testserver/WebApiTestService.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

namespace {

// The id under which the fixture followers in m_members are paged; other ids must be held to have
// a member list.
const QString Channel = QStringLiteral("c1");
const QString MemberWord = QStringLiteral("MEMBER");
const QString OwnerWord = QStringLiteral("OWNER");
const QString AdminWord = QStringLiteral("ADMIN");
const QString NoRoleWord = QStringLiteral("NONE");
const QString FollowedKey = QStringLiteral("Followed");
const QString MyRoleKey = QStringLiteral("MyRole");
const QString ChannelIdKey = QStringLiteral("ChannelID");
const QString MembersCountKey = QStringLiteral("MembersCount");
const QString MessageIdKey = QStringLiteral("MESSAGE_ID");
const QString UserIdKey = QStringLiteral("USER_ID");
const QString SendTimeKey = QStringLiteral("SEND_TIME_IN_GMT");
const QString UsernameKey = QStringLiteral("Username");
const QString NicknameKey = QStringLiteral("Nickname");
// These four keys are the layout of the saved state: keptState writes them and restoreKeptState
// reads them, so renaming one makes state saved earlier unreadable.
const QString KeptChannelsKey = QStringLiteral("channels");
const QString KeptRecordKey = QStringLiteral("record");
const QString KeptFollowersKey = QStringLiteral("followers");
const QString KeptPostsKey = QStringLiteral("posts");
const int Success = 200;
// Given by serve before a handler is reached, so a handler can count on a nonempty signer.
const int kSignatureRefused = 311;
const int Incomplete = 400;
const int DefaultFollowers = 5;

// Works on its own copy of the reply, so a stored record passed in does not pick up the result
// keys. A "ResultCode" already in the reply is replaced.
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

// A missing key, or a value that is not a JSON string, reads as empty. Counts and offsets must
// therefore arrive as strings: "20" works, while the bare number 20 becomes an empty text and then
// 0.
QString text(const QJsonObject &request, const char *key)
{
    return request.value(QLatin1String(key)).toString();
}

// A list that travels as a JSON array or as the text of one.
QJsonArray arrayOf(const QJsonValue &value)
{
    // Text that does not parse as an array, like a missing value, gives an empty array, so callers
    // loop over nothing instead of failing.
    return value.isString() ? QJsonDocument::fromJson(value.toString().toUtf8()).array() : value.toArray();
}

// The time must be stored as a JSON number; a string would read as 0 and newPosts would then pass
// over the post. Millisecond times are small enough for a double to hold exactly.
qint64 timeOf(const QJsonObject &post)
{
    return qint64(post.value(SendTimeKey).toDouble());
}

// Newest first: the newest `count`, the `count` before an anchor, or `count` from an offset.
QJsonArray pageOf(const QList<QJsonObject> &posts, const QJsonObject &request)
{
    int from = 0;
    // A missing count becomes 0 and gives an empty page.
    const int count = text(request, "Count").toInt();
    // An offset wins over an anchor when the request has both.
    if (!text(request, "Offset").isEmpty()) {
        from = text(request, "Offset").toInt();
    } else if (!text(request, "MessageID").isEmpty()) {
        const QString anchor = text(request, "MessageID");
        // Starting at the end means an anchor that is not in the list yields an empty page, not
        // the newest posts. With p45 down to p1, the anchor p26 sits at index 19, so from becomes
        // 20 and a count of 20 gives p25 to p6.
        from = posts.size();
        for (int i = 0; i < posts.size(); ++i) {
            if (posts.at(i).value(MessageIdKey).toString() == anchor)
                from = i + 1;
        }
    }
    QJsonArray page;
    for (const QJsonObject &post : posts.mid(from, count))
        page.append(post);
    return page;
}

} // namespace

// Both pointers are kept as given and the routes capture `this`, so the server, the web-API
// service and this object must all be alive while requests can still come in.
ChannelTestService::ChannelTestService(TestHttpServer *server, const WebApiTestService *service)
    : m_server(server)
    , m_service(service)
    , m_takenLinks{QStringLiteral("taken_link")}
{
    setFollowers(DefaultFollowers);
    // Counting down puts p45 at index 0, the newest-first order that pageOf relies on.
    for (int n = 45; n >= 1; --n)
        m_posts.append(Post{QStringLiteral("p%1").arg(n), qint64(n) * 1000});

    // The handlers whose lambda drops the signer (checkId, members, archive, newPosts) answer
    // alike for whoever signed; the others need it for a right, a role or an author.
    const QList<QPair<QByteArray, Handler>> routes{
        {"/GAPI/channels/checkFreeChannelId/", [this](const QJsonObject &r, const QString &) { return checkId(r); }},
        {"/GAPI/channels/getmembers/", [this](const QJsonObject &r, const QString &) { return members(r); }},
        {"/GAPI/channels/changechanneldata/", [this](const QJsonObject &r, const QString &s) { return editChannel(r, s); }},
        {"/GAPI/channels/addmember/", [this](const QJsonObject &r, const QString &s) { return addMembers(r, s); }},
        {"/GAPI/channels/removemember/", [this](const QJsonObject &r, const QString &s) { return removeMember(r, s); }},
        {"/GAPI/channels/deleteChannel/", [this](const QJsonObject &r, const QString &s) { return deleteChannel(r, s); }},
        {"/GAPI/channels/editChannelMessage/", [this](const QJsonObject &r, const QString &s) { return editPost(r, s); }},
        {"/GAPI/channels/archive/JSON", [this](const QJsonObject &r, const QString &) { return archive(r); }},
        {"/GAPI/channels/deleteChannelMessages/", [this](const QJsonObject &r, const QString &s) { return deletePosts(r, s); }},
        {"/GAPI/channels/changerole/", [this](const QJsonObject &r, const QString &s) { return changeRole(r, s); }},
        {"/GAPI/channels/create/", [this](const QJsonObject &r, const QString &s) { return create(r, s); }},
        {"/GAPI/channels/leave/", [this](const QJsonObject &r, const QString &s) { return leave(r, s); }},
        {"/GAPI/channels/sendmessage/", [this](const QJsonObject &r, const QString &s) { return sendPost(r, s); }},
        {"/GAPI/channels/newMessages/JSON", [this](const QJsonObject &r, const QString &) { return newPosts(r); }},
    };
    for (const auto &route : routes)
        serve(route.first, route.second);
}

// Each request must be signed by an account of the web-API service, which is the asker:
// a "Username" the signature does not hold for is refused, whatever it names.
void ChannelTestService::serve(const QByteArray &path, const Handler &handler)
{
    // The handler is captured by value because the constructor's route list is gone by the time a
    // request arrives. The signer is worked out anew from each body, so one connection can carry
    // requests of several accounts.
    m_server->setRoute(path, [this, handler](const RecordedRequest &request) {
        const QJsonObject body = request.json();
        const QString signer = m_service->signerOf(body);
        if (signer.isEmpty())
            return answer(kSignatureRefused);
        return handler(body, signer);
    });
}

// Does nothing until setChanged has given a callback. Handlers call it after altering m_held, so a
// listener that asks followersOf or heldPostIds gets the new state; keep that order in new
// handlers.
void ChannelTestService::tellChanged(const QString &channelId, const QStringList &gone) const
{
    if (m_changed)
        m_changed(channelId, gone);
}

// An unknown channel and a user who does not follow both give an empty role, hence false. The
// words are compared exactly, so "admin" in lower case carries no rights.
bool ChannelTestService::mayAdminister(const QString &channelId, const QString &username) const
{
    const QString role = roleIn(channelId, username);
    return role == OwnerWord || role == AdminWord;
}

void ChannelTestService::serveLookups()
{
    // Installed only once there is a channel to find: the services' other users keep the
    // web-API service's answers.
    if (m_lookupsServed)
        return;
    // The flag makes later calls return early, so the three routes are set once however many
    // channels are added.
    m_lookupsServed = true;
    serve("/lookup/", [this](const QJsonObject &r, const QString &s) { return lookup(r, s); });
    serve("/GAPI/channels/getdata/", [this](const QJsonObject &r, const QString &s) { return channelData(r, s); });
    serve("/GAPI/channels/join/", [this](const QJsonObject &r, const QString &s) { return join(r, s); });
}

void ChannelTestService::setProfiles(const Profiles &profiles)
{
    m_profiles = profiles;
}

// This installs all three lookup routes, not just "/lookup/". From then on, channel data and join
// answer NoSuchChannel for an id that is neither held nor the one in m_record.
void ChannelTestService::setLookupFallback(const LookupFallback &fallback)
{
    serveLookups();
    m_lookupFallback = fallback;
}

// Keeps a single record apart from m_held: a second call replaces the first. Its role and followed
// keys are sent as they stand to whoever asks.
void ChannelTestService::setChannelRecord(const QJsonObject &record)
{
    serveLookups();
    m_record = record;
}

// The posts are stored in the order given, without sorting, so the caller must pass them newest
// first. Changed is not told here; create does that itself.
void ChannelTestService::addChannel(const QJsonObject &record, const QList<QPair<QString, QString>> &followers,
                                    const QList<QJsonObject> &posts)
{
    serveLookups();
    HeldChannel channel;
    channel.record = record;
    for (const auto &follower : followers)
        channel.followers.append(Follower{follower.first, follower.second});
    channel.posts = posts;
    // The map key comes from the record, so the two agree, which channelsOf needs when it goes
    // from a record back to roleIn. Adding an id that is already held replaces that channel with
    // its followers and posts.
    m_held.insert(text(record, "ChannelID"), channel);
}

// Fills a copy with the asker's keys and leaves the stored record free of them. An empty role
// stands for not following and turns into "NONE" and "0". The count comes from the follower list
// and overrides a stored one: a record saying "12" with three followers goes out as "3".
QJsonObject ChannelTestService::recordFor(const HeldChannel &channel, const QString &username) const
{
    QJsonObject record = channel.record;
    QString role;
    for (const Follower &follower : channel.followers) {
        if (follower.username == username)
            role = follower.role;
    }
    record.insert(MyRoleKey, role.isEmpty() ? NoRoleWord : role);
    record.insert(FollowedKey, role.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
    record.insert(MembersCountKey, QString::number(channel.followers.size()));
    return record;
}

QJsonObject ChannelTestService::heldRecord(const QString &idOrLink) const
{
    for (const HeldChannel &channel : m_held) {
        // Without the check for an empty argument, a channel that has no link would match an empty
        // one. Channels are walked in id order and the first match is returned.
        if (!idOrLink.isEmpty() && (text(channel.record, "ChannelID") == idOrLink || text(channel.record, "Link") == idOrLink)) {
            QJsonObject record = channel.record;
            record.insert(MembersCountKey, QString::number(channel.followers.size()));
            return record;
        }
    }
    return QJsonObject();
}

QJsonArray ChannelTestService::channelsOf(const QString &username) const
{
    QJsonArray list;
    for (const HeldChannel &channel : m_held) {
        if (!roleIn(text(channel.record, "ChannelID"), username).isEmpty())
            list.append(recordFor(channel, username));
    }
    return list;
}

QStringList ChannelTestService::followersOf(const QString &channelId) const
{
    QStringList names;
    // An unknown id gives a default, empty channel and so an empty list. The loop runs over a
    // member of the temporary that value() returns, which the language keeps alive until the loop
    // ends.
    for (const Follower &follower : m_held.value(channelId).followers)
        names << follower.username;
    return names;
}

// Looks in held channels; followerRole is the counterpart for the fixture followers in m_members.
QString ChannelTestService::roleIn(const QString &channelId, const QString &username) const
{
    for (const Follower &follower : m_held.value(channelId).followers) {
        if (follower.username == username)
            return follower.role;
    }
    return QString();
}

QStringList ChannelTestService::heldPostIds(const QString &channelId) const
{
    QStringList ids;
    for (const QJsonObject &post : m_held.value(channelId).posts)
        ids << post.value(MessageIdKey).toString();
    return ids;
}

// The channel under the id the user typed, owned by its creator, with the first members
// the request names; a taken id is refused.
ScriptedReply ChannelTestService::create(const QJsonObject &request, const QString &signer)
{
    const QString id = text(request, "ChannelID");
    if (id.isEmpty() || text(request, "Name").isEmpty())
        return answer(Incomplete);
    // Ids beginning with "taken" are refused even though no channel holds them, by the same prefix
    // that checkId uses.
    if (m_held.contains(id) || id.startsWith(QLatin1String("taken")))
        return answer(IdTaken);
    // Starts from the full set of default keys and then overwrites some. The two keys that depend
    // on the asker are dropped, since recordFor works them out for each reply.
    QJsonObject record = channelRecord(id, text(request, "Name"), QString());
    record.remove(MyRoleKey);
    record.remove(FollowedKey);
    // Inserting an undefined value removes the key in Qt, so a field the request leaves out
    // disappears from the record and does not keep its default, such as "About " and the name.
    for (const char *field : {"Description", "AvatarURL", "AvatarThumbnailURL", "ReplyAllowed"})
        record.insert(QLatin1String(field), request.value(QLatin1String(field)));
    // The request spells this key "CategoryID", the record "CategoryId".
    record.insert(QStringLiteral("CategoryId"), request.value(QStringLiteral("CategoryID")));
    record.insert(QStringLiteral("Link"), id);
    // Whoever signed it owns it, whatever the member list says.
    const QString &owner = signer;
    record.insert(QStringLiteral("OwnerUsername"), owner);
    record.insert(QStringLiteral("CreationDate"), QString::number(QDateTime::currentSecsSinceEpoch()));
    // The owner goes in first, and the loop skips that name, so a member entry for the owner can
    // neither add a second follower nor give another role.
    QList<QPair<QString, QString>> followers{qMakePair(owner, OwnerWord)};
    for (const QJsonValue &member : arrayOf(request.value(QStringLiteral("Members")))) {
        const QString name = member.toObject().value(QStringLiteral("Username")).toString();
        if (!name.isEmpty() && name != owner)
            followers.append({name, member.toObject().value(QStringLiteral("Role")).toString()});
    }
    // Stores the channel and, if it is the first one, also installs the lookup routes. The change
    // is told after this so that a listener already finds the channel.
    addChannel(record, followers);
    tellChanged(id);
    return answer(Success, {{ChannelIdKey, id}});
}

ScriptedReply ChannelTestService::leave(const QJsonObject &request, const QString &signer)
{
    const auto found = m_held.find(text(request, "ChannelID"));
    if (found == m_held.end())
        return answer(NoSuchChannel);
    QList<Follower> &followers = found->followers;
    // A signer who does not follow gets Success as well, but then no change is told. Leaving the
    // loop after the removal matters, because the later followers have moved down by one index.
    for (int i = 0; i < followers.size(); ++i) {
        if (followers.at(i).username == signer) {
            followers.removeAt(i);
            tellChanged(found.key(), {signer});
            break;
        }
    }
    return answer(Success);
}

// A post of the owner or an admin, kept newest first as the archive gives it.
ScriptedReply ChannelTestService::sendPost(const QJsonObject &request, const QString &signer)
{
    const auto found = m_held.find(text(request, "ChannelID"));
    if (found == m_held.end())
        return answer(NoSuchChannel);
    // A signer without rights gets the same code as for an unknown channel here, where the other
    // handlers use NotAllowed.
    if (!mayAdminister(found.key(), signer))
        return answer(NoSuchChannel);
    const QJsonValue params = request.value(QStringLiteral("MessageParams"));
    // The parameters come as an object or as the text of one. Text that cannot be read gives an
    // empty object, and the post then has just the keys set below.
    QJsonObject post = params.isString() ? QJsonDocument::fromJson(params.toString().toUtf8()).object() : params.toObject();
    // The keys set from here on come after the client's own and so replace them. "MINOR_TYPE" is
    // the exception: the client's value stays, and "TEXT" fills in when there is none.
    post.insert(QStringLiteral("MAJOR_TYPE"), QStringLiteral("CHANNEL_CHAT"));
    if (!post.contains(QStringLiteral("MINOR_TYPE")))
        post.insert(QStringLiteral("MINOR_TYPE"), QStringLiteral("TEXT"));
    post.insert(QStringLiteral("CHANNEL_ID"), found.key());
    // The writer is the poster who signed, whatever the post's own keys claim.
    post.insert(UserIdKey, signer);
    post.insert(MessageIdKey, text(request, "MessageID"));
    post.insert(QStringLiteral("MESSAGE_BODY"), text(request, "MessageBody"));
    post.insert(SendTimeKey, double(QDateTime::currentMSecsSinceEpoch()));
    // The post carries the current time, so putting it at the front keeps the list newest first.
    found->posts.prepend(post);
    tellChanged(found.key());
    // The service routes each post to the channel's followers as it takes it.
    if (m_posted) {
        // The loop walks the stored follower list itself, so the callback must not add or remove
        // followers of this channel.
        for (const Follower &follower : found->followers)
            m_posted(found.key(), follower.username, post);
    }
    return answer(Success);
}

// The posts of a held channel after the given time, newest first.
ScriptedReply ChannelTestService::newPosts(const QJsonObject &request) const
{
    // A missing time reads as 0. The comparison below is strict: with posts at 1000, 2000 and 3000
    // and a time of 2000, just the one at 3000 is returned, so a client can pass the time of its
    // last post without getting it again. An id that is not held gives Success with no messages.
    const qint64 after = text(request, "MessageTimestamp").toLongLong();
    QJsonArray posts;
    for (const QJsonObject &post : m_held.value(text(request, "ChannelID")).posts) {
        if (timeOf(post) > after)
            posts.append(post);
    }
    return answer(Success, {{QStringLiteral("MessagesCount"), QString::number(posts.size())},
                            {QStringLiteral("Messages"), posts}});
}

// Numbers and flags are strings here, as in the replies. The member count "12" is a filler: it
// goes out unchanged when the record is given to setChannelRecord, while recordFor and heldRecord
// put the real count in its place.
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

ScriptedReply ChannelTestService::lookup(const QJsonObject &request, const QString &signer) const
{
    const QString key = text(request, "Key");
    // The single record is tried first and wins over a held channel with the same id or link. Held
    // channels are searched when the key matches neither its id nor its link.
    QJsonObject record = m_record;
    if (key != text(m_record, "ChannelID") && key != text(m_record, "Link")) {
        record = QJsonObject();
        for (const HeldChannel &channel : m_held) {
            if (key == text(channel.record, "ChannelID") || key == text(channel.record, "Link"))
                record = recordFor(channel, signer);
        }
    }
    // A key that finds nothing is still a Success; without a fallback the reply then has no
    // "Type", "Key" or "MetaData".
    if (record.isEmpty())
        return answer(Success, m_lookupFallback ? m_lookupFallback(key) : QJsonObject());
    // The lookup form names the id "ID" and carries no role.
    QJsonObject found{{QStringLiteral("ID"), record.value(QStringLiteral("ChannelID"))}};
    for (const char *field : {"Link", "Name", "Description", "AvatarURL", "AvatarThumbnailURL", "MembersCount",
                              "CreationDate", "ReplyAllowed", "OwnerUsername", "CategoryId"})
        found.insert(QLatin1String(field), record.value(QLatin1String(field)));
    return answer(Success, {{QStringLiteral("Type"), QStringLiteral("CHANNEL_DATA")},
                            {QStringLiteral("Key"), key},
                            {QStringLiteral("MetaData"), found}});
}

ScriptedReply ChannelTestService::channelData(const QJsonObject &request, const QString &signer) const
{
    // Held channels come first here, the reverse of lookup, and are shown with the signer's role.
    // The single record is sent as stored, whoever signed.
    const auto held = m_held.constFind(text(request, "ChannelID"));
    if (held != m_held.constEnd())
        return answer(Success, recordFor(*held, signer));
    if (text(request, "ChannelID") != text(m_record, "ChannelID"))
        return answer(NoSuchChannel);
    return answer(Success, m_record);
}

ScriptedReply ChannelTestService::join(const QJsonObject &request, const QString &signer)
{
    const QString id = text(request, "ChannelID");
    const auto held = m_held.find(id);
    if (held != m_held.end()) {
        // The join is noted even when the signer already follows. In that case the role stays as
        // it is, so an owner who joins again remains the owner.
        m_joins.append(id);
        if (roleIn(id, signer).isEmpty())
            held->followers.append(Follower{signer, MemberWord});
        tellChanged(id);
        return answer(Success);
    }
    if (id != text(m_record, "ChannelID"))
        return answer(NoSuchChannel);
    m_joins.append(id);
    // The record has one role for all askers, so after this join every signer sees "MEMBER" in its
    // channel data.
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
    // Starting from an empty list lets a smaller count shrink it, and 0 leaves no followers. Roles
    // set earlier through changeRole are lost.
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

// An id such as "taken7" gives IdTaken, so a test can reach that answer without creating a channel
// first.
ScriptedReply ChannelTestService::checkId(const QJsonObject &request) const
{
    return answer(text(request, "ChannelID").startsWith(QLatin1String("taken")) ? IdTaken : Success);
}

ScriptedReply ChannelTestService::members(const QJsonObject &request) const
{
    const int offset = text(request, "Offset").toInt();
    const int count = text(request, "Count").toInt();
    const auto held = m_held.constFind(text(request, "ChannelID"));
    // Both choices are existing lists, so the reference binds to one of them without a copy.
    const QList<Follower> &followers = held != m_held.constEnd() ? held->followers : m_members;
    // An offset equal to the size is allowed and gives an empty last page: with five followers, 5
    // succeeds and 6 gives PageOutOfRange. An id that is neither held nor "c1" gets that same
    // code.
    if ((held == m_held.constEnd() && text(request, "ChannelID") != Channel) || offset > followers.size())
        return answer(PageOutOfRange);
    QJsonArray page;
    for (const Follower &follower : followers.mid(offset, count)) {
        // A user the directory knows shows as its profile says; another by a made-up name.
        const QJsonObject profile = m_profiles ? m_profiles(follower.username) : QJsonObject();
        // The made-up name drops the first character of the username, so "u3" becomes "Follower
        // 3".
        QJsonObject entry{{UsernameKey, follower.username},
                          {NicknameKey, profile.isEmpty() ? QStringLiteral("Follower ") + follower.username.mid(1)
                                                          : profile.value(NicknameKey).toString()},
                          {QStringLiteral("Role"), follower.role}};
        // These keys are copied when the profile has them, so an entry without one differs from an
        // entry with an empty one.
        for (const QString &key : {QStringLiteral("AvatarThumbnailURL"), QStringLiteral("Motto")}) {
            if (profile.contains(key))
                entry.insert(key, profile.value(key).toString());
        }
        page.append(entry);
    }
    return answer(Success, {{QStringLiteral("Members"), page}});
}

// A held channel's owner or admins change what it shows, the link within the link rules;
// for another channel only the link rules are checked.
ScriptedReply ChannelTestService::editChannel(const QJsonObject &request, const QString &signer)
{
    const QString link = text(request, "Link");
    // The link checks come before those for the channel and the signer's rights, so a bad link
    // gets its own code even from somebody who may not edit.
    if (link.contains(QLatin1Char('!')))
        return answer(InvalidLink);
    const auto held = m_held.find(text(request, "ChannelID"));
    bool linkTaken = m_takenLinks.contains(link);
    // The edited channel is left out, so sending its own link again is no conflict. An empty link
    // does not clash with other channels that have none. If the id is not held, all held channels
    // are compared.
    for (auto it = m_held.cbegin(); it != m_held.cend(); ++it)
        linkTaken = linkTaken || (it != held && text(it->record, "Link") == link && !link.isEmpty());
    if (linkTaken)
        return answer(LinkInUse);
    if (held == m_held.end())
        return answer(Success);
    if (!mayAdminister(held.key(), signer))
        return answer(NotAllowed);
    for (const char *field : {"Name", "Description", "AvatarURL", "AvatarThumbnailURL", "ReplyAllowed", "Link"}) {
        // The test for presence is needed because inserting a missing value would remove the key.
        // A request with just "Name" thus leaves the other fields alone, and the id and owner are
        // not among those that can change.
        if (request.contains(QLatin1String(field)))
            held->record.insert(QLatin1String(field), request.value(QLatin1String(field)));
    }
    return answer(Success);
}

// Members an owner or admin adds, each in the role the request gives; one already
// following keeps the role it has.
ScriptedReply ChannelTestService::addMembers(const QJsonObject &request, const QString &signer)
{
    const auto held = m_held.find(text(request, "ChannelID"));
    if (held == m_held.end())
        return answer(NoSuchChannel);
    if (!mayAdminister(held.key(), signer))
        return answer(NotAllowed);
    for (const QJsonValue &value : arrayOf(request.value(QStringLiteral("Members")))) {
        const QString name = value.toObject().value(UsernameKey).toString();
        const QString role = value.toObject().value(QStringLiteral("Role")).toString();
        // The role is looked up again for each entry, after earlier ones were added, so a name
        // listed twice in one request is added once, with its first role.
        if (!name.isEmpty() && roleIn(held.key(), name).isEmpty())
            held->followers.append(Follower{name, role.isEmpty() ? MemberWord : role});
    }
    tellChanged(held.key());
    return answer(Success);
}

// A follower an owner or admin takes out; the owner stays.
ScriptedReply ChannelTestService::removeMember(const QJsonObject &request, const QString &signer)
{
    const auto held = m_held.find(text(request, "ChannelID"));
    if (held == m_held.end())
        return answer(NoSuchChannel);
    const QString member = text(request, "MemberUsername");
    // The owner cannot be taken out, not even by the owner. A name that does not follow has an
    // empty role, passes this test and ends at NoSuchMember below.
    if (!mayAdminister(held.key(), signer) || roleIn(held.key(), member) == OwnerWord)
        return answer(NotAllowed);
    for (int i = 0; i < held->followers.size(); ++i) {
        if (held->followers.at(i).username == member) {
            held->followers.removeAt(i);
            tellChanged(held.key(), {member});
            return answer(Success);
        }
    }
    return answer(NoSuchMember);
}

// Only the owner deletes a channel; it is gone for every follower.
ScriptedReply ChannelTestService::deleteChannel(const QJsonObject &request, const QString &signer)
{
    const QString id = text(request, "ChannelID");
    if (!m_held.contains(id))
        return answer(NoSuchChannel);
    if (roleIn(id, signer) != OwnerWord)
        return answer(NotAllowed);
    // The names must be gathered before the channel is removed; afterwards the lookup would give
    // an empty channel and the listener would learn of nobody.
    QStringList gone;
    for (const Follower &follower : m_held.value(id).followers)
        gone << follower.username;
    m_held.remove(id);
    tellChanged(id, gone);
    return answer(Success);
}

// An owner or admin gives a post a new text, which its later pages carry.
ScriptedReply ChannelTestService::editPost(const QJsonObject &request, const QString &signer)
{
    const auto held = m_held.find(text(request, "ChannelID"));
    if (held == m_held.end())
        return answer(NoSuchChannel);
    if (!mayAdminister(held.key(), signer))
        return answer(NotAllowed);
    // The loop variable is a reference, so the stored post itself changes. Its id, time and place
    // in the list stay, and a missing "NewBody" leaves an empty text.
    for (QJsonObject &post : held->posts) {
        if (post.value(MessageIdKey).toString() != text(request, "MessageID"))
            continue;
        post.insert(QStringLiteral("MESSAGE_BODY"), text(request, "NewBody"));
        tellChanged(held.key());
        return answer(Success);
    }
    return answer(NoSuchPost);
}

// Newest first: the newest 20, the 20 before an anchor, or `Count` from an offset; a held
// channel's own posts, the 45 numbered ones for any other.
ScriptedReply ChannelTestService::archive(const QJsonObject &request) const
{
    const auto held = m_held.constFind(text(request, "ChannelID"));
    QList<QJsonObject> posts;
    if (held != m_held.constEnd()) {
        posts = held->posts;
    } else {
        // The fixture posts are turned into the same JSON form as held ones, so pageOf can cut
        // both. They carry whatever channel id was asked for.
        for (const Post &post : m_posts) {
            posts.append(QJsonObject{
                    {QStringLiteral("MAJOR_TYPE"), QStringLiteral("CHANNEL_CHAT")},
                    {QStringLiteral("MINOR_TYPE"), QStringLiteral("TEXT")},
                    {QStringLiteral("CHANNEL_ID"), text(request, "ChannelID")},
                    {MessageIdKey, post.id},
                    {QStringLiteral("MESSAGE_BODY"), QStringLiteral("post ") + post.id},
                    {SendTimeKey, double(post.time)},
            });
        }
    }
    const QJsonArray page = pageOf(posts, request);
    // "MessagesCount" is the number of posts on this page, not in the channel.
    return answer(Success, {{QStringLiteral("MessagesCount"), QString::number(page.size())}, {QStringLiteral("Messages"), page}});
}

ScriptedReply ChannelTestService::deletePosts(const QJsonObject &request, const QString &signer)
{
    // The ids are split at commas and not trimmed: "p3,p7" names two posts, while in "p3, p7" the
    // second keeps its space and matches nothing. Ids that match no post are passed over and the
    // reply is still Success.
    const QStringList ids = text(request, "MessagesID").split(QLatin1Char(','));
    const auto held = m_held.find(text(request, "ChannelID"));
    if (held != m_held.end()) {
        if (!mayAdminister(held.key(), signer))
            return answer(NotAllowed);
        // Going backwards keeps the indexes still to be visited valid after a removal.
        for (int i = held->posts.size() - 1; i >= 0; --i) {
            if (ids.contains(held->posts.at(i).value(MessageIdKey).toString()))
                held->posts.removeAt(i);
        }
        tellChanged(held.key());
        return answer(Success);
    }
    // The fixture posts are shared by all ids that are not held, so a deletion shows in the
    // archive of each of them and in postIds.
    for (int i = m_posts.size() - 1; i >= 0; --i) {
        if (ids.contains(m_posts.at(i).id))
            m_posts.removeAt(i);
    }
    return answer(Success);
}

ScriptedReply ChannelTestService::changeRole(const QJsonObject &request, const QString &signer)
{
    const QString username = text(request, "MemberUsername");
    const QString role = text(request, "MemberNewRole");
    const auto held = m_held.find(text(request, "ChannelID"));
    if (held != m_held.end() && !mayAdminister(held.key(), signer))
        return answer(NotAllowed);
    // Noted before the follower is looked for, so roleChanges also lists a change for a name that
    // follows nothing.
    m_roleChanges.append(qMakePair(username, role));
    // Either choice is the stored list and not a copy, so the new role lasts and later member
    // pages show it. The role word is taken as sent.
    for (Follower &follower : held != m_held.end() ? held->followers : m_members) {
        if (follower.username == username)
            follower.role = role;
    }
    return answer(Success);
}

// Covers the held channels alone: the single record, the fixture followers and posts, and the
// noted joins and role changes are not saved. Lists keep their order, so posts come back newest
// first.
QJsonObject ChannelTestService::keptState() const
{
    QJsonArray kept;
    for (const HeldChannel &channel : m_held) {
        QJsonArray followers;
        for (const Follower &follower : channel.followers)
            followers.append(QJsonObject{{UsernameKey, follower.username}, {QStringLiteral("Role"), follower.role}});
        QJsonArray posts;
        for (const QJsonObject &post : channel.posts)
            posts.append(post);
        kept.append(QJsonObject{{KeptRecordKey, channel.record}, {KeptFollowersKey, followers}, {KeptPostsKey, posts}});
    }
    return QJsonObject{{KeptChannelsKey, kept}};
}

bool ChannelTestService::restoreKeptState(const QJsonObject &state)
{
    // Tested before anything is cleared, so unreadable state leaves the held channels untouched.
    // An empty array is valid and leaves the service holding none.
    if (!state.value(KeptChannelsKey).isArray())
        return false;
    m_held.clear();
    for (const QJsonValue &value : state.value(KeptChannelsKey).toArray()) {
        const QJsonObject kept = value.toObject();
        HeldChannel channel;
        channel.record = kept.value(KeptRecordKey).toObject();
        for (const QJsonValue &follower : kept.value(KeptFollowersKey).toArray())
            channel.followers.append(Follower{text(follower.toObject(), "Username"), text(follower.toObject(), "Role")});
        for (const QJsonValue &post : kept.value(KeptPostsKey).toArray())
            channel.posts.append(post.toObject());
        // An entry without a channel id has no key to be stored under and is skipped; the result
        // is still true.
        if (!text(channel.record, "ChannelID").isEmpty())
            m_held.insert(text(channel.record, "ChannelID"), channel);
    }
    return true;
}
