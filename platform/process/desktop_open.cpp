#include "platform/process/desktop_open.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform::process {

bool OpenWithDesktop(const std::string& target)
{
    if (target.empty() || target[0] == '-')
        return false; // never let the target read as an option of the opener
    char program[] = "xdg-open";
    std::string argument = target;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    // The opener hands over to the browser and ends at once; reap it so no zombie stays.
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace platform::process
