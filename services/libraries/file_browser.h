#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/usernotice/dialog.h"

namespace filedialog {

// The open and save dialogs as drawn by this program: a plain browser over
// game paths. A page of entry buttons shows the folder (subfolders first,
// then the files the chosen filter lets through); a folder button enters it,
// a file button puts its name in the name box; OK takes the typed name, or
// enters it when it names a folder. Texts are Shift-JIS.
class CFileBrowser : public usernotice::CDialog {
public:
    static constexpr int kFolderText = 100;
    static constexpr int kNameEdit = 101;
    static constexpr int kFilterText = 102;
    static constexpr int kStatusText = 103;
    static constexpr int kUpButton = 110;
    static constexpr int kPreviousButton = 111;
    static constexpr int kNextButton = 112;
    static constexpr int kFilterButton = 113;
    static constexpr int kFirstEntryButton = 200;
    static constexpr int kEntryRows = 10;

    struct SFilter {
        std::string description;
        std::string pattern; // wildcards separated by ';'
    };

    // What the status line may tell of: the dialog shown, the folder OK would
    // take changed, a typed name refused.
    enum class Notice { Initialised, SelectionChanged, ValidateFailed };

    struct SOptions {
        bool save = false;   // the save dialog: its labels and the overwrite question
        bool folder = false; // a folder chooser: only folders listed; OK takes the typed folder, else the one shown
        bool askBeforeOverwrite = false;
        std::string title;            // empty: the dialog's own caption
        std::string initialFolder;    // empty: the current folder
        std::string fileName;         // initial name; a folder part in it is where the browser starts
        std::vector<SFilter> filters; // none: every file is shown
        std::size_t filterIndex = 0;
        std::size_t maxPathLength = 511;
        // Without the dot; a typed name without an extension gets the chosen
        // filter's single extension, or this one.
        std::string defaultExtension;
        // When set, picking another filter replaces the name box's text with its answer.
        std::function<std::string(const std::string& name, std::size_t filterIndex)> onFilterChange;
        // When set, the status line shows its answer for each notice; else it stays empty.
        std::function<std::string(Notice)> statusText;
    };

    explicit CFileBrowser(SOptions options);

    // Modal over owner; true when the user confirmed a file, whose full path Path() then gives.
    bool Show(void* owner);
    const std::string& Path() const { return path_; }
    // The filter shown when the dialog ended (0-based).
    std::size_t FilterIndex() const { return options_.filterIndex; }

    std::intptr_t OnInitDialog(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam,
                               std::intptr_t lparam) override;
    std::intptr_t OnCommand(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t lparam) override;
    std::intptr_t OnClose(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t lparam) override;

    static const platform::ui::DialogTemplate& Template();

    // "a\.\b\..\c" as "a\c", without a trailing '\' except at a root; "..": nothing above a root.
    static std::string Normalise(const std::string& path);
    // The pairs of a system filter list (description NUL pattern NUL ..., ended by an extra NUL).
    static std::vector<SFilter> ParseFilterList(const char* list);
    // Whether the name matches one of the pattern's ';'-separated wildcards.
    static bool MatchesFilter(const std::string& pattern, const std::string& name);

private:
    struct SEntry {
        std::string name;
        bool folder = false;
    };

    void Enter(platform::ui::CDialogWindow* dialog, const std::string& folder);
    void Tell(platform::ui::CDialogWindow* dialog, Notice notice);
    void Refresh(platform::ui::CDialogWindow* dialog);
    void ShowPage(platform::ui::CDialogWindow* dialog);
    void PickEntry(platform::ui::CDialogWindow* dialog, std::size_t index);
    void Confirm(platform::ui::CDialogWindow* dialog);
    std::string Absolute(const std::string& path) const;
    std::string WithDefaultExtension(const std::string& name) const;

    SOptions options_;
    void* owner_ = nullptr;
    std::string folder_;
    std::vector<SEntry> entries_;
    std::size_t page_ = 0;
    std::string path_;
};

} // namespace filedialog
