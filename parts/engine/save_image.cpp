#include <bit>
#include <climits>

#include "base/bytes/byte_order.h"
#include "base/component/ref_ptr.h"
#include "base/fileimage/save_frame.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/vm_array.h"
#include "base/mainsystem/main_system_registry.h"
#include "base/zlib/deflate.h"
#include "base/zlib/inflate.h"
#include "parts/core/ll_parts.h"
#include "parts/engine/gui_engine.h"

namespace partsengine {
namespace {

// The most a parts image may unpack to: the bound of every save payload.
constexpr std::size_t kImageLimit = fileimage::kMaxUnpackedPayload;

void WriteTimes(fileimage::CFileImageMaker& image, const std::vector<std::int32_t>& values)
{
    image.WriteU32(std::uint32_t(values.size()));
    for (std::int32_t v : values)
        image.WriteInt(v);
}

// A count of 0 or less reads no values; values are read one by one.
bool ReadTimes(fileimage::CFileImageAnalyser& image, std::vector<std::int32_t>& out)
{
    out.clear();
    std::int32_t count = 0;
    if (!image.ReadInt(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t v = 0;
        if (!image.ReadInt(v))
            return false;
        out.push_back(v);
    }
    return true;
}

bool ReadElements(IVMArray* array, std::vector<std::int32_t>& elements)
{
    elements.clear();
    if (!array)
        return false;
    const int count = array->GetNumof();
    for (int i = 0; i < count; ++i) {
        const int* p = array->GetIntPointer(i);
        if (!p)
            return false;
        elements.push_back(*p);
    }
    return true;
}

bool WriteElements(const std::vector<std::int32_t>& elements, IVMArray* array)
{
    if (!array || elements.empty() || elements.size() > std::size_t(INT_MAX))
        return false;
    const int dims[1] = {int(elements.size())};
    if (!array->Alloc(dims, 1))
        return false;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (!array->SetInt(int(i), elements[i]))
            return false;
    return true;
}

// The graphics objects nobody holds any more go now rather than at the next
// presentation; nothing to do without the main system or its engine.
void CollectGraphicsGarbage()
{
    IMainSystem* system = GetMainSystemObject();
    // Handed out with a reference of ours.
    auto engine = RefPtr<IGraphEngine>::Adopt(
        system ? static_cast<IGraphEngine*>(system->QueryInterface(guids::GraphEngine)) : nullptr);
    if (engine)
        engine->CollectGarbage();
}

} // namespace

bool PackImageToIntArray(const std::vector<unsigned char>& image, std::vector<std::int32_t>& elements)
{
    if (image.empty()) {
        elements.clear();
        return true;
    }
    if (image.size() > kImageLimit)
        return false;
    std::vector<unsigned char> stream;
    if (!nutria::Deflate(image.data(), image.size(), -1, stream))
        return false;
    stream.resize((stream.size() + 3) / 4 * 4, 0);
    std::vector<std::int32_t> out;
    out.reserve(stream.size() / 4 + 1);
    out.push_back(std::int32_t(image.size()));
    for (std::size_t i = 0; i < stream.size(); i += 4)
        out.push_back(bytes::LoadI32(stream.data() + i));
    elements = std::move(out);
    return true;
}

namespace {

// The image of the elements, into a buffer kept from one load to the next:
// a load of the size of the last allocates and clears nothing. On failure
// the buffer holds anything.
bool UnpackIntoBuffer(const std::vector<std::int32_t>& elements, std::vector<unsigned char>& buffer)
{
    if (elements.size() < 2 || elements[0] < 0)
        return false;
    const std::size_t size = std::size_t(elements[0]);
    const std::size_t streamSize = (elements.size() - 1) * 4;
    if (!nutria::IsPlausibleInflatedSize(size, streamSize, kImageLimit))
        return false;
    buffer.resize(size);
    if constexpr (std::endian::native == std::endian::little)
        return nutria::InflateExactly(elements.data() + 1, streamSize, buffer.data(), size);
    std::vector<unsigned char> stream(streamSize);
    for (std::size_t i = 1; i < elements.size(); ++i)
        bytes::StoreI32(stream.data() + (i - 1) * 4, elements[i]);
    return nutria::InflateExactly(stream.data(), stream.size(), buffer.data(), size);
}

} // namespace

bool UnpackImageFromIntArray(const std::vector<std::int32_t>& elements, std::vector<unsigned char>& image)
{
    std::vector<unsigned char> unpacked;
    if (!UnpackIntoBuffer(elements, unpacked))
        return false;
    image = std::move(unpacked);
    return true;
}

bool PackImageToIntArray(const std::vector<unsigned char>& image, IVMArray* array)
{
    std::vector<std::int32_t> elements;
    if (!PackImageToIntArray(image, elements))
        return false;
    return image.empty() || WriteElements(elements, array);
}

bool UnpackImageFromIntArray(IVMArray* array, std::vector<unsigned char>& image)
{
    std::vector<std::int32_t> elements;
    return ReadElements(array, elements) && UnpackImageFromIntArray(elements, image);
}

bool CGUIEngine::WriteAll(SaveMode mode, fileimage::CFileImageMaker& image)
{
    image.WriteU8(playing ? 1 : 0);
    image.WriteInt(time).WriteInt(length);
    shakeX.Save(image);
    shakeY.Save(image);
    soundEntries.Save(image);
    WriteTimes(image, pushedTimes);
    WriteTimes(image, pushedLengths);
    if (!stack_.Save(image, mode))
        return false;
    messages_.Save(image);
    activities_.SaveNames(image);
    return true;
}

bool CGUIEngine::ReadAll(fileimage::CFileImageAnalyser& image)
{
    fileimage::CRecordScope motion(image, "motion");
    if (!motion.Close(image.ReadBool(playing) && image.ReadInt(time) && image.ReadInt(length) && shakeX.Load(image) &&
                      shakeY.Load(image) && soundEntries.Load(image) && ReadTimes(image, pushedTimes) &&
                      ReadTimes(image, pushedLengths)))
        return false;
    if (playing)
        soundList.Rebuild(time, soundEntries.Segments(), sounds_);
    fileimage::CRecordScope stack(image, "layer stack");
    if (!stack.Close(stack_.Load(image)))
        return false;
    fileimage::CRecordScope messages(image, "messages");
    if (!messages.Close(messages_.Load(image)))
        return false;
    fileimage::CRecordScope names(image, "activities");
    return names.Close(activities_.LoadNames(image));
}

bool CGUIEngine::SaveAll(SaveMode mode, std::vector<std::int32_t>& elements)
{
    fileimage::CFileImageMaker image;
    return WriteAll(mode, image) && PackImageToIntArray(image.GetBuffer(), elements);
}

bool CGUIEngine::LoadAll(const std::vector<std::int32_t>& elements, fileimage::IRecordWatcher* watcher)
{
    std::vector<unsigned char>& bytes = loadBuffer_;
    if (!UnpackIntoBuffer(elements, bytes))
        return false;
    // Every engine sprite goes at once; the parts forget theirs.
    sprites_.ClearSprites();
    // The parts are set aside rather than released: the load re-reads a part
    // of the same number in place, which spares releasing every part and
    // making it anew with its view and sprites, for the same result.
    stack_.RetireLayers();
    Clear();
    fileimage::CFileImageAnalyser image(bytes.data(), bytes.size());
    image.SetWatcher(watcher);
    const bool ok = ReadAll(image);
    stack_.ReleaseRetiredParts();
    // Once the old state is all gone, whether or not the read succeeded.
    CollectGraphicsGarbage();
    // A load that failed before the root layer was read leaves an empty root,
    // since every lookup starts there.
    stack_.EnsureRoot();
    return ok;
}

bool CGUIEngine::SavePart(int number, std::vector<std::int32_t>& elements)
{
    CGUIComponent* part = stack_.FindComponent(number);
    if (!part)
        return false;
    fileimage::CFileImageMaker image;
    return part->Save(image) && PackImageToIntArray(image.GetBuffer(), elements);
}

bool CGUIEngine::LoadPart(int number, const std::vector<std::int32_t>& elements)
{
    CGUIComponent* part = stack_.FindComponent(number);
    if (!part)
        return false;
    std::vector<unsigned char> bytes;
    if (!UnpackImageFromIntArray(elements, bytes))
        return false;
    fileimage::CFileImageAnalyser image(bytes.data(), bytes.size());
    const bool ok = part->Load(image, false);
    part->CutParentLoop();
    return ok;
}

bool CGUIEngine::SaveAll(SaveMode mode, IVMArray* array)
{
    std::vector<std::int32_t> elements;
    return array && SaveAll(mode, elements) && WriteElements(elements, array);
}

bool CGUIEngine::LoadAll(IVMArray* array)
{
    std::vector<std::int32_t> elements;
    return ReadElements(array, elements) && LoadAll(elements);
}

bool CGUIEngine::SavePart(int number, IVMArray* array)
{
    std::vector<std::int32_t> elements;
    return array && SavePart(number, elements) && WriteElements(elements, array);
}

bool CGUIEngine::LoadPart(int number, IVMArray* array)
{
    if (stack_.FindComponent(number) == nullptr)
        return false;
    std::vector<std::int32_t> elements;
    return array && ReadElements(array, elements) && LoadPart(number, elements);
}

} // namespace partsengine
