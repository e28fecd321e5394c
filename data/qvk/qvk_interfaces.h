#pragma once
#include "base/interfaces/guid.h"
#include "base/interfaces/interface.h"
#include "base/interfaces/memory.h"

// One archive number's entries, read from one or more archive files. Names
// are Shift-JIS; look-ups ignore ASCII case and the extension, '/' reads as '\'.
class IQVKFile : public IInterface {
public:
    // A new buffer holding a copy of the entry's bytes (the caller releases it), or null.
    virtual IMemory* Load(const char* name) = 0;
    virtual bool Exist(const char* name) = 0;
    virtual int GetNumofFile() = 0;
    // The normalised name at that position in name order; "" outside 0..count-1.
    // The text stays valid until the next archive file is read into the object.
    virtual const char* GetFileName(int index) = 0;
    // Each keeps the listed names that contain / begin with / end with the
    // pattern (all of them for an empty pattern) and answers how many.
    virtual int FindFiles(const char* pattern) = 0;
    virtual int FindFilesByPrefix(const char* pattern) = 0;
    virtual int FindFilesBySuffix(const char* pattern) = 0;
    virtual int GetNumofFound() = 0;
    // "" outside the found list; valid until the next filter operation.
    virtual const char* GetFoundName(int index) = 0;
    virtual ~IQVKFile() = default;
};

// The archive factory: one archive object per archive number the caller picks.
class IQVKFactory : public IInterface {
public:
    // Whether the archive file of that name exists in the base folder.
    virtual bool Exist(const char* name) = 0;
    // Reads the archive file into the number's object, made on demand.
    virtual bool Open(int number, const char* name) = 0;
    // The number's object, made empty on demand; never null, no reference added.
    virtual IQVKFile* Get(int number) = 0;
    virtual ~IQVKFactory() = default;
};

namespace guids {
inline constexpr GUID IQVKFactory = MakeGUID("C7E47939-262B-432F-8187-880656470CDC");
} // namespace guids

// Archive numbers the components read their archives under.
namespace qvkfactory {
inline constexpr int kCGArchive = 2;
inline constexpr int kFlatArchive = 3;
inline constexpr int kActivityArchive = 4;
inline constexpr int kMusicArchive = 5;
inline constexpr int kSoundEffectArchive = 6;
} // namespace qvkfactory
