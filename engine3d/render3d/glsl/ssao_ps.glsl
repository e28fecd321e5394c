// Screen-space ambient occlusion term ("ps_ssao.fx", shader model 3.0).
// c0 = (strength, 1 / (range end - range start) or 0, range end, 0),
// c1 = (near, far, 0, 0), c2 = (t, t * h / w, 1 / t, w / (t * h)) with
// t = tan(fov / 2), c3-c26 = 24 spiral offsets in view units. Stage 0: the Z
// map (depth over the far clip in red; 0 where nothing was drawn).
// Out: white with the occlusion in alpha, for alpha blending over the scene.

void main()
{
    vec2 uv = v_TexCoord0.xy;
    float z = texture(s0, uv).r;
    float occlusion = 0.0;
    if (z > 0.0) {
        float depth = z * pc[1].y;
        // View-space offsets to texture units at this depth.
        vec2 scale = 0.5 * pc[2].zw / max(depth, 1e-4);
        // Occluders count from the range's start (which keeps a surface seen
        // at a slant from darkening itself) and fade out towards its end.
        float start = pc[0].y > 0.0 ? max(pc[0].z - 1.0 / pc[0].y, 0.0) : 0.0;
        for (int i = 0; i < 24; ++i) {
            vec2 at = uv + pc[3 + i].xy * scale;
            float sampleZ = texture(s0, at).r;
            if (sampleZ <= 0.0)
                continue;
            float closer = depth - sampleZ * pc[1].y;
            if (closer <= start || closer >= pc[0].z)
                continue;
            occlusion += pc[0].y > 0.0 ? clamp((pc[0].z - closer) * pc[0].y, 0.0, 1.0) : 1.0;
        }
    }
    o_Color = vec4(1.0, 1.0, 1.0, clamp(occlusion / 24.0 * pc[0].x, 0.0, 1.0));
}
