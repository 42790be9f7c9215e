#pragma once

#include "model/entity/ChannelInfo.h"
#include "runtime/AbstractData.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QStringList>

// What the channel-creation popup asks the core for: the new channel and the usernames of
// its first members. The creation handler completes the embedded channel in place.
class ChannelCreateRequest final : public AbstractData
{
public:
    ChannelCreateRequest();

    ChannelInfo info() const { return m_info; }
    ChannelInfo *infoRef() { return &m_info; }
    void setInfo(const ChannelInfo &info) { m_info = info; }
    QStringList members() const { return m_members; }
    void setMembers(const QStringList &members) { m_members = members; }

    // One member of the creation procedure's member list, with the role "VISITOR".
    static QJsonObject memberJson(const QString &username);
    // memberJson of every username, in list order.
    QJsonArray membersJson() const;

    // Empties the channel's id and name only, which makes the request empty.
    void clear() override;
    // Empty while the channel has no id or no name.
    bool isEmpty() const override;

private:
    ChannelInfo m_info;
    QStringList m_members;
};

Q_DECLARE_METATYPE(ChannelCreateRequest)
