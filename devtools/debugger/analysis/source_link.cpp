/*
 * Carries source positions and source texts out of the debugger. One function hands a file name to
 * the environment window through named shared memory and the line through a message; the other
 * writes the image's texts as files below a chosen folder.
 */
#include "devtools/debugger/analysis/source_link.h"

#include <cstring>
#include <vector>

#include "base/common/path.h"
#include "base/filesystem/file_ops.h"
#include "base/interfaces/i_ide_wnd.h"
#include "base/win32only/file_mapping.h"
#include "devtools/debugger/analysis/debug_info.h"
#include "devtools/debugger/analysis/stepper.h"
#include "platform/process/ide_link.h"

namespace dpanalysis {

void OpenSourceInEnvironment(IIDEWnd* environment, const SDebuggerState& state)
{
    void* window = environment ? environment->GetHWND() : nullptr;
    if (!window || state.linkFile < 0 || state.linkFile >= state.files.Count())
        return;
    const std::string& name = state.files.GetSourceFileName(state.linkFile);
    if (name.empty())
        return;
    win32only::CFileMapping mapping;
    // One byte more than the name, so that the copy below takes its ending NUL along.
    if (!mapping.Create("KelpxOpenSourceFile", name.size() + 1))
        return;
    std::memcpy(mapping.GetAddress(), name.c_str(), name.size() + 1);
    platform::ide::SendMessage(window, kOpenSourceMessage, static_cast<std::uintptr_t>(state.linkLine), 0);
    // Closed only after the send, because the name has to be in the mapping while the message is
    // handled.
    mapping.Close();
}

bool ExportSources(const CDebugImage& image, const std::function<bool(std::string& folder)>& choose)
{
    std::string folder;
    if (!choose || !choose(folder))
        return false;
    folder = common::AddBackslashIfMissing(folder);
    for (const CTextMemory& text : image.Texts()) {
        // The names come from the debug file: none may write outside the chosen folder.
        if (text.Name().empty() || !common::StaysInsideFolder(text.Name()))
            return false;
        const std::string path = folder + text.Name();
        filesystem::CreateDirectoryTree(common::GetFolderPartWithoutBackslash(path));
        const std::string_view bytes = text.Unsplit();
        // A failed write ends the export at once, and the files written before it stay on disk.
        if (!filesystem::WriteBufferToFile(std::vector<unsigned char>(bytes.begin(), bytes.end()), path))
            return false;
    }
    return true;
}

} // namespace dpanalysis
