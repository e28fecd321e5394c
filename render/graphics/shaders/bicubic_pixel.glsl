// The presenter's bicubic filter: the 4 × 4 texels around the sample,
// weighted by the Catmull-Rom cubic in each direction.
// pc[0] = (texture width, texture height); pc[1] = the largest texture
// coordinates of the view's texels ((view size - 1) / texture size);
// pc[2] to pc[17] = the texel offsets of the neighbourhood, row by row for
// dy = -1 to 2 and within a row for dx = -1 to 2.
float Weight(float x)
{
    x = abs(x);
    if (x < 1.0)
        return (1.5 * x - 2.5) * x * x + 1.0;
    if (x < 2.0)
        return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
    return 0.0;
}

void main()
{
    vec2 size = pc[0].xy;
    vec2 texel = v_TexCoord0.xy * size - 0.5;
    vec2 f = fract(texel);
    // Coordinates address texels by their top-left corner; samples go to the centres.
    vec2 base = floor(texel) / size;
    vec2 half_texel = 0.5 / size;
    vec4 sum = vec4(0.0);
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            vec2 at = clamp(base + pc[2 + j * 4 + i].xy, vec2(0.0), pc[1].xy);
            sum += texture(s0, at + half_texel) * (Weight(float(i - 1) - f.x) * Weight(float(j - 1) - f.y));
        }
    }
    o_Color = sum;
}
