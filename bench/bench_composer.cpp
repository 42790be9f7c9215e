// Typing into a long draft in the composer bar: a draft of 10,000 characters of mixed Persian,
// English and emoji is restored into the input, then keys are typed at its end and in its
// middle, each timed from the key event to the input painted again, the bar's height fitted
// as its owner does on each request. Prints the median, the 95th percentile and the slowest
// key against the aim. Runs in a data folder of its own.
#include "BenchSupport.h"
#include "composer/MessageEditingWidget.h"
#include "text/EmojiEntry.h"
#include "text/EmojiManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

constexpr int kDraftLength = 10000;
constexpr int kKeysAtEnd = 300;
constexpr int kKeysInMiddle = 300;
constexpr double kAimMsPerKey = 10.0;

// Words of both languages, emoji of the table and now and then a line break, the same draft on
// every run (fixed seed).
QString makeDraft(const EmojiManager *manager)
{
    static const QStringList words{QStringLiteral("hello"), QStringLiteral("سلام"), QStringLiteral("meeting"),
                                   QStringLiteral("فردا"), QStringLiteral("خوبی؟"), QStringLiteral("ok"),
                                   QStringLiteral("می‌بینمت"), QStringLiteral("the"), QStringLiteral("photos")};
    QRandomGenerator random(20261217);
    QString text;
    while (text.size() < kDraftLength) {
        const int kind = random.bounded(20);
        if (kind < 14)
            text += words.at(random.bounded(words.size()));
        else if (kind < 19)
            text += manager->byIndex(random.bounded(manager->count()))->textWithPostfix();
        else
            text += QLatin1Char('\n');
        text += QLatin1Char(' ');
    }
    return text.left(kDraftLength);
}

// One key from its event to the painted input, in milliseconds.
double typeKey(CustomTextEdit *input, QChar character)
{
    const Qt::Key key = character.unicode() < 0x80 ? Qt::Key(character.toUpper().unicode()) : Qt::Key_unknown;
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(input, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(input, &release);
    input->viewport()->repaint();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir data;
    useOwnDataFolder(data);
    QApplication application(argc, argv);
    EmojiManager *manager = EmojiManager::instance();
    manager->init();
    const QString draft = makeDraft(manager);
    QTextStream out(stdout);

    QWidget window;
    window.resize(700, 400);
    auto *composer = new MessageEditingWidget(&window);
    composer->setProperty("state", QStringLiteral("Regular"));
    QObject::connect(composer, &MessageEditingWidget::reArrang, composer, [composer] {
        composer->updateHeight();
        composer->setGeometry(0, 0, 700, composer->height());
    });
    window.show();
    QApplication::processEvents();
    composer->setInputText(draft);
    composer->moveCursorToEnd();
    composer->updateForDraft();
    QApplication::processEvents();

    const QString typed = QStringLiteral("and then we go سلام دوست من ");
    CustomTextEdit *input = composer->input();
    std::vector<double> perKey;
    for (int i = 0; i < kKeysAtEnd; ++i)
        perKey.push_back(typeKey(input, typed.at(i % typed.size())));
    QTextCursor middle = input->textCursor();
    middle.setPosition(input->document()->characterCount() / 2);
    input->setTextCursor(middle);
    for (int i = 0; i < kKeysInMiddle; ++i)
        perKey.push_back(typeKey(input, typed.at(i % typed.size())));

    const int expectedLength = draft.size() + kKeysAtEnd + kKeysInMiddle;
    const int length = composer->trimmedPlainText().size();
    std::sort(perKey.begin(), perKey.end());
    const double median = perKey[perKey.size() / 2];
    const double p95 = perKey[perKey.size() * 95 / 100];
    out << kKeysAtEnd + kKeysInMiddle << " keys typed into a draft of " << draft.size()
        << " characters of Persian, English and emoji (end, then middle)\n"
        << "  per key, event to painted input: median " << median << " ms, 95th percentile " << p95
        << " ms, slowest " << perKey.back() << " ms; aim: under " << kAimMsPerKey << " ms, ratio to aim: "
        << p95 / kAimMsPerKey << "\n"
        << "  composer height " << composer->height() << " px; draft length after typing " << length
        << " (about " << expectedLength << " expected)\n";
    return 0;
}
