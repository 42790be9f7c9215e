/*
 * Keeps channel records in memory by id and answers two HTTP routes from them, both installed by
 * the constructor. A test fills the table through setChannel, and each request reads it as it
 * stands at that moment. Both handlers check the request's signature before they look at its key.
 * The lookup handler then finds a record by id or link and returns a reduced copy, while the data
 * handler goes by id alone and returns the record whole.
 */
#include "testserver/ChannelsTestService.h"

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

#include <QJsonArray>

namespace {

const char kLookupPath[] = "/lookup/";
const char kChannelDataPath[] = "/GAPI/channels/getdata/";
const QString kKey = QStringLiteral("Key");
const QString kType = QStringLiteral("Type");
const QString kMetaData = QStringLiteral("MetaData");
const QString kChannelData = QStringLiteral("CHANNEL_DATA");
const QString kChannelID = QStringLiteral("ChannelID");
const QString kID = QStringLiteral("ID");
const QString kName = QStringLiteral("Name");
const QString kLink = QStringLiteral("Link");
const QString kDescription = QStringLiteral("Description");
const QString kAvatarURL = QStringLiteral("AvatarURL");
const QString kAvatarThumbnailURL = QStringLiteral("AvatarThumbnailURL");
const QString kMembersCount = QStringLiteral("MembersCount");
const QString kCreationDate = QStringLiteral("CreationDate");
const QString kReplyAllowed = QStringLiteral("ReplyAllowed");
const QString kOwnerUsername = QStringLiteral("OwnerUsername");
const QString kCategoryId = QStringLiteral("CategoryId");
const QString kMyRole = QStringLiteral("MyRole");
const QString kFollowed = QStringLiteral("Followed");
const QString kAdmins = QStringLiteral("Admins");
const QString kFlags = QStringLiteral("Flags");

} // namespace

// The routes hold this object's address, so it must neither move nor be destroyed while the server
// can still take requests. The same goes for service, which is kept as a bare pointer.
ChannelsTestService::ChannelsTestService(TestHttpServer *server, const WebApiTestService *service)
    : service(service)
{
    server->setRoute(kLookupPath, [this](const RecordedRequest &r) { return lookup(r); });
    server->setRoute(kChannelDataPath, [this](const RecordedRequest &r) { return channelData(r); });
}

void ChannelsTestService::setChannel(const QJsonObject &record)
{
    // The stored record is replaced whole, without merging, so fields missing from the new one are
    // gone.
    channels.insert(record.value(kChannelID).toString(), record);
}

QJsonObject ChannelsTestService::sampleChannel(const QString &id, const QString &name, const QString &role)
{
    // With id c1 and name News the link becomes c1_link and the description "About News". The
    // member count and creation date go in as text, not as JSON numbers.
    return {{kChannelID, id},
            {kName, name},
            {kLink, id + QStringLiteral("_link")},
            {kDescription, QStringLiteral("About ") + name},
            {kAvatarURL, QString()},
            {kAvatarThumbnailURL, QString()},
            {kMembersCount, QStringLiteral("12")},
            {kCreationDate, QStringLiteral("1700000000")},
            {kReplyAllowed, QStringLiteral("0")},
            {kOwnerUsername, QStringLiteral("u_owner")},
            {kCategoryId, QStringLiteral("1")},
            {kFollowed, QStringLiteral("1")},
            {kMyRole, role},
            {kAdmins, QJsonArray()},
            {kFlags, QJsonArray()}};
}

QJsonObject ChannelsTestService::channelOf(const QString &key) const
{
    // An id wins over a link, so a key that is one channel's id is not compared with the links of
    // others.
    if (channels.contains(key))
        return channels.value(key);
    for (const QJsonObject &record : channels) {
        if (record.value(kLink).toString() == key)
            return record;
    }
    return {};
}

ScriptedReply ChannelsTestService::lookup(const RecordedRequest &request) const
{
    const QJsonObject body = request.json();
    if (!service->signatureHolds(body))
        return ScriptedReply::json(WebApiTestService::withResult({}, kSignatureRefused));
    const QString key = body.value(kKey).toString();
    const QJsonObject record = channelOf(key);
    if (record.isEmpty())
        return ScriptedReply::json(WebApiTestService::withResult({}, 200));
    // The lookup form names the id "ID" and carries no role.
    QJsonObject found{{kID, record.value(kChannelID)}};
    // A field the stored record lacks stays out of the reply, because inserting an undefined value
    // into a QJsonObject adds no key.
    for (const QString &field : {kLink, kName, kDescription, kAvatarURL, kAvatarThumbnailURL, kMembersCount,
                                 kCreationDate, kReplyAllowed, kOwnerUsername, kCategoryId})
        found.insert(field, record.value(field));
    // The key goes back as it was asked: a lookup of c1_link answers with that key and has c1 as
    // the ID in the metadata.
    return ScriptedReply::json(WebApiTestService::withResult({{kType, kChannelData}, {kKey, key}, {kMetaData, found}}, 200));
}

ScriptedReply ChannelsTestService::channelData(const RecordedRequest &request) const
{
    const QJsonObject body = request.json();
    if (!service->signatureHolds(body))
        return ScriptedReply::json(WebApiTestService::withResult({}, kSignatureRefused));
    const QString id = body.value(kChannelID).toString();
    // Links are not resolved here, so c1_link is refused even when channel c1 is stored.
    if (!channels.contains(id))
        return ScriptedReply::json(WebApiTestService::withResult({}, kNoSuchChannel));
    return ScriptedReply::json(WebApiTestService::withResult(channels.value(id), 200));
}
