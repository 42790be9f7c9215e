// Finds the clickable pieces of 10 MB of mixed chat messages (Persian and English words,
// emoji, links, addresses, mentions and hashtags), message by message as the chat view does,
// and prints the rate against its aim. Also scans the same text for emoji position by
// position, as the text areas do, and prints that rate.
#include "text/DomainValidator.h"
#include "text/EmojiManager.h"
#include "text/TextEntityParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <time.h>

namespace {

constexpr qint64 kTextBytes = 10 * 1000 * 1000;
constexpr double kAimMegabytesPerSecond = 50.0;
constexpr unsigned kBubbleFlags = 0x19;

QStringList words()
{
    return {QStringLiteral("\u0633\u0644\u0627\u0645"), QStringLiteral("\u0641\u0631\u062F\u0627"),
            QStringLiteral("\u062C\u0644\u0633\u0647"), QStringLiteral("\u0645\u0645\u0646\u0648\u0646"),
            QStringLiteral("\u06A9\u062C\u0627\u06CC\u06CC\u061F"), QStringLiteral("hello"),
            QStringLiteral("meeting"), QStringLiteral("tomorrow"), QStringLiteral("at"),
            QStringLiteral("5pm."), QStringLiteral("ok,"), QStringLiteral("thanks!"),
            QStringLiteral("the"), QStringLiteral("file"), QStringLiteral("(see"),
            QStringLiteral("below)"), QStringLiteral("1402/05/12"), QStringLiteral("v1.2.3")};
}

QStringList pieces()
{
    return {QStringLiteral("https://example.com/news/2023?id=42"), QStringLiteral("www.site.ir"),
            QStringLiteral("docs.example.org/a/b(c)"), QStringLiteral("@sara_k"),
            QStringLiteral("@team.lead"), QStringLiteral("#news"),
            QStringLiteral("#\u062E\u0628\u0631"), QStringLiteral("#1402"),
            QStringLiteral("mail@example.com"), QStringLiteral("file.pdf"),
            QString::fromUtf8("\xF0\x9F\x98\x82"), QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"),
            QString::fromUtf8("\xE2\x9D\xA4\xEF\xB8\x8F"), QString::fromUtf8("\xF0\x9F\x87\xAE\xF0\x9F\x87\xB7")};
}

// Messages of 3 to 40 words with a piece now and then, up to the byte budget (UTF-8).
QStringList chatMessages(qint64 *bytes)
{
    const QStringList plain = words();
    const QStringList special = pieces();
    QRandomGenerator random(20231201);
    QStringList messages;
    *bytes = 0;
    while (*bytes < kTextBytes) {
        QStringList parts;
        const int count = 3 + random.bounded(38);
        for (int i = 0; i < count; ++i) {
            const QStringList &from = random.bounded(6) == 0 ? special : plain;
            parts.append(from.at(random.bounded(from.size())));
        }
        messages.append(parts.join(QLatin1Char(' ')));
        *bytes += messages.last().toUtf8().size();
    }
    return messages;
}

// Seconds of processor time this thread has used: on a busy machine the rate by this clock
// stays near what an idle one shows, while the wall clock includes the waits.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    DomainValidator::instance()->init();
    EmojiManager::instance()->initTable();
    qint64 bytes = 0;
    const QStringList messages = chatMessages(&bytes);
    qint64 units = 0;
    for (const QString &message : messages)
        units += message.size();
    parseTextEntities(messages.first(), kBubbleFlags); // patterns compiled outside the timing

    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadSeconds();
    qint64 entities = 0;
    for (const QString &message : messages)
        entities += parseTextEntities(message, kBubbleFlags).entities.size();
    const double parseSeconds = timer.nsecsElapsed() / 1e9;
    const double parseCpuSeconds = threadSeconds() - cpuStart;

    timer.restart();
    qint64 emoji = 0;
    const EmojiManager &manager = *EmojiManager::instance();
    for (const QString &message : messages) {
        const QChar *end = message.constData() + message.size();
        for (const QChar *at = message.constData(); at < end;) {
            int length = 1;
            emoji += manager.find(at, end, &length) != nullptr;
            at += length;
        }
    }
    const double emojiSeconds = timer.nsecsElapsed() / 1e9;

    const double megabytes = bytes / 1e6;
    const double rate = megabytes / parseSeconds;
    QTextStream out(stdout);
    out << "text: " << messages.size() << " messages, " << megabytes << " MB (UTF-8), " << units
        << " UTF-16 units\n"
        << "entities: " << entities << " in " << parseSeconds << " s, " << rate << " MB/s\n"
        << "aim: at least " << kAimMegabytesPerSecond << " MB/s, ratio aim / measured (above 1 is worse): "
        << kAimMegabytesPerSecond / rate << "\n"
        << "by processor time: " << parseCpuSeconds << " s, " << megabytes / parseCpuSeconds
        << " MB/s, ratio aim / measured: " << kAimMegabytesPerSecond / (megabytes / parseCpuSeconds) << "\n"
        << "emoji scan: " << emoji << " emoji in " << emojiSeconds << " s, "
        << megabytes / emojiSeconds << " MB/s\n";
    return entities > 0 ? 0 : 1;
}
