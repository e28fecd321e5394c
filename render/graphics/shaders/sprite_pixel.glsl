// One sprite pixel. The archive tool defines per shader id: SPRITE_DRAW_TYPE
// (0 normal, 1 additive, 2 multiply, 3 screen) and the flags
// SPRITE_CONST_ALPHA (4), SPRITE_TEXTURE_ALPHA (8), SPRITE_ADD (16),
// SPRITE_MULTIPLY (32) and SPRITE_MASK (64), each 0 or 1.
// pc[0] colour multiplier, pc[1] add colour, pc[2] mask rectangle
// (left, top, right, bottom), pc[3] (1 / mask width, 1 / mask height).
void main()
{
    vec4 t = texture(s0, v_TexCoord0.xy);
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
