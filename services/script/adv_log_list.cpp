/*
 * Collects message text, line breaks and values into log entries, and turns the whole log into a
 * flat integer array and back. Whatever is added goes to the last entry, so entries_ must never be
 * empty; Clear, AddEntry and LoadImage each leave at least one entry behind. While logging is
 * disabled the Add methods change nothing, but reading, saving and loading still work. The getters
 * take an index through Entry, which turns one out of range into null.
 */
#include "services/script/adv_log_list.h"

#include "services/script/adv_image.h"

namespace anteater {

namespace {
// MakeImage writes these five numbers and LoadImage hands the same array to ReadHeader, so
// changing one changes what both produce and accept.
constexpr std::int32_t kLogHeader[5] = {'A', 'D', 'L', 0, 0};
} // namespace

// Only a single trailing empty line is left out: {""} gives 0, {"a", ""} gives 1, and {"", ""}
// also gives 1.
int CADVLog::GetTextSize() const
{
    const int size = static_cast<int>(lines.size());
    return !lines.empty() && lines.back().empty() ? size - 1 : size;
}

// Stricter than GetTextSize: {"", ""} has a text size of 1 but holds no text, so AddEntry keeps
// using that entry.
bool CADVLog::HoldsText() const
{
    for (const std::string& line : lines) {
        if (!line.empty())
            return true;
    }
    return false;
}

void CADVLogList::Clear()
{
    entries_.clear();
    entries_.emplace_back();
    enabled_ = true;
}

void CADVLogList::AddText(const char* text, int number)
{
    if (!enabled_)
        return;
    // A changed number closes the entry: non-empty texts numbered 5, 5, 6 in a new log make two
    // entries. With kNoNumber as the current number, text joins the last entry whatever its
    // number.
    if (currentNumber_ != kNoNumber && number != currentNumber_)
        AddEntry();
    currentNumber_ = number;
    entries_.back().lines.back() += text ? text : "";
}

void CADVLogList::AddLine()
{
    if (enabled_)
        entries_.back().lines.emplace_back();
}

void CADVLogList::AddEntry()
{
    if (!enabled_ || !entries_.back().HoldsText())
        return;
    entries_.emplace_back();
    // Dropping the oldest moves every remaining entry down one index, so an index held across this
    // call may name another entry.
    while (entries_.size() > kMaxEntries)
        entries_.pop_front();
}

void CADVLogList::AddValue(int value)
{
    if (enabled_)
        entries_.back().values.push_back(value);
}

int CADVLogList::GetNumofLog() const
{
    const int count = static_cast<int>(entries_.size());
    // A last entry still waiting for text is not counted, so a cleared log answers 0 although it
    // holds one entry.
    return entries_.back().GetTextSize() == 0 ? count - 1 : count;
}

const CADVLog* CADVLogList::Entry(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < entries_.size() ? &entries_[static_cast<std::size_t>(index)]
                                                                           : nullptr;
}

int CADVLogList::GetNumofLine(int entry) const
{
    const CADVLog* log = Entry(entry);
    return log ? log->GetTextSize() : 0;
}

std::string CADVLogList::GetLine(int entry, int line) const
{
    const CADVLog* log = Entry(entry);
    if (!log || line < 0 || static_cast<std::size_t>(line) >= log->lines.size())
        return {};
    return log->lines[static_cast<std::size_t>(line)];
}

int CADVLogList::GetNumofValue(int entry) const
{
    const CADVLog* log = Entry(entry);
    return log ? static_cast<int>(log->values.size()) : 0;
}

int CADVLogList::GetValue(int entry, int index) const
{
    const CADVLog* log = Entry(entry);
    if (!log || index < 0 || static_cast<std::size_t>(index) >= log->values.size())
        return 0;
    return log->values[static_cast<std::size_t>(index)];
}

std::vector<std::int32_t> CADVLogList::MakeImage() const
{
    std::vector<std::int32_t> image(std::begin(kLogHeader), std::end(kLogHeader));
    image.push_back(static_cast<std::int32_t>(entries_.size()));
    for (const CADVLog& log : entries_) {
        image.push_back(static_cast<std::int32_t>(log.lines.size()));
        for (const std::string& line : log.lines)
            AppendText(image, line);
        image.push_back(static_cast<std::int32_t>(log.values.size()));
        image.insert(image.end(), log.values.begin(), log.values.end());
    }
    image.push_back(enabled_ ? 1 : 0);
    image.push_back(currentNumber_);
    return image;
}

bool CADVLogList::LoadImage(const std::int32_t* elements, std::size_t count)
{
    CADVImageReader reader(elements, count);
    if (count == 0 || !reader.ReadHeader(kLogHeader))
        return false;
    // Read whole before anything changes: a short image leaves the log as it was.
    // Like the original loader, the entries follow the fresh empty entry of a cleared log.
    std::deque<CADVLog> entries(1);
    std::int32_t entryCount = 0;
    if (!reader.ReadCount(entryCount))
        return false;
    for (std::int32_t e = 0; e < entryCount; ++e) {
        CADVLog& log = entries.emplace_back();
        std::int32_t lineCount = 0, valueCount = 0;
        // Every saved entry has a line; one without would leave text nowhere to go.
        if (!reader.ReadCount(lineCount) || lineCount == 0)
            return false;
        // A new entry starts with one empty line; left in, it would come before the saved lines.
        log.lines.clear();
        for (std::int32_t l = 0; l < lineCount; ++l) {
            if (!reader.ReadText(log.lines.emplace_back()))
                return false;
        }
        if (!reader.ReadCount(valueCount))
            return false;
        for (std::int32_t v = 0; v < valueCount; ++v) {
            if (!reader.ReadInt(log.values.emplace_back()))
                return false;
        }
    }
    std::int32_t enabled = 0, number = 0;
    if (!reader.ReadInt(enabled) || !reader.ReadInt(number))
        return false;
    entries_ = std::move(entries);
    enabled_ = enabled != 0;
    currentNumber_ = number;
    return true;
}

} // namespace anteater
