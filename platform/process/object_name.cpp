/*
 * Turns an object's name into a word fit for a file name, and finds the private folder of the
 * user's run-time objects. The word depends on the name's bytes alone, so two processes that use
 * one name arrive at the same word. The folder is checked afresh at each call, and an empty result
 * tells the caller to give up.
 */
#include "platform/process/object_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/text/sjis.h"

namespace platform::process {

namespace {
constexpr std::size_t kMaxCleanLength = 160;

bool IsKept(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
        c == '-';
}

std::uint32_t Fnv1a(const std::string& bytes)
{
    // Processes meet through names that hold this value, so the constants and the order, XOR
    // before multiply, must stay the same; the product wraps at 32 bits.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}
} // namespace

std::string SanitiseObjectName(const std::string& cp932Name)
{
    const std::string utf8 = text::CP932ToUTF8(cp932Name);
    std::string clean;
    bool changed = utf8.empty() || utf8.size() > kMaxCleanLength;
    // This counts UTF-8 bytes, not characters: the pair 83 5C becomes E3 82 BD and so gives "___"
    // before the hash.
    for (std::size_t i = 0; i < utf8.size() && i < kMaxCleanLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (IsKept(c)) {
            clean += static_cast<char>(c);
        } else {
            clean += '_';
            changed = true;
        }
    }
    // "." and ".." are not usable as file names.
    if (clean == "." || clean == "..")
        changed = true;
    if (changed) {
        char hash[16];
        std::snprintf(hash, sizeof hash, "~%08x", Fnv1a(cp932Name));
        clean += hash;
    }
    return clean;
}

std::string RuntimeDirectory()
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    std::string dir;
    if (xdg && xdg[0] == '/') {
        dir = xdg;
    } else {
        dir = "/tmp/tobinrun-" + std::to_string(static_cast<unsigned long>(getuid()));
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return {};
    }
    // Another user may have made the folder first: use it only when it is ours and private.
    struct stat st {};
    // lstat does not follow links, so a symbolic link in the folder's place is refused.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
    return dir;
}

} // namespace platform::process
