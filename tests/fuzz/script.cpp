// The tokenizer through the whole script parser: every block kind, every
// effect class the factory knows, curves and texture keys.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "runtime/Demo.h"
#include "script/ScriptParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CDemo demo;
    demo.processWidth = 640;
    demo.processHeight = 480;
    CScriptParser parser;
    CMemoryStream stream;
    vexlor_fuzz::OverInput(stream, data, size);
    try
    {
        parser.Parse(&stream, &demo);
    }
    catch (const std::string&)
    {
    }
    return 0;
}
