/*
 * Builds complete GLSL sources as text. FixedVertexShader and FixedPixelShader write bodies that
 * stand in for a missing shader; VertexProgramSource and PixelProgramSource wrap such a body, or
 * one from a blob, in the declarations it uses and a real main that calls the body's. Both
 * wrappers take the varyings from one list, so the two stages agree at link time. A body therefore
 * must not give a version or declare these names again.
 */
#include "platform/gfx/gl_internal.h"

namespace platform::gfx::detail {

namespace {

constexpr const char* kVaryings = "vec4 v_Color0;\n"
                                  "vec4 v_Color1;\n"
                                  "vec4 v_TexCoord0;\n"
                                  "vec4 v_TexCoord1;\n"
                                  "vec4 v_TexCoord2;\n"
                                  "vec4 v_TexCoord3;\n";

std::string Varyings(const char* qualifier)
{
    std::string out;
    std::string all = kVaryings;
    std::size_t start = 0;
    while (start < all.size()) {
        // Each line is copied with its newline. The list must end in one: otherwise find gives
        // npos, start wraps to 0 and the loop does not end.
        const std::size_t end = all.find('\n', start);
        out += qualifier;
        out += ' ';
        out += all.substr(start, end - start + 1);
        start = end + 1;
    }
    return out;
}

// Argument of a stage as a vec4 expression.
std::string Arg(std::uint32_t arg, int stage)
{
    std::string base;
    // The low four bits choose the source; the flags tested below sit above them and can be
    // combined with it.
    switch (arg & 0xF) {
    case TA_DIFFUSE: base = "v_Color0"; break;
    // Before the first stage there is no earlier result, so the current colour is the diffuse one.
    case TA_CURRENT: base = stage == 0 ? "v_Color0" : "cur"; break;
    case TA_TEXTURE: base = "tex"; break;
    case TA_TFACTOR: base = "tobin_TFactor"; break;
    default: base = "vec4(0.0)"; break;
    }
    // Replication comes before the complement: a texture argument with both flags becomes
    // (vec4(1.0) - (tex).aaaa), one minus its alpha in all channels. The parentheses let Operation
    // join arguments without changing their meaning.
    if (arg & TA_ALPHAREPLICATE)
        base = "(" + base + ").aaaa";
    if (arg & TA_COMPLEMENT)
        base = "(vec4(1.0) - " + base + ")";
    return base;
}

std::string Operation(std::uint32_t op, const std::string& a1, const std::string& a2, int stage)
{
    const std::string current = stage == 0 ? "v_Color0" : "cur";
    switch (op) {
    case TOP_SELECTARG1: return a1;
    case TOP_SELECTARG2: return a2;
    case TOP_MODULATE: return a1 + " * " + a2;
    case TOP_MODULATE2X: return "2.0 * " + a1 + " * " + a2;
    case TOP_MODULATE4X: return "4.0 * " + a1 + " * " + a2;
    case TOP_ADD: return a1 + " + " + a2;
    case TOP_ADDSIGNED: return a1 + " + " + a2 + " - vec4(0.5)";
    case TOP_SUBTRACT: return a1 + " - " + a2;
    // mix weighs its second value by the alpha, so a1 shows fully at alpha 1; at 0.25 the result
    // is a quarter of a1 and three quarters of a2.
    case TOP_BLENDDIFFUSEALPHA: return "mix(" + a2 + ", " + a1 + ", v_Color0.a)";
    case TOP_BLENDTEXTUREALPHA: return "mix(" + a2 + ", " + a1 + ", tex.a)";
    case TOP_BLENDCURRENTALPHA: return "mix(" + a2 + ", " + a1 + ", " + current + ".a)";
    default: return "vec4(1.0)";
    }
}

} // namespace

std::string FixedVertexShader(bool transformed)
{
    std::string s = "uniform mat4 tobin_Wvp;\nuniform vec4 tobin_Viewport;\nvoid main() {\n";
    // In a 640 by 480 viewport at 0,0 the point 320,120 gives ndc 0 and 0.5. GL's divide undoes
    // the multiplication by w, which is there so that varyings are interpolated with perspective.
    // A w of 0 counts as 1.
    if (transformed) {
        // Screen positions with reciprocal w: back to clip space of the viewport.
        s += "  float w = a_Position.w != 0.0 ? 1.0 / a_Position.w : 1.0;\n"
             "  vec2 ndc = vec2((a_Position.x - tobin_Viewport.x) / tobin_Viewport.z * 2.0 - 1.0,\n"
             "                  1.0 - (a_Position.y - tobin_Viewport.y) / tobin_Viewport.w * 2.0);\n"
             "  gl_Position = vec4(ndc, a_Position.z, 1.0) * w;\n";
    } else {
        s += "  gl_Position = tobin_Wvp * vec4(a_Position.xyz, 1.0);\n";
    }
    s += "  v_Color0 = a_Color0;\n  v_Color1 = a_Color1;\n"
         "  v_TexCoord0 = a_TexCoord0;\n  v_TexCoord1 = a_TexCoord1;\n"
         "  v_TexCoord2 = a_TexCoord2;\n  v_TexCoord3 = a_TexCoord3;\n}\n";
    return s;
}

std::string FixedPixelShader(const StageSetup stages[kMaxStages])
{
    std::string s = "uniform vec4 tobin_TFactor;\nvoid main() {\n  vec4 cur = v_Color0;\n  vec4 tex;\n";
    for (int i = 0; i < kMaxStages && stages[i].colorOp != TOP_DISABLE; ++i) {
        const StageSetup& st = stages[i];
        // Only four coordinate sets are passed between the stages, so the index is brought into
        // 0..3; 5 becomes 1.
        const int coord = static_cast<int>(st.texCoordIndex & 0xFFFF) & 3;
        s += "  tex = texture(s" + std::to_string(i) + ", v_TexCoord" + std::to_string(coord) + ".xy);\n";
        // Colour and alpha must both read the old cur, so the result gathers in next and is stored
        // once both are done. The braces let each stage declare its own next.
        s += "  {\n    vec4 next;\n";
        s += "    next.rgb = clamp((" + Operation(st.colorOp, Arg(st.colorArg1, i), Arg(st.colorArg2, i), i) +
            ").rgb, 0.0, 1.0);\n";
        // A disabled alpha operation only passes the incoming alpha on; a disabled colour
        // operation ends the whole chain.
        if (st.alphaOp == TOP_DISABLE)
            s += std::string("    next.a = ") + (i == 0 ? "v_Color0" : "cur") + ".a;\n";
        else
            s += "    next.a = clamp((" + Operation(st.alphaOp, Arg(st.alphaArg1, i), Arg(st.alphaArg2, i), i) +
                ").a, 0.0, 1.0);\n";
        s += "    cur = next;\n  }\n";
    }
    s += "  o_Color = cur;\n}\n";
    return s;
}

std::string VertexProgramSource(const std::string& body)
{
    // Direct3D clip space to GL's: y turned over (rows are stored top first),
    // depth 0..w to -w..w, and half a pixel so that pixel centres fall on
    // integer coordinates as Direct3D 9 rasterises them.
    return "#version 330 core\n"
           "in vec4 a_Position;\nin vec4 a_Normal;\nin vec4 a_Tangent;\nin vec4 a_Color0;\nin vec4 a_Color1;\n"
           "in vec4 a_TexCoord0;\nin vec4 a_TexCoord1;\nin vec4 a_TexCoord2;\nin vec4 a_TexCoord3;\n"
           "in vec4 a_BlendIndices;\nin vec4 a_BlendWeight;\n"
           "uniform vec4 vc[256];\nuniform vec4 tobin_Fixup;\n" +
        Varyings("out") + "#define main tobin_main\n#line 1\n" + body +
        "\n#undef main\n"
        "void main() {\n  tobin_main();\n  vec4 p = gl_Position;\n"
        "  gl_Position = vec4(p.x + p.w * tobin_Fixup.x, -p.y + p.w * tobin_Fixup.y, 2.0 * p.z - p.w, p.w);\n"
        "}\n";
}

std::string PixelProgramSource(const std::string& body, bool alphaTest)
{
    std::string s = "#version 330 core\n"
                    "uniform sampler2D s0, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14, s15;\n"
                    "uniform vec4 pc[32];\n"
                    "layout(location = 0) out vec4 o_Color;\n" +
        Varyings("in") + "#define main tobin_main\n#line 1\n" + body + "\n#undef main\n";
    // The variant compares whole numbers from 0 to 255: alpha 0.5 becomes 128, so against a
    // reference of 128 it passes function 7 (a >= r) and fails 5 (a > r). Function 1 matches no
    // case and ends in the false f == 8, so it discards every pixel.
    if (!alphaTest)
        return s + "void main() { tobin_main(); }\n";
    // The alpha test applies after every pixel shader, as the fixed pipeline does it.
    return s +
        "uniform vec4 tobin_AlphaTest;\n"
        "void main() {\n  tobin_main();\n"
        "  int f = int(tobin_AlphaTest.x);\n"
        "  int a = int(clamp(o_Color.a, 0.0, 1.0) * 255.0 + 0.5);\n"
        "  int r = int(tobin_AlphaTest.y);\n"
        "  bool pass = f == 2 ? a < r : f == 3 ? a == r : f == 4 ? a <= r : f == 5 ? a > r :\n"
        "              f == 6 ? a != r : f == 7 ? a >= r : f == 8;\n"
        "  if (!pass) discard;\n"
        "}\n";
}

} // namespace platform::gfx::detail
