#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/MessageBox.h"
#include "platform/Text.h"

namespace
{

using platform::BoxIcon;

TEST(Cp1252ToUtf8, ConvertsEveryByteRange)
{
    EXPECT_EQ(platform::Cp1252ToUtf8("Plain ASCII ~"), "Plain ASCII ~");
    EXPECT_EQ(platform::Cp1252ToUtf8("\xD7"), "\xC3\x97");         // multiplication sign
    EXPECT_EQ(platform::Cp1252ToUtf8("\xB7"), "\xC2\xB7");         // middle dot
    EXPECT_EQ(platform::Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");     // euro sign
    EXPECT_EQ(platform::Cp1252ToUtf8("\x9F"), "\xC5\xB8");         // Y with diaeresis
    EXPECT_EQ(platform::Cp1252ToUtf8("\x81"), "\xC2\x81");         // unassigned: C1 control
    EXPECT_EQ(platform::Cp1252ToUtf8("\xFF"), "\xC3\xBF");
    EXPECT_EQ(platform::Cp1252ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

// Answers the GTK box with the given title by pressing a key on it until it
// has gone; it looks for a minute, as a loaded machine may be slow to show it.
class BoxWatcher
{
public:
    BoxWatcher(const std::string& title, const std::string& key)
    {
        const std::string command =
            "for i in $(seq 1 300); do "
            "id=$(xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -n 1); "
            "if [ -n \"$id\" ]; then xdotool windowfocus --sync \"$id\" key " + key + " 2>/dev/null; "
            "answered=1; elif [ -n \"$answered\" ]; then exit 0; fi; sleep 0.2; done; exit 1";
        thread = std::thread([command, this] { result = std::system(command.c_str()); });
    }
    ~BoxWatcher() { Join(); }
    int Join()
    {
        if (thread.joinable())
            thread.join();
        return result;
    }

private:
    std::thread thread;
    int result = -1;
};

std::string UniqueCaption(const char* base)
{
    return std::string(base) + " " + std::to_string(getpid());
}

class GtkBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        platform::SetMessageBoxes(nullptr);
        ASSERT_TRUE(platform::EnsureGtk());
    }
};

// One test, so that no two boxes of these tests are up at once: the keys go
// to whichever window has the focus.
TEST_F(GtkBox, ReturnAnswersOkOrYesAndEscapeAnswersNo)
{
    {
        // The title is matched in UTF-8, so this finds the box only when the
        // Windows-1252 caption was converted.
        const std::string caption = UniqueCaption("Caf\xE9");
        BoxWatcher watcher(platform::Cp1252ToUtf8(caption), "Return");
        platform::ShowMessage(caption, "Process window: 512\xD7" "512.", BoxIcon::Information);
        EXPECT_EQ(watcher.Join(), 0);
    }
    {
        const std::string caption = UniqueCaption("Question Yes");
        BoxWatcher watcher(caption, "Return");
        EXPECT_TRUE(platform::AskQuestion(caption, "Use %s%n windowed mode?", BoxIcon::Exclamation));
        EXPECT_EQ(watcher.Join(), 0);
    }
    {
        const std::string caption = UniqueCaption("Question No");
        BoxWatcher watcher(caption, "Escape");
        EXPECT_FALSE(platform::AskQuestion(caption, "Again?", BoxIcon::Exclamation));
        EXPECT_EQ(watcher.Join(), 0);
    }
}

// Without a display the boxes answer at once (OK, and No for a question),
// still telling standard error what they said.
TEST(NoDisplayBox, ReturnsAtOnce)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A fresh process image: nothing of this one's toolkit state is inherited.
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        alarm(20);
        execl("/proc/self/exe", "tests_platform", "--gtest_filter=NoDisplayChild.DISABLED_AskAndShow",
              "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        _exit(3);
    }
    close(pipeFds[1]);
    std::string output;
    char buffer[512];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the box blocked or crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a question without a display must answer No";
    EXPECT_NE(output.find("VexlorSys Error: Aborting demo: %s%s%n\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Pelko GL: Use Windowed Mode Instead?\n"), std::string::npos) << output;
}

// Run by NoDisplayBox in a child process without a display.
TEST(NoDisplayChild, DISABLED_AskAndShow)
{
    platform::ShowMessage("VexlorSys Error", "Aborting demo: %s%s%n", BoxIcon::Exclamation);
    const bool yes = platform::AskQuestion("Pelko GL", "Use Windowed Mode Instead?", BoxIcon::Exclamation);
    _exit(yes ? 2 : 0);
}

} // namespace
