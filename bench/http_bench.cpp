// A GET of a large document from a loopback server: the downloader (worker
// thread, stop checks, body under a lock, the script's polling) against a bare
// libcurl transfer into memory, over HTTP and HTTPS, at three sizes.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/http.h"
#include "services/script/http_downloader.h"
#include "tests/services/script/loopback_http_server.h"

namespace {

// Runs an HTTP and an HTTPS server on loopback and times two clients fetching a body of a chosen
// size. The size travels in the URL path: Url writes it, the server's handler turns it back into
// the filler length, and each client compares the received byte count with it. The servers and
// certificates are built once, on first use, and shared by all the cases, which skip if that setup
// failed.
struct Servers {
    Servers()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "httpbench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern then holds the real path. On failure the
        // servers stay null and ready stays false, so callers check ready before calling Url.
        if (!mkdtemp(pattern.data()))
            return;
        folder = pattern;
        ready = testhttp::MakeCertificates(folder, "localhost", certificates);
        auto serve = [](const testhttp::Request& r) {
            // Drops the leading slash and parses the rest: "/4194304" asks for 4 MiB.
            return testhttp::Response{.filler = std::stoul(r.target.substr(1))};
        };
        http = std::make_unique<testhttp::LoopbackServer>(serve);
        https = std::make_unique<testhttp::LoopbackServer>(serve, &certificates);
        // Gives the downloader's network layer the test authority; BareCurl passes the same file
        // through CURLOPT_CAINFO.
        platform::net::SetExtraCertificateAuthorities(certificates.authority);
    }
    ~Servers() { std::filesystem::remove_all(folder); }

    std::string Url(bool secure, std::size_t size) const
    {
        return std::string(secure ? "https://localhost:" : "http://localhost:") +
            std::to_string(secure ? https->Port() : http->Port()) + "/" + std::to_string(size);
    }

    std::string folder;
    bool ready = false;
    testhttp::Certificates certificates;
    std::unique_ptr<testhttp::LoopbackServer> http;
    std::unique_ptr<testhttp::LoopbackServer> https;
};

Servers& Shared()
{
    static Servers servers;
    return servers;
}

// The argument is in MiB: 4 << 20 is 4,194,304 bytes.
std::size_t Size(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)) << 20; }

// As a script does: start the request, then poll once a millisecond.
void Downloader(benchmark::State& state, bool secure)
{
    Servers& servers = Shared();
    if (!servers.ready)
        return state.SkipWithError("no certificates");
    const std::string url = servers.Url(secure, Size(state));
    httpdownloader::CApp app;
    for (auto _ : state) {
        app.RequestGet(url.c_str());
        // The sleep is part of the measured time, so a finished transfer may go unnoticed for
        // about a millisecond, which weighs most on the smallest size.
        while (app.IsDownloading())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (static_cast<std::size_t>(app.GetDataSize()) != Size(state))
            return state.SkipWithError("short body");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Size(state)));
}

// libcurl passes an element size of 1, so the third parameter is the byte count. Returning any
// other number would abort the transfer.
std::size_t Append(char* data, std::size_t, std::size_t size, void* user)
{
    auto* body = static_cast<std::vector<unsigned char>*>(user);
    body->insert(body->end(), data, data + size);
    return size;
}

void BareCurl(benchmark::State& state, bool secure)
{
    Servers& servers = Shared();
    if (!servers.ready)
        return state.SkipWithError("no certificates");
    const std::string url = servers.Url(secure, Size(state));
    for (auto _ : state) {
        // Starts empty in each iteration, so its size counts this transfer alone and its growth is
        // timed too.
        std::vector<unsigned char> body;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, servers.certificates.authority.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        if (body.size() != Size(state))
            return state.SkipWithError("short body");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Size(state)));
}

void BM_DownloaderHttp(benchmark::State& state) { Downloader(state, false); }
void BM_BareCurlHttp(benchmark::State& state) { BareCurl(state, false); }
void BM_DownloaderHttps(benchmark::State& state) { Downloader(state, true); }
void BM_BareCurlHttps(benchmark::State& state) { BareCurl(state, true); }

// Sizes in MiB; each pair runs side by side.
BENCHMARK(BM_DownloaderHttp)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareCurlHttp)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DownloaderHttps)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareCurlHttps)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
