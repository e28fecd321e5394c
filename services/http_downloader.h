#pragma once
#include <cstdint>
#include "base/interfaces/interface.h"

namespace httpdownloader {

// The HTTPDownloader component; it holds no state until its subsystem is built.
class CApp {};

} // namespace httpdownloader

// Replaces the HTTPDownloader slot's object with a new one; always true.
bool CreateHTTPDownloader();
void ReleaseHTTPDownloader();
// The slot's object without a reference added, or null.
httpdownloader::CApp* GetHTTPDownloader();
// Script library "HTTPDownloader".
bool CallHTTPDownloaderFunction(int function, std::intptr_t* args, std::intptr_t* result);
