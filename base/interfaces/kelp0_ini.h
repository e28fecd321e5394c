#pragma once
#include "base/interfaces/guid.h"

// The start-up settings, as every component reads them. Texts are Shift-JIS
// and point into the settings object; they stay valid while it lives.
class IKelp0Ini {
public:
    virtual int GetIniFileVersion() = 0;
    virtual const char* GetGameName() = 0;
    virtual const char* GetRegName() = 0;
    virtual const char* GetCodeName() = 0;
    virtual const char* GetDLL() = 0;
    // Null when index is negative or past the end; callers walk from 0 until null.
    virtual const char* GetLoadDLL(int index) = 0;

protected:
    ~IKelp0Ini() = default;
};

class IKelp0Ini2 : public IKelp0Ini {
public:
    virtual const char* GetSaveFolder() = 0;
    virtual ~IKelp0Ini2() = default;
};

namespace guids {
inline constexpr GUID IKelp0Ini = MakeGUID("E9249BF2-BEB1-4881-9AF4-ACCC143780AE");
inline constexpr GUID IKelp0Ini2 = MakeGUID("6219FD92-CC7F-44EA-85ED-C629EA0C15E8");
} // namespace guids
