/*
 * Counts calls and measures time per script and native function, then formats the result as a text
 * report. Prepare builds the counter tables from the image, Start clears them and begins the span,
 * Enter and Leave record individual calls, and Stop ends the span that MakeReport uses for its
 * percentages. Counters are found by the same indices as in the image.
 */
#include "vm/profiler/call_func_profiler.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/sjis.h"
#include "vm/image/jab_file.h"

namespace kelp3vm {

using platform::text::Sjis;

void CCallFuncCount::Enter()
{
    // The call counts on entry, so one still running shows up in the count but adds no time yet.
    ++callCount_;
    starts_.push_back(CHighResolutionTimer::Now());
}

void CCallFuncCount::Leave()
{
    if (starts_.empty())
        return;
    // The most recent start is matched first, and time is inclusive. In a recursion with the outer
    // call at ticks 0 to 100 and the inner at 20 to 50, the total becomes 130.
    total_ += CHighResolutionTimer::Now().Ticks() - starts_.back().Ticks();
    starts_.pop_back();
}

void CCallFuncCount::Reset()
{
    callCount_ = 0;
    total_ = 0;
    // Pending starts go too, so a Leave for a call entered before the reset is ignored.
    starts_.clear();
}

void CCallFuncProfiler::Prepare(const CJabFile& image)
{
    char buffer[64];
    functions_.clear();
    for (int i = 0; i < image.GetFunctionCount(); ++i) {
        const CFunction* f = image.GetFunction(i);
        if (f) {
            functions_.emplace_back(f->name);
        } else {
            // A missing function still gets an entry, because skipping it would shift the index of
            // every later one.
            std::snprintf(buffer, sizeof buffer, Sjis("関数[%d]"), i);
            functions_.emplace_back(buffer);
        }
    }
    natives_.clear();
    for (int l = 0; l < image.GetHLLLibraryCount(); ++l) {
        const HLLLibrary* library = image.GetHLLLibrary(l);
        // A missing library likewise keeps an empty row, so library numbers stay aligned.
        std::vector<CCallFuncCount>& entries = natives_.emplace_back();
        const int count = library ? static_cast<int>(library->functions.size()) : 0;
        for (int f = 0; f < count; ++f) {
            const HLLFunction* function = image.GetHLLFunction(l, f);
            if (function && !library->name.empty() && !function->name.empty()) {
                entries.emplace_back(library->name + "." + function->name);
            } else {
                std::snprintf(buffer, sizeof buffer, "HLL[%d, %d]", l, f);
                entries.emplace_back(buffer);
            }
        }
    }
}

void CCallFuncProfiler::Start()
{
    for (CCallFuncCount& entry : functions_)
        entry.Reset();
    for (std::vector<CCallFuncCount>& library : natives_)
        for (CCallFuncCount& entry : library)
            entry.Reset();
    // The clock is read last, so clearing the tables is not part of the measured span.
    start_ = CHighResolutionTimer::Now();
}

void CCallFuncProfiler::Stop() { end_ = CHighResolutionTimer::Now(); }

CCallFuncCount* CCallFuncProfiler::Function(int function)
{
    if (function < 0 || static_cast<std::size_t>(function) >= functions_.size())
        return nullptr;
    // The pointer leads into the table and becomes invalid when Prepare rebuilds it.
    return &functions_[static_cast<std::size_t>(function)];
}

CCallFuncCount* CCallFuncProfiler::Native(int library, int function)
{
    if (library < 0 || static_cast<std::size_t>(library) >= natives_.size())
        return nullptr;
    std::vector<CCallFuncCount>& entries = natives_[static_cast<std::size_t>(library)];
    if (function < 0 || static_cast<std::size_t>(function) >= entries.size())
        return nullptr;
    return &entries[static_cast<std::size_t>(function)];
}

std::string CCallFuncProfiler::MakeReport(std::int64_t frequency) const
{
    // Keeps the divisions below from dividing by zero.
    if (frequency <= 0)
        frequency = 1;
    // Multiplying first keeps fractions of a second: 25,000 ticks at 10,000,000 per second give 2
    // ms, where dividing first would give 0.
    const long long totalMs = (end_.Ticks() - start_.Ticks()) * 1000 / frequency;
    std::string report = Sjis("総時間リスト\n");
    char line[1024];
    std::snprintf(line, sizeof line, Sjis("総時間 = %lld ms\n\n"), totalMs);
    report += line;

    struct SRow {
        const CCallFuncCount* entry;
        long long ms;
    };
    std::vector<SRow> rows;
    auto collect = [&](const CCallFuncCount& entry) { rows.push_back({&entry, entry.GetTotal() * 1000 / frequency}); };
    for (const CCallFuncCount& entry : functions_)
        collect(entry);
    for (const std::vector<CCallFuncCount>& library : natives_)
        for (const CCallFuncCount& entry : library)
            collect(entry);
    // Equal times keep table order, with script functions ahead of native ones.
    std::stable_sort(rows.begin(), rows.end(), [](const SRow& a, const SRow& b) { return a.ms > b.ms; });

    const char* format = Sjis("%12lld ms | %3lld%% | %12lld μs/回 | %s\n");
    for (const SRow& row : rows) {
        const std::int32_t calls = row.entry->GetCallCount();
        if (calls == 0)
            continue;
        // A span under 1 ms gives a share of 0 instead of a division by zero. The mean starts from
        // whole milliseconds: 3 ms over 2 calls is 1500 μs, but a total below 1 ms shows 0.
        const long long share = totalMs > 0 ? row.ms * 100 / totalMs : 0;
        const long long mean = calls > 0 ? row.ms * 1000 / calls : 0;
        // The name may be long: the line is built in a string, not cut at the buffer.
        std::snprintf(line, sizeof line, format, row.ms, share, mean, "");
        report += line;
        // The line was formatted with an empty name and ends in a newline, so inserting one
        // character before the end puts the name in its column.
        report.insert(report.size() - 1, row.entry->GetName());
    }
    return report;
}

} // namespace kelp3vm
