/*
 * Tells scripts whether a product is installed by looking for its registry keys. The product table
 * is compiled in from a list file, and the script function passes it to the search together with
 * the script's title.
 */
#include "services/script/install_info.h"

#include <cstring>
#include <string>

#include "platform/registry/registry_store.h"
#include "platform/text/sjis.h"

namespace installinfo {

namespace {

// Each entry of the included list expands to one initializer with its own trailing comma.
#define INSTALL_INFO_PRODUCT(title, keyPath) ProductKey{title, keyPath},
constexpr ProductKey kProducts[] = {
#include TOBIN_INSTALL_INFO_PRODUCTS_FILE
    ProductKey{nullptr, nullptr}, // keeps the table non-empty when the file lists nothing
};
#undef INSTALL_INFO_PRODUCT

} // namespace

std::span<const ProductKey> Products()
{
    // Leaves out the closing null entry, whose title must not reach the text conversion in
    // IsInstalled.
    return std::span<const ProductKey>(kProducts).first(std::size(kProducts) - 1);
}

bool IsInstalled(const char* title, std::span<const ProductKey> products)
{
    if (!title || !*title)
        return false;
    for (const ProductKey& product : products) {
        // The table's title is converted to the script's encoding before comparing. The registry
        // is asked only on a match, and a missing key lets the search go on to further entries
        // with the same title.
        if (platform::text::UTF8ToCP932(product.title) == title &&
            platform::registry::KeyExists(std::string("HKEY_LOCAL_MACHINE\\") + product.keyPath))
            return true;
    }
    return false;
}

} // namespace installinfo

namespace {

bool IsInstalled(const CLibraryArgs& a, std::intptr_t* result)
{
    *result = installinfo::IsInstalled(a.Text(0), installinfo::Products()) ? 1 : 0;
    return true;
}

constexpr LibraryFunction kFunctions[] = {
    {0, "IsInstalled", 1, IsInstalled},
};

constexpr ScriptLibrary kLibrary{"InstallInfo", kFunctions};

} // namespace

const ComponentDescriptor kInstallInfoLibrary{"InstallInfo", nullptr, nullptr, &kLibrary};
