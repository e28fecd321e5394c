#pragma once
#include <cstdint>
#include <string>

namespace fileoperation {

// Deletes a folder tree. Symbolic links inside it are removed as links and
// never entered, so nothing outside the folder is touched; a path that is
// itself a link is refused.
class CDeleteFolder {
public:
    bool Delete(const std::string& path);
};

} // namespace fileoperation

// Script library "FileOperation"; it keeps no state between calls.
bool CallFileOperationFunction(int function, std::intptr_t* args, std::intptr_t* result);
