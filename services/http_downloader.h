#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"

namespace httpdownloader {

// The HTTPDownloader component; it holds no state until its subsystem is built.
class CApp {};

} // namespace httpdownloader

// The HTTPDownloader component as the main system lists it, with its script library "HTTPDownloader".
extern const ComponentDescriptor kHTTPDownloaderComponent;
// The slot's object without a reference added, or null.
httpdownloader::CApp* GetHTTPDownloader();
