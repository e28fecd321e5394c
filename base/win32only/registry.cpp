/*
 * Reads values of one registry key through the platform's store. Open joins root and subkey into
 * one path and keeps it only if that key exists; the readers look values up under the kept path
 * and fail until an Open has succeeded.
 */
#include "base/win32only/registry.h"

#include <cstring>

#include "platform/registry/registry_store.h"

namespace win32only {

namespace {
constexpr std::size_t kStringBufferSize = 2048;
}

bool CRegistry::Open(RootKey root, const char* subKey)
{
    Close();
    std::string key = root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    if (subKey && *subKey)
        key += std::string("\\") + subKey;
    if (!platform::registry::KeyExists(key))
        return false;
    key_ = key;
    open_ = true;
    return true;
}

bool CRegistry::ReadDWORD(const char* name, std::uint32_t* destination)
{
    if (!open_ || !destination)
        return false;
    platform::registry::Value value;
    if (!platform::registry::ReadValue(key_, name ? name : "", value) || value.bytes.size() > sizeof *destination)
        return false;
    std::memcpy(destination, value.bytes.data(), value.bytes.size());
    return true;
}

bool CRegistry::ReadString(const char* name, std::string& destination)
{
    if (!open_)
        return false;
    platform::registry::Value value;
    if (!platform::registry::ReadValue(key_, name ? name : "", value) || value.bytes.size() > kStringBufferSize)
        return false;
    char buffer[kStringBufferSize] = {};
    std::memcpy(buffer, value.bytes.data(), value.bytes.size());
    // A value that fills all 2048 bytes may hold no NUL, so the search for it stops at the end of
    // the buffer.
    destination.assign(buffer, strnlen(buffer, sizeof buffer));
    return true;
}

} // namespace win32only
