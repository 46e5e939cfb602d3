/*
 * Test helpers for starting programs and watching the X display. Each child is started with
 * posix_spawn: CaptureOutput collects a helper tool's standard output through a pipe, while
 * ChildProcess sends a program's output to files beside its working directory and Wait reaps it
 * under a time limit, moving from SIGTERM to SIGKILL. The window helpers run xwininfo, xdotool and
 * xwd and parse their text or XWD output, and every wait goes through WaitUntil polling.
 * BoxWatcher runs its own thread that keeps finding boxes by caption and sending them the key,
 * with its lists guarded by a mutex.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

// The process environment, passed unchanged to helper tools and filtered for ChildProcess.
extern char** environ;

namespace vexlor_test
{
namespace
{

// The pointers point into the strings of args, so args must stay alive and unchanged until the
// spawn call returns; the trailing null ends the array as exec requires.
std::vector<char*> ArgvOf(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

} // namespace

std::string CaptureOutput(const std::vector<std::string>& args, int* status)
{
    // Close-on-exec: a program spawned meanwhile by another thread must not
    // keep the write end open, or the read below never sees the end.
    int fds[2];
    // If the pipe cannot be made, the result is an empty string and status is left untouched.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and its standard error is
    // discarded so that messages never mix into the captured text.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Both original descriptors are closed in the child after the dup2, and the copy on descriptor
    // 1 survives because dup2 does not carry close-on-exec over to it.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv = ArgvOf(args);
    pid_t pid = -1;
    // posix_spawnp searches PATH, which is why tools such as xwininfo are named without a
    // directory.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its own write end before reading; otherwise the pipe stays open and read
    // never returns 0.
    close(fds[1]);
    std::string out;
    if (rc == 0)
    {
        char buffer[4096];
        ssize_t n;
        // The loop ends at end of file, once the child and every copy of the write end have
        // closed, or on a read error.
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        int st = 0;
        // The wait comes only after the pipe is drained, so a child whose output is larger than
        // the pipe holds is never left blocked on a write.
        waitpid(pid, &st, 0);
        // When the spawn fails, status keeps its given value; the callers here preset -1, which
        // the wait macros do not read as a normal exit.
        if (status)
            *status = st;
    }
    close(fds[0]);
    return out;
}


TempDir::TempDir()
{
    // mkdtemp replaces the trailing X's in place, so the pattern is copied into a writable buffer
    // that ends in a terminator.
    std::string pattern = (std::filesystem::temp_directory_path() / "vexlor-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // If mkdtemp fails, root stays empty and the destructor removes nothing.
    if (mkdtemp(name.data()))
        root = name.data();
}

TempDir::~TempDir()
{
    if (!root.empty())
    {
        std::error_code ignored;
        // The error_code overloads keep a failed removal from throwing out of a destructor.
        std::filesystem::remove_all(root, ignored);
        // A child run in the directory leaves its output beside it.
        std::filesystem::remove(root + ".stdout", ignored);
        std::filesystem::remove(root + ".stderr", ignored);
    }
}

std::string TempDir::Path(const std::string& relative) const
{
    // An empty argument gives the root itself; for example, "a/b.txt" gives root + "/a/b.txt".
    return relative.empty() ? root : root + "/" + relative;
}

void TempDir::Write(const std::string& relative, const std::string& content) const
{
    const std::filesystem::path path = Path(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // A failed write is not reported to the caller.
    out << content;
}

bool TempDir::Exists(const std::string& relative) const
{
    return std::filesystem::exists(Path(relative));
}

std::string TempDir::Read(const std::string& relative) const
{
    // A missing file reads as empty text.
    std::ifstream in(Path(relative), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ChildProcess::ChildProcess(const std::string& program, const std::string& workDir,
                           const std::vector<std::string>& extraEnv, const std::vector<std::string>& extraArgs)
{
    // Kept so that Wait can read the program's standard error after it ends.
    errorPath = workDir + ".stderr";
    const std::string outPath = workDir + ".stdout";

    // An extra "NAME=value" replaces the inherited NAME.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
    {
        const std::string entry = *e;
        // The key keeps its '=', so an extra "PATH=..." replaces PATH but not PATHX. An entry
        // without '=' gives an empty key, which every extra matches, so that entry is dropped
        // whenever extraEnv is not empty.
        const std::string key = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& extra : extraEnv)
            replaced = replaced || extra.compare(0, key.size(), key) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    // The extras are appended after the inherited entries, so two extras with the same name both
    // go in.
    for (const std::string& e : extraEnv)
        env.push_back(e);
    std::vector<char*> envp = ArgvOf(env);
    // The strings must outlive the spawn: argv points into them.
    std::vector<std::string> args = {program};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv = ArgvOf(args);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null, so the program can never wait on a terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // These opens run before the chdir action, so relative output paths resolve against the test's
    // own directory; O_TRUNC starts every run fresh.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The program reads its data relative to the working directory.
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    pid_t child = -1;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0)
    {
        // If the spawn fails, pid stays -1, so Running is false and Wait returns at once with
        // started false.
        pid = child;
        result.started = true;
    }
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
    if (pid > 0)
    {
        // A child still running when the object goes is killed outright and reaped, so no zombie
        // is left behind.
        kill(pid, SIGKILL);
        Reap(true);
    }
}

bool ChildProcess::Reap(bool block)
{
    // A child that was already reaped, or never started, counts as done.
    if (pid <= 0)
        return true;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs and -1 on error; both give false.
    const pid_t done = waitpid(pid, &status, block ? 0 : WNOHANG);
    if (done != pid)
        return false;
    // A child ended by a signal leaves exited false and exitStatus at -1.
    if (WIFEXITED(status))
    {
        result.exited = true;
        result.exitStatus = WEXITSTATUS(status);
    }
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    // A pid of -1 marks the child as reaped, so later calls never wait on a process id the system
    // has reused.
    pid = -1;
    return true;
}

bool ChildProcess::Running()
{
    // Reap(false) also fills in the result when the child has just ended.
    return pid > 0 && !Reap(false);
}

RunResult ChildProcess::Wait(std::chrono::milliseconds limit)
{
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + limit;
    while (Running() && clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A pid that is still set here means the limit passed first.
    if (pid > 0)
    {
        // timedOut stays true even when the program then exits cleanly on SIGTERM.
        result.timedOut = true;
        kill(pid, SIGTERM);
        const auto grace = clock::now() + std::chrono::seconds(2);
        while (Running() && clock::now() < grace)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (pid > 0)
        {
            kill(pid, SIGKILL);
            Reap(true);
        }
    }
    // The error file is read only after the child has ended, so its text is complete.
    std::ifstream in(errorPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    result.errorText = text.str();
    return result;
}

RunResult RunProgram(const std::string& program, const std::string& workDir, std::chrono::milliseconds limit,
                     const std::vector<std::string>& extraEnv)
{
    // After Wait, pid is -1, so the destructor kills nothing.
    ChildProcess child(program, workDir, extraEnv);
    return child.Wait(limit);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds interval)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so it runs at least once even with a zero
    // limit; SendKey relies on this for a single try.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(interval);
    }
    return true;
}

std::chrono::nanoseconds ProcessCpuTime()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    // If clock_gettime fails, used stays zero and the result is zero.
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

std::vector<std::string> CompleteLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    std::vector<std::string> lines;
    std::size_t from = 0;
    // For example, "a\nb\nc" gives {"a", "b"}, and "a\n\n" gives {"a", ""}.
    for (std::size_t end; (end = all.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(all.substr(from, end - from));
    return lines;
}

bool WaitForLine(const std::string& path, const std::string& line, std::chrono::milliseconds limit,
                 std::size_t count)
{
    return WaitUntil(
        [&] {
            const std::vector<std::string> lines = CompleteLines(path);
            // Only whole lines equal to the text count, and each repeat adds one.
            return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line)) >= count;
        },
        limit);
}

std::vector<unsigned long> FindWindows(const std::string& caption)
{
    // xwininfo stops half way when a window goes while it walks the tree:
    // only a walk that ended well tells which windows there are.
    std::string tree;
    // Up to 50 tries, 20 ms apart; if every try fails, tree stays empty and no window is found.
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        int status = -1;
        tree = CaptureOutput({"xwininfo", "-root", "-tree"}, &status);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            break;
        tree.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Lines look like:   0x400007 "Caption": ("class" "Class")  300x150+0+0  +490+437
    std::vector<unsigned long> found;
    std::istringstream lines(tree);
    // The closing quote and colon stop "Save" from matching a "Save As" window and from matching
    // the class names, which have no colon after them.
    const std::string quoted = "\"" + caption + "\":";
    std::string line;
    while (std::getline(lines, line))
    {
        const std::size_t at = line.find(quoted);
        if (at == std::string::npos)
            continue;
        const std::size_t id = line.find("0x");
        // The id must be the first "0x" on the line and must come before the caption.
        if (id == std::string::npos || id > at)
            continue;
        // strtoul with base 16 accepts the "0x" prefix.
        found.push_back(std::strtoul(line.c_str() + id, nullptr, 16));
    }
    return found;
}

WindowState StateOf(unsigned long window)
{
    int status = -1;
    const std::string info = CaptureOutput({"xwininfo", "-id", std::to_string(window)}, &status);
    // A failed xwininfo run, or a spawn that never happened (status stays -1), counts as the
    // window being gone.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return WindowState::Gone;
    return info.find("Map State: IsViewable") != std::string::npos ? WindowState::Viewable : WindowState::Unmapped;
}

namespace
{

unsigned long ViewableWindow(const std::string& caption)
{
    // Returns the first viewable window with the caption; 0 means none was found.
    for (unsigned long window : FindWindows(caption))
        if (StateOf(window) == WindowState::Viewable)
            return window;
    return 0;
}

} // namespace

unsigned long WaitForWindow(const std::string& caption, std::chrono::milliseconds limit)
{
    unsigned long window = 0;
    // The assignment inside the lambda keeps the found id after WaitUntil returns.
    WaitUntil([&] { return (window = ViewableWindow(caption)) != 0; }, limit);
    return window;
}

bool WaitForNoWindow(const std::string& caption, std::chrono::milliseconds limit)
{
    return WaitUntil([&] { return ViewableWindow(caption) == 0; }, limit);
}

bool SendKey(unsigned long window, const std::string& key, std::chrono::milliseconds hold,
             std::chrono::milliseconds focusLimit)
{
    // No window manager gives focus on a bare X server, so focus by hand. X
    // refuses the focus to a window that is not viewable yet: try again
    // until it is, unless the window has gone.
    const std::string id = std::to_string(window);
    bool focused = false;
    WaitUntil(
        [&] {
            int status = -1;
            CaptureOutput({"xdotool", "windowfocus", id}, &status);
            focused = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            // Focusing is retried on each poll until it succeeds or the window is gone; a limit
            // that passes first leaves focused false.
            return focused || StateOf(window) == WindowState::Gone;
        },
        focusLimit);
    if (!focused)
        return false;
    // Down, held, up in one run of xdotool: a release that came later than
    // the server's autorepeat delay, as a program started on a loaded machine
    // may, would type the key again.
    // Written by hand: a toolkit in the test may have set a locale with a decimal comma.
    char seconds[32];
    // For example, a hold of 250 ms gives "0.250", and 1500 ms gives "1.500".
    std::snprintf(seconds, sizeof seconds, "%lld.%03lld", static_cast<long long>(hold.count() / 1000),
                  static_cast<long long>(hold.count() % 1000));
    int status = -1;
    CaptureOutput({"xdotool", "keydown", key, "sleep", seconds, "keyup", key}, &status);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The thread starts during construction; worker is declared last in the class, so captions, key,
// stop and the lists already exist when Run begins.
BoxWatcher::BoxWatcher(std::vector<std::string> captions_, std::string key_)
    : captions(std::move(captions_)), key(std::move(key_)), worker([this] { Run(); })
{
}

BoxWatcher::~BoxWatcher()
{
    // The join waits for the current round to finish, which includes its xwininfo and xdotool runs
    // and the 100 ms sleep.
    stop = true;
    worker.join();
}

std::vector<std::string> BoxWatcher::Answered()
{
    // Returns a copy taken under the lock, since the worker thread may be adding to the list.
    std::lock_guard<std::mutex> guard(lock);
    return answered;
}

void BoxWatcher::Run()
{
    while (!stop)
    {
        for (const std::string& caption : captions)
        {
            for (unsigned long window : FindWindows(caption))
            {
                {
                    std::lock_guard<std::mutex> guard(lock);
                    bool known = false;
                    // Each window is recorded only once, but the key is sent again on every round
                    // until the window is gone.
                    for (unsigned long s : seen)
                        known = known || s == window;
                    if (!known)
                    {
                        seen.push_back(window);
                        answered.push_back(caption);
                    }
                }
                // A box may need a moment before it takes keys; answer until
                // it goes. One not viewable yet is tried again on the next round.
                SendKey(window, key, std::chrono::milliseconds(80), std::chrono::milliseconds(0));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

namespace
{

uint32_t BigEndian32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The mask and value are shifted right until the mask's lowest bit is set; for example, value
// 0xAB1234 with mask 0xFF0000 gives 0xAB.
int Channel(uint32_t value, uint32_t mask)
{
    if (mask == 0)
        return 0;
    while ((mask & 1u) == 0)
    {
        mask >>= 1;
        value >>= 1;
    }
    return static_cast<int>(value & mask);
}

} // namespace

bool WindowImage::Pixel(int x, int y, int& r, int& g, int& b) const
{
    // Only pixels of 3 or 4 bytes are decoded.
    if (x < 0 || y < 0 || x >= width || y >= height || bytesPerPixel < 3 || bytesPerPixel > 4)
        return false;
    const std::size_t at = offset + static_cast<std::size_t>(y) * bytesPerLine + static_cast<std::size_t>(x) * bytesPerPixel;
    if (at + bytesPerPixel > data.size())
        return false;
    uint32_t value = 0;
    for (int i = 0; i < bytesPerPixel; ++i)
    {
        // For example, the bytes 0x34 0x12 0xAB in little-endian order give 0xAB1234.
        const int shift = littleEndian ? 8 * i : 8 * (bytesPerPixel - 1 - i);
        value |= uint32_t(data[at + i]) << shift;
    }
    r = Channel(value, redMask);
    g = Channel(value, greenMask);
    b = Channel(value, blueMask);
    return true;
}

bool CaptureWindow(unsigned long window, WindowImage& image)
{
    // XWD: a header of 25 big-endian words, the window name, the colour map
    // (12 bytes an entry), then the rows.
    const std::string dump = CaptureOutput({"xwd", "-silent", "-id", std::to_string(window)});
    // A dump shorter than 100 bytes cannot hold the 25-word header.
    if (dump.size() < 100)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(dump.data());
    auto word = [&](int i) { return BigEndian32(p + 4 * i); };
    const uint32_t headerSize = word(0), colours = word(19);
    image.width = static_cast<int>(word(4));
    image.height = static_cast<int>(word(5));
    // A byte-order word of 0 means the least significant byte comes first.
    image.littleEndian = word(7) == 0;
    image.bytesPerPixel = static_cast<int>(word(11) / 8);
    image.bytesPerLine = word(12);
    image.redMask = word(14);
    image.greenMask = word(15);
    image.blueMask = word(16);
    // The pixel rows start after the header, which includes the window name, and after the colour
    // map.
    image.offset = static_cast<std::size_t>(headerSize) + static_cast<std::size_t>(colours) * 12;
    image.data.assign(p, p + dump.size());
    // The capture succeeds only if every row lies inside the dump.
    return image.offset + image.bytesPerLine * static_cast<std::size_t>(image.height) <= image.data.size();
}

bool WaitForPicture(unsigned long window, const std::function<bool(const WindowImage&)>& check,
                    std::chrono::milliseconds limit, WindowImage& image)
{
    return WaitUntil(
        [&] {
            // Each capture fills a fresh image, so a failed capture never overwrites the last
            // picture taken.
            WindowImage taken;
            if (!CaptureWindow(window, taken))
                return false;
            image = std::move(taken);
            return check(image);
        },
        limit, std::chrono::milliseconds(100));
}

DisplayConnection::DisplayConnection(const std::string& display, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    // A server in the middle of a reset refuses for a moment: try again.
    while (!(connection = XOpenDisplay(display.c_str())) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

DisplayConnection::~DisplayConnection()
{
    if (connection)
        XCloseDisplay(connection);
}

bool DisplayAvailable()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    // The static connection is made once, with the DISPLAY value of the first call, and later
    // calls reuse it until the process ends.
    static const DisplayConnection held(display);
    return held.Connected();
}

} // namespace vexlor_test
