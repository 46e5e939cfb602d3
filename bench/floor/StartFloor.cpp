// The floor of start-up: a bare SDL window with a GL context and one swap, the
// raw DevIL decode of every image of a production, and the opening of its
// music with the decoder library. Prints the three times in ms.
#include <IL/il.h>
#include <SDL.h>
#include <SDL_opengl.h>
#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<char> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsImage(const std::string& ext)
{
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".tga" || ext == ".bmp";
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf(stderr, "usage: %s data-folder music-file width height\n", argv[0]);
        return 2;
    }
    const std::filesystem::path data = argv[1], music = argv[2];
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);

    // The window time covers SDL start-up, window and context creation, and the first clear and
    // swap.
    auto start = Clock::now();
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    // A context is requested only if the window exists; either failure exits with 1.
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
        return 1;
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    const double windowMs = Since(start);

    std::vector<std::filesystem::path> images;
    // The image list is gathered before the timer restarts, so walking the directory does not
    // count in the image time.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data))
    {
        std::string ext = entry.path().extension().string();
        // Lowercasing the extension lets names such as .PNG count as images.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (entry.is_regular_file() && IsImage(ext))
            images.push_back(entry.path());
    }
    start = Clock::now();
    ilInit();
    for (const auto& path : images)
    {
        const std::vector<char> bytes = ReadAll(path);
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        // Decodes from memory with the format detected by the library. Conversion to 8-bit RGBA
        // happens only after a successful load, and the image is deleted either way.
        if (ilLoadL(IL_TYPE_UNKNOWN, bytes.data(), static_cast<ILuint>(bytes.size())) == IL_TRUE)
            ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE);
        ilDeleteImages(1, &image);
    }
    const double imagesMs = Since(start);

    start = Clock::now();
    const std::vector<char> song = ReadAll(music);
    int error = 0;
    // The music file is read inside the timed section. Opening it as a tracker module comes first,
    // with logging silenced and errors ignored.
    openmpt_module* module = openmpt_module_create_from_memory2(song.data(), song.size(), openmpt_log_func_silent,
                                                                nullptr, openmpt_error_func_ignore, nullptr, &error,
                                                                nullptr, nullptr);
    if (module)
    {
        // The length is what the player asks for first; it plays the song through.
        (void)openmpt_module_get_duration_seconds(module);
        openmpt_module_destroy(module);
    }
    else
    {
        // When the file does not open as a module, it is opened by path with libsndfile and one
        // block of 4096 frames is decoded. The buffer holds frames times channels, with at least
        // one channel, so stereo needs 8192 floats.
        SF_INFO info{};
        if (SNDFILE* sound = sf_open(music.c_str(), SFM_READ, &info))
        {
            std::vector<float> block(4096 * static_cast<std::size_t>(std::max(info.channels, 1)));
            (void)sf_readf_float(sound, block.data(), 4096);
            sf_close(sound);
        }
    }
    const double musicMs = Since(start);

    // Prints the window, image and music times in ms, followed by the number of images decoded.
    std::printf("%.3f %.3f %.3f %zu\n", windowMs, imagesMs, musicMs, images.size());
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
