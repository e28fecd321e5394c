// One sprite vertex, given in clip space. The archive tool defines per
// shader id SPRITE_TRANSFORMED (w comes in texture coordinates 1's x) and
// SPRITE_MASK (the render-target pixel goes to the pixel shader in
// texture coordinates 0's z and w, from vc[0] = (width / 2, -height / 2,
// width / 2, height / 2)). With SPRITE_STAGES (turned, unmasked) the
// sprite's texture stage, texture coordinates 1's y, goes on in v_TexCoord1.x.
void main()
{
#if SPRITE_TRANSFORMED
    gl_Position = vec4(a_Position.xyz, a_TexCoord1.x);
    vec2 xy = a_Position.xy / a_TexCoord1.x;
#else
    gl_Position = a_Position;
    vec2 xy = a_Position.xy;
#endif
#if SPRITE_MASK
    v_TexCoord0 = vec4(a_TexCoord0.xy, xy * vc[0].xy + vc[0].zw);
#else
    v_TexCoord0 = vec4(a_TexCoord0.xy, 0.0, 0.0);
#endif
#ifdef SPRITE_STAGES
    v_TexCoord1 = vec4(a_TexCoord1.y, 0.0, 0.0, 0.0);
#endif
}
