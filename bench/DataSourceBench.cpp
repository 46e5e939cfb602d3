// The data source from disk and from a stored data.rar, against read(2) of
// the same files and the library's own extraction of the same members.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <unarr.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "runtime/DataSource.h"
#include "support/RarWriter.h"

namespace fs = std::filesystem;

namespace
{

// Holds one temporary data tree; the static cache in Data owns it. The destructor runs at program
// exit and removes the whole tree, ignoring any errors.
struct DataSet
{
    ~DataSet()
    {
        std::error_code ignored;
        // A set whose root was never assigned has nothing on disk, so removal is skipped for it.
        if (!root.empty())
            fs::remove_all(root, ignored);
    }
    fs::path root;
    std::vector<std::string> names;
};

// Members of a few KB, or one of 50 MB, on disk and in root/data.rar.
const DataSet& Data(int count)
{
    // Keeps one set for each member count, built on first request. Every benchmark given the same
    // argument therefore reads the same files, and none of them pays for the build.
    static std::map<int, DataSet> sets;
    DataSet& set = sets[count];
    // A non-empty name list marks a set as already built.
    if (!set.names.empty())
        return set;
    // The process id and the count in the directory name keep concurrent runs, and the sets for
    // different counts, apart.
    set.root = fs::temp_directory_path() / ("vexlor-bench-data-" + std::to_string(getpid()) + "-" + std::to_string(count));
    fs::create_directories(set.root / "data");
    std::vector<testsupport::RarMember> members;
    // A count of 0 still produces one member.
    for (int i = 0; i < std::max(count, 1); ++i)
    {
        const std::string name = "data/m" + std::to_string(i) + ".bin";
        // A count of 0 gives one member of 50 << 20 = 52,428,800 bytes. Otherwise a member's size
        // is 2048 + (i % 7) * 512: i = 3 gives 3584, and sizes range from 2048 to 5120.
        const std::size_t size = count == 0 ? std::size_t(50) << 20 : 2048 + std::size_t(i % 7) * 512;
        std::string bytes(size, '\0');
        // Each byte is (k * 131 + i) & 0xFF. For example, k = 2 and i = 1 give 263 & 255 = 7, so
        // each member has its own pattern.
        for (std::size_t k = 0; k < size; ++k)
            bytes[k] = static_cast<char>((k * 131 + std::size_t(i)) & 0xFF);
        std::ofstream(set.root / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        members.push_back({name, bytes, false, false});
        set.names.push_back(name);
    }
    // The archive is written only after every member has been written to disk, and it holds the
    // same bytes.
    testsupport::WriteStoredRar((set.root / "data.rar").string(), members);
    return set;
}

// Changes the process-wide working directory for one scope, so relative member names resolve under
// root. The destructor restores the previous directory, including on early return.
struct InRoot
{
    explicit InRoot(const fs::path& root) : previous(fs::current_path()) { fs::current_path(root); }
    ~InRoot() { fs::current_path(previous); }
    fs::path previous;
};

void ReadAll(benchmark::State& state, const char* archive)
{
    const DataSet& set = Data(static_cast<int>(state.range(0)));
    InRoot here(set.root);
    for (auto _ : state)
    {
        // The source is built inside the timed loop, so its opening cost counts in each iteration.
        // The name "absent.rar" matches no file in the data root.
        const CDataSource source(archive);
        for (const std::string& name : set.names)
        {
            int size = 0;
            // The caller frees the returned buffer with std::free. The reported size is not used
            // here.
            void* buffer = source.ReadFile(&size, name);
            benchmark::DoNotOptimize(buffer);
            std::free(buffer);
        }
    }
}

void BM_DataSourceDisk(benchmark::State& state) { ReadAll(state, "absent.rar"); }
void BM_DataSourceArchive(benchmark::State& state) { ReadAll(state, "data.rar"); }

void BM_ReadSyscall(benchmark::State& state)
{
    const DataSet& set = Data(static_cast<int>(state.range(0)));
    InRoot here(set.root);
    for (auto _ : state)
        for (const std::string& name : set.names)
        {
            // The size comes from seeking to the end; the rewind before the single read is needed
            // to read from the start.
            const int fd = open(name.c_str(), O_RDONLY);
            const off_t size = lseek(fd, 0, SEEK_END);
            lseek(fd, 0, SEEK_SET);
            void* buffer = std::malloc(std::size_t(size));
            benchmark::DoNotOptimize(read(fd, buffer, std::size_t(size)));
            close(fd);
            std::free(buffer);
        }
}

// The library walking the archive once, extracting each member in turn.
void BM_UnarrExtract(benchmark::State& state)
{
    const DataSet& set = Data(static_cast<int>(state.range(0)));
    InRoot here(set.root);
    for (auto _ : state)
    {
        // The archive is opened and walked from its first entry in every iteration, so opening and
        // parsing are timed along with extraction.
        ar_stream* stream = ar_open_file("data.rar");
        ar_archive* archive = ar_open_rar_archive(stream);
        // Parsing returns false after the last entry, which ends the walk.
        while (ar_parse_entry(archive))
        {
            const std::size_t size = ar_entry_get_size(archive);
            void* buffer = std::malloc(size);
            benchmark::DoNotOptimize(ar_entry_uncompress(archive, buffer, size));
            std::free(buffer);
        }
        ar_close_archive(archive);
        ar_close(stream);
    }
}

} // namespace

// Argument: the number of members; 0 stands for one member of 50 MB.
#define DATA_ARGS ->Arg(1)->Arg(1000)->Arg(0)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ReadSyscall) DATA_ARGS;
BENCHMARK(BM_UnarrExtract) DATA_ARGS;
BENCHMARK(BM_DataSourceDisk) DATA_ARGS;
BENCHMARK(BM_DataSourceArchive) DATA_ARGS;
