// qvkpack pack <folder> <out.qvk> [--not-rebuilt]: every file below the folder into one archive.
// qvkpack list <archive.qvk>: the entries in name order (key, size, stored name).
// qvkpack extract <archive.qvk> <folder>: every entry into a file below the folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/qvk/qvk_file.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "tools/qvkpack/qvk_writer.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: qvkpack pack <folder> <out.qvk> [--not-rebuilt]\n"
                 "       qvkpack list <archive.qvk>\n"
                 "       qvkpack extract <archive.qvk> <folder>\n");
    // Status 2 marks a wrong command line; 1 stands for work that failed.
    return 2;
}

int Pack(const std::string& folder, const std::string& output, bool rebuilt)
{
    qvkpack::CArchiveWriter writer;
    writer.SetRebuilt(rebuilt);
    std::string error;
    // A failed AddFolder skips Write, so no output file is created for a folder that cannot be
    // listed. Either way error holds the reason from the step that failed.
    if (!qvkpack::AddFolder(writer, folder, error) || !writer.Write(output, error)) {
        std::fprintf(stderr, "qvkpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// The reader's own object, so listing and extraction see what the run-time sees.
qvkfactory::CQVKFile* OpenArchive(const std::string& hostPath)
{
    // The object is given up through Release, not delete. A caller that gets a non-null pointer
    // owns it and has to release it.
    auto* archive = new qvkfactory::CQVKFile;
    // The reader opens game paths, so the host path is made absolute and then converted.
    const std::string gamePath = platform::fs::FromNativePath(std::filesystem::absolute(hostPath).string());
    if (!archive->Open(gamePath)) {
        std::fprintf(stderr, "qvkpack: cannot read archive %s\n", hostPath.c_str());
        archive->Release();
        return nullptr;
    }
    return archive;
}

int List(const std::string& input)
{
    qvkfactory::CQVKFile* archive = OpenArchive(input);
    if (!archive)
        return 1;
    std::printf("%s\n", archive->IsRebuilt() ? "rebuilt" : "not rebuilt");
    for (int i = 0; i < archive->GetNumofFile(); ++i) {
        const qvkfactory::CQVKEntry* entry = archive->GetEntry(i);
        // Names are held as Shift-JIS and converted to UTF-8 for the terminal.
        std::printf("%s\t%d\t%s\n", platform::text::CP932ToUTF8(archive->GetFileName(i)).c_str(), entry->size,
                    platform::text::CP932ToUTF8(entry->storedName).c_str());
    }
    archive->Release();
    return 0;
}

int Extract(const std::string& input, const std::string& folder)
{
    qvkfactory::CQVKFile* archive = OpenArchive(input);
    if (!archive)
        return 1;
    // A bad entry sets the status without ending the loop, so the others are still extracted and
    // the command then exits with 1.
    int status = 0;
    for (int i = 0; i < archive->GetNumofFile(); ++i) {
        const qvkfactory::CQVKEntry* entry = archive->GetEntry(i);
        std::string relative;
        // Names come from the archive: none may climb out of the target folder.
        if (!qvkpack::ToSafeHostPath(entry->storedName, relative)) {
            std::fprintf(stderr, "qvkpack: skipping unsafe entry name %s\n",
                         platform::text::CP932ToUTF8(entry->storedName).c_str());
            status = 1;
            continue;
        }
        // The entry is loaded by its stored name, while the file goes to the checked relative
        // path.
        IMemory* bytes = archive->Load(entry->storedName.c_str());
        const std::filesystem::path target = std::filesystem::path(folder) / relative;
        std::error_code ec;
        // A failure here is not tested by itself: the stream below then cannot open, and the entry
        // is reported there.
        std::filesystem::create_directories(target.parent_path(), ec);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        // An empty entry still gives an empty file, since the stream is already open. A null
        // result also skips the write but counts as a failure below.
        if (bytes && bytes->GetSize() > 0)
            out.write(reinterpret_cast<const char*>(bytes->GetData()), bytes->GetSize());
        // Closing pushes out the buffered bytes, so a late write error shows in the test that
        // follows.
        out.close();
        if (!bytes || !out) {
            std::fprintf(stderr, "qvkpack: cannot extract %s\n", target.string().c_str());
            status = 1;
        }
        if (bytes)
            bytes->Release();
    }
    archive->Release();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    // With the option argc is 5, without it 4, so argc == 4 is handed on as the rebuilt mark.
    if (command == "pack" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "--not-rebuilt")))
        return Pack(argv[2], argv[3], argc == 4);
    if (command == "list" && argc == 3)
        return List(argv[2]);
    if (command == "extract" && argc == 4)
        return Extract(argv[2], argv[3]);
    return Usage();
}
