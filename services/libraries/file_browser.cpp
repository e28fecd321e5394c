/*
 * Runs a modal file or folder chooser built from plain buttons and text fields. Show picks the
 * starting folder and opens the dialog, whose messages then arrive at OnInitDialog, OnCommand and
 * OnClose. Each change of folder or filter goes through Refresh, which rebuilds entries_ from
 * folder_ and returns to the first page; ShowPage then maps that page onto the row buttons.
 * Confirm checks the typed name and sets path_ just before ending the dialog with OK, so a
 * cancelled run leaves path_ empty. Paths are normalised before they reach folder_ or path_, which
 * lets folders be compared as plain strings.
 */
#include "services/libraries/file_browser.h"

#include <utility>

#include "base/common/path.h"
#include "base/filesystem/file_ops.h"
#include "platform/fs/file_system.h"
#include "platform/fs/wildcard.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"
#include "platform/ui/message_box.h"

namespace filedialog {

namespace ui = platform::ui;
using platform::text::Sjis;

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(const std::string& path)
{
    // The size test guards path[1] as well: a shorter path gives NUL, which fails the letter test.
    const char c = path.size() >= 2 ? path[0] : '\0';
    return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':';
}

// Components between separators; a 0x5C trail byte is part of its character.
std::vector<std::string> SplitPath(const std::string& path)
{
    // Starts with one empty part so that back() is valid from the first character. Leading,
    // doubled and trailing separators yield empty parts, which Normalise drops.
    std::vector<std::string> parts(1);
    for (platform::text::CSjisCursor c(path); !c.AtEnd(); c.Next()) {
        if (!c.IsDoubleByte() && IsSeparator(c.Byte()))
            parts.emplace_back();
        else
            parts.back() += c.Char();
    }
    return parts;
}

// A byte search is enough here, as Shift-JIS trail bytes start at 0x40, above both '*' and '?'.
bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

} // namespace

CFileBrowser::CFileBrowser(SOptions options) : options_(std::move(options)) {}

const ui::DialogTemplate& CFileBrowser::Template()
{
    // Built on the first call and shared by later dialogs, so it holds only fixed content;
    // OnInitDialog and Refresh fill in what depends on the options.
    static const ui::DialogTemplate dialogTemplate = [] {
        ui::DialogTemplate t;
        t.width = 280;
        t.height = 206;
        t.font = "MS UI Gothic";
        t.fontPoints = 9;
        t.controls = {
            {ui::ControlKind::Static, kFolderText, "", 7, 7, 266, 10},
            {ui::ControlKind::Button, kUpButton, Sjis("上へ"), 226, 20, 47, 12},
            {ui::ControlKind::Button, kPreviousButton, Sjis("前へ"), 226, 36, 47, 12},
            {ui::ControlKind::Button, kNextButton, Sjis("次へ"), 226, 52, 47, 12},
            {ui::ControlKind::Static, -1, Sjis("ファイル名:"), 7, 148, 44, 10},
            {ui::ControlKind::Edit, kNameEdit, "", 52, 146, 221, 12},
            {ui::ControlKind::Static, -1, Sjis("種類:"), 7, 164, 44, 10},
            {ui::ControlKind::Static, kFilterText, "", 52, 164, 169, 10},
            {ui::ControlKind::Button, kFilterButton, Sjis("切替"), 226, 162, 47, 12},
            {ui::ControlKind::Static, kStatusText, "", 7, 186, 160, 10},
            {ui::ControlKind::DefaultButton, ui::kOkCommand, "OK", 170, 184, 50, 14},
            {ui::ControlKind::Button, ui::kCancelCommand, Sjis("キャンセル"), 223, 184, 50, 14},
        };
        // Row ids run on from kFirstEntryButton without gaps, because OnCommand turns an id back
        // into a row by subtraction. The last of the ten rows starts at 20 + 12 * 9 = 128 and ends
        // at 139, just above the name box at 146.
        for (int row = 0; row < kEntryRows; ++row)
            t.controls.push_back({ui::ControlKind::Button, kFirstEntryButton + row, "", 7, 20 + 12 * row, 214, 11});
        return t;
    }();
    return dialogTemplate;
}

// Works on the text alone, without looking at the disk. The drive is set aside first, so ".." can
// never remove it: "C:\a\..\.." gives "C:\".
std::string CFileBrowser::Normalise(const std::string& path)
{
    std::string prefix;
    std::string rest = path;
    if (HasDrive(path)) {
        prefix = path.substr(0, 2);
        rest = path.substr(2);
    }
    const bool rooted = !rest.empty() && IsSeparator(rest[0]);
    std::vector<std::string> kept;
    for (std::string& part : SplitPath(rest)) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // A ".." cancels the part before it unless that is itself a kept "..". With nothing to
            // cancel, it is dropped under a root but kept in a relative path, so "a\..\..\b"
            // becomes "..\b".
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (!rooted)
                kept.push_back(part);
            continue;
        }
        kept.push_back(std::move(part));
    }
    std::string result = prefix + (rooted ? "\\" : "");
    for (std::size_t i = 0; i < kept.size(); ++i)
        result += (i ? "\\" : "") + kept[i];
    // A relative path that cancels out entirely, such as "a\..", becomes "." rather than an empty
    // string.
    return result.empty() ? "." : result;
}

bool CFileBrowser::MatchesFilter(const std::string& pattern, const std::string& name)
{
    std::size_t start = 0;
    // For "*.txt; *.log" the pieces start at 0 and 6, and the blank before the second is trimmed.
    // The last piece sets start to size + 1, which ends the loop. Empty pieces match nothing, so
    // an empty pattern lets no file through.
    while (start <= pattern.size()) {
        std::size_t end = pattern.find(';', start);
        if (end == std::string::npos)
            end = pattern.size();
        std::string wildcard = pattern.substr(start, end - start);
        const std::size_t first = wildcard.find_first_not_of(' ');
        wildcard = first == std::string::npos ? "" : wildcard.substr(first, wildcard.find_last_not_of(' ') - first + 1);
        if (!wildcard.empty() && platform::fs::MatchWildcard(wildcard, name))
            return true;
        start = end + 1;
    }
    return false;
}

// Resolves a name against folder_, the folder on display. A path with a drive or a leading
// separator is only normalised, not joined.
std::string CFileBrowser::Absolute(const std::string& path) const
{
    if (HasDrive(path) || (!path.empty() && IsSeparator(path[0])))
        return Normalise(path);
    return Normalise(common::AddBackslashIfMissing(folder_) + path);
}

// Options outlive the call, so the filter last chosen is still selected if the browser is shown
// again.
bool CFileBrowser::Show(void* owner)
{
    owner_ = owner;
    path_.clear();
    const std::string current = platform::fs::GetCurrentFolder();
    // Must come before the tests below, since Absolute resolves relative folders against folder_.
    // A folder in the file name wins over initialFolder, and one that doesn't exist is passed
    // over.
    folder_ = Normalise(current.empty() ? "." : current);
    const std::string nameFolder = common::GetFolderPart(options_.fileName);
    if (!nameFolder.empty() && filesystem::FolderExists(Absolute(nameFolder)))
        folder_ = Absolute(nameFolder);
    else if (!options_.initialFolder.empty() && filesystem::FolderExists(Absolute(options_.initialFolder)))
        folder_ = Absolute(options_.initialFolder);
    // Refresh indexes filters with filterIndex unchecked, so it is brought into range before the
    // dialog opens.
    if (options_.filterIndex >= options_.filters.size())
        options_.filterIndex = 0;
    return DoModal(Template(), owner, ui::kCancelCommand) == ui::kOkCommand && !path_.empty();
}

std::intptr_t CFileBrowser::OnInitDialog(ui::CDialogWindow* dialog, std::uintptr_t, std::intptr_t)
{
    const char* ownCaption = options_.folder ? Sjis("フォルダの参照")
        : options_.save                      ? Sjis("名前を付けて保存")
                                             : Sjis("開く");
    dialog->SetCaption(options_.title.empty() ? std::string(ownCaption) : options_.title);
    dialog->SetItemText(ui::kOkCommand, options_.folder ? "OK" : options_.save ? Sjis("保存") : Sjis("開く"));
    // Only the name part goes in the box; Show has already used the folder part.
    dialog->SetItemText(kNameEdit, common::GetFileNamePart(options_.fileName));
    dialog->EnableItem(kFilterButton, options_.filters.size() > 1);
    Refresh(dialog);
    Tell(dialog, Notice::Initialised);
    dialog->SetFocus(kNameEdit);
    return 1;
}

std::intptr_t CFileBrowser::OnCommand(ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t)
{
    // The low word of wparam is the control's id; the high word carries the notification code.
    const int id = static_cast<int>(wparam & 0xFFFF);
    switch (id) {
    case ui::kOkCommand: Confirm(dialog); break;
    case ui::kCancelCommand: dialog->EndDialog(ui::kCancelCommand); break;
    case kUpButton: Enter(dialog, Normalise(folder_ + "\\..")); break;
    case kPreviousButton:
        if (page_ > 0) {
            --page_;
            ShowPage(dialog);
        }
        break;
    case kNextButton:
        // With 25 entries and ten rows, page 0 (10 < 25) and page 1 (20 < 25) can advance, while
        // page 2 (30) can't.
        if ((page_ + 1) * kEntryRows < entries_.size()) {
            ++page_;
            ShowPage(dialog);
        }
        break;
    case kFilterButton:
        if (!options_.filters.empty()) {
            // Wraps from the last filter to the first. The index moves before the callback runs,
            // so the callback receives the new filter's index.
            options_.filterIndex = (options_.filterIndex + 1) % options_.filters.size();
            if (options_.onFilterChange)
                dialog->SetItemText(kNameEdit,
                                    options_.onFilterChange(dialog->GetItemText(kNameEdit), options_.filterIndex));
            Refresh(dialog);
        }
        break;
    default:
        if (id >= kFirstEntryButton && id < kFirstEntryButton + kEntryRows)
            PickEntry(dialog, page_ * kEntryRows + static_cast<std::size_t>(id - kFirstEntryButton));
        break;
    }
    return 0;
}

std::intptr_t CFileBrowser::OnClose(ui::CDialogWindow* dialog, std::uintptr_t, std::intptr_t)
{
    dialog->EndDialog(ui::kCancelCommand);
    return 1;
}

// Lists the folder again even when it is the current one, but sends the notice only for a real
// change. The notice comes after Refresh, so statusText runs with the new folder already on
// display.
void CFileBrowser::Enter(ui::CDialogWindow* dialog, const std::string& folder)
{
    const bool changed = folder != folder_;
    folder_ = folder;
    Refresh(dialog);
    if (changed)
        Tell(dialog, Notice::SelectionChanged);
}

void CFileBrowser::Tell(ui::CDialogWindow* dialog, Notice notice)
{
    if (options_.statusText)
        dialog->SetItemText(kStatusText, options_.statusText(notice));
}

void CFileBrowser::Refresh(ui::CDialogWindow* dialog)
{
    entries_.clear();
    page_ = 0;
    std::vector<std::string> names;
    filesystem::ListSubfolders(folder_, names);
    // Skips "." and "..", along with any other folder whose name starts with a dot.
    for (std::string& name : names)
        if (name[0] != '.')
            entries_.push_back({std::move(name), true});
    // A folder chooser must clear names, which still holds the subfolder strings; otherwise the
    // loop below would add them as files.
    if (!options_.folder)
        filesystem::ListFiles(folder_, names);
    else
        names.clear();
    const SFilter* filter = options_.filters.empty() ? nullptr : &options_.filters[options_.filterIndex];
    for (std::string& name : names)
        if (!filter || MatchesFilter(filter->pattern, name))
            entries_.push_back({std::move(name), false});
    dialog->SetItemText(kFolderText, folder_);
    dialog->SetItemText(kFilterText, filter ? filter->description : std::string());
    // Going up from a root such as "C:\" normalises to the same folder, so the button is disabled
    // there.
    dialog->EnableItem(kUpButton, Normalise(folder_ + "\\..") != folder_);
    ShowPage(dialog);
}

void CFileBrowser::ShowPage(ui::CDialogWindow* dialog)
{
    for (int row = 0; row < kEntryRows; ++row) {
        const std::size_t index = page_ * kEntryRows + static_cast<std::size_t>(row);
        const bool used = index < entries_.size();
        const int id = kFirstEntryButton + row;
        // The trailing "\" marks a folder on the button only; entries_ keeps the bare name. Rows
        // past the end are blanked and disabled, so nothing stays from a longer page.
        dialog->SetItemText(id, used ? entries_[index].name + (entries_[index].folder ? "\\" : "") : std::string());
        dialog->EnableItem(id, used);
    }
    dialog->EnableItem(kPreviousButton, page_ > 0);
    dialog->EnableItem(kNextButton, (page_ + 1) * kEntryRows < entries_.size());
}

void CFileBrowser::PickEntry(ui::CDialogWindow* dialog, std::size_t index)
{
    if (index >= entries_.size())
        return;
    // Copied because Enter clears and refills entries_, which would leave a reference dangling.
    const SEntry entry = entries_[index];
    if (entry.folder)
        Enter(dialog, Absolute(entry.name));
    else
        dialog->SetItemText(kNameEdit, entry.name);
}

// Each step skips a string and its NUL: "Text\0*.txt\0\0" advances 5, then 6, and stops at the
// extra NUL. An empty description ends the list too. A null list gives no filters.
std::vector<CFileBrowser::SFilter> CFileBrowser::ParseFilterList(const char* list)
{
    std::vector<SFilter> filters;
    for (const char* p = list; p && *p;) {
        SFilter filter;
        filter.description = p;
        p += filter.description.size() + 1;
        filter.pattern = p;
        p += filter.pattern.size() + 1;
        filters.push_back(std::move(filter));
    }
    return filters;
}

std::string CFileBrowser::WithDefaultExtension(const std::string& name) const
{
    // An empty defaultExtension turns the whole completion off, even when the filter names a
    // single extension.
    if (options_.defaultExtension.empty() || !common::GetLowerCaseExtension(common::GetFileNamePart(name)).empty())
        return name;
    std::string extension = options_.defaultExtension;
    if (options_.filterIndex < options_.filters.size()) {
        const std::string& pattern = options_.filters[options_.filterIndex].pattern;
        // With "*.txt" selected, "report" becomes "report.txt". "*.*" and "*.jpg;*.png" name no
        // single extension, so defaultExtension is used for them.
        if (pattern.size() > 2 && pattern.compare(0, 2, "*.") == 0 &&
            pattern.find_first_of("*?;", 2) == std::string::npos)
            extension = pattern.substr(2);
    }
    return name + "." + extension;
}

// Returning without EndDialog keeps the dialog open for another try.
void CFileBrowser::Confirm(ui::CDialogWindow* dialog)
{
    const std::string typed = dialog->GetItemText(kNameEdit);
    if (options_.folder) {
        // An empty box means the folder on display, so OK can be pressed right after browsing to
        // it.
        const std::string chosen = typed.empty() ? folder_ : Absolute(typed);
        if (HasWildcard(typed) || !filesystem::FolderExists(chosen) || chosen.size() > options_.maxPathLength) {
            Tell(dialog, Notice::ValidateFailed);
            return;
        }
        path_ = chosen;
        dialog->EndDialog(ui::kOkCommand);
        return;
    }
    if (typed.empty() || HasWildcard(typed))
        return;
    // Tested before any extension is added, so that typing "data" enters a folder of that name
    // instead of choosing "data.txt".
    if (filesystem::FolderExists(Absolute(typed))) {
        dialog->SetItemText(kNameEdit, "");
        Enter(dialog, Absolute(typed));
        return;
    }
    const std::string full = Absolute(WithDefaultExtension(typed));
    // A path the caller's buffer cannot hold is not offered back.
    if (full.size() > options_.maxPathLength)
        return;
    // Asks about the completed path, the one that would be written. Any answer but yes returns to
    // the dialog with the typed name still in place.
    if (options_.save && options_.askBeforeOverwrite && filesystem::FileExists(full)) {
        const std::string question = common::GetFileNamePart(full) + Sjis(" は既に存在します。\n上書きしますか？");
        if (ui::ShowYesNoMessage(owner_, dialog->Caption(), question) != ui::kIdYes)
            return;
    }
    path_ = full;
    dialog->EndDialog(ui::kOkCommand);
}

} // namespace filedialog
