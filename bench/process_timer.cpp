// Runs a command several times and prints the best processor time (user and
// system) and the best elapsed time of its runs, in microseconds: "cpu wall".
// The bench scripts use it for whole-process comparisons, where /usr/bin/time
// rounds to 10 ms, the size of a whole start-up.
// Usage: process_timer RUNS command [arguments...]   (the command's output is discarded)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 3 || std::atoi(argv[1]) < 1) {
        std::fprintf(stderr, "usage: process_timer RUNS command [arguments...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    long long bestCpu = -1, bestWall = -1;
    for (int k = 0; k < runs; ++k) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("process_timer: fork");
            return 1;
        }
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execvp(argv[2], argv + 2);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid) {
            std::perror("process_timer: wait4");
            return 1;
        }
        const long long wall =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "process_timer: %s failed (status %d)\n", argv[2], status);
            return 1;
        }
        const long long cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec +
            usage.ru_stime.tv_usec;
        if (bestCpu < 0 || cpu < bestCpu)
            bestCpu = cpu;
        if (bestWall < 0 || wall < bestWall)
            bestWall = wall;
    }
    std::printf("%lld %lld\n", bestCpu, bestWall);
    return 0;
}
