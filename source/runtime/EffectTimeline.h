#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CEffect;

// The effects' spans indexed once, so that finding a frame's active effects
// costs about as much as the active effects themselves, however many effects
// the script holds, and allocates nothing once the list has reached its
// largest size.
class CEffectTimeline
{
public:
    // Takes the spans, layers and name order of `effects` as they are now.
    void Build(const std::map<std::string, CEffect*>& effects);
    // The number of effects it was built from.
    std::size_t Size() const { return spans.size(); }
    // The effects with begin <= time <= end (signed), in ascending layer and,
    // within a layer, ascending name order.
    void Select(int32_t time, std::vector<CEffect*>& active);

private:
    struct SSpan
    {
        int32_t begin;
        int32_t end;
        uint32_t rank; // place in name order
        CEffect* effect;
    };

    std::vector<SSpan> spans;     // by ascending begin
    std::vector<int32_t> latest;  // max end over each subtree; leaves from `leaves` on
    std::size_t leaves = 0;
    std::vector<uint32_t> found;  // this frame's spans
};
