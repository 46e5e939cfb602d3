/*
 * Plays the bundled sample production from a scratch copy, one 1500 ms slice of its timeline per
 * test instance. Each run is checked for a clean exit, no error box, no error lines in the log,
 * and an initialization line for every effect named in the script. A second test runs the sample
 * writer tool in an empty directory and compares each file it writes under data, byte for byte,
 * with the committed sample. SetKey only rewrites keys that are already there, so the sample's own
 * settings must hold every key a slice changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/Process.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The bundled sample production, played as `make play` plays it, in short
// slices of its timeline so that every effect of its script draws at least once.
namespace
{

// The same environment as the run tests; SDL_AUDIODRIVER=dummy lets the sample's music play
// without a sound device.
const std::vector<std::string> kEnv = {"SDL_AUDIODRIVER=dummy", "NO_AT_BRIDGE=1"};

fs::path SampleDir()
{
    // The sample directory is found from the test data path given at build time: two levels up,
    // then sample.
    return fs::path(VEXLOR_TEST_DATA) / ".." / ".." / "sample";
}

std::string ReadAll(const fs::path& path)
{
    // Binary mode, so file contents are compared byte for byte with no newline translation.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits text into lines; a trailing newline adds no empty line, and a last line without one is
// still kept.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        // Drops a carriage return, so log lines with CRLF endings still equal the plain strings
        // searched for below.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Names of the effect blocks of the script (each names itself first).
std::vector<std::string> ScriptEffectNames(const std::string& script)
{
    std::vector<std::string> names;
    // A block counts only when it starts after a newline and "name = ..." is the first thing
    // inside its brace. Example: a line effect("Scene_Standard") { name = "scene" gives scene. An
    // effect on the very first line of the script is not found.
    const std::regex block("\\neffect\\(\"[A-Za-z_]+\"\\)\\s*\\{\\s*name = \"([^\"]+)\"");
    for (auto it = std::sregex_iterator(script.begin(), script.end(), block); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

// Sets a settings key's value on its own line; fails the test when the
// sample's settings lack the key.
void SetKey(std::string& settings, const std::string& key, const std::string& value)
{
    // The key must stand after a newline and exactly two spaces. The old value runs up to the end
    // of the line or a '#', so a trailing comment is kept: "  EndTime = 5000 # end" becomes "
    // EndTime = 2500 # end". The key is used as regex text as it stands.
    const std::regex line("\\n  " + key + " = [^\\n#]*");
    // A failing ASSERT here returns only from SetKey.
    ASSERT_TRUE(std::regex_search(settings, line)) << key;
    // regex_replace rewrites every line that matches, not just the first.
    settings = std::regex_replace(settings, line, "\n  " + key + " = " + value + " ");
}

// One test instance: where in the timeline to start, in milliseconds, and what should be on screen
// then.
struct SSlice
{
    // Start of the slice, in timeline milliseconds; EndTime is set 1500 ms later.
    int start;
    // Text only for failure messages and for the parameter printout.
    const char* shows;
};

// Used by googletest to print the parameter of a failing instance.
void PrintTo(const SSlice& slice, std::ostream* os)
{
    *os << slice.start << "ms: " << slice.shows;
}

class SampleProduction : public testing::TestWithParam<SSlice>
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body as well.
        if (!vexlor_test::DisplayAvailable())
            GTEST_SKIP() << "needs an X display";
    }
};

TEST_P(SampleProduction, PlaysItsSliceCleanly)
{
    const SSlice slice = GetParam();
    vexlor_test::TempDir dir;
    // The sample is copied, so the run never writes into the committed directory.
    fs::copy(SampleDir(), dir.Path(), fs::copy_options::recursive);
    // Removes any log copied along with the sample, so the log read below comes from this run
    // alone.
    fs::remove(fs::path(dir.Path("demoLog.txt")));

    std::string settings = ReadAll(dir.Path("data/settings.txt"));
    SetKey(settings, "StartTime", std::to_string(slice.start));
    // A 1500 ms slice.
    SetKey(settings, "EndTime", std::to_string(slice.start + 1500));
    SetKey(settings, "log", "true");
    // loop off, so the run ends on its own at EndTime.
    SetKey(settings, "loop", "false");
    dir.Write("data/settings.txt", settings);

    vexlor_test::BoxWatcher watcher({"VexlorSys Error", "ERROR"});
    // Runs to completion under kRunLimit, with no window interaction.
    const vexlor_test::RunResult run = vexlor_test::RunProgram(VEXLOR_BINARY, dir.Path(), vexlor_test::kRunLimit, kEnv);
    const std::string logText = dir.Read("demoLog.txt");
    const std::vector<std::string> log = SplitLines(logText);

    ASSERT_TRUE(run.exited) << slice.shows << "\n" << run.errorText << logText;
    EXPECT_EQ(run.exitStatus, 0) << run.errorText << logText;
    EXPECT_TRUE(watcher.Answered().empty()) << logText;
    // A clean finish, not an abort.
    EXPECT_NE(std::find(log.begin(), log.end(), "Demo finished."), log.end()) << logText;
    EXPECT_EQ(std::find(log.begin(), log.end(), "Demo aborted."), log.end()) << logText;
    for (const std::string& line : log)
    {
        // The leading space is part of the text searched for.
        EXPECT_EQ(line.find(" Error while playing demo"), std::string::npos) << slice.shows << ": " << line;
        EXPECT_EQ(line.find("could not be read or decoded"), std::string::npos) << line;
        EXPECT_EQ(line.find("names no generator type"), std::string::npos) << line;
    }

    // The script is read from the copy that was played.
    const std::vector<std::string> names = ScriptEffectNames(ReadAll(dir.Path("data/script.txt")));
    // More than 30 names, so a pattern that no longer finds any blocks fails here rather than
    // passing with nothing to check.
    EXPECT_GT(names.size(), 30u);
    for (const std::string& name : names)
        EXPECT_NE(std::find(log.begin(), log.end(), "        Effect \"" + name + "\" initialized."), log.end())
            << name << "\n" << logText;
    EXPECT_NE(std::find(log.begin(), log.end(), "    Effects successfully initialized."), log.end()) << logText;
}

// Each slice starts a little before a change of scene, so the effects on
// both sides of it draw.
INSTANTIATE_TEST_SUITE_P(Timeline, SampleProduction,
                         testing::Values(SSlice{1000, "clouds, god rays and both title lines"},
                                         SSlice{10000, "bitmap, blurred bitmap, then glow"},
                                         SSlice{17000, "the cube, then motion blur"},
                                         SSlice{21000, "copies into both buffers and the crossfade"},
                                         SSlice{28500, "saturate, then radial blur"},
                                         SSlice{34500, "box blur in a scissor box, then inverse"},
                                         SSlice{41500, "television effects"},
                                         SSlice{42800, "the aqua surface"},
                                         SSlice{45500, "aqua, then the Gaussian bell"},
                                         SSlice{48500, "the bell, then lateral strips"},
                                         SSlice{51500, "lateral strips, then the mosaic"},
                                         SSlice{54500, "the mosaic, then pixelize"},
                                         SSlice{57500, "pixelize, then the jittered cube"},
                                         SSlice{60500, "the jittered cube, then water drops"},
                                         SSlice{63800, "a fade in from black"},
                                         SSlice{65800, "a fade to gold, then four corners open and close"},
                                         SSlice{67800, "both buffers copied, then strips slide away"},
                                         SSlice{69800, "strips, then tiles vanish"},
                                         SSlice{71800, "tiles, then cells fold"},
                                         SSlice{73800, "cells fold, then cells explode in depth"},
                                         SSlice{75500, "into the bitmap sequence"},
                                         SSlice{78500, "bitmap sequence, then dots and the dot grid"},
                                         SSlice{81500, "dots, then the grid and the frame"},
                                         SSlice{84500, "lens flares over the sky"},
                                         SSlice{87500, "lens flares, then the vortex"},
                                         SSlice{90500, "the vortex, then expansion particles"},
                                         SSlice{93500, "expansion, then fire particles"},
                                         SSlice{96500, "fire, then the explosion"},
                                         SSlice{99500, "the explosion, then the linear paths"},
                                         SSlice{102500, "into the terrain wireframe"},
                                         SSlice{105500, "terrain, then metaballs"},
                                         SSlice{108500, "metaballs, then snow"},
                                         SSlice{114500, "snow, then random and changing text"},
                                         SSlice{120500, "changing text, then rain and water"},
                                         SSlice{126500, "the iris and the end"}),
                         [](const testing::TestParamInfo<SSlice>& info) { return "From" + std::to_string(info.param.start) + "ms"; });

// The committed data is what the sample writer makes, so that rewriting it
// after a change of the writer shows in the diff and nothing else does.
TEST(SampleData, MatchesTheSampleWriter)
{
    vexlor_test::TempDir dir;
    // The writer is found in the tools directory given at build time.
    const std::string tool = std::string(VEXLOR_TOOLS_DIR) + "/vexlor_samplewriter";
    // Runs in an empty directory with no extra environment; the writer creates data inside it.
    const vexlor_test::RunResult run = vexlor_test::RunProgram(tool, dir.Path(), vexlor_test::kRunLimit);
    ASSERT_TRUE(run.exited) << run.errorText;
    ASSERT_EQ(run.exitStatus, 0) << run.errorText;

    int files = 0;
    // Only files the writer produced are walked, and directories are skipped.
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path("data")))
    {
        if (!entry.is_regular_file())
            continue;
        ++files;
        // The path under the scratch directory, such as data/..., is the same path under the
        // sample directory.
        const fs::path relative = fs::relative(entry.path(), dir.Path());
        const fs::path committed = SampleDir() / relative;
        ASSERT_TRUE(fs::is_regular_file(committed)) << relative;
        // Comparing with == inside EXPECT_TRUE reports only the path on a mismatch, not both
        // files' contents.
        EXPECT_TRUE(ReadAll(entry.path()) == ReadAll(committed)) << relative << " differs from what the writer makes";
    }
    // Splash, badge, flare, spark, snowflake, the spinner's 8 pictures, crate,
    // model, music, the font's glyph list and its 44 glyphs.
    EXPECT_EQ(files, 61);
}

} // namespace
