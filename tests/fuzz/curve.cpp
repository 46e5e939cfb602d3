// Curve values: reading (a number or any curve kind with its keys),
// evaluation at times around and between the keys and at the extremes, and
// writing back.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "script/Curve.h"
#include "script/CurveValue.h"
#include "script/Tokenizer.h"

// Reads a curve value from the fuzzer's bytes, evaluates it at many times, then writes it back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CMemoryStream stream;
    vexlor_fuzz::OverInput(stream, data, size);
    CTokenizer tokenizer;
    tokenizer.SetFile(&stream);
    CCurveValue value;
    // Read may throw a std::string on malformed input; that and a false return both end the run.
    try
    {
        if (!value.Read(tokenizer))
            return 0;
    }
    catch (const std::string&)
    {
        return 0;
    }
    // Both int32_t extremes are always evaluated, whether or not a curve was read.
    std::vector<int32_t> times = {std::numeric_limits<int32_t>::min(), -1, 0, 1, 1000,
                                  std::numeric_limits<int32_t>::max()};
    if (value.curve)
    {
        // step is int64_t, so edge + step is computed in 64 bits and cannot overflow; times past
        // the int32_t range are skipped.
        for (const int32_t edge : {value.curve->firstTime, value.curve->lastTime})
            for (const int64_t step : {-1, 0, 1})
                if (edge + step >= std::numeric_limits<int32_t>::min() &&
                    edge + step <= std::numeric_limits<int32_t>::max())
                    times.push_back(static_cast<int32_t>(edge + step));
        // The midpoint is summed in 64 bits, so two large key times do not overflow.
        const int64_t middle = (int64_t(value.curve->firstTime) + value.curve->lastTime) / 2;
        times.push_back(static_cast<int32_t>(middle));
    }
    // The volatile sink keeps the evaluations from being optimised away.
    volatile float sink = 0;
    for (const int32_t t : times)
        sink = sink + value.Evaluate(t);

    // Room for writing scales with the input: 4096 bytes plus 64 for each input byte.
    std::vector<char> out(4096 + 64 * size);
    CMemoryStream written;
    written.SetBuffer(out.data(), static_cast<int32_t>(out.size()));
    CTokenizer writer;
    writer.SetFile(&written);
    value.Write(writer);
    return 0;
}
