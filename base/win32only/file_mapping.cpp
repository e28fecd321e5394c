/*
 * Opens named shared memory, passing a null name on as empty.
 */
#include "base/win32only/file_mapping.h"

namespace win32only {

bool CFileMapping::Create(const char* name, std::size_t size) { return memory_.Create(name ? name : "", size); }

} // namespace win32only
