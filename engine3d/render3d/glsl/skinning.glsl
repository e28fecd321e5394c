// Dual quaternion skinning, included by the material and the shadow caster
// vertex shaders. Each palette slot is a pair of registers from vc[first]:
// the rotation, then the dual half. Up to four slots (a_BlendIndices, held
// to 0..lastSlot) blend by a_BlendWeight; weights that sum to 0 or less take
// the first slot whole. The blend turns and moves the position and turns the
// normal; a blend of length 0 leaves both alone.

vec3 QuaternionRotate(vec4 q, vec3 v)
{
    return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v);
}

void SkinDualQuaternion(int first, int lastSlot, inout vec4 position, inout vec3 normal)
{
    ivec4 slot = ivec4(a_BlendIndices + 0.5);
    vec4 weight = a_BlendWeight;
    if (dot(weight, vec4(1.0)) <= 0.0)
        weight = vec4(1.0, 0.0, 0.0, 0.0);
    vec4 real0 = vc[first + 2 * clamp(slot.x, 0, lastSlot)];
    vec4 real = vec4(0.0);
    vec4 dual = vec4(0.0);
    for (int i = 0; i < 4; ++i) {
        int s = clamp(slot[i], 0, lastSlot);
        vec4 r = vc[first + 2 * s];
        float w = dot(r, real0) < 0.0 ? -weight[i] : weight[i];
        real += w * r;
        dual += w * vc[first + 1 + 2 * s];
    }
    float len = length(real);
    if (len > 0.0) {
        real /= len;
        dual /= len;
        vec3 t = 2.0 * (real.w * dual.xyz - dual.w * real.xyz + cross(real.xyz, dual.xyz));
        position = vec4(QuaternionRotate(real, position.xyz) + t, 1.0);
        normal = QuaternionRotate(real, normal);
    }
}
