#include "platform/HeapReturn.h"

#include <malloc.h>

void HeapReturn::returnLargeBlocksWhenFreed()
{
    // Setting the threshold also ends its adjustment by the allocator.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}
