/*
 * Holds the connection data of one server and carries it to and from JSON. The enumerations travel
 * as words, turned by position in the word lists, and an unknown word becomes the value 0.
 * `fromJson` fills the fields first and then lets `isEmpty` judge whether the result is complete;
 * whether it suits chat is a separate question.
 */
#include "xmpp/ServerInfo.h"

#include <QJsonArray>

namespace {

const QString kApplication = QStringLiteral("Application");
const QString kServerAddress = QStringLiteral("ServerAddress");
const QString kPortNo = QStringLiteral("PortNo");
const QString kProtocol = QStringLiteral("Protocol");
const QString kHostname = QStringLiteral("Hostname");
const QString kGroupHostname = QStringLiteral("GroupHostname");
const QString kUsername = QStringLiteral("Username");
const QString kPassword = QStringLiteral("Password");
const QString kEncryptionMode = QStringLiteral("EncryptionMode");
const QString kIv = QStringLiteral("Iv");
const QString kGProto = QStringLiteral("GProto");

// The words of values 1, 2, ... of each enumeration.
const QStringList kApplicationWords{QStringLiteral("chat"), QStringLiteral("voip")};
// The order is part of the format: moving or inserting a word changes which value it stands for.
const QStringList kProtocolWords{QStringLiteral("tls"), QStringLiteral("tls2"), QStringLiteral("tcp"),
                                 QStringLiteral("udp")};
const QStringList kEncryptionWords{QStringLiteral("plain"), QStringLiteral("encrypted")};
const QStringList kGroupProtocolWords{QStringLiteral("proto1"), QStringLiteral("proto2")};

// Value 2 of the protocols gives index 1, "tls2". Value 0 gives index -1 and so an empty word, as
// does a value past the end of the list.
template <typename Enum>
QString wordOf(Enum value, const QStringList &words)
{
    const int index = static_cast<int>(value) - 1;
    return index >= 0 && index < words.size() ? words.at(index) : QString();
}

// The inverse of `wordOf`: "tls2" is found at 1 and gives 2. A word not in the list is found at -1
// and gives 0, so no separate error case is needed.
template <typename Enum>
Enum valueOf(const QString &word, const QStringList &words)
{
    // Case-sensitive: "Plain" is no word.
    return static_cast<Enum>(words.indexOf(word) + 1);
}

// A value that is not a JSON string reads as empty.
QString text(const QJsonObject &json, const QString &key)
{
    return json.value(key).toString();
}

} // namespace

void ServerInfo::clear()
{
    *this = ServerInfo();
}

// True as soon as one needed field is missing, not only when all are. The protocol and the group
// protocol are not looked at, and the IV is needed only with encryption: a plain entry with an
// empty `m_iv` is complete.
bool ServerInfo::isEmpty() const
{
    return m_application == ServerApplication::NotSet || m_serverAddress.isEmpty() || m_portNo == 0
        || m_hostname.isEmpty() || m_groupHostname.isEmpty() || m_username.isEmpty() || m_password.isEmpty()
        || m_encryptionMode == EncryptionMode::NotSet
        || (m_encryptionMode == EncryptionMode::Encrypted && m_iv.isEmpty());
}

// Does not check the address or the login, so a complete entry needs `isEmpty` to be false as
// well.
bool ServerInfo::isUsableForChat() const
{
    return m_application == ServerApplication::Chat
        && (m_protocol == ServerProtocol::Tls || m_protocol == ServerProtocol::Tls2);
}

QJsonObject ServerInfo::toJson() const
{
    QJsonObject json;
    json.insert(kApplication, applicationToString(m_application));
    json.insert(kServerAddress, m_serverAddress);
    // The port travels as text.
    json.insert(kPortNo, QString::number(m_portNo));
    // Written as an array of one word because `fromJson` expects an array. An unset protocol
    // becomes one empty word, which reads back as 0.
    json.insert(kProtocol, QJsonArray{protocolToString(m_protocol)});
    json.insert(kHostname, m_hostname);
    json.insert(kGroupHostname, m_groupHostname);
    json.insert(kUsername, m_username);
    json.insert(kPassword, m_password);
    json.insert(kEncryptionMode, encryptionModeToString(m_encryptionMode));
    json.insert(kIv, m_iv);
    json.insert(kGProto, groupProtocolToString(m_groupProtocol));
    return json;
}

// Overwrites the fields even when it returns false: a missing key leaves its field empty or 0 and
// no earlier value survives.
bool ServerInfo::fromJson(const QJsonObject &json)
{
    m_application = stringToApplication(text(json, kApplication));
    m_serverAddress = text(json, kServerAddress);
    // A JSON number or text that is no decimal integer reads as 0.
    m_portNo = text(json, kPortNo).toInt();
    // Only the first protocol counts: ["tls2", "tcp"] reads as "tls2". A value that is not an
    // array reads as an empty one and leaves the protocol unset.
    const QJsonArray protocols = json.value(kProtocol).toArray();
    m_protocol = protocols.isEmpty() ? ServerProtocol::NotSet : stringToProtocol(protocols.first().toString());
    m_hostname = text(json, kHostname);
    m_groupHostname = text(json, kGroupHostname);
    m_username = text(json, kUsername);
    m_password = text(json, kPassword);
    m_encryptionMode = stringToEncryptionMode(text(json, kEncryptionMode));
    m_iv = text(json, kIv);
    m_groupProtocol = stringToGroupProtocol(text(json, kGProto));
    return !isEmpty();
}

QString ServerInfo::applicationToString(ServerApplication value) { return wordOf(value, kApplicationWords); }
ServerApplication ServerInfo::stringToApplication(const QString &word)
{
    return valueOf<ServerApplication>(word, kApplicationWords);
}
QString ServerInfo::protocolToString(ServerProtocol value) { return wordOf(value, kProtocolWords); }
ServerProtocol ServerInfo::stringToProtocol(const QString &word)
{
    return valueOf<ServerProtocol>(word, kProtocolWords);
}
QString ServerInfo::encryptionModeToString(EncryptionMode value) { return wordOf(value, kEncryptionWords); }
EncryptionMode ServerInfo::stringToEncryptionMode(const QString &word)
{
    return valueOf<EncryptionMode>(word, kEncryptionWords);
}
QString ServerInfo::groupProtocolToString(GroupProtocol value) { return wordOf(value, kGroupProtocolWords); }
GroupProtocol ServerInfo::stringToGroupProtocol(const QString &word)
{
    return valueOf<GroupProtocol>(word, kGroupProtocolWords);
}
