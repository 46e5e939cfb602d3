// The data source over a fuzzed data.rar: the archive is found once, then
// the player's usual members are read from it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "runtime/DataSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // The archive exists, so nothing is read from the disk.
    static const std::string archive = vexlor_fuzz::ScratchFile("data.rar");
    vexlor_fuzz::WriteFile(archive, data, size);
    CDataSource source(archive);
    for (const char* name : {"data/settings.txt", "data\\script.txt", "data/tune.mod", "data/missing.txt", "a"})
    {
        int got = -1;
        void* buffer = source.ReadFile(&got, name);
        if (buffer)
        {
            // Every byte it claims is there must be readable.
            volatile uint8_t sum = 0;
            for (int i = 0; i < got; ++i)
                sum = sum + static_cast<uint8_t*>(buffer)[i];
        }
        std::free(buffer);
    }
    return 0;
}
