// The settings reader, then what start-up derives from the settings: the
// screen dimensions and the loading screen's rectangles and bar.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "runtime/Demo.h"
#include "runtime/LoadingScreen.h"
#include "runtime/Log.h"
#include "script/ScriptParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CDemo demo;
    CScriptParser parser;
    CMemoryStream stream;
    vexlor_fuzz::OverInput(stream, data, size);
    try
    {
        if (!parser.ParseSettings(&stream, &demo))
            return 0;
    }
    catch (const std::string&)
    {
        return 0;
    }
    CLog log(false, std::string());
    demo.log = &log;
    for (const GLenum target : {GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_RECTANGLE_ARB)})
    {
        demo.textureTarget = target;
        demo.SetScreenDimensions();
        // Without a GL context the draw calls do nothing; the arithmetic runs.
        CLoadingScreen screen(&demo, nullptr);
        for (const float progress : {0.0f, 0.5f, 1.0f})
            screen.Draw(progress);
    }
    demo.log = nullptr;
    return 0;
}
