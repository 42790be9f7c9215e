#include "ComposerTestSupport.h"

#include "bubbles/MessageUtility.h"
#include "composer/EditMessageWidget.h"
#include "composer/ForwardMessageWidget.h"
#include "composer/ReplyMessageWidget.h"
#include "kit/ElidedLabel.h"
#include "kit/FlatTextArea.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"
#include "support/WidgetPixels.h"
#include "text/EmojiManager.h"

#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Set in the child that takes the screenshots on an X server; "update" writes them anew.
const char kScreenshotVariable[] = "KELVANI_COMPOSERBARS_SCREENSHOTS";
constexpr int kHostWidth = 480;
constexpr int kBarHeight = 70;
const QString kCloseIcon = QStringLiteral(":/Images/close.png");

Message textMessage(const QString &id, const QString &body)
{
    Message message;
    message.setMajorType(MessageMajorType::SimpleChat);
    message.setMinorType(MessageMinorType::Text);
    message.setMessageId(id);
    message.setMessageBody(body);
    return message;
}

QtMaterialIconButton *closeButton(QWidget *bar)
{
    for (QtMaterialIconButton *button : bar->findChildren<QtMaterialIconButton *>()) {
        if (button->iconPath() == kCloseIcon)
            return button;
    }
    return nullptr;
}

} // namespace

// The reply, edit and forward bars hosted over a plain window as the chat window stacks them:
// what each shows of its message(s), what it holds and how it closes.
class tst_ComposerBars : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void replyBarShowsSummaryAndClears();
    void forwardBarSummary_data();
    void forwardBarSummary();
    void forwardCloseEmptiesBeforeTelling();
    void editBarShowsOneLine();
    void linesLetThePointerThroughToTheCard();
    void cardIsPaintedInsideTransparentMargin();
    void screenshotsMatchReferences();

private:
    template <typename Bar>
    Bar *host();

    std::unique_ptr<QWidget> m_window;
};

void tst_ComposerBars::initTestCase()
{
    EmojiManager::instance()->initTable();
}

void tst_ComposerBars::init()
{
    ComposerTestSupport::useLanguage(QStringLiteral("english"));
}

void tst_ComposerBars::cleanup()
{
    m_window.reset();
}

template <typename Bar>
Bar *tst_ComposerBars::host()
{
    m_window = std::make_unique<QWidget>();
    m_window->setStyleSheet(ThemeHandler::instance()->styleSheet());
    m_window->setFixedWidth(kHostWidth);
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new Bar(m_window.get());
    bar->setFixedHeight(scale(kBarHeight));
    layout->addWidget(bar);
    m_window->show();
    return bar;
}

// The reply bar shows the sender over the message's summary, keeps the message and the id it
// was given, tells its owner about the close button, and clearAndClose hides and forgets all.
// Markup in a name or a message is shown as the characters it is.
void tst_ComposerBars::replyBarShowsSummaryAndClears()
{
    auto *bar = host<ReplyMessageWidget>();
    const Message message = textMessage(QStringLiteral("m-1"), QStringLiteral("<b>see</b>\n  you   soon"));
    bar->setMessage(message, QStringLiteral("m-1"));
    bar->setSenderName(QStringLiteral("<i>Sara</i>"));
    QCOMPARE(bar->summary(), QStringLiteral(" <b>see</b> you soon"));
    QCOMPARE(bar->summary(), MessageUtility::getMessageSummary(message));
    QCOMPARE(bar->senderName(), QStringLiteral("<i>Sara</i>"));
    QCOMPARE(bar->findChild<ElidedLabel *>()->shownText().trimmed(), QStringLiteral("<b>see</b> you soon"));
    QCOMPARE(bar->messageId(), QStringLiteral("m-1"));
    QCOMPARE(bar->message().messageBody(), message.messageBody());

    QSignalSpy closed(bar, &ReplyMessageWidget::closed);
    QTest::mouseClick(closeButton(bar), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(bar->isVisible());  // closing is the chat window's call

    bar->clearAndClose();
    QVERIFY(!bar->isVisible());
    QVERIFY(bar->messageId().isEmpty());
    QVERIFY(bar->message().isEmpty());
    QVERIFY(bar->senderName().isEmpty());
    QVERIFY(bar->summary().isEmpty());
}

void tst_ComposerBars::forwardBarSummary_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("summary");
    QTest::newRow("one message shows its summary")
        << QStringLiteral("english") << 1 << QStringLiteral(" text 0");
    QTest::newRow("three show the count") << QStringLiteral("english") << 3 << QStringLiteral("3 Message");
    QTest::newRow("persian count") << QStringLiteral("default") << 12 << QStringLiteral("12 پیام");
}

// The forward bar names one message by its summary and several by their number; it keeps the
// list in order and leaves showing itself to the chat window.
void tst_ComposerBars::forwardBarSummary()
{
    QFETCH(QString, language);
    QFETCH(int, count);
    QFETCH(QString, summary);
    ComposerTestSupport::useLanguage(language);
    auto *bar = host<ForwardMessageWidget>();
    bar->hide();
    QList<Message> messages;
    for (int i = 0; i < count; ++i)
        messages << textMessage(QStringLiteral("m-%1").arg(i), QStringLiteral("text %1").arg(i));
    bar->setMessages(messages);
    QCOMPARE(bar->summary(), summary);
    QVERIFY(bar->isHidden());
    QCOMPARE(bar->messages().size(), count);
    QCOMPARE(bar->messages().last().messageId(), QStringLiteral("m-%1").arg(count - 1));
}

// The close button empties and hides the forward bar before the chat window hears of it, so
// nothing it held can be sent afterwards.
void tst_ComposerBars::forwardCloseEmptiesBeforeTelling()
{
    auto *bar = host<ForwardMessageWidget>();
    bar->setMessages({textMessage(QStringLiteral("a"), QStringLiteral("x")), textMessage(QStringLiteral("b"), QStringLiteral("y"))});
    int heldWhenTold = -1;
    bool hiddenWhenTold = false;
    connect(bar, &ForwardMessageWidget::closeClicked, this, [&] {
        heldWhenTold = bar->messages().size();
        hiddenWhenTold = bar->isHidden();
    });
    QTest::mouseClick(closeButton(bar), Qt::LeftButton);
    QCOMPARE(heldWhenTold, 0);
    QVERIFY(hiddenWhenTold);
    QVERIFY(bar->summary().isEmpty());
}

// An edited text with line breaks and runs of blanks shows on the bar's one line; the bar keeps
// the message whole and tells its owner about the close button.
void tst_ComposerBars::editBarShowsOneLine()
{
    auto *bar = host<EditMessageWidget>();
    const Message message = textMessage(QStringLiteral("e"), QStringLiteral("first line\n\nsecond\t line "));
    bar->setMessage(message);
    QCOMPARE(bar->shownText(), QStringLiteral("first line second line"));
    QCOMPARE(bar->message().messageBody(), message.messageBody());
    QSignalSpy closed(bar, &EditMessageWidget::closed);
    QTest::mouseClick(closeButton(bar), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
}

// A press on the reply bar's text lines lands on the card behind them.
void tst_ComposerBars::linesLetThePointerThroughToTheCard()
{
    auto *bar = host<ReplyMessageWidget>();
    bar->setSenderName(QStringLiteral("Sara"));
    bar->setMessage(textMessage(QStringLiteral("m"), QStringLiteral("hello")), QStringLiteral("m"));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto *summary = bar->findChild<ElidedLabel *>();
    QWidget *card = summary->parentWidget();
    const QPoint onSummary = summary->geometry().center();
    QVERIFY(!card->childAt(onSummary));
    const QPoint onName = bar->findChildren<FlatTextArea *>().first()->geometry().center();
    QVERIFY(!card->childAt(onName));
}

// Only the rounded card shows, in the theme's bar colour; the margin around it is left clear.
void tst_ComposerBars::cardIsPaintedInsideTransparentMargin()
{
    auto *bar = host<EditMessageWidget>();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QImage painted = WidgetPixels::render(*bar);
    const QColor card = ThemeHandler::instance()->getColor(QStringLiteral("edit_reply_widget_background_color"));
    QCOMPARE(painted.pixelColor(2, 2).alpha(), 0);
    // Inside the card, in the gap between the kind icon and the text column.
    const QPoint inside(scale(10) + 10 + 32 + 5, painted.height() / 2);
    QVERIFY2(WidgetPixels::near(painted.pixelColor(inside), card), qPrintable(WidgetPixels::argb(painted.pixelColor(inside))));
    QCOMPARE(painted.pixelColor(scale(10) + 1, scale(10) + 1).alpha() < 255, true);
}

// Under a real X server the three bars in Persian and English look as the committed references.
void tst_ComposerBars::screenshotsMatchReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    if (mode.isEmpty()) {
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    const bool update = mode == "update";
    EmojiManager::instance()->init();
    QStringList mismatches;
    const auto check = [&](const QString &name) {
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        if (!ScreenshotReference::matches(m_window->grab().toImage(), references, name, update))
            mismatches << name;
    };
    const QList<QPair<QString, QString>> languages{{QStringLiteral("english"), QStringLiteral("en")},
                                                    {QStringLiteral("default"), QStringLiteral("fa")}};
    for (const auto &language : languages) {
        ComposerTestSupport::useLanguage(language.first);
        const bool english = language.second == QLatin1String("en");
        auto *reply = host<ReplyMessageWidget>();
        reply->setSenderName(english ? QStringLiteral("Sara Karimi") : QStringLiteral("سارا کریمی"));
        reply->setMessage(textMessage(QStringLiteral("r"), english ? QStringLiteral("Shall we meet at the station at eight tomorrow morning, or later?")
                                                                   : QStringLiteral("فردا ساعت هشت صبح در ایستگاه همدیگر را ببینیم یا دیرتر؟")),
                          QStringLiteral("r"));
        check(QStringLiteral("bars-%1-reply").arg(language.second));
        auto *edit = host<EditMessageWidget>();
        edit->setMessage(textMessage(QStringLiteral("e"), english ? QStringLiteral("See you\nat 8") : QStringLiteral("ساعت ۸\nمی‌بینمت")));
        check(QStringLiteral("bars-%1-edit").arg(language.second));
        auto *forward = host<ForwardMessageWidget>();
        forward->setMessages({textMessage(QStringLiteral("a"), QStringLiteral("x")), textMessage(QStringLiteral("b"), QStringLiteral("y")),
                              textMessage(QStringLiteral("c"), QStringLiteral("z"))});
        check(QStringLiteral("bars-%1-forward").arg(language.second));
        cleanup();
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                      .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

QTEST_MAIN(tst_ComposerBars)
#include "tst_composerbars.moc"
