#pragma once
#include "base/component/component_descriptor.h"
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace filedialog {

inline constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x02;
inline constexpr std::uint32_t OFN_HIDEREADONLY = 0x04;
inline constexpr std::uint32_t OFN_NOCHANGEDIR = 0x08;

// The request a file dialog is shown from and answers into (the fields this
// program uses of the system's record; the others stay 0).
struct SFileNameRecord {
    std::uint32_t structSize = 88;
    void* owner = nullptr;
    const char* filter = nullptr;  // pairs of description NUL pattern NUL, ended by an extra NUL
    std::uint32_t filterIndex = 0; // 0 and 1 both select the first filter
    char* file = nullptr;          // initial name in, chosen path out
    std::uint32_t maxFile = 511;
    const char* initialDir = nullptr;
    const char* title = nullptr;
    std::uint32_t flags = 0;
};

// A file dialog and its buffers; texts that do not fit are refused, never cut.
class CFileDlg {
public:
    static constexpr std::size_t kFileSize = 512;
    static constexpr std::size_t kFolderSize = 260;
    static constexpr std::size_t kFilterSize = 1024;

    virtual ~CFileDlg();
    CFileDlg(const CFileDlg&) = delete;
    CFileDlg& operator=(const CFileDlg&) = delete;

    // Appends description and pattern with their NULs; false, adding nothing,
    // when they and the list's closing NUL would not fit.
    bool AddFilter(const char* description, const char* pattern);
    // The closing NUL of the filter list, at the filter length.
    void EndFilters();
    bool SetInitialFolder(const char* folder);
    bool SetFileName(const char* name);
    void SetTitle(const char* title);
    void SetOwner(void* owner);

    // Shows the dialog; true when the user confirmed a file, which FileName() then holds.
    bool Show();

    const SFileNameRecord& Record() const;
    const char* FileName() const;
    const char* FilterBuffer() const;
    int FilterLength() const;

protected:
    explicit CFileDlg(std::uint32_t flags);
    virtual bool IsSave() const = 0;

private:
    struct SBlock {
        SFileNameRecord record;
        std::array<char, kFileSize> file{};
        std::array<char, kFolderSize> initialDir{};
        std::array<char, kFilterSize> filter{};
        int filterLength = 0;
        std::string title;
    };
    std::unique_ptr<SBlock> block_;
};

class COpenFileDlg : public CFileDlg {
public:
    COpenFileDlg() : CFileDlg(OFN_HIDEREADONLY | OFN_NOCHANGEDIR) {}

protected:
    bool IsSave() const override { return false; }
};

// Asks before an existing file is chosen.
class CSaveFileDlg : public CFileDlg {
public:
    CSaveFileDlg() : CFileDlg(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR) {}

protected:
    bool IsSave() const override { return true; }
};

} // namespace filedialog

// Script library "FileDialog", without a component of its own: 0 the open
// dialog, 1 the save dialog, each given the path (written back), the title, the
// initial folder and the filter arrays. It keeps no state between calls.
extern const ComponentDescriptor kFileDialogLibrary;
