#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"

namespace inputstring {

// The InputString component; it holds no state until its subsystem is built.
class CApp {};

} // namespace inputstring

// The InputString component as the main system lists it, with its script library "InputString".
extern const ComponentDescriptor kInputStringComponent;
// The slot's object without a reference added, or null.
inputstring::CApp* GetInputString();
