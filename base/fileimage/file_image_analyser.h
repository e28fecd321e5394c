#pragma once
#include <cstddef>
#include <cstdint>

#include "base/bytes/byte_reader.h"

namespace fileimage {

// Told where the records of an image begin and end while a loader reads it,
// so that a tool can list them and name the one that fails.
class IRecordWatcher {
public:
    // number is meaningful only when numbered is set (a part number, a layer id, a view type).
    virtual void BeginRecord(const char* kind, bool numbered, int number, std::size_t offset) = 0;
    // offset: where the reader stands at the end, for a failed record where it stopped.
    virtual void EndRecord(bool ok, std::size_t offset) = 0;

protected:
    ~IRecordWatcher() = default;
};

// A record's u32 count of entries; one whose top bit is set reads as 0, as
// every count of the engine's records does.
inline bool ReadRecordCount(bytes::CByteReader& reader, std::uint32_t& count)
{
    if (!reader.ReadU32(count))
        return false;
    if (count & 0x80000000u)
        count = 0;
    return true;
}

// Reads settings and save images: the engine's bounded little-endian reader
// (ReadChar, ReadBool, ReadShort, ReadInt, ReadFloat, ReadString,
// ReadFixedString, ReadBytes) over bytes the caller keeps alive.
class CFileImageAnalyser : public bytes::CByteReader {
public:
    using CByteReader::CByteReader;

    void SetWatcher(IRecordWatcher* watcher) { watcher_ = watcher; }
    IRecordWatcher* GetWatcher() const { return watcher_; }

private:
    IRecordWatcher* watcher_ = nullptr;
};

// One record of an image as its loader reads it: begun at construction, ended
// by Close with the loader's result, or as failed when the loader returns early.
class CRecordScope {
public:
    CRecordScope(CFileImageAnalyser& image, const char* kind) : CRecordScope(image, kind, false, 0) {}
    CRecordScope(CFileImageAnalyser& image, const char* kind, int number) : CRecordScope(image, kind, true, number) {}
    ~CRecordScope()
    {
        if (open_)
            Close(false);
    }
    CRecordScope(const CRecordScope&) = delete;
    CRecordScope& operator=(const CRecordScope&) = delete;

    bool Close(bool ok)
    {
        if (open_) {
            open_ = false;
            watcher_->EndRecord(ok, image_.GetPosition());
        }
        return ok;
    }

private:
    CRecordScope(CFileImageAnalyser& image, const char* kind, bool numbered, int number)
        : image_(image),
          watcher_(image.GetWatcher()),
          open_(watcher_ != nullptr)
    {
        if (open_)
            watcher_->BeginRecord(kind, numbered, number, image.GetPosition());
    }

    CFileImageAnalyser& image_;
    IRecordWatcher* watcher_;
    bool open_;
};

} // namespace fileimage
