#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace platform::net {

// One HTTP or HTTPS request as the engine makes them: the verb to the path on
// the host (a port written after the host is honoured), the host as the
// referrer, the agent name, no cached copy, and for a POST the form content
// type. HTTPS always verifies the peer's certificate and its host name.
struct HttpRequest {
    bool secure = false;
    std::string host;
    std::string path;         // without the leading slash
    std::string verb = "GET"; // or "POST"
    std::string body;         // of a POST, as a form
    std::string agent = "Downloader";
    long connectTimeoutMs = 30000;
    long stallTimeoutS = 60;                      // no byte for this long ends the transfer
    std::size_t maxBodyBytes = 512 * 1024 * 1024; // the body is cut here
};

enum class HttpResult { Complete, Stopped, Failed, Cut };

// Receives each piece of the body as it arrives; answering false stops the transfer.
using HttpSink = std::function<bool(const unsigned char* data, std::size_t size)>;
// Asked between pieces and while waiting for the peer; answering true stops the transfer.
using HttpStopQuery = std::function<bool()>;

// Runs the request on the calling thread until the body is complete, the
// transfer fails or times out, the body reaches its cap, or stop answers true.
HttpResult Perform(const HttpRequest& request, const HttpSink& sink, const HttpStopQuery& stop);

// Certificate authorities trusted besides the system's (a PEM file); empty for
// the system's alone. Tests name the authority they made.
void SetExtraCertificateAuthorities(const std::string& pemFile);

} // namespace platform::net
