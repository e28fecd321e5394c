#include <curl/curl.h>
#include <signal.h>

#include <csignal>
#include <mutex>

#include "platform/net/http.h"

namespace platform::net {

namespace {

std::mutex g_settingsLock;
std::string g_extraAuthorities;

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // TLS writes to a peer that has closed raise SIGPIPE, which would end the
        // whole game; a closed connection is an ordinary failed transfer here.
        struct sigaction current {};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGPIPE, SIG_IGN);
    });
}

struct Transfer {
    const HttpRequest& request;
    const HttpSink& sink;
    const HttpStopQuery& stop;
    std::size_t received = 0;
    bool stopped = false;
    bool cut = false;
};

std::size_t OnBody(char* data, std::size_t, std::size_t size, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->stop && t->stop()) {
        t->stopped = true;
        return CURL_WRITEFUNC_ERROR;
    }
    std::size_t take = size;
    if (t->request.maxBodyBytes - t->received < take) {
        take = t->request.maxBodyBytes - t->received;
        t->cut = true;
    }
    if (take > 0 && !t->sink(reinterpret_cast<const unsigned char*>(data), take)) {
        t->stopped = true;
        return CURL_WRITEFUNC_ERROR;
    }
    t->received += take;
    return t->cut ? CURL_WRITEFUNC_ERROR : size;
}

// Called at least once a second while the transfer waits, so a stop is seen without a byte arriving.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->stop && t->stop()) {
        t->stopped = true;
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
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl)
        return HttpResult::Failed;
    Transfer transfer{request, sink, stop};
    const std::string url = (request.secure ? "https://" : "http://") + request.host + "/" + request.path;
    std::string authorities;
    {
        std::lock_guard lock(g_settingsLock);
        authorities = g_extraAuthorities;
    }
    curl_slist* headers = nullptr;
    // A fresh copy from the server, never a cached one.
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    const bool post = request.verb == "POST";
    if (post)
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, request.agent.c_str());
    curl_easy_setopt(curl, CURLOPT_REFERER, request.host.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (post) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!authorities.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, authorities.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, request.stallTimeoutS);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (transfer.stopped)
        return HttpResult::Stopped;
    if (transfer.cut)
        return HttpResult::Cut;
    return code == CURLE_OK ? HttpResult::Complete : HttpResult::Failed;
}

} // namespace platform::net
