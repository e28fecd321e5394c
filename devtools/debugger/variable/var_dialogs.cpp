/*
 * Holds the logic behind the variable watch's commands and dialogs, kept apart from the windows
 * that show it. Settings go to and from the registry under HKEY_CURRENT_USER, with defaults
 * standing in when a key cannot be opened. Searching, group switching and editing work through the
 * CVarDocument passed in, which reads and writes the machine. An edit runs in two steps:
 * EditStartText gives the text to show, then ApplyEdit parses the accepted text and picks the
 * document's write method from the target.
 */
#include "devtools/debugger/variable/var_dialogs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/interfaces/memory.h"
#include "base/interfaces/vm_debug.h"
#include "base/win32only/registry.h"
#include "devtools/debugger/variable/var_document.h"
#include "platform/registry/registry_store.h"
#include "platform/text/sjis.h"

namespace dpvariable {

namespace {

using platform::text::Sjis;

std::string FullKey(const char* key) { return std::string("HKEY_CURRENT_USER\\") + key; }

// Two digits with a leading zero: slot 0 is "Search00" and slot 15 is "Search15". Load and Save
// must both build their names here, or stored texts would not be found again.
std::string SearchValueName(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "Search%02d", i);
    return name;
}

// True when `text` is a prefix of `item`, so the order of the arguments matters. Only bytes below
// 0x80 are folded; bytes from 0x80 up must be equal, which keeps tolower away from values that
// depend on the locale.
bool BeginsWithIgnoringCase(const std::string& item, const std::string& text)
{
    if (item.size() < text.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto a = static_cast<unsigned char>(item[i]);
        const auto b = static_cast<unsigned char>(text[i]);
        if (a != b && !(a < 0x80 && b < 0x80 && std::tolower(a) == std::tolower(b)))
            return false;
    }
    return true;
}

} // namespace

std::string MakeStatusText(long long memoryUse, const std::string& function, const std::string& objectText)
{
    char head[64];
    // Integer division drops the rest: 2047 bytes show as 1 KB.
    std::snprintf(head, sizeof head, "%lld KB", memoryUse / 1024);
    std::string text = std::string(Sjis("ﾒﾓﾘ使用量 ")) + head + Sjis(", ｶﾚﾝﾄ関数 = ") +
        (function.empty() ? std::string("???") : function);
    if (!objectText.empty())
        text += Sjis(", ｵﾌﾞｼﾞｪｸﾄ = ") + objectText;
    return text;
}

std::string MakeStatusText(CVarDocument& document, const std::string& objectText)
{
    const int page = document.GetCurrentLocalPage();
    std::string function;
    if (document.GetPageKind(page) == kLocalPage && document.IsAttached())
        function = document.GetFunctionName(document.GetFunctionOfPage(page));
    return MakeStatusText(document.GetMemoryUse(), function, objectText);
}

std::string PageCheckMessage(CVarDocument& document)
{
    std::string report;
    return document.CheckPageReferences(report) ? std::string(Sjis("エラーは見つかりませんでした")) : report;
}

// Returns true when the command was one of the two, so a caller can pass the others on. The
// buttons follow the command and not the machine's state, and they swap even when Debug() gives
// null.
bool PauseButtons::OnCommand(CVarDocument& document, int command)
{
    IVMDebug* debug = document.Debug();
    if (command == kCmdResume) {
        if (debug)
            debug->Go();
        resumeEnabled = false;
        pauseEnabled = true;
        return true;
    }
    if (command == kCmdPause) {
        if (debug)
            debug->Break();
        resumeEnabled = true;
        pauseEnabled = false;
        return true;
    }
    return false;
}

int FontSizeOfCommand(int command)
{
    switch (command) {
    case kCmdFontLarge: return 20;
    case kCmdFontMedium: return 16;
    case kCmdFontSmall: return 12;
    default: return 0;
    }
}

// The inverse of FontSizeOfCommand for its three sizes; a stored size of, say, 14 checks no radio
// item. A new size must be added to both switches.
int RadioOfFontSize(int size)
{
    switch (size) {
    case 20: return kCmdFontLarge;
    case 16: return kCmdFontMedium;
    case 12: return kCmdFontSmall;
    default: return 0;
    }
}

int LoadFontSize()
{
    win32only::CRegistry key;
    // Preset to the default, so a key that does not open yields 16.
    std::uint32_t size = 16;
    if (key.Open(win32only::HKEY_CURRENT_USER, kFontKey))
        key.ReadDWORD("FontSize", &size);
    return static_cast<int>(size);
}

void SaveFontSize(int size)
{
    platform::registry::WriteDWORD(FullKey(kFontKey), "FontSize", static_cast<std::uint32_t>(size));
}

WindowPlacement LoadPlacement()
{
    WindowPlacement placement;
    win32only::CRegistry key;
    if (!key.Open(win32only::HKEY_CURRENT_USER, kMainKey))
        return placement;
    std::uint32_t value = 0;
    if (key.ReadDWORD("WindowX", &value))
        placement.x = static_cast<std::int32_t>(value);
    if (key.ReadDWORD("WindowY", &value))
        placement.y = static_cast<std::int32_t>(value);
    if (key.ReadDWORD("WindowWidth", &value))
        placement.width = static_cast<std::int32_t>(value);
    if (key.ReadDWORD("WindowHeight", &value))
        placement.height = static_cast<std::int32_t>(value);
    return placement;
}

void LoadGroupFlags(CVarDocument& document)
{
    // A missing key reads as every value missing: the watch still opens.
    win32only::CRegistry key;
    key.Open(win32only::HKEY_CURRENT_USER, kMainKey);
    for (int i = 0; i < document.GetGroupCount(); ++i) {
        // Set to 1 afresh for each group, so that one group's stored 0 cannot carry over to a
        // group with no value.
        std::uint32_t flag = 1;
        if (key.IsOpen())
            key.ReadDWORD(document.GetGroupName(i).c_str(), &flag);
        document.SetGroupShown(i, flag != 0);
        document.SetFilter(nullptr);
    }
}

void SaveGroupFlags(const CVarDocument& document)
{
    const std::string key = FullKey(kMainKey);
    for (int i = 0; i < document.GetGroupCount(); ++i)
        platform::registry::WriteDWORD(key, document.GetGroupName(i), document.IsGroupShown(i) ? 1 : 0);
}

void ToggleGroup(CVarDocument& document, int group)
{
    document.SetGroupShown(group, !document.IsGroupShown(group));
    // A null text keeps the current filter and only rebuilds the visible list, which SetGroupShown
    // leaves as it was.
    document.SetFilter(nullptr);
}

void CSearchHistory::Load()
{
    items_.clear();
    win32only::CRegistry key;
    if (!key.Open(win32only::HKEY_CURRENT_USER, kMainKey))
        return;
    for (int i = 0; i < kSize; ++i) {
        std::string text;
        // Empty slots are skipped, so the loaded list has no gaps even if the stored one does.
        if (key.ReadString(SearchValueName(i).c_str(), text) && !text.empty())
            items_.push_back(text);
    }
}

void CSearchHistory::Save() const
{
    const std::string key = FullKey(kMainKey);
    // All 16 slots are written. With three texts, Search03 to Search15 become empty, which wipes
    // older values; Load then passes over them.
    for (int i = 0; i < kSize; ++i)
        platform::registry::WriteString(key, SearchValueName(i),
                                        i < static_cast<int>(items_.size()) ? items_[static_cast<std::size_t>(i)] : "");
}

void CSearchHistory::Add(const std::string& text)
{
    // With "PlayerHP" and "gold" stored, adding "player" removes "PlayerHP" and gives "player",
    // "gold". At most one entry leaves per call.
    const auto older = std::find_if(items_.begin(), items_.end(),
                                    [&](const std::string& item) { return BeginsWithIgnoringCase(item, text); });
    if (older != items_.end())
        items_.erase(older);
    items_.insert(items_.begin(), text);
    // The new text sits at the front, so the cut drops the oldest entry.
    if (items_.size() > kSize)
        items_.resize(kSize);
}

int FindGlobalRow(CVarDocument& document, const std::string& text, int markedRow, bool upward)
{
    const int rows = document.GetVisibleGlobalCount();
    if (text.empty() || rows == 0)
        return -1;
    const auto hit = [&](int row) {
        const auto found = document.GetGlobalRow(row);
        // A row the document cannot give counts as no match and the search goes on.
        return found && ContainsText(found->name, text);
    };
    if (upward) {
        // With no mark (-1) the upward search starts on the last row. A mark past the end, as
        // after a filter has shortened the list, is pulled back to the last row too.
        const int start = markedRow - 1 < 0 ? rows - 1 : std::min(markedRow - 1, rows - 1);
        for (int row = start; row >= 0; --row)
            if (hit(row))
                return row;
    } else {
        // The marked row itself is left out, so repeated searches advance: mark 4 starts at row 5.
        // With no mark (-1) the start is row 0, and past the last row the search ends without
        // wrapping.
        for (int row = std::max(0, markedRow + 1); row < rows; ++row)
            if (hit(row))
                return row;
    }
    return -1;
}

std::optional<std::string> EditStartText(CVarDocument& document, int type, std::int32_t word)
{
    char buffer[64];
    switch (type) {
    case valuetype::kInt:
    case valuetype::kBool: std::snprintf(buffer, sizeof buffer, "%d", word); return std::string(buffer);
    case valuetype::kFloat: {
        float f;
        // The word carries the float's bits, so they are copied and not converted. Six decimals
        // are offered here, while FormatValue shows five in the panes.
        std::memcpy(&f, &word, 4);
        // "%f" of the largest float takes 47 bytes.
        std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(f));
        return std::string(buffer);
    }
    case valuetype::kString: {
        // The text without its quotes, through the editor's 1024-byte buffer.
        const std::string quoted = document.FormatValue(valuetype::kString, word);
        // FormatValue puts a quote at both ends even for an unreadable page, so the size is at
        // least 2 and the subtraction cannot wrap.
        return FitFormatBuffer(quoted.substr(1, quoted.size() - 2));
    }
    default: return std::nullopt;
    }
}

std::optional<std::int32_t> ParseEditedWord(int type, const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll reports overflow through errno but never clears it, so an old ERANGE would otherwise
    // refuse a good number.
    errno = 0;
    // A bool is typed as a number: "1" gives 1, while "true" has no leading digits and gives none.
    // Text after the number is ignored, so "12abc" gives 12.
    if (type == valuetype::kInt || type == valuetype::kBool) {
        const long long value = std::strtoll(begin, &end, 10);
        // A number past int's range is refused rather than read as an arbitrary word.
        if (end == begin || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
            return std::nullopt;
        return static_cast<std::int32_t>(value);
    }
    if (type == valuetype::kFloat) {
        const float value = std::strtof(begin, &end);
        if (end == begin)
            return std::nullopt;
        std::int32_t word;
        std::memcpy(&word, &value, 4);
        return word;
    }
    return std::nullopt;
}

bool ApplyEdit(CVarDocument& document, const EditTarget& target, int type, const std::string& text)
{
    if (text.empty())
        return false;
    // A string is replaced as a whole page; its word, the page number, is never edited. Any other
    // target kind refuses string text.
    if (type == valuetype::kString)
        return target.kind == EditTarget::StringPage && document.WriteString(target.page, text);
    // Gives none for types other than int, bool and float, so no page number can be written
    // through the cases below.
    const auto word = ParseEditedWord(type, text);
    if (!word)
        return false;
    switch (target.kind) {
    case EditTarget::Global: return document.WriteGlobal(target.index, *word);
    case EditTarget::Local: return document.WriteLocal(target.index, *word);
    case EditTarget::PageWord: return document.WritePageWord(target.page, target.index, *word);
    default: return false;
    }
}

} // namespace dpvariable
