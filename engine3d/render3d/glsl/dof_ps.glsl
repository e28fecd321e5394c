// Depth-of-field pixel shader ("ps_dof.fx"). c0 = (far clip, focus distance,
// circle-of-confusion factor in pixels, 0). Stages: 0 the sharp scene, 1 its
// blurred copy, 2 the Z map (depth over the far clip in red; 0 where nothing
// was drawn, which counts as the far clip).

void main()
{
    vec2 uv = v_TexCoord0.xy;
    vec4 sharp = texture(s0, uv);
    vec4 blurred = texture(s1, uv);
    float z = texture(s2, uv).r;
    float depth = (z > 0.0 ? z : 1.0) * pc[0].x;
    // The blur circle in pixels; the blurred copy spreads about ten.
    float coc = pc[0].z * abs(depth - pc[0].y) / max(depth, 1e-4);
    o_Color = mix(sharp, blurred, clamp(coc * 0.1, 0.0, 1.0));
}
