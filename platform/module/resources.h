#pragma once
#include <cstddef>

// Resources built into the program: byte blocks found by type name and
// number, as a module's resources are. The program registers its own at
// start; tests may register or remove them.
namespace platform::module {

struct Resource {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// Registers the bytes (not copied; they must outlive the program's use) under type and number,
// replacing an earlier registration.
void RegisterResource(const char* type, int number, const unsigned char* data, std::size_t size);
void RemoveResource(const char* type, int number);
// The module argument is the program's instance handle; there is one module.
bool FindResource(void* module, const char* type, int number, Resource& resource);

} // namespace platform::module
