#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;

// Running the real program from tests: a scratch working directory, a child
// process under a time limit, and a watcher that answers modal boxes.
namespace vexlor_test
{

// A fresh directory under the system temp dir, removed with everything in it
// when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path(const std::string& relative = "") const;
    // Writes a file below the directory, making the folders on the way.
    void Write(const std::string& relative, const std::string& content) const;
    bool Exists(const std::string& relative) const;
    std::string Read(const std::string& relative) const;

    std::string root;
};

struct RunResult
{
    bool started = false;
    bool timedOut = false;
    bool exited = false;   // ended through exit, not a signal
    int exitStatus = -1;
    int signal = 0;
    std::string errorText; // the program's standard error
};

// One child process. Standard output and error go to files next to the
// working directory, so the working directory holds only what the program
// writes.
class ChildProcess
{
public:
    // args are the program's arguments after its name.
    ChildProcess(const std::string& program, const std::string& workDir, const std::vector<std::string>& extraEnv = {},
                 const std::vector<std::string>& args = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Running();
    // Waits up to the limit; then asks the program to stop (SIGTERM), and
    // kills it two seconds later if it still runs.
    RunResult Wait(std::chrono::milliseconds limit);

    int pid = -1;

private:
    bool Reap(bool block);
    std::string errorPath;
    RunResult result;
};

// Runs the program to its end under the limit.
RunResult RunProgram(const std::string& program, const std::string& workDir, std::chrono::milliseconds limit,
                     const std::vector<std::string>& extraEnv = {});

// How long a test waits for a program to reach a state, and for one to run
// to its end: generous, for a machine loaded many times over, and the
// sanitizers' build slower still.
inline constexpr std::chrono::milliseconds kStateLimit = std::chrono::seconds(60);
inline constexpr std::chrono::milliseconds kRunLimit = std::chrono::seconds(120);

// Polls the condition until it holds; false when the limit passed first.
// Tests wait for states this way, never for a fixed time: a loaded machine
// may take many times longer to get anywhere.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds interval = std::chrono::milliseconds(50));

// The processor time this process has used so far, all its threads
// together. Unlike the wall clock it stands still while a loaded machine
// runs other programs, so a check that work ends soon does not fail there.
std::chrono::nanoseconds ProcessCpuTime();

// The complete lines of a file that may still be written (a log): a last
// line without its line end is left out.
std::vector<std::string> CompleteLines(const std::string& path);
// Waits until the file holds the line at least `count` times.
bool WaitForLine(const std::string& path, const std::string& line, std::chrono::milliseconds limit,
                 std::size_t count = 1);

// Top-level X windows by caption, from `xwininfo -root -tree`, mapped or not.
std::vector<unsigned long> FindWindows(const std::string& caption);
enum class WindowState
{
    Gone,
    Unmapped,
    Viewable
};
WindowState StateOf(unsigned long window);
// Waits until a window with the caption is mapped and viewable (only such a
// window takes the focus or shows a picture); 0 when none came in time.
unsigned long WaitForWindow(const std::string& caption, std::chrono::milliseconds limit);
// Waits until no window with the caption is viewable any more.
bool WaitForNoWindow(const std::string& caption, std::chrono::milliseconds limit);
// Focuses the window and holds the key (an xdotool key name) for a moment.
// A window not viewable yet is waited for up to focusLimit; one that is gone
// fails at once.
bool SendKey(unsigned long window, const std::string& key, std::chrono::milliseconds hold = std::chrono::milliseconds(250),
             std::chrono::milliseconds focusLimit = std::chrono::seconds(10));

// Answers modal boxes by their caption: each box found is focused and given
// the key (Return answers OK or Yes, Escape No). Records what it answered.
class BoxWatcher
{
public:
    BoxWatcher(std::vector<std::string> captions, std::string key = "Return");
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    std::vector<std::string> Answered();

private:
    void Run();
    std::vector<std::string> captions;
    std::string key;
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::vector<std::string> answered;
    std::vector<unsigned long> seen;
    std::thread worker;
};

// A window's picture as the X server shows it (through `xwd`).
struct WindowImage
{
    int width = 0;
    int height = 0;
    // Red, green, blue of a pixel; y counts from the top as X does.
    bool Pixel(int x, int y, int& r, int& g, int& b) const;

    std::vector<unsigned char> data;
    std::size_t offset = 0;
    std::size_t bytesPerLine = 0;
    int bytesPerPixel = 0;
    bool littleEndian = true;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
};
bool CaptureWindow(unsigned long window, WindowImage& image);
// Captures the window until its picture passes the check; the last picture
// taken is left in image. False when none passed in time.
bool WaitForPicture(unsigned long window, const std::function<bool(const WindowImage&)>& check,
                    std::chrono::milliseconds limit, WindowImage& image);

// Runs a helper program with no shell and returns its standard output; the
// exit status goes to status when given.
std::string CaptureOutput(const std::vector<std::string>& args, int* status = nullptr);

// A connection to an X display, closed with the object. An X server resets
// itself whenever its last client leaves and refuses every client that
// connects while it does: holding one connection keeps it from resetting.
// Waits up to the limit for the server to accept.
class DisplayConnection
{
public:
    explicit DisplayConnection(const std::string& display,
                               std::chrono::milliseconds limit = std::chrono::seconds(10));
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;
    bool Connected() const { return connection != nullptr; }

private:
    ::_XDisplay* connection = nullptr;
};

// True when an X display is reachable (DISPLAY set and the server accepts).
// The display is then held until the process ends, so that a program a test
// starts, and the tools that look for its windows, always find it.
bool DisplayAvailable();

} // namespace vexlor_test
