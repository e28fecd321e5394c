/*
 * Sends a small window message to another process over a Unix socket and waits for a one-byte
 * answer. The socket's path is derived from the window value, so both ends must agree on it. Each
 * call opens its own connection and reports true once the reply arrives.
 */
#include "platform/process/ide_link.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/process/object_name.h"

namespace platform::ide {

namespace {
constexpr int kTimeoutMs = 1000;

// Writes the lowest byte first whatever the machine's own order: 0x0102 in 4 bytes becomes 02 01
// 00 00.
void PutLE(unsigned char* out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}
} // namespace

std::string SocketPath(void* window)
{
    const std::string dir = process::RuntimeDirectory();
    if (dir.empty())
        return {};
    char name[64];
    std::snprintf(name, sizeof name, "/tobinrun-ide-%llx.sock",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
    return dir + name;
}

bool SendMessage(void* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam)
{
    if (!window)
        return false;
    const std::string path = SocketPath(window);
    sockaddr_un addr{};
    // The path must leave room for its terminating zero, which the copy below includes.
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        return false;
    // Only a socket of this user may receive what the engine prints.
    struct stat st {};
    // lstat does not follow links, so a symbolic link at this path is refused even if it leads to
    // a socket.
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != getuid())
        return false;

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Bounds each send and receive to one second, so a silent peer cannot block the caller for
    // good.
    timeval timeout{kTimeoutMs / 1000, (kTimeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);

    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    if (ok) {
        // Fixed layout of 4 + 8 + 8 bytes without padding: message, wparam, lparam.
        unsigned char packet[20];
        PutLE(packet, message, 4);
        PutLE(packet + 4, wparam, 8);
        PutLE(packet + 12, static_cast<std::uint64_t>(lparam), 8);
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE.
        ok = send(fd, packet, sizeof packet, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof packet);
    }
    if (ok) {
        unsigned char reply = 0;
        ssize_t n;
        do
            n = recv(fd, &reply, 1, 0);
        while (n < 0 && errno == EINTR);
        // Any byte counts as the answer; a closed connection gives 0 and a timeout -1, and both
        // fail.
        ok = n == 1;
    }
    close(fd);
    return ok;
}

} // namespace platform::ide
