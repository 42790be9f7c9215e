#pragma once

#include <QtGlobal>

// Marks where a job's data passes between the GUI thread and Qt's thread pool. Qt's pool
// and futures order these hand-offs with locks of their own that ThreadSanitizer cannot
// see (Qt is not built with it); in a build with ThreadSanitizer these marks state that
// ordering, so it reports only data that really is shared. In other builds they are empty.

#if defined(__SANITIZE_THREAD__)
#define KELVANI_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KELVANI_TSAN 1
#endif
#endif

#ifdef KELVANI_TSAN
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
#endif

namespace PoolHandOff {

// The GUI thread gives a job to the pool / the job leaves the pool with its result.
inline void give(const void *owner)
{
#ifdef KELVANI_TSAN
    __tsan_release(const_cast<void *>(owner));
#else
    Q_UNUSED(owner)
#endif
}

// The job takes what the GUI thread gave / the GUI thread takes the job's result.
inline void take(const void *owner)
{
#ifdef KELVANI_TSAN
    __tsan_acquire(const_cast<void *>(owner));
#else
    Q_UNUSED(owner)
#endif
}

} // namespace PoolHandOff
