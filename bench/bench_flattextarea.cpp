// Message bodies through the flat text area: 1,000 messages of mixed text, emoji, links,
// e-mail addresses and mentions are set into a message viewer and read back, and each read
// back is checked against what was set. Prints the time per message (median of the runs)
// and its ratio to the aim. Runs in a data folder of its own.
#include "kit/HtmlContainer.h"
#include "text/DomainValidator.h"
#include "text/EmojiEntry.h"
#include "text/EmojiManager.h"
#include "text/TextEntityParser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

constexpr int kMessages = 1000;
constexpr int kRuns = 5;
constexpr double kAimMsPerMessage = 1.0;

// A message of 2 to 40 pieces: words, emoji of the table, links, addresses and mentions,
// with now and then a line break; the same messages on every run (fixed seed).
QStringList makeMessages(const EmojiManager *manager)
{
    static const QStringList words{QStringLiteral("hello"), QStringLiteral("سلام"), QStringLiteral("meeting"),
                                   QStringLiteral("tomorrow"), QStringLiteral("خوبی؟"), QStringLiteral("ok"),
                                   QStringLiteral("see"), QStringLiteral("the"), QStringLiteral("photos")};
    static const QStringList entities{QStringLiteral("example.com"), QStringLiteral("https://news.example.org/a?b=1"),
                                      QStringLiteral("mail.me@example.net"), QStringLiteral("@someone"),
                                      QStringLiteral("#topic")};
    QRandomGenerator random(20261217);
    QStringList messages;
    for (int m = 0; m < kMessages; ++m) {
        QString text;
        const int pieces = 2 + random.bounded(39);
        for (int p = 0; p < pieces; ++p) {
            const int kind = random.bounded(10);
            if (kind < 5)
                text += words.at(random.bounded(words.size()));
            else if (kind < 8)
                text += manager->byIndex(random.bounded(manager->count()))->textWithPostfix();
            else if (kind < 9)
                text += entities.at(random.bounded(entities.size()));
            else
                text += QLatin1Char('\n');
            text += QLatin1Char(' ');
        }
        messages << text.trimmed();
    }
    return messages;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);

    EmojiManager *manager = EmojiManager::instance();
    manager->init();
    DomainValidator::instance()->init();
    const QStringList messages = makeMessages(manager);

    HtmlContainer viewer(nullptr);
    viewer.resize(400, 300);
    viewer.setParseFlags(int(EntityFlagMentions | EntityFlagHashtags));
    std::vector<double> perMessage;
    int mismatches = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (const QString &message : messages) {
            viewer.setText(message);
            if (viewer.getText(0, -1) != message)
                ++mismatches;
        }
        perMessage.push_back(timer.nsecsElapsed() / 1e6 / kMessages);
    }
    std::sort(perMessage.begin(), perMessage.end());
    const double median = perMessage[perMessage.size() / 2];
    out << kMessages << " messages of mixed text, emoji and links set and read back, " << kRuns << " runs\n"
        << "  per message: " << median << " ms (best " << perMessage.front() << " ms), aim: under "
        << kAimMsPerMessage << " ms, ratio to aim: " << median / kAimMsPerMessage << "\n"
        << "  read back differing from the text set: " << mismatches << "\n";
    return mismatches == 0 ? 0 : 1;
}
