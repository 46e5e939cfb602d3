// Writes the seed corpora of the fuzz targets from the sample production and
// the project's data writers and test archives:
//   vexlor_fuzzseeds CORPUS_DIR SAMPLE_DATA_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/ModelWriter.h"
#include "support/RarWriter.h"

namespace fs = std::filesystem;

namespace
{

// Reads the whole file as raw bytes. A path that cannot be opened gives an empty string, and main
// takes an empty sample as a sign that the sample production is incomplete.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes one seed as CORPUS_DIR/target/name, making the target folder first. The folder is named
// after the fuzz target that will read it. Truncating lets a rerun overwrite old seeds. The result
// is the stream's state after the write, so a failed open or write comes back as false.
bool Seed(const fs::path& corpus, const std::string& target, const std::string& name, const std::string& bytes)
{
    const fs::path folder = corpus / target;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out);
}

// Writes the cube model through the project's writer to a scratch file, then reads it back and
// deletes it, so both models can share one scratch path. If the writer fails, its error text is
// dropped and the result is an empty string, which Seed still writes as an empty seed.
std::string ModelBytes(const CCubeModelOptions& options, const fs::path& scratch)
{
    std::string error;
    if (!MakeCubeModel(options).WriteFile(scratch.string(), &error))
        return std::string();
    const std::string bytes = ReadAll(scratch);
    fs::remove(scratch);
    return bytes;
}

// Little-endian bytes of a few 32-bit values, for the binary-driven targets.
std::string Words(const std::vector<uint32_t>& values)
{
    // Puts the low byte first. For example, 0x41424344 gives the bytes 0x44, 0x43, 0x42, 0x41, and
    // each value adds exactly four bytes.
    std::string bytes;
    for (const uint32_t v : values)
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    return bytes;
}

} // namespace

// Exit codes: 2 for wrong arguments, 1 for a missing sample or any seed that could not be written,
// 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: vexlor_fuzzseeds CORPUS_DIR SAMPLE_DATA_DIR\n";
        return 2;
    }
    const fs::path corpus = argv[1];
    const fs::path sample = argv[2];
    // These three sample files feed several targets below: the script, settings and glyphs corpora
    // and the archive members.
    const std::string script = ReadAll(sample / "script.txt");
    const std::string settings = ReadAll(sample / "settings.txt");
    const std::string glyphs = ReadAll(sample / "fonts" / "block" / "glyphs.txt");
    if (script.empty() || settings.empty() || glyphs.empty())
    {
        std::cerr << "vexlor_fuzzseeds: the sample production is incomplete under " << sample << "\n";
        return 1;
    }
    // Each Seed result is folded in with &=, so one failure does not stop the remaining seeds from
    // being written; the failure is reported once at the end.
    bool ok = true;

    ok &= Seed(corpus, "script", "sample.txt", script);
    // One script that uses every block kind once: a bitmap and a generated texture with a curve, a
    // model, an alphabet and an effect. It ends with the terminating dot.
    ok &= Seed(corpus, "script", "blocks.txt",
               "texture(bitmap) { name = \"t\" file = \"a.png\" blur = 2 pixelize = 3 scaleColors = (1, 0.5, 1) }\n"
               "texture(generated) { name = \"g\" sizeX = 64 sizeY = 32 channels = 4 type = \"Clouds\"\n"
               "  interval = curve(\"Step\") { value = (0, 100) value = (1000, 50) } }\n"
               "model { name = \"m\" file = \"data/cube.vxm\" texturesPath = \"data/\" }\n"
               "alphabet { name = \"f\" path = \"data/font\" extension = \"png\" specs = \"data/glyphs.txt\" }\n"
               "effect(\"System_ClearFramebuffer\") { name = \"c\" begin = 0 end = 100 layer = 1 relativeTiming = true\n"
               "  clearColor = true clearStencil = false clearDepth = true colorValue = (0.2, 0.4, 0.6)\n"
               "  stencilValue = 0 depthValue = 1.0 } .\n");

    ok &= Seed(corpus, "settings", "sample.txt", settings);
    // Out-of-range loading-bar edges, one negative and one at 1e10, reach the rectangle arithmetic
    // that the settings target runs after parsing.
    ok &= Seed(corpus, "settings", "small.txt",
               "settings { defaultWindowSizeX = 300 defaultWindowSizeY = 200 forcePowerOfTwoTextures = true\n"
               "  loadingBarTop = -0.5 loadingBarBottom = 1e10 loadingBarLeft = 0 loadingBarRight = 1 }\n");

    // Found by this target: an edge whose pixel value is past 32 bits.
    ok &= Seed(corpus, "settings", "loading-bar-past-32-bits.txt", "settings{loadingBarBottom=11111111}");

    // One scratch path in the system temp folder, reused for both models because ModelBytes
    // removes it after each read.
    const fs::path scratch = fs::temp_directory_path() / "vexlor-fuzzseeds.vxm";
    CCubeModelOptions plain;
    CCubeModelOptions turning;
    // A second cube with four rotation keys and no texture name, so the seeds cover an animated
    // model as well as a textured one.
    turning.rotationKeys = 4;
    turning.textureName.clear();
    ok &= Seed(corpus, "model", "cube.vxm", ModelBytes(plain, scratch));
    ok &= Seed(corpus, "model", "turning.vxm", ModelBytes(turning, scratch));

    ok &= Seed(corpus, "glyphs", "sample.txt", glyphs);
    // Glyph specs with a one-character name, an empty name and a negative width.
    ok &= Seed(corpus, "glyphs", "signs.txt", "{ char = \"?\" width = 0.5 char = \"\" width = 1 char = \"a\" width = -2 }");

    // One curve seed per interpolation kind. Each holds two keys at the same time 1500 and keys at
    // the lowest and highest 32-bit times, out of order, with a value of -1e38.
    const char* kinds[] = {"Linear", "Step", "CatmullRom", "TCB", "Hermite", "QuadraticBezier", "CubicBezier"};
    for (const char* kind : kinds)
        ok &= Seed(corpus, "curve", kind,
                   std::string("curve(\"") + kind + "\") { value = (0, 0) value = (1500, 0.5) value = (1500, 2)"
                   " value = (-2147483648, 1) value = (2147483647, -1e38) }");
    ok &= Seed(corpus, "curve", "number", "-12.5e3");

    // Ten little-endian words, 40 bytes, for the byte-driven streams target.
    ok &= Seed(corpus, "streams", "words", Words({16, 0x41424344, 0x3F800000, 0, 12, 6, 13, 0xFFFFFFFF, 2, 9}));
    // The length is given as 21 because of the embedded NUL: 12 characters of text, the NUL, then
    // bytes 1 to 8. Without it the string would stop at the NUL.
    ok &= Seed(corpus, "streams", "text", std::string("hello stream\0\x01\x02\x03\x04\x05\x06\x07\x08", 21));

    // The first member's name uses a backslash separator and the second a slash. The script is cut
    // to its first 2000 characters.
    const std::vector<testsupport::RarMember> members = {{"data\\settings.txt", settings},
                                                         {"data/script.txt", script.substr(0, 2000)},
                                                         {"data", "", false, true}};
    ok &= Seed(corpus, "datasource", "stored.rar", testsupport::MakeStoredRar(members));
    // The same members again, marked as a solid archive and written without an end block.
    testsupport::RarOptions solid;
    solid.solidArchive = true;
    solid.endBlock = false;
    ok &= Seed(corpus, "datasource", "solid-noend.rar", testsupport::MakeStoredRar(members, solid));

    // The header walks: archives of our own writer in each of its layouts, and
    // the real archives of the tests, compressed and damaged ones among them.
    std::vector<testsupport::RarMember> walked = members;
    walked.push_back({"data/fonts/block/glyphs.txt", glyphs});
    walked.push_back({"empty.txt", ""});
    walked.push_back({"data/settings.txt", "a second member of the same name"});
    // Each layout of the writer over the longer member list: plain, solid archive, and every
    // member flagged solid.
    ok &= Seed(corpus, "rarwalk", "stored.rar", testsupport::MakeStoredRar(walked));
    ok &= Seed(corpus, "rarwalk", "solid.rar", testsupport::MakeStoredRar(walked, solid));
    std::vector<testsupport::RarMember> solidMembers = walked;
    for (testsupport::RarMember& member : solidMembers)
        member.solid = true;
    ok &= Seed(corpus, "rarwalk", "solid-members.rar", testsupport::MakeStoredRar(solidMembers));
    // An archive with no members at all.
    ok &= Seed(corpus, "rarwalk", "empty.rar", testsupport::MakeStoredRar({}));
    // The middle member holds 1 + 258 * 40 = 10321 bytes of 'e'; its fifth field sets an option of
    // the writer that the first two members leave at its default.
    ok &= Seed(corpus, "rarwalk", "compressed-run.rar",
               testsupport::MakeStoredRar({{"data/settings.txt", settings},
                                           {"data/empty.bin", std::string(1 + 258 * 40, 'e'), false, false, true},
                                           {"data/script.txt", script.substr(0, 500)}}));
    // With the README that says where they come from.
    for (const auto& entry : fs::directory_iterator(fs::path(VEXLOR_TEST_DATA) / "rar"))
        if (entry.path().extension() == ".rar" || entry.path().filename() == "README.md")
            ok &= Seed(corpus, "rarwalk", entry.path().filename().string(), ReadAll(entry.path()));

    // Six seeds whose first word runs from 0 to 5; the six words after it are the same in every
    // seed.
    for (uint32_t type = 0; type <= 5; ++type)
        ok &= Seed(corpus, "generators", "type" + std::to_string(type), Words({type, 63, 31, 4, 2, 1000, 2000}));

    if (!ok)
    {
        std::cerr << "vexlor_fuzzseeds: could not write the seeds below " << corpus << "\n";
        return 1;
    }
    return 0;
}
