/*
 * Keeps a use count per part number, saved and loaded as pairs, and separately passes text to and
 * from the clipboard.
 */
#include "parts/core/alpha_clipper.h"

#include "base/common/string_wrapper.h"
#include "services/libraries/clipboard.h"

namespace partsengine {

int CAlphaClipperManager::GetCount(int number) const
{
    const auto it = uses_.find(number);
    return it == uses_.end() ? 0 : it->second;
}

// Pair each call with an earlier AddUse, as the count has no lower limit; an unknown number is
// ignored and gets no entry.
void CAlphaClipperManager::RemoveUse(int number)
{
    const auto it = uses_.find(number);
    if (it != uses_.end())
        --it->second;
}

void CAlphaClipperManager::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteU32(std::uint32_t(uses_.size()));
    for (const auto& [number, count] : uses_)
        image.WriteInt(number).WriteInt(count);
}

bool CAlphaClipperManager::Load(fileimage::CFileImageAnalyser& image)
{
    uses_.clear();
    std::uint32_t count = 0;
    if (!image.ReadU32(count))
        return false;
    // A count with its top bit set, negative if taken as signed, is treated like zero: an empty
    // table and success.
    if (count == 0 || (count & 0x80000000u))
        return true;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t number = 0, uses = 0;
        // On a short image the pairs read so far stay in the table, and the former entries are
        // already gone.
        if (!image.ReadInt(number) || !image.ReadInt(uses))
            return false;
        uses_.emplace(number, uses); // a number already present keeps its first entry
    }
    return true;
}

// Both go through the Clipboard component, as its script library does.
void CClipboardWrapper::SetText(const std::string& text)
{
    common::CStringWrapper wrapped(text.c_str());
    SetClipboardTextFromString(&wrapped);
}

std::string CClipboardWrapper::GetText()
{
    win32only::CClipboard* clipboard = GetClipboardComponent();
    return clipboard ? clipboard->GetText() : std::string();
}

} // namespace partsengine
