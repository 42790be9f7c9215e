/*
 * Tests the popup that lists a user's sessions, first alone with hand-made lists, then wired to a
 * core manager that talks to a test web server. The table-driven test feeds session lists straight
 * to the popup and compares the row ids in order, so membership and order are checked together.
 * The server test sends the popup's commands to the manager and brings the answers back through a
 * lambda, so a row's end button is followed to the server and back. Both wait by polling where
 * rows change.
 */
#include "appearance/ActiveSessionsWidget.h"
#include "appearance/SessionWidget.h"
#include "kit/material/QtMaterialIconButton.h"
#include "model/command/CommandMetaTypes.h"
#include "support/CoreOnServers.h"
#include "support/WebApiServerRig.h"
#include "webapi/WebApiMetaTypes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

namespace {

// "*" after an id marks the current session.
QList<Session> sessionsOf(const QStringList &ids)
{
    QList<Session> sessions;
    for (const QString &id : ids) {
        Session session;
        const bool current = id.endsWith(QLatin1Char('*'));
        // The mark is cut off before the id is stored, so "c*" becomes id "c" with online status
        // true; the model text below reads the stored id and must come after this.
        session.setId(current ? id.chopped(1) : id);
        session.setPlatform(QStringLiteral("Linux"));
        session.setModel(QStringLiteral("desktop ") + session.id());
        session.setLastIP(QStringLiteral("10.0.0.1"));
        // The same time for every session, so it cannot decide the order of the rows.
        session.setLastOnlineTimeSeconds(1700000000);
        session.setOnlineStatus(current);
        sessions.append(session);
    }
    return sessions;
}

QStringList idsOf(const QList<SessionWidget *> &rows)
{
    QStringList ids;
    for (const SessionWidget *row : rows)
        ids << row->id();
    return ids;
}

// One session as the server's JSON gives it: the online status is the text "1" or "0", while the
// last online time is a number.
QJsonObject serverSession(const QString &id, const QString &model, bool current)
{
    return {{QStringLiteral("ID"), id},
            {QStringLiteral("Platform"), QStringLiteral("Android")},
            {QStringLiteral("Model"), model},
            {QStringLiteral("LastIP"), QStringLiteral("192.0.2.7")},
            {QStringLiteral("LastOnlineTime"), 1700000000},
            {QStringLiteral("OnlineStatus"), current ? QStringLiteral("1") : QStringLiteral("0")}};
}

} // namespace

class tst_ActiveSessions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowsInOrder_data();
    void rowsInOrder();
    void endAnotherSessionAgainstTheServer();
};

void tst_ActiveSessions::initTestCase()
{
    // Qt Test runs this slot before the other tests, so the types are registered before any signal
    // or QVariant has to carry them.
    registerCommandMetaTypes();
    registerWebApiMetaTypes();
}

void tst_ActiveSessions::rowsInOrder_data()
{
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("none: an empty list") << QStringList{} << QStringList{};
    QTest::newRow("the current one first") << QStringList{"a", "b", "c*"} << QStringList{"c", "a", "b"};
    // Both marked ids are current, yet only "c" moves to the front; "a" keeps its place before
    // "b".
    QTest::newRow("two current: the last of them first") << QStringList{"a*", "b", "c*"}
                                                         << QStringList{"c", "a", "b"};
    // The second "a" replaces the first and takes the later place, leaving "b", "a".
    QTest::newRow("an id twice: its newest row") << QStringList{"a", "b", "a"} << QStringList{"b", "a"};
}

// The current session comes first whatever its place in the answer and offers no end
// button; hiding the popup forgets every row, so the next showing lists afresh.
void tst_ActiveSessions::rowsInOrder()
{
    QFETCH(QStringList, answer);
    QFETCH(QStringList, shown);
    ActiveSessionsWidget popup;
    popup.show();
    popup.addSessions(sessionsOf(answer));
    QTRY_COMPARE(idsOf(popup.rows()), shown);
    for (SessionWidget *row : popup.rows()) {
        // isVisibleTo asks whether the button would show within its row, so the result does not
        // depend on the popup being on screen.
        QCOMPARE(row->endButton()->isVisibleTo(row), !row->isCurrent());
        QCOMPARE(row->texts().last() == SessionWidget::tr("_CurrentSession"), row->isCurrent());
    }
    popup.removeSession(QStringLiteral("unknown"));
    popup.hide();
    QTRY_VERIFY(popup.rows().isEmpty());
}

// Against the test server: the list asked for shows the current device first, the server's
// texts as plain text; ending another device asks the server once and its row goes on the
// answer.
void tst_ActiveSessions::endAnotherSessionAgainstTheServer()
{
    WebApiServerRig web;
    QVERIFY(web.isReady());
    web.seedSession();
    // The current session stands second here, so finding it in the first row proves the
    // reordering; the tags in the phone's model are for the plain text check.
    web.service.setSessions({serverSession(QStringLiteral("phone"), QStringLiteral("<b>Pixel</b>"), false),
                             serverSession(QStringLiteral("this-desktop"), QStringLiteral("Desktop"), true),
                             serverSession(QStringLiteral("tablet"), QStringLiteral("Tab"), false)});
    CoreOnServers core;
    QSignalSpy loaded(&core.manager, &AbstractManager::loadingFinished);
    core.manager.startLoading();
    QVERIFY(loaded.wait(CoreOnServers::WaitMs));

    ActiveSessionsWidget popup;
    // Both connections must stand before the first command is sent, or its answer could be missed.
    connect(&popup, &ActiveSessionsWidget::command, &core.manager, &Manager::processCommand);
    connect(&core.manager, &CommandReceiver::commandResponse, &popup, [&popup](Command command, QVariant value) {
        if (command == CMD_ActiveSessions)
            popup.addSessions(value.value<QList<Session>>());
        else if (command == CMD_DeactivateSession)
            popup.removeSession(value.toString());
    });
    core.manager.processCommand(CMD_ActiveSessions, QVariant());
    popup.show();
    QTRY_COMPARE_WITH_TIMEOUT(popup.rows().size(), 3, CoreOnServers::WaitMs);
    const QList<SessionWidget *> rows = popup.rows();
    QCOMPARE(rows.first()->id(), QStringLiteral("this-desktop"));
    QVERIFY(!rows.first()->endButton()->isVisibleTo(rows.first()));
    QVERIFY(rows.at(1)->endButton()->isVisibleTo(rows.at(1)));
    SessionWidget *phone = nullptr;
    for (SessionWidget *row : rows) {
        if (row->id() == QLatin1String("phone"))
            phone = row;
    }
    QVERIFY(phone);
    QCOMPARE(phone->texts().at(1), QStringLiteral("<b>Pixel</b>"));
    for (const QLabel *label : phone->findChildren<QLabel *>())
        QCOMPARE(label->textFormat(), Qt::PlainText);

    QTest::mouseClick(phone->endButton(), Qt::LeftButton);
    // Checked straight after the click, before waiting for the answer; the phone pointer must not
    // be used once the row is removed.
    QVERIFY(!phone->endButton()->isVisibleTo(phone));
    QTRY_COMPARE_WITH_TIMEOUT(idsOf(popup.rows()), (QStringList{"this-desktop", "tablet"}), CoreOnServers::WaitMs);
    // Three sessions less the ended one: the server has dropped it too, not just the popup.
    QCOMPARE(web.service.currentSessions().size(), 2);
}

QTEST_MAIN(tst_ActiveSessions)
#include "tst_activesessions.moc"
