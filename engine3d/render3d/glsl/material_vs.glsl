// Material vertex shader. The key's header comes before this text and sets
// the constants it tests (nLighting, nFog, nVertexOperation, ...). Registers:
// c0-c3 world, c4-c7 world-view, c8-c11 world-view-projection, c12-c15 world
// to shadow texture (map coordinates in v_TexCoord0.zw, depth in
// v_TexCoord2.w), c16 multiply colour and factor (times the vertex colour),
// c17 add colour, c18 camera, c19-c24 fog and sky scattering, c25 UV scroll,
// c26-c29 world to Z map, c30 edge, c32 on bone pairs (rotation, then dual half). Matrices sit
// one column per register. Missing normals and UVs read as (0, 0, 0, 1).

vec4 TransformBy(vec4 p, int r)
{
    return vec4(dot(p, vc[r]), dot(p, vc[r + 1]), dot(p, vc[r + 2]), dot(p, vc[r + 3]));
}

vec3 RotateBy(vec3 v, int r)
{
    return vec3(dot(v, vc[r].xyz), dot(v, vc[r + 1].xyz), dot(v, vc[r + 2].xyz));
}

#include "skinning.glsl"

void main()
{
    vec4 position = vec4(a_Position.xyz, 1.0);
    vec3 normal = a_Normal.xyz;
    if (nVertexOperation != 0)
        SkinDualQuaternion(32, 111, position, normal); // pairs from c32, slots 0-111

    gl_Position = TransformBy(position, 8);
    vec4 world = TransformBy(position, 0);
    vec3 worldNormal = RotateBy(normal, 0);
    v_TexCoord0 = vec4(a_TexCoord0.xy, 0.0, 1.0);
    v_TexCoord1 = vec4(a_TexCoord1.xy, 0.0, 1.0);
    v_TexCoord2 = vec4(worldNormal, 0.0);
    v_TexCoord3 = vec4(world.xyz, TransformBy(position, 4).z);

    if (nTexture != 0 && nEnvMapping == 0)
        v_TexCoord0.xy += vc[25].xy;
    if (nEnvMapping != 0) {
        // Sphere mapping from the view-space normal.
        vec3 n = RotateBy(normal, 4);
        float l = length(n);
        v_TexCoord0.xy = l > 0.0 ? n.xy / l * vec2(0.5, -0.5) + 0.5 : vec2(0.5);
    }
    if (nShadowMode != 0) {
        // Map coordinates and the light clip depth, where soft fog edges leave them alone.
        vec4 shadow = TransformBy(position, 12);
        float w = max(shadow.w, 1e-6);
        v_TexCoord0.zw = shadow.xy / w;
        v_TexCoord2.w = shadow.z / w;
    }

    // The vertex colour (white where a stream has none) tints the material:
    // debug lines, normals and spheres carry their colours there.
    v_Color0 = vc[16] * a_Color0;
    v_Color1 = vec4(vc[17].rgb, 1.0); // alpha: how much of the surface is left after fog

    if (nLighting != 0 && nFog != 0) {
        // Fog as extinction and in-scattering along the eye ray: c24 the total
        // density, c19 and c20 the two scattering colours, c22 the sun.
        vec3 ray = world.xyz - vc[18].xyz;
        float distance = length(ray);
        float extinction = exp(vc[24].y * 0.001 * distance);
        float cosSun = distance > 0.0 ? dot(ray / distance, vc[22].xyz) : 0.0;
        float rayleigh = vc[23].x * (1.0 + cosSun * cosSun);
        float g = vc[23].z + vc[23].y * cosSun;
        float mie = vc[23].w / pow(max(g, 1e-4), 1.5);
        vec3 inscatter = (rayleigh * vc[19].rgb + mie * vc[20].rgb) * vc[24].x * (1.0 - extinction);
        v_Color1 = vec4(vc[17].rgb + inscatter, extinction);
    }
    if (SkyDome != 0)
        v_TexCoord3.xyz = world.xyz - vc[18].xyz;
    if (nZ != 0 || Edge != 0)
        v_TexCoord3.w = Edge != 0 ? vc[30].x * TransformBy(position, 4).z / max(vc[30].y, 1e-6) : v_TexCoord3.w;
    if (ZOffset != 0)
        gl_Position.z -= 0.0001 * gl_Position.w;
#ifdef SOFTFOGEDGE
    v_TexCoord1.zw = TransformBy(position, 26).xy / max(TransformBy(position, 26).w, 1e-6);
#endif
}
