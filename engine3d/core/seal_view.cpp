/*
 * Holds a scene's engine and model pointers; each step answers only with the device thread check,
 * and release drops the engine but keeps the model.
 */
#include "engine3d/core/seal_view.h"

#include "engine3d/core/device_thread.h"

namespace sealengine {

bool CSealView::Init(IGraphEngine* engine, CSealModel* model)
{
    engine_ = engine;
    model_ = model;
    return CheckDeviceThread("view init");
}

bool CSealView::Build(int) { return CheckDeviceThread("view build"); }

bool CSealView::Draw() { return CheckDeviceThread("view draw"); }

void CSealView::ReleaseDeviceObjects()
{
    CheckDeviceThread("view release");
    engine_ = nullptr;
}

} // namespace sealengine
