/*
 * Tells a picture's format from its bytes and passes them to the matching decoder. The component's
 * object sits in a slot that the descriptor at the end creates and releases, and it keeps the
 * surface factory it found when it was made. Decode starts from an empty picture, lets the decoder
 * chosen by GetType fill it, and returns null unless that ends with a surface set.
 */
#include "render/picture/decode_cg.h"

#include <cstring>

#include "base/component/component_slot.h"
#include "base/component/ref_ptr.h"
#include "render/picture/cg_surface.h"
#include "render/picture/picture_decoders.h"
#include "render/surface_factory.h"

namespace decodecg {
namespace {

CComponentSlot<CDecodeCG, SlotRelease::Release> g_slot("DecodeCG");

constexpr unsigned char kJfifStart[4] = {0xFF, 0xD8, 0xFF, 0xE0};
constexpr unsigned char kJfifName[5] = {'J', 'F', 'I', 'F', 0};
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::size_t kTgaFooterText = 18;

bool TgaFooter(const unsigned char* p, std::size_t size)
{
    // The last byte must be 0 so that strcmp stops inside the buffer. The longer text has 17
    // characters and fills the 18 bytes with its terminator; the shorter one ends a byte earlier.
    if (size < kTgaFooterText || p[size - 1] != 0)
        return false;
    const char* text = reinterpret_cast<const char*>(p + size - kTgaFooterText);
    return std::strcmp(text, "TRUEVISION-TARGA") == 0 || std::strcmp(text, "TRUEVISION-XFILE.") == 0;
}

} // namespace

// The factory is looked up only here, so it has to exist before this component: with a null one,
// CDecodeBMP and CDecodePMS refuse every picture.
CDecodeCG::CDecodeCG() : factory_(RefPtr<ISurfaceFactory>::Adopt(GetSurfaceFactory())) {}

int CDecodeCG::GetType(const void* data, int size)
{
    if (!data || size < 3)
        return kTypeUnknown;
    const auto* p = static_cast<const unsigned char*>(data);
    const auto n = static_cast<std::size_t>(size);
    if (p[0] == 'P' && p[1] == 'M')
        return kTypePMS;
    if (p[0] == 'B' && p[1] == 'M')
        return kTypeBMP;
    if (std::memcmp(p, "QNT", 3) == 0)
        return kTypeQNT;
    if (std::memcmp(p, "QJP", 3) == 0)
        return kTypeQJP;
    // The name ends at byte 6 + 5 = 11, hence n > 10. Bytes 4 and 5 hold a segment length that
    // varies, so they are not compared.
    if (n > 10 && std::memcmp(p, kJfifStart, 4) == 0 && std::memcmp(p + 6, kJfifName, 5) == 0)
        return kTypeJPEG;
    if (n > 8 && std::memcmp(p, kPngSignature, 8) == 0)
        return kTypePNG;
    // Tried last, because this format is known by its end and not by its first bytes.
    if (TgaFooter(p, n))
        return kTypeTGA;
    return kTypeUnknown;
}

ICGSurface* CDecodeCG::Decode(const void* data, int size)
{
    if (!data || size <= 0)
        return nullptr;
    // The holder frees the picture, and a surface already set in it, on each failing return below.
    auto holder = RefPtr<CCGSurface>::Adopt(new CCGSurface);
    CCGSurface& picture = *holder.Get();
    const auto* p = static_cast<const unsigned char*>(data);
    const auto n = static_cast<std::size_t>(size);
    ISurfaceFactory* factory = factory_.Get();
    bool decoded = false;
    switch (GetType(data, size)) {
    case kTypePMS: decoded = CDecodePMS::Decode(p, n, picture, factory); break;
    case kTypeBMP: decoded = CDecodeBMP::Decode(p, n, picture, factory); break;
    case kTypeQNT: decoded = CDecodeQNT::Decode(p, n, picture, factory); break;
    // Takes no factory: this decoder creates its surface itself.
    case kTypeJPEG: decoded = CDecodeJPG::Decode(p, n, picture); break;
    case kTypeQJP: decoded = CDecodeQJP::Decode(p, n, picture, factory, *this); break;
    case kTypePNG: decoded = CDecodePNG::Decode(p, n, picture, factory); break;
    case kTypeTGA: decoded = CDecodeTGA::Decode(p, n, picture, factory); break;
    default: break;
    }
    // A picture is handed out only with its surface.
    if (!decoded || !picture.GetSurface())
        return nullptr;
    return holder.Release();
}

void* CDecodeCG::QueryInterface(const GUID& id)
{
    // Both ids get the same pointer, cast to the interface before it becomes void; the caller must
    // release the reference added.
    if (id == guids::DecodeCG || id == guids::DecodeCG2) {
        AddRef();
        return static_cast<IDecodeCG2*>(this);
    }
    return nullptr;
}

} // namespace decodecg

const ComponentDescriptor kDecodeCGComponent{"DecodeCG", CreateSlotObject<decodecg::g_slot>,
                                             ReleaseSlotObject<decodecg::g_slot>, nullptr};

decodecg::CDecodeCG* GetDecodeCGComponent() { return decodecg::g_slot.Get(); }
