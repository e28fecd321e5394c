/*
 * Holds the borrowed drawables of one draw and runs a pass over them up to the first failure, and
 * supplies the identity matrix for new draw parameters and for palette entries without a bone.
 */
#include "engine3d/render3d/drawable.h"

namespace sealengine {

void CDrawInstanceList::Add(CDrawInstance* drawable)
{
    if (drawable)
        drawables_.push_back(drawable);
}

CDrawInstance* CDrawInstanceList::Get(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return drawables_[static_cast<std::size_t>(index)];
}

bool CDrawInstanceList::Draw(int pass, CRenderer* renderer, IGraphEngine* engine)
{
    for (CDrawInstance* drawable : drawables_) {
        if (!drawable->Draw(pass, renderer, engine))
            return false;
    }
    return true;
}

namespace {

math::Matrix4 Identity()
{
    math::Matrix4 m{};
    // The diagonal elements of the sixteen are 0, 5, 10 and 15.
    for (int i = 0; i < 16; i += 5)
        m.m[i] = 1.0f;
    return m;
}

} // namespace

const math::Matrix4* PaletteMatrix(const std::vector<math::Matrix4>& boneMatrices, std::uint32_t entry)
{
    static const math::Matrix4 identity = Identity();
    if (entry == kIdentityBone)
        return &identity;
    // A pointer into the caller's vector, good only until its storage changes.
    return entry < boneMatrices.size() ? &boneMatrices[entry] : nullptr;
}

CDrawParam::CDrawParam() : worldMatrix(Identity()) {}

} // namespace sealengine
