/*
 * Downloads one HTTP response body at a time on a worker thread and offers it to scripts, together
 * with a few text conversions, through the function table at the end. RequestGet and RequestPost
 * go through Start, which ends the previous request, cuts the URL into members and launches Work;
 * Work builds its request from those members and appends each received piece to response_ under
 * responseLock_. A script polls IsDownloading until it is false and then takes the body with
 * GetDataString. Finish is the common way to end a request: it signals a running worker, joins it
 * and clears the stop state.
 */
#include "services/script/http_downloader.h"

#include <climits>
#include <cstring>

#include "base/interfaces/string.h"
#include "base/usernotice/message_box.h"
#include "platform/net/http.h"
#include "platform/text/sjis.h"

namespace httpdownloader {

bool CApp::RequestGet(const char* url) { return Start(url, "GET", ""); }

bool CApp::RequestPost(const char* url, const char* data) { return Start(url, "POST", data); }

bool CApp::Start(const char* url, const char* verb, const char* data)
{
    // The old worker has to end before anything below changes, because Work reads the host, path,
    // verb and body members without a lock.
    Finish();
    {
        thread::CCriticalLock lock(responseLock_);
        response_.clear();
    }
    std::string rest = url ? url : "";
    secure_ = false;
    if (rest.rfind("http://", 0) == 0) {
        rest.erase(0, 7);
    } else if (rest.rfind("https://", 0) == 0) {
        rest.erase(0, 8);
        secure_ = true;
    }
    // Cuts at the first slash, which goes into neither part: "host/a/b" gives host_ "host" and
    // objectName_ "a/b", while "host" alone gives an empty object name. Text with neither prefix
    // is taken as a host with secure_ false.
    const std::size_t slash = rest.find('/');
    host_ = rest.substr(0, slash);
    objectName_ = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    verb_ = verb;
    postData_ = data ? data : "";
    if (!stopEvent_.Create())
        return ShowErrorMessage("%s", platform::text::Sjis("イベントの作成に失敗しました"));
    if (!worker_.Start(Work, this))
        return ShowErrorMessage("%s", platform::text::Sjis("スレッドの作成に失敗しました"));
    return true;
}

unsigned CApp::Work(void* self)
{
    auto& app = *static_cast<CApp*>(self);
    platform::net::HttpRequest request;
    request.secure = app.secure_;
    request.host = app.host_;
    request.path = app.objectName_;
    request.verb = app.verb_;
    request.body = app.postData_;
    platform::net::Perform(
        request,
        [&app](const unsigned char* data, std::size_t size) {
            // GetDataSize may read response_ from another thread while pieces arrive, and an
            // insert can move the whole buffer.
            thread::CCriticalLock lock(app.responseLock_);
            app.response_.insert(app.response_.end(), data, data + size);
            return true;
        },
        // The flag spares each piece a wait on the event's lock; the event stays the signal.
        [&app] { return app.stopRequested_.load(std::memory_order_acquire) && app.stopEvent_.Wait(0); });
    return 0;
}

void CApp::Finish()
{
    if (worker_.IsRunning()) {
        // The event is set before the flag is released, so a worker that sees the flag also finds
        // the event signalled. In the other order it could see the flag, miss the event and go on
        // receiving.
        stopEvent_.Set();
        stopRequested_.store(true, std::memory_order_release);
    }
    // The worker's stop check uses the event, so it is closed only after the join. With no worker
    // left, the flag can then be cleared with relaxed ordering, ready for the next Start.
    worker_.Wait();
    stopEvent_.Close();
    stopRequested_.store(false, std::memory_order_relaxed);
}

bool CApp::IsDownloading()
{
    if (worker_.IsRunning())
        return true;
    // The worker has ended by itself; this joins it and closes the event but keeps response_ for
    // GetDataString.
    Finish();
    return false;
}

int CApp::GetDataSize() const
{
    thread::CCriticalLock lock(responseLock_);
    // Bodies longer than an int can express are reported as INT_MAX.
    return response_.size() > INT_MAX ? INT_MAX : static_cast<int>(response_.size());
}

bool CApp::GetDataString(IString* text)
{
    if (worker_.IsRunning())
        return false;
    // After this join nothing else appends to response_, so the copy below needs no lock. A null
    // text still gives true.
    Finish();
    if (text) {
        // The script's text ends at the first 0 byte of the body.
        const std::string body(response_.begin(), response_.end());
        text->Set(body.c_str());
    }
    return true;
}

bool ConvertUTF8ToSJIS(IString* text)
{
    const char* value = text ? text->Get() : nullptr;
    // Null text gives false; an empty text counts as converted and is left alone.
    if (!text || !value || !*value)
        return text != nullptr;
    text->Set(platform::text::UTF8ToCP932(value, " ").c_str());
    return true;
}

bool ConvertSJISToUTF8(IString* text)
{
    const char* value = text ? text->Get() : nullptr;
    if (!text || !value || !*value)
        return text != nullptr;
    text->Set(platform::text::CP932ToUTF8(value).c_str());
    return true;
}

std::string EncodeToLetters(const std::string& bytes)
{
    std::string letters;
    letters.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        // 26 * 26 = 676 covers all byte values. Byte 200 gives 200 / 26 = 7 and 200 % 26 = 18, so
        // "HS"; the first letter goes no further than 'J', for 255 / 26 = 9.
        letters += static_cast<char>('A' + b / 26);
        letters += static_cast<char>('A' + b % 26);
    }
    return letters;
}

bool DecodeFromLetters(const std::string& letters, std::string& bytes)
{
    if (letters.size() % 2 != 0)
        return false;
    // An odd length has returned before this, leaving bytes as it was. The two parameters must be
    // different strings, as this clears one before the other is read.
    bytes.clear();
    for (std::size_t i = 0; i < letters.size(); i += 2) {
        // Reverses EncodeToLetters: "HS" gives 7 and 18, and 26 * 7 + 18 = 200.
        const int high = static_cast<unsigned char>(letters[i]) - 'A';
        const int low = static_cast<unsigned char>(letters[i + 1]) - 'A';
        bytes += static_cast<char>((26 * high + low) & 0xFF); // modulo 256, also for letters below 'A'
    }
    return true;
}

} // namespace httpdownloader

namespace {

CComponentSlot<httpdownloader::CApp, SlotRelease::Delete> g_slot("HTTPDownloader");

using httpdownloader::CApp;
using Args = CLibraryArgs;

// Every function is served; without the component the answer is 0.
template <std::intptr_t (*run)(CApp& app, const Args& a)>
constexpr LibraryHandler OnApp = ServeOnObject<g_slot, run, WithoutObject::AnswerZero>;

// Adapts a conversion to the handler signature. It needs no CApp, so these functions work without
// the component, unlike those wrapped in OnApp.
template <bool (*convert)(IString*)>
bool Convert(const Args& a, std::intptr_t* result)
{
    *result = convert(a.Str(0)) ? 1 : 0;
    return true;
}

bool EncodeText(IString* text)
{
    if (!text)
        return false;
    text->Set(httpdownloader::EncodeToLetters(TextOf(text)).c_str());
    return true;
}

bool DecodeText(IString* text)
{
    std::string bytes;
    if (!text || !httpdownloader::DecodeFromLetters(TextOf(text), bytes))
        return false;
    // The text ends at the first decoded 0 byte, which the pair "AA" produces.
    text->Set(bytes.c_str());
    return true;
}

// StopDownload returns nothing, so its handler uses the comma operator to run it and then answer
// 0.
constexpr LibraryFunction kFunctions[] = {
    {0, "RequestGet", 1, OnApp<[](CApp& h, const Args& a) -> std::intptr_t { return h.RequestGet(a.Text(0)); }>},
    {1, "RequestPost", 2,
     OnApp<[](CApp& h, const Args& a) -> std::intptr_t { return h.RequestPost(a.Text(0), a.Text(1)); }>},
    {2, "IsDownloading", 0, OnApp<[](CApp& h, const Args&) -> std::intptr_t { return h.IsDownloading(); }>},
    {3, "StopDownload", 0, OnApp<[](CApp& h, const Args&) -> std::intptr_t { return h.StopDownload(), 0; }>},
    {4, "GetDataSize", 0, OnApp<[](CApp& h, const Args&) -> std::intptr_t { return h.GetDataSize(); }>},
    {5, "GetDataString", 1, OnApp<[](CApp& h, const Args& a) -> std::intptr_t { return h.GetDataString(a.Str(0)); }>},
    {6, "ConvertUTF8ToSJIS", 1, Convert<httpdownloader::ConvertUTF8ToSJIS>},
    {7, "ConvertSJISToUTF8", 1, Convert<httpdownloader::ConvertSJISToUTF8>},
    {8, "EncodeToLetters", 1, Convert<EncodeText>},
    {9, "DecodeFromLetters", 1, Convert<DecodeText>},
};

const ScriptLibrary kLibrary{"HTTPDownloader", kFunctions};

} // namespace

const ComponentDescriptor kHTTPDownloaderComponent{"HTTPDownloader", CreateSlotObject<g_slot>,
                                                   ReleaseSlotObject<g_slot>, &kLibrary};

httpdownloader::CApp* GetHTTPDownloader() { return g_slot.Get(); }
