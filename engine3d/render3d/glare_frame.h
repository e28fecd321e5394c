#pragma once

namespace sealengine {

// A post-effect frame the scene view only constructs and releases; no pass
// draws it.
class CGlareFrame {
public:
    void Release() {}
};

} // namespace sealengine
