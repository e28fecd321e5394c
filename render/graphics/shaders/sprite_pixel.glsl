// One sprite pixel. The archive tool defines per shader id: SPRITE_DRAW_TYPE
// (0 normal, 1 additive, 2 multiply, 3 screen) and the flags
// SPRITE_CONST_ALPHA (4), SPRITE_TEXTURE_ALPHA (8), SPRITE_ADD (16),
// SPRITE_MULTIPLY (32) and SPRITE_MASK (64), each 0 or 1.
// pc[0] colour multiplier, pc[1] add colour, pc[2] mask rectangle
// (left, top, right, bottom), pc[3] (1 / mask width, 1 / mask height).
// With SPRITE_STAGES (2, 4, 8 or 16; never masked) a draw holds sprites of
// that many textures, each sprite's stage in v_TexCoord1.x: each texture is
// sampled with its own coordinates and sampler, as a draw of its own would.
#ifdef SPRITE_STAGES
vec4 Picture(vec2 uv)
{
    // The stage is the same at every vertex; rounding absorbs interpolation.
    // GLSL 3.30 indexes samplers only with constants, hence the chain.
    int stage = int(v_TexCoord1.x + 0.5);
    if (stage == 0)
        return texture(s0, uv);
#if SPRITE_STAGES > 2
    if (stage == 2)
        return texture(s2, uv);
    if (stage == 3)
        return texture(s3, uv);
#endif
#if SPRITE_STAGES > 4
    if (stage == 4)
        return texture(s4, uv);
    if (stage == 5)
        return texture(s5, uv);
    if (stage == 6)
        return texture(s6, uv);
    if (stage == 7)
        return texture(s7, uv);
#endif
#if SPRITE_STAGES > 8
    if (stage == 8)
        return texture(s8, uv);
    if (stage == 9)
        return texture(s9, uv);
    if (stage == 10)
        return texture(s10, uv);
    if (stage == 11)
        return texture(s11, uv);
    if (stage == 12)
        return texture(s12, uv);
    if (stage == 13)
        return texture(s13, uv);
    if (stage == 14)
        return texture(s14, uv);
    if (stage == 15)
        return texture(s15, uv);
#endif
    return texture(s1, uv);
}
#endif

void main()
{
#ifdef SPRITE_STAGES
    vec4 t = Picture(v_TexCoord0.xy);
#else
    vec4 t = texture(s0, v_TexCoord0.xy);
#endif
    vec3 rgb = t.rgb;
#if SPRITE_MULTIPLY
    rgb *= pc[0].rgb;
#endif
#if SPRITE_ADD
    rgb += pc[1].rgb;
#endif
#if SPRITE_CONST_ALPHA || SPRITE_TEXTURE_ALPHA || SPRITE_MASK
    float alpha = 1.0;
#if SPRITE_TEXTURE_ALPHA
    alpha *= t.a;
#endif
#if SPRITE_CONST_ALPHA
    alpha *= pc[0].a;
#endif
#if SPRITE_MASK
    // The render-target pixel, from the vertex shader.
    vec2 p = v_TexCoord0.zw;
    if (p.x < pc[2].x || p.x >= pc[2].z || p.y < pc[2].y || p.y >= pc[2].w)
        discard;
    alpha *= texture(s1, (p - pc[2].xy) * pc[3].xy).a;
#endif
#else
    float alpha = t.a;
#endif
#if (SPRITE_CONST_ALPHA || SPRITE_TEXTURE_ALPHA) && SPRITE_DRAW_TYPE == 2
    // Transparency fades a multiply towards white.
    rgb = alpha * (rgb - 1.0) + 1.0;
#elif (SPRITE_CONST_ALPHA || SPRITE_TEXTURE_ALPHA) && SPRITE_DRAW_TYPE == 3
    rgb = rgb * alpha;
#endif
    o_Color = vec4(rgb, alpha);
}
