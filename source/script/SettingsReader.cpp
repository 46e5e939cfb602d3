/*
 * Fills the driver's settings from a file of the form settings { key = value ... }. Keys match as
 * whole words regardless of case and may come in any order or repeat, with the last value winning.
 * Keys the file leaves out keep whatever the settings already held. Reading stops at the closing
 * brace, and nothing after it is read.
 */
#include "runtime/Demo.h"
#include "script/ScriptParser.h"

bool CScriptParser::ParseSettings(CStream* stream, CDemo* owner)
{
    file = stream;
    demo = owner;
    tokenizer.SetFile(stream);

    // s refers to the driver's own settings, so each key takes effect at once; a throw partway
    // leaves the keys read so far applied.
    CSettings& s = demo->settings;
    // The file must open with settings and a brace; otherwise it throws before any key.
    tokenizer.Expect("settings");
    tokenizer.Expect("{");
    // Whole-word matching lets prefixes coexist. On "LogFile" the try for "log" matches l, o and
    // g, then fails because F is a word character, so LogFile is matched later.
    for (;;)
    {
        // Unsigned keys read through ReadInt, so StartTime = -1 stores 4294967295. Bool keys
        // accept only lowercase true or false. They run outside ReadBlock, so a wrong value leaves
        // as the tokenizer's empty-message throw, with no line number.
        if (tokenizer.TryWord("Title"))
            tokenizer.ReadStringParam(&s.Title);
        else if (tokenizer.TryWord("MusicFile"))
            tokenizer.ReadStringParam(&s.MusicFile);
        else if (tokenizer.TryWord("StartTime"))
            tokenizer.ReadUIntParam(&s.StartTime);
        else if (tokenizer.TryWord("EndTime"))
            tokenizer.ReadUIntParam(&s.EndTime);
        else if (tokenizer.TryWord("ShowOptionsDialog"))
            tokenizer.ReadBoolParam(&s.ShowOptionsDialog);
        else if (tokenizer.TryWord("log"))
            tokenizer.ReadBoolParam(&s.log);
        else if (tokenizer.TryWord("loop"))
            tokenizer.ReadBoolParam(&s.loop);
        else if (tokenizer.TryWord("InfoText"))
            tokenizer.ReadBoolParam(&s.InfoText);
        else if (tokenizer.TryWord("music"))
            tokenizer.ReadBoolParam(&s.music);
        else if (tokenizer.TryWord("fullscreen"))
            tokenizer.ReadBoolParam(&s.fullscreen);
        else if (tokenizer.TryWord("ScriptFile"))
            tokenizer.ReadStringParam(&s.ScriptFile);
        else if (tokenizer.TryWord("LogFile"))
            tokenizer.ReadStringParam(&s.LogFile);
        else if (tokenizer.TryWord("defaultWindowSizeX"))
            tokenizer.ReadUIntParam(&s.defaultWindowSizeX);
        else if (tokenizer.TryWord("defaultWindowSizeY"))
            tokenizer.ReadUIntParam(&s.defaultWindowSizeY);
        else if (tokenizer.TryWord("colorDepth"))
            tokenizer.ReadUIntParam(&s.colorDepth);
        else if (tokenizer.TryWord("numTextureBuffers"))
            tokenizer.ReadUIntParam(&s.numTextureBuffers);
        else if (tokenizer.TryWord("forcePowerOfTwoTextures"))
            tokenizer.ReadBoolParam(&s.forcePowerOfTwoTextures);
        else if (tokenizer.TryWord("loadingBarTop"))
            tokenizer.ReadFloatParam(&s.loadingBarTop);
        else if (tokenizer.TryWord("loadingBarLeft"))
            tokenizer.ReadFloatParam(&s.loadingBarLeft);
        else if (tokenizer.TryWord("loadingBarBottom"))
            tokenizer.ReadFloatParam(&s.loadingBarBottom);
        else if (tokenizer.TryWord("loadingBarRight"))
            tokenizer.ReadFloatParam(&s.loadingBarRight);
        else if (tokenizer.TryWord("loadingTexture"))
            tokenizer.ReadStringParam(&s.loadingTexture);
        else if (tokenizer.TryWord("loadingBarColorTop"))
            tokenizer.ReadColorParam(&s.loadingBarColorTop);
        else if (tokenizer.TryWord("loadingBarColorBottom"))
            tokenizer.ReadColorParam(&s.loadingBarColorBottom);
        else if (tokenizer.TryWord("loadingBarBckColorTop"))
            tokenizer.ReadColorParam(&s.loadingBarBckColorTop);
        else if (tokenizer.TryWord("loadingBarBckColorBottom"))
            tokenizer.ReadColorParam(&s.loadingBarBckColorBottom);
        else if (tokenizer.TryWord("loadingScreenColor"))
            tokenizer.ReadColorParam(&s.loadingScreenColor);
        else if (tokenizer.TryToken("}"))
            return true;
        else
            ThrowError("No valid token while parsing settings.");
    }
}
