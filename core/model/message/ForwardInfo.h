#pragma once

#include "model/message/MessageForwardInfo.h"

#include <QJsonObject>
#include <QMetaType>

class BotData;
class ChannelInfo;
class Contact;

// The answer to a forward-origin request: a forwarded message's origin together with the
// origin's record (a contact, channel or bot), so the bubble can show whom it came from.
class ForwardInfo
{
public:
    ForwardInfo() = default;

    QString getChatId() const { return m_forwardInfo.chatId(); }
    QString getMessageId() const { return m_forwardInfo.messageId(); }
    QString getForwardUserId() const { return m_forwardInfo.forwardUserId(); }
    QString getForwardMessageId() const { return m_forwardInfo.forwardMessageId(); }
    int getForwardGroupType() const { return m_forwardInfo.forwardGroupType(); }
    MessageForwardInfo forwardInfo() const { return m_forwardInfo; }
    void setForwardInfo(const MessageForwardInfo &info) { m_forwardInfo = info; }

    QJsonObject getDetail() const { return m_detail; }
    void setDetail(const QJsonObject &detail) { m_detail = detail; }

    // Each setter keeps the record only when the origin is of its kind; otherwise the
    // detail becomes empty.
    void setContactDetail(const Contact &contact);
    void setChannelDetail(const ChannelInfo &channel);
    void setBotDetail(const BotData &bot);
    // Each getter reads the detail only when the origin is of its kind.
    Contact getContact() const;
    ChannelInfo getChannelInfo() const;
    BotData getBotData() const;

    // The channel's or bot's name, the contact's display name, or empty for other kinds.
    QString getOriginName() const;

private:
    MessageForwardInfo m_forwardInfo;
    QJsonObject m_detail;
};

Q_DECLARE_METATYPE(ForwardInfo)
