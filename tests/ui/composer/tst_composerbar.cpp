#include "ComposerTestSupport.h"
#include "media/ToneCaptureSource.h"

#include "composer/MessageEditingWidget.h"
#include "composer/RecordWidget.h"
#include "composer/SendRecordButton.h"
#include "files/FileNamingPattern.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialRole.h"
#include "support/TestSupport.h"
#include "support/WidgetPixels.h"
#include "support/ScreenshotReference.h"
#include "text/EmojiManager.h"

#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

namespace {

// Set in the child that takes the screenshots on an X server; set it to "update" when running
// that child by hand to write the references anew.
const char kScreenshotVariable[] = "KELVANI_COMPOSER_SCREENSHOTS";
const QString kMicIcon = QStringLiteral(":/Images/ic_mic.png");
constexpr int kHostWidth = 480;
constexpr int kHostHeight = 120;

// A drag of the held button's pointer to `position`, relative to the button.
void moveWhileHeld(QWidget *button, const QPoint &position)
{
    QMouseEvent move(QEvent::MouseMove, position, button->mapToGlobal(position), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(button, &move);
}

QStringList voiceFiles()
{
    return FileNamingPattern::storageFolder(FileNamingPattern::PushToTalk).entryList(QDir::Files);
}

} // namespace

// The composer bar hosted as the chat window will host it: its send and record modes, the
// hold-to-record gesture from a tone-feeding microphone, its height and its keys.
class tst_ComposerBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void modeFollowsInput_data();
    void modeFollowsInput();
    void validArea_data();
    void validArea();
    void holdRecordsAndReleaseInsideSends();
    void releaseOutsideCancels();
    void noMicrophoneShowsNotice();
    void counterCountsMinutesWithoutLimit_data();
    void counterCountsMinutesWithoutLimit();
    void dotFollowsScale();
    void heightAddsMarginsAndVisibleBars();
    void arrangeRequests();
    void upAndDownLeaveTheInputAtItsEnds();
    void inputSignalsReachTheOwner();
    void buttonsAndPointerAskForPickers();
    void dimmedUnlessRegular_data();
    void dimmedUnlessRegular();
    void screenshotsMatchReferences();

private:
    // A plain window with the theme's style sheet holding a composer that records from a tone.
    void makeComposer();
    SendRecordButton *button() const { return m_composer->findChild<SendRecordButton *>(); }
    RecordWidget *strip() const { return m_composer->findChild<RecordWidget *>(); }
    QStackedWidget *pages() const { return m_composer->findChild<QStackedWidget *>(); }
    QtMaterialIconButton *iconButton(const QString &iconPath) const;

    std::unique_ptr<QWidget> m_window;
    MessageEditingWidget *m_composer = nullptr;
    ToneCaptureSource *m_tone = nullptr;
};

void tst_ComposerBar::initTestCase()
{
    EmojiManager::instance()->initTable();
}

void tst_ComposerBar::init()
{
    ComposerTestSupport::useLanguage(QStringLiteral("english"));
    for (const QString &name : voiceFiles())
        FileNamingPattern::storageFolder(FileNamingPattern::PushToTalk).remove(name);
}

void tst_ComposerBar::cleanup()
{
    ToastMessage::deleteInstance();
    m_window.reset();
    m_composer = nullptr;
    m_tone = nullptr;
}

void tst_ComposerBar::makeComposer()
{
    m_window = std::make_unique<QWidget>();
    m_window->setFixedSize(kHostWidth, kHostHeight);
    m_window->setStyleSheet(ThemeHandler::instance()->styleSheet());
    auto tone = std::make_unique<ToneCaptureSource>();
    m_tone = tone.get();
    m_composer = new MessageEditingWidget(m_window.get(), std::move(tone));
    m_composer->setProperty("state", QStringLiteral("Regular"));
    connect(m_composer, &MessageEditingWidget::reArrang, m_composer, [this] {
        m_composer->updateHeight();
        m_composer->setGeometry(0, 0, kHostWidth, m_composer->height());
    });
    ToastMessage::setMainWindow(m_window.get());
    m_composer->updateHeight();
    m_composer->setGeometry(0, 0, kHostWidth, m_composer->height());
    m_window->show();
}

QtMaterialIconButton *tst_ComposerBar::iconButton(const QString &iconPath) const
{
    for (QtMaterialIconButton *button : m_composer->findChildren<QtMaterialIconButton *>()) {
        if (button->iconPath() == iconPath)
            return button;
    }
    return nullptr;
}

void tst_ComposerBar::modeFollowsInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("empty records") << QString() << false << int(MessageEditingWidget::RecordMode) << true << QString();
    QTest::newRow("spaces send yet are empty")
            << QStringLiteral("   ") << false << int(MessageEditingWidget::SendMode) << true << QString();
    QTest::newRow("text sends") << QStringLiteral(" hi ") << false << int(MessageEditingWidget::SendMode) << false
                                << QStringLiteral("hi");
    QTest::newRow("the placeholder's words are a message")
            << QStringLiteral("Compose message") << false << int(MessageEditingWidget::SendMode) << false
            << QStringLiteral("Compose message");
    QTest::newRow("forced send with nothing typed")
            << QString() << true << int(MessageEditingWidget::SendMode) << true << QString();
}

// The button offers to send as soon as anything is typed (or a forward waits), else to record;
// what counts as a message is decided apart from that, so spaces alone are never sent.
void tst_ComposerBar::modeFollowsInput()
{
    QFETCH(QString, text);
    QFETCH(bool, force);
    QFETCH(int, mode);
    QFETCH(bool, empty);
    QFETCH(QString, trimmed);
    makeComposer();
    QCOMPARE(m_composer->input()->placeholderText(), QStringLiteral("Compose message"));
    m_composer->setForceSendState(force);
    QTest::keyClicks(m_composer->input(), text);
    m_composer->textChanged();
    QCOMPARE(m_composer->sendRecordMode(), mode);
    const bool sends = mode == MessageEditingWidget::SendMode;
    QCOMPARE(button()->iconPath(), sends ? QStringLiteral(":/Images/ic_send_colored_LTR.png") : kMicIcon);
    QCOMPARE(button()->role(), sends ? int(QtMaterialRole::Primary) : int(QtMaterialRole::Text));
    QCOMPARE(m_composer->isInputEmpty(), empty);
    QCOMPARE(m_composer->trimmedMessage(), trimmed);

    // A press in send mode never records.
    QSignalSpy stops(m_composer, &MessageEditingWidget::stopRecording);
    QTest::mousePress(button(), Qt::LeftButton);
    QCOMPARE(pages()->currentIndex(), sends ? 0 : 1);
    QCOMPARE(m_tone->openedRate(), sends ? 0 : 44100);
    QTest::mouseRelease(button(), Qt::LeftButton);
    QTRY_VERIFY(!strip()->isVisible());
}

void tst_ComposerBar::validArea_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<bool>("valid");
    const QString fa = QStringLiteral("default");
    const QString en = QStringLiteral("english");
    QTest::newRow("fa: top corner slack") << fa << QPoint(-3, -3) << true;
    QTest::newRow("fa: beyond the outer edge") << fa << QPoint(-4, 0) << false;
    QTest::newRow("fa: above the slack") << fa << QPoint(0, -4) << false;
    QTest::newRow("fa: far corner") << fa << QPoint(397, 57) << true;
    QTest::newRow("fa: past the far end") << fa << QPoint(398, 57) << false;
    QTest::newRow("fa: below the bar") << fa << QPoint(0, 58) << false;
    QTest::newRow("en: far end") << en << QPoint(-371, 10) << true;
    QTest::newRow("en: past the far end") << en << QPoint(-372, 10) << false;
    QTest::newRow("en: outer edge slack") << en << QPoint(35, 10) << true;
    QTest::newRow("en: beyond the outer edge") << en << QPoint(36, 10) << false;
}

// While held, the button tells a pointer over the bar (where a release sends) from one that
// left it (where a release cancels), mirrored by the writing direction.
void tst_ComposerBar::validArea()
{
    QFETCH(QString, language);
    QFETCH(QPoint, position);
    QFETCH(bool, valid);
    ComposerTestSupport::useLanguage(language);
    QWidget parent;
    auto *held = new SendRecordButton(&parent);
    held->setFixedSize(32, 32);
    held->setValidRec(QRect(10, 500, 400, 60));
    QCOMPARE(held->isInValidArea(position), valid);
    QSignalSpy reports(held, &SendRecordButton::AreaIsValid);
    QTest::mousePress(held, Qt::LeftButton);
    moveWhileHeld(held, position);
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.at(0).at(0).toBool(), valid);
}

// Holding the button in record mode shows the strip and records at 44100 Hz; a release inside
// the bar stops the capture, and the finished file reaches the owner with its duration.
void tst_ComposerBar::holdRecordsAndReleaseInsideSends()
{
    makeComposer();
    QSignalSpy stops(m_composer, &MessageEditingWidget::stopRecording);
    QSignalSpy sent(m_composer, &MessageEditingWidget::sendPushtoTalk);
    QTest::mousePress(button(), Qt::LeftButton);
    QVERIFY(strip()->isVisible());
    QCOMPARE(pages()->currentIndex(), 1);
    QCOMPARE(m_tone->openedRate(), 44100);
    QCOMPARE(m_tone->openedChannels(), 1);
    QCOMPARE(m_tone->openedBits(), 16);
    QTRY_VERIFY(m_tone->deliveredFrames() >= 44100 / 4);
    moveWhileHeld(button(), QPoint(-100, 5));
    moveWhileHeld(button(), QPoint(5, -20));
    moveWhileHeld(button(), QPoint(-50, 10));
    QTest::mouseRelease(button(), Qt::LeftButton, {}, QPoint(-50, 10));
    QCOMPARE(stops.count(), 1);
    QCOMPARE(pages()->currentIndex(), 0);
    QVERIFY(sent.wait(10000));
    const QString path = sent.at(0).at(0).toString();
    const int durationMs = sent.at(0).at(1).toInt();
    QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
    QVERIFY2(durationMs >= 200 && durationMs < 10000, qPrintable(QString::number(durationMs)));
}

// A release after the pointer left the bar cancels: nothing reaches the owner and the file
// is gone.
void tst_ComposerBar::releaseOutsideCancels()
{
    makeComposer();
    QSignalSpy cancels(m_composer, &MessageEditingWidget::cancelRecording);
    QSignalSpy sent(m_composer, &MessageEditingWidget::sendPushtoTalk);
    QTest::mousePress(button(), Qt::LeftButton);
    QTRY_VERIFY(m_tone->deliveredFrames() > 0);
    moveWhileHeld(button(), QPoint(5, -20));
    QCOMPARE(strip()->findChild<DoubleStateLabel *>(QStringLiteral("Recordlabel"))->state(), QStringLiteral("false"));
    QTest::mouseRelease(button(), Qt::LeftButton, {}, QPoint(5, -20));
    QCOMPARE(cancels.count(), 1);
    QVERIFY(!strip()->isVisible());
    QTRY_VERIFY(voiceFiles().isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(sent.count(), 0);
}

// Without a microphone the strip goes at once and the user is told to attach one.
void tst_ComposerBar::noMicrophoneShowsNotice()
{
    makeComposer();
    m_tone->refuseOpen();
    QSignalSpy sent(m_composer, &MessageEditingWidget::sendPushtoTalk);
    QTest::mousePress(button(), Qt::LeftButton);
    QCOMPARE(pages()->currentIndex(), 0);
    QCOMPARE(ToastMessage::instance()->text(), QStringLiteral("Please attach a microphone and try again"));
    QTest::mouseRelease(button(), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(sent.count(), 0);
}

void tst_ComposerBar::counterCountsMinutesWithoutLimit_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("shown");
    QTest::newRow("at start") << 0 << QStringLiteral("00:00");
    QTest::newRow("59 s") << 59 << QStringLiteral("00:59");
    QTest::newRow("one minute") << 60 << QStringLiteral("01:00");
    QTest::newRow("an hour") << 3600 << QStringLiteral("60:00");
    QTest::newRow("100 minutes") << 6000 << QStringLiteral("100:00");
}

// The strip's counter shows minutes and seconds, minutes unbounded, and starts at 00:00 again
// on every show.
void tst_ComposerBar::counterCountsMinutesWithoutLimit()
{
    QFETCH(int, ticks);
    QFETCH(QString, shown);
    QWidget parent;
    auto *counter = new RecordWidget(&parent);
    parent.show();
    for (int tick = 0; tick < ticks; ++tick)
        counter->updateTimeLabel();
    QCOMPARE(counter->timeText(), shown);
    counter->hide();
    counter->show();
    QCOMPARE(counter->timeText(), QStringLiteral("00:00"));
}

// The red dot is drawn whole on its canvas at any interface scale.
void tst_ComposerBar::dotFollowsScale()
{
    const double factor = uiScaleFactor;
    uiScaleFactor = 2.0;
    QWidget parent;
    new RecordWidget(&parent);
    uiScaleFactor = factor;
    QImage dot;
    for (const QLabel *label : parent.findChildren<QLabel *>()) {
        if (!label->pixmap(Qt::ReturnByValue).isNull())
            dot = label->pixmap(Qt::ReturnByValue).toImage();
    }
    QCOMPARE(dot.size(), QSize(60, 60));
    const QColor red(Qt::red);
    for (const QPoint &inside : {QPoint(30, 30), QPoint(21, 30), QPoint(38, 30), QPoint(30, 21), QPoint(30, 38)})
        QVERIFY2(WidgetPixels::near(dot.pixelColor(inside), red, 8), qPrintable(WidgetPixels::argb(dot.pixelColor(inside))));
    for (const QPoint &outside : {QPoint(0, 0), QPoint(18, 30), QPoint(42, 30), QPoint(59, 59)})
        QCOMPARE(dot.pixelColor(outside).alpha(), 0);
}

// The bar is as tall as the input (at least a button), its margins and the bars stacked on it
// that show (a bar its owner deleted counts no more); while recording the input row's margins
// drop out.
void tst_ComposerBar::heightAddsMarginsAndVisibleBars()
{
    makeComposer();
    const int bare = scale(32) + 2 * scale(10) + 2 * scale(2);
    m_composer->updateHeight();
    QVERIFY(m_composer->input()->height() < scale(32));
    QCOMPARE(m_composer->height(), bare);

    auto *hidden = new QWidget;
    hidden->setFixedHeight(50);
    m_composer->addTopWidget(hidden);
    hidden->hide();
    auto *bar = new QWidget;
    bar->setFixedHeight(70);
    m_composer->addTopWidget(bar);
    bar->show();
    m_composer->updateHeight();
    QCOMPARE(m_composer->height(), bare + 70);
    // A hidden input row (a blocked partner's chat) leaves only the bars and the margins.
    m_composer->setInputRowVisible(false);
    m_composer->updateHeight();
    QCOMPARE(m_composer->height(), 2 * scale(10) + 70);
    m_composer->setInputRowVisible(true);
    delete bar;
    m_composer->updateHeight();
    QCOMPARE(m_composer->height(), bare);

    QTest::mousePress(button(), Qt::LeftButton);
    m_composer->updateHeight();
    QCOMPARE(m_composer->height(), qMax(strip()->height(), scale(32)) + 2 * scale(10));
    QTest::mouseRelease(button(), Qt::LeftButton);
}

// The owner is asked to place the bar again whenever its height can change: a new input
// height, a page switch, a stacked bar shown or hidden.
void tst_ComposerBar::arrangeRequests()
{
    makeComposer();
    auto *bar = new QWidget;
    m_composer->addTopWidget(bar);
    bar->show();
    QSignalSpy arrange(m_composer, &MessageEditingWidget::reArrang);
    bar->hide();
    QCOMPARE(arrange.count(), 1);
    bar->show();
    QCOMPARE(arrange.count(), 2);
    arrange.clear();
    QTest::keyClick(m_composer->input(), Qt::Key_A);
    for (int line = 0; line < 3; ++line)
        QTest::keyClick(m_composer->input(), Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(arrange.count() >= 1);
    const int grown = m_composer->height();
    QVERIFY(grown > scale(32) + 2 * scale(10) + 2 * scale(2));
    m_composer->clearInput();
    arrange.clear();
    QTest::mousePress(button(), Qt::LeftButton);
    QVERIFY(arrange.count() >= 1);
    QTest::mouseRelease(button(), Qt::LeftButton);
}

// Up at the very start and Down at the very end leave the input to scroll the chat; on the
// first or last line they first jump to that end; with Shift they only select.
void tst_ComposerBar::upAndDownLeaveTheInputAtItsEnds()
{
    makeComposer();
    CustomTextEdit *input = m_composer->input();
    input->setMessageText(QStringLiteral("first\nsecond"));
    QSignalSpy ups(m_composer, &MessageEditingWidget::upKeyPressed);
    QSignalSpy downs(m_composer, &MessageEditingWidget::downKeyPressed);
    QTextCursor cursor = input->textCursor();
    cursor.setPosition(3);
    input->setTextCursor(cursor);
    QTest::keyClick(input, Qt::Key_Up);
    QCOMPARE(ups.count(), 0);
    QCOMPARE(input->textCursor().position(), 0);
    QTest::keyClick(input, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(ups.count(), 0);
    QTest::keyClick(input, Qt::Key_Up);
    QCOMPARE(ups.count(), 1);

    cursor.setPosition(8);
    input->setTextCursor(cursor);
    QTest::keyClick(input, Qt::Key_Down);
    QCOMPARE(downs.count(), 0);
    QVERIFY(input->textCursor().atEnd());
    QTest::keyClick(input, Qt::Key_Down);
    QCOMPARE(downs.count(), 1);
}

// The input's send key, pasted files and pictures, Escape and every text change reach the
// bar's owner; a click of the send button asks to send too.
void tst_ComposerBar::inputSignalsReachTheOwner()
{
    makeComposer();
    QSignalSpy sends(m_composer, &MessageEditingWidget::sendMessage);
    QSignalSpy changes(m_composer, &MessageEditingWidget::inputTextChanged);
    QSignalSpy escapes(m_composer, &MessageEditingWidget::escapePressed);
    QSignalSpy files(m_composer, &MessageEditingWidget::clipboardData);
    QSignalSpy pictures(m_composer, &MessageEditingWidget::clipboardImageData);
    QSignalSpy inputChanges(m_composer->input(), &QTextEdit::textChanged);
    QTest::keyClicks(m_composer->input(), QStringLiteral("hi"));
    QVERIFY(changes.count() >= 2);
    QCOMPARE(changes.count(), inputChanges.count());
    QTest::keyClick(m_composer->input(), Qt::Key_Return);
    QTest::mouseClick(button(), Qt::LeftButton);
    QCOMPARE(sends.count(), 2);
    QTest::keyClick(m_composer->input(), Qt::Key_Escape);
    QCOMPARE(escapes.count(), 1);
    QMimeData local;
    local.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    m_composer->input()->processMimeData(&local);
    QCOMPARE(files.count(), 1);
    QMimeData picture;
    picture.setImageData(QImage(2, 2, QImage::Format_RGB32));
    m_composer->input()->processMimeData(&picture);
    QCOMPARE(pictures.count(), 1);
    m_composer->clearInput();
    QCOMPARE(m_composer->sendRecordMode(), int(MessageEditingWidget::RecordMode));
}

// The pickers and dialogs are the chat window's: the bar only asks for them. The emoji picker
// opens on a click or as the pointer reaches its button and is put away when the pointer
// moves to the input or the send button; a chosen emoji enters at the cursor.
void tst_ComposerBar::buttonsAndPointerAskForPickers()
{
    makeComposer();
    QSignalSpy shows(m_composer, &MessageEditingWidget::showEmojiWidget);
    QSignalSpy hides(m_composer, &MessageEditingWidget::hideEmojiWidget);
    QSignalSpy attaches(m_composer, &MessageEditingWidget::attachBtnClicked);
    QSignalSpy polls(m_composer, &MessageEditingWidget::pollBtnClicked);
    QtMaterialIconButton *emoji = iconButton(QStringLiteral(":/Images/ic_emoji.png"));
    QtMaterialIconButton *poll = iconButton(QStringLiteral(":/Images/ic_create_poll.png"));
    QVERIFY(emoji && poll);
    QTest::mouseClick(emoji, Qt::LeftButton);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(emoji, &enter);
    QCOMPARE(shows.count(), 2);
    QApplication::sendEvent(m_composer->input(), &enter);
    QApplication::sendEvent(button(), &enter);
    QCOMPARE(hides.count(), 2);
    QTest::mouseClick(iconButton(QStringLiteral(":/Images/ic_attach.png")), Qt::LeftButton);
    QCOMPARE(attaches.count(), 1);
    QTest::mouseClick(poll, Qt::LeftButton);
    QCOMPARE(polls.count(), 1);
    m_composer->hidePollButton();
    QVERIFY(poll->isHidden());

    const QString grin = QString::fromUcs4(U"\U0001F600");
    m_composer->setInputText(QStringLiteral("ab"));
    QTextCursor cursor = m_composer->input()->textCursor();
    cursor.setPosition(1);
    m_composer->input()->setTextCursor(cursor);
    m_composer->insertTag(grin);
    QCOMPARE(m_composer->trimmedMessage(), QStringLiteral("a") + grin + QStringLiteral("b"));
    QCOMPARE(m_composer->sendRecordMode(), int(MessageEditingWidget::SendMode));
    QCOMPARE(m_window->focusWidget(), m_composer->input());
}

void tst_ComposerBar::dimmedUnlessRegular_data()
{
    QTest::addColumn<QVariant>("state");
    QTest::addColumn<bool>("dimmed");
    QTest::newRow("regular") << QVariant(QStringLiteral("Regular")) << false;
    QTest::newRow("send-files dialog shown") << QVariant(QStringLiteral("FileSenderState")) << true;
    QTest::newRow("never set") << QVariant() << true;
}

// Behind the send-files dialog the margins around the bar are dimmed; in the regular chat they
// show nothing.
void tst_ComposerBar::dimmedUnlessRegular()
{
    QFETCH(QVariant, state);
    QFETCH(bool, dimmed);
    makeComposer();
    m_composer->setProperty("state", state);
    const QImage painted = WidgetPixels::render(*m_composer);
    const QColor corner = painted.pixelColor(1, 1);
    const QColor expected = dimmed ? QColor::fromRgbF(0, 0, 0, 0.7) : QColor(Qt::transparent);
    QVERIFY2(WidgetPixels::near(corner, expected), qPrintable(WidgetPixels::argb(corner)));
}

// Under a real X server the bar in Persian and English, with text, waiting to record and
// recording, looks as the committed references. The pictures are taken in a child.
void tst_ComposerBar::screenshotsMatchReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    if (mode.isEmpty()) {
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    const bool update = mode == "update";
    EmojiManager::instance()->init();
    QStringList mismatches;
    const auto check = [&](const QString &name) {
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        if (QWidget *focused = m_window->focusWidget())
            focused->clearFocus();
        if (!ScreenshotReference::matches(m_window->grab().toImage(), references, name, update))
            mismatches << name;
    };
    const QList<QPair<QString, QString>> languages{{QStringLiteral("english"), QStringLiteral("en")},
                                                    {QStringLiteral("default"), QStringLiteral("fa")}};
    for (const auto &language : languages) {
        ComposerTestSupport::useLanguage(language.first);
        makeComposer();
        check(QStringLiteral("composer-%1-record").arg(language.second));
        QTest::mousePress(button(), Qt::LeftButton);
        m_composer->updateHeight();
        check(QStringLiteral("composer-%1-recording").arg(language.second));
        QTest::mouseRelease(button(), Qt::LeftButton, {}, QPoint(5, -20));
        m_composer->setInputText(language.second == QLatin1String("en") ? QStringLiteral("See you at 8 ") + QString::fromUcs4(U"\U0001F600")
                                                                         : QStringLiteral("ساعت ۸ می‌بینمت ") + QString::fromUcs4(U"\U0001F600"));
        check(QStringLiteral("composer-%1-text").arg(language.second));
        cleanup();
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                      .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

QTEST_MAIN(tst_ComposerBar)
#include "tst_composerbar.moc"
