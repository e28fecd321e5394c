#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dpvariable {

class CVarDocument;

inline constexpr const char* kMainKey = "Software\\Marrowind\\Kelp2IDE\\DPVariable";
inline constexpr const char* kFontKey = "Software\\Marrowind\\Kelp3IDE\\DPVariable";

// Menu and tool-bar commands of the watch's frame.
enum Command {
    kCmdClose = 40003,
    kCmdFontLarge = 40055,
    kCmdFontMedium = 40056,
    kCmdFontSmall = 40057,
    kCmdSearch = 40073,
    kCmdResume = 40074,
    kCmdPause = 40075,
    kCmdTypeNames = 40076,
    kCmdCheckPages = 40210
};

// The status line: memory in whole kilobytes, the current function, the detail path.
std::string MakeStatusText(long long memoryUse, const std::string& function, const std::string& objectText);
// The status line of the document's machine now.
std::string MakeStatusText(CVarDocument& document, const std::string& objectText);

// The page-reference check's message box text: its report, or that nothing was found.
std::string PageCheckMessage(CVarDocument& document);

// The pause and resume buttons: a new window starts with resume disabled.
struct PauseButtons {
    bool resumeEnabled = false;
    bool pauseEnabled = true;
    // Pause (Break) or resume (Go) the document's machine and swap the buttons; other commands do nothing.
    bool OnCommand(CVarDocument& document, int command);
};

// The font size a font command sets (0 for another command), and the radio item a size checks (0: none).
int FontSizeOfCommand(int command);
int RadioOfFontSize(int size);
// "FontSize" under the font key, 16 when missing.
int LoadFontSize();
void SaveFontSize(int size);

// The frame's geometry: the window's top-left, the client size; saved
// through devkit's store (devkit::kWindowGeometry under kMainKey).
struct WindowPlacement {
    std::optional<std::int32_t> x, y; // none: the system places it
    std::int32_t width = 1024;
    std::int32_t height = 768;
};
WindowPlacement LoadPlacement();

// Group check states: one value per group named by the group; a missing value
// (or key) shows the group. Applies them to the document and re-applies its filter.
void LoadGroupFlags(CVarDocument& document);
void SaveGroupFlags(const CVarDocument& document);
// A check box clicked: the flag turns over and the filter is re-applied.
void ToggleGroup(CVarDocument& document, int group);

// The search dialog's history: newest first, at most 16 texts.
class CSearchHistory {
public:
    static constexpr int kSize = 16;
    void Load();
    void Save() const;
    // A found text goes first; the first older entry it begins (letter case ignored) leaves.
    void Add(const std::string& text);
    const std::vector<std::string>& Items() const { return items_; }

private:
    std::vector<std::string> items_;
};

// The next visible global row from `markedRow` (-1 for none) whose name contains
// `text`, searching upward or downward; -1 when none.
int FindGlobalRow(CVarDocument& document, const std::string& text, int markedRow, bool upward);

// The value editor: its starting text for a type and word (none: no editor for the type).
std::optional<std::string> EditStartText(CVarDocument& document, int type, std::int32_t word);
// The word an accepted text gives for an int, bool or float; none when it does not parse.
std::optional<std::int32_t> ParseEditedWord(int type, const std::string& text);

// Where an edited value goes.
struct EditTarget {
    enum Kind { Global, Local, PageWord, StringPage } kind = Global;
    int page = -1;  // PageWord and StringPage
    int index = -1; // the global, the local or the word
};
// Writes an accepted text; false when it does not parse or the write is refused.
bool ApplyEdit(CVarDocument& document, const EditTarget& target, int type, const std::string& text);

} // namespace dpvariable
