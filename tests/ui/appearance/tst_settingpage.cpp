#include "appearance/BackgroundGallery.h"
#include "appearance/ConnectionTypeWidget.h"
#include "appearance/Setting.h"
#include "composer/CustomTextEdit.h"
#include "files/StaticFile.h"
#include "files/UploadManager.h"
#include "kit/CustomLineEdit.h"
#include "kit/ElidedLabel.h"
#include "kit/Fonts.h"
#include "kit/IconButton.h"
#include "kit/Label.h"
#include "kit/LanguageManager.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/PopUpWarning.h"
#include "kit/PopupManager.h"
#include "kit/ThemeHandler.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRadioButton.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "kit/material/QtMaterialToggle.h"
#include "managers/Manager.h"
#include "media/ImageViewer.h"
#include "media/MediaResources.h"
#include "model/entity/Session.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/SettingsStore.h"
#include "support/CommandRecorder.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"
#include "support/ThemeFiles.h"
#include "support/WidgetPixels.h"
#include "ui/profiles/EditorFixtures.h"
#include "updater/AppController.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace EditorFixtures;

namespace {

// Set in the child that starts again on the saved preferences.
const char kNewStartVariable[] = "KELVANI_SETTING_NEW_START";
// Set in the child that takes the screenshots; "update" writes the references anew.
const char kScreenshotVariable[] = "KELVANI_SETTING_SCREENSHOTS";
constexpr int kUploadWaitMs = 20000;

enum Question { LanguageQuestion, FontQuestion, ScaleQuestion };

QStringList thumbnails()
{
    return QDir(UploadManager::thumbnailFolder()).entryList({QStringLiteral("*.jpg")}, QDir::Files);
}

Contact ownRecord(const QString &motto, const QString &id, const QString &thumbnailUrl = QString())
{
    Contact contact(QStringLiteral("u_self"), QStringLiteral("989121234567"), QString(), QString());
    contact.setNickname(QStringLiteral("Sara"));
    contact.setMotto(motto);
    contact.setKelvaniId(id);
    contact.setAvatarThumbnailURL(thumbnailUrl);
    return contact;
}

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
    Fonts::deleteInstance();
}

QImage pictureOf(const IconButton *button)
{
    return button->pixmap(Qt::ReturnByValue).toImage();
}

// The theme file a maker writes, under the test's folder.
QString writeTheme(const QTemporaryDir &dir, const QByteArray &variables)
{
    const QString path = dir.filePath(QStringLiteral("mine.KDTheme"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ThemeFiles::userThemeFile(variables)) < 0)
        return QString();
    return path;
}

} // namespace

class tst_SettingPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openMirrorsAndCloseWritesBack_data();
    void openMirrorsAndCloseWritesBack();
    void sendKeyHoldsOnceChosen_data();
    void sendKeyHoldsOnceChosen();
    void sliderKeepsToTheChoosableRange();
    void wheelOverSliderScrollsThePage();
    void autoScaleQuestions_data();
    void autoScaleQuestions();
    void restartQuestions_data();
    void restartQuestions();
    void choiceInForceAsksNothing();
    void fontNamesShowWhole_data();
    void fontNamesShowWhole();
    void newStartComesUpInTheNewLanguage();
    void themeImport_data();
    void themeImport();
    void passcodeRowsFollowThePopup();
    void backgroundPreviewFollowsTheGallery();
    void answersReachThePopups();
    void proxyPopupShowsItsTexts_data();
    void proxyPopupShowsItsTexts();
    void headerShowsTheRecord_data();
    void headerShowsTheRecord();
    void avatarUploadSendsOnlyThePicture();
    void avatarUploadFailureToasts();
    void unreadablePictureStartsNoUpload();
    void deletingThePicture();
    void latePictureOfAnEarlierRecordIsNotShown_data();
    void latePictureOfAnEarlierRecordIsNotShown();
    // Last but the child-run shots: they leave a language's catalogue installed.
    void sliderGrowsTheReadingWay_data();
    void sliderGrowsTheReadingWay();
    void numberStartsWhereTheNameStarts_data();
    void numberStartsWhereTheNameStarts();
    void themeDialogSpeaksTheLanguage_data();
    void themeDialogSpeaksTheLanguage();
    void screenshotsMatchReferences();

private:
    // Answers the question on show: yes or no.
    void answer(PopUpWarning::response response);
    // Runs the event loop as main does: true when it ended with the restart code and the
    // program was started again.
    bool runUntilRestart();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    Setting *m_page = nullptr;
    QStringList m_started;
};

void tst_SettingPage::initTestCase()
{
    qRegisterMetaType<Command>("Command");
    ThemeHandler::instance();
}

void tst_SettingPage::init()
{
    if (!ScreenshotReference::mode(kScreenshotVariable).isEmpty() || qEnvironmentVariableIsSet(kNewStartVariable))
        return;
    m_dir = std::make_unique<QTemporaryDir>();
    Globals::mainSettingsInstance()->clear();
    m_window = std::make_unique<QWidget>();
    m_window->resize(420, 760);
    PopupManager::setMainWindow(m_window.get());
    ToastMessage::setMainWindow(m_window.get());
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new Setting(m_window.get());
    layout->addWidget(m_page);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_started.clear();
    AppController::setProcessStarter([this](const QString &program, const QStringList &) {
        m_started << program;
        return true;
    });
}

void tst_SettingPage::cleanup()
{
    AppController::setProcessStarter({});
    Setting::setThemeFileDialog({});
    PopUpWarning::deleteInstance();
    delete m_page;
    m_page = nullptr;
    PopupManager::deleteInstance();
    ToastMessage::deleteInstance();
    m_window.reset();
    m_dir.reset();
}

void tst_SettingPage::answer(PopUpWarning::response response)
{
    if (response == PopUpWarning::Yes)
        PopUpWarning::instance()->yesButtonPressed();
    else
        PopUpWarning::instance()->noButtonPressed();
}

bool tst_SettingPage::runUntilRestart()
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    watchdog.start(5000);
    const int code = QApplication::exec();
    AppController::processAppReturnCode(code);
    return code == AppController::ExitRestart && m_started == QStringList{QCoreApplication::applicationFilePath()};
}

void tst_SettingPage::openMirrorsAndCloseWritesBack_data()
{
    QTest::addColumn<bool>("flag");
    QTest::addColumn<int>("sendKey");
    QTest::addColumn<int>("factor");
    QTest::newRow("defaults flipped") << false << 1 << 150;
    QTest::newRow("all on, automatic scale") << true << 0 << 0;
}

// Opening shows the shared record's values; a hide writes the rows back into the record
// and asks the core to save it.
void tst_SettingPage::openMirrorsAndCloseWritesBack()
{
    QFETCH(bool, flag);
    QFETCH(int, sendKey);
    QFETCH(int, factor);
    MainSettings *settings = Globals::mainSettingsInstance();
    settings->setAutoDownloadImages(flag);
    settings->setAutoDownloadVideos(flag);
    settings->setAutoDownloadFiles(!flag);
    settings->setNotificationsEnabled(flag);
    settings->setNotificationPreviewEnabled(!flag);
    settings->setSendKey(sendKey);
    settings->setScaleFactor(factor);
    settings->setFont(2);
    m_page->aboutToOpen();

    QCOMPARE(m_page->downloadBox(0)->isChecked(), flag);
    QCOMPARE(m_page->downloadBox(1)->isChecked(), flag);
    QCOMPARE(m_page->downloadBox(2)->isChecked(), !flag);
    QCOMPARE(m_page->notificationsToggle()->isChecked(), flag);
    QCOMPARE(m_page->previewToggle()->isChecked(), !flag);
    QCOMPARE(m_page->previewRow()->isVisible(), flag);
    QVERIFY(m_page->sendKeyRadio(sendKey)->isChecked());
    QVERIFY(!m_page->sendKeyRadio(1 - sendKey)->isChecked());
    QVERIFY(m_page->fontRadio(2)->isChecked());
    const int shown = factor == 0 ? autoScalePercent() : factor;
    QCOMPARE(m_page->scaleSlider()->value(), shown);
    QCOMPARE(m_page->scaleLabel()->text(), QString::number(shown));
    QCOMPARE(m_page->autoScaleBox()->isChecked(), factor == 0);
    QVERIFY(m_page->applyScaleButton()->isHidden());
    QVERIFY(m_page->setPasscodeButton()->isVisible());
    QVERIFY(m_page->changePasscodeButton()->isHidden());
    QVERIFY(m_page->resetThemeButton()->isHidden());

    // Every row changed, then the page hides.
    m_page->downloadBox(0)->setChecked(!flag);
    m_page->downloadBox(2)->setChecked(flag);
    m_page->notificationsToggle()->setChecked(!flag);
    QCOMPARE(m_page->previewRow()->isVisible(), !flag);
    m_page->previewToggle()->setChecked(flag);
    m_page->sendKeyRadio(1 - sendKey)->setChecked(true);
    CommandRecorder commands(m_page);
    m_page->hide();
    QCOMPARE(commands.count(CMD_SaveSetting), 1);
    QCOMPARE(settings->autoDownloadImages(), !flag);
    QCOMPARE(settings->autoDownloadVideos(), flag);
    QCOMPARE(settings->autoDownloadFiles(), flag);
    QCOMPARE(settings->notificationsEnabled(), !flag);
    QCOMPARE(settings->notificationPreviewEnabled(), flag);
    QCOMPARE(settings->sendKey(), 1 - sendKey);
    QCOMPARE(settings->scaleFactor(), factor);
    QCOMPARE(settings->font(), 2);
}

void tst_SettingPage::sendKeyHoldsOnceChosen_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("plainReturnSends");
    QTest::addColumn<int>("controlReturnSends");
    QTest::newRow("Ctrl+Enter chosen") << int(MainSettings::SendOnControlEnter) << 0 << 1;
    QTest::newRow("Enter chosen") << int(MainSettings::SendOnEnter) << 1 << 0;
}

// The send key clicked on the page holds at once: the composer of the chat beside the open
// page sends by the new key, not only once the page is left.
void tst_SettingPage::sendKeyHoldsOnceChosen()
{
    QFETCH(int, chosen);
    QFETCH(int, plainReturnSends);
    QFETCH(int, controlReturnSends);
    Globals::mainSettingsInstance()->setSendKey(1 - chosen);
    m_page->aboutToOpen();
    CustomTextEdit composer(m_window.get());
    composer.show();
    QtMaterialRadioButton *radio = m_page->sendKeyRadio(chosen);
    QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, radio->rect().center());
    QVERIFY(radio->isChecked());
    QVERIFY(m_page->isVisible());

    QSignalSpy sent(&composer, &CustomTextEdit::sendMessage);
    composer.setFocus();
    QTest::keyClicks(&composer, QStringLiteral("hello"));
    QTest::keyClick(&composer, Qt::Key_Return);
    QCOMPARE(sent.count(), plainReturnSends);
    QTest::keyClick(&composer, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(sent.count(), plainReturnSends + controlReturnSends);
}

// A slider set below 100 jumps to 100; a move unticks "automatic" and offers Apply, which
// on the factor in force only hides itself; closing never saves an unconfirmed position.
void tst_SettingPage::sliderKeepsToTheChoosableRange()
{
    Globals::mainSettingsInstance()->setScaleFactor(0);
    m_page->aboutToOpen();
    m_page->scaleSlider()->setValue(30);
    QCOMPARE(m_page->scaleSlider()->value(), 100);
    QCOMPARE(m_page->scaleLabel()->text(), QStringLiteral("100"));
    QVERIFY(m_page->applyScaleButton()->isVisible());
    QVERIFY(!m_page->autoScaleBox()->isChecked());

    Globals::mainSettingsInstance()->setScaleFactor(150);
    m_page->aboutToOpen();
    m_page->scaleSlider()->setValue(200);
    m_page->scaleSlider()->setValue(150);
    QVERIFY(m_page->applyScaleButton()->isVisible());
    m_page->applyScaleButton()->click();
    QVERIFY(m_page->applyScaleButton()->isHidden());
    QVERIFY(PopupManager::isActivePopUpHidden());

    m_page->scaleSlider()->setValue(220);
    m_page->hide();
    QCOMPARE(Globals::mainSettings().scaleFactor(), 150);
}

// A wheel turned down over the scale slider, as when the pointer passes it while the page is
// scrolled, moves the page and leaves the scale as it was: no factor is chosen by a wheel.
void tst_SettingPage::wheelOverSliderScrollsThePage()
{
    m_window->resize(420, 450);
    Globals::mainSettingsInstance()->setScaleFactor(150);
    m_page->aboutToOpen();
    auto *area = m_page->findChild<QScrollArea *>();
    QVERIFY(area);
    QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
    const int scrolled = area->verticalScrollBar()->value();
    QSlider *slider = m_page->scaleSlider();
    const QPoint middle = slider->rect().center();
    QWheelEvent wheel(middle, slider->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
    QCOMPARE(slider->value(), 150);
    QVERIFY(m_page->applyScaleButton()->isHidden());
    QVERIFY(area->verticalScrollBar()->value() > scrolled);
}

void tst_SettingPage::sliderGrowsTheReadingWay_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("growKey");
    QTest::addColumn<int>("shrinkKey");
    QTest::newRow("English: right is larger") << LanguageManager::kEnglishWord << int(Qt::Key_Right) << int(Qt::Key_Left);
    QTest::newRow("Persian: left is larger") << LanguageManager::kDefaultWord << int(Qt::Key_Left) << int(Qt::Key_Right);
}

// The scale grows the way the interface reads: moving the handle right makes it larger in
// English, moving it left does in Persian, with the smallest scale where a line begins.
void tst_SettingPage::sliderGrowsTheReadingWay()
{
    QFETCH(QString, language);
    QFETCH(int, growKey);
    QFETCH(int, shrinkKey);
    useLanguage(language);
    delete m_page;
    m_page = new Setting(m_window.get());
    m_window->layout()->addWidget(m_page);
    useLanguage(LanguageManager::kEnglishWord);
    Globals::mainSettingsInstance()->setScaleFactor(150);
    m_page->aboutToOpen();
    QSlider *slider = m_page->scaleSlider();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key(growKey));
    QCOMPARE(slider->value(), 160);
    QTest::keyClick(slider, Qt::Key(shrinkKey));
    QTest::keyClick(slider, Qt::Key(shrinkKey));
    QCOMPARE(slider->value(), 140);
    QCOMPARE(m_page->scaleLabel()->text(), QStringLiteral("140"));
}

void tst_SettingPage::autoScaleQuestions_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("asked");
    QTest::newRow("automatic in force asks nothing") << 0 << false;
    QTest::newRow("over a manual factor") << 150 << true;
}

// Ticking "automatic" asks only over a manual factor; "no" brings back the unticked box
// with the slider and label on the factor in force, "yes" saves 0 and restarts.
void tst_SettingPage::autoScaleQuestions()
{
    QFETCH(int, stored);
    QFETCH(bool, asked);
    Globals::mainSettingsInstance()->setScaleFactor(stored);
    m_page->aboutToOpen();
    if (stored == 0) {
        m_page->scaleSlider()->setValue(180);
        QVERIFY(!m_page->autoScaleBox()->isChecked());
    }
    m_page->autoScaleBox()->setChecked(true);
    QVERIFY(m_page->autoScaleBox()->isChecked());
    QCOMPARE(m_page->scaleSlider()->value(), autoScalePercent());
    QCOMPARE(!PopupManager::isActivePopUpHidden(), asked);
    if (!asked)
        return;
    QCOMPARE(PopUpWarning::instance()->applicator(), Setting::kScaleQuestion);
    answer(PopUpWarning::No);
    QVERIFY(!m_page->autoScaleBox()->isChecked());
    QCOMPARE(m_page->scaleSlider()->value(), stored);
    QCOMPARE(m_page->scaleLabel()->text(), QString::number(stored));

    m_page->autoScaleBox()->setChecked(true);
    CommandRecorder commands(m_page);
    answer(PopUpWarning::Yes);
    QCOMPARE(commands.count(CMD_SaveSetting), 1);
    QCOMPARE(Globals::mainSettings().scaleFactor(), 0);
    QVERIFY(runUntilRestart());
}

void tst_SettingPage::restartQuestions_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<bool>("yes");
    QTest::newRow("language, yes") << int(LanguageQuestion) << true;
    QTest::newRow("language, no") << int(LanguageQuestion) << false;
    QTest::newRow("font, yes") << int(FontQuestion) << true;
    QTest::newRow("font, no") << int(FontQuestion) << false;
    QTest::newRow("scale, yes") << int(ScaleQuestion) << true;
    QTest::newRow("scale, no") << int(ScaleQuestion) << false;
}

// Language, font and scale are asked in the warning popup (the language question stays
// through a click outside); "yes" stores the choice, runs the close routine and 100 ms later
// ends the run with the restart code; "no" stores nothing.
void tst_SettingPage::restartQuestions()
{
    QFETCH(int, question);
    QFETCH(bool, yes);
    MainSettings *settings = Globals::mainSettingsInstance();
    settings->setLanguage(LanguageManager::kDefaultWord);
    settings->setScaleFactor(0);
    m_page->aboutToOpen();
    QString applicator;
    switch (question) {
    case LanguageQuestion:
        QTest::mouseClick(m_page->languageRadio(Setting::EnglishLanguage), Qt::LeftButton);
        applicator = Setting::kLanguageQuestion;
        break;
    case FontQuestion:
        QTest::mouseClick(m_page->fontRadio(1), Qt::LeftButton);
        applicator = Setting::kFontQuestion;
        break;
    default:
        m_page->scaleSlider()->setValue(150);
        m_page->applyScaleButton()->click();
        applicator = Setting::kScaleQuestion;
        break;
    }
    QVERIFY(!PopupManager::isActivePopUpHidden());
    QCOMPARE(PopUpWarning::instance()->applicator(), applicator);
    if (question == LanguageQuestion) {
        // A click beside the question does not close it.
        QTest::mouseClick(PopupManager::instance(), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!PopupManager::isActivePopUpHidden());
    }
    CommandRecorder commands(m_page);
    answer(yes ? PopUpWarning::Yes : PopUpWarning::No);
    if (!yes) {
        QCOMPARE(commands.count(CMD_SaveSetting), 0);
        QCOMPARE(settings->language(), LanguageManager::kDefaultWord);
        QVERIFY(m_page->languageRadio(Setting::PersianLanguage)->isChecked());
        QVERIFY(m_page->fontRadio(0)->isChecked());
        QCOMPARE(settings->scaleFactor(), 0);
        m_page->hide();
        QCOMPARE(settings->font(), 0);
        return;
    }
    QCOMPARE(commands.count(CMD_SaveSetting), 1);
    QCOMPARE(settings->language(), question == LanguageQuestion ? LanguageManager::kEnglishWord
                                                                 : LanguageManager::kDefaultWord);
    QCOMPARE(settings->font(), question == FontQuestion ? 1 : 0);
    QCOMPARE(settings->scaleFactor(), question == ScaleQuestion ? 150 : 0);
    QVERIFY(m_started.isEmpty());
    QVERIFY(runUntilRestart());
}

// Pressing the language or font already in force asks nothing; an answer to another page's
// question is not the page's.
void tst_SettingPage::choiceInForceAsksNothing()
{
    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kEnglishWord);
    delete m_page;
    m_page = new Setting(m_window.get());
    m_page->show();
    m_page->aboutToOpen();
    QVERIFY(m_page->languageRadio(Setting::EnglishLanguage)->isChecked());
    QTest::mouseClick(m_page->languageRadio(Setting::EnglishLanguage), Qt::LeftButton);
    QTest::mouseClick(m_page->fontRadio(0), Qt::LeftButton);
    QVERIFY(PopupManager::isActivePopUpHidden());

    QTest::mouseClick(m_page->fontRadio(2), Qt::LeftButton);
    QCOMPARE(PopUpWarning::instance()->applicator(), Setting::kFontQuestion);
    CommandRecorder commands(m_page);
    emit PopUpWarning::instance()->popUpresponse(PopUpWarning::Yes, QStringLiteral("Logout"));
    QCOMPARE(commands.size(), 0);
    answer(PopUpWarning::No);
    QVERIFY(m_page->fontRadio(0)->isChecked());
}

void tst_SettingPage::fontNamesShowWhole_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("English") << ":/Lng/kelvani_english.qm";
    QTest::newRow("Persian") << ":/Lng/kelvani_persian.qm";
}

// Each font's name shows in that font, whole: as tall as the font's lines and as wide as
// the name, so no letter loses what reaches below its line; a press on the name asks about
// that font as a press on its radio does.
void tst_SettingPage::fontNamesShowWhole()
{
    QFETCH(QString, catalogue);
    QTranslator translator;
    QVERIFY(translator.load(catalogue));
    QCoreApplication::installTranslator(&translator);
    delete m_page;
    m_page = new Setting(m_window.get());
    m_window->layout()->addWidget(m_page);
    QCoreApplication::removeTranslator(&translator);
    m_page->show();
    m_page->aboutToOpen();
    for (int font = 0; font < Setting::kFontCount; ++font) {
        const Label *name = m_page->fontName(font);
        QVERIFY(name->isVisible());
        QVERIFY(!name->text().startsWith(QLatin1Char('_')));
        const QFontMetrics metrics(name->font());
        QTRY_VERIFY2(name->height() >= metrics.height(), qPrintable(name->text()));
        QVERIFY2(name->width() >= metrics.horizontalAdvance(name->text()), qPrintable(name->text()));
    }
    QTest::mouseClick(m_page->fontName(1), Qt::LeftButton);
    QVERIFY(m_page->fontRadio(1)->isChecked());
    QCOMPARE(PopUpWarning::instance()->applicator(), Setting::kFontQuestion);
    answer(PopUpWarning::No);
    QVERIFY(m_page->fontRadio(0)->isChecked());
}

// A confirmed language change reaches the settings database through the core's save, and
// the program started again comes up in the new language.
void tst_SettingPage::newStartComesUpInTheNewLanguage()
{
    if (qEnvironmentVariableIsSet(kNewStartVariable)) {
        // The next start, as the application object makes it: the core reads the record,
        // then the language is set up before any window.
        Manager manager;
        LanguageManager::instance()->initLanguage();
        QWidget window;
        Setting page(&window);
        QCOMPARE(LanguageManager::instance()->language(), int(LanguageManager::English));
        QCOMPARE(page.layoutDirection(), Qt::LeftToRight);
        QCOMPARE(page.titleLabel()->text(), QStringLiteral("Setting"));
        QVERIFY(page.languageRadio(Setting::EnglishLanguage)->isChecked());
        SettingsStore::deleteInstance();
        return;
    }
    auto manager = std::make_unique<Manager>();
    connect(m_page, &Setting::command, manager.get(), &Manager::processCommand);
    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kDefaultWord);
    m_page->aboutToOpen();
    QTest::mouseClick(m_page->languageRadio(Setting::EnglishLanguage), Qt::LeftButton);
    answer(PopUpWarning::Yes);
    QVERIFY(runUntilRestart());
    manager.reset();

    // The child opens the settings database, which one process holds at a time.
    SettingsStore::deleteInstance();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kNewStartVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("newStartComesUpInTheNewLanguage")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

void tst_SettingPage::themeImport_data()
{
    QTest::addColumn<QByteArray>("variables");
    QTest::addColumn<bool>("valid");
    QTest::newRow("valid") << QByteArray("primary_color=#123456\n") << true;
    QTest::newRow("valid, with a comment") << QByteArray("# mine\nprimary_color=#123456\n") << true;
    QTest::newRow("a line of two values") << QByteArray("primary_color=#123456=#654321\n") << false;
    QTest::newRow("a block opened") << QByteArray("primary_color=#123456} QWidget{color:red\n") << false;
    QTest::newRow("a picture fetched") << QByteArray("primary_color=url(http://x/y.png)\n") << false;
}

// A valid theme file applies and is stored, and "use default theme" appears; an invalid
// one shows "_ThemeNotValid" with one OK button, and no toast besides, and leaves the style
// as it was.
void tst_SettingPage::themeImport()
{
    QFETCH(QByteArray, variables);
    QFETCH(bool, valid);
    ThemeHandler *theme = ThemeHandler::instance();
    theme->resetThemeToDefault();
    QTRY_COMPARE(theme->themeState(), QStringLiteral("defaulttheme"));
    m_page->aboutToOpen();
    const QString styleBefore = theme->styleSheet();
    const QString path = writeTheme(*m_dir, variables);
    QVERIFY(!path.isEmpty());
    QStringList filters;
    Setting::setThemeFileDialog([&](QWidget *, const QString &, const QString &, const QString &filter) {
        filters << filter;
        return filters.size() == 1 ? QString() : path;
    });
    // A cancelled dialog changes nothing.
    m_page->chooseThemeButton()->click();
    QVERIFY(PopupManager::isActivePopUpHidden());
    QCOMPARE(filters, QStringList{QStringLiteral("Kelvani+ Theme Files(*.KDTheme)")});

    ToastMessage::deleteInstance();
    ToastMessage::setMainWindow(m_window.get());
    m_page->chooseThemeButton()->click();
    if (valid) {
        QVERIFY(m_page->resetThemeButton()->isVisible());
        QTRY_COMPARE(theme->themeState(), QStringLiteral("usertheme"));
        QCOMPARE(theme->getColor(QStringLiteral("primary_color")), QColor("#123456"));
        QVERIFY(QFile::exists(ThemeHandler::userThemeCopyPath()));
        m_page->resetThemeButton()->click();
        QVERIFY(m_page->resetThemeButton()->isHidden());
        QTRY_COMPARE(theme->themeState(), QStringLiteral("defaulttheme"));
        return;
    }
    QVERIFY(!PopupManager::isActivePopUpHidden());
    QCOMPARE(PopUpWarning::instance()->applicator(), Setting::kThemeNotValidNotice);
    QCOMPARE(PopUpWarning::instance()->text(), QStringLiteral("_ThemeNotValid"));
    // One notice: no toast says it a second time beside the question.
    QVERIFY2(ToastMessage::instance()->text().isEmpty(), qPrintable(ToastMessage::instance()->text()));
    QVERIFY(m_page->resetThemeButton()->isHidden());
    QCOMPARE(theme->themeState(), QStringLiteral("defaulttheme"));
    QCOMPARE(theme->styleSheet(), styleBefore);
}

void tst_SettingPage::themeDialogSpeaksTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("filter");
    QTest::newRow("english") << LanguageManager::kEnglishWord << "Select theme file"
                             << "Kelvani+ Theme Files(*.KDTheme)";
    QTest::newRow("persian") << LanguageManager::kDefaultWord << QString::fromUtf8("فایل قالب کاربری را انتخاب کنید")
                             << QString::fromUtf8("فایل‌های قالب کاربری (*.KDTheme)");
}

// The theme chooser is asked in the interface's language, its filter's name too (it read
// "Kelvani+ Theme Files" in Persian beside a Persian title and buttons); the pattern stays
// the theme files' extension.
void tst_SettingPage::themeDialogSpeaksTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, caption);
    QFETCH(QString, filter);
    useLanguage(language);
    const auto english = qScopeGuard([] { useLanguage(LanguageManager::kEnglishWord); });
    QStringList asked;
    Setting::setThemeFileDialog([&](QWidget *, const QString &title, const QString &, const QString &patterns) {
        asked << title << patterns;
        return QString();
    });
    m_page->chooseThemeButton()->click();
    QCOMPARE(asked, (QStringList{caption, filter}));
}

// The passcode rows follow the popup's value at once, and the padlock with them; the record
// is shared, the save comes with the popup's own request.
void tst_SettingPage::passcodeRowsFollowThePopup()
{
    m_page->aboutToOpen();
    QSignalSpy lock(m_page, &Setting::lockIconState);
    CommandRecorder commands(m_page);
    m_page->setPasscodeButton()->click();
    QCOMPARE(PopupManager::activePopUp(), m_page->passcodePopup());
    QCOMPARE(m_page->passcodePopup()->mode(), int(PasswordPopup::SetMode));
    m_page->passcodePopup()->newField()->setText(QStringLiteral("1357"));
    m_page->passcodePopup()->reenterField()->setText(QStringLiteral("1357"));
    m_page->passcodePopup()->doActionClicked();
    QCOMPARE(lock.size(), 1);
    QCOMPARE(lock.last().first().toBool(), true);
    QVERIFY(Globals::mainSettings().hasPasscode());
    QVERIFY(m_page->setPasscodeButton()->isHidden());
    QVERIFY(m_page->changePasscodeButton()->isVisible());
    QVERIFY(m_page->disablePasscodeButton()->isVisible());
    QCOMPARE(commands.count(CMD_SaveSetting), 1);
}

// The preview shows the stored background when the page opens and whatever the gallery
// applies later, a picture of the theme stretched to the preview's size.
void tst_SettingPage::backgroundPreviewFollowsTheGallery()
{
    Globals::mainSettingsInstance()->setChatBackgroundPath(BackgroundGallery::kDefaultBackground);
    m_page->aboutToOpen();
    QTRY_VERIFY(m_page->backgroundPreview()->isImageReady());
    const QImage shown = m_page->backgroundPreview()->pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(shown.size(), QSize(120, 120));

    QImage theme(30, 10, QImage::Format_RGB32);
    theme.fill(Qt::red);
    emit BackgroundGallery::instance()->setBackgroundSignal(theme);
    const QImage fromTheme = m_page->backgroundPreview()->pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(fromTheme.size(), QSize(120, 120));
    QCOMPARE(fromTheme.pixelColor(60, 60), QColor(Qt::red));

    emit BackgroundGallery::instance()->backgroundChanged(BackgroundGallery::kDefaultBackground);
    QTRY_COMPARE(m_page->backgroundPreview()->pixmap(Qt::ReturnByValue).toImage(), shown);
}

// The answers 2, 4, 133 and 134 go to the popups that wait for them; the popups are made on
// first use, and answers before theirs exists are dropped. The profile editor, once made,
// holds the last record received.
void tst_SettingPage::answersReachThePopups()
{
    QVERIFY(!m_page->proxyPopup());
    QVERIFY(!m_page->passcodePopup());
    m_page->processResponse(CMD_SetProfile, 200);
    m_page->processResponse(CMD_GetKelvaniId, QStringLiteral("early"));
    m_page->processResponse(CMD_GetMyProfile, QVariant::fromValue(ownRecord(QStringLiteral("hi"), QString())));
    Session first;
    first.setId(QStringLiteral("s1"));
    Session second;
    second.setId(QStringLiteral("s2"));
    const QVariant sessions = QVariant::fromValue(QList<Session>{first, second});
    m_page->processResponse(CMD_ActiveSessions, sessions);
    QVERIFY(!m_page->sessionsPopup());

    CommandRecorder commands(m_page);
    m_page->activeSessionsButton()->click();
    QCOMPARE(commands.count(CMD_ActiveSessions), 1);
    QVERIFY(m_page->sessionsPopup());
    QCOMPARE(PopupManager::activePopUp(), m_page->sessionsPopup());
    m_page->processResponse(CMD_ActiveSessions, sessions);
    QCOMPARE(m_page->sessionsPopup()->rows().size(), 2);
    m_page->processResponse(CMD_DeactivateSession, QStringLiteral("s2"));
    QTRY_COMPARE(m_page->sessionsPopup()->rows().size(), 1);

    m_page->editButton()->click();
    QCOMPARE(commands.count(CMD_GetKelvaniId), 1);
    QCOMPARE(PopupManager::activePopUp(), m_page->profilePopup());
    QCOMPARE(m_page->profilePopup()->profile().motto(), QStringLiteral("hi"));
    m_page->processResponse(CMD_GetKelvaniId, QStringLiteral("sara_k"));
    QCOMPARE(m_page->profilePopup()->idField()->text(), QStringLiteral("sara_k"));
    // A payload of another type converts, or becomes the empty value.
    m_page->processResponse(CMD_GetKelvaniId, QVariant::fromValue(QList<Session>{}));
    QCOMPARE(m_page->profilePopup()->idField()->text(), QString());

    m_page->connectionTypeButton()->click();
    QCOMPARE(PopupManager::activePopUp(), m_page->proxyPopup());
}

void tst_SettingPage::proxyPopupShowsItsTexts_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QStringList>("hints");
    QTest::newRow("English") << ":/Lng/kelvani_english.qm" << QStringList{"Automatic", "HTTP proxy", "SOCKS5 proxy"}
                             << QStringList{"HostName", "Port", "User name", "Password"};
    QTest::newRow("Persian") << ":/Lng/kelvani_persian.qm"
                             << QStringList{"انتخاب نوع اتصال خودکار", "استفاده از پراکسی HTTP", "استفاده از پراکسی SOCKS5"}
                             << QStringList{"نام هاست", "پورت", "نام کاربری", "کلمه عبور"};
}

// The connection-type popup the page's row opens names its three choices and hints its
// four fields with the texts of the translation in use.
void tst_SettingPage::proxyPopupShowsItsTexts()
{
    QFETCH(QString, catalogue);
    QFETCH(QStringList, choices);
    QFETCH(QStringList, hints);
    QTranslator translator;
    QVERIFY(translator.load(catalogue));
    QCoreApplication::installTranslator(&translator);
    m_page->aboutToOpen();
    QTest::mouseClick(m_page->connectionTypeButton(), Qt::LeftButton);
    ConnectionTypeWidget *popup = m_page->proxyPopup();
    QCoreApplication::removeTranslator(&translator);
    QVERIFY(popup && popup->isVisible());
    QStringList shownChoices;
    for (const QtMaterialRadioButton *radio : popup->findChildren<QtMaterialRadioButton *>())
        shownChoices << radio->text();
    QCOMPARE(shownChoices, choices);
    // The fields show while a proxy server is chosen; empty, each shows its hint.
    QTest::mouseClick(popup->findChildren<QtMaterialRadioButton *>().at(1), Qt::LeftButton);
    QVERIFY(popup->fieldsPanel()->isVisible());
    QStringList shownHints;
    for (const CustomLineEdit *field : popup->findChildren<CustomLineEdit *>())
        shownHints << field->text();
    QCOMPARE(shownHints, hints);
}

void tst_SettingPage::headerShowsTheRecord_data()
{
    QTest::addColumn<QString>("motto");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("shownMotto");
    QTest::addColumn<QString>("shownId");
    QTest::newRow("motto and id") << "  out   of\toffice " << "sara_k" << "out of office" << "@sara_k";
    QTest::newRow("blanks only") << "   " << " " << "" << "";
    QTest::newRow("markup stays text") << "<b>bold</b>" << "<i>x</i>" << "<b>bold</b>" << "@<i>x</i>";
}

void tst_SettingPage::numberStartsWhereTheNameStarts_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English: both from the left") << LanguageManager::kEnglishWord;
    QTest::newRow("Persian: both from the right") << LanguageManager::kDefaultWord;
}

// The header's number line starts at the edge the name starts from; a number is written
// left to right, and in Persian it stood from the middle of its line.
void tst_SettingPage::numberStartsWhereTheNameStarts()
{
    QFETCH(QString, language);
    useLanguage(language);
    delete m_page;
    m_page = new Setting(m_window.get());
    m_window->layout()->addWidget(m_page);
    const bool rightToLeft = language != LanguageManager::kEnglishWord;
    // The window reads as the language does, as the main window's does.
    m_window->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    m_page->processResponse(CMD_GetMyProfile, QVariant::fromValue(ownRecord(QString(), QString())));
    QTRY_VERIFY(m_page->numberLabel()->isVisible() && m_page->numberLabel()->width() > 0);
    QCoreApplication::processEvents();
    const QImage shot = m_page->grab().toImage();
    const auto inkOf = [&](const QWidget *part) {
        return WidgetPixels::inkBounds(shot, QRect(part->mapTo(m_page, QPoint(0, 0)), part->size()));
    };
    const QRect name = inkOf(m_page->nicknameLabel());
    const QRect number = inkOf(m_page->numberLabel());
    QVERIFY(!name.isEmpty() && !number.isEmpty());
    const int offset = rightToLeft ? name.right() - number.right() : number.left() - name.left();
    QVERIFY2(qAbs(offset) <= 6, qPrintable(QStringLiteral("name ink %1..%2, number ink %3..%4")
                                                    .arg(name.left())
                                                    .arg(name.right())
                                                    .arg(number.left())
                                                    .arg(number.right())));
    m_window->setLayoutDirection(Qt::LeftToRight);
    useLanguage(LanguageManager::kEnglishWord);
}

// The header shows the record: an empty motto or id hides its line, every text is plain,
// and without a picture address the default picture shows and "delete" hides.
void tst_SettingPage::headerShowsTheRecord()
{
    QFETCH(QString, motto);
    QFETCH(QString, id);
    QFETCH(QString, shownMotto);
    QFETCH(QString, shownId);
    Contact record = ownRecord(motto, id);
    record.setNickname(QStringLiteral("<u>Sara</u>"));
    m_page->processResponse(CMD_GetMyProfile, QVariant::fromValue(record));
    QCOMPARE(m_page->nicknameLabel()->fullText(), QStringLiteral("<u>Sara</u>"));
    QCOMPARE(m_page->numberLabel()->text(), QStringLiteral("+989121234567"));
    QCOMPARE(m_page->numberLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(m_page->mottoLabel()->isVisible(), !shownMotto.isEmpty());
    QCOMPARE(m_page->idLine()->isVisible(), !shownId.isEmpty());
    if (!shownMotto.isEmpty())
        QCOMPARE(m_page->mottoLabel()->fullText(), shownMotto);
    if (!shownId.isEmpty())
        QCOMPARE(m_page->idLine()->toPlainText(), shownId);
    QCOMPARE(m_page->profilePopup()->profile().motto(), motto);
    QVERIFY(m_page->deletePictureButton()->isHidden());
    QVERIFY(!pictureOf(m_page->avatar()).isNull());
}

// Against the file server: the chosen picture uploads under a thumbnail of its own, which
// is gone afterwards; the page then sends the confirmed record with only the new picture's
// addresses (not a name the profile popup sent and had not seen accepted) and toasts.
void tst_SettingPage::avatarUploadSendsOnlyThePicture()
{
    UploadServer server;
    PictureDialog dialog;
    const QString picture = writePicture(m_dir->filePath(QStringLiteral("me.png")), 240, 3);
    dialog.queued << picture;
    m_page->processResponse(CMD_GetMyProfile, QVariant::fromValue(ownRecord(QStringLiteral("hi"), QString())));
    const QImage before = pictureOf(m_page->avatar());
    // An edit sent from the profile popup and not answered yet.
    m_page->profilePopup()->nameField()->setText(QStringLiteral("Not yet accepted"));
    m_page->profilePopup()->submitPressed();
    CommandRecorder commands(m_page);

    emit m_page->avatar()->clicked();
    QCOMPARE(dialog.asked, 1);
    QVERIFY(m_page->spinner()->isSpinning());
    QVERIFY(!m_page->avatar()->isEnabled());
    QCOMPARE(thumbnails().size(), 1);
    QVERIFY(pictureOf(m_page->avatar()) != before);
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->spinner()->isSpinning(), kUploadWaitMs);

    const FileUploadTestService::StoredFile stored = server.stored(picture);
    QVERIFY(!stored.fileUrl.isEmpty());
    QCOMPARE(commands.count(CMD_SetProfile), 1);
    const Contact sent = commands.last<Contact>(CMD_SetProfile);
    QCOMPARE(sent.avatarURL(), stored.fileUrl);
    QCOMPARE(sent.avatarThumbnailURL(), stored.thumbnailUrl);
    QCOMPARE(sent.nickname(), QStringLiteral("Sara"));
    QCOMPARE(sent.motto(), QStringLiteral("hi"));
    QCOMPARE(ToastMessage::instance()->text(), QStringLiteral("_AvatarUploadSuccessFull"));
    QTRY_COMPARE(thumbnails(), QStringList());
    QVERIFY(m_page->avatar()->isEnabled());
}

// A failed upload toasts, sends nothing and keeps the chosen picture.
void tst_SettingPage::avatarUploadFailureToasts()
{
    UploadServer server;
    PictureDialog dialog;
    dialog.queued << writePicture(m_dir->filePath(QStringLiteral("me.png")), 64, 4);
    for (int i = 0; i < 3; ++i)
        server.web.server.enqueue("/ru/start_session", ScriptedReply::json({{"ResultCode", 500}, {"ResultMessage", "no"}}));
    CommandRecorder commands(m_page);
    emit m_page->avatar()->clicked();
    const QImage chosen = pictureOf(m_page->avatar());
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->spinner()->isSpinning(), kUploadWaitMs);
    QCOMPARE(ToastMessage::instance()->text(), QStringLiteral("_AvatarUploadError"));
    QCOMPARE(commands.count(CMD_SetProfile), 0);
    QCOMPARE(pictureOf(m_page->avatar()), chosen);
}

// A file that does not read as a picture toasts "_AvatarUploadError" and starts no upload;
// no thumbnail is written and the picture shown stays. A cancelled dialog does nothing.
void tst_SettingPage::unreadablePictureStartsNoUpload()
{
    UploadServer server;
    PictureDialog dialog;
    const QString notes = m_dir->filePath(QStringLiteral("notes.png"));
    QFile file(notes);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    dialog.queued << QString() << notes;
    const QImage before = pictureOf(m_page->avatar());

    emit m_page->avatar()->clicked();
    QCOMPARE(ToastMessage::instance()->text(), QString());
    emit m_page->avatar()->clicked();
    QCOMPARE(dialog.asked, 2);
    QCOMPARE(ToastMessage::instance()->text(), QStringLiteral("_AvatarUploadError"));
    QVERIFY(!m_page->spinner()->isSpinning());
    QCOMPARE(thumbnails(), QStringList());
    QCOMPARE(pictureOf(m_page->avatar()), before);
    QCOMPARE(server.files.sessionsStarted(), 0);
}

// "No" sends nothing; "yes" sends the record with both addresses empty and shows the
// default picture; the delete button stays until the next record arrives.
void tst_SettingPage::deletingThePicture()
{
    m_page->processResponse(CMD_GetMyProfile,
                            QVariant::fromValue(ownRecord(QString(), QString(), QStringLiteral("https://f/t.jpg"))));
    QVERIFY(m_page->deletePictureButton()->isVisible());
    CommandRecorder commands(m_page);
    m_page->deletePictureButton()->click();
    QCOMPARE(PopUpWarning::instance()->applicator(), Setting::kDeletePictureQuestion);
    answer(PopUpWarning::No);
    QCOMPARE(commands.size(), 0);

    m_page->deletePictureButton()->click();
    answer(PopUpWarning::Yes);
    QCOMPARE(commands.count(CMD_SetProfile), 1);
    const Contact sent = commands.last<Contact>(CMD_SetProfile);
    QCOMPARE(sent.avatarURL(), QString());
    QCOMPARE(sent.avatarThumbnailURL(), QString());
    QCOMPARE(sent.nickname(), QStringLiteral("Sara"));
    QVERIFY(m_page->deletePictureButton()->isVisible());
    QVERIFY(!pictureOf(m_page->avatar()).isNull());
}

void tst_SettingPage::latePictureOfAnEarlierRecordIsNotShown_data()
{
    QTest::addColumn<bool>("laterHasPicture");
    QTest::newRow("a new picture") << true;
    QTest::newRow("the picture removed") << false;
}

// The own record names a picture whose download is slow; a later record names another or
// none. When the first download ends, the header keeps what the later record says: before,
// the first picture was drawn over it.
void tst_SettingPage::latePictureOfAnEarlierRecordIsNotShown()
{
    QFETCH(bool, laterHasPicture);
    WebApiServerRig files;
    QVERIFY(files.isReady());
    const auto pngOf = [](const QColor &colour) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        WidgetPixels::solid(QSize(64, 64), colour).save(&buffer, "PNG");
        return bytes;
    };
    const QColor earlierColour(200, 40, 40);
    const QColor laterColour(40, 160, 60);
    files.server.enqueue("/pics/earlier.png", ScriptedReply::file(pngOf(earlierColour), "earlier.png").delayed(400));
    files.server.enqueue("/pics/later.png", ScriptedReply::file(pngOf(laterColour), "later.png"));
    const QString earlier = files.server.baseUrl() + QStringLiteral("pics/earlier.png");
    const QString later = laterHasPicture ? files.server.baseUrl() + QStringLiteral("pics/later.png") : QString();
    const auto centre = [this] {
        const QImage shown = pictureOf(m_page->avatar());
        return shown.pixelColor(shown.width() / 2, shown.height() / 2);
    };
    const auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 30;
    };

    m_page->processResponse(CMD_GetMyProfile, QVariant::fromValue(ownRecord(QString(), QString(), earlier)));
    QTRY_COMPARE_WITH_TIMEOUT(files.server.requestsTo("/pics/earlier.png").size(), 1, kUploadWaitMs);
    m_page->processResponse(CMD_GetMyProfile, QVariant::fromValue(ownRecord(QString(), QString(), later)));
    if (laterHasPicture)
        QTRY_VERIFY_WITH_TIMEOUT(near(centre(), laterColour), kUploadWaitMs);
    // The earlier picture asked for once more: the file reader reads one file at a time and
    // answers every object waiting for it, so once this one has it, the header has had it.
    StaticFile probe;
    QSignalSpy arrived(&probe, &StaticFile::imageReady);
    probe.requestFile(earlier, MediaResources::kAvatarThumbnailRequest, FileNamingPattern::AvatarThumbnails, false);
    files.server.enqueue("/pics/earlier.png", ScriptedReply::file(pngOf(earlierColour), "earlier.png"));
    QVERIFY(arrived.wait(kUploadWaitMs));
    QCoreApplication::processEvents();
    QVERIFY2(!near(centre(), earlierColour), qPrintable(centre().name()));
    if (laterHasPicture)
        QVERIFY(near(centre(), laterColour));
    QCOMPARE(m_page->deletePictureButton()->isVisible(), laterHasPicture);
}

// On a real X server the page looks as the committed references, in Persian (mirrored)
// and in English, in the day theme and in night mode, styled as the main window styles it.
void tst_SettingPage::screenshotsMatchReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    if (mode.isEmpty()) {
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    QStringList mismatches;
    ThemeHandler *theme = ThemeHandler::instance();
    for (const bool night : {false, true}) {
        if (night)
            theme->activateNightMode();
        else
            theme->resetThemeToDefault();
        for (const QString &language : {QStringLiteral("english"), QStringLiteral("default")}) {
            Globals::mainSettingsInstance()->clear();
            useLanguage(language);
            const QString name = QStringLiteral("page") + (language == QLatin1String("english") ? "-en" : "-fa")
                                 + (night ? "-night" : "");
            QWidget window;
            window.setStyleSheet(theme->styleSheet());
            auto *layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *page = new Setting(&window);
            layout->addWidget(page);
            page->setProfileHeader(ownRecord(QStringLiteral("Out of office"), QStringLiteral("sara_k")));
            // Opened before the first show, so the checkables show their states without animating.
            page->aboutToOpen();
            window.resize(400, 1100);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The background preview decodes on the picture pool.
            QTRY_VERIFY(page->backgroundPreview()->isImageReady());
            // The toggles switched on by the opening ripple once (800 ms of real time); the shot
            // is of the page at rest, however slowly a busy machine got here.
            const auto rippling = [&window] {
                const auto overlays = window.findChildren<QtMaterialRippleOverlay *>();
                return std::any_of(overlays.cbegin(), overlays.cend(), [](const QtMaterialRippleOverlay *overlay) {
                    return !overlay->ripples().isEmpty();
                });
            };
            QTRY_VERIFY(!rippling());
            if (!ScreenshotReference::matches(window.grab().toImage(), references, name, mode == "update"))
                mismatches << name;
        }
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                   .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

QTEST_MAIN(tst_SettingPage)
#include "tst_settingpage.moc"
