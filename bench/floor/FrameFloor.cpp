// The floor of a section's frame: per frame, M textured full-window quads and
// N full-frame copies into a texture, then a swap. Prints the median and 95th
// percentile of the frame intervals in ms.
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    // All five arguments are required; otherwise the program prints the usage and exits with 2.
    if (argc < 6)
    {
        std::fprintf(stderr, "usage: %s width height copies quads frames\n", argv[0]);
        return 2;
    }
    // atoi turns text that is not a number into 0.
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    const int copies = std::atoi(argv[3]), quads = std::atoi(argv[4]), frames = std::atoi(argv[5]);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window)
        return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        return 1;
    // A swap interval of 0 stops swaps from waiting for the display, so the intervals measure the
    // work rather than the refresh rate.
    SDL_GL_SetSwapInterval(0);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The orthographic projection is in pixel units, so the quad's vertices land on the window's
    // corners.
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The texture is created without data at the window's size, so each copy fills all of it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    std::vector<double> intervals;
    auto last = std::chrono::steady_clock::now();
    // The first ten frames are drawn but not recorded.
    const int warmup = 10;
    for (int frame = 0; frame < frames + warmup; ++frame)
    {
        SDL_Event event;
        // The event queue is drained every frame to keep the window responsive.
        while (SDL_PollEvent(&event))
        {
        }
        glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Quads and copies are interleaved. For example, with copies = 2 and quads = 5 the loop
        // runs five times, each pass drawing a quad, and the first two passes each also copy the
        // frame.
        for (int i = 0; i < std::max(copies, quads); ++i)
        {
            if (i < quads)
            {
                glColor4f(1.0f, 1.0f, 1.0f, 0.9f);
                glBegin(GL_QUADS);
                glTexCoord2f(0, 0); glVertex2f(0, 0);
                glTexCoord2f(1, 0); glVertex2f(static_cast<float>(width), 0);
                glTexCoord2f(1, 1); glVertex2f(static_cast<float>(width), static_cast<float>(height));
                glTexCoord2f(0, 1); glVertex2f(0, static_cast<float>(height));
                glEnd();
            }
            if (i < copies)
                glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
        }
        SDL_GL_SwapWindow(window);
        const auto now = std::chrono::steady_clock::now();
        // Each interval runs from one swap's return to the next, so it covers everything in
        // between.
        if (frame >= warmup)
            intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    std::sort(intervals.begin(), intervals.end());
    // Picks the rounded index q * (n - 1). With n = 100 and q = 0.95, 94.05 + 0.5 truncates to 94.
    const auto at = [&](double q) { return intervals[static_cast<std::size_t>(q * (intervals.size() - 1) + 0.5)]; };
    std::printf("%.4f %.4f\n", at(0.5), at(0.95));
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
