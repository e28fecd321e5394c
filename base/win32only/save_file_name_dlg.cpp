/*
 * Builds the dialog's filter list in a fixed buffer and swaps the file extension when another
 * filter is picked.
 */
#include "base/win32only/save_file_name_dlg.h"

#include <algorithm>
#include <cstring>

#include "base/common/path.h"

namespace win32only {

CSaveFileNameDlg::CSaveFileNameDlg()
{
    record.filter = filter.data();
    record.file = fileName.data();
}

void CSaveFileNameDlg::Append(const char* text)
{
    // With 1020 bytes used, room is 3: two characters and their NUL go in, filterUsed becomes
    // 1023, and later calls find room 0 and add nothing.
    const std::size_t room = kFilterSize - 1 - filterUsed; // one byte kept for the closing NUL
    if (room == 0)
        return;
    const std::size_t length = std::min(text ? std::strlen(text) : 0, room - 1);
    if (length)
        std::memcpy(filter.data() + filterUsed, text, length);
    filter[filterUsed + length] = '\0';
    filterUsed += length + 1;
}

bool CSaveFileNameDlg::AddFilter(const char* pattern, const char* description)
{
    Append(description);
    Append(pattern);
    return true;
}

std::string CSaveFileNameDlg::OnTypeChange(const std::string& name, int filterIndex)
{
    if (filterIndex != 1 && filterIndex != 2)
        return name;
    return common::RemoveExtension(common::GetFileNamePart(name)) + (filterIndex == 1 ? ".bmp" : ".jpg");
}

} // namespace win32only
