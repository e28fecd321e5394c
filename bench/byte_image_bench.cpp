// Reading settings and save images: the analyser walks every component's files.
#include <benchmark/benchmark.h>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "base/common/path.h"

namespace {

// Each record is an int and then a string, the order in which ReadRecords has to read them back.
fileimage::CFileImageMaker MakeImage(int records)
{
    fileimage::CFileImageMaker maker;
    for (int i = 0; i < records; ++i) {
        maker.WriteInt(i);
        maker.WriteString("record name");
    }
    return maker;
}

void ReadRecords(benchmark::State& state)
{
    const int records = int(state.range(0));
    const auto maker = MakeImage(records);
    const auto& bytes = maker.GetBuffer();
    for (auto _ : state) {
        // A new reader per iteration, so that each pass starts at the first record; building the
        // image stays outside the timing.
        fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
        std::int32_t value = 0;
        std::string text;
        for (int i = 0; i < records; ++i) {
            reader.ReadInt(value);
            reader.ReadString(text);
        }
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}
BENCHMARK(ReadRecords)->Arg(1000)->Arg(100000);

void SplitShiftJISPaths(benchmark::State& state)
{
    // The bytes 95 5C are one Shift-JIS character whose second byte equals the backslash, so a
    // bytewise search would take it for a separator. The upper-case extension gives the lowering
    // something to change.
    const std::string path = "Data\\CG\\\x95\x5C\\character\\face_01.QNT";
    for (auto _ : state) {
        benchmark::DoNotOptimize(common::GetFileNamePart(path));
        benchmark::DoNotOptimize(common::GetLowerCaseExtension(path));
    }
}
BENCHMARK(SplitShiftJISPaths);

} // namespace
