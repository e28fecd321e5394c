// regset: writes values into the run-time's per-user registry store
// ($XDG_CONFIG_HOME/TobinRun/registry):
//   regset KEY NAME=VALUE ...
// KEY is a full path such as "HKEY_CURRENT_USER\Software\Marrowind\DPSound";
// VALUE is a 32-bit number in C notation (REG_DWORD) or sz:TEXT (a string).
// Arguments are UTF-8; the store keeps them as Shift-JIS.
#include <cstdio>
#include <string>

#include "platform/text/sjis.h"
#include "tools/regset/registry_assign.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: regset KEY NAME=VALUE ...\n"
                     "VALUE: a 32-bit number (decimal, 0x hex, 0 octal) or sz:TEXT\n");
        return 2;
    }
    const std::string key = platform::text::UTF8ToCP932(argv[1]);
    for (int i = 2; i < argc; ++i) {
        std::string error;
        if (!regset::Assign(key, platform::text::UTF8ToCP932(argv[i]), error)) {
            std::fprintf(stderr, "regset: %s\n", platform::text::CP932ToUTF8(error).c_str());
            return 1;
        }
    }
    return 0;
}
