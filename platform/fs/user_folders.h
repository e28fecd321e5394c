#pragma once
#include <string>

// Well-known folders, in game form. Empty when the system cannot give one.
namespace platform::fs {

std::string ExecutablePath(); // the running program's file
std::string TempFolder();     // $TMPDIR, else /tmp

// The XDG documents folder (XDG_DOCUMENTS_DIR of user-dirs.dirs, else
// $HOME/Documents) and data folder ($XDG_DATA_HOME, else $HOME/.local/share).
std::string DocumentsFolder(bool create);
std::string AppDataFolder(bool create);

} // namespace platform::fs
