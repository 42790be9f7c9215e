#pragma once

#include <QJsonObject>
#include <QString>

// What the local service stack's programs share: the stack file (the demo accounts with
// their passwords and tokens, the chat server's record for each, the demo bot's account,
// the certificate folder, the demo's first day),
// kept owner-only in the stack folder, and the lines the test server and the answering
// peer print for the launcher to read.
namespace LocalStackFile {

extern const QString kFileName;
extern const QString kAccounts;
extern const QString kNumber;
extern const QString kUsername;
extern const QString kNickname;
extern const QString kPassword;
extern const QString kToken;
extern const QString kChatServer;
extern const QString kChatCertificate;
extern const QString kPkiFolder;
extern const QString kWebPort;
extern const QString kStickerPort;
// The bots' host on the chat server, and the demo bots' accounts there, each ("username",
// "password"). `kBot` is the one account an earlier stack kept, for the first demo bot.
extern const QString kBotHost;
extern const QString kBots;
extern const QString kBot;
// The stack's first day ("yyyy-MM-dd", local): the demo history is dated in the days before
// it, kept so that a kept stack keeps its times.
extern const QString kDemoDay;
// The chat server's record of the messages it routed, which the test server answers the
// chat archives from.
extern const QString kChatRecord;
// The file the stack's chat server sends the service's notices from.
extern const QString kServiceNotices;
// What the test server keeps between its runs: its state file and the folder of the files
// uploaded to it.
extern const QString kServerState;
extern const QString kServerFiles;
// The path on the web server of a file it drips a byte every few seconds of the 2 GiB it
// declares: a download that stalls, which the answering peer names on request.
extern const QString kSlowFilePath;
// The web server's identity in the kept certificate folder.
extern const QString kServerIdentity;
extern const QString kAuthorityIdentity;

// Printed lines: a prefix and what follows it.
extern const QString kWebApiLine;      // "web API at " URL
extern const QString kStickerLine;     // "sticker server at " URL
extern const QString kPinnedLine;      // "pinned certificate (DER): " path
extern const QString kAuthorityLine;   // "authority (DER): " path
extern const QString kCodeLine;        // "activation code for " number ": " code
extern const QString kSecondLine;      // "second account: " number
extern const QString kEchoedLine;      // "echoed " message id
extern const QString kReceivedLine;    // "received " message id, of a file or sticker that reached the peer
extern const QString kReadyLine;       // the whole line once the program serves
// The peer's last argument where a second client plays its account: the demo bots run alone.
extern const char kBotsOnlyArgument[];

// The stack file's object; empty when missing or not JSON.
QJsonObject read(const QString &path);
// Writes it owner-only, replacing the old one in one step.
bool write(const QString &path, const QJsonObject &stack);
// Whether `line` starts with `prefix`; `value` gets the rest.
bool lineValue(const QString &line, const QString &prefix, QString *value);

} // namespace LocalStackFile
