// Runs a command several times and prints the best processor time (user and
// system) and the best elapsed time of its runs, in microseconds: "cpu wall".
// The bench scripts use it for whole-process comparisons, where /usr/bin/time
// rounds to 10 ms, the size of a whole start-up.
// With a second command after "--and", the two take turns, run by run, and
// each gets its own line: a machine whose speed drifts (other guests of the
// host, frequency changes) then slows both alike instead of whichever ran
// during the slow spell.
// Usage: process_timer RUNS command [arguments...] [--and command [arguments...]]
//   (the commands' output is discarded)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Command {
    std::vector<char*> argv; // null-terminated
    long long bestCpu = -1;
    long long bestWall = -1;
};

// One run; false when it could not be started or did not end with status 0.
bool RunOnce(Command& command)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("process_timer: fork");
        return false;
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(command.argv[0], command.argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        std::perror("process_timer: wait4");
        return false;
    }
    const long long wall =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "process_timer: %s failed (status %d)\n", command.argv[0], status);
        return false;
    }
    const long long cpu =
        (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    if (command.bestCpu < 0 || cpu < command.bestCpu)
        command.bestCpu = cpu;
    if (command.bestWall < 0 || wall < command.bestWall)
        command.bestWall = wall;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || std::atoi(argv[1]) < 1) {
        std::fprintf(stderr, "usage: process_timer RUNS command [arguments...] [--and command [arguments...]]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<Command> commands(1);
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--and") == 0) {
            if (commands.size() == 2) {
                std::fprintf(stderr, "process_timer: only one --and\n");
                return 2;
            }
            commands.back().argv.push_back(nullptr);
            commands.emplace_back();
            continue;
        }
        commands.back().argv.push_back(argv[i]);
    }
    commands.back().argv.push_back(nullptr);
    for (const Command& command : commands)
        if (command.argv.size() < 2) {
            std::fprintf(stderr, "process_timer: a command is missing\n");
            return 2;
        }
    for (int k = 0; k < runs; ++k)
        for (Command& command : commands)
            if (!RunOnce(command))
                return 1;
    for (const Command& command : commands)
        std::printf("%lld %lld\n", command.bestCpu, command.bestWall);
    return 0;
}
