/*
 * Reads and writes small files of tagged values and offers them to scripts as the VSFile library.
 * A file object is closed, writing or reading, and both open calls go through Close first. Writing
 * builds the image in memory and Close saves it; reading loads the whole file, checks its header
 * and then walks through the records. Values carry a type tag, so they must be read in the order
 * and with the types they were written.
 */
#include "services/libraries/vs_file.h"

#include <bit>
#include <cstring>
#include <limits>

#include "base/filesystem/file_ops.h"
#include "base/interfaces/string.h"

namespace vsfile {

CVSFile::~CVSFile() { Close(); }

// Saves a file being written, then drops all state of either mode. A failed save returns before
// anything is cleared, so the image survives for another try, and until one succeeds OpenWrite and
// OpenRead fail too.
bool CVSFile::Close()
{
    if (writing_ && maker_ && !filesystem::WriteBufferToFile(maker_->GetBuffer(), path_))
        return false;
    writing_ = false;
    reading_ = false;
    // The analyser was given a pointer into readBuffer_, so it goes before the buffer is released.
    analyser_.reset();
    maker_.reset();
    readBuffer_.clear();
    readBuffer_.shrink_to_fit();
    return true;
}

// Nothing touches the disk here, so a path that cannot be written shows up only when Close fails.
bool CVSFile::OpenWrite(const std::string& path)
{
    if (!Close())
        return false;
    maker_ = std::make_unique<fileimage::CFileImageMaker>();
    // This header must match what OpenRead checks: the text VSF and version 0.
    maker_->WriteString("VSF");
    maker_->WriteInt(0);
    path_ = path;
    writing_ = true;
    return true;
}

bool CVSFile::OpenRead(const std::string& path)
{
    if (!Close())
        return false;
    if (!filesystem::ReadFileToBuffer(path, readBuffer_)) {
        readBuffer_.clear();
        return false;
    }
    // An empty file opens with success but without an analyser or read mode, so every read that
    // follows answers false.
    if (readBuffer_.empty())
        return true;
    analyser_ = std::make_unique<fileimage::CFileImageAnalyser>(readBuffer_.data(), readBuffer_.size());
    std::string magic;
    // Starts at -1 so that only a version really read from the file can pass as 0.
    std::int32_t version = -1;
    if (!analyser_->ReadString(magic) || magic != "VSF" || !analyser_->ReadInt(version) || version != 0) {
        analyser_.reset();
        readBuffer_.clear();
        return false;
    }
    path_ = path;
    reading_ = true;
    return true;
}

// Checks that a file is being written and has room, then adds the tag; the caller must follow with
// exactly valueSize bytes.
bool CVSFile::AppendTag(Tag tag, std::size_t valueSize)
{
    if (!writing_ || !maker_)
        return false;
    // The file must stay readable, and files over 2 GiB are not.
    constexpr auto kLimit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    // The >= leaves room for the tag byte: an int needs 5 bytes, so with 5 left 4 >= 5 is false
    // and it fits, while with 4 left it is refused.
    if (valueSize >= kLimit - maker_->GetBuffer().size())
        return false;
    maker_->GetBuffer().push_back(tag);
    return true;
}

// Only the low 8 bits are kept, so 300 is stored as 44 and -1 as 255.
bool CVSFile::AppendByte(std::int32_t value)
{
    if (!AppendTag(kByte, 1))
        return false;
    maker_->GetBuffer().push_back(static_cast<unsigned char>(value & 0xFF));
    return true;
}

bool CVSFile::AppendInt(std::int32_t value)
{
    if (!AppendTag(kInt, 4))
        return false;
    maker_->WriteInt(value);
    return true;
}

bool CVSFile::AppendFloat(float value)
{
    if (!AppendTag(kFloat, 4))
        return false;
    // The float's bits are stored through the int writer, so the value comes back exactly.
    maker_->WriteInt(std::bit_cast<std::int32_t>(value));
    return true;
}

bool CVSFile::AppendString(const char* text)
{
    if (!text)
        text = "";
    // The extra 1 counts the terminating NUL.
    if (!AppendTag(kString, std::strlen(text) + 1))
        return false;
    maker_->WriteString(text);
    return true;
}

// Checking reading_ and analyser_ here lets the typed readers use analyser_ without a test of
// their own, as they go on only after a true answer.
bool CVSFile::ReadTag(Tag tag)
{
    char read = 0;
    return reading_ && analyser_ && analyser_->ReadChar(read) && static_cast<unsigned char>(read) == tag;
}

bool CVSFile::ReadByte(std::int32_t& value)
{
    char byte = 0;
    if (!ReadTag(kByte) || !analyser_->ReadChar(byte))
        return false;
    // Going through unsigned char gives 0 to 255, never a negative value.
    value = static_cast<unsigned char>(byte);
    return true;
}

bool CVSFile::ReadInt(std::int32_t& value) { return ReadTag(kInt) && analyser_->ReadInt(value); }

bool CVSFile::ReadFloat(float& value) { return ReadTag(kFloat) && analyser_->ReadFloat(value); }

bool CVSFile::ReadString(std::string& text) { return ReadTag(kString) && analyser_->ReadString(text); }

} // namespace vsfile

namespace {

CComponentSlot<vsfile::CVSFile, SlotRelease::Delete> g_slot("VSFile");

using vsfile::CVSFile;
using Args = CLibraryArgs;

// Every function is served: its result is 1 when the file object exists and
// the operation succeeds, else 0.
template <bool (*run)(CVSFile& file, const Args& a)>
constexpr LibraryHandler OnFile = ServeOnObject<g_slot, run, WithoutObject::AnswerZero>;

// Adapts the byte and int readers to a script reference. The value is read into a local first, so
// a failed read leaves the script's variable unchanged; without a reference, no record is
// consumed.
template <bool (CVSFile::*read)(std::int32_t&)>
bool ReadInto(CVSFile& file, const Args& a)
{
    std::int32_t* out = a.IntRef(0);
    std::int32_t value = 0;
    if (!out || !(file.*read)(value))
        return false;
    *out = value;
    return true;
}

bool ReadFloat(CVSFile& file, const Args& a)
{
    float* out = a.FloatRef(0);
    float value = 0.0f;
    if (!out || !file.ReadFloat(value))
        return false;
    *out = value;
    return true;
}

// The text goes through a local string, so the script's string changes only after a complete read.
bool ReadString(CVSFile& file, const Args& a)
{
    IString* out = a.Str(0);
    std::string value;
    if (!out || !file.ReadString(value))
        return false;
    out->Set(value.c_str());
    return true;
}

// With no file object in the slot, these functions answer 0 and do not create one.
constexpr LibraryFunction kFunctions[] = {
    {0, "OpenWrite", 1, OnFile<[](CVSFile& f, const Args& a) { return f.OpenWrite(a.Text(0)); }>},
    {1, "OpenRead", 1, OnFile<[](CVSFile& f, const Args& a) { return f.OpenRead(a.Text(0)); }>},
    {2, "Close", 0, OnFile<[](CVSFile& f, const Args&) { return f.Close(); }>},
    {3, "WriteByte", 1, OnFile<[](CVSFile& f, const Args& a) { return f.AppendByte(a.Int(0)); }>},
    {4, "WriteInt", 1, OnFile<[](CVSFile& f, const Args& a) { return f.AppendInt(a.Int(0)); }>},
    {5, "WriteFloat", 1, OnFile<[](CVSFile& f, const Args& a) { return f.AppendFloat(a.Float(0)); }>},
    {6, "WriteString", 1, OnFile<[](CVSFile& f, const Args& a) { return f.AppendString(a.Text(0)); }>},
    {7, "ReadByte", 1, OnFile<ReadInto<&CVSFile::ReadByte>>},
    {8, "ReadInt", 1, OnFile<ReadInto<&CVSFile::ReadInt>>},
    {9, "ReadFloat", 1, OnFile<ReadFloat>},
    {10, "ReadString", 1, OnFile<ReadString>},
};

constexpr ScriptLibrary kLibrary{"VSFile", kFunctions};

} // namespace

const ComponentDescriptor kVSFileComponent{"VSFile", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>, &kLibrary};

vsfile::CVSFile* GetVSFileComponent() { return g_slot.Get(); }
