#include "EchoPeer.h"

#include "DemoBot.h"

#include "files/UploadManager.h"
#include "model/control/SeenMessage.h"
#include "model/file/UploadCategory.h"
#include "model/message/FileMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "network/ServiceEndpoints.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"
#include "runtime/SettingsStore.h"
#include "testserver/LocalStackDemo.h"
#include "testserver/LocalStackFile.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiProcedure.h"
#include "webapi/KelvaniWebApi.h"
#include "webapi/ProcedureHandler.h"
#include "xmpp/ServerInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kUsageError = 2;
// How often the peer asks whether the chat server listens yet.
constexpr int kChatServerProbeMs = 10;
constexpr int kVoiceMs = 4000;
// How often the peer asks which groups it is in.
constexpr int kGroupsAskedMs = 2000;
// The longest an answer waits for the peer's clock to pass the time of what it answers.
constexpr qint64 kMostAnswerWaitMs = 3000;
const QString kHashMethod = QStringLiteral("SHA256");

struct MediaFile {
    const char *name;
    QStringList words;           // what asks for it, in either language
    QStringList ffmpegSource;    // lavfi source and encoder options
};

const MediaFile &mediaFile(int media)
{
    static const MediaFile files[] = {
        {"picture.png", {QStringLiteral("picture"), QStringLiteral("\u0639\u06a9\u0633")},
         {QStringLiteral("testsrc=size=640x480:rate=1"), QStringLiteral("-frames:v"), QStringLiteral("1")}},
        {"melody.wav", {QStringLiteral("file"), QStringLiteral("\u0641\u0627\u06cc\u0644")},
         {QStringLiteral("sine=frequency=523:duration=3"), QStringLiteral("-ar"), QStringLiteral("22050")}},
        {"voice.aac", {QStringLiteral("voice"), QStringLiteral("\u0635\u062f\u0627")},
         {QStringLiteral("sine=frequency=330:duration=4"), QStringLiteral("-ac"), QStringLiteral("1"),
          QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("adts")}},
    };
    return files[media];
}

// The trials' words, in either language, in the order of EchoPeer::Trial.
const QStringList &trialWords(int trial)
{
    static const QStringList words[] = {
        {QStringLiteral("slow"), QStringLiteral("\u06a9\u0646\u062f")},
        {QStringLiteral("long"), QStringLiteral("\u0637\u0648\u0644\u0627\u0646\u06cc")},
    };
    return words[trial];
}

// The long text's length: far past the most a message holds, under the chat server's stanza
// limit.
constexpr int kLongTextLength = 120000;

// Numbered lines of Persian and English words.
QString longText()
{
    QString text;
    for (int line = 1; text.size() < kLongTextLength; ++line)
        text += QStringLiteral("%1. \u0627\u06cc\u0646 \u06cc\u06a9 \u067e\u06cc\u0627\u0645 \u0628\u0644\u0646\u062f "
                               "\u0627\u0633\u062a, a long message line.\n").arg(line);
    return text.left(kLongTextLength);
}

void printLine(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

EchoPeer::EchoPeer(const QJsonObject &stack, const QString &folder, Mode mode, QObject *parent)
    : QObject(parent), m_mode(mode), m_stack(stack), m_folder(folder), m_mediaFolder(folder + QStringLiteral("/media")),
      m_answered(folder + QStringLiteral("/answered"))
{
}

EchoPeer::~EchoPeer() = default;

bool EchoPeer::start()
{
    const QJsonObject account = m_stack.value(LocalStackFile::kAccounts).toArray().at(1).toObject();
    QJsonObject record = account.value(LocalStackFile::kChatServer).toObject();
    // The stack file holds the passwords in the clear; only "salam/" encrypts them.
    record.insert(QStringLiteral("EncryptionMode"), QStringLiteral("plain"));
    ServerInfo info;
    if (!info.fromJson(record))
        return false;
    qputenv("KELVANI_CHAT_SERVER_CERT", QFile::encodeName(m_stack.value(LocalStackFile::kChatCertificate).toString()));
    if (!makeBots(record))
        return false;
    if (m_mode == Mode::BotsOnly) {
        whenChatServerListens(record, [this] {
            connectBots();
            printLine(LocalStackFile::kReadyLine);
        });
        return true;
    }
    m_me = account.value(LocalStackFile::kUsername).toString();
    for (const QJsonValue &each : m_stack.value(LocalStackFile::kAccounts).toArray())
        m_stackAccounts << each.toObject().value(LocalStackFile::kUsername).toString();
    Globals::setUserName(m_me);
    // Uploads and web-API requests are signed for the account, as its client signs them.
    Globals::setToken(account.value(LocalStackFile::kToken).toString());
    Globals::setHashMethod(kHashMethod);
    SettingsStore *settings = SettingsStore::instance();
    settings->setSetting(ApiKeys::Username, m_me);
    settings->setSetting(ApiKeys::Token, account.value(LocalStackFile::kToken).toString());
    settings->setSetting(ApiKeys::HashMethod, kHashMethod);
    settings->setSetting(ApiKeys::PhoneNo, account.value(LocalStackFile::kNumber).toString());
    m_api = std::make_unique<KelvaniWebApi>();
    connect(m_api->handler(), &ProcedureHandler::replyReport, this, [this](ApiProcedure::Type procedure, const QJsonObject &reply) {
        if (procedure == ApiProcedure::UserList)
            joinGroups(reply);
    });

    const QJsonObject demo = LocalStackDemo::data();
    m_xmpp.startLoading();
    connect(&m_xmpp.calibrator(), &DateTimeCalibrator::calibrationEnded, this, [this] {
        printLine(LocalStackFile::kReadyLine);
        askForGroups();
        m_groupsAsked.start();
    });
    m_groupsAsked.setInterval(kGroupsAskedMs);
    connect(&m_groupsAsked, &QTimer::timeout, this, &EchoPeer::askForGroups);
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_answerTimer, &QTimer::timeout, this, &EchoPeer::answerDue);
    connect(&m_xmpp, &XMPPManager::incommingMessage, this, &EchoPeer::received);
    m_rooms = QStringList{demo.value(QStringLiteral("group")).toObject().value(QStringLiteral("id")).toString()};
    m_xmpp.setXmppRooms(m_rooms);
    UploadManager *uploads = UploadManager::instance();
    connect(uploads, &UploadManager::uploadDone, this, &EchoPeer::uploaded);
    connect(uploads, &UploadManager::uploadFailed, this, [this](const QString &filePath) {
        printLine(QStringLiteral("upload failed ") + filePath);
        m_waiting.remove(filePath);
    });
    makeMedia();

    whenChatServerListens(record, [this, info] {
        // The bots first: a client names the process's chat domain as it connects, and the
        // peer's own account must have the last word.
        connectBots();
        if (!m_xmpp.connectionHandler().connectToServerUsingInfo(info))
            QCoreApplication::exit(kUsageError);
    });
    return true;
}

bool EchoPeer::makeBots(const QJsonObject &record)
{
    QHash<QString, QJsonObject> accounts;
    for (const QJsonValue &bot : m_stack.value(LocalStackFile::kBots).toArray())
        accounts.insert(bot.toObject().value(LocalStackFile::kUsername).toString(), bot.toObject());
    for (const QJsonValue &value : LocalStackDemo::data().value(QStringLiteral("bots")).toArray()) {
        const QJsonObject bot = value.toObject();
        const QJsonObject account = accounts.value(bot.value(QStringLiteral("id")).toString());
        QJsonObject botRecord = record;
        botRecord.insert(QStringLiteral("Username"), account.value(LocalStackFile::kUsername));
        botRecord.insert(QStringLiteral("Password"), account.value(LocalStackFile::kPassword));
        botRecord.insert(QStringLiteral("Hostname"), m_stack.value(LocalStackFile::kBotHost));
        ServerInfo botInfo;
        if (account.isEmpty() || !botInfo.fromJson(botRecord))
            return false;
        m_bots.push_back(std::make_unique<DemoBot>(bot, botInfo,
                                                   m_folder + QStringLiteral("/answered-") + bot.value(QStringLiteral("id")).toString()));
        connect(m_bots.back().get(), &DemoBot::answered, this, [](const QString &user, const QString &command) {
            printLine(QStringLiteral("bot answered %1 %2").arg(user, command));
        });
    }
    return true;
}

void EchoPeer::connectBots()
{
    for (const auto &bot : m_bots) {
        if (!bot->connectToServer())
            printLine(QStringLiteral("a demo bot did not connect"));
    }
}

// The stack starts this peer beside prosody: the first connection waits until prosody
// listens, as a refused one would be tried again only seconds later.
void EchoPeer::whenChatServerListens(const QJsonObject &record, std::function<void()> then)
{
    const QString address = record.value(QStringLiteral("ServerAddress")).toString();
    const quint16 port = quint16(record.value(QStringLiteral("PortNo")).toString().toUInt());
    m_probe.setInterval(kChatServerProbeMs);
    connect(&m_probe, &QTimer::timeout, this, [this, address, port, then] {
        QTcpSocket socket;
        socket.connectToHost(address, port);
        if (!socket.waitForConnected(kChatServerProbeMs * 20))
            return;
        m_probe.stop();
        then();
    });
    m_probe.start();
}

void EchoPeer::makeMedia()
{
    QDir().mkpath(m_mediaFolder);
    for (int media = int(Media::Picture); media <= int(Media::Voice); ++media) {
        const MediaFile &file = mediaFile(media);
        const QString path = m_mediaFolder + QLatin1Char('/') + QLatin1String(file.name);
        auto *ffmpeg = new QProcess(this);
        // Ended with the peer, which the stack ends by its process id.
        QStringList arguments{QStringLiteral("--pdeathsig"), QStringLiteral("KILL"), QStringLiteral("ffmpeg"),
                              QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                              QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i")};
        arguments << file.ffmpegSource << path;
        connect(ffmpeg, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
                [this, ffmpeg, media, path](int code, QProcess::ExitStatus status) {
                    if (status == QProcess::NormalExit && code == 0)
                        m_media.insert(media, path);
                    else
                        printLine(QStringLiteral("could not make ") + path);
                    ffmpeg->deleteLater();
                });
        ffmpeg->start(QStringLiteral("setpriv"), arguments);
    }
}

bool EchoPeer::asksFor(const QString &text, Media *media)
{
    const QString word = text.trimmed().toLower();
    for (int kind = int(Media::Picture); kind <= int(Media::Voice); ++kind) {
        if (mediaFile(kind).words.contains(word)) {
            *media = Media(kind);
            return true;
        }
    }
    return false;
}

void EchoPeer::askForGroups()
{
    m_api->handler()->start(ApiProcedure::UserList);
}

void EchoPeer::joinGroups(const QJsonObject &userList)
{
    QStringList rooms;
    for (const QJsonValue &group : userList.value(QStringLiteral("PrivateGroups")).toArray())
        rooms << group.toObject().value(QStringLiteral("GroupJID")).toString();
    for (const QString &room : qAsConst(rooms)) {
        if (!m_rooms.contains(room)) {
            m_xmpp.setXmppRoom(room);
            printLine(QStringLiteral("joined ") + room);
        }
    }
    for (const QString &room : qAsConst(m_rooms)) {
        if (!rooms.contains(room))
            m_xmpp.removeXmppRoom(room);
    }
    m_rooms = rooms;
}

bool EchoPeer::asksForTrial(const QString &text, Trial *trial)
{
    const QString word = text.trimmed().toLower();
    for (int kind = int(Trial::SlowFile); kind <= int(Trial::LongText); ++kind) {
        if (trialWords(kind).contains(word)) {
            *trial = Trial(kind);
            return true;
        }
    }
    return false;
}

void EchoPeer::send(Trial trial, const Message &asked)
{
    if (trial == Trial::LongText) {
        m_xmpp.sendMessage(Message(asked.majorType(), m_me, asked.from(), longText()));
        return;
    }
    FileMessage file;
    file.setFileType(MessageFileType::Other);
    file.setFileId(QStringLiteral("slow.zip"));
    file.setFileName(QStringLiteral("slow.zip"));
    file.setFileSize(FileMessage::maxFileSize() - 1);
    file.setFileUrl(ServiceEndpoints::webApiBaseUrl() + LocalStackFile::kSlowFilePath);
    Message message(asked.majorType(), m_me, asked.from(), QString());
    message.setMinorType(MessageMinorType::File);
    message.setFileInfo(file);
    m_xmpp.sendMessage(message);
}

void EchoPeer::received(const Message &message)
{
    // A group notice may mean the account is in another group, or in one less.
    if (message.minorType() >= MessageMinorType::GroupInvitation && message.minorType() <= MessageMinorType::GroupCreated) {
        askForGroups();
        return;
    }
    // A message the server hands again (after a restart) was answered already.
    if (m_answered.contains(message.messageId()))
        return;
    const bool oneToOne = message.majorType() == MessageMajorType::SimpleChat;
    // What the other account sends besides texts is told, for whoever waits for it.
    if ((message.minorType() == MessageMinorType::File || message.minorType() == MessageMinorType::Sticker)
        && message.userId() != m_me)
        printLine(LocalStackFile::kReceivedLine + message.messageId());
    if ((!oneToOne && message.majorType() != MessageMajorType::GroupChat)
        || message.minorType() != MessageMinorType::Text || message.userId() == m_me)
        return;
    // In a room only the stack's own accounts are answered: an echo of a third account's
    // text would stand in the group under this account's name.
    if (!oneToOne && !m_stackAccounts.contains(message.userId()))
        return;
    if (oneToOne) {
        // Read at once, then answered; a group's reading stays the peer's own.
        SeenMessage notice;
        notice.set(message.from(), message.messageId(), {message.messageId()});
        Message receipt;
        receipt.setContent(notice);
        m_xmpp.sendMessage(receipt);
    }
    if (!m_answered.add(message.messageId()))
        printLine(QStringLiteral("could not note the answer to ") + message.messageId());
    // The answer leaves once this clock has passed the question's time: a client stamps a
    // message as it writes it, and a chat orders its messages by those times, so that a
    // quick answer from a clock a little behind the sender's would stand above the
    // question. A sender far ahead is waited for only so long.
    const qint64 ahead = message.sendTimeInGmt() + 1 - ServerTime::currentMSecsSinceEpoch();
    m_toAnswer.push_back({message, QDeadlineTimer(std::clamp<qint64>(ahead, 0, kMostAnswerWaitMs))});
    answerDue();
}

void EchoPeer::answerDue()
{
    while (!m_toAnswer.empty() && m_toAnswer.front().due.hasExpired()) {
        const Message asked = m_toAnswer.front().asked;
        m_toAnswer.pop_front();
        answer(asked);
        printLine(LocalStackFile::kEchoedLine + asked.messageId());
    }
    if (!m_toAnswer.empty())
        m_answerTimer.start(int(m_toAnswer.front().due.remainingTime()));
}

void EchoPeer::answer(const Message &asked)
{
    Media media;
    Trial trial;
    if (asksFor(asked.messageBody(), &media))
        send(media, asked);
    else if (asksForTrial(asked.messageBody(), &trial))
        send(trial, asked);
    else
        echo(asked);
}

void EchoPeer::echo(const Message &message)
{
    m_xmpp.sendMessage(Message(message.majorType(), m_me, message.from(), message.messageBody()));
}

void EchoPeer::send(Media media, const Message &asked)
{
    const QString path = m_media.value(int(media));
    if (path.isEmpty()) {
        m_xmpp.sendMessage(Message(asked.majorType(), m_me, asked.from(), QStringLiteral("\u2026")));
        return;
    }
    const bool group = asked.majorType() == MessageMajorType::GroupChat;
    const UploadCategory::Type category = group ? UploadCategory::Group : UploadCategory::Private;
    UploadManager *uploads = UploadManager::instance();
    const UploadRequest request = media == Media::Voice
            ? uploads->uploadFileMessage(path, category, UploadSessionType::Static, QString(), MessageFileType::PushToTalk,
                                         kVoiceMs)
            : uploads->uploadFileMessage(path, category);
    if (request.isEmpty()) {
        printLine(QStringLiteral("upload refused ") + path);
        return;
    }
    Message message(asked.majorType(), m_me, asked.from(), QString());
    message.setMinorType(MessageMinorType::File);
    message.setFileInfo(request.fileMessage());
    m_waiting.insert(path, message);
}

void EchoPeer::uploaded(const QString &filePath, const QString &fileId, const QString &fileUrl,
                        const QString &thumbnailUrl)
{
    if (!m_waiting.contains(filePath))
        return;
    Message message = m_waiting.take(filePath);
    FileMessage file(message);
    file.setFileId(fileId);
    file.setFileUrl(fileUrl);
    if (!thumbnailUrl.isEmpty())
        file.setThumbnailUrl(thumbnailUrl);
    message.setFileInfo(file);
    message.setSendTimeToNow();
    m_xmpp.sendMessage(message);
    printLine(QStringLiteral("sent ") + QFileInfo(filePath).fileName());
}
