#include "SignInTestSupport.h"

#include "appearance/ConnectionTypeWidget.h"
#include "kit/CustomLineEdit.h"
#include "kit/DialogManager.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "signin/EnterActivationCode.h"
#include "signin/EnterMobileNumber.h"
#include "signin/Register.h"
#include "support/TestSupport.h"
#include "support/ScreenshotReference.h"
#include "support/WidgetPixels.h"

#include <QAbstractButton>
#include <QDir>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QtTest>

using SignInTestSupport::Host;

namespace {

// Set in the child that takes the screenshots on an X server; set it to "update" when
// running that child by hand to write the references anew.
const char kScreenshotVariable[] = "KELVANI_SIGNIN_SCREENSHOTS";

QtMaterialFlatButton *link(QWidget *page)
{
    return page->findChild<QtMaterialFlatButton *>("connectionSettingButton");
}

ConnectionTypeWidget *popupOf(QWidget *page)
{
    return page->findChild<ConnectionTypeWidget *>();
}

QAbstractButton *choice(ConnectionTypeWidget *popup, int row)
{
    return popup->findChildren<QAbstractButton *>(QString()).value(row);
}

// The popup's fields in their order: host, port, user name, password.
CustomLineEdit *field(ConnectionTypeWidget *popup, int index)
{
    return popup->findChildren<CustomLineEdit *>().value(index);
}

QtMaterialFlatButton *saveButton(ConnectionTypeWidget *popup)
{
    return popup->findChildren<QtMaterialFlatButton *>().value(0);
}

// A form page in its window.
struct FormPage {
    std::unique_ptr<QWidget> window;
    QWidget *page = nullptr;
};

template<typename Page>
FormPage formPage()
{
    Host<Page> host;
    return {std::move(host.window), host.page};
}

// The row's form page ("mobilePage" or the activation code's), made in the row's
// "language" and shown; its page is null when the window never shows.
FormPage shownRowPage()
{
    QFETCH(QString, language);
    QFETCH(bool, mobilePage);
    SignInTestSupport::useLanguage(language);
    FormPage shown = mobilePage ? formPage<EnterMobileNumber>() : formPage<EnterActivationCode>();
    shown.window->show();
    if (!QTest::qWaitForWindowExposed(shown.window.get()))
        shown.page = nullptr;
    return shown;
}

} // namespace

class tst_SignInFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void linkStandsAtTheReadingCorner_data();
    void linkStandsAtTheReadingCorner();
    void linkShowsSamePopupAsLeft();
    void pagesHaveTheirOwnPopups();
    void savingProxySendsOneSaveCommand_data();
    void savingProxySendsOneSaveCommand();
    void footerReadsVersion();
    void footerIsLegible_data();
    void footerIsLegible();
    void backgroundFillsPage_data();
    void backgroundFillsPage();
    void screenshotsMatchReferences();
};

void tst_SignInFrame::initTestCase()
{
    SignInTestSupport::useLanguage(QStringLiteral("english"));
}

void tst_SignInFrame::cleanup()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    SignInTestSupport::useLanguage(QStringLiteral("english"));
}

void tst_SignInFrame::linkStandsAtTheReadingCorner_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("mobilePage");
    QTest::newRow("Persian, mobile number") << "default" << true;
    QTest::newRow("Persian, activation code") << "default" << false;
    QTest::newRow("English, mobile number") << "english" << true;
    QTest::newRow("English, activation code") << "english" << false;
}

// The link stands at the page's top corner the language reads from, the top-left one in
// English and the top-right one in Persian, at least 100 x 30 and as wide as its whole text
// asks. In Persian it stood at the top left, where a Persian reader looks last.
void tst_SignInFrame::linkStandsAtTheReadingCorner()
{
    QFETCH(QString, language);
    const FormPage shown = shownRowPage();
    QWidget *page = shown.page;
    QVERIFY(page);
    const bool english = language == QLatin1String("english");
    QCOMPARE(page->layoutDirection(), english ? Qt::LeftToRight : Qt::RightToLeft);
    const QRect geometry = link(page)->geometry();
    QCOMPARE(geometry.top(), 0);
    if (english)
        QCOMPARE(geometry.left(), 0);
    else
        QCOMPARE(geometry.right(), page->width() - 1);
    QCOMPARE(link(page)->height(), 30);
    QCOMPARE(link(page)->width(), qMax(100, link(page)->sizeHint().width()));
}

// Every click shows the same popup, centred over the page, with the proxy in force: one typed
// and then cancelled (Escape) is no choice and does not show as one.
void tst_SignInFrame::linkShowsSamePopupAsLeft()
{
    Host<EnterMobileNumber> host;
    host.window->show();
    QVERIFY(QTest::qWaitForWindowActive(host.window.get()));
    ConnectionTypeWidget *popup = popupOf(host.page);
    QVERIFY(popup->isHidden());
    QTest::mouseClick(link(host.page), Qt::LeftButton);
    auto *manager = host.page->findChild<DialogManager *>();
    QVERIFY(manager->isVisible());
    QCOMPARE(popup->parentWidget(), manager);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->geometry().center(), QRect(0, 0, 720, 480).center());
    QCOMPARE(popup->chosenType(), int(QNetworkProxy::NoProxy));

    QTest::mouseClick(choice(popup, 1), Qt::LeftButton);
    QTest::keyClicks(field(popup, 0), QStringLiteral("proxy.example"));
    QTest::keyClick(popup, Qt::Key_Escape);
    QVERIFY(!manager->isVisible());
    QTest::mouseClick(link(host.page), Qt::LeftButton);
    QCOMPARE(host.page->findChildren<ConnectionTypeWidget *>().size(), 1);
    QCOMPARE(host.page->findChildren<DialogManager *>().size(), 1);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->chosenType(), int(QNetworkProxy::NoProxy));
    QVERIFY(field(popup, 0)->isEmpty());
    QVERIFY(popup->fieldsPanel()->isHidden());
    QCOMPARE(popup->geometry().center(), QRect(0, 0, 720, 480).center());
    QCOMPARE(Globals::mainSettingsInstance()->proxyType(), int(QNetworkProxy::NoProxy));
}

// A proxy saved on one page does not show in the other page's popup.
void tst_SignInFrame::pagesHaveTheirOwnPopups()
{
    Host<EnterMobileNumber> mobile;
    Host<EnterActivationCode> activation;
    ConnectionTypeWidget *first = popupOf(mobile.page);
    first->setProxySettings(QNetworkProxy::HttpProxy, QStringLiteral("proxy.example"), 3128, QString(), QString());
    first->savePressed();
    ConnectionTypeWidget *second = popupOf(activation.page);
    QCOMPARE(second->chosenType(), int(QNetworkProxy::NoProxy));
    QVERIFY(field(second, 0)->isEmpty());
    QVERIFY(field(second, 1)->isEmpty());
}

void tst_SignInFrame::savingProxySendsOneSaveCommand_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("HTTP") << int(QNetworkProxy::HttpProxy) << "proxy.example" << 3128 << "me" << "secret";
    QTest::newRow("SOCKS5") << int(QNetworkProxy::Socks5Proxy) << "socks.example" << 1080 << "" << "";
    QTest::newRow("no proxy is saved too") << int(QNetworkProxy::NoProxy) << "" << -1 << "" << "";
}

// Saving the popup stores the choice in the preferences, asks once through the page for them
// to be saved, and makes it the application's proxy; "no proxy" is saved like the others,
// so an old proxy does not come back at the next start.
void tst_SignInFrame::savingProxySendsOneSaveCommand()
{
    QFETCH(int, type);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("old.example"), 8080));
    Host<EnterActivationCode> page;
    page.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.window.get()));
    QSignalSpy commands(page.page, &SignInFormPage::command);
    ConnectionTypeWidget *popup = popupOf(page.page);
    QTest::mouseClick(link(page.page), Qt::LeftButton);
    popup->setProxySettings(type, host, port, user, password);
    QTest::mouseClick(saveButton(popup), Qt::LeftButton);
    QVERIFY(!popup->isVisible());
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.at(0).at(0).value<Command>(), CMD_SaveSetting);
    QVERIFY(!commands.at(0).at(1).isValid());
    const MainSettings *settings = Globals::mainSettingsInstance();
    QCOMPARE(settings->proxyType(), type);
    QCOMPARE(settings->proxyHostName(), host);
    QCOMPARE(settings->proxyPort(), port);
    QCOMPARE(settings->proxyUsername(), user);
    QCOMPARE(settings->proxyPassword(), password);
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    QCOMPARE(int(proxy.type()), type);
    if (type != QNetworkProxy::NoProxy) {
        QCOMPARE(proxy.hostName(), host);
        QCOMPARE(int(proxy.port()), port);
        QCOMPARE(proxy.user(), user);
        QCOMPARE(proxy.password(), password);
    }
}

// Both form pages end in "Version 1.0.15" in English.
void tst_SignInFrame::footerReadsVersion()
{
    Host<EnterMobileNumber> mobile;
    Host<EnterActivationCode> activation;
    for (QWidget *page : {static_cast<QWidget *>(mobile.page), static_cast<QWidget *>(activation.page)}) {
        QStringList texts;
        for (const QLabel *label : page->findChildren<QLabel *>("RegiesterPageLabelGrayColor"))
            texts << label->text();
        QVERIFY2(texts.contains(QStringLiteral("Version 1.0.15")), qPrintable(texts.join(QLatin1Char('|'))));
    }
}

void tst_SignInFrame::footerIsLegible_data()
{
    linkStandsAtTheReadingCorner_data();
}

// The version footer is drawn at a size one reads, that of the page's other small lines: its
// letters and digits at least 7 pixels high. At the old size they were 4 to 5 pixels high, a
// grey smudge at the bottom of the page.
void tst_SignInFrame::footerIsLegible()
{
    const FormPage shown = shownRowPage();
    QWidget *page = shown.page;
    QVERIFY(page);
    QLabel *footer = nullptr;
    for (QLabel *label : page->findChildren<QLabel *>("RegiesterPageLabelGrayColor")) {
        if (label->text().endsWith(SignInFormPage::kVersion))
            footer = label;
    }
    QVERIFY(footer);
    const QImage shot = page->grab().toImage();
    const QRect ink = WidgetPixels::inkBounds(shot, footer->geometry());
    QVERIFY2(ink.height() >= 7, qPrintable(QStringLiteral("%1 drawn %2 pixels high")
                                                 .arg(footer->text())
                                                 .arg(ink.height())));
    QVERIFY2(footer->geometry().bottom() < page->height(), "the footer runs off the page");
}

void tst_SignInFrame::backgroundFillsPage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("the wizard's size, pixel for pixel") << QSize(720, 480);
    QTest::newRow("twice the size, stretched") << QSize(1440, 960);
}

// The welcome picture fills the page exactly, stretched to its size.
void tst_SignInFrame::backgroundFillsPage()
{
    QFETCH(QSize, size);
    EnterActivationCode page(nullptr);
    page.resize(size);
    QImage painted(size, QImage::Format_RGB32);
    painted.fill(Qt::black);
    page.render(&painted, QPoint(), QRegion(), QWidget::RenderFlags());
    const QImage picture(SignInFormPage::kBackgroundPath);
    QCOMPARE(picture.size(), QSize(720, 480));
    const QImage expected =
            picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(WidgetPixels::differingPixels(painted, expected), 0);
}

// Under a real X server the wizard's welcome page and both form pages, in Persian and in
// English, the form pages idle and with an error line, look as the committed references.
// The pictures are taken in a child run under xvfb-run.
void tst_SignInFrame::screenshotsMatchReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    if (mode.isEmpty()) {
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    const bool update = mode == "update";
    QStringList mismatches;
    const auto check = [&](QWidget *window, const QString &name) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The window need not be active under a bare X server; take the focus out of the
        // picture so no caret is drawn either way.
        if (QWidget *focused = window->focusWidget())
            focused->clearFocus();
        if (!ScreenshotReference::matches(window->grab().toImage(), references, name, update))
            mismatches << name;
    };
    for (const QString &language : {QStringLiteral("english"), QStringLiteral("default")}) {
        SignInTestSupport::useLanguage(language);
        const QString suffix = language == QLatin1String("english") ? QStringLiteral("en") : QStringLiteral("fa");
        Register wizard;
        check(&wizard, QStringLiteral("intro-%1").arg(suffix));
        for (const bool withError : {false, true}) {
            const QString state = withError ? QStringLiteral("error") : QStringLiteral("idle");
            Host<EnterMobileNumber> mobile;
            if (withError)
                mobile.page->SetSendMobileError(315);
            check(mobile.window.get(), QStringLiteral("mobile-%1-%2").arg(suffix, state));
            Host<EnterActivationCode> activation;
            activation.page->startCodeEntry(QStringLiteral("989121234567"));
            if (withError)
                activation.page->setActivationError(311);
            check(activation.window.get(), QStringLiteral("activation-%1-%2").arg(suffix, state));
        }
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                      .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

QTEST_MAIN(tst_SignInFrame)
#include "tst_signinframe.moc"
