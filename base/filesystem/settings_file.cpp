/*
 * Wraps the whole-file read and the atomic write so that a failure reaches the player as a
 * message, while a missing file goes back to the caller silently.
 */
#include "base/filesystem/settings_file.h"

#include "base/usernotice/message_box.h"
#include "platform/fs/file_system.h"
#include "platform/text/sjis.h"

namespace filesystem {

using platform::text::Sjis;

ReadResult ReadSettingsFile(const std::string& path, std::vector<unsigned char>& bytes, const SettingsFileRead& options)
{
    const ReadResult read = ReadFileIfPresent(path, bytes, options.stamp);
    if (read == ReadResult::Absent)
        return read;
    // With emptyFails off, a file of 0 bytes is a successful read that leaves bytes empty.
    if (read == ReadResult::Failed || (options.emptyFails && bytes.empty())) {
        // The path is passed as an argument, so a percent sign in it is not read as a format.
        ShowErrorMessage(Sjis("セーブファイル【 %s 】\nの読み込みに失敗しました"), path.c_str());
        return ReadResult::Failed;
    }
    return read;
}

bool WriteSettingsFile(const std::string& path, const std::vector<unsigned char>& bytes,
                       const SettingsFileWrite& options)
{
    // Both routes take the same atomic options; makeFolder only picks the helper that may also
    // create the folder.
    const bool written = options.makeFolder
        ? WriteBufferToFileMakingFolder(bytes, path, options.atomic)
        : platform::fs::WriteFileAtomically(path, bytes.data(), bytes.size(), options.atomic);
    if (!written)
        return ShowErrorMessage(Sjis("セーブファイル【 %s 】\nの保存に失敗しました"), path.c_str());
    return true;
}

} // namespace filesystem
