// Preloaded into the player: writes the monotonic time of every buffer swap,
// one line in nanoseconds, to the file named by VEXLOR_SWAP_TIMES.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

struct SDL_Window;

namespace
{
int OutputFile()
{
    static const int fd = [] {
        const char* path = std::getenv("VEXLOR_SWAP_TIMES");
        return path ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644) : -1;
    }();
    return fd;
}
} // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window)
{
    using Swap = void (*)(SDL_Window*);
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    real(window);
    const int fd = OutputFile();
    if (fd < 0)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%lld\n",
                                static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    // One write a swap: the lines survive however the player ends.
    if (n > 0)
        (void)!write(fd, line, static_cast<size_t>(n));
}
