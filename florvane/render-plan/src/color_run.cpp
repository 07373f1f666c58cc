// Built with -ftree-vectorize -fvect-cost-model=dynamic -fno-trapping-math (see
// CMakeLists.txt): the loop below then vectorises, its divisions and selects
// evaluated for every cell. No value changes: every cell goes through the same
// single-precision operations in the same order as in `cell_color`, and nothing
// reads the floating-point exception flags.
#include "florvane-render-plan/color.hpp"

#include <cstddef>

namespace florvane {

namespace {

// max(v, 0) with a NaN as 0, as `cell_color` takes a layer value.
float non_negative(float v) {
    return v > 0.0f ? v : 0.0f;
}

bool run_inside(const std::vector<float>& layer, std::uint64_t first, std::uint64_t count) {
    return first <= layer.size() && count <= layer.size() - first;
}

// Also built for AVX2, picked at load time where the processor has it: twice
// the lanes. Same operations, same results.
__attribute__((target_clones("avx2", "default"))) void mix_run(
    const float* __restrict materia, const float* __restrict psique, const float* __restrict poder,
    const float* __restrict oro, const float* __restrict degradacion, std::size_t n, const Palette& palette,
    Rgba* __restrict out) {
    const Rgba bg = palette.background, c0 = palette.materia, c1 = palette.psique, c2 = palette.poder,
               c3 = palette.oro, c4 = palette.degradacion;
    for (std::size_t i = 0; i < n; ++i) {
        const float w0 = non_negative(materia[i]), w1 = non_negative(psique[i]), w2 = non_negative(poder[i]),
                    w3 = non_negative(oro[i]), w4 = non_negative(degradacion[i]);
        const float total = (((w0 + w1) + w2) + w3) + w4;
        const bool empty = total <= 1.1920929e-7f;
        const float f0 = w0 / total, f1 = w1 / total, f2 = w2 / total, f3 = w3 / total, f4 = w4 / total;
        // cell_color's sum, layer by layer from 0, written out per channel so
        // that the loop has no inner loop left to vectorise around.
        const auto mix = [&](std::size_t ch) {
            return ((((0.0f + f0 * c0[ch]) + f1 * c1[ch]) + f2 * c2[ch]) + f3 * c3[ch]) + f4 * c4[ch];
        };
        Rgba c;
        c[0] = empty ? bg[0] : mix(0);
        c[1] = empty ? bg[1] : mix(1);
        c[2] = empty ? bg[2] : mix(2);
        c[3] = empty ? bg[3] : 1.0f;
        out[i] = c;
    }
}

}  // namespace

void cell_colors(const World& world, std::uint64_t first, std::span<Rgba> out, const Palette& palette) {
    const Grid& g = world.grid;
    const std::uint64_t n = out.size();
    if (!(run_inside(g.materia, first, n) && run_inside(g.psique, first, n) &&
          run_inside(g.poder, first, n) && run_inside(g.oro, first, n) &&
          run_inside(g.degradacion, first, n))) {
        for (std::uint64_t i = 0; i < n; ++i)
            out[i] = cell_color(world, first + i, palette);
        return;
    }
    mix_run(g.materia.data() + first, g.psique.data() + first, g.poder.data() + first, g.oro.data() + first,
            g.degradacion.data() + first, n, palette, out.data());
}

}  // namespace florvane
