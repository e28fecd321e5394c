#pragma once
#include <cstdint>

#include "base/interfaces/guid.h"
#include "base/interfaces/interface.h"

// A loaded XXI table: rows of integer cells and string cells, and named
// integer values. Made by CreateXXILoader; the caller releases it.
class IXXILoader : public IInterface {
public:
    virtual bool Load(const char* path) = 0;
    virtual int GetVersion() = 0;
    virtual int GetNumofLink() = 0;
    virtual int GetNumofDWORD() = 0;
    virtual int GetNumofString() = 0;
    // 0 outside the table.
    virtual std::int32_t GetDWORD(int row, int column) = 0;
    // Null outside the table.
    virtual const char* GetString(int row, int column) = 0;
    // 0 for a key the table does not name.
    virtual std::int32_t GetData(const char* key) = 0;
    // Kept for the slot order; answers 0.
    virtual int Reserved(int value) = 0;
    virtual ~IXXILoader() = default;
};

namespace guids {
// The text form and the binary ("XI2") form.
inline constexpr GUID XXITextLoader = MakeGUID("614E22EE-F8C1-4389-B3DA-59CB21E62CEF");
inline constexpr GUID XXIBinaryLoader = MakeGUID("4C0B1008-FFB0-4F37-8163-101DC2582E8C");
} // namespace guids
