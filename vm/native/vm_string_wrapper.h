#pragma once
#include "base/interfaces/string.h"

namespace kelp3vm {

class CPage;

// IString over a string page of the script heap; the page owns it.
class CStringWrapper : public IString {
public:
    explicit CStringWrapper(CPage* page) : page_(page) {}

    // The page's bytes (text and NUL), or null while the page holds none.
    const char* Get() override;
    // Grows the page to fit (never shrinks it); a null text sets "".
    void Set(const char* text) override;

private:
    CPage* page_;
};

} // namespace kelp3vm
