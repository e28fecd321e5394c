#pragma once
#include "base/component/shared_ref_counted.h"
#include "base/interfaces/i_decode_cg.h"

namespace encodecg {

// What the encoder needs to know of its source surface for one call.
struct CBMPInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int bytesPerPixel = 0;
    int pitch = 0;
    int alphaPitch = 0;
    bool hasPixel = false;
    bool hasAlpha = false;
    unsigned char* pixels = nullptr; // pixel (0, 0) when the surface has pixels
    unsigned char* alpha = nullptr;  // separate alpha plane's (0, 0), when there is one

    explicit CBMPInfo(ISurface& surface);
};

// Writes a surface as a version 2 QNT file.
class CApp final : public CSharedRefCounted<IEncodeCG> {
public:
    IMemory* Encode(ISurface* surface, int unused) override;

private:
    ~CApp() override = default;
};

} // namespace encodecg

// A new encoder (one reference) for the IEncodeCG GUID, null for any other.
IEncodeCG* CreateEncodeCGObject(const GUID& id);
