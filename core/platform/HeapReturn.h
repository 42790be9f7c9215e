#pragma once

// How the process's allocator gives memory back to the system: large blocks as soon as they
// are freed, and the free pages of every heap after a burst of frees. Process-wide.
class HeapReturn
{
public:
    // Blocks of this size and larger get mappings of their own.
    static constexpr int kOwnMappingBytes = 128 * 1024;

    // A decoded picture, a scaled background or a page of a document freed again would
    // otherwise stay in the process: the C library raises its threshold for giving blocks
    // their own mapping to the size of the first such block freed, and after that keeps
    // blocks up to that size in its heaps. Fixes the threshold; call once, first thing,
    // before other threads allocate.
    static void returnLargeBlocksWhenFreed();
    // The C library gives each thread that allocates while another does a heap of its own,
    // up to eight a core: the program's two dozen threads (the pools made as wide as the
    // machine) kept over three megabytes of such heaps, mostly empty, and the count changed
    // from one start to the next. Limits them to `kHeaps`; call once, first thing, before
    // other threads allocate.
    static void shareHeapsBetweenThreads();
    static constexpr int kHeaps = 2;
    // After a burst of frees on other threads' heaps (a decoder closed, whose threads each
    // kept a heap of their own): hands the free pages of every heap back to the system, on a
    // pool thread. A call while one waits is covered by it. Any thread.
    static void giveBackFreePages();
    // After a burst of work the application's thread did (answers taken in, a chat window
    // given up): the free pages are handed back once no call came for `kQuietMs`, so a
    // burst of calls costs one return at its end. Off that thread, at once.
    static void giveBackFreePagesWhenQuiet();
    // Adds a function that lets go of memory it can rebuild (buffers written out, caches),
    // run on the pool thread before each hand-back; it must be safe from any thread. Once per
    // function for the process's life.
    static void addReleaser(void (*release)());

    static constexpr int kQuietMs = 3000;
};
