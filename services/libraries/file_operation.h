#pragma once
#include "base/component/component_descriptor.h"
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

// Script library "FileOperation", without a component of its own; it keeps
// no state between calls.
extern const ComponentDescriptor kFileOperationLibrary;
