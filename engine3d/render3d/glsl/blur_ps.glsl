// Blur pixel shader ("ps_shadeoff<taps><suffix>.fx"); the variant header sets
// nTaps and nWeighted. One register per tap: (u offset, v offset, weight, 0).
// Weighted taps sit between two texels and count as both; plain ones are
// averaged.

void main()
{
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = 0; i < nTaps; ++i) {
        float w = nWeighted != 0 ? pc[i].z : 1.0;
        sum += w * texture(s0, v_TexCoord0.xy + pc[i].xy);
        total += w;
    }
    o_Color = sum / max(total, 1e-6);
}
