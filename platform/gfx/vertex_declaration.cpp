/*
 * Describes what a vertex holds and which shader input each part feeds. Layouts come either from
 * an explicit element list, checked before a declaration object is made, or from the bits of an
 * FVF code, expanded into the same element form. Both use one size table and one set of usages.
 */
#include "platform/gfx/device_impl.h"

// Vertex layouts: declarations, the layouts of FVF codes, and the shader input each element feeds.
namespace platform::gfx {

namespace detail {

// Inputs are numbered 0 to 10, with colours at 3 and 4 and texture coordinates at 5 to 8; -1 means
// no input exists. Both position usages share input 0, so IsTransformed is what tells them apart.
int AttributeOf(DeclUsage usage, int index)
{
    switch (usage) {
    case DU_POSITION:
    case DU_POSITIONT: return index == 0 ? 0 : -1;
    case DU_NORMAL: return index == 0 ? 1 : -1;
    case DU_TANGENT: return index == 0 ? 2 : -1;
    case DU_COLOR: return index < 2 ? 3 + index : -1;
    case DU_TEXCOORD: return index < 4 ? 5 + index : -1;
    case DU_BLENDINDICES: return index == 0 ? 9 : -1;
    case DU_BLENDWEIGHT: return index == 0 ? 10 : -1;
    }
    return -1;
}

int TypeSize(DeclType type)
{
    switch (type) {
    case DT_FLOAT1: return 4;
    case DT_FLOAT2: return 8;
    case DT_FLOAT3: return 12;
    case DT_FLOAT4: return 16;
    case DT_D3DCOLOR:
    case DT_UBYTE4: return 4;
    }
    return 0;
}

// Elements are packed in the order added, each offset being the sum of earlier sizes. Position,
// normal and one texture coordinate land at 0, 12 and 24, for a 32-byte vertex.
std::vector<VertexElement> ElementsOfFvf(std::uint32_t fvf)
{
    std::vector<VertexElement> e;
    std::uint16_t offset = 0;
    auto add = [&](DeclType type, DeclUsage usage, std::uint8_t index) {
        e.push_back({0, offset, type, usage, index});
        offset = static_cast<std::uint16_t>(offset + TypeSize(type));
    };
    // The transformed position wins if both position bits are set.
    if (fvf & kFvfXyzRhw)
        add(DT_FLOAT4, DU_POSITIONT, 0);
    else if (fvf & kFvfXyz)
        add(DT_FLOAT3, DU_POSITION, 0);
    if (fvf & kFvfNormal)
        add(DT_FLOAT3, DU_NORMAL, 0);
    if (fvf & kFvfDiffuse)
        add(DT_D3DCOLOR, DU_COLOR, 0);
    if (fvf & 0x080)
        add(DT_D3DCOLOR, DU_COLOR, 1);
    // Bits 8 to 11 hold the number of texture coordinate sets, so 0x200 adds two.
    const int texCount = static_cast<int>((fvf >> 8) & 0xF);
    for (int i = 0; i < texCount; ++i)
        add(DT_FLOAT2, DU_TEXCOORD, static_cast<std::uint8_t>(i));
    return e;
}

bool IsTransformed(const std::vector<VertexElement>& elements)
{
    for (const VertexElement& e : elements)
        if (e.usage == DU_POSITIONT)
            return true;
    return false;
}

} // namespace detail

Result CDevice::CreateVertexDeclaration(const std::vector<VertexElement>& elements, CVertexDeclaration** out)
{
    *out = nullptr;
    // One unusable element refuses the whole list; elements must come from stream 0. An empty list
    // passes.
    for (const VertexElement& e : elements)
        if (e.stream != 0 || detail::TypeSize(e.type) == 0 || detail::AttributeOf(e.usage, e.usageIndex) < 0)
            return Result::InvalidCall;
    *out = new CVertexDeclaration(this, elements);
    return Result::Ok;
}

} // namespace platform::gfx
