/*
 * Performs blocking HTTP transfers with a libcurl that is loaded at run time. The first request
 * opens the library and looks up its functions; each request then builds its own handle, sets its
 * options and runs it to the end. During the run libcurl calls back with body pieces and progress,
 * and those callbacks record in a shared transfer record why they ended it. That record, more than
 * libcurl's return code, decides the result. The extra authorities are the one setting shared
 * between requests, and a lock guards them.
 */
#include <curl/curl.h>
#include <dlfcn.h>
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <mutex>

#include "platform/net/http.h"

namespace platform::net {

namespace {

// Guards g_extraAuthorities, which may be set on one thread while a request starts on another.
std::mutex g_settingsLock;
std::string g_extraAuthorities;

// libcurl and the ~30 libraries it pulls in are mapped at the first request,
// not when the process starts: most runs never make one.
struct CurlApi {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

// The slot's own type, taken from curl's header, gives the cast its target, so each pointer has
// the right signature.
template <class Function>
bool Resolve(void* library, const char* name, Function& slot)
{
    slot = reinterpret_cast<Function>(dlsym(library, name));
    return slot != nullptr;
}

// Null, after a message on standard error, when the library cannot be used.
const CurlApi* Curl()
{
    // Runs once even if several threads make the first request together, which also keeps the
    // global initialisation single. A failure is remembered too: later requests get null without
    // another try.
    static const CurlApi* api = []() -> const CurlApi* {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* error = dlerror();
            std::fprintf(stderr, "TobinRun: cannot load the HTTP library (%s)\n", error ? error : "?");
            return nullptr;
        }
        static CurlApi loaded;
        if (!Resolve(library, "curl_global_init", loaded.globalInit) ||
            !Resolve(library, "curl_easy_init", loaded.easyInit) ||
            !Resolve(library, "curl_easy_setopt", loaded.easySetopt) ||
            !Resolve(library, "curl_easy_perform", loaded.easyPerform) ||
            !Resolve(library, "curl_easy_cleanup", loaded.easyCleanup) ||
            !Resolve(library, "curl_slist_append", loaded.slistAppend) ||
            !Resolve(library, "curl_slist_free_all", loaded.slistFreeAll)) {
            std::fprintf(stderr, "TobinRun: the HTTP library lacks a function it needs\n");
            return nullptr;
        }
        loaded.globalInit(CURL_GLOBAL_DEFAULT);
        // TLS writes to a peer that has closed raise SIGPIPE, which would end the
        // whole game; a closed connection is an ordinary failed transfer here.
        struct sigaction current {};
        // Replaces the default action alone; a handler the program already installed stays in
        // place.
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGPIPE, SIG_IGN);
        return &loaded;
    }();
    return api;
}

// Lives on the stack of Perform and is reached by the callbacks through a plain pointer, which
// works because the transfer ends before Perform returns. The references are to the caller's own
// objects.
struct Transfer {
    const HttpRequest& request;
    const HttpSink& sink;
    const HttpStopQuery& stop;
    std::size_t received = 0;
    bool stopped = false;
    bool cut = false;
};

// Returning anything but the full size makes libcurl abort, so the flags tell a wanted stop or a
// cut apart from a real failure. An empty stop query is allowed, but the sink must be callable
// once a byte arrives.
std::size_t OnBody(char* data, std::size_t, std::size_t size, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->stop && t->stop()) {
        t->stopped = true;
        return CURL_WRITEFUNC_ERROR;
    }
    std::size_t take = size;
    // The subtraction cannot wrap, as received never passes the cap. With a cap of 100 and 90
    // received, a piece of 16 delivers 10 and cuts; a piece of exactly 10 fits and does not count
    // as a cut.
    if (t->request.maxBodyBytes - t->received < take) {
        take = t->request.maxBodyBytes - t->received;
        t->cut = true;
    }
    if (take > 0 && !t->sink(reinterpret_cast<const unsigned char*>(data), take)) {
        t->stopped = true;
        return CURL_WRITEFUNC_ERROR;
    }
    t->received += take;
    // After a cut the last part has already reached the sink, so aborting here loses nothing below
    // the cap.
    return t->cut ? CURL_WRITEFUNC_ERROR : size;
}

// Called at least once a second while the transfer waits, so a stop is seen without a byte arriving.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->stop && t->stop()) {
        t->stopped = true;
        // Any value other than zero makes libcurl abort the transfer.
        return 1;
    }
    return 0;
}

} // namespace

void SetExtraCertificateAuthorities(const std::string& pemFile)
{
    std::lock_guard lock(g_settingsLock);
    g_extraAuthorities = pemFile;
}

HttpResult Perform(const HttpRequest& request, const HttpSink& sink, const HttpStopQuery& stop)
{
    const CurlApi* api = Curl();
    if (!api)
        return HttpResult::Failed;
    CURL* curl = api->easyInit();
    if (!curl)
        return HttpResult::Failed;
    Transfer transfer{request, sink, stop};
    const std::string url = (request.secure ? "https://" : "http://") + request.host + "/" + request.path;
    std::string authorities;
    {
        // Copies the path under the lock, so the lock is not held during a transfer that may take
        // minutes.
        std::lock_guard lock(g_settingsLock);
        authorities = g_extraAuthorities;
    }
    curl_slist* headers = nullptr;
    // A fresh copy from the server, never a cached one.
    headers = api->slistAppend(headers, "Cache-Control: no-cache");
    headers = api->slistAppend(headers, "Pragma: no-cache");
    const bool post = request.verb == "POST";
    if (post)
        headers = api->slistAppend(headers, "Content-Type: application/x-www-form-urlencoded");

    api->easySetopt(curl, CURLOPT_URL, url.c_str());
    api->easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed, up to ten, and this keeps them from leading to other schemes such as
    // file.
    api->easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api->easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api->easySetopt(curl, CURLOPT_MAXREDIRS, 10L);
    api->easySetopt(curl, CURLOPT_USERAGENT, request.agent.c_str());
    api->easySetopt(curl, CURLOPT_REFERER, request.host.c_str());
    api->easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    if (post) {
        // libcurl does not copy the body; the request must stay unchanged until the transfer is
        // done. The explicit size lets the body contain zero bytes.
        api->easySetopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        api->easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    api->easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate match the host name.
    api->easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!authorities.empty())
        api->easySetopt(curl, CURLOPT_CAINFO, authorities.c_str());
    api->easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    // Together with the next option: less than one byte per second over the stall time ends the
    // transfer as failed.
    api->easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api->easySetopt(curl, CURLOPT_LOW_SPEED_TIME, request.stallTimeoutS);
    // Keeps libcurl from using signals for its timeouts, which would not suit requests on several
    // threads.
    api->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    api->easySetopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    api->easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    api->easySetopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    api->easySetopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Progress calls are off by default; without this OnProgress would never run.
    api->easySetopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = api->easyPerform(curl);
    // The list is freed after the transfer because the handle refers to it without copying.
    api->slistFreeAll(headers);
    api->easyCleanup(curl);
    // The flags come first, as an abort by a callback also gives an error code. Stopped outranks
    // Cut when the sink refuses the final, shortened piece.
    if (transfer.stopped)
        return HttpResult::Stopped;
    if (transfer.cut)
        return HttpResult::Cut;
    return code == CURLE_OK ? HttpResult::Complete : HttpResult::Failed;
}

} // namespace platform::net
