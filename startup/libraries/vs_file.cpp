/*
 * Stores typed values in a file: a header of the string "VSF" and the int 0, then values that each
 * follow a tag byte for their type. Appended values collect in memory in maker_ and reach the disk
 * in Close, while OpenRead loads the whole file and the reads take values back in the order they
 * were written. An object is in at most one of the two modes, and either open first closes what
 * was open. Script calls enter through CallVSFileFunction, which hands them to the slot's object
 * by way of Run.
 */
#include "startup/libraries/vs_file.h"

#include <bit>
#include <cstring>
#include <limits>

#include "base/component/component_slot.h"
#include "base/filesystem/file_ops.h"
#include "base/interfaces/string.h"

namespace vsfile {

// Destroying a file that is open for writing saves it, but nobody learns whether that write
// succeeded; call Close first when the result matters.
CVSFile::~CVSFile() { Close(); }

// A failed write returns before anything is reset, so the collected data and the mode survive and
// Close can be tried again. Closing when nothing is open succeeds.
bool CVSFile::Close()
{
    if (writing_ && maker_ && !filesystem::WriteBufferToFile(maker_->GetBuffer(), path_))
        return false;
    writing_ = false;
    reading_ = false;
    // The analyser was given a pointer into readBuffer_, so it goes before the buffer is emptied.
    analyser_.reset();
    maker_.reset();
    readBuffer_.clear();
    readBuffer_.shrink_to_fit();
    return true;
}

bool CVSFile::OpenWrite(const std::string& path)
{
    // Has to come before path_ changes, since Close writes the previous file under the old path.
    if (!Close())
        return false;
    maker_ = std::make_unique<fileimage::CFileImageMaker>();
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
    // An empty file opens successfully but leaves reading_ false, so each read that follows fails.
    if (readBuffer_.empty())
        return true;
    analyser_ = std::make_unique<fileimage::CFileImageAnalyser>(readBuffer_.data(), readBuffer_.size());
    std::string magic;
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

// Checks the room for tag and value together, so the callers can write the value without a further
// test. Subtracting from the limit avoids an overflowing sum: with 7 bytes left a value of 6 fits
// beside its tag, and one of 7 is refused.
bool CVSFile::AppendTag(Tag tag, std::size_t valueSize)
{
    if (!writing_ || !maker_)
        return false;
    // The file must stay readable, and files over 2 GiB are not.
    constexpr auto kLimit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    if (valueSize >= kLimit - maker_->GetBuffer().size())
        return false;
    maker_->GetBuffer().push_back(tag);
    return true;
}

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
    maker_->WriteInt(std::bit_cast<std::int32_t>(value));
    return true;
}

bool CVSFile::AppendString(const char* text)
{
    if (!text)
        text = "";
    // The extra byte counts the string's terminator.
    if (!AppendTag(kString, std::strlen(text) + 1))
        return false;
    maker_->WriteString(text);
    return true;
}

// The tag is read before it is compared, and a mismatch does not put it back. The cast to unsigned
// matters where char is signed, as a tag above 127 would otherwise never match.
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
    // Bytes come back as 0 to 255, so an appended -1, stored as 0xFF, reads as 255.
    value = static_cast<unsigned char>(byte);
    return true;
}

bool CVSFile::ReadInt(std::int32_t& value) { return ReadTag(kInt) && analyser_->ReadInt(value); }

bool CVSFile::ReadFloat(float& value) { return ReadTag(kFloat) && analyser_->ReadFloat(value); }

bool CVSFile::ReadString(std::string& text) { return ReadTag(kString) && analyser_->ReadString(text); }

} // namespace vsfile

namespace {

CComponentSlot<vsfile::CVSFile, SlotRelease::Delete> g_slot("VSFile");

// A null string object or null text becomes "", so the file methods get a usable pointer.
const char* Text(std::intptr_t word)
{
    auto* string = reinterpret_cast<IString*>(word);
    const char* text = string ? string->Get() : nullptr;
    return text ? text : "";
}

bool Run(vsfile::CVSFile& file, int function, std::intptr_t* args)
{
    // Close takes no argument word, so the first word is read only by the others.
    const auto value = [args] { return static_cast<std::int32_t>(args[0]); };
    switch (function) {
    case 0: return file.OpenWrite(Text(args[0]));
    case 1: return file.OpenRead(Text(args[0]));
    case 2: return file.Close();
    case 3: return file.AppendByte(value());
    case 4: return file.AppendInt(value());
    case 5: return file.AppendFloat(std::bit_cast<float>(value()));
    case 6: return file.AppendString(Text(args[0]));
    case 7:
    case 8: {
        auto* out = reinterpret_cast<std::int32_t*>(args[0]);
        std::int32_t read = 0;
        // The read goes to a local first, so the script's variable keeps its value when the read
        // fails.
        if (!out || !(function == 7 ? file.ReadByte(read) : file.ReadInt(read)))
            return false;
        *out = read;
        return true;
    }
    case 9: {
        auto* out = reinterpret_cast<float*>(args[0]);
        float read = 0.0f;
        if (!out || !file.ReadFloat(read))
            return false;
        *out = read;
        return true;
    }
    case 10: {
        auto* out = reinterpret_cast<IString*>(args[0]);
        std::string read;
        if (!out || !file.ReadString(read))
            return false;
        out->Set(read.c_str());
        return true;
    }
    default: return false;
    }
}

} // namespace

bool CreateVSFileComponent()
{
    g_slot.Replace(new vsfile::CVSFile);
    return true;
}

void ReleaseVSFileComponent() { g_slot.Reset(); }

vsfile::CVSFile* GetVSFileComponent() { return g_slot.Get(); }

// False is kept for numbers outside 0 to 10. A failed operation, or a slot without an object,
// returns true with 0 in result.
bool CallVSFileFunction(int function, std::intptr_t* args, std::intptr_t* result)
{
    if (function < 0 || function > 10)
        return false;
    vsfile::CVSFile* file = g_slot.Get();
    *result = file && Run(*file, function, args) ? 1 : 0;
    return true;
}
