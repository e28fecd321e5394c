#pragma once
#include "base/component/ref_counted.h"
#include "base/interfaces/interface.h"

namespace decodecg {

// The DecodeCG component; it holds no state until its subsystem is built.
class CDecodeCG final : public CRefCounted<IInterface> {};

} // namespace decodecg

// Replaces the DecodeCG slot's object with a new one; always true.
bool CreateDecodeCGComponent();
void ReleaseDecodeCGComponent();
// The slot's object without a reference added, or null.
decodecg::CDecodeCG* GetDecodeCGComponent();
