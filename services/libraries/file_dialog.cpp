/*
 * Gives scripts an open and a save dialog that report success as 1 or 0. ShowDialog turns the
 * script's strings and arrays into a CFileDlg, whose fixed buffers are described by a record of
 * pointers. Filters are added one by one and closed with EndFilters before Show, which translates
 * the record into CFileBrowser options and copies the chosen path back into the file buffer. Each
 * call builds its own dialog object, so nothing carries over to the next.
 */
#include "services/libraries/file_dialog.h"

#include <cstring>
#include <vector>

#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_window.h"
#include "base/interfaces/string.h"
#include "base/interfaces/vm_array.h"
#include "base/mainsystem/main_system_registry.h"
#include "services/libraries/file_browser.h"

namespace filedialog {

namespace {

// Copies text with its NUL when it fits in the buffer.
template <std::size_t N>
bool CopyText(std::array<char, N>& buffer, const char* text)
{
    const std::size_t length = text ? std::strlen(text) : 0;
    // Length N itself is refused because the NUL needs a byte: a 512-byte buffer takes at most
    // 511. A refusal leaves the old contents untouched.
    if (length >= N)
        return false;
    if (length)
        std::memcpy(buffer.data(), text, length);
    buffer[length] = '\0';
    return true;
}

} // namespace

// The record points into the buffers beside it in the same heap block, so those pointers hold for
// as long as block_ does. maxFile is one less than the buffer, leaving room for the NUL.
CFileDlg::CFileDlg(std::uint32_t flags) : block_(std::make_unique<SBlock>())
{
    SFileNameRecord& record = block_->record;
    record.filter = block_->filter.data();
    record.file = block_->file.data();
    record.maxFile = kFileSize - 1;
    record.flags = flags;
}

CFileDlg::~CFileDlg() = default;

bool CFileDlg::AddFilter(const char* description, const char* pattern)
{
    const std::size_t descriptionLength = description ? std::strlen(description) : 0;
    const std::size_t patternLength = pattern ? std::strlen(pattern) : 0;
    const auto used = static_cast<std::size_t>(block_->filterLength);
    // The 3 covers both NULs and the closing one. "Text" with "*.txt" needs 4 + 5 + 3 = 12 bytes
    // free but moves filterLength by 11, since the next pair overwrites the closing NUL.
    // filterLength thus stays below kFilterSize and the subtraction can't wrap.
    if (descriptionLength + patternLength + 3 > kFilterSize - used)
        return false;
    char* out = block_->filter.data() + used;
    if (descriptionLength)
        std::memcpy(out, description, descriptionLength);
    out[descriptionLength] = '\0';
    out += descriptionLength + 1;
    if (patternLength)
        std::memcpy(out, pattern, patternLength);
    out[patternLength] = '\0';
    block_->filterLength += static_cast<int>(descriptionLength + patternLength + 2);
    return true;
}

void CFileDlg::EndFilters()
{
    // AddFilter always leaves room for this byte.
    block_->filter[static_cast<std::size_t>(block_->filterLength)] = '\0';
}

bool CFileDlg::SetInitialFolder(const char* folder)
{
    if (!CopyText(block_->initialDir, folder))
        return false;
    // Set only after a successful copy; until then the null pointer tells Show that no folder was
    // given.
    block_->record.initialDir = block_->initialDir.data();
    return true;
}

bool CFileDlg::SetFileName(const char* name) { return CopyText(block_->file, name); }

void CFileDlg::SetTitle(const char* title)
{
    block_->title = title ? title : "";
    // Taken again on each call, as assigning to the string may move its characters.
    block_->record.title = block_->title.c_str();
}

void CFileDlg::SetOwner(void* owner) { block_->record.owner = owner; }

const SFileNameRecord& CFileDlg::Record() const { return block_->record; }
const char* CFileDlg::FileName() const { return block_->file.data(); }
const char* CFileDlg::FilterBuffer() const { return block_->filter.data(); }
int CFileDlg::FilterLength() const { return block_->filterLength; }

bool CFileDlg::Show()
{
    const SFileNameRecord& record = block_->record;
    CFileBrowser::SOptions options;
    options.save = IsSave();
    options.askBeforeOverwrite = (record.flags & OFN_OVERWRITEPROMPT) != 0;
    options.title = record.title ? record.title : "";
    options.initialFolder = record.initialDir ? record.initialDir : "";
    options.fileName = record.file;
    options.maxPathLength = record.maxFile;
    // The record counts filters from 1 and the browser from 0: 0 and 1 both give 0, and 2 gives 1.
    options.filterIndex = record.filterIndex > 0 ? record.filterIndex - 1 : 0;
    options.filters = CFileBrowser::ParseFilterList(record.filter);
    // Nothing here changes the process's current folder, so there is none to restore.
    CFileBrowser browser(std::move(options));
    if (!browser.Show(record.owner))
        return false;
    // The browser refuses paths longer than maxFile, so a confirmed one fits the buffer with its
    // NUL.
    return CopyText(block_->file, browser.Path().c_str());
}

} // namespace filedialog

namespace {

// Null when there is no main system or it offers no main window; ShowDialog then fails without
// opening anything.
void* GameWindow()
{
    IMainSystem* system = GetMainSystemObject();
    auto* window = system ? static_cast<IMainWindow*>(system->QueryInterface(guids::IMainWindow)) : nullptr;
    return window ? window->GetHWND() : nullptr;
}

bool ShowDialog(bool save, const CLibraryArgs& args)
{
    IString* path = args.Str(0);
    IString* title = args.Str(1);
    IString* folder = args.Str(2);
    auto* descriptions = args.Ptr<IVMArray>(3);
    auto* patterns = args.Ptr<IVMArray>(4);
    void* owner = GameWindow();
    if (!owner)
        return false;

    std::unique_ptr<filedialog::CFileDlg> dialog;
    if (save)
        dialog = std::make_unique<filedialog::CSaveFileDlg>();
    else
        dialog = std::make_unique<filedialog::COpenFileDlg>();
    dialog->SetOwner(owner);
    // An empty text skips its setter and so keeps the default, while one too long for its buffer
    // fails the whole call.
    if (*TextOf(folder) && !dialog->SetInitialFolder(TextOf(folder)))
        return false;
    if (*TextOf(path) && !dialog->SetFileName(TextOf(path)))
        return false;
    if (*TextOf(title))
        dialog->SetTitle(TextOf(title));

    if (!descriptions || !patterns)
        return false;
    const int count = descriptions->GetNumof();
    // Descriptions and patterns pair up by index, so the counts must agree. Two empty arrays are
    // accepted and give a dialog without filters, which lists every file.
    if (count != patterns->GetNumof())
        return false;
    for (int i = 0; i < count; ++i) {
        IString* description = descriptions->GetString(i);
        IString* pattern = patterns->GetString(i);
        if (!description || !pattern || !dialog->AddFilter(TextOf(description), TextOf(pattern)))
            return false;
    }
    dialog->EndFilters();

    if (!dialog->Show())
        return false;
    // Reached only after a confirmed choice, so a cancelled or failed call leaves the script's
    // string as it was.
    if (path)
        path->Set(dialog->FileName());
    return true;
}

// The template argument gives each table entry its own function of the required signature.
// Cancelling and failing both store 0 in result; the return value is true either way.
template <bool save>
bool Dialog(const CLibraryArgs& a, std::intptr_t* result)
{
    *result = ShowDialog(save, a) ? 1 : 0;
    return true;
}

constexpr LibraryFunction kFunctions[] = {
    {0, "OpenFileDialog", 5, Dialog<false>},
    {1, "SaveFileDialog", 5, Dialog<true>},
};

constexpr ScriptLibrary kLibrary{"FileDialog", kFunctions};

} // namespace

const ComponentDescriptor kFileDialogLibrary{"FileDialog", nullptr, nullptr, &kLibrary};
