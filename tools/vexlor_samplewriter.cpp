// Writes the binary data of the bundled sample production:
//   vexlor_samplewriter [sample dir]
// Below <sample dir>/data (the working directory when none is given) it
// (re)writes the splash and picture images, the spinner's eight flip-book
// pictures, the flare, particle and snowflake sprites, the cube model with its
// crate texture, the block font (glyph images and the list of its characters)
// and the music module. The settings file and the script
// are written by hand and left alone.

#include <IL/il.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/ModelWriter.h"
#include "lib/MusicWriter.h"

namespace
{

namespace fs = std::filesystem;

// Music: 17 patterns of 64 rows at 120 ms each, 130.56 s; the script's EndTime
// and timeline are laid out for this length.
constexpr int kMusicPatterns = 17;

// An image with rows top first, as it is drawn here; Save turns it over for
// the lower-left origin the player decodes with.
struct CImage
{
    CImage(int width, int height, int channels)
        : width(width), height(height), channels(channels), pixels(std::size_t(width) * height * channels, 0)
    {
    }

    void Set(int x, int y, std::array<uint8_t, 4> rgba)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint8_t* p = &pixels[(std::size_t(y) * width + x) * channels];
        for (int c = 0; c < channels; ++c)
            p[c] = rgba[c];
    }

    void Fill(int x0, int y0, int w, int h, std::array<uint8_t, 4> rgba)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                Set(x, y, rgba);
    }

    int width;
    int height;
    int channels;
    std::vector<uint8_t> pixels;
};

bool Save(const CImage& image, const fs::path& path, std::string& error)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::vector<uint8_t> bottomFirst(image.pixels.size());
    const std::size_t row = std::size_t(image.width) * image.channels;
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.pixels[std::size_t(y) * row], row, &bottomFirst[std::size_t(image.height - 1 - y) * row]);

    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
    ilEnable(IL_FILE_OVERWRITE);
    const ILenum format = image.channels == 4 ? IL_RGBA : IL_RGB;
    bool ok = ilTexImage(image.width, image.height, 1, ILubyte(image.channels), format, IL_UNSIGNED_BYTE,
                         bottomFirst.data()) == IL_TRUE;
    ok = ok && ilSave(IL_PNG, path.string().c_str()) == IL_TRUE;
    ilDeleteImages(1, &name);
    if (!ok)
        error = "cannot write " + path.string();
    return ok;
}

// 5 x 7 block letters, one string of 35 cells per glyph, top row first.
struct SGlyphShape
{
    char character;
    const char* rows[7];
};

const SGlyphShape kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", "#...#", ".#.#.", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
};

const SGlyphShape* FindGlyph(char c)
{
    for (const SGlyphShape& g : kGlyphs)
        if (g.character == c)
            return &g;
    return nullptr;
}

// Draws text in block letters with cells of `cell` pixels, top-left at (x, y).
void DrawText(CImage& image, const std::string& text, int x, int y, int cell, std::array<uint8_t, 4> colour)
{
    for (char c : text)
    {
        if (const SGlyphShape* g = FindGlyph(c))
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g->rows[row][col] == '#')
                        image.Fill(x + col * cell, y + row * cell, cell, cell, colour);
        x += 6 * cell;
    }
}

// Folder and file stem of a glyph image, as the font loader names them.
bool GlyphFile(char c, std::string& folder, std::string& stem)
{
    if (c >= 'A' && c <= 'Z')
    {
        folder = "uppercase";
        stem = std::string(1, char(c - 'A' + 'a'));
        return true;
    }
    if (c >= '0' && c <= '9')
    {
        folder = "numbers";
        stem = std::string(1, c);
        return true;
    }
    folder = "signs";
    switch (c)
    {
    case '(': stem = "("; return true;
    case ')': stem = ")"; return true;
    case ':': stem = "colon"; return true;
    case ',': stem = "comma"; return true;
    case '.': stem = "dot"; return true;
    case '-': stem = "minus"; return true;
    case '/': stem = "slash"; return true;
    case ' ': stem = "space"; return true;
    default: return false;
    }
}

// The font: one 64 x 64 RGBA image per glyph (white letter, transparent
// ground, a slight fall of brightness towards the bottom), and the glyph
// list naming each character with its advance width.
bool WriteFont(const fs::path& folder, std::string& error)
{
    std::string glyphList = "# Block font of the sample: capitals, digits and a few signs.\n"
                       "# Each entry names a character and its advance width in glyph units.\n{\n";
    for (const SGlyphShape& g : kGlyphs)
    {
        std::string sub, stem;
        if (!GlyphFile(g.character, sub, stem))
            continue;
        CImage image(64, 64, 4);
        for (int row = 0; row < 7; ++row)
        {
            const uint8_t shade = uint8_t(255 - row * 12);
            for (int col = 0; col < 5; ++col)
                if (g.rows[row][col] == '#')
                    image.Fill(7 + col * 10, 4 + row * 8, 10, 8, {shade, shade, 255, 255});
        }
        if (!Save(image, folder / sub / (stem + ".png"), error))
            return false;
        const char* width = g.character == ' '                                            ? "0.6"
                            : (g.character == '.' || g.character == ',' || g.character == ':') ? "0.5"
                                                                                               : "0.85";
        glyphList += "  char = \"" + std::string(1, g.character) + "\" width = " + width + "\n";
    }
    glyphList += "}\n";
    std::ofstream out(folder / "glyphs.txt", std::ios::binary);
    out << glyphList;
    if (!out)
    {
        error = "cannot write " + (folder / "glyphs.txt").string();
        return false;
    }
    return true;
}

// Splash: a dark vertical gradient with the title in large block letters.
bool WriteSplash(const fs::path& path, std::string& error)
{
    CImage image(256, 256, 3);
    for (int y = 0; y < 256; ++y)
        image.Fill(0, y, 256, 1, {uint8_t(10 + y / 8), uint8_t(8 + y / 16), uint8_t(40 + y / 3), 255});
    DrawText(image, "VEXLOR", 20, 70, 6, {250, 220, 120, 255});
    DrawText(image, "SAMPLE", 74, 132, 3, {200, 200, 255, 255});
    return Save(image, path, error);
}

// The picture: a round badge of flat-coloured rings and sectors on a
// transparent ground, bright at the centre (something for the glow to catch).
bool WritePicture(const fs::path& path, std::string& error)
{
    const std::array<std::array<uint8_t, 4>, 6> palette = {{{255, 90, 60, 255},
                                                            {255, 200, 40, 255},
                                                            {80, 220, 120, 255},
                                                            {60, 160, 255, 255},
                                                            {170, 90, 255, 255},
                                                            {255, 255, 255, 255}}};
    CImage image(256, 256, 4);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const double dx = x - 127.5, dy = y - 127.5;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r > 120)
                continue;
            if (r < 24)
            {
                image.Set(x, y, palette[5]);
                continue;
            }
            const int ring = int(r / 24);
            const int sector = int((std::atan2(dy, dx) + M_PI) / (M_PI / 6));
            image.Set(x, y, palette[(ring + sector) % 5]);
        }
    return Save(image, path, error);
}

// A flip-book for the bitmap sequence: eight pictures of a ring of eight
// dots on a transparent ground, the bright head one dot further round in
// each, the dots behind it fading.
bool WriteSpinner(const fs::path& folder, std::string& error)
{
    constexpr int kDots = 8;
    for (int frame = 0; frame < kDots; ++frame)
    {
        CImage image(128, 128, 4);
        for (int dot = 0; dot < kDots; ++dot)
        {
            const int age = (frame - dot + kDots) % kDots;
            const double angle = M_PI / 2 - dot * (2 * M_PI / kDots); // clockwise from the top
            const double cx = 63.5 + 42 * std::cos(angle), cy = 63.5 - 42 * std::sin(angle);
            const double radius = 12 - age;
            const double opacity = 255 - age * 28;
            const std::array<uint8_t, 4> colour = age == 0 ? std::array<uint8_t, 4>{255, 235, 150, 255}
                                                           : std::array<uint8_t, 4>{255, uint8_t(180 - age * 12),
                                                                                    uint8_t(60 + age * 20), 0};
            // The rim fades over a pixel, so the dots stay round when stretched.
            for (int y = int(cy - radius) - 2; y <= int(cy + radius) + 2; ++y)
                for (int x = int(cx - radius) - 2; x <= int(cx + radius) + 2; ++x)
                {
                    const double cover = std::clamp(radius + 0.5 - std::hypot(x - cx, y - cy), 0.0, 1.0);
                    if (cover > 0)
                        image.Set(x, y, {colour[0], colour[1], colour[2], uint8_t(std::lround(opacity * cover))});
                }
        }
        if (!Save(image, folder / (std::to_string(frame + 1) + ".png"), error))
            return false;
    }
    return true;
}

// The flare: a warm glow with a faint ring, on a ground that is transparent
// well inside the border, so a stretched flare shows no edge.
bool WriteFlare(const fs::path& path, std::string& error)
{
    CImage image(128, 128, 4);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const double r = std::hypot(x - 63.5, y - 63.5);
            const double core = std::exp(-(r / 16) * (r / 16));
            const double halo = 0.25 * std::exp(-(r / 40) * (r / 40));
            const double ring = 0.3 * std::exp(-((r - 46) / 4) * ((r - 46) / 4));
            const double fade = std::clamp((62 - r) / 6, 0.0, 1.0);
            const double a = std::min(1.0, core + halo + ring) * fade;
            image.Set(x, y, {255, uint8_t(230 + 25 * core), uint8_t(190 + 65 * core), uint8_t(std::lround(a * 255))});
        }
    return Save(image, path, error);
}

// A particle: a soft white dot whose alpha falls to nothing at its rim.
bool WriteSpark(const fs::path& path, std::string& error)
{
    CImage image(64, 64, 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const double t = std::clamp(1 - std::hypot(x - 31.5, y - 31.5) / 30, 0.0, 1.0);
            image.Set(x, y, {255, 255, 255, uint8_t(std::lround(t * t * 255))});
        }
    return Save(image, path, error);
}

// Snowflake: six soft white arms and a bright core on a transparent ground,
// alpha falling off towards the tips.
bool WriteFlake(const fs::path& path, std::string& error)
{
    CImage image(64, 64, 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const double dx = x - 31.5, dy = y - 31.5;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r > 30)
                continue;
            // Distance to the nearest of the six arms.
            const double angle = std::atan2(dy, dx);
            const double arm = std::round(angle / (M_PI / 3)) * (M_PI / 3);
            const double off = std::fabs(r * std::sin(angle - arm));
            const double armAlpha = std::max(0.0, 1.0 - off / 2.5) * (1.0 - r / 30);
            const double coreAlpha = std::max(0.0, 1.0 - r / 9);
            const double a = std::min(1.0, armAlpha + coreAlpha);
            if (a <= 0)
                continue;
            image.Set(x, y, {235, 245, 255, uint8_t(std::lround(a * 255))});
        }
    return Save(image, path, error);
}

// Crate texture for the cube: planks in two browns inside a dark frame.
bool WriteCrate(const fs::path& path, std::string& error)
{
    CImage image(128, 128, 3);
    for (int y = 0; y < 128; ++y)
        image.Fill(0, y, 128, 1, (y / 16) % 2 ? std::array<uint8_t, 4>{170, 110, 50, 255} : std::array<uint8_t, 4>{150, 95, 40, 255});
    image.Fill(0, 0, 128, 12, {90, 55, 25, 255});
    image.Fill(0, 116, 128, 12, {90, 55, 25, 255});
    image.Fill(0, 0, 12, 128, {90, 55, 25, 255});
    image.Fill(116, 0, 12, 128, {90, 55, 25, 255});
    for (int i = 0; i < 104; ++i)
        image.Fill(12 + i, 12 + i, 6, 6, {90, 55, 25, 255});
    return Save(image, path, error);
}

bool WriteModel(const fs::path& path, std::string& error)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    CCubeModelOptions options;
    options.halfSize = 2.5f;
    options.materialName = "crateMat";
    options.textureName = "crate.png";
    options.rotationKeys = 1200; // 48 s at 25 keys a second, longer than any scene that shows it
    options.degreesPerKey = 2;
    options.cameraName = "Camera01";
    options.cameraDistance = 12;
    options.cameraFov = 60;
    CModelWriter writer = MakeCubeModel(options);
    // The player lights a mesh with the normals of its first frame, so a
    // turning side keeps the light it had there: one light on each side
    // keeps all four evenly lit, and some self-illumination softens them.
    writer.materials[0].diffuse = {0.9f, 0.9f, 0.9f, 1};
    writer.materials[0].selfIllumination = 0.25f;
    std::erase_if(writer.root.children, [](const CWriterNode& node) { return node.type == CWriterNode::kLight; });
    writer.root.children.push_back(MakeLight("LightFront", 0, 4, 10));
    writer.root.children.push_back(MakeLight("LightBack", 0, 4, -10));
    writer.root.children.push_back(MakeLight("LightLeft", -10, 4, 0));
    writer.root.children.push_back(MakeLight("LightRight", 10, 4, 0));
    return writer.WriteFile(path.string(), &error);
}

bool WriteMusic(const fs::path& path, std::string& error)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    SModuleOptions options;
    options.patterns = kMusicPatterns;
    options.rowsPerNote = 4;
    options.volume = 40;
    if (!WriteBytes(path.string(), MakeModule(options)))
    {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2)
    {
        std::fprintf(stderr, "usage: vexlor_samplewriter [sample dir]\n");
        return 2;
    }
    const fs::path data = fs::path(argc == 2 ? argv[1] : ".") / "data";
    ilInit();
    std::string error;
    const bool ok = WriteSplash(data / "images" / "splash.png", error) &&
                    WritePicture(data / "images" / "badge.png", error) &&
                    WriteSpinner(data / "images" / "spinner", error) &&
                    WriteFlare(data / "images" / "flare.png", error) &&
                    WriteSpark(data / "images" / "spark.png", error) &&
                    WriteFlake(data / "images" / "flake.png", error) &&
                    WriteCrate(data / "models" / "crate.png", error) &&
                    WriteModel(data / "models" / "cube.vxm", error) &&
                    WriteFont(data / "fonts" / "block", error) &&
                    WriteMusic(data / "music" / "tune.mod", error);
    ilShutDown();
    if (!ok)
    {
        std::fprintf(stderr, "vexlor_samplewriter: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
