/*
 * Keeps a bounded queue of scene records, copied out of script structs and back into them, and
 * saved to and loaded from one flat integer array. A scene nests three levels deep, from scene to
 * messages to elements, and the struct helpers follow that nesting by passing a reader or writer
 * for the inner level to GetStructList or SetStructList. Each struct access first checks the
 * member's type code, and the first mismatch ends the whole operation with false. The image path
 * uses no type codes: AppendImage and ReadImage agree only by handling the same fields in the same
 * order.
 */
#include "services/script/adv_scene_keeper.h"

#include "base/interfaces/string.h"
#include "base/interfaces/vm_array.h"
#include "services/script/adv_image.h"

namespace anteater {

namespace {

// Shared by MakeImage and LoadImage, so an edit here also decides which saved images ReadHeader is
// asked to accept.
constexpr std::int32_t kSceneHeader[5] = {'A', 'D', 'S', 0, 3};

// Member and element type codes of the script machine's views.
constexpr int kTypeInt = 10, kTypeString = 12, kTypeStruct = 13, kTypeIntArray = 14, kTypeStructArray = 17;

// The value is assigned only after both checks pass, so on false the caller's variable keeps what
// it had.
bool GetInt(IVMStruct* s, int member, std::int32_t& value)
{
    if (s->GetType(member) != kTypeInt)
        return false;
    const int* slot = s->GetIntPointer(member);
    if (!slot)
        return false;
    value = *slot;
    return true;
}

// A string object whose Get answers null is read as empty text and counts as success; only a wrong
// type or a missing string object fails.
bool GetText(IVMStruct* s, int member, std::string& text)
{
    if (s->GetType(member) != kTypeString)
        return false;
    IString* string = s->GetString(member);
    if (!string)
        return false;
    const char* value = string->Get();
    text = value ? value : "";
    return true;
}

// A member array whose elements are of `element` type: a one-dimensional
// array of them, or one never given a rank (-1), an empty list. The view of
// the latter reports the element type, or the array type on a level of sub-arrays.
IVMArray* GetArray(IVMStruct* s, int member, int arrayType, int elementType)
{
    if (s->GetType(member) != arrayType)
        return nullptr;
    IVMArray* array = s->GetArray(member);
    if (!array)
        return nullptr;
    const int type = array->GetType(), rank = array->GetRank();
    // For a list of structs (element 13, array 17), rank 1 needs type 13, while rank -1 passes
    // with 13 or 17. A rank of 2 is refused whatever its type.
    const bool accepted = rank == 1 ? type == elementType : rank == -1 && (type == elementType || type == arrayType);
    return accepted ? array : nullptr;
}

bool GetIntList(IVMStruct* s, int member, std::vector<std::int32_t>& list)
{
    return CopyIntArray(GetArray(s, member, kTypeIntArray, kTypeInt), list);
}

// The struct's layout is fixed by position: members 0 to 2 fill head, member 3 the text, and
// members 4 to 19 tail, the last being 4 + 15. WriteElement uses the same positions, so the two
// must change together.
bool ReadElement(IVMStruct* s, CADVMessageElement& element)
{
    for (int i = 0; i < 3; ++i) {
        if (!GetInt(s, i, element.head[static_cast<std::size_t>(i)]))
            return false;
    }
    if (!GetText(s, 3, element.text))
        return false;
    for (int i = 0; i < 16; ++i) {
        if (!GetInt(s, 4 + i, element.tail[static_cast<std::size_t>(i)]))
            return false;
    }
    return true;
}

// Each element is built in place at the end of the list and then filled by read. On a failure the
// list therefore keeps the elements read so far, including the one that failed, and the caller has
// to discard it. The list is cleared only once the array has been accepted.
template <class T, class Read>
bool GetStructList(IVMStruct* s, int member, std::vector<T>& list, Read read)
{
    IVMArray* array = GetArray(s, member, kTypeStructArray, kTypeStruct);
    if (!array)
        return false;
    list.clear();
    const int count = array->GetNumof();
    for (int i = 0; i < count; ++i) {
        IVMStruct* element = array->GetStruct(i);
        if (!element || !read(element, list.emplace_back()))
            return false;
    }
    return true;
}

// A message struct is read through its member 0 alone, the array of elements; this is the inner of
// the two GetStructList levels that ReadStruct starts.
bool ReadMessage(IVMStruct* s, CADVMessage& message) { return GetStructList(s, 0, message.elements, ReadElement); }

// The type is compared before the set, so a member of another type is never written to.
bool SetInt(IVMStruct* s, int member, std::int32_t value)
{
    return s->GetType(member) == kTypeInt && s->SetInt(member, value);
}

bool SetText(IVMStruct* s, int member, const std::string& text)
{
    return s->GetType(member) == kTypeString && s->SetString(member, text.c_str());
}

// An empty list frees the script array; otherwise it is allocated anew to the list's length.
bool Resize(IVMArray* array, std::size_t size)
{
    if (size == 0)
        return array->Free();
    const int count = static_cast<int>(size);
    // The size test stands before Alloc in the condition, so a list longer than an int can count
    // never reaches Alloc with a narrowed number.
    return size <= 0x7FFFFFFF && array->Alloc(&count, 1);
}

// The array is resized before any value is set, which gives every index of the list a slot and
// removes leftovers of a longer old list. A set that fails midway leaves the array at its new
// length with only the first values written.
bool SetIntList(IVMStruct* s, int member, const std::vector<std::int32_t>& list)
{
    IVMArray* array = GetArray(s, member, kTypeIntArray, kTypeInt);
    if (!array || !Resize(array, list.size()))
        return false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!array->SetInt(static_cast<int>(i), list[i]))
            return false;
    }
    return true;
}

bool WriteElement(IVMStruct* s, const CADVMessageElement& element)
{
    for (int i = 0; i < 3; ++i) {
        if (!SetInt(s, i, element.head[static_cast<std::size_t>(i)]))
            return false;
    }
    if (!SetText(s, 3, element.text))
        return false;
    for (int i = 0; i < 16; ++i) {
        if (!SetInt(s, 4 + i, element.tail[static_cast<std::size_t>(i)]))
            return false;
    }
    return true;
}

// The mirror of GetStructList. Resizing comes first because the element structs fetched by
// GetStruct belong to the newly allocated array; write then fills each one in place.
template <class T, class Write>
bool SetStructList(IVMStruct* s, int member, const std::vector<T>& list, Write write)
{
    IVMArray* array = GetArray(s, member, kTypeStructArray, kTypeStruct);
    if (!array || !Resize(array, list.size()))
        return false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        IVMStruct* element = array->GetStruct(static_cast<int>(i));
        if (!element || !write(element, list[i]))
            return false;
    }
    return true;
}

bool WriteMessage(IVMStruct* s, const CADVMessage& message)
{
    return SetStructList(s, 0, message.elements, WriteElement);
}

// Reads what AppendList wrote: the length, then that many integers. For example 2, 7, 9 gives the
// list {7, 9}, and 0 gives an empty one.
bool ReadList(CADVImageReader& reader, std::vector<std::int32_t>& list)
{
    std::int32_t count = 0;
    if (!reader.ReadCount(count))
        return false;
    list.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        if (!reader.ReadInt(list.emplace_back()))
            return false;
    }
    return true;
}

void AppendList(std::vector<std::int32_t>& image, const std::vector<std::int32_t>& list)
{
    image.push_back(static_cast<std::int32_t>(list.size()));
    image.insert(image.end(), list.begin(), list.end());
}

} // namespace

// Fields are filled directly as they are read, so false leaves this scene half replaced. AddScene
// reads into a local scene for that reason.
bool CADVScene::ReadStruct(IVMStruct* scene)
{
    if (!scene || !GetInt(scene, 0, number) || !GetText(scene, 1, text) ||
        !GetStructList(scene, 2, messages, ReadMessage))
        return false;
    for (int i = 0; i < 5; ++i) {
        // The five values sit in members 3 to 7, between the messages in member 2 and the lists in
        // members 8 and 9.
        if (!GetInt(scene, 3 + i, values[static_cast<std::size_t>(i)]))
            return false;
    }
    return GetIntList(scene, 8, list8) && GetIntList(scene, 9, list9);
}

// Members are written in order with no undo: if member 8 fails, members 0 to 7 of the script's
// struct already hold the new data.
bool CADVScene::WriteStruct(IVMStruct* scene) const
{
    if (!scene || !SetInt(scene, 0, number) || !SetText(scene, 1, text) ||
        !SetStructList(scene, 2, messages, WriteMessage))
        return false;
    for (int i = 0; i < 5; ++i) {
        if (!SetInt(scene, 3 + i, values[static_cast<std::size_t>(i)]))
            return false;
    }
    return SetIntList(scene, 8, list8) && SetIntList(scene, 9, list9);
}

// Every variable part is preceded by its length, since ReadImage has no other way to find where it
// ends. The fixed arrays head, tail and values are written without one, so changing their sizes
// changes the image layout.
void CADVScene::AppendImage(std::vector<std::int32_t>& image) const
{
    image.push_back(number);
    AppendText(image, text);
    image.push_back(static_cast<std::int32_t>(messages.size()));
    for (const CADVMessage& message : messages) {
        image.push_back(static_cast<std::int32_t>(message.elements.size()));
        for (const CADVMessageElement& element : message.elements) {
            image.insert(image.end(), element.head.begin(), element.head.end());
            AppendText(image, element.text);
            image.insert(image.end(), element.tail.begin(), element.tail.end());
        }
    }
    image.insert(image.end(), values.begin(), values.end());
    AppendList(image, list8);
    AppendList(image, list9);
}

// Must read exactly in AppendImage's order, because one field skipped or added shifts everything
// after it. On false the scene is left partly filled.
bool CADVScene::ReadImage(CADVImageReader& reader)
{
    std::int32_t messageCount = 0;
    if (!reader.ReadInt(number) || !reader.ReadText(text) || !reader.ReadCount(messageCount))
        return false;
    messages.clear();
    for (std::int32_t m = 0; m < messageCount; ++m) {
        CADVMessage& message = messages.emplace_back();
        std::int32_t elementCount = 0;
        if (!reader.ReadCount(elementCount))
            return false;
        for (std::int32_t e = 0; e < elementCount; ++e) {
            CADVMessageElement& element = message.elements.emplace_back();
            for (std::int32_t& value : element.head) {
                if (!reader.ReadInt(value))
                    return false;
            }
            if (!reader.ReadText(element.text))
                return false;
            for (std::int32_t& value : element.tail) {
                if (!reader.ReadInt(value))
                    return false;
            }
        }
    }
    for (std::int32_t& value : values) {
        if (!reader.ReadInt(value))
            return false;
    }
    return ReadList(reader, list8) && ReadList(reader, list9);
}

bool CADVSceneKeeper::AddScene(IVMStruct* scene)
{
    CADVScene read;
    if (!read.ReadStruct(scene))
        return false;
    scenes_.push_back(std::move(read));
    // The limit is tested after the push with >=, so at most 499 scenes remain: adding to 499
    // makes 500, and one is dropped. It is a loop because LoadImage does not trim; after loading
    // 510 scenes, the next add makes 511 and drops 12.
    while (scenes_.size() >= kMaxScenes)
        scenes_.pop_front();
    return true;
}

bool CADVSceneKeeper::GetScene(int index, IVMStruct* scene) const
{
    if (index < 0 || index >= GetNumofScene())
        return false;
    // The index counts from the oldest scene held, so it shifts whenever AddScene drops one.
    return scenes_[static_cast<std::size_t>(index)].WriteStruct(scene);
}

std::vector<std::int32_t> CADVSceneKeeper::MakeImage() const
{
    std::vector<std::int32_t> image(std::begin(kSceneHeader), std::end(kSceneHeader));
    image.push_back(static_cast<std::int32_t>(scenes_.size()));
    for (const CADVScene& scene : scenes_)
        scene.AppendImage(image);
    return image;
}

bool CADVSceneKeeper::LoadImage(const std::int32_t* elements, std::size_t count)
{
    CADVImageReader reader(elements, count);
    std::int32_t sceneCount = 0;
    if (count == 0 || !reader.ReadHeader(kSceneHeader))
        return false;
    // Cleared only once the header is accepted: an empty or foreign image keeps the current
    // scenes, while a failure past this point has already given them up.
    scenes_.clear();
    if (!reader.ReadCount(sceneCount))
        return false;
    for (std::int32_t s = 0; s < sceneCount; ++s) {
        CADVScene scene;
        if (!scene.ReadImage(reader))
            return false;
        // A scene joins the list only after it was read whole, so a broken one never shows up half
        // filled.
        scenes_.push_back(std::move(scene));
    }
    return true;
}

} // namespace anteater
