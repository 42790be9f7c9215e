/*
 * Reads and writes an order that names one stored message, with the conversation's id and type
 * packed into one address string. A single table pairs each type with its suffix; suffixOf
 * searches it for writing and typeOfSuffix for reading, so a row added there serves both
 * directions.
 */
#include "model/control/RemoveForwardTagMessage.h"

#include "model/JsonRead.h"
#include "model/control/ControlJson.h"
#include "model/conversation/ConversationType.h"
#include "model/message/BotAddress.h"
#include "model/message/Message.h"
#include "model/message/MessageMinorType.h"

#include <QVector>

namespace {

const QString CnvIdKey = QStringLiteral("CNV_ID");
const QString MsgIdKey = QStringLiteral("MSG_ID");
const QChar AddressSeparator = QLatin1Char('@');

struct Suffix {
    int type;
    QString word;
};

// The bot suffix is the deployment's bot domain, so the table is built per call.
QVector<Suffix> suffixes()
{
    return {
        {ConversationType::User, QStringLiteral("s")},
        {ConversationType::Group, QStringLiteral("g")},
        {ConversationType::Bot, BotAddress::botDomain()},
    };
}

QString suffixOf(int type)
{
    for (const Suffix &suffix : suffixes()) {
        if (suffix.type == type)
            return suffix.word;
    }
    return QString();
}

int typeOfSuffix(const QString &word)
{
    // The first matching row wins, so the words in the table must differ for a type to survive
    // writing and reading back.
    for (const Suffix &suffix : suffixes()) {
        if (suffix.word == word)
            return suffix.type;
    }
    return ConversationType::None;
}

} // namespace

RemoveForwardTagMessage::RemoveForwardTagMessage(const Message &message)
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::RmForwardTag);
}

void RemoveForwardTagMessage::clear()
{
    m_conversationId.clear();
    m_conversationType = ConversationType::None;
    m_messageId.clear();
}

bool RemoveForwardTagMessage::isEmpty() const
{
    // The type is not tested: "42@x" with a message id reads as type None and still counts as
    // filled, so a caller that needs the type has to check it.
    return m_conversationId.isEmpty() || m_messageId.isEmpty();
}

QJsonObject RemoveForwardTagMessage::toJson() const
{
    // The id must not contain "@" itself, because reading cuts at the first one.
    return QJsonObject{
        {CnvIdKey, m_conversationId + AddressSeparator + suffixOf(m_conversationType)},
        {MsgIdKey, m_messageId},
    };
}

bool RemoveForwardTagMessage::fromJson(const QJsonObject &json)
{
    setConversation(json);
    setMessageId(json);
    return !isEmpty();
}

void RemoveForwardTagMessage::setConversation(const QJsonObject &json)
{
    const QStringList parts = JsonRead::text(json, CnvIdKey).split(AddressSeparator);
    // "abc@g" gives the id "abc" and the type Group. A plain "abc" has one part, so the size test
    // keeps at(1) in range and the type becomes None. In "a@b@g" the suffix is "b" and the third
    // part is ignored.
    m_conversationId = parts.value(0);
    m_conversationType = parts.size() > 1 ? typeOfSuffix(parts.at(1)) : int(ConversationType::None);
}

void RemoveForwardTagMessage::setMessageId(const QJsonObject &json)
{
    m_messageId = JsonRead::text(json, MsgIdKey);
}
