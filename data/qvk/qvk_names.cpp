#include "data/qvk/qvk_names.h"

#include "base/common/path.h"
#include "base/filesystem/base_folder.h"
#include "platform/text/sjis.h"

namespace qvkfactory {

std::string NormalizeEntryName(const std::string& name)
{
    // The extension is cut before '/' becomes '\', so a '/' does not end the search for the dot.
    std::size_t dot = std::string::npos;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (platform::text::IsSjisLeadByte(c))
            ++i;
        else if (c == '.')
            dot = i;
        else if (c == '\\')
            dot = std::string::npos;
    }
    std::string key = dot == std::string::npos ? name : name.substr(0, dot);
    for (std::size_t i = 0; i < key.size(); ++i) {
        const auto c = static_cast<unsigned char>(key[i]);
        if (platform::text::IsSjisLeadByte(c))
            ++i;
        else if (c >= 'A' && c <= 'Z')
            key[i] = static_cast<char>(c - 'A' + 'a');
        else if (c == '/')
            key[i] = '\\';
    }
    return key;
}

std::string MakeArchivePath(const std::string& name)
{
    return common::AddBackslashIfMissing(common::RemoveTrailingBackslash(filesystem::GetBaseFolder())) +
        common::RemoveExtension(name) + ".qvk";
}

} // namespace qvkfactory
