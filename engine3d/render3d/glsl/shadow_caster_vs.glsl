// Shadow caster vertex shader, keys 2 and 16386 (nVertexOperation set: dual
// quaternion skinning). Registers: c0-c3 world to light clip space, one
// column per register; with blending, c4 on one pair per palette slot (the
// rotation, then the dual half). The light clip depth goes to the pixel
// shader undivided, as z and w.

#include "skinning.glsl"

void main()
{
    vec4 position = vec4(a_Position.xyz, 1.0);
    if (nVertexOperation != 0) {
        vec3 normal = vec3(0.0); // the caster has none to turn
        SkinDualQuaternion(4, 125, position, normal); // pairs from c4, slots 0-125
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
