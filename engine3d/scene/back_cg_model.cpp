/*
 * Keeps a scene's list of background pictures and moves it to and from a binary file image. The
 * accessors go through Record, which turns a bad index into null, so they answer a default or
 * false instead of failing. Write and Read share one unmarked field order, so a change to one
 * needs the same change in the other.
 */
#include "engine3d/scene/back_cg_model.h"

#include <cstdint>

namespace sealengine {

namespace {

// The least a record can take: an empty name's NUL, the CG number, alpha,
// position, size and scroll factors, and the visible byte.
constexpr std::size_t kLeastRecordBytes = 1 + 4 + 4 + 12 + 4 + 4 + 1;

} // namespace

CBackCGModel::CBackCGModel() : records(kDefaultCount) {}

BackCGRecord* CBackCGModel::Record(int index)
{
    // The pointer goes into the vector's storage, so a Read that resizes the list can invalidate
    // it.
    return index >= 0 && index < Count() ? &records[std::size_t(index)] : nullptr;
}

const BackCGRecord* CBackCGModel::Record(int index) const
{
    return index >= 0 && index < Count() ? &records[std::size_t(index)] : nullptr;
}

std::string CBackCGModel::GetName(int index) const
{
    const BackCGRecord* record = Record(index);
    return record ? record->name : std::string();
}

math::Vector3 CBackCGModel::GetPosition(int index) const
{
    const BackCGRecord* record = Record(index);
    return record ? record->position : math::Vector3{0.0f, 0.0f, 0.0f};
}

bool CBackCGModel::SetName(int index, const std::string& name)
{
    BackCGRecord* record = Record(index);
    if (!record)
        return false;
    record->name = name;
    // Resetting the number keeps name and number from both naming a picture; SetNumber does the
    // reverse.
    record->cgNumber = -1;
    return true;
}

bool CBackCGModel::SetNumber(int index, int number)
{
    BackCGRecord* record = Record(index);
    if (!record)
        return false;
    record->cgNumber = number;
    record->name.clear();
    return true;
}

bool CBackCGModel::Write(fileimage::CFileImageMaker& image) const
{
    image.WriteInt(Count());
    for (const BackCGRecord& r : records) {
        image.WriteString(r.name.c_str())
            .WriteInt(r.cgNumber)
            .WriteFloat(r.alpha)
            .WriteFloat(r.position.x)
            .WriteFloat(r.position.y)
            .WriteFloat(r.position.z)
            .WriteFloat(r.sizeFactor)
            .WriteFloat(r.scrollFactor)
            .WriteU8(r.visible ? 1 : 0);
    }
    return true;
}

bool CBackCGModel::Read(fileimage::CFileImageAnalyser& image)
{
    std::int32_t count = 0;
    if (!image.ReadInt(count))
        return false;
    // Checked before the list grows, so that no count allocates beyond what
    // the image can hold.
    if (count < 0 || std::size_t(count) > image.GetRemaining() / kLeastRecordBytes)
        return false;
    records.resize(std::size_t(count));
    for (BackCGRecord& r : records) {
        // The first failed read ends the chain. The list then keeps its new length and the fields
        // read so far, so a caller should not use it after false.
        if (!image.ReadString(r.name) || !image.ReadInt(r.cgNumber) || !image.ReadFloat(r.alpha) ||
            !image.ReadFloat(r.position.x) || !image.ReadFloat(r.position.y) || !image.ReadFloat(r.position.z) ||
            !image.ReadFloat(r.sizeFactor) || !image.ReadFloat(r.scrollFactor) || !image.ReadBool(r.visible))
            return false;
    }
    return true;
}

} // namespace sealengine
