#pragma once
// The one file of a fuzz target's process whose readers take a path: made
// once, rewritten for each input, removed at exit. In memory where there is
// such a folder: rewriting a file on disk thousands of times waits for the disk.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

inline const std::string& TemporaryFilePath()
{
    static const std::string path = [] {
        for (const char* folder : {"/dev/shm", "/tmp"}) {
            std::string name = std::string(folder) + "/fuzz_input.XXXXXX";
            const int fd = mkstemp(name.data());
            if (fd < 0)
                continue;
            close(fd);
            return name;
        }
        return std::string("/tmp/fuzz_input");
    }();
    // Registered once the path is made, so that it runs before the path is destroyed.
    static const bool removed = (std::atexit([] { std::remove(path.c_str()); }), true);
    (void)removed;
    return path;
}

// Writes the bytes as the file's whole contents; false when they could not be written.
inline bool WriteTemporaryFile(const void* data, std::size_t size)
{
    std::FILE* file = std::fopen(TemporaryFilePath().c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}
