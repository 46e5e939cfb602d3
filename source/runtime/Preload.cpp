#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "runtime/Common.h"
#include "runtime/DataSource.h"
#include "runtime/Demo.h"
#include "runtime/Effect.h"
#include "runtime/Failure.h"
#include "runtime/Log.h"
#include "runtime/Sound.h"
#include "runtime/Stream.h"
#include "resources/Alphabet.h"
#include "resources/BitmapTexture.h"
#include "resources/GeneratedTexture.h"
#include "resources/Model.h"
#include "resources/TextureEntry.h"
#include "runtime/GLWindow.h"
#include "runtime/LoadingScreen.h"
#include "script/ScriptParser.h"

namespace {

struct FreeBuffer
{
    void operator()(void* buffer) const { std::free(buffer); }
};
using FileBuffer = std::unique_ptr<void, FreeBuffer>;

// The text after the last "."; empty without one. Case stays as written.
std::string GetFileExtension(const std::string& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
}

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

// A thrown string says what failed; anything else (out of memory, say) is
// told with the file it happened to.
std::string FileFailure(const char* kind, const std::string& file)
{
    try
    {
        throw;
    }
    catch (const std::string& message)
    {
        return message;
    }
    catch (...)
    {
        return std::string(kind) + " " + Quoted(file) + ": " + CurrentFailureText();
    }
}

// Whole KB of one file, as the per-item lines show it.
int FileKB(int size)
{
    return static_cast<int>(static_cast<uint32_t>(size) >> 10);
}

// Reads the script and hands it to the parser. A script that cannot be read
// fails like a script with an error, naming the file.
void ParseScript(CDemo& demo)
{
    int size = 0;
    FileBuffer buffer(demo.dataSource->ReadFile(&size, demo.settings.ScriptFile));
    if (!buffer)
        throw "Unable to read the script file " + Quoted(demo.settings.ScriptFile);
    CMemoryStream stream;
    stream.SetBuffer(buffer.get(), size);
    demo.scriptParser->Parse(&stream, &demo);
}

// Why a glyph list failed: the alphabet throws the tokenizer's message,
// which names neither the file nor that it could not be read at all.
std::string GlyphListFailure(const CDataSource& source, const std::string& file, const std::string& message)
{
    int size = 0;
    const FileBuffer buffer(source.ReadFile(&size, file));
    if (!buffer)
        return "Unable to read the glyph list " + Quoted(file);
    if (size == 0)
        return "Glyph list " + Quoted(file) + " is empty";
    return "Glyph list " + Quoted(file) + ": " + (message.empty() ? std::string("Unknown cause") : message);
}

// Why the music did not load, from what the step saw of it.
std::string MusicFailure(const std::string& file, bool read, int size, int kind)
{
    if (file.empty())
        return "No music file is given (MusicFile)";
    if (!read)
        return "Unable to read the music file " + Quoted(file);
    if (size <= 0)
        return "Music file " + Quoted(file) + " is empty";
    if (kind == 0)
        return "Music file " + Quoted(file) + ": the extension " + Quoted(GetFileExtension(file)) +
            " is neither a module nor a stream kind";
    return "Music file " + Quoted(file) + " could not be decoded";
}

// A data file's bytes, freed with the stream's end of use.
struct CDataFile
{
    int size = 0; // before buffer: ReadFile sets it while buffer is made
    FileBuffer buffer;
    CMemoryStream stream;

    CDataFile(const CDataSource& source, const std::string& name) : buffer(source.ReadFile(&size, name))
    {
        stream.SetBuffer(buffer.get(), buffer ? size : 0);
    }
};

} // namespace

bool CDemo::Preload()
{
    log->Indent();
    log->WriteLine("Parsing demo script...");
    log->WriteLine(std::string());

    std::string failure;
    bool parsed = false;
    try
    {
        ParseScript(*this);
        parsed = true;
    }
    catch (...)
    {
        // Not only the parser's messages: an allocation failure is still the
        // script step's failure.
        failure = CurrentFailureText();
    }
    if (!parsed)
    {
        log->WriteLine("Catched exception while parsing script:");
        log->WriteLine("   *** %s ***", failure.c_str());
        Abort("Script Parse error: \n" + failure);
        return false;
    }

    log->WriteLine("Loading effects...");
    log->Indent();
    for (const auto& [name, effect] : effects)
    {
        try
        {
            effect->Init();
            log->WriteLine("Effect " + Quoted(name) + " initialized.");
        }
        catch (...)
        {
            // The reason names what the script got wrong (a missing texture,
            // a bad buffer index), so the author sees it in the log.
            const std::string reason = CurrentFailureText();
            log->WriteLine("Catched exception while initializing effect " + Quoted(name) + ".");
            WriteReason(*log, reason);
            log->WriteLine("Demo aborted.");
            Abort("Exception while initializing effect " + Quoted(name));
            return false;
        }
    }
    log->Unindent();
    log->WriteLine("Effects successfully initialized.\n");

    log->WriteLine("Loading alphabets...");
    log->Indent();
    for (const auto& [name, alphabet] : alphabets)
    {
        try
        {
            alphabet->Load(kArchiveName, textures, textureTarget);
            log->WriteLine("Alphabet " + Quoted(name) + " initialized.");
        }
        catch (...)
        {
            const std::string reason = GlyphListFailure(*dataSource, alphabet->specs, CurrentFailureText());
            log->WriteLine("Catched exception while loading alphabet " + Quoted(name) + ".");
            WriteReason(*log, reason);
            Abort("Exception while loading alphabet " + Quoted(name));
            return false;
        }
    }
    log->Unindent();
    log->WriteLine("Alphabets successfully loaded.\n");

    // Glyph textures count, model textures do not; the music is the last item.
    const std::size_t progressTotal = textures.size() + models.size() + 1;
    std::size_t progressIndex = 0;
    // The bar is redrawn at most once a display frame, and always at the end.
    auto progressStep = [&](bool last = false) {
        const float progress = static_cast<float>(progressIndex) / static_cast<float>(progressTotal);
        if (loadingScreen && !loadingScreen->DrawPaced(progress, last))
            return;
        if (window)
            window->SwapBuffers();
    };

    log->WriteLine("Loading models...");
    log->Indent();
    int64_t sizeSum = 0;
    for (const auto& [name, model] : models)
    {
        try
        {
            int size = 0;
            FileBuffer buffer(dataSource->ReadFile(&size, model->file));
            // A model file that cannot be read fails its step like any
            // other data file.
            if (!buffer)
                throw "Unable to read the model file " + Quoted(model->file);
            CMemoryStream stream;
            stream.SetBuffer(buffer.get(), size);
            model->Load(stream, log);
            model->CreateMaterialTextures(modelTextures, false);
            model->Prepare();
            log->WriteLine("+ models :   %-18s %-36s %dKB", name.c_str(), model->file.c_str(), FileKB(size));
            progressStep();
            ++progressIndex;
            sizeSum += size;
        }
        catch (...)
        {
            const std::string reason = FileFailure("Model file", model->file);
            log->WriteLine("Catched exception while loading model " + Quoted(name) + ".");
            WriteReason(*log, reason);
            Abort("Exception while loading model " + Quoted(name));
            return false;
        }
    }
    log->Unindent();
    log->WriteLine("Models successfully loaded. (Total size: %dKB)\n", static_cast<int>(sizeSum / 1024));

    log->WriteLine("Loading model textures...");
    log->Indent();
    sizeSum = 0;
    for (const auto& [name, texture] : modelTextures)
    {
        try
        {
            CDataFile image(*dataSource, texture->file);
            texture->Load(&image.stream, nullptr, log);
            log->WriteLine("+ texture:   %-18s %-36s %dKB", name.c_str(), texture->file.c_str(), FileKB(image.size));
            sizeSum += image.size;
        }
        catch (...)
        {
            const std::string reason = FileFailure("Image", texture->file);
            log->WriteLine("Catched exception while loading model texture " + Quoted(name) + ".");
            WriteReason(*log, reason);
            Abort("Exception while loading model texture " + Quoted(name));
            return false;
        }
    }
    log->Unindent();
    log->WriteLine("Model textures successfully loaded. (Total size: %dKB)\n", static_cast<int>(sizeSum / 1024));

    log->WriteLine("Loading textures...");
    log->Indent();
    sizeSum = 0;
    for (const auto& [key, entry] : textures)
    {
        const std::string name = entry->GetName();
        try
        {
            if (CBitmapTexture* bitmap = entry->bitmap)
            {
                std::unique_ptr<CDataFile> alpha;
                if (!bitmap->alphaMap.empty())
                    alpha = std::make_unique<CDataFile>(*dataSource, bitmap->alphaMap);
                CDataFile image(*dataSource, entry->GetFile());
                bitmap->Load(&image.stream, alpha ? &alpha->stream : nullptr, log);
                log->WriteLine("+ texture:   %-18s %-36s %dKB", name.c_str(), entry->GetFile().c_str(),
                               FileKB(image.size));
                sizeSum += image.size;
            }
            else if (CGeneratedTexture* generated = entry->generated)
            {
                generated->Init();
                log->WriteLine("+ texture:   %-18s", name.c_str());
                if (!generated->generator)
                    log->WriteLine("Generated texture " + Quoted(name) + " names no generator type; it stays black.");
            }
            progressStep();
            ++progressIndex;
        }
        catch (...)
        {
            // A texture that cannot be made says why.
            const std::string reason = entry->bitmap ? FileFailure("Image", entry->GetFile())
                                                     : FileFailure("Generated texture", name);
            log->WriteLine("Catched exception while loading texture " + Quoted(name) + ".");
            WriteReason(*log, reason);
            Abort("Exception while loading texture " + Quoted(name));
            return false;
        }
    }
    log->Unindent();
    log->WriteLine("Textures successfully loaded. (Total size: %dKB)\n", static_cast<int>(sizeSum / 1024));

    log->WriteLine("Loading music...");
    int musicSize = 0;
    try
    {
        std::free(musicBuffer);
        musicBuffer = dataSource->ReadFile(&musicSize, settings.MusicFile);
        if (!sound->Load(musicBuffer, GetFileExtension(settings.MusicFile), musicSize))
        {
            log->WriteLine("Error while loading the tune or setting up the sound.");
            WriteReason(*log, MusicFailure(settings.MusicFile, musicBuffer != nullptr, musicSize, sound->kind));
            Abort("Error while trying to load the tune \nor setting up the sound.");
            return false;
        }
    }
    catch (...)
    {
        const std::string reason = FileFailure("Music file", settings.MusicFile);
        log->WriteLine("Catched exception while loading music file.");
        WriteReason(*log, reason);
        Abort("Exception while loading music file.");
        return false;
    }
    progressStep(true);
    log->WriteLine("Music loaded successfully. (Size: %dKB)", FileKB(musicSize));

    log->Unindent();
    log->WriteLine("End of preloading.\n");
    return true;
}
