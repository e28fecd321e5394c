#pragma once
#include <string>
#include <vector>

#include "platform/dynlib/dynlib.h"

class IComponentSupplier;

namespace kelp0 {

// The plug-in libraries named by the start-up key LoadDLL. Each is handed the
// component supplier through its export "SetComponentSupplier".
class CLoadDLL {
public:
    CLoadDLL() = default;
    CLoadDLL(const CLoadDLL&) = delete;
    CLoadDLL& operator=(const CLoadDLL&) = delete;
    ~CLoadDLL() { FreeAll(); }

    // dllFolder and baseFolder are game paths; dllText is the value of switch D.
    bool LoadAll(const std::string& dllFolder, const std::string& baseFolder, IComponentSupplier* supplier,
                 const std::vector<std::string>& dllList, const std::string& dllText);
    // The last loaded is freed first.
    void FreeAll();

    std::size_t LoadedCount() const;

private:
    std::vector<platform::dynlib::Module> modules_;
};

} // namespace kelp0
