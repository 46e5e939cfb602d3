#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/Process.h"

using namespace std::chrono_literals;

namespace
{

bool Answers(const std::string& display)
{
    int status = -1;
    vexlor_test::CaptureOutput({"xwininfo", "-display", display, "-root"}, &status);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An X server of our own that resets whenever its last client leaves, as
// every X server does unless told otherwise. Clients that connect during a
// reset are refused, which is what made the player miss its display between
// two window polls.
TEST(TestDisplay, AHeldConnectionKeepsAResettingServerOpenToEveryClient)
{
    vexlor_test::TempDir dir;
    std::unique_ptr<vexlor_test::ChildProcess> server;
    std::unique_ptr<vexlor_test::DisplayConnection> hold;
    std::string display;
    // Another server may own a number already: it then exits at once.
    for (int n = 400 + getpid() % 400, tries = 0; tries < 20 && display.empty(); ++n, ++tries)
    {
        if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
            std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            continue;
        const std::string name = ":" + std::to_string(n);
        server = std::make_unique<vexlor_test::ChildProcess>(
            "/usr/bin/Xvfb", dir.Path(), std::vector<std::string>{},
            std::vector<std::string>{name, "-screen", "0", "64x64x24", "-nolisten", "tcp"});
        hold = std::make_unique<vexlor_test::DisplayConnection>(name, vexlor_test::kStateLimit);
        if (server->Running() && hold->Connected())
            display = name;
        else
            server->Wait(0ms);
    }
    ASSERT_FALSE(display.empty()) << "no private X server could start";

    // Three clients at a time, each connecting and leaving again.
    std::atomic<int> refused{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 3; ++t)
        clients.emplace_back([&] {
            for (int i = 0; i < 60; ++i)
                if (!Answers(display))
                    ++refused;
        });
    for (std::thread& client : clients)
        client.join();
    EXPECT_EQ(refused, 0);
    hold.reset();
    // Xvfb removes its socket and lock file when asked to stop.
    server->Wait(0ms);
}

} // namespace
