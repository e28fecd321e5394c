// Parses arbitrary bytes as the start-up file. The file lies in a folder that
// does not exist, so every include resolves to nothing and fails cleanly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "startup/ini_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TOBIN_HEADLESS", "1", 0); // message boxes go to standard error
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    startup::CIniFile ini;
    ini.parse(data, size, "\\tobin-fuzz-absent\\TobinStart.ini");

    // Touch every result so that a bad string or list shows up here.
    std::size_t total = std::string(ini.GetGameName()).size() + std::string(ini.GetCodeName()).size() +
        std::string(ini.GetSaveFolder()).size() + ini.GetBootName().size();
    for (int i = 0; ini.GetLoadDLL(i); ++i)
        total += std::string(ini.GetLoadDLL(i)).size();
    for (const auto& v : ini.GetVolumeList())
        total += v.name.size();
    if (ini.GetVolumeList().size() > static_cast<std::size_t>(startup::CIniFile::MaxVolumeIndex) + 1)
        __builtin_trap();
    return total == static_cast<std::size_t>(-1);
}
