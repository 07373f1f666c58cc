/*
 * Generates a starting world from one seed. Two value-noise fields give elevation and moisture.
 * Each cell is sorted into a band by elevation, pulled down toward the border. Two sine-shaped
 * rivers are carved across the grid, and agents are scattered, mostly onto mid-range elevations.
 * All randomness after the noise comes from one WorldRng stream, used in a fixed order: terrain
 * cells row by row, then the rivers, then the agents. The number of draws taken at each step
 * therefore decides every later value, and changing a draw anywhere shifts all that follows.
 */
#include "florvane-core/worldgen.hpp"

#include <suite-base/check.hpp>
#include <suite-base/saturate.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace florvane::worldgen {

namespace {

struct Octave {
    std::uint64_t lattice;
    float amplitude;
};
// Four octaves, coarse to fine, each finer lattice weighted less. fbm_noise divides by their
// amplitude total.
constexpr std::array<Octave, 4> kOctaves = {{{6, 1.0f}, {12, 0.55f}, {24, 0.3f}, {96, 0.18f}}};

float smoothstep(float t) {
    // The cubic 3t² - 2t³ maps 0, 0.5 and 1 to themselves and has zero slope at both ends, so the
    // blend has no kink at lattice lines.
    return t * t * (3.0f - 2.0f * t);
}

// floor(g) as a lattice index: negative becomes 0, capped at last.
std::uint64_t lattice_cell(float g, std::uint64_t last) {
    const std::uint64_t cell = suite::saturate_cast<std::uint64_t>(std::floor(g));
    return std::min(cell, last);
}

// Distance from the centre in the square norm: 0 at the centre, about 1 at the border.
float edge_distance(float x, float y, float s) {
    return std::max(std::abs(x / s * 2.0f - 1.0f), std::abs(y / s * 2.0f - 1.0f));
}

// Lifts the noise by 0.3 and lowers it by up to 0.28 toward the border. Noise 0 gives 0.3 at the
// centre and 0.02 at the edge.
float elevation(float noise, float edge) {
    return (noise + 0.3f) - 0.28f * edge;
}

}  // namespace

void shape_cell(Grid& grid, std::uint64_t i, float elev, float moisture, WorldRng& g) {
    // Bands by elevation, lowest first. Only the layers named in a branch are written; the rest
    // keep what the grid held. The number of draws differs by band and by whether the oro roll
    // passes, and that shifts every later draw on the shared stream.
    if (elev < -0.18f) {
        grid.psique[i] = 180.0f + 30.0f * g.next_f32();
        grid.degradacion[i] = 2.0f;
    } else if (elev < -0.05f) {
        grid.psique[i] = 110.0f + 20.0f * g.next_f32();
        grid.materia[i] = 4.0f * g.next_f32();
        grid.degradacion[i] = 1.0f;
    } else if (elev < 0.08f) {
        grid.materia[i] = std::max(moisture, 0.0f) * 30.0f + 45.0f + 6.0f * g.next_f32();
        grid.psique[i] = 18.0f + 8.0f * g.next_f32();
        if (g.next_f32() > 0.94f) grid.oro[i] = 18.0f * g.next_f32();
    } else if (elev < 0.3f) {
        const float m = std::min(std::max(moisture * 0.5f + 0.5f, 0.2f), 1.0f);
        grid.materia[i] = m * 50.0f + 50.0f + 5.0f * g.next_f32();
        if (g.next_f32() > 0.92f) grid.oro[i] = 24.0f * g.next_f32();
    } else if (elev < 0.42f) {
        // h runs from 0 at elevation 0.3 to 1 at 0.42. For elevation 0.36, h is 0.5, materia is
        // 17.5 plus 4 times a draw, and poder is 4.5.
        const float h = (elev - 0.3f) / 0.12f;
        grid.materia[i] = (1.0f - h) * 35.0f + 4.0f * g.next_f32();
        grid.poder[i] = 9.0f * h;
        if (g.next_f32() > 0.82f) grid.oro[i] = 30.0f * g.next_f32();
    } else {
        // Clamped, so every elevation from 0.82 up takes the top values: poder 24 and degradacion
        // 15.5.
        const float h = std::clamp((elev - 0.42f) / 0.4f, 0.0f, 1.0f);
        grid.poder[i] = 18.0f * h + 6.0f;
        grid.degradacion[i] = 14.0f * (h * h) + 1.5f;
        if (g.next_f32() > 0.97f) grid.oro[i] = 35.0f * g.next_f32();
    }
}

namespace {

// The starting action of agent g: a fixed mix by g modulo 20, no Degradar.
Action starting_action(std::uint64_t g) {
    // Of every 20 agents, 6 extract, 6 trade, 4 move, 3 replicate and 1 synchronises. Agent 37
    // gives remainder 17, which is Replicar.
    const std::uint64_t r = g % 20;
    if (r <= 5) return Action::Extraer;
    if (r <= 11) return Action::Intercambiar;
    if (r <= 15) return Action::Mover;
    if (r <= 18) return Action::Replicar;
    return Action::Sincronizar;
}

}  // namespace

std::vector<float> fbm_noise(std::uint64_t seed, std::uint64_t width, std::uint64_t height) {
    // An empty grid returns before the rng is built, so no draws are taken.
    if (width == 0 || height == 0) return {};
    WorldRng rng{seed};
    std::vector<float> out(width * height, 0.0f);
    std::vector<float> v;
    for (const Octave& octave : kOctaves) {
        const std::uint64_t side = octave.lattice + 1;
        v.resize(side * side);
        // Each octave draws (lattice + 1)² values from the seed alone, and positions are scaled so
        // the grid spans the whole lattice. The same seed therefore gives the same pattern at any
        // grid size, only sampled finer or coarser.
        for (float& value : v)
            value = 2.0f * rng.next_f32() - 1.0f;
        const float fy = static_cast<float>(octave.lattice) / static_cast<float>(height);
        const float fx = static_cast<float>(octave.lattice) / static_cast<float>(width);
        // Capping the index at lattice - 1 keeps index + 1 inside a row of side values. If the cap
        // ever bites, the clamp keeps t at most 1.
        const std::uint64_t last = octave.lattice - 1;
        for (std::uint64_t j = 0; j < height; ++j) {
            const float gy = static_cast<float>(j) * fy;
            const std::uint64_t y0 = lattice_cell(gy, last);
            const float ty = smoothstep(std::clamp(gy - static_cast<float>(y0), 0.0f, 1.0f));
            const float* row0 = &v[y0 * side];
            const float* row1 = &v[(y0 + 1) * side];
            float* dst = &out[j * width];
            for (std::uint64_t k = 0; k < width; ++k) {
                const float gx = static_cast<float>(k) * fx;
                const std::uint64_t x0 = lattice_cell(gx, last);
                const float tx = smoothstep(std::clamp(gx - static_cast<float>(x0), 0.0f, 1.0f));
                const float top = row0[x0] * (1.0f - tx) + row0[x0 + 1] * tx;
                const float bottom = row1[x0] * (1.0f - tx) + row1[x0 + 1] * tx;
                dst[k] += (top * (1.0f - ty) + bottom * ty) * octave.amplitude;
            }
        }
    }
    // 2.03 is the sum of the four amplitudes, so the result stays within the range the lattice
    // values span.
    for (float& value : out)
        value /= 2.03f;
    return out;
}

void carve_river(World& world, WorldRng& rng, Across across, std::uint64_t steps, float radius,
                 float amplitude) {
    // The three draws come before the steps check, so the stream advances by three whether or not
    // anything is carved.
    const float r1 = rng.next_f32();
    const float r2 = rng.next_f32();
    const float r3 = rng.next_f32();
    if (steps == 0) return;
    Grid& grid = world.grid;
    const float w = static_cast<float>(grid.width);
    const float h = static_cast<float>(grid.height);
    const std::int64_t reach = suite::saturate_cast<std::int64_t>(std::ceil(radius));
    const float phase = r2 * 6.2831855f;
    const float frequency = r3 * 0.05f + 0.06f;
    // With across yes, the path steps down the rows while the sine wanders across columns around
    // offset; with no, the roles swap.
    const float offset = across == Across::yes ? r1 * w : r1 * h;
    for (std::uint64_t i = 0; i < steps; ++i) {
        const float fi = static_cast<float>(i);
        const float c = std::sin(frequency * fi + phase) * amplitude + offset;
        const float cx = across == Across::yes ? c : fi * w / static_cast<float>(steps);
        const float cy = across == Across::yes ? fi * h / static_cast<float>(steps) : c;
        for (std::int64_t dy = -reach; dy <= reach; ++dy) {
            for (std::int64_t dx = -reach; dx <= reach; ++dx) {
                const float row = cy + static_cast<float>(dy);
                const float col = cx + static_cast<float>(dx);
                // Written so that a NaN position is skipped too.
                if (!(row >= 0.0f && row < h && col >= 0.0f && col < w)) continue;
                // Cells in the square reach are kept only inside the circle of the given radius. k
                // falls from 1 on the path to 0 at the rim.
                const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                if (d > radius) continue;
                const std::uint64_t cell =
                    static_cast<std::uint64_t>(col) + static_cast<std::uint64_t>(row) * grid.width;
                const float k = 1.0f - d / radius;
                // For radius 2.4, dx 1 and dy 1 give d 1.41 and k 0.41, which adds 53.4 to psique
                // under the 180 cap and keeps 61% of materia. Steps are one row or column apart,
                // so most cells are reached by several steps and the scalings compound.
                grid.psique[cell] = std::min(grid.psique[cell] + 130.0f * k, 180.0f);
                grid.materia[cell] = grid.materia[cell] * (1.0f - 0.95f * k);
                grid.oro[cell] = grid.oro[cell] * (1.0f - 0.8f * k);
                grid.poder[cell] = grid.poder[cell] * (1.0f - 0.8f * k);
                grid.degradacion[cell] = grid.degradacion[cell] * (1.0f - 0.9f * k);
            }
        }
    }
}

World seed(std::uint64_t world_seed, std::uint64_t size, std::uint64_t n_agents, Conceptos conceptos) {
    // A zero-size world is allowed only without agents, because placement reads cells of the grid.
    suite::check(size >= 1 || n_agents == 0, "worldgen::seed: se piden agentes en un mundo sin celdas");
    const std::uint64_t n = size;
    const float s = static_cast<float>(n);
    World world(n, n);
    // XOR with two different constants keeps the elevation and moisture fields apart while both
    // still depend only on world_seed.
    const std::vector<float> elev_noise = fbm_noise(world_seed ^ 0xe1e7a57ULL, n, n);
    const std::vector<float> moisture = fbm_noise(world_seed ^ 0x4d0157ceULL, n, n);
    WorldRng g{world_seed};

    for (std::uint64_t y = 0; y < n; ++y) {
        for (std::uint64_t x = 0; x < n; ++x) {
            const std::uint64_t i = x + y * n;
            const float edge = edge_distance(static_cast<float>(x), static_cast<float>(y), s);
            shape_cell(world.grid, i, elevation(elev_noise[i], edge), moisture[i], g);
        }
    }

    carve_river(world, g, Across::yes, n, 2.4f, 0.18f * s);
    carve_river(world, g, Across::no, n, 1.8f, 0.14f * s);

    world.lemmings.reserve(n_agents);
    for (std::uint64_t agent = 0; agent < n_agents; ++agent) {
        float x = 0;
        float y = 0;
        bool placed = false;
        // Tries up to 64 positions, keeping one whose noise elevation lies in (-0.05, 0.45). The
        // river-carved layers are not consulted.
        for (int attempt = 0; attempt < 64 && !placed; ++attempt) {
            x = g.next_f32() * (s - 1.0f);
            y = g.next_f32() * (s - 1.0f);
            // x and y are in [0, size - 1): their floors index the grid.
            const std::uint64_t cell = static_cast<std::uint64_t>(x) + static_cast<std::uint64_t>(y) * n;
            const float e = elevation(elev_noise[cell], edge_distance(x, y, s));
            placed = e > -0.05f && e < 0.45f;
        }
        // After 64 misses, one more position is drawn and used without the test.
        if (!placed) {
            x = g.next_f32() * (s - 1.0f);
            y = g.next_f32() * (s - 1.0f);
        }
        Psi psi;
        for (float& trait : psi)
            trait = g.next_f32();
        const float energia = 40.0f + 40.0f * g.next_f32();
        const std::uint64_t index = world.lemmings.spawn_big5(x, y, energia, psi, 0.5f);
        // Set after spawning, because spawn_big5 starts every agent on Mover.
        world.lemmings.action[index] = static_cast<std::uint8_t>(starting_action(agent));
    }

    world.conceptos = std::move(conceptos);
    return world;
}

}  // namespace florvane::worldgen
