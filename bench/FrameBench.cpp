// Per-frame and per-interval work of the player: render-texture buffers, the
// active-effect selection, the Clouds generator, the frame end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Gl.h"
#include "platform/Window.h"
#include "effects/screen/System_Setviewport.h"
#include "resources/TextureBuffer.h"
#include "resources/TextureGenerator.h"
#include "BenchDemo.h"
#include "runtime/Demo.h"
#include "runtime/Effect.h"
#include "runtime/EffectTimeline.h"
#include "runtime/LoadingScreen.h"
#include "support/GlTest.h"

namespace
{

bool GlWindow(benchmark::State& state, int width, int height)
{
    static bool open = false;
    static int openWidth = 0, openHeight = 0;
    if (!open || openWidth != width || openHeight != height)
    {
        if (open)
            CloseGlWindow();
        std::string error;
        open = OpenGlWindow(width, height, &error);
        openWidth = width;
        openHeight = height;
        if (!open)
            state.SkipWithError(("no GL window: " + error).c_str());
    }
    return open;
}

constexpr GLenum kRectangle = 0x84F5;

void BM_TextureBufferCreate(benchmark::State& state)
{
    if (!GlWindow(state, 256, 256))
        return;
    for (auto _ : state)
    {
        CTextureBuffer buffer(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)), kRectangle);
        glFinish();
    }
}

// The floor: the same texture made from no data.
void BM_TextureUploadNull(benchmark::State& state)
{
    if (!GlWindow(state, 256, 256))
        return;
    for (auto _ : state)
    {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(kRectangle, id);
        glTexImage2D(kRectangle, 0, 4, static_cast<GLsizei>(state.range(0)), static_cast<GLsizei>(state.range(1)), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glFinish();
        glDeleteTextures(1, &id);
    }
}

class CIdleEffect : public CEffect
{
public:
    using CEffect::CEffect;
    bool Init() override { return true; }
    void Render(int32_t) override {}
    bool Parse(CTokenizer&) override { return true; }
};

// The frame's selection: range(0) effects over a long timeline, of which only a handful span any
// one time.
void BM_SelectActiveEffects(benchmark::State& state)
{
    BenchDemo demo;
    std::vector<std::unique_ptr<CIdleEffect>> owned;
    std::map<std::string, CEffect*> effects;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
    {
        owned.push_back(std::make_unique<CIdleEffect>(&demo));
        CIdleEffect& e = *owned.back();
        e.name = "effect" + std::to_string(i);
        e.begin = i < 6 ? 0 : 100000 + i * 10;
        e.end = i < 6 ? 99999 : e.begin + 5;
        e.layer = i % 5;
        effects[e.name] = &e;
    }
    std::vector<CEffect*> active;
    CEffectTimeline timeline;
    timeline.Build(effects);
    int32_t time = 0;
    for (auto _ : state)
    {
        timeline.Select(time, active);
        benchmark::DoNotOptimize(active.data());
        time = (time + 16) % 99999;
    }
}

void BM_CloudsGenerate(benchmark::State& state)
{
    std::vector<uint8_t> pixels(256 * 256 * 4);
    CCloudsGenerator clouds(pixels.data(), 256, 256, 4);
    for (auto _ : state)
    {
        clouds.Generate(0);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// What an interval costs the drawing thread when the next picture is ready,
// as it is in the player, whose intervals are far longer than a picture takes.
void BM_CloudsHandOver(benchmark::State& state)
{
    std::vector<uint8_t> pixels(256 * 256 * 4);
    CCloudsGenerator clouds(pixels.data(), 256, 256, 4);
    clouds.Generate(0);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state.ResumeTiming();
        clouds.Generate(0);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// The smoothing as single in-place passes, map after map: what a picture
// cost before the passes ran together.
void BM_CloudsPassesOneByOne(benchmark::State& state)
{
    std::vector<CBuffer2D> maps(4, CBuffer2D(256, 256));
    uint32_t seed = 19;
    for (CBuffer2D& map : maps)
        for (uint32_t& cell : map.data)
            cell = (seed = seed * 1664525u + 1013904223u) >> 24;
    static const uint32_t passes[4] = {20, 10, 5, 1};
    for (auto _ : state)
    {
        std::vector<CBuffer2D> work = maps;
        for (std::size_t i = 0; i < work.size(); ++i)
            for (uint32_t pass = 0; pass < passes[i]; ++pass)
                CCloudsGenerator::Smooth(work[i]);
        benchmark::DoNotOptimize(work.data());
    }
}

// The floor for the generator: one plain pass over its 256 x 256 cells.
void BM_CloudsFloorPass(benchmark::State& state)
{
    std::vector<uint32_t> cells(256 * 256, 7);
    std::vector<uint8_t> pixels(256 * 256 * 4);
    for (auto _ : state)
    {
        for (std::size_t k = 0; k < cells.size(); ++k)
            pixels[k * 4] = pixels[k * 4 + 1] = pixels[k * 4 + 2] = static_cast<uint8_t>(cells[k]);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// 1,000 preload steps at 800 x 600: a draw and a swap after every one, as
// preload did, against draws paced to the display frame.
void LoadingSteps(benchmark::State& state, bool paced)
{
    if (!GlWindow(state, 800, 600))
        return;
    BenchDemo demo;
    demo.processWidth = 800;
    demo.processHeight = 600;
    demo.textureTarget = kRectangle;
    CLoadingScreen screen(&demo, nullptr);
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
        {
            const float progress = static_cast<float>(i) / 1000.0f;
            if (!paced)
                screen.Draw(progress);
            // Finished each time, so the renderer's own threads count too.
            if (!paced || screen.DrawPaced(progress, i == 999))
            {
                platform::SwapWindow();
                glFinish();
            }
        }
}

// The frame end at 800 x 600 with the rectangle target: where the copy is
// skipped, where the state forces the full pass (fog that changes nothing),
// against a bare clear and swap.
void FrameEnd(benchmark::State& state, int kind)
{
    if (!GlWindow(state, 800, 600))
        return;
    static BenchDemo demo;
    if (!demo.renderTexture)
    {
        demo.renderWidth = demo.processWidth = 800;
        demo.renderHeight = demo.processHeight = 600;
        demo.textureTarget = kRectangle;
        demo.renderTexture = new CTextureBuffer(800, 600, kRectangle);
        demo.processViewport = new System_Setviewport(&demo, 800, 600);
        demo.renderViewport = new System_Setviewport(&demo, 800, 600);
    }
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, 0.0f);
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (kind > 0)
        {
            demo.BeginFrame();
            if (kind == 2)
                glEnable(GL_FOG);
            demo.EndFrame();
            glDisable(GL_FOG);
        }
        platform::SwapWindow();
        glFinish();
    }
}

void BM_FrameBareClearSwap(benchmark::State& state) { FrameEnd(state, 0); }
void BM_FrameEndSkipped(benchmark::State& state) { FrameEnd(state, 1); }
void BM_FrameEndFullPass(benchmark::State& state) { FrameEnd(state, 2); }

void BM_LoadingEveryStep(benchmark::State& state) { LoadingSteps(state, false); }
void BM_LoadingPaced(benchmark::State& state) { LoadingSteps(state, true); }

} // namespace

BENCHMARK(BM_FrameBareClearSwap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEndSkipped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEndFullPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadingEveryStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadingPaced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureUploadNull)->Args({800, 600})->Args({1024, 768})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureBufferCreate)->Args({800, 600})->Args({1024, 768})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectActiveEffects)->Arg(4000)->Arg(240000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CloudsFloorPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloudsGenerate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloudsPassesOneByOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloudsHandOver)->Unit(benchmark::kMillisecond)->Iterations(200);
