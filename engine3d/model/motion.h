#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/component/shared_ref_counted.h"
#include "base/interfaces/interface.h"
#include "base/math/vector_math.h"
#include "engine3d/model/bone.h"
#include "engine3d/model/key_track.h"

// A loaded motion: key-framed bone tracks from a ".mot" file and the material
// tracks of its MPR text, sampled into poses or blended into skin matrices.
// Time is in frames: key k of a bone track is frame k.
namespace sealengine {

class CMOTData;
class CResourceManager;

struct CMotionBoneTrack {
    std::string name; // Shift-JIS
    std::int32_t id = -1;
    std::int32_t parentId = -1;
    std::int32_t parentTrack = -1; // index, resolved after loading
    std::vector<CSQT> keys;        // key k = frame k
};

// Reference counted: it starts at 1 and Release deletes it at 0. A loaded
// motion is read-only: every object playing the same file shares it (see
// ReadMotionData), so sampling writes only into the caller's pose.
class CMotionData : public CSharedRefCounted<IInterface> {
public:
    // Where BlendMotions reads: keys c and d of motion A blended by t1 - c,
    // keys e and f of motion B by t2 - e, the two by w.
    struct BlendFrames {
        std::int32_t c = 0, d = 0, e = 0, f = 0;
        float t1 = 0, t2 = 0, w = 0;
    };

    CMotionData() = default; // one reference
    CMotionData(const CMotionData&) = delete;
    CMotionData& operator=(const CMotionData&) = delete;

    // Reads the ".mot" image (unit scale 0.0254) and, when given, the MPR
    // text; a bad MPR text is reported and the load still succeeds. False
    // for an unreadable image or parent links that loop.
    bool LoadMOT(const void* image, std::size_t size, const char* text, std::size_t textSize);
    void Clear();
    bool CopyTracks(const CMOTData& mot);
    // Parent ids to track indices; false, with every parent track -1, when
    // following them from some track never reaches a root.
    bool ResolveParents();
    // Appends the MPR text's material keys and sorts each track by frame.
    // On failure the keys appended so far stay, unsorted.
    bool ParseMPR(const char* text, std::size_t size);

    // Every track's transform at time t into pose (resized to the track count).
    void SampleFrame(std::vector<CSQT>& pose, float t) const;
    // m = m · L(i) · L(parent of i) · … · L(root), with L the blend of this
    // motion and b at frames; m's last column is (0, 0, 0, 1), as every L's.
    void AccumulateBlendMatrix(math::Matrix4& m, std::int32_t track, const BlendFrames& frames,
                               const CMotionData& b) const;

    // The first track of exactly this name, -1 when none.
    std::int32_t FindTrack(const std::string& name) const;
    std::int32_t GetTrackCount() const { return static_cast<std::int32_t>(tracks.size()); }
    // (r, g, b, a) at time t; (1, 1, 1, 1) and (0, 0, 0, 0) without keys.
    std::array<float, 4> GetObjectMulDiffuse(float t) const;
    std::array<float, 4> GetObjectAddAmbient(float t) const;

    std::int32_t frameCount = 0;
    std::vector<CMotionBoneTrack> tracks;
    std::vector<CMulColorKey> objectMulDiffuse;
    std::vector<CAddColorKey> objectAddAmbient;
    std::vector<CMulAlphaKey> objectMulAlpha;
    std::map<std::string, std::vector<CMulColorKey>> meshMulDiffuse;
    std::map<std::string, std::vector<CAddColorKey>> meshAddAmbient;
    std::map<std::string, std::vector<CMulAlphaKey>> meshMulAlpha;
    std::map<std::string, std::vector<CIndexKey>> meshTextureAnime;

protected:
    ~CMotionData() override = default;

private:
    void SortKeys();
};

// One matrix per track of a: the bone's world transform from a at t1
// blended with b at t2 by w (0 gives a, 1 gives b's transforms on a's
// hierarchy). A track that b lacks, or a motion without frames, counts as
// the identity transform.
void BlendMotions(std::vector<math::Matrix4>& matrices, float t1, const CMotionData& a, const CMotionData& b, float t2,
                  float w);

// The motion folder\motion.mot with its ".mpr" text when there is one, read
// through the manager and shared by file name in its store (CMotionCache in
// motion.cpp) until the frame's trim finds it held by the store alone: one
// reference, the caller's, or null.
RefPtr<CMotionData> ReadMotionData(CResourceManager& resources, const std::string& folder, const std::string& motion);

// An instance's handle to its motion data. Reference counted: it starts at 1
// and ReleaseReference deletes it at 0.
class CMotion : public CSharedRefCounted<IInterface> {
public:
    CMotion() = default;
    CMotion(const CMotion&) = delete;
    CMotion& operator=(const CMotion&) = delete;

    void AddReference() { AddRef(); }
    // Drops one reference; answers the new count (0: the motion is gone).
    std::int32_t ReleaseReference() { return Release(); }

    // Drops the held data, then loads objectName\motionName through the
    // resource manager; an empty motion name clears and answers true.
    bool Load(const std::string& objectName, const std::string& motionName);
    // The bone track count, 0 without data.
    std::int32_t GetTrackCount() const;
    // Shared with every object playing the same file: read only.
    const CMotionData* GetData() const { return data_.Get(); }
    const std::string& GetName() const { return name_; }

    CResourceManager* resources = nullptr; // not owned; set by the instance before loading

protected:
    ~CMotion() override;

private:
    void ReleaseData();

    RefPtr<CMotionData> data_;
    std::string name_;
};

} // namespace sealengine
