/*
 * Checks CLog by having it write a file and reading that file back byte for byte, each test in a
 * fresh temporary working directory. The cases cover four-space indentation levels, printf-style
 * formatting against the std::string overloads that copy text unchanged, disabled logs, truncation
 * and flushing on each write, Close and reopening with Open, and SafeFileName's fallback for names
 * with path parts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <unistd.h>

#include "runtime/Log.h"

namespace
{

// Runs each test in an empty working directory of its own, since the log
// names a file there.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        // The process id and test name keep concurrent runs and separate tests from sharing a
        // directory; remove_all clears leftovers, and "sub" serves both the path-part and the
        // cannot-create tests.
        directory = std::filesystem::temp_directory_path() /
                    ("vexlor_log_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory / "sub");
        std::filesystem::current_path(directory);
    }
    void TearDown() override
    {
        // The old working directory is restored first, so later tests do not run inside the
        // directory being removed.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(directory);
    }

    static std::string Slurp(const std::string& name)
    {
        // A missing file gives an empty string, since a failed stream yields an empty iterator
        // range.
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Plant(const std::string& name, const std::string& content)
    {
        // The temporary ofstream is flushed and closed at the end of this statement, before the
        // test opens the log.
        std::ofstream(name, std::ios::binary) << content;
    }

    std::filesystem::path previous;
    std::filesystem::path directory;
};

} // namespace

TEST_F(LogTest, IndentationPrefixesEveryText)
{
    struct Case
    {
        const char* name;
        std::function<void(CLog&)> steps;
        std::string bytes;
    };
    // Each Indent adds four spaces, Unindent never goes below zero, and Write prefixes the indent
    // as well, so Write then WriteLine at level 1 yields "    a    b".
    const Case cases[] = {
        {"two levels", [](CLog& log) { log.Indent(); log.Indent(); log.WriteLine("x %d", 5); }, "        x 5\n"},
        {"unindent at 0 stays 0", [](CLog& log) { log.Unindent(); log.WriteLine("a"); }, "a\n"},
        {"unindent at 4 gives 0", [](CLog& log) { log.Indent(); log.Unindent(); log.WriteLine("a"); }, "a\n"},
        {"levels nest",
         [](CLog& log) {
             log.WriteLine("Loading");
             log.Indent();
             log.WriteLine("+ texture: %s", "wood");
             log.Indent();
             log.WriteLine("deep");
             log.Unindent();
             log.Unindent();
             log.Unindent();
             log.WriteLine("done");
         },
         "Loading\n    + texture: wood\n        deep\ndone\n"},
        {"write then write line at indent 4",
         [](CLog& log) { log.Indent(); log.Write("a"); log.WriteLine("b"); }, "    a    b\n"},
        {"write adds no line end", [](CLog& log) { log.Write("%s", "x"); log.Write("y"); }, "xy"},
    };
    for (const Case& c : cases)
    {
        {
            // The inner scope destroys the log before the file is read; every case reopens the
            // same name, which truncates it.
            CLog log(true, "demoLog.txt");
            c.steps(log);
        }
        EXPECT_EQ(Slurp("demoLog.txt"), c.bytes) << c.name;
    }
}

TEST_F(LogTest, FormatsWriteTheirBytesExactly)
{
    {
        CLog log(true, "run.txt");
        // Worked: %6d pads 1500 to "  1500" and %3d pads 60 to " 60"; the high bytes in the format
        // pass through unchanged.
        log.WriteLine("Process window: %d\xD7%d.", 1024, 768);
        log.WriteLine("   \xB7 time %6dms : %3d fps", 1500, 60);
        log.WriteLine(" Error while playing demo (%dms): %s", -3, "Unknown cause");
    }
    EXPECT_EQ(Slurp("run.txt"), "Process window: 1024\xD7" "768.\n"
                                "   \xB7 time   1500ms :  60 fps\n"
                                " Error while playing demo (-3ms): Unknown cause\n");
}

// Names from scripts are text, never a format.
TEST_F(LogTest, PlainTextIsNeverAFormat)
{
    // Were this text used as a format, %n would make printf write through a missing argument; the
    // std::string overloads must copy it verbatim, and %s must insert it as an argument.
    const std::string name = "%s%n%d%%";
    {
        CLog log(true, "demoLog.txt");
        log.Indent();
        log.Write(name);
        log.WriteLine(std::string(" \"") + name + "\"");
        log.WriteLine("Effect \"%s\" initialized.", name.c_str());
    }
    EXPECT_EQ(Slurp("demoLog.txt"), "    %s%n%d%%     \"%s%n%d%%\"\n    Effect \"%s%n%d%%\" initialized.\n");
}

TEST_F(LogTest, DisabledLogTouchesNoFile)
{
    // A disabled log neither truncates kept.txt nor creates new.txt, and Close on it is accepted.
    Plant("kept.txt", "old content");
    {
        CLog log(false, "kept.txt");
        log.WriteLine("x");
        log.Close();
    }
    {
        CLog log(false, "new.txt");
        log.Write("x");
    }
    EXPECT_EQ(Slurp("kept.txt"), "old content");
    EXPECT_FALSE(std::filesystem::exists("new.txt"));
}

TEST_F(LogTest, EnabledLogTruncatesAndFlushesEachText)
{
    Plant("demoLog.txt", "previous run\n");
    CLog log(true, "demoLog.txt");
    // The constructor truncates at once, and each write reaches the disk without a Close.
    EXPECT_EQ(Slurp("demoLog.txt"), "");
    log.WriteLine("first");
    EXPECT_EQ(Slurp("demoLog.txt"), "first\n");
    log.Write("part");
    EXPECT_EQ(Slurp("demoLog.txt"), "first\npart");
}

TEST_F(LogTest, WritesAfterCloseAreIgnored)
{
    CLog log(true, "demoLog.txt");
    log.WriteLine("Demo aborted.");
    log.Close();
    // After Close, writes through every overload are dropped and a second Close is accepted,
    // leaving file null.
    log.WriteLine("Demo destructor.");
    log.Write("x");
    log.Write(std::string("y"));
    log.Close();
    EXPECT_EQ(log.file, nullptr);
    EXPECT_EQ(Slurp("demoLog.txt"), "Demo aborted.\n");
}

TEST_F(LogTest, NameWithAPathPartFallsBackToTheDefault)
{
    struct Case
    {
        std::string name;
        std::string used;
    };
    // A '/' or '\' anywhere, or the name ".." itself, makes SafeFileName return demoLog.txt;
    // "..hidden" shows that a leading ".." alone is kept.
    const Case cases[] = {
        {"sub/x.txt", "demoLog.txt"},       {"../escape.txt", "demoLog.txt"},
        {"/tmp/abs.txt", "demoLog.txt"},    {"sub\\y.txt", "demoLog.txt"},
        {"..", "demoLog.txt"},              {"mine.log", "mine.log"},
        {"..hidden", "..hidden"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLog::SafeFileName(c.name), c.used) << c.name;

    {
        // The constructor applies the same fallback, so nothing is written into sub.
        CLog log(true, "sub/x.txt");
        EXPECT_EQ(log.name, "demoLog.txt");
        log.WriteLine("here");
    }
    EXPECT_EQ(Slurp("demoLog.txt"), "here\n");
    EXPECT_FALSE(std::filesystem::exists("sub/x.txt"));
}

TEST_F(LogTest, FileThatCannotBeCreatedLeavesTheLogClosed)
{
    // "sub" is an existing directory, so opening it as a file fails and file stays null; later
    // writes and Close do nothing, and an empty name likewise leaves the log closed.
    CLog log(true, "sub");
    EXPECT_EQ(log.file, nullptr);
    log.WriteLine("lost");
    log.Close();
    EXPECT_TRUE(std::filesystem::is_directory("sub"));

    CLog empty(true, "");
    empty.WriteLine("lost");
    EXPECT_EQ(empty.file, nullptr);
}

TEST_F(LogTest, OpenStartsAgainWithIndentZero)
{
    // Open moves to a new file at indent 0, and a.txt keeps what was written before.
    CLog log(true, "a.txt");
    log.Indent();
    log.WriteLine("one");
    log.Open(true, "b.txt");
    log.WriteLine("two");
    log.Close();
    EXPECT_EQ(Slurp("a.txt"), "    one\n");
    EXPECT_EQ(Slurp("b.txt"), "two\n");
}
