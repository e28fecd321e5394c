#include "services/install_info.h"

namespace {
// No function is served until the library is built.
constexpr ScriptLibrary kLibrary{"InstallInfo", {}};
} // namespace

const ComponentDescriptor kInstallInfoLibrary{"InstallInfo", nullptr, nullptr, &kLibrary};
