#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace anteater {

// One entry of the message log: its lines (a new entry has one empty line,
// lines are never removed) and the values the script attached to it.
class CADVLog {
public:
    std::vector<std::string> lines{std::string()};
    std::vector<std::int32_t> values;

    // The number of lines, less one when the last line is empty.
    int GetTextSize() const;
    bool HoldsText() const;
};

// The message log: oldest entry first, never empty; text goes to the last
// line of the last entry.
class CADVLogList {
public:
    static constexpr int kNoNumber = -99;
    static constexpr int kMaxEntries = 1000;

    CADVLogList() { Clear(); }

    // Every entry removed, one new entry added, logging enabled; the current number stays.
    void Clear();
    void AddText(const char* text, int number);
    void AddLine();
    void AddEntry();
    void AddValue(int value);
    void SetEnabled(bool on) { enabled_ = on; }
    bool IsEnabled() const { return enabled_; }

    int GetNumofLog() const;
    // Out-of-range entries, lines and values answer 0 or the empty text.
    int GetNumofLine(int entry) const;
    std::string GetLine(int entry, int line) const;
    int GetNumofValue(int entry) const;
    int GetValue(int entry, int index) const;
    int GetCurrentNumber() const { return currentNumber_; }
    std::size_t GetEntryCount() const { return entries_.size(); }

    // The log image: 65, 68, 76, 0, 0, the entry count, per entry its lines
    // and values, then enabled and the current number.
    std::vector<std::int32_t> MakeImage() const;
    // Rebuilds the log from an image; an image that is refused or runs short
    // of its counts answers false and leaves the log unchanged.
    bool LoadImage(const std::int32_t* elements, std::size_t count);

private:
    const CADVLog* Entry(int index) const;

    std::deque<CADVLog> entries_;
    bool enabled_ = true;
    int currentNumber_ = kNoNumber;
};

} // namespace anteater
