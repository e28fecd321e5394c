#include "services/http_downloader.h"

namespace {
CComponentSlot<httpdownloader::CApp, SlotRelease::Delete> g_slot("HTTPDownloader");
// No function is served until the library is built.
const ScriptLibrary kLibrary{"HTTPDownloader", {}};
} // namespace

const ComponentDescriptor kHTTPDownloaderComponent{"HTTPDownloader", CreateSlotObject<g_slot>,
                                                   ReleaseSlotObject<g_slot>, &kLibrary};

httpdownloader::CApp* GetHTTPDownloader() { return g_slot.Get(); }
