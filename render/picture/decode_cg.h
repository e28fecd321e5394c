#pragma once
#include "base/component/component_descriptor.h"
#include "base/component/ref_counted.h"
#include "base/component/ref_ptr.h"
#include "base/interfaces/i_decode_cg.h"

namespace decodecg {

// Picture type numbers that GetType answers.
enum PictureType {
    kTypeUnknown = -1,
    kTypePMS = 0,
    kTypeBMP = 1,
    kTypeQNT = 2,
    kTypeJPEG = 3,
    kTypeQJP = 4,
    kTypePNG = 5,
    kTypeTGA = 6,
};

// The DecodeCG component: detects the type of picture bytes and decodes them.
class CDecodeCG final : public CRefCounted<IDecodeCG2> {
public:
    CDecodeCG();
    ICGSurface* Decode(const void* data, int size) override;
    int GetType(const void* data, int size) override;
    // Answers the two decoder interface GUIDs with itself (reference added).
    void* QueryInterface(const GUID& id);

private:
    // The decoders' reference to the global surface factory, taken when the
    // component is made (null when there is no factory yet).
    RefPtr<ISurfaceFactory> factory_;
};

} // namespace decodecg

// The DecodeCG component as the main system lists it.
extern const ComponentDescriptor kDecodeCGComponent;
// The slot's object without a reference added, or null.
decodecg::CDecodeCG* GetDecodeCGComponent();
