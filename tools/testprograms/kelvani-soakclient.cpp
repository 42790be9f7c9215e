// Usage: kelvani-soakclient <peer>
//
// One account's client for the send-queue soak test: the program's own core (the web API,
// the central manager with its chat store and stored send queue) on the data folder its
// environment names, killed and started again on it by the test. The first start signs in
// with the session in KELVANI_SOAK_USERNAME and KELVANI_SOAK_TOKEN; later starts find it
// stored. Lines read from the input:
//   send <n>   writes the text "soak text <n>" to <peer>, as the chat view does
//   dump       lists the chat with <peer> as stored
// Lines printed:
//   loaded                      the managers have loaded (texts can be written, offline too)
//   ready <offset>              the chat clock is measured on a connection (again after each):
//                               the server-time offset in force, in milliseconds
//   queued <n>                  text n is stored in the chat and queued
//   wire <n> <id>               a text n from <peer> reached the messaging layer
//   stored <n> <id> <state> <in|out> <time>
//                               for "dump": each message of the chat, oldest first, with its
//                               stored send time
//   dumped <waiting> <current>  the end of a dump: messages waiting in the queue, the
//                               current message's id ("-" for none)
// Each text that arrives from <peer> is read at once: the chat sends its seen notice.
// Ends at the end of its input. KELVANI_SOAK_LOG=1 writes the core's log to the standard
// error. KELVANI_SOAK_CLOCK_BEHIND_MS=<ms> keeps the client's server-corrected clock that far
// behind the server's, whatever its measurements find, as a device whose clock is wrong and
// whose texts therefore go in between the peer's older and newer ones. (The test rig's server
// runs on this machine's clock, which the client reads too: a measurement finds no offset, so
// the offset is set outright, not from it.)
#include "app/ApplicationIdentity.h"
#include "app/StartupMetaTypes.h"
#include "managers/Manager.h"
#include "managers/chats/Chat.h"
#include "managers/chats/ChatManager.h"
#include "managers/messaging/XMPPManager.h"
#include "model/conversation/MessageStateChange.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessagePair.h"
#include "platform/Logger.h"
#include "runtime/ServerTime.h"
#include "runtime/SettingsStore.h"
#include "startup/KelvaniDesktopCore.h"
#include "webapi/ApiKeys.h"

#include <QCoreApplication>
#include <QHash>
#include <QSocketNotifier>
#include <QString>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace {

constexpr int kUsageError = 2;
const QString kTextPrefix = QStringLiteral("soak text ");
// A text the chat server refuses: its stanza far over the soak's stanza limit, and over one
// of the server's reads.
constexpr int kRefusedTail = 4000;

void printLine(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The session a sign-in would have stored, written once into the settings.
bool ensureSession()
{
    SettingsStore *settings = SettingsStore::instance();
    QString stored;
    if (settings->getSetting(ApiKeys::Token, stored) && !stored.isEmpty())
        return true;
    const QString user = qEnvironmentVariable("KELVANI_SOAK_USERNAME");
    const QString token = qEnvironmentVariable("KELVANI_SOAK_TOKEN");
    if (user.isEmpty() || token.isEmpty())
        return false;
    settings->setSetting(ApiKeys::Username, user);
    settings->setSetting(ApiKeys::Token, token);
    settings->setSetting(ApiKeys::HashMethod, QStringLiteral("SHA256"));
    settings->setSetting(ApiKeys::EncryptionMethod, QStringLiteral("AES256CBC"));
    settings->setSetting(ApiKeys::PhoneNo, QStringLiteral("989120000000"));
    settings->saveSettings();
    return true;
}

// The number of a soak text; empty for any other message.
QString textNumber(const Message &message)
{
    if (message.majorType() != MessageMajorType::SimpleChat || message.minorType() != MessageMinorType::Text
        || !message.messageBody().startsWith(kTextPrefix))
        return QString();
    const QString rest = message.messageBody().mid(kTextPrefix.size());
    int digits = 0;
    while (digits < rest.size() && rest.at(digits).isDigit())
        ++digits;
    return rest.left(digits);
}

void dump(Manager *manager, const QString &peer)
{
    ChatManager *chats = manager->findChild<ChatManager *>();
    Chat *chat = chats ? chats->chat(peer) : nullptr;
    QList<Message> messages = chat ? chat->newestMessages(0, chat->messageCount()) : QList<Message>();
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        const QString number = textNumber(*it);
        printLine(QStringLiteral("stored %1 %2 %3 %4 %5")
                      .arg(number.isEmpty() ? QStringLiteral("-") : number, it->messageId())
                      .arg(it->state())
                      .arg(it->isMine() ? QStringLiteral("out") : QStringLiteral("in"))
                      .arg(it->sendTimeInGmt()));
    }
    const XMPPManager *xmpp = manager->xmppManager();
    const QString current = xmpp->currentMessageId();
    printLine(QStringLiteral("dumped %1 %2")
                  .arg(xmpp->queuedMessageIds().size())
                  .arg(current.isEmpty() ? QStringLiteral("-") : current));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return kUsageError;
    ApplicationIdentity::apply();
    registerStartupMetaTypes();
    // KELVANI_SOAK_LOG=1: the core's log on the standard error, for a failing run.
    if (qEnvironmentVariableIntValue("KELVANI_SOAK_LOG") == 1) {
        Logger &log = Logger::instance();
        for (const Logger::Level level : {Logger::Fatal, Logger::Error, Logger::Warning, Logger::Note, Logger::Debug})
            log.setLevelEnabled(level, true);
        log.setSinkEnabled(Logger::ConsoleSink, true);
        log.setSinkLevel(Logger::ConsoleSink, Logger::Debug);
    }
    const QString peer = QString::fromLocal8Bit(argv[1]);
    if (!ensureSession() || !KelvaniDesktopCore::checkLoginStatus())
        return kUsageError;

    KelvaniDesktopCore core;
    Manager *manager = core.manager();
    // Queued, as the program's interface thread hears it: the managers finish their part of
    // the loading first.
    QObject::connect(&core, &KelvaniDesktopCore::loadingFinished, &core, [&core, manager] {
        XMPPManager *xmpp = manager->xmppManager();
        const qint64 behind = qEnvironmentVariable("KELVANI_SOAK_CLOCK_BEHIND_MS").toLongLong();
        if (behind != 0) {
            ServerTime::setOffset(-behind);
            QObject::connect(&xmpp->calibrator(), &DateTimeCalibrator::timeOffsetChanged,
                             [behind] { ServerTime::setOffset(-behind); });
        }
        QObject::connect(&xmpp->calibrator(), &DateTimeCalibrator::calibrationEnded, [] {
            printLine(QStringLiteral("ready %1").arg(ServerTime::offset()));
        });
        // After the central manager has stored it: the seen notice names it.
        QObject::connect(xmpp, &XMPPManager::incommingMessage, manager, [manager](const Message &message) {
            const QString number = textNumber(message);
            if (number.isEmpty() || message.isMine())
                return;
            printLine(QStringLiteral("wire %1 %2").arg(number, message.messageId()));
            manager->processCommand(CMD_SendSeen, message.from());
        });
        core.onInitialize();
        printLine(QStringLiteral("loaded"));
    }, Qt::QueuedConnection);
    // What the chat shows of the user's own texts: each as it appears, and a give-up.
    QHash<QString, QString> numbers;
    QObject::connect(manager, &CommandReceiver::commandResponse, manager, [&numbers](Command command, QVariant value) {
        if (command == CMD_MessagePairAdded) {
            const Message shown = value.value<MessagePair>().message();
            const QString number = textNumber(shown);
            if (number.isEmpty() || !shown.isMine())
                return;
            numbers.insert(shown.messageId(), number);
            printLine(QStringLiteral("shown %1 %2").arg(number).arg(shown.state()));
        } else if (command == CMD_MessageStateChanged) {
            const MessageStateChange change = value.value<MessageStateChange>();
            if (change.state() == MessageState::Failedsend && numbers.contains(change.messageId()))
                printLine(QStringLiteral("failed ") + numbers.value(change.messageId()));
        }
    });

    const auto obey = [manager, &peer](const QString &line) {
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        if (words.value(0) == QLatin1String("dump")) {
            dump(manager, peer);
        } else if (words.size() == 2 && (words.first() == QLatin1String("send") || words.first() == QLatin1String("sendbig"))) {
            QString body = kTextPrefix + words.last();
            if (words.first() == QLatin1String("sendbig"))
                body += QLatin1Char(' ') + QString(kRefusedTail, QLatin1Char('&'));
            manager->processCommand(CMD_SendMessage,
                                    QVariant::fromValue(Message(MessageMajorType::SimpleChat, QString(), peer, body)));
            printLine(QStringLiteral("queued ") + words.last());
        }
    };
    // Read straight from the descriptor: a buffered reader could hold a second line the
    // notifier would never announce.
    QByteArray pending;
    QSocketNotifier lines(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&lines, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            return;
        if (got <= 0) {
            // The test has gone: so does its client.
            lines.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, int(got));
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            obey(QString::fromUtf8(pending.left(end)));
            pending.remove(0, end + 1);
        }
    });
    core.startLoading();
    return application.exec();
}
