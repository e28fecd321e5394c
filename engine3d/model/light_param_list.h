#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/component/shared_ref_counted.h"
#include "base/fileimage/file_image_maker.h"
#include "base/interfaces/interface.h"

namespace sealengine {

class CResourceManager;

// A scene's light parameters: 41 floats by position, stored as the "LITP"
// block (tag, int32 version 0, the 41 values). Positions 0 to 32 have
// defaults; 33 to 40 belong to the script and survive a reset.
class CLightParamList : public CSharedRefCounted<IInterface> {
public:
    static constexpr std::size_t kValueCount = 41;
    static constexpr std::size_t kDefaultCount = 33;
    static constexpr std::size_t kBlockSize = 8 + 4 * kValueCount; // 172 bytes

    CLightParamList(); // one reference, the defaults, 0.0 at 33 to 40
    ~CLightParamList() override = default;
    CLightParamList(const CLightParamList&) = delete;
    CLightParamList& operator=(const CLightParamList&) = delete;

    // The reference count, atomic; the list deletes
    // itself when the last reference is given back.
    void AddReference() { AddRef(); }
    void ReleaseReference() { Release(); }

    // Back to 41 values (new ones 0.0) with the defaults at 0 to 32.
    void Reset();
    // False when source is null or holds another number of values.
    bool CopyFrom(const CLightParamList* source);
    // Appends the block; false when the list does not hold 41 values (the
    // eight header bytes are written all the same).
    bool Save(fileimage::CFileImageMaker& image) const;
    // Resets, then reads a block: false on another tag, a version other than
    // 0 or an image that ends early (the values read so far are kept).
    bool Load(fileimage::CFileImageAnalyser& image);

    std::vector<float>& Values() { return values_; }
    const std::vector<float>& Values() const { return values_; }

private:
    std::vector<float> values_;
};

// The block of that file read through the manager: one reference, the
// caller's, or null for a missing, empty or unreadable file.
CLightParamList* ReadLightParamList(CResourceManager& resources, const std::string& name);

} // namespace sealengine
