#pragma once

#include <functional>

// Splits the indexes 0 .. count - 1 into runs of at least `smallest` and hands each run to
// `work(begin, end)` on Qt's global pool, the calling thread taking part, so that a long
// list of independent records (a large reply read, a batch of records prepared for the
// store) takes a share of every core. Returns when every run is done. `work` may touch only
// what its own run owns, and values no one changes meanwhile. Any thread.
namespace ParallelChunks {

void forEach(int count, int smallest, const std::function<void(int begin, int end)> &work);

} // namespace ParallelChunks
