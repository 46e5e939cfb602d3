// The byte streams: a program of reads, seeks and writes taken from the
// input, run over a memory stream and a file stream holding the same bytes,
// and writes into a fixed memory buffer and a file.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "math/Matrix4.h"
#include "math/Quaternion.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"

namespace
{

void Step(CStream& stream, FuzzedDataProvider& input)
{
    // Picks one of 25 operations from the next input value. 24 falls to the default case, a
    // WriteInt. Each call takes at least one byte from the input, so the loop that calls Step
    // always ends.
    switch (input.ConsumeIntegralInRange<int>(0, 24))
    {
    // The buffer is as large as the largest length drawn, 8192. Lengths down to -8 also reach
    // ReadBytes.
    case 0: { std::vector<uint8_t> b(8192); stream.ReadBytes(b.data(), input.ConsumeIntegralInRange<int32_t>(-8, 8192)); break; }
    case 1: { CQuaternion v; stream.ReadQuaternion(v); break; }
    case 2: { CMatrix4 v; stream.ReadMatrix(v); break; }
    case 3: { CVector2 v; stream.ReadVector2(v); break; }
    case 4: { CVector3 v; stream.ReadVector3(v); break; }
    case 5: { CVector4 v; stream.ReadVector4(v); break; }
    case 6: { std::string v; stream.ReadString(v); break; }
    case 7: { bool v; stream.ReadBool(v); break; }
    case 8: { char v; stream.ReadChar(v); break; }
    case 9: { double v; stream.ReadDouble(v); break; }
    case 10: { float v; stream.ReadFloat(v); break; }
    case 11: { uint32_t v; stream.ReadUInt(v); break; }
    case 12: { int32_t v; stream.ReadInt(v); break; }
    // Any 32-bit offset, negative ones and ones past the end included.
    case 13: stream.Seek(input.ConsumeIntegral<int32_t>()); break;
    case 14: stream.Tell(); stream.GetSize(); break;
    case 15: stream.WriteText(input.ConsumeRandomLengthString(64).c_str()); break;
    // The count passed is the exact length of the drawn string, at most 256.
    case 16: { const std::string b = input.ConsumeRandomLengthString(256); stream.WriteBytes(b.data(), int32_t(b.size())); break; }
    case 17: stream.WriteString(input.ConsumeRandomLengthString(64)); break;
    case 18: stream.WriteQuaternion(CQuaternion()); stream.WriteMatrix(CMatrix4()); break;
    case 19: stream.WriteVector4(CVector4()); stream.WriteVector3(CVector3()); stream.WriteVector2(CVector2()); break;
    case 20: stream.WriteBool(input.ConsumeBool()); stream.WriteUChar(input.ConsumeIntegral<unsigned char>()); break;
    case 21: stream.WriteChar(input.ConsumeIntegral<char>()); stream.WriteDouble(input.ConsumeFloatingPoint<double>()); break;
    case 22: stream.WriteFloat(input.ConsumeFloatingPoint<float>()); break;
    case 23: stream.WriteUInt(input.ConsumeIntegral<uint32_t>()); break;
    default: stream.WriteInt(input.ConsumeIntegral<int32_t>()); break;
    }
}

} // namespace

// Splits the input into three parts: stream content of up to 4096 bytes, an output buffer size
// from 0 to 512, and the rest as the step program.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // Made once per process, so every run reuses the same two scratch paths.
    static const std::string source = vexlor_fuzz::ScratchFile("stream.bin");
    static const std::string target = vexlor_fuzz::ScratchFile("written.bin");
    FuzzedDataProvider input(data, size);
    std::string content = input.ConsumeRandomLengthString(4096);
    std::vector<uint8_t> outBuffer(input.ConsumeIntegralInRange<std::size_t>(0, 512));
    const std::vector<uint8_t> program = input.ConsumeRemainingBytes<uint8_t>();

    // The file stream reads the same bytes that the memory stream is given, so the same program
    // runs over equal content.
    vexlor_fuzz::WriteFile(source, reinterpret_cast<const uint8_t*>(content.data()), content.size());
    CMemoryStream memory;
    memory.SetBuffer(content.data(), static_cast<int32_t>(content.size()));
    CMemoryStream output;
    output.SetBuffer(outBuffer.data(), static_cast<int32_t>(outBuffer.size()));
    CFileStream file;
    CFileStream written;
    // A run whose files cannot be opened ends without running the program.
    if (!file.Open(source, 1) || !written.Open(target, 3))
        return 0;
    for (CStream* stream : {static_cast<CStream*>(&memory), static_cast<CStream*>(&file),
                            static_cast<CStream*>(&output), static_cast<CStream*>(&written)})
    {
        // A fresh provider over the same program for each stream, so all four streams get the
        // identical sequence of operations.
        FuzzedDataProvider steps(program.data(), program.size());
        while (steps.remaining_bytes() > 0)
            Step(*stream, steps);
    }
    return 0;
}
