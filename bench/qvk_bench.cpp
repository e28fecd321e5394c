// Archive reads against the same bytes as loose files, and name look-ups
// whose cost must not grow with the number of entries.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/filesystem/base_folder.h"
#include "base/filesystem/file_ops.h"
#include "data/qvk/qvk_file.h"
#include "platform/fs/native_path.h"
#include "tools/qvkpack/qvk_writer.h"

namespace {

// Entry sizes cycle from 4 KiB to 124 KiB: 4096 entries, 256 MiB in all.
constexpr int kEntries = 4096;
// Sizes step by 4096 bytes and wrap after 31 entries: i = 0 gives 4096, i = 30 gives 126976, and i
// = 31 is back at 4096.
int EntrySize(int i) { return (1 + i % 31) * 4096; }
// For i = 17 this gives Data\Set1\Entry17.bin. The full number keeps names unique; both the
// archive writer and the look-ups must build names here so that they match.
std::string EntryName(int i) { return "Data\\Set" + std::to_string(i % 16) + "\\Entry" + std::to_string(i) + ".bin"; }

// The generated game folder, removed when the program ends.
class GeneratedGame {
public:
    // An early return or a failed write leaves ready_ false, which the benchmarks test before they
    // open anything.
    GeneratedGame()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvkbench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
        if (!mkdtemp(pattern.data()))
            return;
        folder_ = pattern;
        filesystem::SetBaseFolder(platform::fs::FromNativePath(folder_));

        qvkpack::CArchiveWriter big;
        std::vector<char> bytes;
        for (int i = 0; i < kEntries; ++i) {
            bytes.assign(static_cast<std::size_t>(EntrySize(i)), static_cast<char>(i));
            const std::string host = folder_ + "/loose/" + HostName(i);
            std::filesystem::create_directories(std::filesystem::path(host).parent_path());
            // The temporary stream closes at the end of this statement, so the bytes are flushed
            // before the writer is given the path.
            std::ofstream(host, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            big.AddFile(EntryName(i), host);
        }
        std::string error;
        ready_ = big.Write(folder_ + "/Big.qvk", error);
        // Name-only archives for the look-up: the same names, ever more of them.
        for (int count : {1 << 10, 1 << 14, 1 << 17}) {
            qvkpack::CArchiveWriter names;
            for (int i = 0; i < count; ++i)
                names.AddBytes(EntryName(i), {});
            // Write stands before ready_ so that it still runs after an earlier failure, while one
            // failure keeps the result false.
            ready_ = names.Write(folder_ + "/Names" + std::to_string(count) + ".qvk", error) && ready_;
        }
    }
    ~GeneratedGame()
    {
        // folder_ is empty when mkdtemp failed, and then there is nothing to remove.
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }

    bool Ready() const { return ready_; }
    static std::string HostName(int i)
    {
        return "Set" + std::to_string(i % 16) + "/Entry" + std::to_string(i) + ".bin";
    }
    std::string GamePath(int i) const { return platform::fs::FromNativePath(folder_ + "/loose/" + HostName(i)); }

private:
    std::string folder_;
    bool ready_ = false;
};

// The folder is generated on the first call and shared by the benchmarks. That call also sets the
// base folder, so it has to come before an archive is opened by its bare name.
GeneratedGame& Game()
{
    static GeneratedGame game;
    return game;
}

// Lets unique_ptr give the archive up through Release instead of delete, on the early returns too.
struct Released {
    void operator()(qvkfactory::CQVKFile* file) const { file->Release(); }
};

void ReadEveryEntryFromTheArchive(benchmark::State& state)
{
    if (!Game().Ready())
        return state.SkipWithError("could not generate the archive");
    std::unique_ptr<qvkfactory::CQVKFile, Released> archive(new qvkfactory::CQVKFile);
    if (!archive->OpenByName("Big"))
        return state.SkipWithError("could not open the archive");
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kEntries; ++i) {
            IMemory* memory = archive->Load(EntryName(i).c_str());
            bytes += memory->GetSize();
            memory->Release();
        }
    }
    // bytes has already been summed over the iterations, whereas the item count below must be
    // multiplied by them.
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(ReadEveryEntryFromTheArchive)->Unit(benchmark::kMillisecond);

void ReadTheSameBytesAsLooseFiles(benchmark::State& state)
{
    if (!Game().Ready())
        return state.SkipWithError("could not generate the files");
    // Built ahead of the timed loop, so that making the path strings is not measured.
    std::vector<std::string> paths;
    for (int i = 0; i < kEntries; ++i)
        paths.push_back(Game().GamePath(i));
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& path : paths) {
            IMemory* memory = filesystem::LoadFileToMemory(path);
            bytes += memory->GetSize();
            memory->Release();
        }
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(ReadTheSameBytesAsLooseFiles)->Unit(benchmark::kMillisecond);

// The time per look-up stays flat from a thousand to 131,072 entries.
void LookUpAnEntryByName(benchmark::State& state)
{
    if (!Game().Ready())
        return state.SkipWithError("could not generate the archives");
    // Each Arg must equal a count used in GeneratedGame, since it selects the archive by file
    // name.
    const int count = static_cast<int>(state.range(0));
    std::unique_ptr<qvkfactory::CQVKFile, Released> archive(new qvkfactory::CQVKFile);
    if (!archive->OpenByName("Names" + std::to_string(count)))
        return state.SkipWithError("could not open the archive");
    std::vector<std::string> probes;
    for (int i = 0; i < 1024; ++i)
        probes.push_back(EntryName((i * 7919) % count));
    std::size_t next = 0;
    for (auto _ : state) {
        // DoNotOptimize keeps the compiler from dropping a look-up whose result is otherwise
        // unused.
        benchmark::DoNotOptimize(archive->Exist(probes[next].c_str()));
        next = (next + 1) % probes.size();
    }
}
BENCHMARK(LookUpAnEntryByName)->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 17);

} // namespace
