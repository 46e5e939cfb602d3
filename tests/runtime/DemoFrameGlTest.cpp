/*
 * Runs the frame driver against a real X window and GL context. FrameComposition checks, for each
 * texture target case, that the process area fills the window and what GL state a frame starts and
 * ends with; FrameFlow covers what one RenderFrame does when effects fail or find no camera;
 * PlayLoop drives CDemo::Play with a clock that moves 100 ms per reading and checks the log's
 * frame-rate and error lines. Every fixture installs RecordingBoxes, and PlayLoop also a
 * NullOutput, as global platform hooks in SetUp and removes them in TearDown. Tests skip when no
 * display is present.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>

#include "effects/screen/System_ClearFramebuffer.h"
#include "effects/scene/Scene_Standard.h"
#include "lib/ModelWriter.h"
#include "resources/Model.h"
#include "runtime/DemoFixture.h"
#include "runtime/Stream.h"
#include "runtime/Sound.h"
#include "runtime/Timer.h"

using namespace demo_test;

namespace
{

// Rectangles are fractions of the process area measured from the lower left, as GL draws them, so
// red and green fill the bottom three quarters and blue the top quarter.
const std::vector<PaintEffect::Patch> kQuarters = {
    {0.0f, 0.0f, 0.5f, 0.75f, 1, 0, 0},   // lower left: red
    {0.5f, 0.0f, 1.0f, 0.75f, 0, 1, 0},   // lower right: green
    {0.0f, 0.75f, 1.0f, 1.0f, 0, 0, 1},   // top band: blue
};

// processWidth and processHeight are the sizes the driver is expected to choose for the given
// window and texture setting.
struct FrameCase
{
    const char* label;
    uint32_t width, height;
    bool powerOfTwo;
    GLenum target;
    uint32_t processWidth, processHeight;
};

// gtest calls this to print a parameter in failure messages.
void PrintTo(const FrameCase& c, std::ostream* os)
{
    *os << c.width << " x " << c.height << " window, " << c.processWidth << " x " << c.processHeight << " process area on "
        << (c.target == GL_TEXTURE_2D ? "GL_TEXTURE_2D" : "GL_TEXTURE_RECTANGLE");
}

class FrameComposition : public testing::TestWithParam<FrameCase>
{
protected:
    // GTEST_SKIP here means the test body does not run; a failed ASSERT_TRUE here stops the test
    // before its body.
    void SetUp() override
    {
        if (!vexlor_test::DisplayAvailable())
            GTEST_SKIP() << "needs an X display";
        platform::SetMessageBoxes(&boxes);
        const FrameCase& c = GetParam();
        ASSERT_TRUE(PrepareFrames(demo, c.width, c.height, c.powerOfTwo));
    }
    // Resets the global hook so it does not keep pointing at boxes after the fixture is gone.
    void TearDown() override { platform::SetMessageBoxes(nullptr); }

    RecordingBoxes boxes;
    CDemo demo;
};

// Probes are fractions of the window, so the same points hold whatever process size was chosen;
// seeing the quarters there shows the process area was stretched over the whole window.
TEST_P(FrameComposition, ProcessAreaReachesTheWholeWindowStretched)
{
    const FrameCase& c = GetParam();
    EXPECT_EQ(demo.textureTarget, c.target);
    EXPECT_EQ(demo.processWidth, c.processWidth);
    EXPECT_EQ(demo.processHeight, c.processHeight);
    // As a script does: a clear effect first, so the depth test passes the
    // frame end's quad.
    auto* clear = new System_ClearFramebuffer(&demo, true, false, true, CColor(0, 0, 0, 1), 0, 1.0f);
    clear->name = "clear";
    clear->begin = 0;
    clear->end = 100;
    // Layer -1 makes the clear draw before the paint effect at layer 0.
    clear->layer = -1;
    clear->Init();
    demo.effects["clear"] = clear;
    demo.effects["paint"] = new PaintEffect(&demo, "paint", kQuarters);
    demo.currentTime = 10;
    demo.RenderFrame();

    const int w = static_cast<int>(c.width), h = static_cast<int>(c.height);
    struct Probe
    {
        float x, y;
        Rgb colour;
    } probes[] = {{0.1f, 0.1f, {255, 0, 0}}, {0.4f, 0.6f, {255, 0, 0}}, {0.6f, 0.1f, {0, 255, 0}},
                  {0.95f, 0.7f, {0, 255, 0}}, {0.05f, 0.8f, {0, 0, 255}}, {0.95f, 0.97f, {0, 0, 255}}};
    // Near allows a difference of 3 per channel.
    for (const Probe& p : probes)
    {
        const Rgb got = ReadPixel(GL_BACK, static_cast<int>(p.x * w), static_cast<int>(p.y * h));
        EXPECT_TRUE(Near(got, p.colour)) << c.label << " at " << p.x << "," << p.y << " got " << Show(got);
    }
    // Copies of the frame are opaque: the window has no alpha bits.
    GLint alphaBits = -1;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    EXPECT_EQ(alphaBits, 0);
}

// The test sets wrong GL state before the frame and checks what StateProbe sees inside it; after
// that, it checks what the frame leaves behind.
TEST_P(FrameComposition, StartAndEndStateOfAFrame)
{
    struct Seen
    {
        GLint viewport[4];
        GLdouble projection[16];
        GLdouble modelview[16];
        GLfloat colour[4];
        GLint matrixMode;
        GLboolean blend, depth, texture;
        bool scissorActive;
    } seen{};
    class StateProbe : public CEffect
    {
    public:
        StateProbe(CDemo* d, Seen* s) : CEffect(d), seen(s)
        {
            name = "probe";
            begin = 0;
            end = 100;
        }
        bool Init() override { return true; }
        void Render(int32_t) override
        {
            glGetIntegerv(GL_VIEWPORT, seen->viewport);
            glGetDoublev(GL_PROJECTION_MATRIX, seen->projection);
            glGetDoublev(GL_MODELVIEW_MATRIX, seen->modelview);
            glGetFloatv(GL_CURRENT_COLOR, seen->colour);
            glGetIntegerv(GL_MATRIX_MODE, &seen->matrixMode);
            seen->blend = glIsEnabled(GL_BLEND);
            seen->depth = glIsEnabled(GL_DEPTH_TEST);
            // textureTarget is the effect's own member, so this queries the target the driver
            // chose.
            seen->texture = glIsEnabled(textureTarget);
            seen->scissorActive = demo->scissorActive;
            // Leave a mess for the frame end to cope with.
            glColor3f(0.2f, 0.3f, 0.4f);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            glMatrixMode(GL_PROJECTION);
        }
        bool Parse(CTokenizer&) override { return true; }
        Seen* seen;
    };
    demo.effects["probe"] = new StateProbe(&demo, &seen);

    // State the frame start must reset, and a model-view matrix it must keep.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The translation lands in elements 12 to 14 of the column-major model-view matrix, which the
    // probe must still see.
    glTranslatef(1, 2, 3);
    glViewport(0, 0, 7, 7);
    glColor3f(0, 0, 0);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glEnable(demo.textureTarget);
    demo.scissorActive = true;
    demo.currentTime = 50;
    demo.RenderFrame();

    // Inside the frame the viewport has the process size.
    EXPECT_EQ(seen.viewport[2], static_cast<GLint>(demo.processWidth));
    EXPECT_EQ(seen.viewport[3], static_cast<GLint>(demo.processHeight));
    GLdouble expected[16];
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The expected projection is built here with the same perspective settings and compared within
    // 1e-6.
    gluPerspective(45.0, static_cast<double>(1.333f), 1.0, 1000.0);
    glGetDoublev(GL_PROJECTION_MATRIX, expected);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(seen.projection[i], expected[i], 1e-6) << i;
    EXPECT_DOUBLE_EQ(seen.modelview[12], 1.0);
    EXPECT_DOUBLE_EQ(seen.modelview[13], 2.0);
    EXPECT_DOUBLE_EQ(seen.modelview[14], 3.0);
    EXPECT_EQ(seen.matrixMode, GL_MODELVIEW);
    // The frame start sets the current colour to opaque white.
    for (float component : seen.colour)
        EXPECT_FLOAT_EQ(component, 1.0f);
    EXPECT_FALSE(seen.blend);
    EXPECT_TRUE(seen.depth);
    EXPECT_FALSE(seen.texture);
    EXPECT_FALSE(seen.scissorActive);

    // After the frame: window viewport, frame perspective, model-view current,
    // the frame end's blend function, blending left as the effect left it.
    GLint viewport[4], mode = 0, src = 0, dst = 0;
    GLdouble projection[16];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // After the frame the viewport has the render size, not the process size.
    EXPECT_EQ(viewport[2], static_cast<GLint>(demo.renderWidth));
    EXPECT_EQ(viewport[3], static_cast<GLint>(demo.renderHeight));
    EXPECT_EQ(mode, GL_MODELVIEW);
    // The blend function is the frame end's, even though the probe set GL_ONE, GL_ONE.
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(demo.textureTarget));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(projection[i], expected[i], 1e-6) << i;
}

// The name generator uses each case's label, so the three instances are reported as Rectangle,
// PowerOfTwo and PowerOfTwoWide.
INSTANTIATE_TEST_SUITE_P(
    Targets, FrameComposition,
    testing::Values(FrameCase{"Rectangle", 640, 480, false, GL_TEXTURE_RECTANGLE_ARB, 640, 480},
                    FrameCase{"PowerOfTwo", 800, 600, true, GL_TEXTURE_2D, 512, 512},
                    FrameCase{"PowerOfTwoWide", 640, 480, true, GL_TEXTURE_2D, 512, 256}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.label); });

class FrameFlow : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!vexlor_test::DisplayAvailable())
            GTEST_SKIP() << "needs an X display";
        platform::SetMessageBoxes(&boxes);
        ASSERT_TRUE(PrepareFrames(demo, 320, 240, false));
    }
    void TearDown() override { platform::SetMessageBoxes(nullptr); }
    RecordingBoxes boxes;
    std::vector<std::string> journal;
    CDemo demo;
};

// The paint effect is active only until time 10, so the second frame at time 20 has no active
// effects.
TEST_F(FrameFlow, DriverNeverClearsTheFrame)
{
    demo.effects["paint"] = new PaintEffect(&demo, "paint", {{0, 0, 1, 1, 1, 0, 1}});
    demo.effects["paint"]->end = 10;
    demo.currentTime = 5;
    demo.RenderFrame();
    // No effect at all: the frame still shows what the back buffer holds.
    demo.currentTime = 20;
    demo.RenderFrame();
    EXPECT_TRUE(demo.activeEffects.empty());
    // The centre pixel is still magenta from the first frame.
    EXPECT_TRUE(Near(ReadPixel(GL_BACK, 160, 120), {255, 0, 255})) << Show(ReadPixel(GL_BACK, 160, 120));
}

// Layers 0, 1 and 2 set the render order; the journal shows that later is never rendered in either
// frame because the failure of bad ends the frame.
TEST_F(FrameFlow, FailingEffectEndsTheFrameWithItsName)
{
    auto* first = new ProbeEffect(&demo, "first", 0, 100, 0, &journal);
    auto* bad = new ProbeEffect(&demo, "bad", 0, 100, 1, &journal);
    auto* later = new ProbeEffect(&demo, "later", 0, 100, 2, &journal);
    demo.effects = {{"first", first}, {"bad", bad}, {"later", later}};
    bad->failWith = "boom";
    demo.currentTime = 40;
    try
    {
        demo.RenderFrame();
        FAIL() << "the frame did not fail";
    }
    catch (const std::string& text)
    {
        // A thrown std::string is passed on with the effect's name in front.
        EXPECT_EQ(text, "Effect name: \"bad\" -> boom");
    }
    bad->failWith = nullptr;
    bad->failSilently = true;
    try
    {
        demo.RenderFrame();
        FAIL() << "the frame did not fail";
    }
    catch (const std::string& text)
    {
        // Any other thrown value leaves only the quoted name.
        EXPECT_EQ(text, "Effect name: \"bad\"");
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"render first 40", "render bad 40", "render first 40", "render bad 40"}));
}

// ScratchDir is created before the log so that demoLog.txt is written in the temporary directory
// and read from there.
TEST_F(FrameFlow, SceneWithoutItsCameraLetsTheRestOfTheFrameDraw)
{
    ScratchDir scratch;
    delete demo.log;
    demo.log = new CLog(true, "demoLog.txt");
    // A model file that was rejected, and one whose cameras lack the name.
    const std::vector<uint8_t> garbage(100, 7);
    CModelWriter writer;
    writer.root.children.push_back(MakeCamera("Camera01", 0, 0, 6, 60));
    const std::vector<uint8_t> good = writer.Write();
    int layer = 0;
    // scene0 gets layer 0 with the rejected model and scene1 gets layer 1 with the good one.
    for (const auto* bytes : {&garbage, &good})
    {
        const std::string name = "m" + std::to_string(layer);
        auto* model = new CModel(name, name + ".vxm", "", demo.textureTarget);
        demo.models[name] = model;
        CMemoryStream stream;
        stream.SetBuffer(const_cast<uint8_t*>(bytes->data()), int32_t(bytes->size()));
        EXPECT_EQ(model->Load(stream), bytes == &good);
        model->CreateMaterialTextures(demo.modelTextures, false);
        model->Prepare();
        auto* scene = new Scene_Standard(&demo);
        scene->name = "scene" + std::to_string(layer);
        scene->modelName = name;
        scene->camera = "Camera02";
        scene->begin = 0;
        scene->end = 100;
        scene->layer = layer++;
        scene->fps.value = 25;
        scene->Init();
        demo.effects[scene->name] = scene;
    }
    auto* paint = new PaintEffect(&demo, "paint", {{0, 0, 1, 1, 0, 1, 1}});
    // Layer 5 draws the cyan fill over both scenes, so the centre pixel shows that the frame
    // reached it.
    paint->layer = 5;
    demo.effects["paint"] = paint;
    for (int32_t time : {10, 20, 30})
    {
        demo.currentTime = time;
        EXPECT_NO_THROW(demo.RenderFrame()) << time;
    }
    EXPECT_TRUE(Near(ReadPixel(GL_BACK, 160, 120), {0, 255, 255})) << Show(ReadPixel(GL_BACK, 160, 120));
    demo.log->Close();
    // Across three frames each scene logs its missing camera exactly once.
    EXPECT_EQ(Lines(scratch.dir.Read("demoLog.txt")),
              (std::vector<std::string>{
                  "Scene_Standard \"scene0\": model \"m0\" has no camera \"Camera02\"; drawn with the identity view",
                  "Scene_Standard \"scene1\": model \"m1\" has no camera \"Camera02\"; drawn with the identity view"}));
}

// A clock that moves on by a fixed step at every reading.
class SteppingClock : public platform::Clock
{
public:
    // Counter adds step before returning, so with a step of 100 the readings are 100, 200, 300 and
    // so on; at a frequency of 1000, ticks are milliseconds.
    explicit SteppingClock(int64_t step_) : step(step_) {}
    int64_t Counter() override { return now += step; }
    int64_t Frequency() override { return 1000; }
    int64_t now = 0;
    int64_t step;
};

class PlayLoop : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!vexlor_test::DisplayAvailable())
            GTEST_SKIP() << "needs an X display";
        platform::SetMessageBoxes(&boxes);
        platform::SetAudioOutput(&output);
        demo.log = new CLog(true, "demoLog.txt");
        ASSERT_TRUE(PrepareFrames(demo, 320, 240, false));
        demo.log->Close();
        // After the log is closed and reopened, the tests expect it to begin with "Playing
        // demo...", not with lines from window setup.
        demo.log->Open(true, "demoLog.txt");
        demo.timer = new CTimer(&clock);
        demo.sound = new CSound();
    }
    void TearDown() override
    {
        platform::SetMessageBoxes(nullptr);
        platform::SetAudioOutput(nullptr);
    }
    std::vector<std::string> LogLines()
    {
        demo.log->Close();
        return Lines(scratch.dir.Read("demoLog.txt"));
    }
    std::vector<std::string> ErrorLines()
    {
        std::vector<std::string> errors;
        for (const std::string& line : LogLines())
            if (line.rfind(" Error", 0) == 0)
                errors.push_back(line);
        return errors;
    }

    // scratch is declared first, so it changes directory before anything else is built; demo is
    // declared last, so it is destroyed before the clock and hooks it uses.
    ScratchDir scratch;
    RecordingBoxes boxes;
    NullOutput output;
    SteppingClock clock{100};
    std::vector<std::string> journal;
    CDemo demo;
};

TEST_F(PlayLoop, RunsFromStartToEndWithFrameRateLines)
{
    demo.settings.StartTime = 1000;
    demo.settings.EndTime = 3500;
    demo.effects["probe"] = new ProbeEffect(&demo, "probe", 0, 100000, 0, &journal);
    EXPECT_TRUE(demo.Play());
    ASSERT_FALSE(journal.empty());
    // With a StartTime of 1000, the first frame renders at 1100.
    EXPECT_EQ(journal.front(), "render probe 1100");
    // The pass that passed the end still renders, at the time it read.
    EXPECT_EQ(journal.back(), "render probe 3600");
    const std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "Playing demo...");
    EXPECT_EQ(lines.back(), "Demo finished.");
    // From StartTime 1000 the first frame already measures, with a count of 0.
    EXPECT_EQ(lines[1], "   \xB7 time   1100ms :   0 fps");
    EXPECT_EQ(lines[2], "   \xB7 time   2100ms :  10 fps");
    EXPECT_EQ(lines[3], "   \xB7 time   3100ms :  10 fps");
    // Five lines: the start line, three frame-rate lines and the finish line.
    EXPECT_EQ(lines.size(), 5u);
}

// Frames render at 600, 700, 800 and 900, after which the loop restarts at 600; Stopper ends play
// on the second time it renders below 700.
TEST_F(PlayLoop, LoopRestartsAtStartTimeAndFailuresDoNotStopIt)
{
    class Stopper : public ProbeEffect
    {
    public:
        using ProbeEffect::ProbeEffect;
        void Render(int32_t time) override
        {
            ProbeEffect::Render(time);
            if (time < 700 && ++restarts == 2)
                demo->finished = true;
        }
        int restarts = 0;
    };
    demo.settings.StartTime = 500;
    demo.settings.EndTime = 800;
    demo.settings.loop = true;
    // bad is active only at 700 and sits above stop, so it fails once per loop; the expected log
    // has one error line because play ends at the start of the second loop.
    auto* bad = new ProbeEffect(&demo, "bad", 700, 700, 5, &journal);
    bad->failWith = "boom";
    demo.effects["bad"] = bad;
    demo.effects["stop"] = new Stopper(&demo, "stop", 0, 100000, 0, &journal);
    EXPECT_TRUE(demo.Play());
    EXPECT_EQ(journal, (std::vector<std::string>{"render stop 600", "render stop 700", "render bad 700",
                                                 "render stop 800", "render stop 900", "render stop 600"}));
    const std::vector<std::string> lines = LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " Error while playing demo (700ms): Effect name: \"bad\" -> boom"),
              1);
    EXPECT_EQ(lines.back(), "Demo finished.");
}

// Frames come every 100 ms, so bad fails at 300 through 900, seven times: one line for the first
// failure, then a summary of the 6 repeats. worse fails at 1200 through 1500: one line, then 3
// repeats.
TEST_F(PlayLoop, AFailureRepeatedFrameAfterFrameIsWrittenOnceWithItsCount)
{
    demo.settings.EndTime = 2000;
    auto* bad = new ProbeEffect(&demo, "bad", 300, 900, 0);
    bad->failWith = "boom";
    auto* worse = new ProbeEffect(&demo, "worse", 1200, 1500, 0);
    worse->failSilently = true;
    demo.effects = {{"bad", bad}, {"worse", worse}};
    EXPECT_TRUE(demo.Play());
    EXPECT_EQ(ErrorLines(), (std::vector<std::string>{
                                " Error while playing demo (300ms): Effect name: \"bad\" -> boom",
                                " Error while playing demo (300ms) came again 6 times, the last at 900ms: "
                                "Effect name: \"bad\" -> boom",
                                " Error while playing demo (1200ms): Effect name: \"worse\"",
                                " Error while playing demo (1200ms) came again 3 times, the last at 1500ms: "
                                "Effect name: \"worse\"",
                            }));
}

// Effects that log their failure and draw on, as an effect does when one
// frame's picture is missing; `failing` gives the times it fails at.
class LoggingProbe : public ProbeEffect
{
public:
    // Reports its failure through LogPlaybackError instead of throwing, so effects above it still
    // render; failing is tested against demo->currentTime, not the argument Render receives.
    LoggingProbe(CDemo* demo, const std::string& name, int32_t layer, std::function<bool(int32_t)> failing_)
        : ProbeEffect(demo, name, 0, 100000, layer), failing(std::move(failing_))
    {
    }
    void Render(int32_t) override
    {
        const std::string message = name + " fails";
        if (failing(demo->currentTime))
            demo->LogPlaybackError(EffectFailureText(name, &message));
    }
    std::function<bool(int32_t)> failing;
};

// c throws at 400 through 600 and ends those frames, so d at layer 3 does not render then; d's
// first run, 100 to 300, is closed with 2 repeats, and a new first line appears at 700. b at layer
// 1 renders before c, so its run from 200 to 1200 stays unbroken with 10 repeats. a's gap at 900
// splits its failures into two runs. d's last run goes on to 2100, the frame that passed EndTime.
TEST_F(PlayLoop, FailuresThatRepeatTogetherAreEachWrittenOnceWithTheirOwnCounts)
{
    demo.settings.EndTime = 2000;
    auto between = [](int32_t from, int32_t to) { return [=](int32_t t) { return t >= from && t <= to; }; };
    // a stops and fails again later; b and c fail in the same frames as a;
    // c ends its frames, so nothing above it draws while it fails.
    auto* a = new LoggingProbe(&demo, "a", 0,
                               [](int32_t t) { return (t >= 200 && t <= 800) || (t >= 1000 && t <= 1100); });
    auto* b = new LoggingProbe(&demo, "b", 1, between(200, 1200));
    auto* c = new ProbeEffect(&demo, "c", 400, 600, 2);
    c->failWith = "boom";
    auto* d = new LoggingProbe(&demo, "d", 3, between(0, 100000));
    demo.effects = {{"a", a}, {"b", b}, {"c", c}, {"d", d}};
    EXPECT_TRUE(demo.Play());
    EXPECT_EQ(ErrorLines(), (std::vector<std::string>{
                                " Error while playing demo (100ms): Effect name: \"d\" -> d fails",
                                " Error while playing demo (200ms): Effect name: \"a\" -> a fails",
                                " Error while playing demo (200ms): Effect name: \"b\" -> b fails",
                                " Error while playing demo (400ms): Effect name: \"c\" -> boom",
                                " Error while playing demo (100ms) came again 2 times, the last at 300ms: "
                                "Effect name: \"d\" -> d fails",
                                " Error while playing demo (700ms): Effect name: \"d\" -> d fails",
                                " Error while playing demo (400ms) came again 2 times, the last at 600ms: "
                                "Effect name: \"c\" -> boom",
                                " Error while playing demo (200ms) came again 6 times, the last at 800ms: "
                                "Effect name: \"a\" -> a fails",
                                " Error while playing demo (1000ms): Effect name: \"a\" -> a fails",
                                " Error while playing demo (1000ms) came again 1 time, the last at 1100ms: "
                                "Effect name: \"a\" -> a fails",
                                " Error while playing demo (200ms) came again 10 times, the last at 1200ms: "
                                "Effect name: \"b\" -> b fails",
                                " Error while playing demo (700ms) came again 14 times, the last at 2100ms: "
                                "Effect name: \"d\" -> d fails",
                            }));
}

// Stopper sets finished on the second time it sees a smaller time than before, so the log holds
// exactly two loops.
TEST_F(PlayLoop, FrameRateMeasureStartsAfreshAfterEveryRestart)
{
    class Stopper : public ProbeEffect
    {
    public:
        using ProbeEffect::ProbeEffect;
        void Render(int32_t time) override
        {
            if (time < last && ++restarts == 2)
                demo->finished = true;
            last = time;
        }
        int32_t last = 0;
        int restarts = 0;
    };
    demo.settings.EndTime = 2500;
    demo.settings.loop = true;
    demo.effects["stop"] = new Stopper(&demo, "stop", 0, 100000, 0);
    EXPECT_TRUE(demo.Play());
    // Frames come every 100 ms; each loop measures from StartTime, so every
    // loop has the same lines, none with a count of 0.
    const std::string loop[] = {"   \xB7 time   1000ms :   9 fps", "   \xB7 time   2000ms :  10 fps"};
    // Both loops write the same two frame-rate lines, as the comment above states.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Playing demo...", loop[0], loop[1], loop[0], loop[1],
                                                    "Demo finished."}));
}

} // namespace
