/*
 * Counts a handler's outcome signals with three spies and reduces them to one word, so that a test
 * can tell a single outcome from none or several.
 */
#include "NetworkTestKit.h"

#include "network/NetworkHandlerBase.h"

#include <QtTest>

namespace {
const int kSettleMs = 150;
}

OutcomeWatch::OutcomeWatch(NetworkHandlerBase *handler)
    : replies(handler, &NetworkHandlerBase::replyReady),
      errors(handler, &NetworkHandlerBase::error),
      timeouts(handler, &NetworkHandlerBase::timeout)
{
}

int OutcomeWatch::total() const
{
    return replies.count() + errors.count() + timeouts.count();
}

QString OutcomeWatch::wait(int timeoutMs)
{
    if (!QTest::qWaitFor([this] { return total() > 0; }, timeoutMs))
        return QStringLiteral("none");
    QTest::qWait(kSettleMs);
    if (total() == 0)
        return QStringLiteral("none");
    if (total() > 1)
        return QStringLiteral("several");
    if (replies.count() == 1)
        return QStringLiteral("reply");
    // Exactly one outcome is left here, so if it is no error it is a timeout.
    return errors.count() == 1 ? QStringLiteral("error") : QStringLiteral("timeout");
}

QByteArray OutcomeWatch::body() const
{
    // An empty spy has no first entry to read.
    return replies.isEmpty() ? QByteArray() : replies.first().first().toByteArray();
}
