#pragma once

#include "runtime/AbstractDBJsonable.h"

#include <QMetaType>
#include <QString>

// What a chat server serves.
enum class ServerApplication : int { NotSet = 0, Chat = 1, Voip = 2 };
// Transport and stream security: TLS negotiated in the stream ("tls") or from the first
// byte ("tls2"); "tcp" and "udp" are never used for chat.
enum class ServerProtocol : int { NotSet = 0, Tls = 1, Tls2 = 2, Tcp = 3, Udp = 4 };
// Whether a server's password arrives plain or encrypted with the greeting's key.
enum class EncryptionMode : int { NotSet = 0, Plain = 1, Encrypted = 2 };
// The group-chat protocol; under `Proto2` the client joins no room lists.
enum class GroupProtocol : int { NotSet = 0, Proto1 = 1, Proto2 = 2 };

// One server of the web API's greeting ("Salam") reply: everything the messaging client
// needs to open its stream. The messaging manager keeps the chosen one as
// "chatServerConfig"; the stored form is the wire form, with the password decrypted. A
// plain value, copied into every component that needs it.
class ServerInfo : public AbstractDBJsonable
{
public:
    ServerInfo() = default;

    void clear() override;
    // Incomplete: no application, address, port, domain, group host, user, password or
    // encryption mode, or an encrypted password without its initialisation vector.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    // Overwrites every field; true when the record is complete afterwards.
    bool fromJson(const QJsonObject &json) override;
    QJsonObject toDBJson() const override { return toJson(); }
    bool fromDBJson(const QJsonObject &json) override { return fromJson(json); }

    // Only a chat server over "tls" or "tls2" carries the chat connection.
    bool isUsableForChat() const;

    ServerApplication application() const { return m_application; }
    void setApplication(ServerApplication value) { m_application = value; }
    QString serverAddress() const { return m_serverAddress; }
    void setServerAddress(const QString &value) { m_serverAddress = value; }
    int portNo() const { return m_portNo; }
    void setPortNo(int value) { m_portNo = value; }
    ServerProtocol protocol() const { return m_protocol; }
    void setProtocol(ServerProtocol value) { m_protocol = value; }
    QString hostname() const { return m_hostname; }
    void setHostname(const QString &value) { m_hostname = value; }
    QString groupHostname() const { return m_groupHostname; }
    void setGroupHostname(const QString &value) { m_groupHostname = value; }
    QString username() const { return m_username; }
    void setUsername(const QString &value) { m_username = value; }
    QString password() const { return m_password; }
    void setPassword(const QString &value) { m_password = value; }
    EncryptionMode encryptionMode() const { return m_encryptionMode; }
    void setEncryptionMode(EncryptionMode value) { m_encryptionMode = value; }
    QString iv() const { return m_iv; }
    void setIv(const QString &value) { m_iv = value; }
    GroupProtocol groupProtocol() const { return m_groupProtocol; }
    void setGroupProtocol(GroupProtocol value) { m_groupProtocol = value; }

    // Word and value of each enumeration: words compare exactly; a word not in the table
    // gives 0 and a value without a word the empty text.
    static QString applicationToString(ServerApplication value);
    static ServerApplication stringToApplication(const QString &word);
    static QString protocolToString(ServerProtocol value);
    static ServerProtocol stringToProtocol(const QString &word);
    static QString encryptionModeToString(EncryptionMode value);
    static EncryptionMode stringToEncryptionMode(const QString &word);
    static QString groupProtocolToString(GroupProtocol value);
    static GroupProtocol stringToGroupProtocol(const QString &word);

private:
    ServerApplication m_application = ServerApplication::NotSet;
    QString m_serverAddress;
    int m_portNo = 0;
    ServerProtocol m_protocol = ServerProtocol::NotSet;
    QString m_hostname;
    QString m_groupHostname;
    QString m_username;
    QString m_password;
    EncryptionMode m_encryptionMode = EncryptionMode::NotSet;
    QString m_iv;
    GroupProtocol m_groupProtocol = GroupProtocol::NotSet;
};

Q_DECLARE_METATYPE(ServerInfo)
