/*
 * Turns a demo script into textures, models, alphabets and effects held in the driver's maps.
 * Parse loops over the top-level keywords and hands each block to a reader. The reader builds the
 * object, lets it read its own parameters through the shared tokenizer, then files it under its
 * name. Errors go through ThrowError, which prefixes the line of the stream's position.
 * CurrentLineOf, TokenAt and AssignmentAt rebuild context for messages by rereading the stream
 * around the failure and seeking back.
 */
#include "script/ScriptParser.h"

#include <memory>

#include "runtime/Demo.h"
#include "runtime/Effect.h"
#include "runtime/Stream.h"
#include "resources/Alphabet.h"
#include "resources/Model.h"
#include "resources/TextureEntry.h"
#include "script/EffectFactory.h"

int CurrentLineOf(CStream* stream)
{
    if (stream == nullptr)
        return 1;
    const int32_t position = stream->Tell();
    int line = 1;
    if (stream->Seek(0))
    {
        char c = 0;
        for (uint32_t read = 0; read < static_cast<uint32_t>(position) && stream->ReadChar(c) == 1; ++read)
        {
            if (c == '\n')
                ++line;
        }
    }
    stream->Seek(position);
    return line;
}

std::string TokenAt(CStream* stream)
{
    // The token at the position, which a failed look-ahead leaves at its start.
    if (stream == nullptr)
        return std::string();
    const int32_t position = stream->Tell();
    std::string token;
    char c = 0;
    // Capped at 64 characters so a long run still gives a short message. A non-word character is
    // returned alone, so at "}" the token is "}".
    while (stream->ReadChar(c) == 1 && token.size() < 64)
    {
        if (!CTokenizer::IsWordChar(c))
        {
            if (token.empty())
                token = c;
            break;
        }
        token += c;
    }
    stream->Seek(position);
    return token;
}

std::string AssignmentAt(CStream* stream)
{
    if (stream == nullptr)
        return std::string();
    // A key, its "=" and a value fit well within this much text before the
    // position; the value runs on a little past it.
    constexpr int32_t kBefore = 256, kAfter = 64;
    const int32_t position = stream->Tell();
    const int32_t from = position > kBefore ? position - kBefore : 0;
    std::string text;
    if (position > 0 && stream->Seek(from))
    {
        char c = 0;
        for (int32_t at = from; at < position + kAfter && stream->ReadChar(c) == 1; ++at)
            text += c;
    }
    stream->Seek(position);
    const std::size_t here = static_cast<std::size_t>(position - from);
    // here is the position's offset in the window: 0 means nothing precedes it, and a short read
    // can leave the window shorter than that offset.
    if (here == 0 || here > text.size())
        return std::string();
    // The search starts at here - 1, so it includes the character just before the position, which
    // after a failed bool read is the rejected letter. Example: in "loop = maybe" the reader stops
    // after "m", the search finds the "=", and the result is "loop = maybe".
    const std::size_t equals = text.rfind('=', here - 1);
    if (equals == std::string::npos)
        return std::string();
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t keyEnd = equals;
    while (keyEnd > 0 && blank(text[keyEnd - 1]))
        --keyEnd;
    std::size_t keyStart = keyEnd;
    while (keyStart > 0 && CTokenizer::IsWordChar(text[keyStart - 1]))
        --keyStart;
    std::size_t valueStart = equals + 1;
    while (valueStart < text.size() && blank(text[valueStart]))
        ++valueStart;
    std::size_t valueEnd = valueStart;
    // The value ends at a blank, a "}" or 32 characters; when the "=" has nothing after it, the
    // word "nothing" is shown instead.
    while (valueEnd < text.size() && valueEnd - valueStart < 32 && !blank(text[valueEnd]) && text[valueEnd] != '}')
        ++valueEnd;
    const std::string value = valueEnd > valueStart ? text.substr(valueStart, valueEnd - valueStart) : "nothing";
    const std::string key = text.substr(keyStart, keyEnd - keyStart);
    return key.empty() ? value : key + " = " + value;
}

CScriptParser::CScriptParser() = default;

CScriptParser::~CScriptParser() = default;

int CScriptParser::CurrentLine() const
{
    return CurrentLineOf(file);
}

void CScriptParser::ThrowError(const std::string& message) const
{
    throw "Line " + std::to_string(CurrentLine()) + ": " + message;
}

bool CScriptParser::Parse(CStream* stream, CDemo* owner)
{
    file = stream;
    demo = owner;
    tokenizer.SetFile(stream);
    // TryWord skips blanks and comments before it looks, so after the last block the failed tries
    // leave the position at the end and IsEof returns true. Any other text throws, so Parse only
    // ever returns true.
    for (;;)
    {
        if (tokenizer.TryWord("texture"))
            ParseTexture();
        else if (tokenizer.TryWord("model"))
            ParseModel();
        else if (tokenizer.TryWord("alphabet"))
            ParseAlphabet();
        else if (tokenizer.TryWord("effect"))
            ParseEffect();
        else if (tokenizer.IsEof())
            return true;
        else
            ThrowError("No valid token found");
    }
}

bool CScriptParser::ParseTexture()
{
    tokenizer.Expect("(");
    int32_t kind = -1;
    if (tokenizer.TryWord("bitmap"))
        kind = CTextureEntry::kBitmap;
    else if (tokenizer.TryWord("generated"))
        kind = CTextureEntry::kGenerated;
    // Another word fails at the ")"; nothing at all between the brackets
    // fails here, before anything else is read.
    tokenizer.Expect(")");
    if (kind < 0)
        ThrowError("Not valid texture kind (bitmap or generated)");
    tokenizer.Expect("{");
    // The entry reads its own parameters through ReadBlock. Ownership passes to the map only when
    // emplace inserts; for a duplicate name the unique_ptr frees the new entry on return.
    auto entry = std::make_unique<CTextureEntry>(kind, demo->textureTarget);
    if (!ReadBlock("texture", [&] { return entry->GetName(); }, [&] { return entry->Parse(&tokenizer); }))
    {
        entry.reset();
        ThrowError("Not valid parameter while parsing texture");
    }
    // The first texture of a name keeps it.
    if (demo->textures.emplace(entry->GetName(), entry.get()).second)
        entry.release();
    return true;
}

bool CScriptParser::ParseModel()
{
    tokenizer.Expect("{");
    std::string name;
    std::string modelFile;
    std::string texturesPath;
    // Keys may come in any order and may repeat, and the last one wins. An absent key stays empty,
    // so a model without a name is filed under the empty string. The first other word ends the
    // loop and must be the closing brace.
    for (;;)
    {
        if (tokenizer.TryWord("name"))
            tokenizer.ReadStringParam(&name);
        else if (tokenizer.TryWord("file"))
            tokenizer.ReadStringParam(&modelFile);
        else if (tokenizer.TryWord("texturesPath"))
            tokenizer.ReadStringParam(&texturesPath);
        else
            break;
    }
    if (!tokenizer.TryToken("}"))
        ThrowError("Error while parsing model");
    // A later model of the same name takes the place of the earlier one.
    auto model = std::make_unique<CModel>(name, modelFile, texturesPath, demo->textureTarget);
    // operator[] makes a null slot for a new name, so the delete does nothing the first time and
    // frees the replaced model otherwise. The model is built before the slot is touched, so a
    // throwing constructor leaves the map unchanged.
    CModel*& slot = demo->models[name];
    delete slot;
    slot = model.release();
    return true;
}

bool CScriptParser::ParseAlphabet()
{
    tokenizer.Expect("{");
    auto alphabet = std::make_unique<CAlphabet>();
    if (!alphabet->Parse(&tokenizer))
    {
        alphabet.reset();
        ThrowError("Not valid parameter while parsing alphabet");
    }
    // The first alphabet of a name keeps it.
    if (demo->alphabets.emplace(alphabet->name, alphabet.get()).second)
        alphabet.release();
    return true;
}

bool CScriptParser::ParseEffect()
{
    tokenizer.Expect("(");
    const std::string className = tokenizer.ReadString();
    tokenizer.Expect(")");
    tokenizer.Expect("{");

    // CreateEffect ignores case and returns null for an unknown class. The unique_ptr frees the
    // effect on every throw below and when the block is dropped.
    std::unique_ptr<CEffect> effect(CreateEffect(className, demo));
    if (!effect)
        ThrowError("Not valid effect class: " + className);
    if (!ReadBlock(className, [&] { return effect->name; }, [&] { return effect->Parse(tokenizer); }))
    {
        // The author learns which block and which word.
        const std::string token = TokenAt(file);
        // Copied before reset, because the message is built after the effect is freed.
        const std::string effectName = effect->name;
        effect.reset();
        ThrowError("Not valid parameter while parsing " + className + " \"" + effectName + "\": " +
                   (token.empty() ? std::string("end of file") : token));
    }
    // A block followed by "." is checked but takes no part in the demo.
    if (tokenizer.TryToken("."))
        return true;
    // A second effect of the same name is not stored and is freed on return.
    const std::string name = effect->name;
    if (demo->effects.emplace(name, effect.get()).second)
        effect.release();
    return true;
}
