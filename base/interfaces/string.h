#pragma once

// A script string as components see it: Shift-JIS text.
class IString {
public:
    virtual const char* Get() = 0;
    virtual void Set(const char* text) = 0;
    virtual ~IString() = default;
};
