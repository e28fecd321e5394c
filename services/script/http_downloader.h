#pragma once
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "base/component/component_descriptor.h"
#include "base/thread/critical_section.h"
#include "base/thread/event.h"
#include "base/thread/thread.h"

class IString;

namespace httpdownloader {

// The HTTPDownloader component: one GET or POST request at a time on a
// worker thread, stopped through an event; the script polls and then reads
// the body as text.
class CApp {
public:
    CApp() = default;
    ~CApp() { Finish(); }
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    bool RequestGet(const char* url);
    bool RequestPost(const char* url, const char* data);
    // True while the worker runs; otherwise the request is finished.
    bool IsDownloading();
    void StopDownload() { Finish(); }
    // The bytes received so far, also while the worker runs.
    int GetDataSize() const;
    // False while the worker runs; otherwise the body up to its first 0 byte.
    bool GetDataString(IString* text);

    bool IsSecure() const { return secure_; }
    const std::string& GetHost() const { return host_; }
    const std::string& GetObjectName() const { return objectName_; }

private:
    bool Start(const char* url, const char* verb, const char* data);
    // Signals a running worker to stop and waits for its end; the response stays.
    void Finish();
    static unsigned Work(void* self);

    thread::CThread worker_;
    thread::CEvent stopEvent_;
    std::atomic<bool> stopRequested_{false};
    bool secure_ = false;
    std::string host_;
    std::string objectName_;
    std::string postData_;
    std::string verb_;
    mutable thread::CCriticalSection responseLock_;
    std::vector<unsigned char> response_;
};

// Text conversions in place (empty texts stay as they are). A character
// without a Shift-JIS form becomes a space.
bool ConvertUTF8ToSJIS(IString* text);
bool ConvertSJISToUTF8(IString* text);
// Each byte b as the letters 65 + b / 26 and 65 + b % 26, and back; a text of
// odd length does not decode.
std::string EncodeToLetters(const std::string& bytes);
bool DecodeFromLetters(const std::string& letters, std::string& bytes);

} // namespace httpdownloader

// The HTTPDownloader component as the main system lists it, with its script library "HTTPDownloader".
extern const ComponentDescriptor kHTTPDownloaderComponent;
// The slot's object without a reference added, or null.
httpdownloader::CApp* GetHTTPDownloader();
