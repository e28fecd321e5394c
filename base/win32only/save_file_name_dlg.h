#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/window/window.h"

namespace win32only {

// What a save-file dialog starts from and hands back: the filter list, the
// selected filter and the file name. The dialog UI itself reads this record.
class CSaveFileNameDlg {
public:
    static constexpr std::size_t kFileNameSize = 260;
    static constexpr std::size_t kFilterSize = 1024;
    static constexpr std::uint32_t kDefaultFlags =
        0x8002E; // explorer, hook, no dir change, hide read-only, overwrite prompt

    struct Record {
        std::uint32_t structSize = 88;
        platform::window::Handle owner = nullptr;
        const char* filter = nullptr; // pairs of description NUL pattern NUL, ended by an extra NUL
        int filterIndex = 1;          // 1-based
        char* file = nullptr;
        std::uint32_t maxFile = kFileNameSize;
        const char* initialDir = nullptr;
        const char* defaultExtension = nullptr;
        std::uint32_t flags = kDefaultFlags;
    };

    CSaveFileNameDlg();
    virtual ~CSaveFileNameDlg() = default;
    CSaveFileNameDlg(const CSaveFileNameDlg&) = delete;
    CSaveFileNameDlg& operator=(const CSaveFileNameDlg&) = delete;

    // Appends description then pattern, each cut to the room left; the last
    // byte of the buffer always stays free for the list's closing NUL.
    bool AddFilter(const char* pattern, const char* description);
    // The file name after the user picks another filter: the name part with
    // ".bmp" (filter 1) or ".jpg" (filter 2) as extension; other filters keep it.
    static std::string OnTypeChange(const std::string& name, int filterIndex);

    Record record;
    std::array<char, kFileNameSize> fileName{};
    std::array<char, kFilterSize> filter{};
    std::size_t filterUsed = 0;

private:
    void Append(const char* text);
};

} // namespace win32only
