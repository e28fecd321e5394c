#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "base/component/ref_ptr.h"
#include "base/interfaces/zlib.h"
#include "base/thread/critical_section.h"

class IMemory;

namespace sealengine {

// One record of a "QAR" archive's index.
struct CQARData {
    std::uint32_t offset = 0; // absolute file position of the entry's data
    std::uint32_t size = 0;   // byte length of stored data
    std::uint32_t type = 0;   // 0 packed, 1 or 2 stored, others unreadable
    std::string alias;        // the target's name as stored; empty for an ordinary entry
    std::string name;         // the descrambled name as stored (the key is its lower-case form)
};

// Reads a "QAR" archive: its index once, then entries on demand, each read
// opening the file anew. Lookups ignore the case of ASCII letters.
class CQARLoader {
public:
    // Largest unpacked size a packed entry may declare (checked before the
    // buffer is made); the archive holds single models, motions and pictures.
    static constexpr std::uint32_t kMaxUnpackedSize = 256u << 20;
    // Longest name or alias in the index; a longer one is a damaged index.
    static constexpr std::size_t kMaxNameBytes = 4096;

    CQARLoader() = default;
    ~CQARLoader();
    CQARLoader(const CQARLoader&) = delete;
    CQARLoader& operator=(const CQARLoader&) = delete;

    // Closes, then reads header and index from a game path; the path is kept
    // only when the whole index was read. A failed read keeps the records
    // read before it, but no entry can be read.
    bool LoadIndex(const std::string& path);
    void Close();

    bool Exists(const std::string& name);
    bool IsAlias(const std::string& name);
    // The alias as stored, or empty.
    std::string GetAliasTarget(const std::string& name);
    // The entry's bytes (one reference for the caller), following an alias
    // once; null when missing or unreadable.
    IMemory* Load(const std::string& name);

    IMemory* ReadPackedEntry(const CQARData& entry);
    IMemory* ReadStoredEntry(const CQARData& entry);

    static std::string DescrambleName(const std::string& stored);

    const std::string& GetPath() const { return path_; }
    // The index by lower-cased name.
    const std::map<std::string, CQARData>& GetIndex() const { return index_; }

private:
    const CQARData* Find(const std::string& name) const;

    thread::CCriticalSection lock_;
    RefPtr<IDecompressor> decompressor_;
    std::string path_;
    std::map<std::string, CQARData> index_;
};

} // namespace sealengine
