#pragma once
#include "base/component/component_descriptor.h"
#include "base/component/ref_counted.h"
#include "base/interfaces/interface.h"

namespace decodecg {

// The DecodeCG component; it holds no state until its subsystem is built.
class CDecodeCG final : public CRefCounted<IInterface> {};

} // namespace decodecg

// The DecodeCG component as the main system lists it.
extern const ComponentDescriptor kDecodeCGComponent;
// The slot's object without a reference added, or null.
decodecg::CDecodeCG* GetDecodeCGComponent();
