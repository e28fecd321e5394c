#pragma once
#include "base/interfaces/guid.h"

// Lets a component report script misuse as a continuable script error at the
// current instruction. The text is shown as it stands, never as a format.
class IErrorMsgBox {
public:
    virtual bool Show(const char* text) = 0;

protected:
    ~IErrorMsgBox() = default;
};

namespace guids {
inline constexpr GUID IErrorMsgBox = MakeGUID("1B78EBFF-C05F-4298-BB76-8C3517E9C91B");
} // namespace guids
