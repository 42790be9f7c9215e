#include "runtime/ParallelChunks.h"

#include <QThreadPool>
#include <QVector>
#include <QtConcurrent>

namespace ParallelChunks {

void forEach(int count, int smallest, const std::function<void(int begin, int end)> &work)
{
    if (count <= 0)
        return;
    // A few runs for each thread, so that one slow run or a busy thread holds little back.
    const int threads = qMax(1, QThreadPool::globalInstance()->maxThreadCount());
    const int size = qMax(qMax(1, smallest), (count + 4 * threads - 1) / (4 * threads));
    if (size >= count) {
        work(0, count);
        return;
    }
    QVector<int> starts;
    for (int begin = 0; begin < count; begin += size)
        starts.append(begin);
    QtConcurrent::blockingMap(starts, [&](int begin) { work(begin, qMin(begin + size, count)); });
}

} // namespace ParallelChunks
