#pragma once
#include <cstdint>
#include <string>

namespace platform::ide {

// The link to an external development environment. Its "window handle" (the
// number given by the command line) names a Unix-domain stream socket
//   <runtime folder>/tobinrun-ide-<handle in lower-case hex>.sock
// A message is 20 bytes, little-endian: message (u32), wparam (u64), lparam (i64).
// The environment answers with one byte once it has handled the message.
std::string SocketPath(void* window);

// Sends the message and waits (at most a second) for the answer; false when no
// environment listens there, the socket is not this user's, or no answer came.
bool SendMessage(void* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

} // namespace platform::ide
