#include "chat/BotCustomKeyboardWidget.h"
#include "chat/ChatWindow.h"
#include "chat/CustomKeyboardButton.h"
#include "composer/MessageEditingWidget.h"
#include "kit/CustomScrollArea.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/BotData.h"
#include "model/entity/CustomKeyClick.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/CommandRecorder.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"
#include "support/UiRecords.h"
#include "text/EmojiManager.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kEnglish = QStringLiteral("english");
const QString kPersian = QStringLiteral("default");
// Set in the child that takes the screenshots; "update" writes the references anew.
const char kScreenshotVariable[] = "KELVANI_BOTKEYBOARD_SCREENSHOTS";
const QSize kWindowSize(480, 420);
// Man, red hair: one emoji of five characters joined by a zero-width joiner.
const QString kRedHairedMan = QString::fromUcs4(U"\U0001F468\u200D\U0001F9B0");

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
    Fonts::deleteInstance();
}

CustomKey key(const QString &command, const QString &text)
{
    CustomKey made;
    made.setCommand(command);
    made.setText(text);
    return made;
}

// `rows` rows of `perRow` keys, labelled "r.k".
CustomKeyboard keyboard(int rows, int perRow = 2)
{
    QList<CustomKeyboard::Row> all;
    for (int r = 0; r < rows; ++r) {
        CustomKeyboard::Row row;
        for (int k = 0; k < perRow; ++k)
            row << key(QStringLiteral("/c%1_%2").arg(r).arg(k), QStringLiteral("%1.%2").arg(r + 1).arg(k + 1));
        all << row;
    }
    CustomKeyboard made;
    made.setRows(all);
    return made;
}

ChatWidgetData botRow(const CustomKeyboard &keys)
{
    ChatWidgetData data = UiRecords::row(QStringLiteral("b1"), ConversationType::Bot);
    BotData bot = data.botData();
    bot.setName(QStringLiteral("Helper"));
    bot.setStartText(QStringLiteral("I answer questions."));
    bot.setKeyboard(keys);
    data.setBotData(bot);
    return data;
}

void click(CustomKeyboardButton *button, Qt::MouseButton mouseButton = Qt::LeftButton,
           QPoint release = QPoint(5, 5))
{
    QTest::mousePress(button->viewport(), mouseButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(button->viewport(), mouseButton, Qt::NoModifier,
                        release - button->viewport()->pos());
}

} // namespace

class tst_BotKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void heightFollowsRows_data();
    void heightFollowsRows();
    void startKeyStartsTheBot();
    void keysReachTheBot();
    void newKeyboardReplacesKeys();
    void keyTextsArePlainAndCutWhole();
    void screenshotsMatchReferences();
};

void tst_BotKeyboard::initTestCase()
{
    EmojiManager::instance()->initTable();
    Globals::setUserName(QStringLiteral("me"));
    ThemeHandler::instance();
}

void tst_BotKeyboard::init()
{
    useLanguage(kEnglish);
}

void tst_BotKeyboard::heightFollowsRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("one row") << 1 << 75 << false;
    QTest::newRow("four rows") << 4 << 210 << false;
    QTest::newRow("six rows: four in sight") << 6 << 210 << true;
}

// At scale 1 the keyboard takes 20 pixels beyond its rows, each row a 35-pixel key and
// 10 of spacing, four rows at most; more rows scroll inside it.
void tst_BotKeyboard::heightFollowsRows()
{
    QFETCH(int, rows);
    QFETCH(int, height);
    QFETCH(bool, scrolls);
    ChatWindow window;
    window.resize(kWindowSize);
    window.setChatWidgetData(botRow(keyboard(rows)));
    window.showChatWindow(false);
    BotCustomKeyboardWidget *keys = window.keyboardWidget();
    QVERIFY(keys);
    QVERIFY(keys->isVisible());
    QCOMPARE(keys->height(), height);
    QCOMPARE(keys->buttons().size(), rows * 2);
    for (CustomKeyboardButton *button : keys->buttons())
        QCOMPARE(button->height(), CustomKeyboardButton::kKeyHeight);
    QTRY_COMPARE(keys->scrollArea()->verticalScrollBar()->maximum() > 0, scrolls);
    QVERIFY(window.composer()->input()->isVisible());
    QVERIFY(window.composer()->geometry().top() < keys->mapTo(&window, QPoint(0, 0)).y());
}

// A keyboard offering the start key leaves only that key: the input row goes, the key reads
// "Start" whatever the bot called it, and pressing it starts the bot with its data.
void tst_BotKeyboard::startKeyStartsTheBot()
{
    CustomKey start = CustomKey::startBotKey();
    start.setText(QStringLiteral("<i>go</i>"));
    CustomKeyboard keys;
    keys.setRows({{start}});
    const ChatWidgetData data = botRow(keys);
    ChatWindow window;
    window.resize(kWindowSize);
    window.setChatWidgetData(data);
    window.showChatWindow(false);
    CommandRecorder recorder(&window);
    QVERIFY(!window.composer()->input()->isVisible());
    QCOMPARE(window.keyboardWidget()->buttons().size(), 1);
    CustomKeyboardButton *button = window.keyboardWidget()->buttons().constFirst();
    QCOMPARE(button->getText(0, -1), QStringLiteral("Start"));
    click(button);
    QCOMPARE(recorder.size(), 1);
    const BotData sent = recorder.last<BotData>(CMD_BotStart);
    QCOMPARE(sent.id(), data.botData().id());
    QCOMPARE(sent.keyboard(), keys);

    useLanguage(kPersian);
    CustomKeyboardButton persian(start, nullptr);
    QCOMPARE(persian.getText(0, -1), QString::fromUtf8("شروع"));
}

// Any other key goes to the bot with the conversation as its context; a press dragged off
// the key or made with the right button sends nothing.
void tst_BotKeyboard::keysReachTheBot()
{
    ChatWindow window;
    window.resize(kWindowSize);
    window.setChatWidgetData(botRow(keyboard(2)));
    window.showChatWindow(false);
    CommandRecorder recorder(&window);
    CustomKeyboardButton *button = window.keyboardWidget()->buttons().at(3);
    click(button);
    QCOMPARE(recorder.size(), 1);
    const CustomKeyClick sent = recorder.last<CustomKeyClick>(CMD_BotKeyPressed);
    QCOMPARE(sent.command(), QStringLiteral("/c1_1"));
    QCOMPARE(sent.text(), QStringLiteral("2.2"));
    QCOMPARE(sent.conversationId(), QStringLiteral("b1"));

    click(button, Qt::LeftButton, QPoint(button->width() + 3, 5));
    click(button, Qt::RightButton);
    QCOMPARE(recorder.size(), 1);
    click(button, Qt::LeftButton, QPoint(button->width(), button->height()));
    QCOMPARE(recorder.size(), 2);
}

// A keyboard change from the bot replaces every key; the old keys are silenced at once, so a
// click on one still on its way sends nothing, and they are gone after the event loop. A
// keyboard without rows hides the widget and gives the input back.
void tst_BotKeyboard::newKeyboardReplacesKeys()
{
    CustomKeyboard startOnly;
    startOnly.setRows({{CustomKey::startBotKey()}});
    ChatWindow window;
    window.resize(kWindowSize);
    window.setChatWidgetData(botRow(startOnly));
    window.showChatWindow(false);
    BotCustomKeyboardWidget *keys = window.keyboardWidget();
    QPointer<CustomKeyboardButton> old = keys->buttons().constFirst();
    CommandRecorder recorder(&window);

    window.setChatWidgetData(botRow(keyboard(3, 1)));
    QCOMPARE(window.keyboardWidget(), keys);
    QCOMPARE(keys->buttons().size(), 3);
    QCOMPARE(keys->buttons().constFirst()->getText(0, -1), QStringLiteral("1.1"));
    QVERIFY(window.composer()->input()->isVisible());
    QCOMPARE(keys->height(), 165);
    QVERIFY(old);
    QVERIFY(old->isHidden());
    emit old->onClick(old->key());
    QCOMPARE(recorder.size(), 0);
    QTRY_VERIFY(!old);

    window.setChatWidgetData(botRow(CustomKeyboard()));
    QVERIFY(keys->isHidden());
    QVERIFY(keys->buttons().isEmpty());
    QVERIFY(window.composer()->isVisible());
    QVERIFY(window.composer()->input()->isVisible());
}

// Key texts are the bot's and show as they are, markup characters included; a long one is
// cut at the key's width with an ellipsis, never inside an emoji, and shown whole again when
// the key widens.
void tst_BotKeyboard::keyTextsArePlainAndCutWhole()
{
    CustomKeyboardButton markup(key(QStringLiteral("/b"), QStringLiteral("<b>bold</b> &amp;")), nullptr);
    markup.resize(300, 35);
    markup.show();
    QCOMPARE(markup.getText(0, -1), QStringLiteral("<b>bold</b> &amp;"));
    QCOMPARE(markup.document()->toPlainText(), QStringLiteral("<b>bold</b> &amp;"));

    const QString text = QStringLiteral("ab") + kRedHairedMan + kRedHairedMan + kRedHairedMan + kRedHairedMan + QStringLiteral("cd");
    int length = 0;
    QVERIFY(EmojiManager::instance()->find(kRedHairedMan.constData(), kRedHairedMan.constData() + kRedHairedMan.size(), &length));
    QCOMPARE(length, kRedHairedMan.size());
    CustomKeyboardButton button(key(QStringLiteral("/f"), text), nullptr);
    button.show();
    int cuts = 0;
    for (int width = 30; width < 260; width += 2) {
        button.resize(width, 35);
        const QString shown = button.getText(0, -1);
        if (shown == text)
            continue;
        ++cuts;
        QVERIFY2(shown.isEmpty() || shown.endsWith(QChar(0x2026)) || shown.endsWith(QLatin1String("...")),
                 qPrintable(shown));
        const QString kept = shown.endsWith(QChar(0x2026)) ? shown.chopped(1) : shown.left(qMax(0, shown.size() - 3));
        QVERIFY2(text.startsWith(kept), qPrintable(QStringLiteral("%1 at %2").arg(shown).arg(width)));
        // Whole emoji only: the kept emoji part is a multiple of one emoji's length.
        QVERIFY2(kept.size() <= 2 || (kept.size() - 2) % kRedHairedMan.size() == 0,
                 qPrintable(QStringLiteral("%1 at %2").arg(shown).arg(width)));
        QCOMPARE(button.document()->lineCount(), 1);
    }
    QVERIFY(cuts > 10);
    button.resize(1000, 35);
    QCOMPARE(button.getText(0, -1), text);
    QCOMPARE(button.fullText(), text);
}

// Under a real X server, the bot chat with one, four and six rows of keys and with the start
// key alone, in English and Persian, looks as the committed references.
void tst_BotKeyboard::screenshotsMatchReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    if (mode.isEmpty()) {
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction(),
                                                              QStringLiteral("-screen 0 1280x800x24 -dpi 96"),
                                                              QStringLiteral("compare"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    QApplication::setCursorFlashTime(0);
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    QStringList mismatches;
    CustomKeyboard startOnly;
    startOnly.setRows({{CustomKey::startBotKey()}});
    CustomKeyboard mixed = keyboard(4, 3);
    QList<CustomKeyboard::Row> rows = mixed.rows();
    rows[0] = {key(QStringLiteral("/long"), QStringLiteral("A rather long key text that surely will not fit in its key ") + kRedHairedMan),
               key(QStringLiteral("/fa"), QString::fromUtf8("راهنمای بسیار بلند این ربات برای همه ") + kRedHairedMan)};
    rows[1] = {key(QStringLiteral("/b"), QStringLiteral("<b>not bold</b>"))};
    mixed.setRows(rows);
    for (const QString &language : {kEnglish, kPersian}) {
        useLanguage(language);
        const QList<QPair<QString, CustomKeyboard>> states = {
            {QStringLiteral("start"), startOnly},
            {QStringLiteral("1row"), keyboard(1, 3)},
            {QStringLiteral("4rows"), mixed},
            {QStringLiteral("6rows"), keyboard(6, 2)},
        };
        for (const auto &state : states) {
            QWidget host;
            host.setStyleSheet(ThemeHandler::instance()->styleSheet());
            host.setFixedSize(kWindowSize);
            auto *window = new ChatWindow(&host);
            window->setGeometry(host.rect());
            window->setChatWidgetData(botRow(state.second));
            host.show();
            window->showChatWindow(false);
            QVERIFY(QTest::qWaitForWindowExposed(&host));
            const QString name = QStringLiteral("botkeyboard-%1-%2").arg(state.first, language == kEnglish ? "en" : "fa");
            if (!ScreenshotReference::matches(host.grab().toImage(), references, name, mode == "update"))
                mismatches << name;
        }
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                   .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

QTEST_MAIN(tst_BotKeyboard)
#include "tst_botkeyboard.moc"
