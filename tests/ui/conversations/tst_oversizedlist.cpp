#include "conversations/ConversationTab.h"
#include "conversations/SidePanel.h"
#include "kit/ToastMessage.h"
#include "network/NetworkHandlerBase.h"
#include "shell/MessengerMainWindow.h"
#include "support/SignedInDesktop.h"
#include "testserver/TestHttpServer.h"
#include "webapi/ApiProcedure.h"
#include "webapi/ApiRequestController.h"
#include "webapi/ReplyBounds.h"

#include <QScopeGuard>
#include <QtTest>

namespace {

constexpr int kWaitMs = SignedInDesktop::WaitMs;
constexpr int kShortRetryMs = 200;
const QByteArray kListPath = "/CAPI/Conversation/List/";

} // namespace

// The whole signed-in program against a server whose conversation list is larger than the
// program takes: the user is told in words what did not come (in Persian, the default), the
// list is asked for once, not again and again, and the list shows nothing half-taken.
class tst_OversizedList : public QObject
{
    Q_OBJECT

private slots:
    void refusedListIsToldToTheUser();
};

void tst_OversizedList::refusedListIsToldToTheUser()
{
    ApiRequestController::setIntervalsForTesting(NetworkHandlerBase::kDefaultTimeoutMs, kShortRetryMs);
    auto restore = qScopeGuard([] { ApiRequestController::restoreIntervals(); });
    SignedInDesktop program;
    program.rig->server.setRoute(
            kListPath, ScriptedReply::stream(ReplyBounds::maxReplyBytes(ApiProcedure::ConversationList) + 1));
    QVERIFY(program.start());
    QTRY_VERIFY_WITH_TIMEOUT(program.desktop->mainWindow() && program.desktop->mainWindow()->isVisible(), kWaitMs);

    QTRY_COMPARE_WITH_TIMEOUT(ToastMessage::instance()->text(),
                              QStringLiteral("فهرست گفتگوهایی که سرور فرستاد برای بارگذاری بیش از حد بزرگ است"), kWaitMs);
    QVERIFY(ToastMessage::instance()->isVisible());
    // A vital request is otherwise asked for again after each retry delay: wait past a few.
    QTest::qWait(5 * kShortRetryMs);
    QCOMPARE(program.rig->server.requestsTo(kListPath).size(), 1);
    QVERIFY(program.desktop->mainWindow()->sidePanel()->conversationTab()->listedIds().isEmpty());
}

QTEST_MAIN(tst_OversizedList)
#include "tst_oversizedlist.moc"
