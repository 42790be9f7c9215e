/*
 * Filters routed outcomes by procedure type and hands the matching ones to the virtual hooks,
 * which do nothing by default. In debug builds each starter also claims its type in a process-wide
 * registry on construction and releases it on destruction.
 */
#include "webapi/handlers/SingleApiStarter.h"

#include "webapi/ApiResultCode.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {


#ifndef QT_NO_DEBUG
// Which starter serves which procedure. A second starter of one type would receive the
// first one's outcomes (they are matched by type alone), so it is reported at once.
class StarterRegistry
{
public:
    void claim(ApiProcedure::Type procedure, const SingleApiStarter *starter)
    {
        // `None` names no procedure, so several starters may carry it without a clash.
        if (procedure == ApiProcedure::None)
            return;
        QMutexLocker lock(&m_mutex);
        const SingleApiStarter *holder = m_starters.value(procedure, nullptr);
        // The first holder keeps its entry; the second starter is reported but still works, as
        // nothing here stops it.
        if (holder && holder != starter) {
            qCritical("SingleApiStarter | second starter for procedure %d (\"%s\"): outcomes "
                      "of one type reach both",
                      int(procedure), qPrintable(ApiProcedure::displayName(procedure)));
            return;
        }
        m_starters.insert(procedure, starter);
    }

    void release(ApiProcedure::Type procedure, const SingleApiStarter *starter)
    {
        QMutexLocker lock(&m_mutex);
        // Only the holder may remove the entry; otherwise destroying a reported second starter
        // would erase the first one's claim.
        if (m_starters.value(procedure, nullptr) == starter)
            m_starters.remove(procedure);
    }

private:
    QMutex m_mutex;
    QHash<int, const SingleApiStarter *> m_starters;
};

StarterRegistry &registry()
{
    // Built on first use, so it exists before the first claim, whenever that starter is created.
    static StarterRegistry instance;
    return instance;
}
#endif

} // namespace

SingleApiStarter::SingleApiStarter(ApiProcedure::Type procedure, QObject *parent)
    : ApiStarterBase(parent)
    , m_procedure(procedure)
{
#ifndef QT_NO_DEBUG
    registry().claim(m_procedure, this);
#endif
}

SingleApiStarter::~SingleApiStarter()
{
#ifndef QT_NO_DEBUG
    registry().release(m_procedure, this);
#endif
}

void SingleApiStarter::processReply(ApiProcedure::Type procedure, QJsonObject replyObject)
{
    if (procedure == m_procedure)
        processSuccess(replyObject);
}

void SingleApiStarter::result(ApiProcedure::Type procedure, int outcome)
{
    // Success is skipped here because its reply arrives through `processReply`.
    if (procedure == m_procedure && outcome != ApiResultCode::Success)
        processFailure(outcome);
}

void SingleApiStarter::processSuccess(QJsonObject)
{
}

void SingleApiStarter::processFailure(int)
{
}
