#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"

namespace passregister {

// The PassRegister component; it holds no state until its subsystem is built.
class CManager {};

} // namespace passregister

// The PassRegister component as the main system lists it, with its script library "PassRegister".
extern const ComponentDescriptor kPassRegisterComponent;
// The slot's object without a reference added, or null.
passregister::CManager* GetPassRegisterManager();
