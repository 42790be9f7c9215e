#pragma once

class QThreadPool;

// The thread pool that decodes and scales received pictures. Qt's global pool starts one
// thread per CPU of the machine, even when the process may run on fewer; decoding several
// large pictures at once on all of them leaves the GUI thread waiting for a CPU. This pool
// keeps one of the CPUs the process may use to the interface (one thread at least).
namespace PicturePool {

QThreadPool *instance();
// The CPUs this process may run on (its affinity), not the machine's count.
int usableCpus();

} // namespace PicturePool
