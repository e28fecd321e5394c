#include "services/http_downloader.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<httpdownloader::CApp, SlotRelease::Delete> g_slot("HTTPDownloader");
}

bool CreateHTTPDownloader()
{
    g_slot.Replace(new httpdownloader::CApp);
    return true;
}

void ReleaseHTTPDownloader() { g_slot.Reset(); }

httpdownloader::CApp* GetHTTPDownloader() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallHTTPDownloaderFunction(int, std::intptr_t*, std::intptr_t*) { return false; }
