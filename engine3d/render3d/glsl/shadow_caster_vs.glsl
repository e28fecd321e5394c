// Shadow caster vertex shader, keys 2 and 16386 (nVertexOperation set: dual
// quaternion skinning). Registers: c0-c3 world to light clip space, one
// column per register; with blending, c4 on one pair per palette slot (the
// rotation, then the dual half). The light clip depth goes to the pixel
// shader undivided, as z and w.

vec3 QuaternionRotate(vec4 q, vec3 v)
{
    return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v);
}

void main()
{
    vec4 position = vec4(a_Position.xyz, 1.0);
    if (nVertexOperation != 0) {
        ivec4 slot = ivec4(a_BlendIndices + 0.5);
        vec4 weight = a_BlendWeight;
        if (dot(weight, vec4(1.0)) <= 0.0)
            weight = vec4(1.0, 0.0, 0.0, 0.0);
        vec4 real0 = vc[4 + 2 * clamp(slot.x, 0, 125)];
        vec4 real = vec4(0.0);
        vec4 dual = vec4(0.0);
        for (int i = 0; i < 4; ++i) {
            int s = clamp(slot[i], 0, 125);
            vec4 r = vc[4 + 2 * s];
            float w = dot(r, real0) < 0.0 ? -weight[i] : weight[i];
            real += w * r;
            dual += w * vc[5 + 2 * s];
        }
        float len = length(real);
        if (len > 0.0) {
            real /= len;
            dual /= len;
            vec3 t = 2.0 * (real.w * dual.xyz - dual.w * real.xyz + cross(real.xyz, dual.xyz));
            position = vec4(QuaternionRotate(real, position.xyz) + t, 1.0);
        }
    }
    vec4 clip = vec4(dot(position, vc[0]), dot(position, vc[1]), dot(position, vc[2]), dot(position, vc[3]));
    gl_Position = clip;
    v_TexCoord0 = vec4(clip.z, clip.w, 0.0, 1.0);
    v_TexCoord1 = vec4(0.0);
    v_TexCoord2 = vec4(0.0);
    v_TexCoord3 = vec4(0.0);
    v_Color0 = vec4(1.0);
    v_Color1 = vec4(0.0);
}
