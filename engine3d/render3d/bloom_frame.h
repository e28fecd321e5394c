#pragma once
#include "engine3d/render3d/post_frame_store.h"

namespace sealengine {

// The frame for the bloom over the scene; the scene view carries and releases it.
class CBloomFrame : public CPostFrameStore {};

} // namespace sealengine
