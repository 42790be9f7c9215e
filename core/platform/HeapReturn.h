#pragma once

// How the process's allocator treats large blocks. A decoded picture, a scaled background or
// a page of a document freed again would otherwise stay in the process: the C library raises
// its threshold for giving blocks their own mapping to the size of the first such block freed,
// and after that keeps blocks up to that size in its heaps. Process-wide; call once, first
// thing, before other threads allocate.
class HeapReturn
{
public:
    // Blocks of this size and larger get mappings of their own, which go back to the system
    // as soon as they are freed; the threshold stays where it is set.
    static constexpr int kOwnMappingBytes = 128 * 1024;

    static void returnLargeBlocksWhenFreed();
};
