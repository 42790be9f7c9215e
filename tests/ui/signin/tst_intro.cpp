#include "SignInTestSupport.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRadioButton.h"
#include "network/ServiceEndpoints.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "signin/Intro.h"
#include "signin/Register.h"
#include "support/WidgetPixels.h"

#include <QDesktopServices>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Takes the URLs the desktop would be asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// Counts the layout requests a widget receives.
class LayoutRequests : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

const QString kSpan = QStringLiteral("<span style =\"text-decoration:none ;color:#527ea5\">");

} // namespace

class tst_Intro : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void termsLabelOpensWithTheVersion_data();
    void termsLabelOpensWithTheVersion();
    void termsReadAtTheBodysSmallSize_data();
    void termsReadAtTheBodysSmallSize();
    void headerIsScaledIntoItsLabel();
    void whiteFillOverGreyBackdrop();
    void termsLinkGoesToTheUrlHandler_data();
    void termsLinkGoesToTheUrlHandler();
    void choicesFollowTheStoredLanguage_data();
    void choicesFollowTheStoredLanguage();
    void switchStoresSavesAndRetranslates();
    void changeEventsReachTheBaseWidget();

private:
    static Intro *introOf(Register &wizard) { return wizard.findChild<Intro *>(); }
    static QLabel *termsOf(Register &wizard) { return wizard.findChild<QLabel *>("termsLabel"); }
    static QtMaterialRadioButton *choice(Register &wizard, const char *name)
    {
        return wizard.findChild<QtMaterialRadioButton *>(name);
    }
};

void tst_Intro::cleanup()
{
    *Globals::mainSettingsInstance() = MainSettings();
    SignInTestSupport::useLanguage(QStringLiteral("english"));
}

void tst_Intro::termsLabelOpensWithTheVersion_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("versionWord");
    QTest::newRow("English: the word brings its space") << "english" << "Version ";
    QTest::newRow("Persian: the word brings its space") << "default" << QStringLiteral("نسخه ");
}

// The label opens with the 51-character span in the link colour, the version word as the
// welcome page's catalogue has it (with the blank that parts it from the number, in both
// languages) and the version, nothing added between them, then the link.
void tst_Intro::termsLabelOpensWithTheVersion()
{
    QFETCH(QString, language);
    QFETCH(QString, versionWord);
    SignInTestSupport::useLanguage(language);
    Register wizard;
    QCOMPARE(kSpan.size(), 51);
    const QString text = termsOf(wizard)->text();
    const QString opening = kSpan + versionWord + QStringLiteral("1.0.15</span>");
    QVERIFY2(text.startsWith(opening), qPrintable(text));
    QVERIFY(text.mid(opening.size()).startsWith(QStringLiteral("<a href=\"https://")));
}

void tst_Intro::termsReadAtTheBodysSmallSize_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "english";
    QTest::newRow("Persian") << "default";
}

// The version and terms line reads at the size of the interface's small body text (scaled
// with the interface), wholly inside the page, no line of it cut.
void tst_Intro::termsReadAtTheBodysSmallSize()
{
    QFETCH(QString, language);
    SignInTestSupport::useLanguage(language);
    Register wizard;
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    QLabel *terms = termsOf(wizard);
    const QFont body = Fonts::getFont(SMALL_FONT_SIZE, false);
    QCOMPARE(terms->font().family(), body.family());
    QCOMPARE(terms->font().pointSize(), body.pointSize());
    QVERIFY(QFontMetrics(terms->font()).height() >= QFontMetrics(body).height());
    QVERIFY2(terms->height() >= terms->sizeHint().height(), qPrintable(QString::number(terms->height())));
    const QRect onPage(terms->mapTo(introOf(wizard), QPoint()), terms->size());
    QVERIFY(introOf(wizard)->rect().contains(onPage));
}

// The 1920 x 500 header keeps its proportions inside the 720 x 187 label: 718 x 187.
void tst_Intro::headerIsScaledIntoItsLabel()
{
    Register wizard;
    QLabel *header = nullptr;
    for (QLabel *label : introOf(wizard)->findChildren<QLabel *>()) {
        if (!label->pixmap(Qt::ReturnByValue).isNull())
            header = label;
    }
    QVERIFY(header);
    QCOMPARE(QPixmap(Intro::kHeaderPath).size(), QSize(1920, 500));
    QCOMPARE(header->size(), QSize(720, 187));
    QCOMPARE(header->pixmap(Qt::ReturnByValue).size(), QSize(718, 187));
}

// The welcome page paints white over the wizard's grey, which shows where no page paints.
void tst_Intro::whiteFillOverGreyBackdrop()
{
    Register wizard;
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    const QPoint plain(5, 300);
    QCOMPARE(wizard.grab().toImage().pixelColor(plain), QColor(Qt::white));
    introOf(wizard)->hide();
    QCOMPARE(wizard.grab().toImage().pixelColor(plain), QColor(0xC7, 0xC7, 0xC7));
}

void tst_Intro::termsLinkGoesToTheUrlHandler_data()
{
    QTest::addColumn<QByteArray>("site");
    QTest::addColumn<QString>("host");
    QTest::newRow("the built-in site") << QByteArray() << "www.kelvaniplus.com";
    QTest::newRow("the site the environment names") << QByteArray("https://localhost:4443/") << "localhost";
}

// A click on the terms link hands its https target, on the service's web site, to the
// desktop's URL handler; clicks on the version part open nothing.
void tst_Intro::termsLinkGoesToTheUrlHandler()
{
    QFETCH(QByteArray, site);
    QFETCH(QString, host);
    if (!site.isEmpty())
        qputenv(ServiceEndpoints::kWebSiteVariable, site);
    const auto unset = qScopeGuard([] { qunsetenv(ServiceEndpoints::kWebSiteVariable); });
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    Register wizard;
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    QLabel *terms = termsOf(wizard);
    // The label is as wide as its text: click along its middle line until the link answers.
    for (int x = 1; x < terms->width() && catcher.opened.isEmpty(); x += 3)
        QTest::mouseClick(terms, Qt::LeftButton, Qt::NoModifier, QPoint(x, terms->height() / 2));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(catcher.opened.size(), 1);
    QCOMPARE(catcher.opened.first().scheme(), QStringLiteral("https"));
    QCOMPARE(catcher.opened.first().host(), host);
    QCOMPARE(catcher.opened.first().path(), QStringLiteral("/terms"));
    QCOMPARE(catcher.opened.first().query(), QStringLiteral("fa"));
    QVERIFY(introOf(wizard)->isVisible());
}

void tst_Intro::choicesFollowTheStoredLanguage_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("farsiChecked");
    QTest::addColumn<bool>("englishChecked");
    QTest::addColumn<int>("labelPosition");
    QTest::newRow("reset value: Persian, pictures at the right") << "default" << true << false << 0;
    QTest::newRow("english: English, pictures at the left") << "english" << false << true << 1;
    QTest::newRow("another word: none checked, Persian loaded") << "English" << false << false << 0;
}

// The checked choice is the stored language word, compared as it stands; the pictures stand
// at the right edge in Persian and at the left in English.
void tst_Intro::choicesFollowTheStoredLanguage()
{
    QFETCH(QString, stored);
    QFETCH(bool, farsiChecked);
    QFETCH(bool, englishChecked);
    QFETCH(int, labelPosition);
    SignInTestSupport::useLanguage(stored);
    Register wizard;
    QCOMPARE(choice(wizard, "farsiButton")->isChecked(), farsiChecked);
    QCOMPARE(choice(wizard, "englishButton")->isChecked(), englishChecked);
    QCOMPARE(choice(wizard, "farsiButton")->labelPosition(), labelPosition);
    QCOMPARE(choice(wizard, "englishButton")->labelPosition(), labelPosition);
    QCOMPARE(choice(wizard, "farsiButton")->text(), QStringLiteral("فارسی"));
    QCOMPARE(choice(wizard, "englishButton")->text(), QStringLiteral("English"));
}

// Only a press on a choice switches: it stores the word, installs that catalogue, asks once
// for the preferences to be saved (again when the checked one is pressed) and re-translates
// the start button and the terms label at once; the choices and the right-to-left wizard
// stay as built.
void tst_Intro::switchStoresSavesAndRetranslates()
{
    SignInTestSupport::useLanguage(QStringLiteral("default"));
    Register wizard;
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    QSignalSpy commands(&wizard, &Register::command);
    QVERIFY(WidgetPixels::drawsPersianDigits(termsOf(wizard)->font()));
    auto *start = introOf(wizard)->findChild<QtMaterialFlatButton *>("introButton");
    QCOMPARE(start->text(), QStringLiteral("شروع کنید"));
    QtMaterialRadioButton *english = choice(wizard, "englishButton");
    QtMaterialRadioButton *farsi = choice(wizard, "farsiButton");

    english->setChecked(true);
    QCOMPARE(commands.count(), 0);
    QCOMPARE(Globals::mainSettingsInstance()->language(), QStringLiteral("default"));
    farsi->setChecked(true);

    QTest::mouseClick(english, Qt::LeftButton);
    QCOMPARE(Globals::mainSettingsInstance()->language(), QStringLiteral("english"));
    QCOMPARE(LanguageManager::instance()->language(), int(LanguageManager::English));
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.at(0).at(0).value<Command>(), CMD_SaveSetting);
    QVERIFY(!commands.at(0).at(1).value<QVariant>().isValid());
    QTRY_COMPARE(start->text(), QStringLiteral("Start"));
    QVERIFY(termsOf(wizard)->text().contains(QStringLiteral("Version 1.0.15</span>")));
    // The version is written in the language's digits: Persian ones before, Latin ones now.
    QVERIFY(!WidgetPixels::drawsPersianDigits(termsOf(wizard)->font()));
    QVERIFY(termsOf(wizard)->text().contains(QStringLiteral("Term Of Agreement")));
    QCOMPARE(wizard.layoutDirection(), Qt::RightToLeft);
    QCOMPARE(introOf(wizard)->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(farsi->text(), QStringLiteral("فارسی"));
    QCOMPARE(english->labelPosition(), 0);

    QTest::mouseClick(english, Qt::LeftButton);
    QVERIFY(english->isChecked());
    QCOMPARE(commands.count(), 2);

    QTest::mouseClick(farsi, Qt::LeftButton);
    QCOMPARE(Globals::mainSettingsInstance()->language(), QStringLiteral("default"));
    QCOMPARE(commands.count(), 3);
    QTRY_COMPARE(start->text(), QStringLiteral("شروع کنید"));
}

// Re-applying its texts on a change event does not keep the event from the base widget: a
// font change still has the page lay itself out again.
void tst_Intro::changeEventsReachTheBaseWidget()
{
    Register wizard;
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    Intro *intro = introOf(wizard);
    QCoreApplication::processEvents();
    LayoutRequests requests;
    intro->installEventFilter(&requests);
    QEvent fontChange(QEvent::FontChange);
    QCoreApplication::sendEvent(intro, &fontChange);
    QCoreApplication::processEvents();
    QVERIFY(requests.count > 0);
}

QTEST_MAIN(tst_Intro)
#include "tst_intro.moc"
