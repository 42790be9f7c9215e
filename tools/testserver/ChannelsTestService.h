#pragma once

#include "testserver/TestHttpTypes.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

class TestHttpServer;
class WebApiTestService;

// Public channels as the test server plays them: "Lookup" of a channel's id or link answers
// the channel's lookup record ("CHANNEL_DATA"), and "Channel Data" (also asked as "Channel
// Data for preview" and "Channel Open Profile") answers its whole record with the signed-in
// user's role in it. Keys that name no channel get an empty successful lookup, unknown ids
// an error code. Requests must be signed for the web-API service's user. Installs its
// routes on the server given; owned by the test.
class ChannelsTestService
{
public:
    ChannelsTestService(TestHttpServer *server, const WebApiTestService *service);

    // Serves a channel in the wire form of the channel data reply ("ChannelID", "Name",
    // "Link", "Description", "MembersCount", "MyRole", ...); a later one of the same id
    // replaces it.
    void setChannel(const QJsonObject &record);
    // A member's record as "Channel Data" answers it: the keys given, the rest filled.
    static QJsonObject sampleChannel(const QString &id, const QString &name, const QString &role);

    static constexpr int kSignatureRefused = 311;
    static constexpr int kNoSuchChannel = 404;

private:
    ScriptedReply lookup(const RecordedRequest &request) const;
    ScriptedReply channelData(const RecordedRequest &request) const;
    // The stored channel whose id or link is key; empty when none is.
    QJsonObject channelOf(const QString &key) const;

    const WebApiTestService *service;
    QHash<QString, QJsonObject> channels;
};
