#pragma once
#include "base/interfaces/guid.h"

// The run-time's folders (Shift-JIS, each ending in one backslash); the texts
// stay valid while the main system lives. Not reference-counted.
class IKelpxPath {
public:
    virtual const char* GetBaseFolder() = 0;
    virtual const char* GetGameFolder() = 0;
    virtual const char* GetUserDataFolder() = 0;
    virtual ~IKelpxPath() = default;
};

namespace guids {
inline constexpr GUID IKelpxPath = MakeGUID("9103988B-00F2-4F63-8431-D3916FFC5722");
} // namespace guids
