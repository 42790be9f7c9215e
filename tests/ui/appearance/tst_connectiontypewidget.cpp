#include "appearance/ConnectionTypeWidget.h"
#include "kit/CustomLineEdit.h"
#include "support/KeyboardText.h"

#include <QAbstractButton>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QtTest>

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

private:
    CustomLineEdit *field(int index) const { return m_popup->findChildren<CustomLineEdit *>().value(index); }

    std::unique_ptr<ConnectionTypeWidget> m_popup;
};

void tst_ConnectionTypeWidget::init()
{
    m_popup = std::make_unique<ConnectionTypeWidget>(nullptr);
    m_popup->setProxySettings(QNetworkProxy::HttpProxy, QString(), -1, QString(), QString());
    m_popup->show();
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
    QTest::newRow("a port") << "8080" << "8080";
    QTest::newRow("the highest port") << "65535" << "65535";
    QTest::newRow("above the highest") << "65536" << "6553";
    QTest::newRow("a sixth digit") << "123456" << "12345";
    QTest::newRow("zero") << "0" << "";
    QTest::newRow("a letter") << "80a" << "80";
    QTest::newRow("Persian digit") << QString::fromUtf8("8۰") << "8";
}

// The port field keeps the last text that is a port from 1 to 65535 in ASCII digits.
void tst_ConnectionTypeWidget::portTakesOnlyAPortNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, port);
    KeyboardText::type(field(1), typed);
    QCOMPARE(field(1)->isEmpty() ? QString() : field(1)->text(), port);
}

void tst_ConnectionTypeWidget::proxyNeedsHostAndPort_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("marked");
    QTest::newRow("HTTP without host") << int(QNetworkProxy::HttpProxy) << "" << "3128" << 0;
    QTest::newRow("HTTP without anything: host first") << int(QNetworkProxy::HttpProxy) << "" << "" << 0;
    QTest::newRow("SOCKS5 without port") << int(QNetworkProxy::Socks5Proxy) << "socks.example" << "" << 1;
}

// A proxy without host or port is not saved: the first missing field is marked and focused.
void tst_ConnectionTypeWidget::proxyNeedsHostAndPort()
{
    QFETCH(int, type);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(int, marked);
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
    QCOMPARE(field(0)->text(), QStringLiteral("proxy.example"));
    QVERIFY(field(1)->isEmpty());
    QCOMPARE(field(2)->text(), QStringLiteral("me"));
    QVERIFY(field(3)->isEmpty());
}

QTEST_MAIN(tst_ConnectionTypeWidget)
#include "tst_connectiontypewidget.moc"
