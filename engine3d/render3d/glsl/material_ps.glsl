// Material pixel shader, after the key's header. Registers: c0 the direction
// to the light, c1 diffuse, c2 ambient, c3 emissive colour, c4 exposure, white
// point and the tone curve's shoulder and linear strengths, c5 the curve's
// products of them, c6 camera and far clip, c7 material
// texture parameters, c8 bump scales and grayscale, c9 shadow factor, c10
// specular colour and power, c11 soft fog edge width, c12 edge colour.
// Stages: 0 texture, 1 light map, 2 normal map, 3 second layer, 4 its normal
// map, 5 shadow map, 6 Z map, 7 specular table.

// The filmic tone curve of the light terms: c4.z and c4.w its shoulder and
// linear strengths, c5 (linear x angle, toe x numerator, toe x denominator,
// numerator / denominator).
vec3 ToneCurve(vec3 x)
{
    return (x * (pc[4].z * x + pc[5].x) + pc[5].y) / max(x * (pc[4].z * x + pc[4].w) + pc[5].z, 1e-6) - pc[5].w;
}

void main()
{
    vec4 color = v_Color0;
    if (nTexture != 0) {
        vec4 texel = texture(s0, v_TexCoord0.xy);
        if (TextureLapping == 1 || TextureLapping == 2) {
            vec4 second = texture(s3, v_TexCoord0.xy);
            texel.rgb = mix(texel.rgb, second.rgb, second.a);
        }
        color *= texel;
        if (nLightMap != 0)
            color.rgb *= texture(s1, v_TexCoord1.xy).rgb * 2.0;
    }

    if (nLighting != 0) {
        vec3 n = v_TexCoord2.xyz;
        float l = length(n);
        n = l > 0.0 ? n / l : vec3(0.0, 1.0, 0.0);
        if (nBumpMode != 0) {
            vec3 bump = texture(s2, v_TexCoord0.xy).xyz * 2.0 - 1.0;
            n = normalize(n + bump * pc[8].x);
        }
        float diffuse = max(dot(n, pc[0].xyz), 0.0);
        vec3 light = pc[2].rgb + pc[1].rgb * diffuse + pc[3].rgb;
        if (nShadowMode != 0) {
            // The map's blurred depth and depth squared: the share of light
            // is at most variance / (variance + distance²) past the mean.
            vec2 moments = texture(s5, v_TexCoord0.zw).rg;
            float depth = v_TexCoord2.w;
            float lit = 1.0;
            if (depth > moments.x) {
                float variance = max(moments.y - moments.x * moments.x, 2e-5);
                float d = depth - moments.x;
                lit = variance / (variance + d * d);
            }
            light = mix(light, pc[2].rgb + pc[3].rgb, (1.0 - lit) * pc[9].x);
        }
        color.rgb *= light;
        if (nSpecularMode != 0) {
            vec3 eye = normalize(pc[6].xyz - v_TexCoord3.xyz);
            float facing = max(dot(n, normalize(eye + pc[0].xyz)), 0.0);
            float specular = texture(s7, vec2(facing, pc[10].w)).r;
            color.rgb += pc[10].rgb * specular;
        }
        // Exposed, then mapped so that the white point stays white; a curve
        // that cannot reach its white point leaves the colour as it is.
        float white = ToneCurve(vec3(pc[4].y)).r;
        if (white > 0.0)
            color.rgb = ToneCurve(max(color.rgb * pc[4].x, 0.0)) / white;
    }

    color.rgb += v_Color1.rgb * color.a;
    if (nFog != 0)
        color.rgb = color.rgb * v_Color1.a + v_Color1.rgb * (1.0 - v_Color1.a);
    if (Grayscale != 0)
        color.rgb = mix(color.rgb, vec3(dot(color.rgb, vec3(0.299, 0.587, 0.114))), pc[8].z);
    if (Edge != 0)
        color = vec4(pc[12].rgb, color.a);
#ifdef SOFTFOGEDGE
    float sceneDepth = texture(s6, v_TexCoord1.zw).r * pc[6].w;
    color.a *= clamp((sceneDepth - v_TexCoord3.w) * pc[11].y, 0.0, 1.0);
#endif
    if (nZ != 0)
        color = vec4(v_TexCoord3.w / max(pc[6].w, 1e-6), 0.0, 0.0, 1.0);
    // Debug views: 1 normals, 2 untextured light, 3 texture alone.
    if (nDebug == 1)
        color = vec4(v_TexCoord2.xyz * 0.5 + 0.5, 1.0);
    else if (nDebug == 2)
        color = vec4(v_Color0.rgb, 1.0);
    else if (nDebug == 3 && nTexture != 0)
        color = texture(s0, v_TexCoord0.xy);
    o_Color = color;
}
