#include "ComposerTestSupport.h"

#include "bubbles/ProgressCircle.h"
#include "stickershop/StickerPackageInfoContentWidget.h"
#include "stickershop/StickerPackageInfoHeaderWidget.h"
#include "stickershop/StickerPackageInfoPage.h"
#include "stickershop/StickerPackageInfoTitleWidget.h"
#include "kit/DialogManager.h"
#include "kit/PopUpWarning.h"
#include "kit/CustomScrollArea.h"
#include "kit/UiScale.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "model/sticker/StickerMetaTypes.h"
#include "support/ManualAnimationClock.h"

#include <QLabel>
#include <QSignalSpy>
#include <QScrollBar>
#include <QLayout>
#include <QtTest>

#include <memory>

namespace {

using State = StickerPackageInfoAndInstallationData::InstallationState;

StickerPackageInfoAndInstallationData details(const QString &id, int state = State::Available, qint64 downloaded = 0,
                                              qint64 total = 0)
{
    StickerPackageInfoAndInstallationData data;
    data.setId(id);
    data.setTitle(QStringLiteral("Title of ") + id);
    data.setPrice(0);
    data.setDownloads(QStringLiteral("1200"));
    data.setAuthor(QStringLiteral("Designer"));
    data.setDescription(QStringLiteral("Stickers of ") + id);
    data.setInstallationState(state);
    data.setDownloaded(downloaded);
    data.setTotal(total);
    return data;
}

} // namespace

// The sticker package page: its waiting and shown states, what the round button shows for
// each report of the sticker store and what its clicks ask, the removal question, and the
// server's texts shown as plain text.
class tst_StickerPackagePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void waitsThenShowsDetails();
    void progressNeverLooksIdleNorFinished_data();
    void progressNeverLooksIdleNorFinished();
    void installationStateSetsButton_data();
    void installationStateSetsButton();
    void clicksDownloadAndCancel();
    void lateDetailsKeepAnAskedDownload();
    void removalIsAskedFirst();
    void answerOfAnotherQuestionRemovesNothing();
    void reportsForAnotherPackageAreIgnored();
    void serverTextsShowAsPlainText();
    void actionIsNamedAndCoversNoSticker_data();
    void actionIsNamedAndCoversNoSticker();
    void lowWindowScrollsTheSheet_data();
    void lowWindowScrollsTheSheet();
    void smallWindowScrollsTheWholeBody_data();
    void smallWindowScrollsTheWholeBody();
    void backArrowPointsTheLanguagesWay_data();
    void backArrowPointsTheLanguagesWay();

private:
    ProgressCircle *button() const { return m_page->content()->downloadButton(); }
    // The value once its animation has run.
    int settledValue();
    void click() { QTest::mouseClick(button(), Qt::LeftButton); }

    std::unique_ptr<ManualAnimationClock> m_clock;
    StickerPackageInfoPage *m_page = nullptr;
};

void tst_StickerPackagePage::initTestCase()
{
    registerStickerMetaTypes();
}

void tst_StickerPackagePage::init()
{
    ComposerTestSupport::useLanguage(QStringLiteral("english"));
    m_clock = std::make_unique<ManualAnimationClock>();
    m_page = StickerPackageInfoPage::instance();
    m_page->resize(StickerPackageInfoPage::kBaseWidth, StickerPackageInfoPage::kBaseHeight);
    m_page->show();
}

void tst_StickerPackagePage::cleanup()
{
    // The warning stays a child of the page's question layer, which goes with the page.
    PopUpWarning::deleteInstance();
    StickerPackageInfoPage::deleteInstance();
    m_page = nullptr;
    m_clock.reset();
}

int tst_StickerPackagePage::settledValue()
{
    m_clock->advanceBy(ProgressCircle::kValueAnimationMs + 16);
    return button()->value();
}

// Waiting: the sign turns in the middle, the title is empty and the body hidden; the details
// stop the sign and show title, price, count, description, author and the button.
void tst_StickerPackagePage::waitsThenShowsDetails()
{
    m_page->setPackageInfo(details(QStringLiteral("p1")));
    m_page->showWaiting();
    QVERIFY(m_page->loadingSign()->isSpinning());
    QCOMPARE(m_page->loadingSign()->geometry().center(), m_page->rect().center());
    QVERIFY(m_page->titleWidget()->title()->text().isEmpty());
    QVERIFY(m_page->content()->isHidden());

    StickerPackageInfoAndInstallationData data = details(QStringLiteral("p2"));
    data.setPrice(12000);
    m_page->setPackageInfo(data);
    QVERIFY(!m_page->loadingSign()->isSpinning());
    QVERIFY(m_page->content()->isVisible());
    QCOMPARE(m_page->titleWidget()->title()->text(), QStringLiteral("Title of p2"));
    const StickerPackageInfoHeaderWidget *header = m_page->content()->header();
    QCOMPARE((QStringList{header->priceLabel()->text(), header->downloadsLabel()->text(),
                          header->descriptionLabel()->text(), header->authorLabel()->text()}),
             (QStringList{"12000", "1200", "Stickers of p2", "Designer"}));
    QVERIFY(button()->isVisible());
    data.setPrice(0);
    m_page->setPackageInfo(data);
    QCOMPARE(header->priceLabel()->text(), QStringLiteral("Free"));
}

void tst_StickerPackagePage::progressNeverLooksIdleNorFinished_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("value");
    QTest::newRow("nothing yet") << qint64(0) << qint64(1000) << 1;
    QTest::newRow("half a percent") << qint64(5) << qint64(1000) << 1;
    QTest::newRow("half") << qint64(500) << qint64(1000) << 50;
    QTest::newRow("97 %") << qint64(975) << qint64(1000) << 97;
    QTest::newRow("98 %") << qint64(980) << qint64(1000) << 98;
    QTest::newRow("all received, not yet installed") << qint64(1000) << qint64(1000) << 98;
    QTest::newRow("more than the total") << qint64(3000) << qint64(1000) << 98;
    QTest::newRow("no total: unchanged") << qint64(300) << qint64(0) << 0;
}

// A running download shows between 1 and 98; the full circle is kept for the installed
// package, and a report without a total shows nothing. The store's report carries the
// total before the bytes received.
void tst_StickerPackagePage::progressNeverLooksIdleNorFinished()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(int, value);
    m_page->setPackageInfo(details(QStringLiteral("p1")));
    m_page->setDownloadProgress(QStringLiteral("p1"), total, received);
    QCOMPARE(settledValue(), value);
}

void tst_StickerPackagePage::installationStateSetsButton_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("value");
    QTest::newRow("not installed") << int(State::Available) << 0;
    QTest::newRow("downloading half") << int(State::OnItsWay) << 50;
    QTest::newRow("installed") << int(State::Installed) << 100;
    QTest::newRow("unknown state changes nothing") << 7 << 30;
}

// The details carry the package's state on this device: not installed shows the idle
// circle, a running download its progress, installed the full circle.
void tst_StickerPackagePage::installationStateSetsButton()
{
    QFETCH(int, state);
    QFETCH(int, value);
    m_page->setPackageInfo(details(QStringLiteral("p1"), State::OnItsWay, 300, 1000));
    QCOMPARE(settledValue(), 30);
    m_page->setPackageInfo(details(QStringLiteral("p1"), state, 500, 1000));
    QCOMPARE(settledValue(), value);
}

// On the idle circle a click asks for the download and shows it running; a click while it
// runs cancels it and shows the idle circle again.
void tst_StickerPackagePage::clicksDownloadAndCancel()
{
    QSignalSpy downloads(m_page, &StickerPackageInfoPage::download);
    QSignalSpy cancels(m_page, &StickerPackageInfoPage::cancel);
    m_page->setPackageInfo(details(QStringLiteral("p4")));
    click();
    QCOMPARE(downloads.size(), 1);
    QCOMPARE(downloads.at(0).at(0).toString(), QStringLiteral("p4"));
    QCOMPARE(settledValue(), 1);
    m_page->setDownloadProgress(QStringLiteral("p4"), 1000, 400);
    QCOMPARE(settledValue(), 40);
    click();
    QCOMPARE(cancels.size(), 1);
    QCOMPARE(cancels.at(0).at(0).toString(), QStringLiteral("p4"));
    QCOMPARE(settledValue(), 0);
}

// Details of the package shown that were answered before its download was asked for arrive
// after the click: the circle keeps running, and the refusal that follows still shows its
// note. Details after the store's own report are believed again.
void tst_StickerPackagePage::lateDetailsKeepAnAskedDownload()
{
    m_page->setPackageInfo(details(QStringLiteral("p8")));
    click();
    m_page->setPackageInfo(details(QStringLiteral("p8")));
    QCOMPARE(settledValue(), 1);
    m_page->installRefused(QStringLiteral("p8"));
    QCOMPARE(settledValue(), 0);
    QVERIFY(m_page->content()->refusalNote()->isVisibleTo(m_page));
    QVERIFY(!m_page->content()->refusalNote()->text().isEmpty());

    click();
    m_page->setDownloadProgress(QStringLiteral("p8"), 1000, 400);
    QCOMPARE(settledValue(), 40);
    m_page->setPackageInfo(details(QStringLiteral("p8")));
    QCOMPARE(settledValue(), 0);
}

// A click on an installed package asks first, in a layer over the page; No keeps it, Yes
// shows the idle circle at once and asks for the removal.
void tst_StickerPackagePage::removalIsAskedFirst()
{
    QSignalSpy removals(m_page, &StickerPackageInfoPage::uninstall);
    m_page->setPackageInfo(details(QStringLiteral("p5")));
    m_page->installCompleted(QStringLiteral("p5"));
    QCOMPARE(settledValue(), 100);
    click();
    const DialogManager *layer = m_page->content()->dialogManager();
    QVERIFY(layer && layer->isVisible());
    QCOMPARE(layer->popup(), PopUpWarning::instance());
    QCOMPARE(PopUpWarning::instance()->text(), QStringLiteral("Do you want to remove this sticker package?"));
    PopUpWarning::instance()->noButtonPressed();
    QVERIFY(!layer->isVisible());
    QCOMPARE(removals.size(), 0);
    QCOMPARE(settledValue(), 100);

    click();
    PopUpWarning::instance()->yesButtonPressed();
    QCOMPARE(removals.size(), 1);
    QCOMPARE(removals.at(0).at(0).toString(), QStringLiteral("p5"));
    QCOMPARE(button()->value(), 0);
}

// The warning popup is shared: an answer to another screen's question removes nothing and
// still ends the page's interest in the popup, so a later answer is not taken for its own.
void tst_StickerPackagePage::answerOfAnotherQuestionRemovesNothing()
{
    QSignalSpy removals(m_page, &StickerPackageInfoPage::uninstall);
    m_page->setPackageInfo(details(QStringLiteral("p6"), State::Installed));
    click();
    emit PopUpWarning::instance()->popUpresponse(PopUpWarning::Yes, QStringLiteral("removeStickerPackage"));
    emit PopUpWarning::instance()->popUpresponse(PopUpWarning::Yes, QStringLiteral("StickerPackageInfoContentWidget"));
    QCOMPARE(removals.size(), 0);
    QCOMPARE(settledValue(), 100);
}

// After package X the page shows Y: late progress and installation reports of X change
// nothing on Y.
void tst_StickerPackagePage::reportsForAnotherPackageAreIgnored()
{
    m_page->setPackageInfo(details(QStringLiteral("X"), State::OnItsWay, 200, 1000));
    m_page->showWaiting();
    m_page->setPackageInfo(details(QStringLiteral("Y")));
    m_page->setDownloadProgress(QStringLiteral("X"), 1000, 700);
    m_page->installCompleted(QStringLiteral("X"));
    QCOMPARE(settledValue(), 0);
    m_page->setDownloadProgress(QStringLiteral("Y"), 1000, 700);
    QCOMPARE(settledValue(), 70);
}

// Titles, descriptions and authors come from the sticker server: markup in them shows as
// the characters it is made of, and a picture it names is never fetched.
void tst_StickerPackagePage::serverTextsShowAsPlainText()
{
    const QString markup = QStringLiteral("<img src=\"file:///etc/hosts\"><b>bold</b>");
    StickerPackageInfoAndInstallationData data = details(QStringLiteral("p7"));
    data.setTitle(markup);
    data.setDescription(markup);
    data.setAuthor(markup);
    m_page->setPackageInfo(data);
    const StickerPackageInfoHeaderWidget *header = m_page->content()->header();
    for (const QLabel *label : {m_page->titleWidget()->title(), header->descriptionLabel(), header->authorLabel()}) {
        QCOMPARE(label->text(), markup);
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

void tst_StickerPackagePage::actionIsNamedAndCoversNoSticker_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("English") << QStringLiteral("english")
                             << QStringList{"Install stickers", "Cancel download", "Remove stickers"};
    QTest::newRow("Persian") << QStringLiteral("default")
                             << QStringList{"نصب استیکرها", "لغو دانلود", "حذف استیکرها"};
}

// Under the details one row says in words what the round button does (install, cancel the
// running download, remove), the words after the circle in the language's reading order; a
// click on the words does what the circle does. Neither stands over the details or the
// sheet of stickers.
void tst_StickerPackagePage::actionIsNamedAndCoversNoSticker()
{
    QFETCH(QString, language);
    QFETCH(QStringList, words);
    StickerPackageInfoPage::deleteInstance();
    ComposerTestSupport::useLanguage(language);
    m_page = StickerPackageInfoPage::instance();
    m_page->resize(StickerPackageInfoPage::kBaseWidth, StickerPackageInfoPage::kBaseHeight);
    m_page->show();
    QSignalSpy downloads(m_page, &StickerPackageInfoPage::download);
    m_page->setPackageInfo(details(QStringLiteral("p9")));
    StickerPackageInfoContentWidget *content = m_page->content();
    QtMaterialFlatButton *action = content->actionButton();
    QTRY_VERIFY(action->isVisible());
    QCOMPARE(action->text(), words.at(0));

    const auto area = [this](const QWidget *widget) {
        return QRect(widget->mapTo(m_page, QPoint(0, 0)), widget->size());
    };
    const QRect circle = area(button());
    const QRect named = area(action);
    const QRect shownDetails = area(content->header());
    const QRect sheet = area(content->scrollArea());
    for (const QRect &control : {circle, named}) {
        QVERIFY2(!control.intersects(shownDetails) && !control.intersects(sheet),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(control.x()).arg(control.y()).arg(control.width())
                                    .arg(control.height())));
        QVERIFY(m_page->rect().contains(control));
    }
    QVERIFY(!circle.intersects(named));
    QCOMPARE(named.center().x() < circle.center().x(), language != QLatin1String("english"));

    QTest::mouseClick(action, Qt::LeftButton);
    QCOMPARE(downloads.size(), 1);
    QCOMPARE(settledValue(), 1);
    QCOMPARE(action->text(), words.at(1));
    m_page->installCompleted(QStringLiteral("p9"));
    QCOMPARE(settledValue(), 100);
    QCOMPARE(action->text(), words.at(2));
    // Removed elsewhere: the details call it available again.
    m_page->setPackageInfo(details(QStringLiteral("p9")));
    QCOMPARE(action->text(), words.at(0));
    ComposerTestSupport::useLanguage(QStringLiteral("english"));
}

void tst_StickerPackagePage::lowWindowScrollsTheSheet_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("at its own height") << int(StickerPackageInfoPage::kBaseHeight);
    QTest::newRow("a window with room for the details and a band of the sheet") << 540;
}

// The page fits a window lower than itself: the details, the action row and the sheet stay
// inside it, and a sheet taller than the room left scrolls; before, the page kept a height of
// its own and cut the sheet with nothing to scroll. (The smallest window: the next test.)
void tst_StickerPackagePage::lowWindowScrollsTheSheet()
{
    QFETCH(int, height);
    m_page->resize(StickerPackageInfoPage::kBaseWidth, height);
    m_page->setPackageInfo(details(QStringLiteral("p9")));
    StickerPackageInfoContentWidget *content = m_page->content();
    QTRY_VERIFY(content->actionButton()->isVisible());
    auto *sheet = qobject_cast<QLabel *>(content->scrollArea()->widget());
    QVERIFY(sheet);
    QPixmap stickers(360, 900);
    stickers.fill(Qt::darkCyan);
    sheet->setPixmap(stickers);
    sheet->adjustSize();
    m_page->layout()->activate();
    content->layout()->activate();
    QCOMPARE(m_page->height(), height);
    const auto area = [this](const QWidget *widget) {
        return QRect(widget->mapTo(m_page, QPoint(0, 0)), widget->size());
    };
    const QList<const QWidget *> parts{content->header(), button(), content->actionButton(), content->scrollArea()};
    // Top to bottom, none over the next: the circle stands under the details, not on them.
    QVERIFY(area(button()).top() > area(content->header()).bottom());
    QVERIFY(area(content->scrollArea()).top() > area(button()).bottom());
    for (const QWidget *part : parts)
        QVERIFY2(m_page->rect().contains(area(part)),
                 qPrintable(QStringLiteral("%1 at %2..%3 in a page %4 high")
                                    .arg(QString::fromLatin1(part->metaObject()->className()))
                                    .arg(area(part).top()).arg(area(part).bottom()).arg(m_page->height())));
    QVERIFY(content->scrollArea()->viewport()->height() > 0);
    QVERIFY(content->scrollArea()->verticalScrollBar()->maximum() > 0);
}

void tst_StickerPackagePage::smallWindowScrollsTheWholeBody_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("language");
    QTest::newRow("the smallest window, 568 x 450") << 1.0 << QStringLiteral("english");
    QTest::newRow("the smallest window at scale 125") << 1.25 << QStringLiteral("english");
    QTest::newRow("the smallest window at scale 125, Persian") << 1.25 << QStringLiteral("default");
}

// In the smallest window the program allows (568 x 450, the page 50 lower) the details and the
// action row leave the sheet no useful room: the body under the title scrolls as a whole,
// the sheet keeping a band at least as high as the details, so the button, the details and
// every row of the sheet can be reached. Before, the sheet was a band a few pixels high at
// scale 125, the details taking the rest with nothing to scroll them.
void tst_StickerPackagePage::smallWindowScrollsTheWholeBody()
{
    QFETCH(double, factor);
    QFETCH(QString, language);
    const double kept = uiScaleFactor;
    StickerPackageInfoPage::deleteInstance();
    ComposerTestSupport::useLanguage(language);
    uiScaleFactor = factor;
    m_page = StickerPackageInfoPage::instance();
    const int height = 450 - 50;
    m_page->resize(qMin(568, m_page->maximumWidth()), height);
    m_page->show();
    m_page->setPackageInfo(details(QStringLiteral("p9")));
    StickerPackageInfoContentWidget *content = m_page->content();
    QTRY_VERIFY(content->actionButton()->isVisible());
    auto *sheet = qobject_cast<QLabel *>(content->scrollArea()->widget());
    QVERIFY(sheet);
    QPixmap stickers(m_page->width(), 3 * m_page->height());
    stickers.fill(Qt::darkCyan);
    sheet->setPixmap(stickers);
    sheet->adjustSize();
    content->layout()->activate();
    m_page->layout()->activate();
    QCoreApplication::processEvents();
    QCOMPARE(m_page->height(), height);
    QScrollBar *whole = m_page->body()->verticalScrollBar();
    QVERIFY(whole->maximum() > 0);
    QVERIFY(content->scrollArea()->viewport()->height() >= content->header()->height());
    const QWidget *view = m_page->body()->viewport();
    const auto inView = [view](const QWidget *widget) {
        return view->rect().contains(QRect(widget->mapTo(view, QPoint(0, 0)), widget->size()));
    };
    // At the top: the details and both controls of the action row.
    whole->setValue(0);
    for (const QWidget *part : {static_cast<const QWidget *>(content->header()),
                                static_cast<const QWidget *>(button()),
                                static_cast<const QWidget *>(content->actionButton())})
        QVERIFY2(inView(part), part->metaObject()->className());
    // At the end: the sheet's whole band, whose own scrolling reaches its last row.
    whole->setValue(whole->maximum());
    QVERIFY(inView(content->scrollArea()));
    QVERIFY(content->scrollArea()->verticalScrollBar()->maximum() > 0);
    QVERIFY(QRect(m_page->body()->mapTo(m_page, QPoint(0, 0)), m_page->body()->size())
                    .bottom() <= m_page->rect().bottom());
    StickerPackageInfoPage::deleteInstance();
    m_page = nullptr;
    uiScaleFactor = kept;
    ComposerTestSupport::useLanguage(QStringLiteral("english"));
}

void tst_StickerPackagePage::backArrowPointsTheLanguagesWay_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<bool>("atTheLeft");
    QTest::newRow("English: at the right end, pointing left")
            << QStringLiteral("english") << QStringLiteral(":/Images/arrow_left.png") << false;
    QTest::newRow("Persian: mirrored, at the left end pointing right")
            << QStringLiteral("default") << QStringLiteral(":/Images/arrow_right.png") << true;
}

// The title row's back arrow is mirrored with the row: in Persian it stands at the left end
// and points right, the way back in a right-to-left interface.
void tst_StickerPackagePage::backArrowPointsTheLanguagesWay()
{
    QFETCH(QString, language);
    QFETCH(QString, arrow);
    QFETCH(bool, atTheLeft);
    StickerPackageInfoPage::deleteInstance();
    ComposerTestSupport::useLanguage(language);
    m_page = StickerPackageInfoPage::instance();
    m_page->resize(StickerPackageInfoPage::kBaseWidth, StickerPackageInfoPage::kBaseHeight);
    m_page->show();
    StickerPackageInfoTitleWidget *title = m_page->titleWidget();
    QCOMPARE(title->backButton()->iconPath(), arrow);
    const int middle = title->backButton()->geometry().center().x();
    QCOMPARE(middle < title->width() / 2, atTheLeft);
}

QTEST_MAIN(tst_StickerPackagePage)
#include "tst_stickerpackagepage.moc"
