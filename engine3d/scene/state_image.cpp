// The scene state image: the scene model's part, the instance list's section
// and each object's record. Every count is checked against the bytes left
// before anything is resized to it, so that a damaged save cannot make the
// reader allocate beyond what the image holds.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "base/thread/worker_thread_manager.h"
#include "engine3d/model/light_param_list.h"
#include "engine3d/scene/instance.h"
#include "engine3d/scene/instance_list.h"
#include "engine3d/scene/seal_model.h"

namespace sealengine {

namespace {

using fileimage::CFileImageAnalyser;
using fileimage::CFileImageMaker;

// Takes 12 bytes, x first. CInstance::LoadState passes that 12 as the element size of the corner
// list, so a change here must reach ReadFloat3 and that number too.
void WriteFloat3(CFileImageMaker& image, const math::Vector3& v)
{
    image.WriteFloat(v.x).WriteFloat(v.y).WriteFloat(v.z);
}

void WriteFloat4(CFileImageMaker& image, const std::array<float, 4>& v)
{
    for (float value : v)
        image.WriteFloat(value);
}

// The count goes first as an int, then four bytes per value, so an empty list is just a zero
// count. ReadFloatList relies on this layout.
void WriteFloatList(CFileImageMaker& image, const std::vector<float>& list)
{
    image.WriteInt(std::int32_t(list.size()));
    for (float value : list)
        image.WriteFloat(value);
}

// Written as exactly 1 or 0; CInstanceList::LoadState compares its slot byte with 1 instead of
// testing for non-zero.
void WriteBool(CFileImageMaker& image, bool value) { image.WriteU8(value ? 1 : 0); }

// Stops at the first component that cannot be read, so on false the earlier components of v may
// already hold new values. Callers that must not be left half changed read into a local first.
bool ReadFloat3(CFileImageAnalyser& image, math::Vector3& v)
{
    return image.ReadFloat(v.x) && image.ReadFloat(v.y) && image.ReadFloat(v.z);
}

bool ReadFloat4(CFileImageAnalyser& image, std::array<float, 4>& v)
{
    for (float& value : v)
        if (!image.ReadFloat(value))
            return false;
    return true;
}

// A count of elements of `each` bytes that the rest of the image can hold;
// false for a short image, a negative count or one too large.
bool ReadCount(CFileImageAnalyser& image, std::size_t each, std::int32_t& count)
{
    std::int32_t read = 0;
    // Dividing the bytes left, instead of multiplying the count, keeps a huge count from
    // overflowing the test. With 10 bytes left after the count and elements of 4, 10 / 4 gives 2:
    // a count of 2 passes and 3 is refused. The element size must not be zero, and the sign is
    // tested before the cast to an unsigned type.
    if (!image.ReadInt(read) || read < 0 || std::size_t(read) > image.GetRemaining() / each)
        return false;
    count = read;
    return true;
}

// A float list, left as it was when the count is refused.
bool ReadFloatList(CFileImageAnalyser& image, std::vector<float>& list)
{
    std::int32_t count = 0;
    if (!ReadCount(image, 4, count))
        return false;
    // From here on the old contents are lost: a failed read below returns false with the list
    // already at its new length.
    list.resize(std::size_t(count));
    for (float& value : list)
        if (!image.ReadFloat(value))
            return false;
    return true;
}

// Reads a count and then that many elements through the callback, which returns false to stop. The
// element size should be the bytes the callback consumes for one element: too large a size refuses
// good images, too small a one weakens the bound on the resize.
template <class T, class Read>
bool ReadCountedList(CFileImageAnalyser& image, std::size_t each, std::vector<T>& list, Read read)
{
    std::int32_t count = 0;
    if (!ReadCount(image, each, count))
        return false;
    // Elements already in the list keep their old values until the callback overwrites them; T{}
    // fills just the added ones.
    list.resize(std::size_t(count), T{});
    for (T& element : list)
        if (!read(element))
            return false;
    return true;
}

void WriteColor(CFileImageMaker& image, const CInstance::Color& c)
{
    image.WriteFloat(c.r).WriteFloat(c.g).WriteFloat(c.b).WriteFloat(c.a);
}

bool ReadColor(CFileImageAnalyser& image, CInstance::Color& c)
{
    return image.ReadFloat(c.r) && image.ReadFloat(c.g) && image.ReadFloat(c.b) && image.ReadFloat(c.a);
}

// The name a motion was loaded with; empty without one.
std::string MotionName(const CMotion* motion) { return motion ? motion->GetName() : std::string(); }

} // namespace

// ---- Scene objects ----

bool CInstance::SaveState(CFileImageMaker& image) const
{
    // The record has no field tags, so the order of the writes is the format. CInstance::LoadState
    // reads the same sequence, and a field added, dropped or moved here must change there at the
    // same place.
    image.WriteInt(kind);
    image.WriteString(name.c_str());
    const Position at = GetPosition();
    image.WriteFloat(at.x).WriteFloat(at.y).WriteFloat(at.z);
    WriteFloat3(image, userVector);
    image.WriteFloat(angleY).WriteFloat(angleX).WriteFloat(angleZ);
    WriteFloat3(image, scale);
    image.WriteInt(std::int32_t(corners.size()));
    for (const math::Vector3& corner : corners)
        WriteFloat3(image, corner);
    image.WriteInt(std::int32_t(uvs.size()));
    for (const auto& uv : uvs)
        image.WriteFloat(uv[0]).WriteFloat(uv[1]);
    WriteColor(image, mulColor);
    WriteColor(image, userColor);
    WriteColor(image, addColor);
    image.WriteFloat(userValue).WriteFloat(alpha).WriteFloat(meshValue);
    WriteBool(image, visible);
    // These flags go out without a count, while LoadState reads exactly elements 0, 1 and 2. A
    // different array size would shift every field after them.
    for (bool flag : drawFlags)
        WriteBool(image, flag);
    image.WriteInt(std::int32_t(lineFlags.size()));
    for (std::int32_t flag : lineFlags)
        image.WriteInt(flag);
    WriteBool(image, useSpeed);
    image.WriteFloat(0.0f); // reserved
    motionState.Save(image);
    nextMotionState.Save(image);
    // Motions are stored by name alone, with an empty string for none. LoadState loads them again
    // from the name, or releases the motion when the string is empty.
    image.WriteString(MotionName(GetMotion()).c_str());
    image.WriteString(MotionName(GetNextMotion()).c_str());
    WriteBool(image, blendOn);
    WriteBool(image, userFlag1);
    image.WriteFloat(blendWeight);
    image.WriteInt(std::int32_t(links.size()));
    for (std::int32_t link : links)
        image.WriteInt(link);
    image.WriteFloat(frameRate);
    image.WriteInt(billboardFrames);
    const CLightParamList* light = GetLightParams();
    // This byte tells the reader whether a light block follows; without it the floats after the
    // block could not be found.
    WriteBool(image, light != nullptr);
    if (light && !light->Save(image))
        return false;
    image.WriteFloat(buildParam).WriteFloat(motionParam);
    WriteBool(image, threadLoading);
    WriteBool(image, userFlag2);
    return true;
}

// Works in two stages: the whole record is read, mostly straight into the fields, then the model
// and motions are loaded again by name. False can mean a record that could not be read, with the
// fields before the break already replaced, or a complete record whose model or motion did not
// load.
bool CInstance::LoadState(CFileImageAnalyser& image)
{
    // Pending jobs read the object; none may run while the record lands.
    if (IsLoading() && worker_)
        worker_->WaitIdle();
    // The three names wait in locals because they are inputs to the reloads below, which start
    // once the whole record has been read.
    std::string newName, motionRead, nextMotionRead;
    Position at;
    float reservedRead = 0;
    bool hasLight = false;
    const auto readVector = [&](math::Vector3& v) { return ReadFloat3(image, v); };
    const auto readUV = [&](std::array<float, 2>& uv) { return image.ReadFloat(uv[0]) && image.ReadFloat(uv[1]); };
    const auto readInt = [&](std::int32_t& value) { return image.ReadInt(value); };
    // The && chain runs left to right and stops at the first failure, so its order must match
    // SaveState. The comma expression puts SetPosition into the chain: it runs once all three
    // coordinates are in and yields true. The light block is read just when its flag was set, into
    // parameters created beforehand. The reserved float is read to step over its four bytes and
    // then dropped.
    const bool read = image.ReadInt(kind) && image.ReadString(newName) && image.ReadFloat(at.x) &&
        image.ReadFloat(at.y) && image.ReadFloat(at.z) && (SetPosition(at.x, at.y, at.z), true) &&
        ReadFloat3(image, userVector) && image.ReadFloat(angleY) && image.ReadFloat(angleX) &&
        image.ReadFloat(angleZ) && ReadFloat3(image, scale) && ReadCountedList(image, 12, corners, readVector) &&
        ReadCountedList(image, 8, uvs, readUV) && ReadColor(image, mulColor) && ReadColor(image, userColor) &&
        ReadColor(image, addColor) && image.ReadFloat(userValue) && image.ReadFloat(alpha) &&
        image.ReadFloat(meshValue) && image.ReadBool(visible) && image.ReadBool(drawFlags[0]) &&
        image.ReadBool(drawFlags[1]) && image.ReadBool(drawFlags[2]) && ReadCountedList(image, 4, lineFlags, readInt) &&
        image.ReadBool(useSpeed) && image.ReadFloat(reservedRead) && motionState.Load(image) &&
        nextMotionState.Load(image) && image.ReadString(motionRead) && image.ReadString(nextMotionRead) &&
        image.ReadBool(blendOn) && image.ReadBool(userFlag1) && image.ReadFloat(blendWeight) &&
        ReadCountedList(image, 4, links, readInt) && image.ReadFloat(frameRate) && image.ReadInt(billboardFrames) &&
        image.ReadBool(hasLight) && (!hasLight || (CreateLightParams() && GetLightParams()->Load(image))) &&
        image.ReadFloat(buildParam) && image.ReadFloat(motionParam) && image.ReadBool(threadLoading) &&
        image.ReadBool(userFlag2);
    if (!read)
        return false;

    // The reloads run at once on this thread; the saved mode comes back after.
    const bool savedThreadLoading = threadLoading;
    // The mode kept above is the one the record brought, as the chain has already overwritten the
    // object's earlier one.
    threadLoading = false;
    // A failed model load does not return at once: the motions must still be reloaded or released
    // and the thread mode put back, so the failure is carried in this flag to the end.
    bool loaded = Load(newName);
    // A record without a motion leaves none behind; one with a motion loads
    // it again, even over the same name, keeping the trackers read.
    const auto reload = [&](const std::string& motionName, bool (CInstance::*load)(const std::string&),
                            void (CInstance::*release)()) {
        // The test on name comes after the model load. For an object left without a name, a
        // recorded motion is passed over and does not count as a failure.
        if (motionName.empty())
            (this->*release)();
        else if (!name.empty() && !(this->*load)(motionName))
            loaded = false;
    };
    reload(motionRead, &CInstance::LoadMotion, &CInstance::ReleaseMotion);
    reload(nextMotionRead, &CInstance::LoadNextMotion, &CInstance::ReleaseNextMotion);
    threadLoading = savedThreadLoading;
    return loaded;
}

// ---- The instance list ----

bool CInstanceList::SaveState(CFileImageMaker& image) const
{
    // Empty slots are written too, so each object returns under its old slot number. Three slots
    // with the middle one empty give the count 3, a 1 and a record, a 0, a 1 and a record, then
    // the loading mode.
    image.WriteInt(GetSlotCount());
    for (const RefPtr<CInstance>& object : slots_) {
        WriteBool(image, object.Get() != nullptr);
        if (object && !object->SaveState(image))
            return false;
    }
    WriteBool(image, loadingMode_);
    return true;
}

// Brings the list to the saved slot count and loads the records into it in slot order. A failure
// stops there: earlier slots hold loaded objects, later ones keep what they had, and the loading
// mode is not read.
bool CInstanceList::LoadState(CFileImageAnalyser& image, C2DDetection* detection)
{
    // Each slot takes at least its byte.
    std::int32_t count = 0;
    if (!ReadCount(image, 1, count))
        return false;
    const std::size_t n = std::size_t(count);
    // Each slot is emptied before its object goes, as in ReleaseAll.
    while (slots_.size() > n) {
        // Moving the reference out lets the slot disappear before the object is let go, so code
        // run by its release sees a list already shortened. Going from five slots to three drops
        // slot 4, then slot 3.
        RefPtr<CInstance> object = std::move(slots_.back());
        slots_.pop_back();
        object.Reset();
    }
    // After the loop above this can just add slots, and those start empty.
    slots_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t filled = 0;
        if (!image.ReadU8(filled))
            return false;
        // Anything but 1 counts as an empty slot with no record behind it, so the next byte is
        // taken as the next slot's.
        if (filled != 1) {
            ReleaseInstance(std::int32_t(i));
            continue;
        }
        // An object already in the slot is kept and loaded over; a new one is made just for an
        // empty slot that the image fills.
        if (!slots_[i])
            slots_[i] = CreateInstance(detection);
        if (!slots_[i]->LoadState(image))
            return false;
    }
    return image.ReadBool(loadingMode_);
}

// ---- The scene model ----

bool CSealModel::WriteState(CFileImageMaker& image) const
{
    // The instance list leads and the scene's settings follow in a fixed order that ReadState
    // repeats. A false return leaves the image partly written.
    if (!instances.SaveState(image))
        return false;
    const SceneSettings& s = settings;
    WriteFloat3(image, camera.position);
    image.WriteFloat(camera.yaw).WriteFloat(camera.pitch);
    WriteBool(image, s.depthOfField);
    image.WriteFloat(s.focusDistance).WriteFloat(s.fNumber).WriteFloat(s.focalLength);
    image.WriteInt(s.shadowMode).WriteInt(s.shadowFitting);
    WriteFloat3(image, s.sceneVector1);
    WriteFloat3(image, s.shadowLightDirection);
    WriteFloat3(image, s.sceneVector2);
    WriteFloat3(image, s.sceneVector3);
    image.WriteFloat(s.sceneValue1).WriteFloat(s.shadowBias).WriteInt(s.shadowMapLevel);
    WriteFloatList(image, s.splitValues1);
    WriteFloatList(image, s.splitValues2);
    WriteFloatList(image, s.splitDepths);
    image.WriteFloat(s.sceneFactor).WriteInt(s.fogValue).WriteFloat(s.sceneValue2).WriteFloat(s.sceneValue3);
    WriteFloat4(image, s.sceneColor);
    image.WriteFloat(s.softFogEdgeWidth).WriteFloat(s.sceneFloat1).WriteFloat(s.sceneFloat2);
    // The fourth pair value leads.
    const auto& pairs = s.sceneFloatPairs;
    image.WriteFloat(pairs[3]).WriteFloat(pairs[0]).WriteFloat(pairs[1]).WriteFloat(pairs[2]);
    image.WriteInt(projection.width).WriteInt(projection.height);
    image.WriteFloat(projection.nearZ).WriteFloat(projection.farZ).WriteFloat(projection.fov);
    image.WriteInt(viewport.x).WriteInt(viewport.y).WriteInt(viewport.width).WriteInt(viewport.height);
    image.WriteInt(drawMode_);
    image.WriteInt(std::int32_t(s.renderOptions.size()));
    for (const auto& [key, value] : s.renderOptions) // ascending keys
        image.WriteInt(key).WriteInt(value);
    // These ten ints have no count or keys, so their order here must equal the order of the
    // pointers in ReadState's matching loop.
    for (int value : {s.bumpMode, s.sceneSwitch1, s.sceneSwitch2, s.sceneSwitch3, s.fogSwitch, s.specularValue,
                      s.lightMapValue, s.softFogEdgeValue, s.ssaoStrength, s.sceneSwitch4})
        image.WriteInt(value);
    image.WriteInt(s.textureReduction).WriteInt(s.sceneCountValue);
    // Unlike an instance's light block, this one has no presence byte: the scene model's light
    // parameters must exist both here and in ReadState.
    if (!lightParams_->Save(image))
        return false;
    WriteFloatList(image, s.ssaoValues);
    if (!backCG.Write(image))
        return false;
    WriteFloatList(image, s.fourValues);
    return true;
}

// Values are applied as they are read and nothing is rolled back. After false the scene is a mix
// of loaded and former state, with the instances changed first.
bool CSealModel::ReadState(CFileImageAnalyser& image)
{
    if (!instances.LoadState(image, &detection))
        return false;
    SceneSettings& s = settings;
    math::Vector3 at;
    if (!ReadFloat3(image, at))
        return false;
    // Set from a local so that a position cut short leaves the camera where it was.
    camera.position = at;
    if (!image.ReadFloat(camera.yaw))
        return false;
    // WriteState stores the angle as it stands, so it is normalised here, after reading; the pitch
    // is treated alike.
    camera.yaw = NormalizeAngle(camera.yaw);
    if (!image.ReadFloat(camera.pitch))
        return false;
    camera.pitch = NormalizeAngle(camera.pitch);
    // The three split lists carry their own counts, so their lengths after loading come from the
    // image and not from the current settings.
    if (!image.ReadBool(s.depthOfField) || !image.ReadFloat(s.focusDistance) || !image.ReadFloat(s.fNumber) ||
        !image.ReadFloat(s.focalLength) || !image.ReadInt(s.shadowMode) || !image.ReadInt(s.shadowFitting) ||
        !ReadFloat3(image, s.sceneVector1) || !ReadFloat3(image, s.shadowLightDirection) ||
        !ReadFloat3(image, s.sceneVector2) || !ReadFloat3(image, s.sceneVector3) || !image.ReadFloat(s.sceneValue1) ||
        !image.ReadFloat(s.shadowBias) || !image.ReadInt(s.shadowMapLevel) || !ReadFloatList(image, s.splitValues1) ||
        !ReadFloatList(image, s.splitValues2) || !ReadFloatList(image, s.splitDepths) ||
        !image.ReadFloat(s.sceneFactor) || !image.ReadInt(s.fogValue) || !image.ReadFloat(s.sceneValue2) ||
        !image.ReadFloat(s.sceneValue3) || !ReadFloat4(image, s.sceneColor) || !image.ReadFloat(s.softFogEdgeWidth) ||
        !image.ReadFloat(s.sceneFloat1) || !image.ReadFloat(s.sceneFloat2))
        return false;
    auto& pairs = s.sceneFloatPairs;
    if (!image.ReadFloat(pairs[3]) || !image.ReadFloat(pairs[0]) || !image.ReadFloat(pairs[1]) ||
        !image.ReadFloat(pairs[2]))
        return false;
    std::int32_t width = 0, height = 0;
    float nearZ = 0, farZ = 0, fov = 0;
    if (!image.ReadInt(width) || !image.ReadInt(height) || !image.ReadFloat(nearZ) || !image.ReadFloat(farZ) ||
        !image.ReadFloat(fov))
        return false;
    // All five values are gathered first, so the projection changes in one call or not at all. The
    // viewport below is filled field by field instead.
    projection.Set(width, height, nearZ, farZ, fov);
    if (!image.ReadInt(viewport.x) || !image.ReadInt(viewport.y) || !image.ReadInt(viewport.width) ||
        !image.ReadInt(viewport.height) || !image.ReadInt(drawMode_))
        return false;
    std::int32_t options = 0;
    // Eight bytes are one key and one value, four each: with 20 bytes left, at most two options
    // are accepted.
    if (!ReadCount(image, 8, options))
        return false;
    // Cleared after the count is accepted, so a refused count leaves the options alone, while
    // options missing from the image do not survive a load.
    s.renderOptions.clear();
    for (std::int32_t i = 0; i < options; ++i) {
        std::int32_t key = 0, value = 0;
        if (!image.ReadInt(key) || !image.ReadInt(value))
            return false;
        s.renderOptions[key] = value; // a key read twice keeps its last value
    }
    for (int* value : {&s.bumpMode, &s.sceneSwitch1, &s.sceneSwitch2, &s.sceneSwitch3, &s.fogSwitch, &s.specularValue,
                       &s.lightMapValue, &s.softFogEdgeValue, &s.ssaoStrength, &s.sceneSwitch4})
        if (!image.ReadInt(*value))
            return false;
    // The closing blocks are read in the order WriteState wrote them; && ends the reading at the
    // first one that fails.
    return image.ReadInt(s.textureReduction) && image.ReadInt(s.sceneCountValue) && lightParams_->Load(image) &&
        ReadFloatList(image, s.ssaoValues) && backCG.Read(image) && ReadFloatList(image, s.fourValues);
}

} // namespace sealengine
