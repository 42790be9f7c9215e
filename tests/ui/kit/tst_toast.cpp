#include "kit/LanguageManager.h"
#include "kit/ToastMessage.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/ManualAnimationClock.h"

#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
}

} // namespace

class tst_Toast : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void droppedBeforeMainWindow();
    void keysAreTranslated_data();
    void keysAreTranslated();
    void placedCentredNearBottom();
    void textIsPlain();
    void fadesInHoldsAndFadesOut();
    void secondNoticeRestartsCycle();
    void resizeMovesOnlyNextNotice();

private:
    ToastMessage *toast() const { return ToastMessage::instance(); }
    void useWindow();

    std::unique_ptr<ManualAnimationClock> m_clock;
    std::unique_ptr<QWidget> m_window;
};

void tst_Toast::init()
{
    useLanguage(QStringLiteral("default"));
    m_clock = std::make_unique<ManualAnimationClock>();
}

void tst_Toast::cleanup()
{
    ToastMessage::deleteInstance();
    m_window.reset();
    m_clock.reset();
}

void tst_Toast::useWindow()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    m_window->show();
    ToastMessage::setMainWindow(m_window.get());
}

// Before a main window registered itself a notice is dropped, not shown as a window of
// its own.
void tst_Toast::droppedBeforeMainWindow()
{
    toast()->showMessage(QStringLiteral("early"));
    QVERIFY(toast()->isHidden());
    QVERIFY(toast()->text().isEmpty());
    QCOMPARE(toast()->parentWidget(), nullptr);

    useWindow();
    QCOMPARE(toast()->parentWidget(), m_window.get());
    QVERIFY(toast()->isHidden());
}

void tst_Toast::keysAreTranslated_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("English key") << "english" << "_voteSubmitted" << "Vote submitted";
    QTest::newRow("Persian key") << "default" << "_voteSubmitted" << "رأی شما ثبت شد";
    QTest::newRow("a service's error text") << "english" << "IP Blocked"
                                            << "Due to sending unauthorized requests by your network, for a period of 15 "
                                               "minutes, no new request can be accepted.";
    QTest::newRow("an unknown key as it is") << "english" << "Something else" << "Something else";
}

// Notices given as keys show in the interface's language, from both slot forms; a key the
// toast does not know shows unchanged.
void tst_Toast::keysAreTranslated()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(QString, text);
    useLanguage(language);
    useWindow();
    toast()->showToastMessage(key);
    QCOMPARE(toast()->text(), text);
    const QByteArray bytes = key.toUtf8();
    toast()->showToastMessage(bytes.constData());
    QCOMPARE(toast()->text(), text);
}

// The toast hugs its text on one line, centred across the window and 50 pixels above its
// bottom edge; a longer text widens it and it stays centred.
void tst_Toast::placedCentredNearBottom()
{
    useWindow();
    toast()->showMessage(QStringLiteral("Vote submitted"));
    QVERIFY(toast()->isVisible());
    const QRect shortToast = toast()->geometry();
    QCOMPARE(shortToast.x(), (800 - shortToast.width()) / 2);
    QCOMPARE(shortToast.y(), 600 - shortToast.height() - 50);

    toast()->showMessage(QStringLiteral("A network error occured while uploading the file"));
    const QRect longToast = toast()->geometry();
    QVERIFY(longToast.width() > shortToast.width());
    QCOMPARE(longToast.height(), shortToast.height());
    QCOMPARE(longToast.x(), (800 - longToast.width()) / 2);
}

// A server's failure text is shown as it is, never read as markup.
void tst_Toast::textIsPlain()
{
    useWindow();
    const QString text = QStringLiteral("<a href=\"x\">Invalid</a>");
    toast()->showMessage(text);
    auto *label = toast()->findChild<QLabel *>(QStringLiteral("ToastLabel"));
    QVERIFY(label);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), text);
}

// A notice fades in over 200 ms, stays for the hold interval (2000 ms from the call) and
// fades out over 200 ms, after which the toast is hidden.
void tst_Toast::fadesInHoldsAndFadesOut()
{
    useWindow();
    QCOMPARE(toast()->holdInterval(), 2000);
    QCOMPARE(toast()->fadeDuration(), 200);
    toast()->setHoldInterval(0);
    toast()->showMessage(QStringLiteral("Preparing file"));
    QCOMPARE(toast()->opacity(), 0.0);

    // The hold of 0 ends at once: the fade-out takes over from the fully shown toast.
    m_clock->advanceBy(100);
    QVERIFY(toast()->isVisible());
    QCOMPARE(toast()->opacity(), 0.5);
    m_clock->advanceBy(100);
    QVERIFY(toast()->isHidden());
}

// A notice arriving during the fade-out replaces the text at once, fades in from
// transparent, and is not hidden when the abandoned fade-out would have ended.
void tst_Toast::secondNoticeRestartsCycle()
{
    useWindow();
    toast()->setHoldInterval(0);
    toast()->showMessage(QStringLiteral("first"));
    m_clock->advanceBy(100);
    QCOMPARE(toast()->opacity(), 0.5);

    toast()->setHoldInterval(2000);
    toast()->showMessage(QStringLiteral("second"));
    QCOMPARE(toast()->text(), QStringLiteral("second"));
    QCOMPARE(toast()->opacity(), 0.0);
    m_clock->advanceBy(100);
    QCOMPARE(toast()->opacity(), 0.5);
    m_clock->advanceBy(300);
    QVERIFY(toast()->isVisible());
    QCOMPARE(toast()->opacity(), 1.0);
}

// Resizing the window leaves a shown notice where it is; the next one is placed for the
// new size.
void tst_Toast::resizeMovesOnlyNextNotice()
{
    useWindow();
    toast()->showMessage(QStringLiteral("Upload failed"));
    const QPoint shown = toast()->pos();
    m_window->resize(1000, 700);
    QCOMPARE(toast()->pos(), shown);
    toast()->showMessage(QStringLiteral("Upload failed"));
    QCOMPARE(toast()->pos(), QPoint((1000 - toast()->width()) / 2, 700 - toast()->height() - 50));
}

QTEST_MAIN(tst_Toast)
#include "tst_toast.moc"
