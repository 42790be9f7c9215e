#include "media/PicturePool.h"

#include <QThread>
#include <QThreadPool>

#include <sched.h>

namespace PicturePool {

int usableCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return qMax(1, CPU_COUNT(&set));
    return qMax(1, QThread::idealThreadCount());
}

namespace {

// Waits for its last pictures when the process ends, as Qt's global pool does.
class ScalingThreads : public QThreadPool
{
public:
    ScalingThreads() { setMaxThreadCount(qMax(1, usableCpus() - 1)); }
};

Q_GLOBAL_STATIC(ScalingThreads, g_threads)

} // namespace

QThreadPool *instance()
{
    return g_threads();
}

} // namespace PicturePool
