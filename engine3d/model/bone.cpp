/*
 * Interpolates bone poses and keeps a skeleton's world transforms in step with its local ones.
 * Build checks the parent list, then numbers the bones by a depth-first walk; the partial updates
 * rest on those numbers, since a bone's subtree is one unbroken run of depthFirst_. An update
 * reads the parent's world transform as it stands, so the bones above the chosen root must already
 * be current. For a bone inside the subtree, UpdateWorldTransformsAlong and then
 * UpdateWorldTransformsBeside do one subtree update in two parts.
 */
#include "engine3d/model/bone.h"

#include <utility>

#include "base/math/matrix_quaternion.h"

namespace sealengine {

CSQT CSQT::Interpolate(const CSQT& to, const CSQT& from, float t)
{
    CSQT out;
    // t is not clamped, so values outside 0 to 1 extrapolate. From x = 2 to x = 10, t = 0.25 gives
    // 2 + 8 · 0.25 = 4.
    out.translation = {from.translation.x + (to.translation.x - from.translation.x) * t,
                       from.translation.y + (to.translation.y - from.translation.y) * t,
                       from.translation.z + (to.translation.z - from.translation.z) * t};
    out.rotation = math::QuaternionSlerp(to.rotation, from.rotation, t);
    return out;
}

math::Matrix4 CDualQuaternion::ToMatrix(const CDualQuaternion& dq)
{
    math::Matrix4 m;
    math::QuaternionToMatrix4(m, dq.real);
    const math::Vector3 t = Translation(dq);
    m(3, 0) = t.x;
    m(3, 1) = t.y;
    m(3, 2) = t.z;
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
    // All indices are checked before the first walk, because the walk uses each parent as an index
    // unchecked.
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
        // Finished walks leave only kRooted behind, so a kWalking bone belongs to this walk and
        // closes a loop. With parents {1, 2, 0} the walk marks 0, 1 and 2, then meets 0 again.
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
    // Cleared before the check, so a refused list keeps nothing of an earlier Build, neither bones
    // nor pointers to them.
    bones_.clear();
    order_.clear();
    depthFirst_.clear();
    first_.clear();
    end_.clear();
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
                // next refers into the stack, and the push_back below may move its elements: next
                // must be advanced first, and neither reference used afterwards.
                const std::size_t child = children[bone][next++];
                enter[child] = clock++;
                stack.push_back({child, 0});
            } else {
                // One past the last place in the bone's subtree. Parents {-1, 0, 0, 1} are visited
                // as 0, 1, 3, 2, so bone 1 has the span 1 to 3, end excluded, which holds bones 1
                // and 3.
                leave[bone] = clock;
                stack.pop_back();
            }
        }
    }
    auto isAncestor = [&](const CBone* a, const CBone* b) {
        const std::size_t ia = static_cast<std::size_t>(a->index), ib = static_cast<std::size_t>(b->index);
        return ia != ib && enter[ia] <= enter[ib] && enter[ib] < leave[ia];
    };

    depthFirst_.resize(n);
    first_.resize(n);
    end_.resize(n);
    // The check above ensures that every bone is reached from a root, so the enter values are 0 to
    // n - 1 without gaps and fill every slot.
    for (std::size_t i = 0; i < n; ++i) {
        depthFirst_[enter[i]] = static_cast<std::int32_t>(i);
        first_[i] = static_cast<std::int32_t>(enter[i]);
        end_[i] = static_cast<std::int32_t>(leave[i]);
    }

    // These pointers hold only while bones_ is not resized, so they are taken after the resize
    // above.
    for (CBone& bone : bones_)
        order_.push_back(&bone);
    // One pass for each place is enough: a swap brings in an ancestor of the bone held there, and
    // a bone already passed over cannot be an ancestor of it without being one of the old bone
    // too. Parents {2, -1, 1} go from 0, 1, 2 to 1, 0, 2 and then 1, 2, 0.
    for (std::size_t j = 0; j + 1 < n; ++j)
        for (std::size_t i = j + 1; i < n; ++i)
            if (isAncestor(order_[i], order_[j]))
                std::swap(order_[i], order_[j]);
    return true;
}

void CBoneList::UpdateWorld(CBone& bone)
{
    const CDualQuaternion local = CDualQuaternion::FromSQT(bone.local);
    bone.world = bone.parent == -1
        ? local
        : CDualQuaternion::Multiply(bones_[static_cast<std::size_t>(bone.parent)].world, local);
}

// Any order with parents first gives the same transforms to the bit: each
// one depends on its parent's and its own local alone.
void CBoneList::UpdateWorldTransforms()
{
    for (std::int32_t index : depthFirst_)
        UpdateWorld(bones_[static_cast<std::size_t>(index)]);
}

void CBoneList::UpdateWorldTransforms(std::int32_t root)
{
    if (root < 0 || root >= Count())
        return;
    const std::size_t r = static_cast<std::size_t>(root);
    // The run starts with root itself, whose parent is read but not updated.
    for (std::int32_t k = first_[r]; k < end_[r]; ++k)
        UpdateWorld(bones_[static_cast<std::size_t>(depthFirst_[static_cast<std::size_t>(k)])]);
}

void CBoneList::UpdateWorldTransformsAlong(std::int32_t root, std::int32_t bone)
{
    if (root < 0 || root >= Count() || bone < 0 || bone >= Count())
        return;
    const std::size_t r = static_cast<std::size_t>(root);
    const std::int32_t at = first_[static_cast<std::size_t>(bone)];
    if (at < first_[r] || at >= end_[r]) {
        UpdateWorldTransforms(root);
        return;
    }
    // The bone's ancestors below root are those whose span holds its place.
    for (std::int32_t k = first_[r]; k <= at; ++k) {
        const std::size_t b = static_cast<std::size_t>(depthFirst_[static_cast<std::size_t>(k)]);
        if (first_[b] <= at && at < end_[b])
            UpdateWorld(bones_[b]);
    }
}

void CBoneList::UpdateWorldTransformsBeside(std::int32_t root, std::int32_t bone)
{
    if (root < 0 || root >= Count() || bone < 0 || bone >= Count())
        return;
    const std::size_t r = static_cast<std::size_t>(root);
    const std::int32_t at = first_[static_cast<std::size_t>(bone)];
    if (at < first_[r] || at >= end_[r]) {
        UpdateWorldTransforms(root);
        return;
    }
    for (std::int32_t k = first_[r]; k < end_[r]; ++k) {
        const std::size_t b = static_cast<std::size_t>(depthFirst_[static_cast<std::size_t>(k)]);
        // The exact opposite of the test in UpdateWorldTransformsAlong, so no bone is missed or
        // done twice between them. Bones below the given bone start after its place and are
        // updated here too.
        if (first_[b] > at || at >= end_[b])
            UpdateWorld(bones_[b]);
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
    // Count() is 0 after a refused Build, so every index then gives the origin.
    if (index < 0 || index >= Count())
        return {0, 0, 0};
    return CDualQuaternion::Translation(bones_[static_cast<std::size_t>(index)].world);
}

} // namespace sealengine
