#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/Stream.h"

// Helpers the fuzz targets share.
namespace vexlor_fuzz
{

// A memory stream over the fuzzer's bytes. The stream never writes through
// its buffer unless asked, so the const input is safe to hand over.
inline void OverInput(CMemoryStream& stream, const uint8_t* data, std::size_t size)
{
    stream.SetBuffer(const_cast<uint8_t*>(data), static_cast<int32_t>(size));
}

// A private scratch directory, made once, for the files a target writes; it
// goes when the fuzzer exits. The working directory stays where the fuzzer
// was started, so that relative corpus and artifact paths keep what it finds.
inline const std::string& ScratchDirectory()
{
    // Never destroyed, so the exit handler can still read it.
    static const std::string* path = [] {
        char pattern[] = "/tmp/vexlor-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made)
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchDirectory(), ignored);
        });
        return new std::string(made);
    }();
    return *path;
}

// A file name in the scratch directory.
inline std::string ScratchFile(const std::string& name)
{
    return ScratchDirectory() + "/" + name;
}

inline void WriteFile(const std::string& name, const uint8_t* data, std::size_t size)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace vexlor_fuzz
