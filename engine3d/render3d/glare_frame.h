#pragma once
#include "engine3d/render3d/post_frame_store.h"

namespace sealengine {

// The frame for the glare of bright pixels; the scene view carries and releases it.
class CGlareFrame : public CPostFrameStore {};

} // namespace sealengine
