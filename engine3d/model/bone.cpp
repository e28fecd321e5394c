#include "engine3d/model/bone.h"

#include <utility>

#include "base/math/matrix_quaternion.h"

namespace sealengine {

math::Quaternion MultiplyQuaternion(const math::Quaternion& p, const math::Quaternion& q)
{
    return {p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
            p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

CSQT CSQT::Interpolate(const CSQT& to, const CSQT& from, float t)
{
    CSQT out;
    out.translation = {from.translation.x + (to.translation.x - from.translation.x) * t,
                       from.translation.y + (to.translation.y - from.translation.y) * t,
                       from.translation.z + (to.translation.z - from.translation.z) * t};
    out.rotation = math::QuaternionSlerp(to.rotation, from.rotation, t);
    return out;
}

CDualQuaternion CDualQuaternion::FromSQT(const CSQT& sqt)
{
    CDualQuaternion out;
    out.real = sqt.rotation;
    const math::Quaternion t{sqt.translation.x, sqt.translation.y, sqt.translation.z, 0};
    const math::Quaternion d = MultiplyQuaternion(t, sqt.rotation);
    out.dual = {0.5f * d.x, 0.5f * d.y, 0.5f * d.z, 0.5f * d.w};
    return out;
}

CDualQuaternion CDualQuaternion::Multiply(const CDualQuaternion& a, const CDualQuaternion& b)
{
    CDualQuaternion out;
    out.real = MultiplyQuaternion(a.real, b.real);
    const math::Quaternion d1 = MultiplyQuaternion(a.real, b.dual);
    const math::Quaternion d2 = MultiplyQuaternion(a.dual, b.real);
    out.dual = {d1.x + d2.x, d1.y + d2.y, d1.z + d2.z, d1.w + d2.w};
    return out;
}

math::Matrix4 CDualQuaternion::ToMatrix(const CDualQuaternion& dq)
{
    math::Matrix4 m;
    math::QuaternionToMatrix4(m, dq.real);
    const float x = dq.real.x, y = dq.real.y, z = dq.real.z, w = dq.real.w;
    const float dx = dq.dual.x, dy = dq.dual.y, dz = dq.dual.z, dw = dq.dual.w;
    m(3, 0) = 2 * (dx * w - dw * x - dy * z + dz * y);
    m(3, 1) = 2 * (dy * w - dw * y - dz * x + dx * z);
    m(3, 2) = 2 * (dz * w - dw * z - dx * y + dy * x);
    m(3, 3) = 1;
    return m;
}

namespace {

// True when every parent is -1 or another index of the list and every chain
// reaches a root. Each bone is walked at most once: a walk stops at a bone
// already known to reach a root.
bool ParentsFormTrees(const std::vector<std::int32_t>& parents)
{
    const std::size_t n = parents.size();
    for (std::int32_t p : parents)
        if (p < -1 || (p >= 0 && static_cast<std::size_t>(p) >= n))
            return false;
    enum : unsigned char { kUnseen, kWalking, kRooted };
    std::vector<unsigned char> state(n, kUnseen);
    std::vector<std::size_t> path;
    for (std::size_t i = 0; i < n; ++i) {
        path.clear();
        std::int32_t at = static_cast<std::int32_t>(i);
        while (at != -1 && state[static_cast<std::size_t>(at)] == kUnseen) {
            state[static_cast<std::size_t>(at)] = kWalking;
            path.push_back(static_cast<std::size_t>(at));
            at = parents[static_cast<std::size_t>(at)];
        }
        if (at != -1 && state[static_cast<std::size_t>(at)] == kWalking)
            return false;
        for (std::size_t b : path)
            state[b] = kRooted;
    }
    return true;
}

} // namespace

bool CBoneList::Build(const std::vector<std::int32_t>& parents)
{
    bones_.clear();
    order_.clear();
    if (!ParentsFormTrees(parents))
        return false;
    const std::size_t n = parents.size();
    bones_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        bones_[i].index = static_cast<std::int32_t>(i);
        bones_[i].parent = parents[i];
    }

    // Each bone's span in a depth-first walk from the roots: a is an ancestor
    // of b exactly when b's entry lies inside a's span, which answers the
    // ordering's many ancestor questions without walking chains.
    std::vector<std::vector<std::size_t>> children(n);
    for (std::size_t i = 0; i < n; ++i)
        if (parents[i] != -1)
            children[static_cast<std::size_t>(parents[i])].push_back(i);
    std::vector<std::size_t> enter(n), leave(n);
    std::size_t clock = 0;
    std::vector<std::pair<std::size_t, std::size_t>> stack;
    for (std::size_t root = 0; root < n; ++root) {
        if (parents[root] != -1)
            continue;
        enter[root] = clock++;
        stack.push_back({root, 0});
        while (!stack.empty()) {
            auto& [bone, next] = stack.back();
            if (next < children[bone].size()) {
                const std::size_t child = children[bone][next++];
                enter[child] = clock++;
                stack.push_back({child, 0});
            } else {
                leave[bone] = clock;
                stack.pop_back();
            }
        }
    }
    auto isAncestor = [&](const CBone* a, const CBone* b) {
        const std::size_t ia = static_cast<std::size_t>(a->index), ib = static_cast<std::size_t>(b->index);
        return ia != ib && enter[ia] <= enter[ib] && enter[ib] < leave[ia];
    };

    for (CBone& bone : bones_)
        order_.push_back(&bone);
    for (std::size_t j = 0; j + 1 < n; ++j)
        for (std::size_t i = j + 1; i < n; ++i)
            if (isAncestor(order_[i], order_[j]))
                std::swap(order_[i], order_[j]);
    return true;
}

void CBoneList::UpdateWorldTransforms()
{
    for (CBone* bone : order_) {
        const CDualQuaternion local = CDualQuaternion::FromSQT(bone->local);
        bone->world = bone->parent == -1
            ? local
            : CDualQuaternion::Multiply(bones_[static_cast<std::size_t>(bone->parent)].world, local);
    }
}

void CBoneList::UpdateWorldTransforms(std::int32_t root)
{
    if (root < 0 || root >= Count())
        return;
    // Parents come before children in the order, so one pass from the root
    // on reaches every bone below it after its parent.
    moved_.assign(bones_.size(), 0);
    moved_[static_cast<std::size_t>(root)] = 1;
    const CBone* const start = &bones_[static_cast<std::size_t>(root)];
    bool below = false;
    for (CBone* bone : order_) {
        if (bone == start)
            below = true;
        else if (!below || bone->parent == -1 || !moved_[static_cast<std::size_t>(bone->parent)])
            continue;
        moved_[static_cast<std::size_t>(bone->index)] = 1;
        const CDualQuaternion local = CDualQuaternion::FromSQT(bone->local);
        bone->world = bone->parent == -1
            ? local
            : CDualQuaternion::Multiply(bones_[static_cast<std::size_t>(bone->parent)].world, local);
    }
}

CDualQuaternion CBoneList::GetWorldDualQuaternion(std::int32_t index) const
{
    if (index < 0 || index >= Count())
        return CDualQuaternion();
    return bones_[static_cast<std::size_t>(index)].world;
}

math::Vector3 CBoneList::GetBonePosition(std::int32_t index) const
{
    const math::Matrix4 m = CDualQuaternion::ToMatrix(GetWorldDualQuaternion(index));
    return {m(3, 0), m(3, 1), m(3, 2)};
}

} // namespace sealengine
