// Shadow map pixel shader, key 6. The G16R16F map holds the light clip depth
// in red and its square in green: blurring them gives the mean and the
// variance of the depth around each texel, which the material pixel shader
// turns into a soft shadow. The clear (white) reads as nothing in front.

void main()
{
    float depth = v_TexCoord0.x / max(v_TexCoord0.y, 1e-6);
    o_Color = vec4(depth, depth * depth, 0.0, 1.0);
}
