#pragma once
#include <string>

#include "base/interfaces/string.h"

namespace common {

// IString over a text of its own, for strings handed between components.
class CStringWrapper : public IString {
public:
    CStringWrapper() = default;
    explicit CStringWrapper(const char* text) { Set(text); }

    const char* Get() override { return text_.c_str(); }
    // Null makes the text empty.
    void Set(const char* text) override { text_ = text ? text : ""; }

private:
    std::string text_;
};

} // namespace common
