/*
 * Keeps the stack's settings in a JSON file and cuts the programs' printed lines into prefix and
 * value. The key names and line prefixes are defined once here, so the program that writes a key
 * or prints a line and the one that reads it use the same text. `write` replaces the whole file
 * with the object it is given, so a caller that changes one key has to pass the others along too.
 */
#include "testserver/LocalStackFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace LocalStackFile {

const QString kFileName = QStringLiteral("stack.json");
const QString kAccounts = QStringLiteral("accounts");
const QString kNumber = QStringLiteral("number");
const QString kUsername = QStringLiteral("username");
const QString kNickname = QStringLiteral("nickname");
const QString kPassword = QStringLiteral("password");
const QString kToken = QStringLiteral("token");
const QString kChatServer = QStringLiteral("chatServer");
const QString kChatCertificate = QStringLiteral("chatCertificate");
const QString kPkiFolder = QStringLiteral("pkiFolder");
const QString kWebPort = QStringLiteral("webPort");
const QString kStickerPort = QStringLiteral("stickerPort");
const QString kBotHost = QStringLiteral("botHost");
const QString kBots = QStringLiteral("bots");
const QString kBot = QStringLiteral("bot");
const QString kDemoDay = QStringLiteral("demoDay");
const QString kChatRecord = QStringLiteral("chatRecord");
const QString kServiceNotices = QStringLiteral("serviceNotices");
const QString kServerState = QStringLiteral("serverState");
const QString kServerFiles = QStringLiteral("serverFiles");
const QString kServerIdentity = QStringLiteral("localstack-server");
const QString kAuthorityIdentity = QStringLiteral("localstack-authority");

const QString kWebApiLine = QStringLiteral("web API at ");
const QString kStickerLine = QStringLiteral("sticker server at ");
const QString kPinnedLine = QStringLiteral("pinned certificate (DER): ");
const QString kAuthorityLine = QStringLiteral("authority (DER): ");
const QString kCodeLine = QStringLiteral("activation code for ");
const QString kSecondLine = QStringLiteral("second account: ");
const QString kEchoedLine = QStringLiteral("echoed ");
const QString kReceivedLine = QStringLiteral("received ");
const QString kSlowFilePath = QStringLiteral("demo/slow.zip");
const QString kReadyLine = QStringLiteral("ready");
const char kBotsOnlyArgument[] = "bots";

QJsonObject read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Text that does not parse gives a null document, and a top-level array has no object, so both
    // end as the same empty object as a file that cannot be opened.
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool write(const QString &path, const QJsonObject &stack)
{
    // The bytes go to a temporary file that takes the place of `path` only in `commit`; until then
    // the old stack file stays whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Passwords and tokens: for the owner's eyes only, before any byte is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(stack).toJson(QJsonDocument::Indented));
    // Fails too when an earlier write failed, which is why the result of `write` above is not
    // looked at.
    return file.commit();
}

// With the prefix "echoed ", the line "echoed 42" gives "42". A line equal to its prefix gives an
// empty value, and on a mismatch `value` keeps what it had.
bool lineValue(const QString &line, const QString &prefix, QString *value)
{
    if (!line.startsWith(prefix))
        return false;
    *value = line.mid(prefix.size());
    return true;
}

} // namespace LocalStackFile
