/*
 * Indexes effect spans for the per-frame selection. Build sorts the spans by begin and fills a
 * max-end segment tree over them. Select binary-searches the count of spans already begun,
 * descends only into subtrees whose latest end reaches the time, and orders the hits by layer and
 * then name rank. Build must run again whenever an effect's begin, end or layer changes.
 */
#include "runtime/EffectTimeline.h"

#include <algorithm>
#include <climits>

#include "runtime/Demo.h"
#include "runtime/Effect.h"

void CEffectTimeline::Build(const std::map<std::string, CEffect*>& effects)
{
    spans.clear();
    spans.reserve(effects.size());
    // The rank is the place in the map's name order, kept because the sort by begin loses that
    // order and layer ties fall back to it.
    uint32_t rank = 0;
    for (const auto& [name, effect] : effects)
        spans.push_back({effect->begin, effect->end, rank++, effect});
    std::sort(spans.begin(), spans.end(), [](const SSpan& a, const SSpan& b) { return a.begin < b.begin; });

    // Leaves round up to a power of two: 5 spans give 8. Padding leaves lie past every begun span,
    // so Select's first test drops them.
    leaves = 1;
    while (leaves < spans.size())
        leaves *= 2;
    latest.assign(2 * leaves, INT32_MIN);
    for (std::size_t i = 0; i < spans.size(); ++i)
        latest[leaves + i] = spans[i].end;
    // Node 1 is the root and node n has children 2n and 2n+1; node 0 is unused. With a single leaf
    // the loop does not run.
    for (std::size_t node = leaves - 1; node >= 1; --node)
        latest[node] = std::max(latest[2 * node], latest[2 * node + 1]);
    found.clear();
    found.reserve(spans.size() < 64 ? spans.size() : 64);
}

void CEffectTimeline::Select(int32_t time, std::vector<CEffect*>& active)
{
    active.clear();
    found.clear();
    if (spans.empty())
        return;
    // Spans that began by now are a prefix; of those, the tree leads only to
    // the ones that have not ended.
    const std::size_t begun = static_cast<std::size_t>(
        std::upper_bound(spans.begin(), spans.end(), time, [](int32_t t, const SSpan& s) { return t < s.begin; }) -
        spans.begin());
    struct SNode
    {
        std::size_t node, first, count;
    };
    // Each pop pushes at most two entries, so depth stays within the tree height plus one, well
    // under this fixed bound; no allocation is made per frame.
    SNode stack[2 * sizeof(std::size_t) * CHAR_BIT];
    std::size_t depth = 0;
    stack[depth++] = {1, 0, leaves};
    while (depth > 0)
    {
        const SNode at = stack[--depth];
        // The subtree is skipped when its first span has not begun yet, or when no span in it ends
        // at or after time.
        if (at.first >= begun || latest[at.node] < time)
            continue;
        if (at.count == 1)
        {
            found.push_back(static_cast<uint32_t>(at.first));
            continue;
        }
        const std::size_t half = at.count / 2;
        stack[depth++] = {2 * at.node + 1, at.first + half, half};
        // The left child is pushed last so it is popped first, which keeps found in ascending
        // begin order.
        stack[depth++] = {2 * at.node, at.first, half};
    }

    const auto before = [this](uint32_t a, uint32_t b) {
        const SSpan& x = spans[a];
        const SSpan& y = spans[b];
        if (CompareEffectLayers(x.effect, y.effect))
            return true;
        return !CompareEffectLayers(y.effect, x.effect) && x.rank < y.rank;
    };
    // Layer and name order together are a total order: any sort gives the
    // order a stable sort by layer of the name-ordered list gives.
    if (found.size() <= 16)
    {
        for (std::size_t i = 1; i < found.size(); ++i)
            for (std::size_t j = i; j > 0 && before(found[j], found[j - 1]); --j)
                std::swap(found[j], found[j - 1]);
    }
    else
        std::sort(found.begin(), found.end(), before);
    for (const uint32_t i : found)
        active.push_back(spans[i].effect);
}
