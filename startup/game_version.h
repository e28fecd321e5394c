/*
 * Holds one integer version, 100 until SetVersion replaces it, and serves it through IGameVersion.
 */
#pragma once
#include "base/interfaces/main_system_services.h"

namespace kelp0 {

class CGameVersion : public IGameVersion {
public:
    void SetVersion(int version) override { version_ = version; }
    int GetVersion() override { return version_; }

private:
    int version_ = 100;
};

} // namespace kelp0
