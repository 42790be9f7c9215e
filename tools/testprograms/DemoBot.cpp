#include "DemoBot.h"

#include "model/message/Message.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageKeys.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessageStanzaReader.h"
#include "xmpp/KelvaniXMPPMessage.h"
#include "xmpp/ServerInfo.h"

#include <QDateTime>
#include <QDomElement>
#include <QJsonArray>
#include <QJsonDocument>
#include <QXmppClientExtension.h>

#include <algorithm>
#include <functional>

namespace {

const QString kStartCommand = QStringLiteral("/start");
const QString kTimePlaceholder = QStringLiteral("%TIME%");
const QString kTextPlaceholder = QStringLiteral("%TEXT%");

// The messages users write to the bot, read before the user client's own reader, which
// takes bot messages only from the bot domain (a user's view, not a bot's).
class BotInbox : public QXmppClientExtension
{
public:
    explicit BotInbox(std::function<void(const Message &, const QString &)> deliver) : m_deliver(std::move(deliver)) {}

    bool handleStanza(const QDomElement &stanza) override
    {
        Message message;
        if (stanza.tagName() != QLatin1String("message") || stanza.attribute(QStringLiteral("type")) != QLatin1String("chat")
            || !MessageStanzaReader::read(stanza, false, &message) || message.majorType() != MessageMajorType::Bot)
            return false;
        m_deliver(message, stanza.attribute(QStringLiteral("from")));
        return true;
    }

private:
    std::function<void(const Message &, const QString &)> m_deliver;
};

} // namespace

DemoBot::DemoBot(const QJsonObject &bot, const ServerInfo &account, const QString &answeredFile, QObject *parent)
    : QObject(parent), m_bot(bot), m_id(bot.value(QStringLiteral("id")).toString()), m_answered(answeredFile)
{
    // The keyboard travels as the Base64 of its rows' compact JSON.
    m_keyboard = QJsonDocument(bot.value(QStringLiteral("keyboard")).toArray()).toJson(QJsonDocument::Compact).toBase64();
    m_client.setServerInfo(account);
    // The client owns its extensions.
    m_client.insertExtension(0, new BotInbox([this](const Message &message, const QString &from) { received(message, from); }));
}

bool DemoBot::connectToServer()
{
    return m_client.connectToChatServer();
}

QString DemoBot::answerTo(const QString &command, const QString &text) const
{
    const QJsonObject answers = m_bot.value(QStringLiteral("answers")).toObject();
    QString answer = answers.contains(command) ? answers.value(command).toString() : answers.value(QString()).toString();
    return answer.replace(kTimePlaceholder, QDateTime::currentDateTime().toString(QStringLiteral("HH:mm")))
            .replace(kTextPlaceholder, text);
}

void DemoBot::received(const Message &message, const QString &senderJid)
{
    if (message.majorType() != MessageMajorType::Bot || m_answered.contains(message.messageId()))
        return;
    const QString user = senderJid.section(QLatin1Char('/'), 0, 0);
    if (message.minorType() == MessageMinorType::Start) {
        answer(user, answerTo(kStartCommand, QString()), message.sendTimeInGmt());
        emit answered(user, kStartCommand);
    } else if (message.minorType() == MessageMinorType::Text) {
        // A key sends its command as the body; written text is its own command.
        const QString command = message.messageBody().trimmed();
        answer(user, answerTo(command, message.botText().isEmpty() ? command : message.botText()),
               message.sendTimeInGmt());
        emit answered(user, command);
    } else {
        return;
    }
    m_answered.add(message.messageId());
}

void DemoBot::answer(const QString &userAddress, const QString &text, qint64 askedTime)
{
    Message reply(MessageMajorType::Bot, m_id, userAddress.section(QLatin1Char('@'), 0, 0), text);
    // The bot writes its stanza itself, with its time: never before what it answers, as a
    // chat orders its messages by their times, whatever the two clocks say.
    reply.setSendTimeInGmt(std::max(reply.sendTimeInGmt(), askedTime + 1));
    reply.insertJsonValue(MessageKeys::kText, text);
    reply.insertJsonValue(MessageKeys::kKeyboardData, QString::fromLatin1(m_keyboard));
    reply.generateMessageId();
    KelvaniXMPPMessage stanza(reply, QString());
    stanza.setTo(userAddress);
    m_client.sendPacket(stanza);
}
