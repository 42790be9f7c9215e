#pragma once

#include "managers/ChatOwner.h"
#include "model/entity/ChannelInfo.h"

#include <QJsonObject>

class ChannelBulkMessageRemovedMessage;
class ChannelEditMessage;
class LVReply;
class LikePair;

// One channel the user follows or owns: its record and its message store, with the
// channel's own control records (edits, bulk removals, likes and view counts) applied
// only when they name this channel. Kept by the channel manager in its table, without
// Qt parent; core thread. Message operations need the store (`initChat`) first.
class Channel : public ChatOwner
{
    Q_OBJECT

public:
    Channel() = default;
    explicit Channel(const ChannelInfo &info);

    ChannelInfo info() const { return m_info; }
    void setInfo(const ChannelInfo &info) { m_info = info; }
    QString channelId() const { return m_info.channelID(); }
    bool fromJson(const QJsonObject &json) { return m_info.fromJson(json); }
    bool fromDBJson(const QJsonObject &json) { return m_info.fromDBJson(json); }
    // Fresh server data keeps the user's mute choice.
    void takeMuted(const Channel &other) { m_info.copyMuted(other.m_info); }

    void initChat(int mode);

    bool containsMessage(const QString &id);
    // Stores the post; on success `message` takes the stored local fields (likes, views,
    // state, condition), so the caller goes on with what is stored.
    bool addMessage(Message &message, bool *newest);
    bool processEditMessage(const ChannelEditMessage &edit);
    // Marks every listed post deleted and returns the list, when it names this channel.
    QStringList processBulkRemoved(const ChannelBulkMessageRemovedMessage &removed);
    void setLikesViews(const LVReply &reply);
    void setLike(const LikePair &like);

private:
    ChannelInfo m_info;
};
