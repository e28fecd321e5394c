#include "engine3d/scene/seal_model.h"

#include <algorithm>

#include "base/thread/worker_thread_manager.h"
#include "engine3d/model/light_param_list.h"
#include "engine3d/model/poly_data.h"

namespace sealengine {

CSealModel::CSealModel(thread::CWorkerThreadManager* worker)
    : instances(worker),
      worker_(worker),
      lightParams_(RefPtr<CLightParamList>::Adopt(new CLightParamList))
{}

CSealModel::~CSealModel()
{
    if (worker_)
        worker_->WaitIdle();
    Clear();
    lightParams_.Reset();
}

bool CSealModel::Init()
{
    if (worker_)
        worker_->WaitIdle();
    Clear();
    viewport = Viewport{};
    projection.Set(800, 600, 10.0f, 70.0f, 45.0f);
    lightParams_->Reset();
    return true;
}

void CSealModel::Clear()
{
    instances.ReleaseAll();
    if (worker_)
        worker_->WaitIdle();
    detection.Clear();
}

void CSealModel::Update(int frameTime, int speed)
{
    ++updates_;
    advanced_ += (long long)frameTime * speed;
    instances.Update(frameTime, speed);
}

bool CSealModel::ScreenToWorldRay(float x, float y, math::Vector3& nearPoint, math::Vector3& farPoint) const
{
    const int w = viewport.width, h = viewport.height;
    if (!(x >= 0.0f && x < float(w) && y >= 0.0f && y < float(h)))
        return false;
    const float nx = x * 2.0f / float(w) - 1.0f;
    const float ny = 1.0f - y * 2.0f / float(h);
    // A flat projection (near equal to far, a zero screen) or a broken view
    // has no inverse: no ray rather than NaN points.
    math::Matrix4 inverseProjection, inverseView, m;
    if (!math::TryInvertMatrix4(inverseProjection, projection.matrix) ||
        !math::TryInvertMatrix4(inverseView, camera.GetViewMatrix()))
        return false;
    math::MultiplyMatrix(inverseView, inverseProjection, m);
    nearPoint = math::TransformCoord(m, {nx, ny, 0.0f});
    farPoint = math::TransformCoord(m, {nx, ny, 1.0f});
    return true;
}

bool CSealModel::PickInstance(int instance, float x, float y, math::Vector3& hit) const
{
    math::Vector3 nearPoint, farPoint;
    if (!ScreenToWorldRay(x, y, nearPoint, farPoint))
        return false;
    const CInstance* object = instances.Get(instance);
    if (!object)
        return false;
    // A pending load may still be building the grid on the worker.
    const CPolyData* data = object->IsPolyDataLoading() ? nullptr : object->GetPolyData();
    if (!data) {
        hit = {0.0f, 0.0f, 0.0f};
        return false;
    }
    return data->heightDetection.IntersectSegment(nearPoint, farPoint, camera.GetViewMatrix(), hit);
}

bool CSealModel::WorldToScreen(const math::Vector3& point, int& x, int& y) const
{
    if (!CViewPyramid(camera, projection).Contains(point))
        return false;
    math::Matrix4 m;
    math::MultiplyMatrix(projection.matrix, camera.GetViewMatrix(), m);
    float sx = point.x * m(0, 0) + point.y * m(1, 0) + point.z * m(2, 0) + m(3, 0);
    float sy = point.x * m(0, 1) + point.y * m(1, 1) + point.z * m(2, 1) + m(3, 1);
    const float sw = point.x * m(0, 3) + point.y * m(1, 3) + point.z * m(2, 3) + m(3, 3);
    if (sw != 1.0f && sw != 0.0f) {
        sx /= sw;
        sy /= sw;
    }
    // Written so that NaN fails too; a viewport without pixels has none to answer.
    if (!(sx >= -1.0f && sx < 1.0f && sy >= -1.0f && sy < 1.0f))
        return false;
    const int w = viewport.width, h = viewport.height;
    if (w <= 0 || h <= 0)
        return false;
    // Clamped before the conversion: the float product can round up to the
    // width itself, which for the largest widths no int holds.
    const auto pixel = [](float at, int size) { return int(std::clamp(double(at), 0.0, double(size - 1))); };
    x = pixel((sx + 1.0f) * 0.5f * float(w), w);
    y = pixel((0.5f - sy * 0.5f) * float(h), h);
    return true;
}

} // namespace sealengine
