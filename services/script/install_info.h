#pragma once
#include <span>

#include "base/component/component_descriptor.h"

namespace installinfo {

// One key of a product: its title (UTF-8 in the table) and its key path below HKEY_LOCAL_MACHINE.
struct ProductKey {
    const char* title;
    const char* keyPath;
};

// The product table of this build.
std::span<const ProductKey> Products();

// Whether a key of the product named by the Shift-JIS title exists, trying its keys in table order.
bool IsInstalled(const char* title, std::span<const ProductKey> products);

} // namespace installinfo

// Script library "InstallInfo", without a component of its own.
extern const ComponentDescriptor kInstallInfoLibrary;
