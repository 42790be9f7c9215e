// Converts typical messages to their stored form and back, as the chat store does for every
// page it reads and every message it keeps, and prints the rate.
#include "model/message/Message.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

constexpr int kMessages = 10000;
constexpr double kTargetSeconds = 0.3;

// A mix of what chats hold: texts, replies, files with a local copy, stickers, channel posts.
Message typicalMessage(int i)
{
    // Kinds rotate with the index, so the 10,000 messages hold 2,000 of each; kind 0 has no case
    // below and stays a plain text.
    const int kind = i % 5;
    const int major = kind == 4 ? MessageMajorType::ChannelChat : MessageMajorType::SimpleChat;
    Message message(major, QStringLiteral("alice"), QStringLiteral("bob"),
                    QStringLiteral("Message number %1 with a little text in it").arg(i));
    // The index is padded to at least three digits, not cut to three: 7 gives 007 and 1234 stays
    // 1234, so ids stay distinct but grow longer from 1000 on.
    message.setMessageId(QStringLiteral("1700000000%1abcde1234").arg(i, 3, 10, QLatin1Char('0')));
    message.setState(MessageState::Seen);
    switch (kind) {
    case 1:
        message.setReplyOnMessageId(QStringLiteral("1700000000000abcdeXYZ1"));
        break;
    case 2:
        message.setMinorType(MessageMinorType::File);
        message.mergeJsonObject({{"FILE_TYPE", "FILE_TYPE_IMAGE"}, {"FILE_ID", "f123.jpg"},
                                 {"FILE_NAME", "photo.jpg"}, {"FILE_SIZE", 123456},
                                 {"FILE_URL", "https://files.example/f123.jpg"},
                                 {"FILE_THUMBNAIL_URL", "https://files.example/t123.jpg"},
                                 {"FILE_IMAGE_WIDTH", "1280"}, {"FILE_IMAGE_HEIGHT", "720"},
                                 {"FILE_LOCAL_PATH", "/home/u/.local/share/Kelvani+/a.jpg"}});
        break;
    case 3:
        message.setMinorType(MessageMinorType::Sticker);
        message.mergeJsonObject({{"STICKER_ID", "12"}, {"STICKER_PACKAGE_ID", "3"},
                                 {"STICKER_VERSION", "1"}});
        break;
    case 4:
        message.setLikes(12);
        message.setViews(340);
        break;
    }
    return message;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QVector<Message> messages;
    messages.reserve(kMessages);
    // All messages are built before the clock starts, so the timing leaves out their construction.
    for (int i = 0; i < kMessages; ++i)
        messages.append(typicalMessage(i));

    QElapsedTimer timer;
    timer.start();
    int read = 0;
    for (const Message &message : qAsConst(messages)) {
        // A fresh target each turn keeps fields of one kind, such as a file's, from carrying over
        // into the next message.
        Message back;
        // Counts the conversions that report success; the fields read back are not compared with
        // the original's.
        if (back.fromDBJson(message.toDBJson()))
            ++read;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;

    QTextStream out(stdout);
    // At 0.15 s, for example, this prints 66667 per second and a ratio of 0.5; a ratio above 1
    // misses the target.
    out << "messages: " << read << " of " << kMessages << " read back\n"
        << "round trips (stored form and back): " << seconds << " s, "
        << qRound(kMessages / seconds) << " per second\n"
        << "target: " << kTargetSeconds << " s, ratio to target: " << seconds / kTargetSeconds << "\n";
    // The exit code reflects only failed reads; a slow run still returns 0.
    return read == kMessages ? 0 : 1;
}
