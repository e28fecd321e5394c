/*
 * Serves a single connection on a Unix socket from a thread of its own. The constructor listens
 * before it starts the thread, so a sender can connect as soon as the object exists. The thread
 * decodes the packet, copies the shared block into the fields and only then replies, so a sender
 * that has the reply finds the fields filled in; no lock guards them before that.
 */
#pragma once
// The development environment's end of the link: takes one message on the
// socket of its window, reads the named shared block while handling it, and
// answers.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "platform/process/ide_link.h"
#include "platform/process/shared_memory.h"

namespace testsupport {

struct FakeEnvironment {
    int listener = -1;
    std::thread thread;
    std::string blockName;
    std::string socketPath;
    unsigned message = 0;
    std::uint64_t wparam = 0;
    std::string text;
    std::size_t blockSize = 0;
    mode_t mode = 0;

    FakeEnvironment(void* window, std::string block) : blockName(std::move(block))
    {
        const std::string path = socketPath = platform::ide::SocketPath(window);
        listener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        // A socket file already at this path makes bind fail, hence the unlink in the destructor.
        EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
        EXPECT_EQ(listen(listener, 1), 0);
        thread = std::thread([this] { Serve(); });
    }
    ~FakeEnvironment()
    {
        // Nothing came: wake the accept so the thread ends.
        shutdown(listener, SHUT_RDWR);
        // Joined before the close, as the thread may still be using the listener.
        thread.join();
        close(listener);
        unlink(socketPath.c_str());
    }
    void Serve()
    {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0)
            return;
        unsigned char packet[20];
        // A stream may deliver the packet in pieces, so this waits for all 20 bytes; a sender that
        // closes early gets no reply.
        if (recv(fd, packet, sizeof packet, MSG_WAITALL) == 20) {
            message = packet[0] | packet[1] << 8 | packet[2] << 16 | unsigned(packet[3]) << 24;
            // Bytes 4 to 11, lowest first: 05 01 and six zeros give 0x0105, or 261.
            for (int i = 7; i >= 0; --i)
                wparam = wparam << 8 | packet[4 + i];
            const int shm = shm_open(platform::process::CSharedMemory::SystemName(blockName.c_str()).c_str(), O_RDONLY, 0);
            struct stat st {};
            // An empty block is skipped, since mmap refuses a length of 0.
            if (shm >= 0 && fstat(shm, &st) == 0 && st.st_size > 0) {
                blockSize = static_cast<std::size_t>(st.st_size);
                mode = st.st_mode & 0777;
                void* data = mmap(nullptr, blockSize, PROT_READ, MAP_SHARED, shm, 0);
                text.assign(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), blockSize));
                munmap(data, blockSize);
            }
            if (shm >= 0)
                close(shm);
            const char reply = 1;
            // Sent even when the block could not be read; the flag turns a vanished sender into an
            // error instead of a SIGPIPE.
            send(fd, &reply, 1, MSG_NOSIGNAL);
        }
        close(fd);
    }
};

} // namespace testsupport
