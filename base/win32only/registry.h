#pragma once
#include <cstdint>
#include <string>

namespace win32only {

enum RootKey { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

// Reads values of one registry key; the key is closed when reopened or destroyed.
class CRegistry {
public:
    bool Open(RootKey root, const char* subKey);
    void Close()
    {
        open_ = false;
        key_.clear();
    }
    bool IsOpen() const { return open_; }

    // The value's 4 bytes, whatever its type; false (destination untouched) without an open key.
    bool ReadDWORD(const char* name, std::uint32_t* destination);
    // The value as text up to its first NUL; values over 2048 bytes are refused.
    bool ReadString(const char* name, std::string& destination);

private:
    bool open_ = false;
    std::string key_;
};

} // namespace win32only
