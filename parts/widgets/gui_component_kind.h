#pragma once
#include "parts/core/component_list.h"
#include "parts/core/gui_view.h"

namespace partsengine {

// A new view of a type 0-10 for the part, a widget kind or the plain parts
// view; null for another type. The parts core makes widget views only
// through this factory, which the engine hands its layers (GUIViewFactory).
CGUIView* MakeGUIView(int type, CGUIComponent* component, const PartsServices* services);

} // namespace partsengine
