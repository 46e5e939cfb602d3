// Script parsing against a plain scan of the same bytes.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchDemo.h"
#include "runtime/Demo.h"
#include "runtime/Effect.h"
#include "runtime/Stream.h"
#include "script/ScriptParser.h"

namespace
{

// Appends numbered effect blocks until the text reaches at least the requested size, so it
// overshoots by up to one block. Block i begins at i * 10 and ends 5000 later.
std::string EffectBlocks(std::size_t bytes)
{
    std::string script;
    for (int i = 0; script.size() < bytes; ++i)
        script += "# quad " + std::to_string(i) + "\neffect(\"Bitmap_Standard\")\n{\n  name = \"quad" +
                  std::to_string(i) + "\"\n  begin = " + std::to_string(i * 10) + "\n  end = " +
                  std::to_string(i * 10 + 5000) +
                  "\n  layer = 10\n  relativeTiming = true\n  texture = \"clouds\"\n"
                  "  x = 0  y = 0.5  z = -10\n  width = 5.6  height = 4.2\n"
                  "  angleX = 0  angleY = 0  angleZ = 12.5\n  alpha = 0.75\n}\n\n";
    return script;
}

// Builds a single effect whose alpha curve gets points until the size is reached. The closing
// braces are added afterwards, so the text ends slightly larger than requested. Point i lies at
// time i * 40 with the value "0." followed by i % 1000; for example, i = 1005 gives (40200, 0.5).
std::string LongCurve(std::size_t bytes)
{
    std::string script = "effect(\"Bitmap_Standard\")\n{\n  name = \"long\"\n  texture = \"clouds\"\n"
                         "  x = 0  y = 0  z = -10  width = 1  height = 1\n  angleX = 0  angleY = 0  angleZ = 0\n"
                         "  alpha = curve(\"Linear\") {\n";
    for (int i = 0; script.size() < bytes; ++i)
        script += "    value = (" + std::to_string(i * 40) + ", 0." + std::to_string(i % 1000) + ")\n";
    return script + "  }\n}\n";
}

const std::string& Script(bool curve, std::size_t megabytes)
{
    // Holds one text for each flag and each megabyte count from 0 to 64. An empty entry means that
    // text has not been built yet.
    static std::string cache[2][65];
    std::string& text = cache[curve][megabytes];
    if (text.empty())
        text = curve ? LongCurve(megabytes << 20) : EffectBlocks(megabytes << 20);
    return text;
}

void Parse(benchmark::State& state, bool curve)
{
    std::string text = Script(curve, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
    {
        // A fresh driver in each iteration starts every parse with an empty effect map.
        BenchDemo demo;
        demo.processWidth = 640;
        demo.processHeight = 480;
        CMemoryStream stream;
        stream.SetBuffer(text.data(), static_cast<int32_t>(text.size()));
        CScriptParser parser;
        benchmark::DoNotOptimize(parser.Parse(&stream, &demo));
        // The parsed effects are deleted and the map is cleared outside the timing, before the
        // driver goes out of scope.
        state.PauseTiming();
        for (auto& [name, effect] : demo.effects)
            delete effect;
        demo.effects.clear();
        state.ResumeTiming();
    }
    // Reporting the script bytes over all iterations lets the library show parsing throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ParseEffectBlocks(benchmark::State& state) { Parse(state, false); }
void BM_ParseLongCurve(benchmark::State& state) { Parse(state, true); }

// The floor: every byte looked at once.
void BM_ScanScript(benchmark::State& state)
{
    const std::string& text = Script(false, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
    {
        std::size_t lines = 0;
        for (const char c : text)
            lines += c == '\n';
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

} // namespace

BENCHMARK(BM_ScanScript)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
// Parsing runs a fixed single iteration for each size.
BENCHMARK(BM_ParseEffectBlocks)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ParseLongCurve)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(1);
