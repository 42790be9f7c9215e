/*
 * Drives the proxy popup as a user would, through its fields, choices and Save, and compares three
 * results: the stored preferences, the application-wide QNetworkProxy and the emitted command.
 * Each data row gets its own popup, preset to HTTP with empty fields, while the preferences, the
 * proxy and the clipboard belong to the process and outlive it. The tests therefore first set the
 * shared values they compare to something else, so that a leftover cannot pass for a result. The
 * last test adds a Manager and the settings store to follow a saved choice across a simulated
 * restart.
 */
#include "appearance/ConnectionTypeWidget.h"
#include "kit/CustomLineEdit.h"
#include "managers/Manager.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/SettingsStore.h"
#include "support/KeyboardText.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QLayout>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Typed key by key, or pasted whole as one change of the field.
void paste(QWidget *field, const QString &text, bool whole)
{
    // The two ways differ for a validated field: typing has every intermediate text checked, so a
    // refused key leaves the earlier ones, while a refused paste leaves the field as it was.
    if (!whole) {
        KeyboardText::type(field, text);
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    QTest::keySequence(field, QKeySequence::Paste);
}

} // namespace

class tst_ConnectionTypeWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void portTakesOnlyAPortNumber_data();
    void portTakesOnlyAPortNumber();
    void proxyNeedsHostAndPort_data();
    void proxyNeedsHostAndPort();
    void presetChoosesTypeAndFields_data();
    void presetChoosesTypeAndFields();
    void saveStoresAndAppliesAtOnce_data();
    void saveStoresAndAppliesAtOnce();
    void fieldsSitBelowTheChosenServer();
    void noProxySurvivesARestart();

private:
    // Fields are found by their order in the object tree: 0 host, 1 port, 2 user, 3 password. A
    // new line edit ahead of these shifts the indexes in every test; an index past the end gives
    // null.
    CustomLineEdit *field(int index) const { return m_popup->findChildren<CustomLineEdit *>().value(index); }

    std::unique_ptr<ConnectionTypeWidget> m_popup;
};

void tst_ConnectionTypeWidget::init()
{
    // Without a parent, the unique_ptr is the only owner of the popup.
    m_popup = std::make_unique<ConnectionTypeWidget>(nullptr);
    // HTTP is chosen because the fields show only for a proxy server, and hidden fields could take
    // neither keys nor focus.
    m_popup->setProxySettings(QNetworkProxy::HttpProxy, QString(), -1, QString(), QString());
    m_popup->show();
    // Focus exists only in an active window, so hasFocus() would fail without this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_popup.get()));
}

void tst_ConnectionTypeWidget::cleanup()
{
    m_popup.reset();
}

void tst_ConnectionTypeWidget::portTakesOnlyAPortNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("pasted");
    QTest::newRow("a port") << "8080" << "8080" << false;
    QTest::newRow("the highest port") << "65535" << "65535" << false;
    // 6, 65, 655 and 6553 are ports, but 65536 exceeds 65535, so the last key is refused and 6553
    // stays.
    QTest::newRow("above the highest") << "65536" << "6553" << false;
    QTest::newRow("a sixth digit") << "123456" << "12345" << false;
    QTest::newRow("zero") << "0" << "" << false;
    QTest::newRow("a letter") << "80a" << "80" << false;
    QTest::newRow("a letter after one digit") << "8a" << "8" << false;
    // This can only be pasted: typed, the first 0 would be refused on its own, whereas the whole
    // text has the value 80.
    QTest::newRow("leading zeros, pasted") << "00080" << "00080" << true;
    QTest::newRow("a pasted zero") << "0" << "" << true;
    // Unlike the typed row, no shorter valid text came before, so the field stays empty.
    QTest::newRow("pasted above the highest") << "65536" << "" << true;
    QTest::newRow("Persian digit") << QString::fromUtf8("8۰") << "8" << false;
}

// The port field keeps the last text that is a port from 1 to 65535 in ASCII digits.
void tst_ConnectionTypeWidget::portTakesOnlyAPortNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, port);
    QFETCH(bool, pasted);
    paste(field(1), typed, pasted);
    // isEmpty() decides the empty case, so the result does not depend on what text() gives for an
    // empty field.
    QCOMPARE(field(1)->isEmpty() ? QString() : field(1)->text(), port);
}

void tst_ConnectionTypeWidget::proxyNeedsHostAndPort_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    // Index of the field expected to be in error: 0 for the host, 1 for the port.
    QTest::addColumn<int>("marked");
    QTest::newRow("HTTP without host") << int(QNetworkProxy::HttpProxy) << "" << "3128" << 0;
    QTest::newRow("HTTP without anything: host first") << int(QNetworkProxy::HttpProxy) << "" << "" << 0;
    QTest::newRow("HTTP without port") << int(QNetworkProxy::HttpProxy) << "proxy.example" << "" << 1;
    QTest::newRow("SOCKS5 without port") << int(QNetworkProxy::Socks5Proxy) << "socks.example" << "" << 1;
}

// A proxy without host or port is not saved: the first missing field is marked and focused.
void tst_ConnectionTypeWidget::proxyNeedsHostAndPort()
{
    QFETCH(int, type);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(int, marked);
    // An empty port must become -1, the value for "no port"; toInt() on empty text would give 0.
    m_popup->setProxySettings(type, host, port.isEmpty() ? -1 : port.toInt(), QString(), QString());
    QSignalSpy commands(m_popup.get(), &ConnectionTypeWidget::command);
    m_popup->savePressed();
    QCOMPARE(commands.count(), 0);
    QVERIFY(m_popup->isVisible());
    QCOMPARE(field(marked)->state(), CustomLineEdit::kError);
    QVERIFY(field(marked)->hasFocus());
}

void tst_ConnectionTypeWidget::presetChoosesTypeAndFields_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("fieldsShown");
    QTest::newRow("no proxy") << int(QNetworkProxy::NoProxy) << int(QNetworkProxy::NoProxy) << false;
    QTest::newRow("HTTP") << int(QNetworkProxy::HttpProxy) << int(QNetworkProxy::HttpProxy) << true;
    QTest::newRow("SOCKS5") << int(QNetworkProxy::Socks5Proxy) << int(QNetworkProxy::Socks5Proxy) << true;
    // The popup has no choice for this type, so chosenType() reports -1 and the fields stay
    // hidden.
    QTest::newRow("another type chooses none") << int(QNetworkProxy::DefaultProxy) << -1 << false;
}

// A preset selects its choice, shows the fields only for a proxy server, and fills them;
// the port -1 leaves the port's hint.
void tst_ConnectionTypeWidget::presetChoosesTypeAndFields()
{
    QFETCH(int, type);
    QFETCH(int, chosen);
    QFETCH(bool, fieldsShown);
    m_popup->setProxySettings(type, QStringLiteral("proxy.example"), -1, QStringLiteral("me"), QString());
    QCOMPARE(m_popup->chosenType(), chosen);
    QCOMPARE(field(0)->isVisible(), fieldsShown);
    // Checked for hidden fields too: the values are filled in whatever the type.
    QCOMPARE(field(0)->text(), QStringLiteral("proxy.example"));
    QVERIFY(field(1)->isEmpty());
    QCOMPARE(field(2)->text(), QStringLiteral("me"));
    QVERIFY(field(3)->isEmpty());
}

void tst_ConnectionTypeWidget::saveStoresAndAppliesAtOnce_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("storedPort");
    QTest::newRow("HTTP, port with leading zeros") << int(QNetworkProxy::HttpProxy) << "00080" << "me"
                                                   << "s3cret <b>" << 80;
    QTest::newRow("SOCKS5 without credentials") << int(QNetworkProxy::Socks5Proxy) << "1080" << "" << "" << 1080;
    QTest::newRow("back to no proxy, fields kept") << int(QNetworkProxy::NoProxy) << "3128" << "me" << "pw" << 3128;
    QTest::newRow("no proxy, no port") << int(QNetworkProxy::NoProxy) << "" << "" << "" << -1;
}

// Save writes the choice into the preferences, asks at once for them to be saved (the
// switch back to no proxy too) and makes it the application's proxy; the password field
// never shows the password.
void tst_ConnectionTypeWidget::saveStoresAndAppliesAtOnce()
{
    QFETCH(int, type);
    QFETCH(QString, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, storedPort);
    // A proxy that no row uses, so the checks below pass only if Save replaces it, also when the
    // row chooses no proxy.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("old.example"), 1));
    m_popup->setProxySettings(type, QStringLiteral("proxy.example"), -1, user, password);
    paste(field(1), port, true);
    // Every string contains the empty string, so the check would fail for rows without a password.
    if (!password.isEmpty())
        QVERIFY(!field(3)->displayText().contains(password));
    QSignalSpy commands(m_popup.get(), &ConnectionTypeWidget::command);
    m_popup->savePressed();

    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().first().value<Command>(), CMD_SaveSetting);
    QVERIFY(!m_popup->isVisible());
    const MainSettings stored = Globals::mainSettings();
    QCOMPARE(stored.proxyType(), type);
    QCOMPARE(stored.proxyHostName(), QStringLiteral("proxy.example"));
    QCOMPARE(stored.proxyPort(), storedPort);
    QCOMPARE(stored.proxyUsername(), user);
    QCOMPARE(stored.proxyPassword(), password);
    const QNetworkProxy applied = QNetworkProxy::applicationProxy();
    QCOMPARE(int(applied.type()), type);
    // Without a proxy only the type counts here; that host and port are kept is checked on the
    // stored preferences above.
    if (type != QNetworkProxy::NoProxy) {
        QCOMPARE(applied.hostName(), QStringLiteral("proxy.example"));
        QCOMPARE(int(applied.port()), storedPort);
        QCOMPARE(applied.user(), user);
        QCOMPARE(applied.password(), password);
    }
}

// The fields come right below the chosen server's choice and move with the choice; no
// proxy hides them.
void tst_ConnectionTypeWidget::fieldsSitBelowTheChosenServer()
{
    QLayout *layout = m_popup->layout();
    QCOMPARE(layout->indexOf(m_popup->fieldsPanel()), 4);
    // Buttons go by position: 2 is SOCKS5 and 0 is no proxy. The panel moves from index 4 to 5,
    // one place further down.
    m_popup->findChildren<QAbstractButton *>().at(2)->click();
    QCOMPARE(m_popup->chosenType(), int(QNetworkProxy::Socks5Proxy));
    QCOMPARE(layout->indexOf(m_popup->fieldsPanel()), 5);
    QVERIFY(m_popup->fieldsPanel()->isVisible());
    m_popup->findChildren<QAbstractButton *>().at(0)->click();
    // indexOf() gives -1 for a widget outside the layout, so the panel is taken out and not merely
    // hidden.
    QCOMPARE(layout->indexOf(m_popup->fieldsPanel()), -1);
    QVERIFY(m_popup->fieldsPanel()->isHidden());
}

// A proxy turned off stays off: the next start reads "no proxy" from the settings database
// and applies no proxy, though an HTTP proxy had been saved before.
void tst_ConnectionTypeWidget::noProxySurvivesARestart()
{
    {
        // The block limits this Manager's life to the first run; its destruction also ends the
        // connection, so the popup no longer reaches it.
        Manager core;
        connect(m_popup.get(), &ConnectionTypeWidget::command, &core, &Manager::processCommand);
        m_popup->setProxySettings(QNetworkProxy::HttpProxy, QStringLiteral("proxy.example"), 3128, QString(),
                                  QString());
        m_popup->savePressed();
        // A successful save hides the popup, so it is shown again for the second choice.
        m_popup->show();
        m_popup->setProxySettings(QNetworkProxy::NoProxy, QStringLiteral("proxy.example"), 3128, QString(),
                                  QString());
        m_popup->savePressed();
    }
    SettingsStore::deleteInstance();
    // Memory is emptied and then set to HTTP, the opposite of what was saved, so "no proxy" can
    // come neither from a leftover nor from a default.
    Globals::mainSettingsInstance()->clear();
    Globals::mainSettingsInstance()->setProxyType(QNetworkProxy::HttpProxy);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("old.example"), 1));

    // Must come before applyStoredProxy(): it alone runs between setting HTTP in memory and
    // applying the proxy, so it has to bring the saved type back.
    Manager nextStart;
    ConnectionTypeWidget::applyStoredProxy(Globals::mainSettings());
    QCOMPARE(Globals::mainSettings().proxyType(), int(QNetworkProxy::NoProxy));
    QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
    SettingsStore::deleteInstance();
}

QTEST_MAIN(tst_ConnectionTypeWidget)
#include "tst_connectiontypewidget.moc"
