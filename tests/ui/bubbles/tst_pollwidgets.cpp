/*
 * Drives the poll widgets through real Qt objects and checks what they show, send and store.
 * PollData or PollResult objects built by the helpers go into a vote body or a results popup, and
 * the tests then read back texts, checked ids, rendered pixels and toasts. Some tests only watch
 * or emit the signals of the PollManager singleton, while others connect it to a local test server
 * and wait for its answers. Each test gets a new window and drops the manager singletons
 * afterwards, so no stored vote or connection reaches the next one. The last test compares whole
 * windows with reference pictures in a child process.
 */
#include "bubbles/PollOptionViewer.h"
#include "bubbles/PollOptionWidget.h"
#include "bubbles/PollResultWidget.h"
#include "bubbles/PollWidget.h"
#include "composer/CreatePollWidget.h"
#include "composer/PollChoiceWidget.h"
#include "kit/CheckBox.h"
#include "kit/FlatTextArea.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/IconViewer.h"
#include "kit/LanguageManager.h"
#include "kit/PopupManager.h"
#include "kit/RadioButton.h"
#include "kit/ThemeHandler.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "managers/polls/PollManager.h"
#include "model/message/MessageMetaTypes.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "composer/CustomTextEdit.h"
#include "kit/LineEditWithEmoji.h"
#include "support/KeyboardText.h"
#include "support/ManualAnimationClock.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"
#include "support/WebApiServerRig.h"
#include "support/WidgetPixels.h"
#include "text/EmojiManager.h"
#include "testserver/PostFeedbackTestService.h"
#include "webapi/KelvaniWebApi.h"
#include "webapi/WebApiMetaTypes.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

using Inputs = QHash<QString, QJsonValue>;

const char kScreenshotVariable[] = "KELVANI_POLL_SCREENSHOTS";

// A bold run, a link and a local picture in one string. Anything that reads it as HTML loses the
// tags, so comparing the shown text with this constant reveals whether markup was interpreted.
const QString kMarkup = QStringLiteral("<b>bold</b> <a href=\"http://example.org\">link</a> "
                                       "<img src=\"file:///etc/hostname\">");

// Switches the interface language while the test runs. The fonts object is dropped so that the
// next use builds one under the new language; the tests therefore call this before they build the
// widgets they check.
void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
    Fonts::deleteInstance();
}

// Looks the key up when called, so the expected text follows whatever language is active at that
// moment.
QString translated(const char *context, const char *key)
{
    return QCoreApplication::translate(context, key);
}

// What a label shows: its markup read as Qt reads it, or its text as it stands.
QString shownText(const QLabel *label)
{
    // A label left to detect its format shows plain text unless Qt takes it for markup, so the
    // same detection is applied here. Text that passes it goes through QTextDocument and comes
    // back without its tags.
    if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()))
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// A poll whose options are "option <id>", ids as given.
PollData makePoll(const QString &pollId, int type, const QStringList &ids, const QString &question = QStringLiteral("Tea?"))
{
    // With an empty id list the poll has no options, which lets a caller add options with texts of
    // its own.
    PollData poll;
    poll.setPollId(pollId);
    poll.setQuestion(question);
    poll.setType(type);
    poll.setEnable(true);
    // Options go in exactly as listed, without sorting, so a test can hand over "2", "10", "1" and
    // see what order the body makes of them.
    for (const QString &id : ids)
        poll.addOption(PollOption(id, QStringLiteral("option ") + id, false));
    return poll;
}

// "id:votes" items into a result whose option texts are "option <id>".
PollResult makeResult(const QString &pollId, const QStringList &options, int totalVotes)
{
    // Each item must contain a colon, because the part after it is read unconditionally. "1:3"
    // becomes option id "1" with the text "option 1" and the vote count "3", passed as a string.
    QJsonArray array;
    for (const QString &item : options) {
        const QStringList parts = item.split(QLatin1Char(':'));
        array.append(QJsonObject{{QStringLiteral("OptionID"), parts.at(0)},
                                 {QStringLiteral("Text"), QStringLiteral("option ") + parts.at(0)},
                                 {QStringLiteral("VotesCount"), parts.at(1)}});
    }
    PollResult result;
    // The result is filled through its JSON parser, so the tests also cover the reading of counts
    // given as strings. The JSON holds no poll id, which is why it is set separately afterwards.
    result.fromJson({{QStringLiteral("LastUpdate"), "1"},
                     {QStringLiteral("Question"), QStringLiteral("Tea?")},
                     {QStringLiteral("TotalVotes"), QString::number(totalVotes)},
                     {QStringLiteral("Options"), array},
                     {QStringLiteral("UserVote"), QString()}});
    result.setPollId(pollId);
    return result;
}

// "text share count" per row, in display order.
QStringList rowsOf(const PollResultWidget *popup)
{
    // Uses the row's final share, which is available without showing the popup, and not the label
    // that counts up during the animation.
    QStringList rows;
    for (const PollOptionViewer *viewer : popup->viewers())
        rows << QStringLiteral("%1 %2 %3").arg(viewer->optionText()).arg(viewer->percent()).arg(viewer->votes());
    return rows;
}

QStringList sharesOf(const PollResultWidget *popup)
{
    QStringList shares;
    for (const PollOptionViewer *viewer : popup->viewers())
        shares << QString::number(viewer->percent());
    return shares;
}

// Pixels of the row painted in the bar's colour.
int barPixels(PollOptionViewer *viewer)
{
    // Renders the row and counts the pixels close to the theme's primary colour, so an empty bar
    // has to give exactly 0.
    const QImage image = WidgetPixels::render(*viewer);
    const QColor bar = ThemeHandler::instance()->getColor(QStringLiteral("primary_color"));
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += WidgetPixels::near(image.pixelColor(x, y), bar) ? 1 : 0;
    return count;
}

// Pixels the row painted below the line top.
int paintedBelow(PollOptionViewer *viewer, int top)
{
    // Counting starts one line under the given one, and a pixel counts as soon as it is not fully
    // transparent.
    const QImage image = WidgetPixels::render(*viewer);
    int count = 0;
    for (int y = top + 1; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    return count;
}

// A row can hold several icons of which some are hidden, so the click goes to the one visible
// within the row, the last if there are several. The row must not be null. The check inside leaves
// only this helper: the failure is recorded, but the calling test runs on.
void clickOption(PollOptionWidget *row)
{
    IconViewer *image = nullptr;
    for (IconViewer *candidate : row->findChildren<IconViewer *>())
        if (candidate->isVisibleTo(row))
            image = candidate;
    QVERIFY(image);
    QTest::mouseClick(image, Qt::LeftButton);
}

// Returns null when no row has the id, so pass only ids that the poll was built with.
PollOptionWidget *rowOf(const PollWidget &body, const QString &id)
{
    for (PollOptionWidget *row : body.optionWidgets())
        if (row->option().optionId() == id)
            return row;
    return nullptr;
}

// The ids come in row order, not in the order they were clicked or stored.
QStringList checkedIds(const PollWidget &body)
{
    QStringList ids;
    for (const PollOptionWidget *row : body.optionWidgets())
        if (row->isSelected())
            ids << row->option().optionId();
    return ids;
}

// False as soon as one row or one button is disabled. A test that needs to know which one must ask
// that widget itself.
bool isOpen(const PollWidget &body)
{
    for (const PollOptionWidget *row : body.optionWidgets())
        if (!row->isEnabled())
            return false;
    return body.voteButton()->isEnabled() && body.resultsButton()->isEnabled();
}

// The poll manager wired to the web API as the core wires it, against the local server.
struct ServerRig {
    // Closes the loop between manager and API: a request leaves through start, and both results
    // and reply reports come back to the manager. The manager is fetched here because cleanup
    // deletes it after each test, so every rig has to connect the current one.
    ServerRig()
    {
        web.seedSession();
        PollManager *manager = PollManager::instance();
        QObject::connect(manager, &AbstractManager::start, &api, &KelvaniWebApi::start);
        QObject::connect(api.handler(), &ProcedureHandler::result, manager, &AbstractManager::result);
        QObject::connect(api.handler(), &ProcedureHandler::replyReport, manager, &AbstractManager::processReply);
    }
    WebApiServerRig web;
    // Built from pointers into the rig above it, so it must stay declared after it: members are
    // created in this order and destroyed in reverse, which keeps the server alive as long as this
    // service.
    PostFeedbackTestService feedback{&web.server, &web.service};
    KelvaniWebApi api;
};

} // namespace

// Qt Test runs init and cleanup around every test row, and a slot ending in _data supplies the
// rows for the slot of the same name without that ending. A new test has to be declared among the
// private slots to be run.
class tst_PollWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void resultRowsShowShares_data();
    void resultRowsShowShares();
    void countsReadInTheirLanguage_data();
    void countsReadInTheirLanguage();
    void barGrowsAfterItsFirstThird_data();
    void barGrowsAfterItsFirstThird();
    void confirmClosesThePopup();
    void pollTextsShowAsTyped();
    void emojiAreDrawnAsInTexts();
    void questionAndKeysGrowWithTheScale_data();
    void questionAndKeysGrowWithTheScale();

    void optionsInTextOrderOfTheirIds();
    void votingSendsTheChosenIds_data();
    void votingSendsTheChosenIds();
    void announcedVoteClosesOnlyItsPoll_data();
    void announcedVoteClosesOnlyItsPoll();
    void paidPollShowsOnlyANotice();

    void voteIsStoredAndClosesTheBody();
    void eachBodyShowsItsOwnResults();
    void refusalsLeaveTheBodyOpen_data();
    void refusalsLeaveTheBodyOpen();

    void screenshotsMatchReferences();

private:
    // The caller owns the returned body although it also has the window as parent. It has to be
    // destroyed before the window, which holds for a local variable, since cleanup runs after the
    // test function has returned.
    std::unique_ptr<PollWidget> makeBody(const PollData &poll);

    // Set only by tests that step through animations, and null in the others. It is created before
    // the popup is shown, so that its animations advance by advanceBy and not by real time.
    std::unique_ptr<ManualAnimationClock> m_clock;
    // Parent of the bodies and popups, replaced by init for each test row.
    std::unique_ptr<QWidget> m_window;
};

void tst_PollWidgets::initTestCase()
{
    // Signal arguments can be recorded by a spy or queued only if their types are known to Qt. The
    // hash is registered under its spelled-out name because the alias used here is local to this
    // file.
    registerMessageMetaTypes();
    registerWebApiMetaTypes();
    qRegisterMetaType<Inputs>("QHash<QString,QJsonValue>");
}

void tst_PollWidgets::init()
{
    // Every test starts in English; one that needs another language switches after this.
    useLanguage(QStringLiteral("english"));
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    m_window->setStyleSheet(ThemeHandler::instance()->styleSheet());
    m_window->show();
    // Both singletons are handed the new window each time, since cleanup destroys the previous one
    // along with them.
    PopupManager::setMainWindow(m_window.get());
    ToastMessage::setMainWindow(m_window.get());
    // The manager announces toasts by key only, so it has to be connected to the toast here. Both
    // ends are deleted in cleanup, and the connection goes with them.
    connect(PollManager::instance(), &PollManager::showToastMessage, ToastMessage::instance(),
            [](const char *key) { ToastMessage::instance()->showToastMessage(key); });
}

// The order matters. Stored votes are removed while the manager still exists, the singletons that
// were given the window go before the window, and the clock goes last, after the widgets whose
// animations it drives.
void tst_PollWidgets::cleanup()
{
    PollManager::instance()->removeAllDbs();
    PollManager::deleteInstance();
    PopupManager::deleteInstance();
    ToastMessage::deleteInstance();
    m_window.reset();
    m_clock.reset();
}

std::unique_ptr<PollWidget> tst_PollWidgets::makeBody(const PollData &poll)
{
    auto body = std::make_unique<PollWidget>(m_window.get());
    body->setPoll(poll, false);
    // No layout manages the window's children, so the body has to be brought to its own preferred
    // size before it is rendered or clicked.
    body->adjustSize();
    body->show();
    return body;
}

void tst_PollWidgets::resultRowsShowShares_data()
{
    QTest::addColumn<QStringList>("options");   // "id:votes"
    QTest::addColumn<int>("total");
    QTest::addColumn<QStringList>("rows");      // "text share votes" in display order

    QTest::newRow("3 and 1 of 4") << QStringList{"1:3", "2:1"} << 4
                                  << QStringList{"option 1 75 3", "option 2 25 1"};
    // 339 of 1000 is 33.9 percent and 661 is 66.1; cutting the fractions gives 33 and 66, which
    // add up to 99.
    QTest::newRow("33.9 shows 33, shares need not add up") << QStringList{"1:339", "2:661"} << 1000
                                                          << QStringList{"option 1 33 339", "option 2 66 661"};
    // One vote of three is 33.3 percent, cut to 33. The rows come back as "1", "10", "2" because
    // ids are compared as text and not as numbers.
    QTest::newRow("ids in text order") << QStringList{"2:1", "10:1", "1:1"} << 3
                                       << QStringList{"option 1 33 1", "option 10 33 1", "option 2 33 1"};
    QTest::newRow("nobody voted: 0 for all") << QStringList{"1:0", "2:0"} << 0
                                             << QStringList{"option 1 0 0", "option 2 0 0"};
    // Five votes from two voters would be 250 percent; the share is held at 100, while the count
    // still reads 5.
    QTest::newRow("counts above the voters stay on the track") << QStringList{"1:5"} << 2
                                                               << QStringList{"option 1 100 5"};
}

// Each option's share is its votes out of the voters, truncated; a poll nobody voted in
// shows 0 everywhere instead of dividing by nothing.
void tst_PollWidgets::resultRowsShowShares()
{
    QFETCH(QStringList, options);
    QFETCH(int, total);
    QFETCH(QStringList, rows);
    // The popup is never shown here: setting the result alone must settle the shares, without any
    // animation.
    PollResultWidget popup(m_window.get());
    popup.setResult(makeResult(QStringLiteral("p"), options, total));
    QCOMPARE(rowsOf(&popup), rows);
}

void tst_PollWidgets::countsReadInTheirLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("votes");
    QTest::addColumn<QString>("count");
    QTest::newRow("english one") << "english" << 1 << "1 person";
    QTest::newRow("english none") << "english" << 0 << "0 people";
    QTest::newRow("english three") << "english" << 3 << "3 people";
    // The language word "default" selects Persian in these tests. The digits stay Western and the
    // noun is the same for 1 and 3.
    QTest::newRow("persian one") << "default" << 1 << QString::fromUtf8("1 نفر");
    QTest::newRow("persian three") << "default" << 3 << QString::fromUtf8("3 نفر");
}

// An option's count and the voters' total read as the language counts: one person, three
// people ("1 people" is no English); Persian has one form for every number.
void tst_PollWidgets::countsReadInTheirLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, votes);
    QFETCH(QString, count);
    useLanguage(language);
    PollResultWidget popup(m_window.get());
    // A single option gets all the votes, so its own count and the total are the same number and
    // one expected string serves both.
    popup.setResult(makeResult(QStringLiteral("p"), {QStringLiteral("1:%1").arg(votes)}, votes));
    QCOMPARE(popup.viewers().first()->countText(), count);
    QCOMPARE(popup.totalText(), count);
}

void tst_PollWidgets::barGrowsAfterItsFirstThird_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("sign");
    QTest::newRow("english") << "english" << "%";
    QTest::newRow("persian") << "default" << QString::fromUtf8("٪");
}

// Showing the popup grows each bar over 300 ms: nothing is drawn and 0 shows during the
// first third, then the bar and its label count up to the share, the label drawn inside the
// row; a row of no votes stays empty. The sign follows the number ("75%") in both languages.
void tst_PollWidgets::barGrowsAfterItsFirstThird()
{
    QFETCH(QString, language);
    QFETCH(QString, sign);
    useLanguage(language);
    m_clock = std::make_unique<ManualAnimationClock>();
    auto *popup = new PollResultWidget(m_window.get());
    popup->setResult(makeResult(QStringLiteral("p"), {"1:3", "2:1", "3:0"}, 4));
    PopupManager::showPopUp(popup, true);
    // 90 ms is still within the first 100 of the 300 ms, so the bar has not started to grow.
    m_clock->advanceBy(90);
    const auto label = [&](int number) { return QString::number(number) + sign; };
    PollOptionViewer *leading = popup->viewers().at(0);
    PollOptionViewer *empty = popup->viewers().at(2);
    QCOMPARE(leading->barLength(), 0);
    QCOMPARE(leading->percentText(), label(0));
    QCOMPARE(barPixels(leading), 0);

    // 490 ms have now passed, well beyond the 300, so each bar and label must have reached its
    // final value.
    m_clock->advanceBy(400);
    QCOMPARE(leading->percentText(), label(75));
    QVERIFY(leading->barLength() > 0);
    QVERIFY(barPixels(leading) > 0);
    // The share's label hangs below the bar and the count; the row must not cut it off.
    QVERIFY(paintedBelow(leading, leading->findChild<QLabel *>()->geometry().bottom()) > 0);
    QCOMPARE(popup->viewers().at(1)->percentText(), label(25));
    // 25 percent has to draw a shorter bar than 75; the exact lengths depend on the row's width
    // and are not fixed here.
    QVERIFY(popup->viewers().at(1)->barLength() < leading->barLength());
    QCOMPARE(empty->barLength(), 0);
    QCOMPARE(empty->percentText(), label(0));
    QCOMPARE(barPixels(empty), 0);
}

// "Confirm" closes the popup.
void tst_PollWidgets::confirmClosesThePopup()
{
    m_clock = std::make_unique<ManualAnimationClock>();
    auto *popup = new PollResultWidget(m_window.get());
    popup->setResult(makeResult(QStringLiteral("p"), {"1:1"}, 1));
    PopupManager::showPopUp(popup, true);
    m_clock->advanceBy(200);
    QVERIFY(popup->isVisible());
    QSignalSpy hidden(popup, &AbstractPopUp::popUpHide);
    // Takes the first flat button found in the popup. If the popup gets a second one, this lookup
    // needs a way to tell them apart.
    popup->findChild<QtMaterialFlatButton *>()->click();
    // Checked right after the click without advancing the clock, so hiding must be announced once
    // and take effect at once.
    QCOMPARE(hidden.count(), 1);
    QVERIFY(!popup->isVisible());
}

// An emoji in the question and in the options is the coloured picture a text bubble shows,
// as tall as the line, not the font's small grey glyph; it still reads back as its
// character.
void tst_PollWidgets::emojiAreDrawnAsInTexts()
{
    // The emoji are set up before the body is built, because the body is expected to draw them
    // from the start.
    EmojiManager::instance()->init();
    const QString apple = QString::fromUcs4(U"\U0001F34E");
    PollData poll = makePoll(QStringLiteral("p"), PollType::Radio, {}, QStringLiteral("Fruit ") + apple);
    // The options are added by hand because makePoll gives each one a fixed text.
    poll.addOption(PollOption(QStringLiteral("1"), apple + QStringLiteral(" apple"), false));
    poll.addOption(PollOption(QStringLiteral("2"), QStringLiteral("pear"), false));
    auto body = makeBody(poll);
    // The question must give back the emoji character itself, not the placeholder that a text
    // document keeps where a picture is embedded.
    QCOMPARE(body->questionText(), QStringLiteral("Fruit ") + apple);
    // How tall the apple's red stands: a font's emoji glyph at the text's small point size
    // is far below the line's height, the picture fills most of it.
    const auto redHeight = [](QWidget *widget) {
        const QImage image = WidgetPixels::render(*widget);
        // The bounds start crossed over, so a picture without any strong red leaves the bottom at
        // -1 and the height comes out as 0.
        int top = image.height();
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 200 && c.red() > 150 && c.green() < 90 && c.blue() < 90) {
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
            }
        }
        return bottom < 0 ? 0 : bottom - top + 1;
    };
    auto *question = body->findChild<QTextEdit *>();
    const int questionLine = QFontMetrics(question->document()->defaultFont()).height();
    QVERIFY2(redHeight(question) >= questionLine * 6 / 10, qPrintable(QString::number(redHeight(question))));
    const int optionLine = QFontMetrics(Fonts::getFont(NORMAL_FONT_SIZE, false)).height();
    QVERIFY2(redHeight(body->optionWidgets().at(0)) >= optionLine * 6 / 10,
             qPrintable(QString::number(redHeight(body->optionWidgets().at(0)))));
    // The option without an emoji must show no red at all, which proves that the measured red
    // comes from the apple and not from the row's own drawing.
    QCOMPARE(redHeight(body->optionWidgets().at(1)), 0);
}

void tst_PollWidgets::questionAndKeysGrowWithTheScale_data()
{
    QTest::addColumn<double>("factor");
    QTest::newRow("scale 150") << 1.5;
    QTest::newRow("scale 200") << 2.0;
}

// The poll's question and its two keys grow with the interface scale as the answers beside
// them do: at scale 150 they stayed at their unscaled size, the question's letters about 7
// pixels high in a bubble drawn half as large again.
void tst_PollWidgets::questionAndKeysGrowWithTheScale()
{
    QFETCH(double, factor);
    const PollData poll = makePoll(QStringLiteral("p"), PollType::Radio, {QStringLiteral("1"), QStringLiteral("2")});
    struct Measures {
        int questionLine;
        QSize key;
        int keyLine;
    };
    // The scale is a global, so it is put back right after the body is built and before any check
    // can end the test. The sizes read afterwards are therefore those the body took on while it
    // was being built.
    const double before = uiScaleFactor;
    const auto measure = [&](double at) {
        uiScaleFactor = at;
        auto body = makeBody(poll);
        uiScaleFactor = before;
        const QFont question = body->findChild<QTextEdit *>()->document()->defaultFont();
        // One key is measured by its size and the other by its font, so both keys have a part in
        // the check.
        return Measures{QFontMetrics(question).height(), body->voteButton()->size(),
                        QFontMetrics(body->resultsButton()->font()).height()};
    };
    const Measures plain = measure(1.0);
    const Measures scaled = measure(factor);
    // A font's line heights come in steps: most of the factor is grown with it.
    const auto grown = [factor](int base, int now) { return now >= base * factor * 0.85; };
    // A line of 20 pixels at factor 1.5 must reach 20 * 1.5 * 0.85 = 25.5, so at least 26 pixels.
    QVERIFY2(grown(plain.questionLine, scaled.questionLine),
             qPrintable(QStringLiteral("question line %1 at 100, %2 scaled").arg(plain.questionLine).arg(scaled.questionLine)));
    QVERIFY2(grown(plain.keyLine, scaled.keyLine),
             qPrintable(QStringLiteral("key text line %1 at 100, %2 scaled").arg(plain.keyLine).arg(scaled.keyLine)));
    QVERIFY2(grown(plain.key.width(), scaled.key.width()) && grown(plain.key.height(), scaled.key.height()),
             qPrintable(QStringLiteral("key %1x%2 at 100, %3x%4 scaled")
                                .arg(plain.key.width())
                                .arg(plain.key.height())
                                .arg(scaled.key.width())
                                .arg(scaled.key.height())));
}

// The question and the option texts come from the poll's creator: markup, links and local
// pictures in them show as the characters typed, in the body and in the results.
void tst_PollWidgets::pollTextsShowAsTyped()
{
    PollData poll = makePoll(QStringLiteral("p"), PollType::Radio, {}, kMarkup);
    poll.addOption(PollOption(QStringLiteral("1"), kMarkup, false));
    poll.addOption(PollOption(QStringLiteral("2"), kMarkup, false));
    poll.setType(PollType::Checkbox);
    auto body = makeBody(poll);
    QCOMPARE(body->questionText(), kMarkup);
    // The same poll is shown once with check boxes and once with radio buttons, so that the texts
    // of both kinds of row are checked.
    poll.setType(PollType::Radio);
    auto radioBody = makeBody(poll);
    for (const PollWidget *shown : {body.get(), radioBody.get()}) {
        for (const PollOptionWidget *row : shown->optionWidgets()) {
            QStringList texts;
            for (const QLabel *label : row->findChildren<QLabel *>())
                if (label->isVisibleTo(row) && !label->text().isEmpty())
                    texts << shownText(label);
            // Comparing the whole list demands exactly one visible label with text per row, so a
            // text that is split or shown twice fails as well.
            QCOMPARE(texts, QStringList{kMarkup});
        }
    }

    PollResult result;
    // Written out here because makeResult fixes the question and the option texts.
    result.fromJson({{QStringLiteral("LastUpdate"), "1"}, {QStringLiteral("Question"), kMarkup},
                     {QStringLiteral("TotalVotes"), "1"},
                     {QStringLiteral("Options"), QJsonArray{QJsonObject{{QStringLiteral("OptionID"), "1"},
                                                                        {QStringLiteral("Text"), kMarkup},
                                                                        {QStringLiteral("VotesCount"), "1"}}}},
                     {QStringLiteral("UserVote"), ""}});
    PollResultWidget popup(m_window.get());
    popup.setResult(result);
    QCOMPARE(popup.question(), kMarkup);
    const auto *optionArea = popup.viewers().first()->findChild<FlatTextArea *>();
    QCOMPARE(optionArea->getText(0, -1), kMarkup);
    // Markup typed as text is exported with its angle brackets escaped, as "&lt;img", so a plain
    // "<img" can appear only if the document holds a real picture.
    QVERIFY(!optionArea->document()->toHtml().contains(QLatin1String("<img")));
}

// Options are shown in the text order of their ids, so "10" comes between "1" and "2".
void tst_PollWidgets::optionsInTextOrderOfTheirIds()
{
    // The ids are given out of order, so the expected order cannot come about just by keeping the
    // order they were added in.
    auto body = makeBody(makePoll(QStringLiteral("p"), PollType::Radio, {"2", "10", "1"}));
    QStringList order;
    for (const PollOptionWidget *row : body->optionWidgets())
        order << row->option().optionId();
    QCOMPARE(order, (QStringList{"1", "10", "2"}));
}

void tst_PollWidgets::votingSendsTheChosenIds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("clicked");
    QTest::addColumn<QString>("vote");   // empty: nothing is sent

    QTest::newRow("radio: a second choice unchecks the first") << int(PollType::Radio) << QStringList{"1", "2"} << "2";
    QTest::newRow("radio: clicking the chosen one keeps it") << int(PollType::Radio) << QStringList{"3", "3"} << "3";
    QTest::newRow("check boxes add up") << int(PollType::Checkbox) << QStringList{"1", "3"} << "1,3";
    // Clicking 1, 3 and 1 again switches the first box on and off, which leaves only "3".
    QTest::newRow("check box clicked twice is unchecked") << int(PollType::Checkbox) << QStringList{"1", "3", "1"} << "3";
    QTest::newRow("nothing chosen") << int(PollType::Radio) << QStringList{} << "";
    // No ids are clicked for this type, and pressing "Vote" is expected to end like a vote with
    // nothing chosen.
    QTest::newRow("comment box polls offer no choice") << int(PollType::Commentbox) << QStringList{} << "";
}

// "Vote" sends the checked ids in row order joined by a comma, with an empty comment; with
// none checked it says "No option selected" and sends nothing.
void tst_PollWidgets::votingSendsTheChosenIds()
{
    QFETCH(int, type);
    QFETCH(QStringList, clicked);
    QFETCH(QString, vote);
    auto body = makeBody(makePoll(QStringLiteral("p7"), type, {"1", "2", "3"}));
    for (const QString &id : clicked)
        clickOption(rowOf(*body, id));
    // The spy starts after the options were clicked, so it counts only what the vote button
    // causes. No server is connected in this test; the request is read from the signal.
    QSignalSpy started(PollManager::instance(), &AbstractManager::start);
    body->voteButton()->click();
    if (vote.isEmpty()) {
        QCOMPARE(started.count(), 0);
        // This message belongs to the body's own translation context, whereas the toasts that
        // follow a server reply are looked up under "ToastMessage".
        QCOMPARE(ToastMessage::instance()->text(), translated("PollWidget", "_noOptionSelected"));
        return;
    }
    QCOMPARE(started.count(), 1);
    // The signal carries the kind of procedure first and the hash of its inputs second.
    QCOMPARE(started.first().at(0).value<ApiProcedure::Type>(), ApiProcedure::PollVote);
    const Inputs inputs = started.first().at(1).value<Inputs>();
    QCOMPARE(inputs.value(QStringLiteral("PollID")).toString(), QStringLiteral("p7"));
    // The whole object is compared, so an additional or a missing key fails too.
    QCOMPARE(inputs.value(QStringLiteral("VoteData")).toObject(),
             (QJsonObject{{QStringLiteral("QuestionAnswer"), vote}, {QStringLiteral("QuestionComment"), QString()}}));
}

void tst_PollWidgets::announcedVoteClosesOnlyItsPoll_data()
{
    QTest::addColumn<QString>("stored");      // stored before the body is built; null: none
    QTest::addColumn<QString>("announced");   // "poll:vote" announced afterwards, or empty
    QTest::addColumn<bool>("open");
    QTest::addColumn<QStringList>("checked");

    // Stored as "3,1" but expected as 1, 3, because the checked ids are read back in row order.
    QTest::newRow("stored vote opens voted") << "3,1" << "" << false << QStringList{"1", "3"};
    QTest::newRow("empty stored vote leaves it open") << "" << "" << true << QStringList{};
    QTest::newRow("announced vote closes it") << QString() << "p1:2" << false << QStringList{"2"};
    QTest::newRow("another poll's vote changes nothing") << QString() << "p2:2" << true << QStringList{};
    // Splitting "p1:" gives the poll id and an empty vote. An announced empty vote closes the
    // body, unlike the empty stored vote above, which leaves it open.
    QTest::newRow("an empty vote closes it with nothing checked") << QString() << "p1:" << false << QStringList{};
    // The stored vote names no option of this poll, yet it still counts as a vote and closes the
    // body.
    QTest::newRow("unknown ids mark nothing") << "9" << "" << false << QStringList{};
}

// A vote of this poll, stored earlier or announced by the manager, closes the body with the
// user's choices checked; "Show results" stays available.
void tst_PollWidgets::announcedVoteClosesOnlyItsPoll()
{
    QFETCH(QString, stored);
    QFETCH(QString, announced);
    QFETCH(bool, open);
    QFETCH(QStringList, checked);
    // Null means that nothing was stored, while an empty string is stored as a vote, so the test
    // has to ask for null and not for emptiness. Storing comes before the body is built, because
    // the body looks up an earlier vote when it gets its poll.
    if (!stored.isNull())
        PollManager::instance()->storeVote(QStringLiteral("p1"), stored);
    auto body = makeBody(makePoll(QStringLiteral("p1"), PollType::Checkbox, {"1", "2", "3"}));
    if (!announced.isEmpty()) {
        const QStringList parts = announced.split(QLatin1Char(':'));
        // The manager's signal is emitted directly in place of a server's reply, so nothing is
        // stored and only the body's reaction is tested.
        emit PollManager::instance()->voteSubmitted(parts.at(0), parts.at(1));
    }
    QCOMPARE(isOpen(*body), open);
    QCOMPARE(checkedIds(*body), checked);
    QVERIFY(body->resultsButton()->isEnabled());
}

// A poll that asks for payment shows only "Unsupported message type": no rows, no buttons,
// and a stored vote is not looked at.
void tst_PollWidgets::paidPollShowsOnlyANotice()
{
    // Option 1 exists in the poll, so this vote would close an ordinary body; here it must make no
    // difference.
    PollManager::instance()->storeVote(QStringLiteral("p1"), QStringLiteral("1"));
    PollData poll = makePoll(QStringLiteral("p1"), PollType::Radio, {"1", "2"});
    poll.setHavePayment(true);
    auto body = makeBody(poll);
    QCOMPARE(body->questionText(), translated("PollWidget", "_unsupportedMessageType"));
    QVERIFY(body->optionWidgets().isEmpty());
    // The test asks whether the button is inside the body, not whether it exists: the answer is
    // also false for a null pointer.
    QVERIFY(!body->isAncestorOf(body->voteButton()));
    QVERIFY(!body->isAncestorOf(body->resultsButton()));
    // Looks through the actual child widgets too, in case rows were created without being listed
    // by the body.
    QVERIFY(body->findChildren<PollOptionWidget *>().isEmpty());
}

// Against the server: the vote is taken, stored under the poll and closes the body with the
// choices checked, and the user hears it was submitted.
void tst_PollWidgets::voteIsStoredAndClosesTheBody()
{
    ServerRig rig;
    QVERIFY(rig.web.isReady());
    rig.feedback.addPoll(QStringLiteral("p1"), QStringLiteral("Tea?"), {"a", "b", "c"});
    auto body = makeBody(makePoll(QStringLiteral("p1"), PollType::Checkbox, {"1", "2", "3"}));
    // The spy has to exist before the click, or an early announcement would be missed.
    QSignalSpy submitted(PollManager::instance(), &PollManager::voteSubmitted);
    clickOption(rowOf(*body, QStringLiteral("1")));
    clickOption(rowOf(*body, QStringLiteral("3")));
    body->voteButton()->click();
    // Runs the event loop until the vote is announced, for 10 seconds at most. The checks below
    // expect body, storage and toast to be up to date by then.
    QVERIFY(submitted.wait(10000));
    QCOMPARE(submitted.last(), (QList<QVariant>{QStringLiteral("p1"), QStringLiteral("1,3")}));
    // A body counts as not open if any one part is disabled, so the vote button is checked by
    // itself as well.
    QVERIFY(!isOpen(*body) && !body->voteButton()->isEnabled());
    QCOMPARE(checkedIds(*body), (QStringList{"1", "3"}));
    QString stored;
    // The return value tells whether a vote was found for the poll; the vote itself arrives in the
    // second argument.
    QVERIFY(PollManager::instance()->storedValue(QStringLiteral("p1"), stored));
    QCOMPARE(stored, QStringLiteral("1,3"));
    QCOMPARE(ToastMessage::instance()->text(), translated("ToastMessage", "_voteSubmitted"));
}

// Two bodies of different polls asking at once each open one popup with their own poll's
// shares, though an answer names no poll; clicking twice still opens one popup.
void tst_PollWidgets::eachBodyShowsItsOwnResults()
{
    ServerRig rig;
    QVERIFY(rig.web.isReady());
    rig.feedback.addPoll(QStringLiteral("p1"), QStringLiteral("Tea?"), {"a", "b"});
    rig.feedback.setOtherVotes(QStringLiteral("p1"), {3, 1});
    rig.feedback.addPoll(QStringLiteral("p2"), QStringLiteral("Coffee?"), {"a", "b", "c"});
    rig.feedback.setOtherVotes(QStringLiteral("p2"), {1, 1, 1});
    auto first = makeBody(makePoll(QStringLiteral("p1"), PollType::Radio, {"1", "2"}));
    auto second = makeBody(makePoll(QStringLiteral("p2"), PollType::Radio, {"1", "2", "3"}));
    // The second click comes while the first request is still unanswered, and the other body asks
    // right after it. Three clicks must lead to two answers.
    first->resultsButton()->click();
    first->resultsButton()->click();
    second->resultsButton()->click();

    QStringList opened;   // "question: shares (popups of that question)" as each opens
    QSignalSpy answers(PollManager::instance(), &PollManager::resultsReady);
    // The singleton outlives this test: listen only while it runs.
    QObject listening;
    // Qt calls the receivers of a signal in the order they were connected. This one is connected
    // after the bodies were built, so whatever they do in response through earlier connections has
    // already happened when it looks for the active popup.
    connect(PollManager::instance(), &PollManager::resultsReady, &listening, [&opened] {
        auto *popup = qobject_cast<PollResultWidget *>(PopupManager::activePopUp());
        if (!popup)
            return;
        // Counts the popups with the same question, so a popup opened twice would show as (2) in
        // the recorded line.
        int popups = 0;
        for (const PollResultWidget *candidate : PopupManager::instance()->findChildren<PollResultWidget *>())
            popups += candidate->question() == popup->question() ? 1 : 0;
        opened << QStringLiteral("%1: %2 (%3)").arg(popup->question(), sharesOf(popup).join(QLatin1Char(' '))).arg(popups);
    });
    QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 2, 10000);
    // Votes of 3 and 1 give 75 and 25; three options with one vote each give 33 apiece. The order
    // is that of the requests.
    QCOMPARE(opened, (QStringList{"Tea?: 75 25 (1)", "Coffee?: 33 33 33 (1)"}));
}

void tst_PollWidgets::refusalsLeaveTheBodyOpen_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("toast");
    // The position in this list decides the code: the first key goes with 350 and the last with
    // 356. Inserting a key shifts all those after it, and the loop's bound of 7 has to match the
    // length of the list.
    const char *keys[] = {"_pollNotFound", "_pollDisabled", "_invalidPollData", "_alreadyVoted",
                          "_notAllowedToVote", "_invalidVoteData", "_resultDisabled"};
    for (int i = 0; i < 7; ++i)
        QTest::newRow(keys[i]) << 350 + i << QString::fromLatin1(keys[i]);
}

// A refused vote or results request shows its toast; the body stays open for another try
// and no popup opens.
void tst_PollWidgets::refusalsLeaveTheBodyOpen()
{
    QFETCH(int, code);
    QFETCH(QString, toast);
    ServerRig rig;
    QVERIFY(rig.web.isReady());
    rig.feedback.addPoll(QStringLiteral("p1"), QStringLiteral("Tea?"), {"a", "b"});
    // Set before anything is clicked, so both the vote and the results request below meet the same
    // refusal.
    rig.feedback.setRefusal(QStringLiteral("p1"), code);
    auto body = makeBody(makePoll(QStringLiteral("p1"), PollType::Radio, {"1", "2"}));
    const QString shown = QCoreApplication::translate("ToastMessage", toast.toLatin1().constData());
    clickOption(rowOf(*body, QStringLiteral("2")));
    body->voteButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(ToastMessage::instance()->text(), shown, 10000);
    QVERIFY(isOpen(*body));
    // The choice must survive the refusal, so that the user can press "Vote" again without
    // choosing anew.
    QCOMPARE(checkedIds(*body), QStringList{"2"});

    // The next refusal shows the same text, so the toast is blanked first. Otherwise the second
    // wait would be satisfied by the message left from the vote.
    ToastMessage::instance()->showMessage(QString());
    body->resultsButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(ToastMessage::instance()->text(), shown, 10000);
    QVERIFY(!qobject_cast<PollResultWidget *>(PopupManager::activePopUp()));
    QVERIFY(isOpen(*body));
}

// Under a real X server the body (open, voted, unsupported), the results popup and the
// creation popup in English and Persian look as the committed references. The pictures are
// taken in a child; KELVANI_POLL_SCREENSHOTS=update writes them anew.
void tst_PollWidgets::screenshotsMatchReferences()
{
    // Without a mode this is the parent run: it starts this same test function in a child process,
    // reports that child's failure and returns. Everything below the branch runs only where the
    // mode is set.
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    if (mode.isEmpty()) {
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    QStringList mismatches;
    // Saves one picture's verdict and carries on, so a single run names all the pictures that
    // differ. The exposure check returns only from this lambda and does not stop the test by
    // itself.
    const auto check = [&](const QString &name) {
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // No caret in the pictures.
        if (QWidget *focused = m_window->focusWidget())
            focused->clearFocus();
        if (!ScreenshotReference::matches(m_window->grab().toImage(), references, name, mode == "update"))
            mismatches << name;
    };
    const QList<QPair<QString, QString>> languages{{QStringLiteral("english"), QStringLiteral("en")},
                                                    {QStringLiteral("default"), QStringLiteral("fa")}};
    for (const auto &language : languages) {
        const bool english = language.second == QLatin1String("en");
        const QString question = english ? QStringLiteral("Tea or coffee?") : QStringLiteral("چای یا قهوه؟");
        const QStringList answers = english ? QStringList{"Tea", "Coffee", "Neither"} : QStringList{"چای", "قهوه", "هیچ‌کدام"};
        const auto poll = [&](const QString &pollId, int type) {
            PollData data = makePoll(pollId, type, {}, question);
            for (int i = 0; i < answers.size(); ++i)
                data.addOption(PollOption(QString::number(i + 1), answers.at(i), false));
            return data;
        };
        // Called by hand to give each language a new window and managers, paired with the cleanup
        // at the end of the loop. It sets English, so the language has to be chosen after it.
        init();
        useLanguage(language.first);
        m_clock = std::make_unique<ManualAnimationClock>();
        // A fixed size keeps the grabbed picture's dimensions the same from run to run, whatever
        // the popups and bodies ask for.
        m_window->setFixedSize(480, 560);
        PollData paid = poll(QStringLiteral("paid"), PollType::Radio);
        paid.setHavePayment(true);
        const QList<QPair<QString, PollData>> bodies{{QStringLiteral("open"), poll(QStringLiteral("open"), PollType::Radio)},
                                                     {QStringLiteral("voted"), poll(QStringLiteral("voted"), PollType::Checkbox)},
                                                     {QStringLiteral("unsupported"), paid}};
        for (const auto &scene : bodies) {
            auto body = makeBody(scene.second);
            body->move(20, 20);
            // Announced in every scene, but only the poll whose id is "voted" reacts, so the open
            // and the unsupported body stay as they were built.
            emit PollManager::instance()->voteSubmitted(QStringLiteral("voted"), QStringLiteral("1,3"));
            check(QStringLiteral("poll-%1-body-%2").arg(language.second, scene.first));
        }

        auto *popup = new PollResultWidget(m_window.get());
        PollResult named;
        QJsonArray options;
        for (int i = 0; i < answers.size(); ++i)
            options.append(QJsonObject{{QStringLiteral("OptionID"), QString::number(i + 1)},
                                       {QStringLiteral("Text"), answers.at(i)},
                                       {QStringLiteral("VotesCount"), QString::number(QList<int>{3, 1, 0}.at(i))}});
        // Votes of 3, 1 and 0 out of 4 put a long bar, a short one and an empty one into a single
        // picture: 75, 25 and 0 percent.
        named.fromJson({{QStringLiteral("LastUpdate"), "1"}, {QStringLiteral("Question"), question},
                        {QStringLiteral("TotalVotes"), "4"}, {QStringLiteral("Options"), options},
                        {QStringLiteral("UserVote"), ""}});
        popup->setResult(named);
        PopupManager::showPopUp(popup, true);
        // Twice the 300 ms the bars need, so the picture shows them at rest at their full length.
        m_clock->advanceBy(600);
        check(QStringLiteral("poll-%1-results").arg(language.second));
        // The results popup is closed and given time on the clock before the next popup opens, so
        // that it is not left in the creation picture.
        PopupManager::hideActivePopUp();
        m_clock->advanceBy(600);

        CreatePollWidget::instance()->start(QStringLiteral("c1"));
        m_clock->advanceBy(600);
        CreatePollWidget::instance()->questionInput()->setMessageText(question);
        // Only the first two of the three answers are typed, into the first two choice fields.
        for (int i = 0; i < 2; ++i) {
            LineEditWithEmoji *input = CreatePollWidget::instance()->choices().at(i)->input();
            // The field gets the focus before the keys are sent; the check removes it again before
            // the picture is taken.
            input->setFocus();
            KeyboardText::type(input, answers.at(i));
        }
        check(QStringLiteral("poll-%1-create").arg(language.second));
        // The creation popup is a singleton that cleanup does not delete, so it has to go here,
        // before its window does.
        CreatePollWidget::deleteInstance();
        cleanup();
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                      .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

// Supplies the main function with an application object, which widgets need. The moc include has
// to follow because the test class, with its Q_OBJECT macro, is defined in a source file and not
// in a header.
QTEST_MAIN(tst_PollWidgets)
#include "tst_pollwidgets.moc"
