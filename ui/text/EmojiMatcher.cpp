#include "text/EmojiMatcher.h"

#include <QtGlobal>

namespace {

#include "EmojiMatcherData.inc"

constexpr char16_t kVariationSelector = 0xFE0F;
constexpr int kNoNode = -1;

// The child of node along unit, found by binary search over the node's sorted edges.
int childOf(int node, char16_t unit)
{
    int low = kNodeFirstEdge[node];
    int high = low + kNodeEdgeCount[node];
    while (low < high) {
        const int middle = (low + high) / 2;
        if (kEdgeUnit[middle] < unit)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < kNodeFirstEdge[node] + kNodeEdgeCount[node] && kEdgeUnit[low] == unit)
        return kEdgeTarget[low];
    return kNoNode;
}

} // namespace

int EmojiMatcher::match(const QChar *begin, const QChar *end, int *length)
{
    int node = 0;
    int bestValue = 0;
    const QChar *bestEnd = nullptr;
    // The unit looked at next; a U+FE0F at begin is never skipped, so nothing matches there.
    const QChar *look = begin;
    while (look < end) {
        const int child = childOf(node, look->unicode());
        if (child == kNoNode)
            break;
        node = child;
        ++look;
        if (kNodeValue[node] != 0) {
            bestValue = kNodeValue[node];
            bestEnd = look;
        }
        // One U+FE0F between two units of a key is passed over, when something follows it.
        if (look + 1 < end && look->unicode() == kVariationSelector)
            ++look;
    }
    if (!bestEnd)
        return -1;
    const bool selectorFollows = bestEnd < end && bestEnd->unicode() == kVariationSelector;
    if ((bestValue & kNeedsSelector) && !selectorFollows)
        return -1;
    if (length)
        *length = int(bestEnd - begin) + (selectorFollows ? 1 : 0);
    return (bestValue & ~kNeedsSelector) - 1;
}
