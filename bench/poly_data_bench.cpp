// Building a polygon model of a smooth N x N grid: every corner looks its
// normal record up, so the normal index dominates large models.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/interfaces/surface.h"
#include "engine3d/model/game_texture.h"
#include "engine3d/model/poly_data.h"
#include "tools/polc/pol_writer.h"

namespace {

std::vector<unsigned char> Grid(int n)
{
    polfile::Model model;
    model.materials.emplace_back().name = "plain";
    polfile::Object& o = model.slots.emplace_back().object;
    o.name = "grid";
    o.uv1 = {0, 0};
    o.colours.emplace_back();
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            o.vertices.push_back({float(x), std::sin(float(x + y)), float(y), {}});
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            const int tris[2][3] = {{a, b, c}, {b, d, c}};
            for (const auto& t : tris) {
                polfile::Face& f = o.faces.emplace_back();
                for (int k = 0; k < 3; ++k) {
                    f.v[k] = t[k];
                    f.normals[3 * k] = float(t[k] % 7) / 7.0f; // one normal per vertex, shared by its faces
                }
            }
        }
    return polfile::Write(model);
}

void BM_BuildGrid(benchmark::State& state)
{
    const std::vector<unsigned char> pol = Grid(static_cast<int>(state.range(0)));
    sealengine::CGameTextureManager textures;
    for (auto _ : state) {
        auto* data = new sealengine::CPolyData("grid", &textures, nullptr);
        if (!data->Build(0, pol.data(), pol.size(), nullptr, "grid.pol", nullptr, nullptr))
            state.SkipWithError("build failed");
        benchmark::DoNotOptimize(data->normals.size());
        data->Release();
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0) * state.range(0));
}
BENCHMARK(BM_BuildGrid)->Arg(32)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace
