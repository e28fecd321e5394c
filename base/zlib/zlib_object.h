#pragma once
#include "base/interfaces/zlib.h"

// A new compressor or decompressor (one reference) for the zlib interface GUIDs; null for any other.
IInterface* CreateZlibObject(const GUID& id);
// A new decompressor (one reference), without a GUID.
IDecompressor* CreateZlibDecompressor();
