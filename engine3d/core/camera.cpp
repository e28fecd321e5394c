/*
 * Builds a row-vector projection matrix, perspective for a positive field of view and parallel
 * otherwise, and keeps the inputs beside it.
 */
#include "engine3d/core/camera.h"

#include <cmath>

namespace sealengine {

namespace {

math::Matrix4 Identity()
{
    math::Matrix4 m{};
    m(0, 0) = m(1, 1) = m(2, 2) = m(3, 3) = 1.0f;
    return m;
}

} // namespace

CProjection::CProjection() : matrix(Identity()) {}

void CProjection::Set(int w, int h, float nearValue, float farValue, float fieldOfView)
{
    // The angle is the horizontal one: 90 degrees gives t = 1, and at 800 x 600 the scales are 1
    // and 1.333.
    const double t = std::tan(double(fieldOfView) / 2.0 * M_PI / 180.0);
    matrix = math::Matrix4{};
    const bool flat = farValue == nearValue;
    if (fieldOfView > 0) {
        if (t != 0) {
            matrix(0, 0) = float(1.0 / t);
            matrix(1, 1) = float(double(w) / (double(h) * t));
        }
        // Equal planes would divide by zero, so the depth terms stay 0.
        if (!flat) {
            // After the division by w, nearValue maps to 0 and farValue to 1.
            matrix(2, 2) = farValue / (farValue - nearValue);
            matrix(3, 2) = -nearValue * farValue / (farValue - nearValue);
        }
        matrix(2, 3) = 1.0f;
    } else {
        // The parallel scale arrives negated: -0.01 means 0.01, so x = 100 lands on the screen's
        // edge.
        const float s = -fieldOfView;
        matrix(0, 0) = s;
        matrix(1, 1) = h != 0 ? s * float(w) / float(h) : 0.0f;
        if (!flat) {
            matrix(2, 2) = 1.0f / (farValue - nearValue);
            matrix(3, 2) = -nearValue / (farValue - nearValue);
        }
        matrix(3, 3) = 1.0f;
    }
    width = w;
    height = h;
    nearZ = nearValue;
    farZ = farValue;
    fov = fieldOfView;
    const double aspect = w != 0 ? double(h) / double(w) : 0.0;
    nearHalfWidth = float(t * nearValue);
    nearHalfHeight = float(t * nearValue * aspect);
    farHalfWidth = float(t * farValue);
    farHalfHeight = float(t * farValue * aspect);
}

} // namespace sealengine
