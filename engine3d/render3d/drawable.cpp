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

CDrawParam::CDrawParam()
{
    for (int i = 0; i < 16; ++i)
        worldMatrix.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

} // namespace sealengine
