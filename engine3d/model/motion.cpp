#include "engine3d/model/motion.h"

#include <algorithm>

#include "base/common/path.h"
#include "base/math/matrix_quaternion.h"
#include "base/thread/critical_section.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/foundation/resource_manager.h"
#include "engine3d/model/mot_data.h"
#include "engine3d/model/prp_data.h"
#include "platform/text/sjis.h"

namespace sealengine {

namespace {

constexpr float kMotionUnitScale = 0.0254f;
constexpr const char kMPRParseMessage[] = "MPRデータの解析に失敗しました";
constexpr const char kMPRUnknownNameMessage[] = "MPRデータに解析できない定義名【 %s 】が現れました";
constexpr const char kMPRMeshName[] = "Mesh";

const math::Matrix4 kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// t truncated and clamped to 0 … frames - 1, compared as a float first so
// that a huge or NaN time never reaches the conversion (0 for no frames).
std::int32_t ClampFrame(float t, std::int32_t frames)
{
    if (frames <= 0 || !(t > 0.0f))
        return 0;
    if (static_cast<double>(t) >= static_cast<double>(frames) - 1)
        return frames - 1;
    return static_cast<std::int32_t>(t);
}

std::int32_t NextFrame(std::int32_t frame, std::int32_t frames)
{
    return frames <= 0 ? 0 : std::min(frame + 1, frames - 1);
}

// Key k of a track; the identity for a key the track does not have.
CSQT KeyOf(const CMotionBoneTrack& track, std::int32_t k)
{
    if (k < 0 || static_cast<std::size_t>(k) >= track.keys.size())
        return CSQT();
    return track.keys[static_cast<std::size_t>(k)];
}

// A hint to load keys from and to of the track into the cache; no read.
// Each track's keys lie apart: the keys of a frame are seldom cached, and
// asking for all of them first lets the loads overlap instead of waiting
// one by one.
void PrefetchKeys(const CMotionBoneTrack& track, std::int32_t from, std::int32_t to)
{
    // A key's first and last bytes: two keys side by side can span three lines.
    for (const std::int32_t k : {from, to})
        if (k >= 0 && static_cast<std::size_t>(k) < track.keys.size()) {
            const char* key = reinterpret_cast<const char*>(&track.keys[static_cast<std::size_t>(k)]);
            __builtin_prefetch(key);
            __builtin_prefetch(key + sizeof(CSQT) - 1);
        }
}

// Keys `from` and `to` blended by fraction; past the last frame both are the
// last key, which is then taken as it is instead of extrapolated.
CSQT Between(const CMotionBoneTrack& track, std::int32_t from, std::int32_t to, float fraction)
{
    if (from == to)
        return KeyOf(track, from);
    return CSQT::Interpolate(KeyOf(track, to), KeyOf(track, from), fraction);
}

// An MPR colour definition: an integer frame, then three numbers.
bool ReadColourKey(const CPRPDefine& define, std::int32_t& frame, float rgb[3])
{
    const std::vector<CPRPValue>& v = define.values;
    if (v.size() != 4 || v[0].type != CPRPValue::kInteger)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (!v[static_cast<std::size_t>(i) + 1].IsNumber())
            return false;
        rgb[i] = v[static_cast<std::size_t>(i) + 1].Number();
    }
    frame = v[0].integer;
    return true;
}

// An MPR alpha definition: an integer frame, then one number.
bool ReadAlphaKey(const CPRPDefine& define, std::int32_t& frame, float& alpha)
{
    const std::vector<CPRPValue>& v = define.values;
    if (v.size() != 2 || v[0].type != CPRPValue::kInteger || !v[1].IsNumber())
        return false;
    frame = v[0].integer;
    alpha = v[1].Number();
    return true;
}

template <class Key>
void SortByFrame(std::vector<Key>& keys)
{
    // Stable: keys of one frame keep their text order.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) { return x.frame < y.frame; });
}

} // namespace

bool CMotionData::LoadMOT(const void* image, std::size_t size, const char* text, std::size_t textSize)
{
    Clear();
    CMOTData mot;
    mot.unitScale = kMotionUnitScale;
    if (!mot.Read(image, size) || !CopyTracks(mot))
        return false;
    if (!ResolveParents())
        return false;
    if (text && textSize > 0)
        ParseMPR(text, textSize);
    return true;
}

void CMotionData::Clear()
{
    frameCount = 0;
    tracks.clear();
    objectMulDiffuse.clear();
    objectAddAmbient.clear();
    objectMulAlpha.clear();
    meshMulDiffuse.clear();
    meshAddAmbient.clear();
    meshMulAlpha.clear();
    meshTextureAnime.clear();
}

bool CMotionData::CopyTracks(const CMOTData& mot)
{
    frameCount = std::max<std::int32_t>(mot.frameCount, 0);
    tracks.clear();
    tracks.reserve(mot.tracks.size());
    for (const MOTTrack& source : mot.tracks) {
        CMotionBoneTrack& track = tracks.emplace_back();
        track.name = source.name;
        track.id = source.id;
        track.parentId = source.parentId;
        if (source.keys.size() < static_cast<std::size_t>(frameCount))
            return false;
        track.keys.assign(source.keys.begin(), source.keys.begin() + frameCount);
    }
    return true;
}

bool CMotionData::ResolveParents()
{
    for (CMotionBoneTrack& track : tracks) {
        track.parentTrack = -1;
        if (track.parentId == -1)
            continue;
        for (std::size_t j = 0; j < tracks.size(); ++j) {
            if (tracks[j].id == track.parentId) {
                track.parentTrack = static_cast<std::int32_t>(j);
                break;
            }
        }
    }
    // A chain longer than the track count revisits a track: it loops, and
    // blending would follow it for ever.
    const std::size_t count = tracks.size();
    for (const CMotionBoneTrack& track : tracks) {
        std::int32_t at = track.parentTrack;
        for (std::size_t steps = 0; at != -1; ++steps) {
            if (steps >= count) {
                for (CMotionBoneTrack& t : tracks)
                    t.parentTrack = -1;
                return false;
            }
            at = tracks[static_cast<std::size_t>(at)].parentTrack;
        }
    }
    return true;
}

bool CMotionData::ParseMPR(const char* text, std::size_t size)
{
    CPRPData prp;
    if (!prp.Parse(text, size)) {
        ReportSealEngineError("%s", platform::text::Sjis(kMPRParseMessage));
        return false;
    }
    std::string mesh;
    for (const CPRPDefine& define : prp.definitions) {
        const std::string& name = define.name;
        std::int32_t frame = 0;
        float rgb[3] = {0, 0, 0};
        float alpha = 0;
        if (name == "ObjectMulDiffuse" || name == "MeshMulDiffuse") {
            if (!ReadColourKey(define, frame, rgb))
                return false;
            const CMulColorKey key = MakeMulColorKey(frame, 1, {rgb[0], rgb[1], rgb[2], 0});
            (name[0] == 'O' ? objectMulDiffuse : meshMulDiffuse[mesh]).push_back(key);
        } else if (name == "ObjectAddAmbient" || name == "MeshAddAmbient") {
            if (!ReadColourKey(define, frame, rgb))
                return false;
            const CAddColorKey key = MakeAddColorKey(frame, 1, {rgb[0], rgb[1], rgb[2], 0});
            (name[0] == 'O' ? objectAddAmbient : meshAddAmbient[mesh]).push_back(key);
        } else if (name == "ObjectMulAlpha" || name == "MeshMulAlpha") {
            if (!ReadAlphaKey(define, frame, alpha))
                return false;
            const CMulAlphaKey key{frame, 1, CFrameMulAlpha(alpha), 0};
            (name[0] == 'O' ? objectMulAlpha : meshMulAlpha[mesh]).push_back(key);
        } else if (name == kMPRMeshName) {
            if (define.values.size() != 1 || define.values[0].type != CPRPValue::kString)
                return false;
            mesh = define.values[0].string;
        } else if (name == "MeshTextureAnime") {
            const std::vector<CPRPValue>& v = define.values;
            if (v.size() != 2 || v[0].type != CPRPValue::kInteger || v[1].type != CPRPValue::kInteger)
                return false;
            meshTextureAnime[mesh].push_back({v[0].integer, 0, CFrameIndex(v[1].integer), 0});
        } else {
            ReportSealEngineError(platform::text::Sjis(kMPRUnknownNameMessage), name.c_str());
            return false;
        }
    }
    SortKeys();
    return true;
}

void CMotionData::SortKeys()
{
    SortByFrame(objectMulDiffuse);
    SortByFrame(objectAddAmbient);
    SortByFrame(objectMulAlpha);
    for (auto& [mesh, keys] : meshMulDiffuse)
        SortByFrame(keys);
    for (auto& [mesh, keys] : meshAddAmbient)
        SortByFrame(keys);
    for (auto& [mesh, keys] : meshMulAlpha)
        SortByFrame(keys);
    for (auto& [mesh, keys] : meshTextureAnime)
        SortByFrame(keys);
}

void CMotionData::SampleFrame(std::vector<CSQT>& pose, float t) const
{
    if (pose.size() != tracks.size())
        pose.resize(tracks.size());
    if (!(t > 0.0f) || frameCount <= 0) {
        for (std::size_t i = 0; i < tracks.size(); ++i)
            pose[i] = KeyOf(tracks[i], 0);
        return;
    }
    const std::int32_t b = ClampFrame(t, frameCount);
    const std::int32_t c = NextFrame(b, frameCount);
    const float fraction = t - static_cast<float>(b);
    for (const CMotionBoneTrack& track : tracks)
        PrefetchKeys(track, b, c);
    for (std::size_t i = 0; i < tracks.size(); ++i)
        pose[i] = Between(tracks[i], b, c, fraction);
}

namespace {

// Track i's local transform, a at t1 blended with b at t2 by w.
math::Matrix4 BlendLocal(const CMotionData& a, const CMotionData& b, std::size_t i,
                         const CMotionData::BlendFrames& frames)
{
    const CSQT sa = Between(a.tracks[i], frames.c, frames.d, frames.t1 - static_cast<float>(frames.c));
    const CSQT sb = i < b.tracks.size()
        ? Between(b.tracks[i], frames.e, frames.f, frames.t2 - static_cast<float>(frames.e))
        : CSQT();
    const CSQT s = CSQT::Interpolate(sb, sa, frames.w);
    // The rotation, then the translation: its row below the rotation's block.
    math::Matrix4 local;
    math::QuaternionToMatrix4(local, s.rotation);
    local(3, 0) = s.translation.x;
    local(3, 1) = s.translation.y;
    local(3, 2) = s.translation.z;
    return local;
}

} // namespace

void CMotionData::AccumulateBlendMatrix(math::Matrix4& m, std::int32_t track, const BlendFrames& frames,
                                        const CMotionData& b) const
{
    // ResolveParents refuses loops; the bound keeps parent links set by hand finite too.
    for (std::size_t steps = 0; track >= 0 && static_cast<std::size_t>(track) < tracks.size() && steps < tracks.size();
         ++steps) {
        const std::size_t i = static_cast<std::size_t>(track);
        math::MultiplyAffineMatrix4(m, BlendLocal(*this, b, i, frames));
        track = tracks[i].parentTrack;
    }
}

void BlendMotions(std::vector<math::Matrix4>& matrices, float t1, const CMotionData& a, const CMotionData& b, float t2,
                  float w)
{
    CMotionData::BlendFrames frames;
    frames.c = ClampFrame(t1, a.frameCount);
    frames.d = NextFrame(frames.c, a.frameCount);
    frames.e = ClampFrame(t2, b.frameCount);
    frames.f = NextFrame(frames.e, b.frameCount);
    frames.t1 = t1;
    frames.t2 = t2;
    frames.w = w;
    const std::size_t n = a.tracks.size();
    if (matrices.size() != n)
        matrices.resize(n);
    // Each track's blended local once, then the same products as
    // AccumulateBlendMatrix makes, in its order: the result is the same to
    // the bit, without blending every ancestor again for each track.
    thread_local std::vector<math::Matrix4> locals;
    locals.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        PrefetchKeys(a.tracks[i], frames.c, frames.d);
        if (i < b.tracks.size())
            PrefetchKeys(b.tracks[i], frames.e, frames.f);
    }
    for (std::size_t i = 0; i < n; ++i)
        locals[i] = BlendLocal(a, b, i, frames);
    for (std::size_t i = 0; i < n; ++i) {
        math::Matrix4 m = kIdentity;
        std::int32_t track = static_cast<std::int32_t>(i);
        for (std::size_t steps = 0; track >= 0 && static_cast<std::size_t>(track) < n && steps < n; ++steps) {
            math::MultiplyAffineMatrix4(m, locals[static_cast<std::size_t>(track)]);
            track = a.tracks[static_cast<std::size_t>(track)].parentTrack;
        }
        matrices[i] = m;
    }
}

std::int32_t CMotionData::FindTrack(const std::string& name) const
{
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].name == name)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::array<float, 4> CMotionData::GetObjectMulDiffuse(float t) const
{
    const CFrameMulColor c = GetFrameMulColorAt(objectMulDiffuse, t);
    return {c.r, c.g, c.b, c.a};
}

std::array<float, 4> CMotionData::GetObjectAddAmbient(float t) const
{
    const CFrameAddColor c = GetFrameAddColorAt(objectAddAmbient, t);
    return {c.r, c.g, c.b, c.a};
}

namespace {

// A manager's loaded motions by file name. Objects playing one file share
// its data instead of each holding a copy of every key; an entry the store
// alone holds goes at the frame's trim.
class CMotionCache final : public CResourceStore {
public:
    explicit CMotionCache(CResourceManager& resources) : resources_(resources) {}

    RefPtr<CMotionData> Get(const std::string& motName)
    {
        // Held while the motion loads: two threads never load one file twice.
        thread::CCriticalLock lock(lock_);
        const auto it = entries_.find(motName);
        if (it != entries_.end())
            return RefPtr<CMotionData>::Share(it->second.Get());
        RefPtr<CMotionData> data = Load(motName);
        if (data)
            entries_.emplace(motName, RefPtr<CMotionData>::Share(data.Get())); // the store's
        return data;
    }

    void TrimStore() override
    {
        thread::CCriticalLock lock(lock_);
        // Held by the store alone, nobody can take a reference but through
        // Get, which waits for the lock.
        std::erase_if(entries_, [](const auto& entry) { return entry.second->GetRefCount() == 1; });
    }
    void EmptyStore() override
    {
        thread::CCriticalLock lock(lock_);
        entries_.clear(); // holders keep their motions
    }

private:
    RefPtr<CMotionData> Load(const std::string& motName)
    {
        CResourceData mot;
        if (!resources_.ReadFile(motName, mot) || !mot.HasData())
            return nullptr;
        CResourceData mpr;
        if (!resources_.ReadFile(common::ChangeExtension(motName, ".mpr"), mpr))
            return nullptr;
        auto data = RefPtr<CMotionData>::Adopt(new CMotionData);
        const char* text = mpr.HasData() ? reinterpret_cast<const char*>(mpr.GetData()) : nullptr;
        const std::size_t textSize = mpr.HasData() ? static_cast<std::size_t>(mpr.GetSize()) : 0;
        if (!data->LoadMOT(mot.GetData(), static_cast<std::size_t>(mot.GetSize()), text, textSize))
            return nullptr;
        return data;
    }

    CResourceManager& resources_;
    thread::CCriticalSection lock_;
    std::map<std::string, RefPtr<CMotionData>> entries_;
};

} // namespace

RefPtr<CMotionData> ReadMotionData(CResourceManager& resources, const std::string& folder, const std::string& motion)
{
    return resources.Store<CMotionCache>().Get(CResourceManager::MakeMotionFileName(folder, motion));
}

CMotion::~CMotion() { ReleaseData(); }

void CMotion::ReleaseData() { data_.Reset(); }

bool CMotion::Load(const std::string& objectName, const std::string& motionName)
{
    name_.clear();
    ReleaseData();
    if (motionName.empty())
        return true;
    data_ = resources ? ReadMotionData(*resources, objectName, motionName) : nullptr;
    if (!data_)
        return false;
    name_ = motionName;
    return true;
}

std::int32_t CMotion::GetTrackCount() const { return data_ ? data_->GetTrackCount() : 0; }

} // namespace sealengine
