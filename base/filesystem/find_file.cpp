/*
 * Searches a folder by listing it whole at the start, keeping the entries that match the mask and
 * handing them out one at a time. FindFirst fills the list and FindNext walks it, so files made or
 * deleted in between do not change the results.
 */
#include "base/filesystem/find_file.h"

#include <vector>

#include "base/common/path.h"
#include "platform/fs/file_system.h"
#include "platform/fs/wildcard.h"

namespace filesystem {

class CFindFile::CImpl {
public:
    bool searching = false;
    std::vector<platform::fs::DirectoryEntry> entries; // the matches, in byte order
    size_t next = 0;
    platform::fs::EntryInfo last;

    bool Take(std::string& name)
    {
        if (!searching || next >= entries.size())
            return false;
        name = entries[next].name;
        // Kept for IsDirectory, which still describes this entry after a later FindNext has
        // answered false.
        last = entries[next].info;
        ++next;
        return true;
    }
};

CFindFile::CFindFile() : impl_(std::make_unique<CImpl>()) {}

CFindFile::~CFindFile() = default;

bool CFindFile::FindFirst(const std::string& pattern, std::string& name)
{
    if (!Close())
        return false;
    const std::string folder = common::GetFolderPart(pattern);
    const std::string mask = common::GetFileNamePart(pattern);
    std::vector<platform::fs::DirectoryEntry> all;
    // A pattern that ends in a backslash has an empty mask and finds nothing; one without a folder
    // part searches the current folder.
    if (mask.empty() || !platform::fs::ListDirectory(folder.empty() ? std::string(".") : folder, all))
        return false;
    for (auto& entry : all)
        if (platform::fs::MatchWildcard(mask, entry.name))
            impl_->entries.push_back(std::move(entry));
    impl_->searching = true;
    if (impl_->Take(name))
        return true;
    Close();
    return false;
}

bool CFindFile::FindNext(std::string& name) { return impl_->Take(name); }

// Assigning a fresh CImpl drops the matches, the position and the last entry's info together.
bool CFindFile::Close()
{
    *impl_ = CImpl();
    return true;
}

bool CFindFile::IsDirectory() const { return impl_->last.directory; }

} // namespace filesystem
