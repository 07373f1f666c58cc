/*
 * Advances the world by one tick and keeps its tick context of derived data. tick updates the
 * fields, runs persuasion, contagion, action choice and hacks, then rebuilds the context (poorest
 * pair, density counts, agent buckets) and the nearest-agent index built from it. Only then does
 * it step the agents. Energy cost and cap, ageing and burial close the tick. refresh_tick_ctx
 * redoes the context with its stored sizes after agents are removed outside a tick.
 */
#include "florvane-physics/tick.hpp"

#include "float_ops.hpp"
#include "florvane-physics/actions.hpp"
#include "florvane-physics/concepts.hpp"
#include "florvane-physics/contagion.hpp"
#include "florvane-physics/diffusion.hpp"
#include "florvane-physics/tick_index.hpp"

#include <algorithm>
#include <limits>

namespace florvane {

namespace {

// Below this population, both the poorest pair and the buckets are off.
constexpr std::uint64_t kIndexedPopulation = 256;

std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) {
    // Rounds up, so a partial block at the edge gets its own column: 10 cells in blocks of 4 give
    // 3.
    return (a + b - 1) / b;
}

void rebuild_poorest(World& world) {
    TickCtx& ctx = world.ctx;
    const Lemmings& l = world.lemmings;
    if (l.size() < kIndexedPopulation) {
        ctx.poorest.reset();
        ctx.second_poorest.reset();
        return;
    }
    const auto& e = l.energia;
    std::uint64_t lowest = 0, second = 1;
    if (e[1] < e[0]) std::swap(lowest, second);
    // The two energies ride along in registers instead of being reloaded.
    float e_lowest = e[lowest], e_second = e[second];
    for (std::uint64_t k = 2; k < l.size(); ++k) {
        const float ek = e[k];
        // On equal energy the earlier index keeps its place, and second changes only on a strictly
        // lower value. Energies 5, 3, 3, 1 end with lowest 3 and second 1.
        if (e_lowest <= ek) {
            if (ek < e_second) {
                second = k;
                e_second = ek;
            }
        } else {
            second = lowest;
            e_second = e_lowest;
            lowest = k;
            e_lowest = ek;
        }
    }
    ctx.poorest = lowest;
    ctx.second_poorest = second;
}

// Counts per square of `block` cells; none when `block` is 0.
void rebuild_density(World& world, std::uint32_t block) {
    TickCtx& ctx = world.ctx;
    if (block == 0) {
        ctx.density.clear();
        ctx.density_cols = 0;
        ctx.density_block_size = 0;
        return;
    }
    const std::uint64_t b = block;
    const Grid& g = world.grid;
    const std::uint64_t cols = ceil_div(g.width, b);
    const std::uint64_t rows = ceil_div(g.height, b);
    // Keeps at least one entry even for an empty grid. On a 10 by 10 grid in blocks of 4 there are
    // 3 columns, and an agent in cell (5, 9) counts in entry 1 + 2 × 3 = 7.
    ctx.density.assign(std::max<std::uint64_t>(cols * rows, 1), 0);
    const Lemmings& l = world.lemmings;
    for (std::uint64_t i = 0; i < l.size(); ++i) {
        const auto [cx, cy] = g.clamp_cell(l.x[i], l.y[i]);
        ++ctx.density[cx / b + (cy / b) * cols];
    }
    ctx.density_cols = cols;
    ctx.density_block_size = block;
}

// Agent lists per square of `bs` cells; none when `bs` is 0 or the population
// is small.
void rebuild_buckets(World& world, std::uint32_t bs) {
    TickCtx& ctx = world.ctx;
    const Lemmings& l = world.lemmings;
    if (bs == 0 || l.size() < kIndexedPopulation) {
        // Only the size is zeroed and the old lists remain. TickIndex::rebuild treats size 0 as an
        // index that is off.
        ctx.bucket_size = 0;
        return;
    }
    const Grid& g = world.grid;
    const std::uint64_t cols = ceil_div(g.width, bs);
    const std::uint64_t rows = ceil_div(g.height, bs);
    const std::uint64_t count = std::max<std::uint64_t>(cols * rows, 1);
    // With the same count, the lists are emptied in place and keep their storage for the next
    // tick.
    if (ctx.buckets.size() == count) {
        for (auto& bucket : ctx.buckets)
            bucket.clear();
    } else {
        ctx.buckets.assign(count, {});
    }
    for (std::uint64_t i = 0; i < l.size(); ++i) {
        const auto [cx, cy] = g.clamp_cell(l.x[i], l.y[i]);
        ctx.buckets[cx / bs + (cy / bs) * cols].push_back(static_cast<std::uint32_t>(i));
    }
    ctx.bucket_cols = cols;
    ctx.bucket_rows = rows;
    ctx.bucket_size = bs;
}

// Phase 8: re-choice of the actions of free agents from their traits.
void rechoose_actions(World& world, const SimParams& params) {
    // With a period of 5, actions are re-chosen on ticks 0, 5, 10 and so on.
    if (params.action_policy != ActionPolicy::PsiArgmax || params.policy_reeval_period == 0 ||
        world.tick % params.policy_reeval_period != 0)
        return;
    Lemmings& l = world.lemmings;
    // The fifth trait counts only when it is enabled and present for every agent. Otherwise the
    // four-trait argmax decides.
    const bool five = params.big_five && l.psi5.size() == l.size();
    const auto& w = params.action_weights;
    for (std::uint64_t i = 0; i < l.size(); ++i) {
        if (l.hack_timer[i] != 0) continue;
        if (!five) {
            l.action[i] = select_action_argmax(l.psi[i], params);
            continue;
        }
        const Psi& p = l.psi[i];
        const auto score = [&](std::size_t a) {
            return ((w[a][0] * p[0] + w[a][1] * p[1]) + w[a][2] * p[2]) + w[a][3] * p[3] +
                   params.action_weights_ext[a] * l.psi5[i];
        };
        // A first score that is not a number becomes the lowest float, so any later real score can
        // beat it. The strict > gives ties to the lower action.
        float best = ops::fmax(score(0), ops::kLowest);
        std::uint8_t choice = 0;
        for (std::uint8_t a = 1; a < kActionCount; ++a) {
            const float s = score(a);
            if (s > best) {
                best = s;
                choice = a;
            }
        }
        l.action[i] = choice;
    }
}

// Reused between ticks on one thread.
thread_local std::vector<std::uint64_t> dead_scratch;
thread_local TickIndex tick_index_scratch;

void bury_the_dead(World& world, const SimParams& params) {
    Lemmings& l = world.lemmings;
    std::vector<std::uint64_t>& dead = dead_scratch;
    dead.clear();
    dead.reserve(l.size());  // grows with the population, not with each tick's deaths
    for (std::uint64_t i = 0; i < l.size(); ++i)
        if (l.energia[i] <= 0.0f || l.edad[i] > params.max_edad) dead.push_back(i);
    // Collected first, then removed from the highest index down, so the indices still listed stay
    // valid.
    for (auto it = dead.rbegin(); it != dead.rend(); ++it) {
        const std::uint64_t i = *it;
        const auto [cx, cy] = world.grid.clamp_cell(l.x[i], l.y[i]);
        // The dead agent's energy, floored at 0, goes back to the materia of its cell.
        world.grid.materia[world.grid.index(cx, cy)] += ops::fmax(l.energia[i], 0.0f);
        l.remove(i);
    }
}

}  // namespace

void rebuild_tick_ctx(World& world, const SimParams& params) {
    rebuild_poorest(world);
    rebuild_density(world, params.density_block);
    // Buckets use the density block, or 8 cells when density counting is off.
    rebuild_buckets(world, params.density_block != 0 ? params.density_block : 8);
}

void refresh_tick_ctx(World& world) {
    const TickCtx& ctx = world.ctx;
    // The poorest pair is recomputed only if it was on. The last stored sizes are reused, so an
    // index that was off stays off.
    if (ctx.poorest) rebuild_poorest(world);
    rebuild_density(world, ctx.density_block_size);
    rebuild_buckets(world, ctx.bucket_size);
}

namespace tick {

void tick(World& world, const SimParams& params) {
    Grid& g = world.grid;
    Lemmings& l = world.lemmings;

    apply_conceptos(world);
    const float season = params.season_factor(world.tick);
    diffuse_with(g, params.diffusion_rate * season, params.entropy_rate * season);
    regrow_materia(g, params);
    saturate_fields(g, params.field_saturation);
    apply_persuasion(world);
    apply_social_contagion(world, params);
    rechoose_actions(world, params);
    // Comes after the re-choice, so a desperate agent degrades whatever the policy chose. Hacked
    // agents keep their action.
    for (std::uint64_t i = 0; i < l.size(); ++i)
        if (l.hack_timer[i] == 0 && l.energia[i] < params.desperation_threshold)
            l.action[i] = static_cast<std::uint8_t>(Action::Degradar);
    apply_hacks(world);
    // Built after the hacks, so the context and the index both start from the state the steps see.
    rebuild_tick_ctx(world, params);

    TickIndex& index = tick_index_scratch;
    index.rebuild(world);
    // Agents born during the steps get indices past this count, so they first step on the next
    // tick.
    const std::uint64_t stepping = l.size();
    for (std::uint64_t i = 0; i < stepping; ++i)
        step_lemming(world, i, params, index);

    // Parameters in locals and selects rather than branches: vector loops.
    if (const float cost = params.metabolic_cost; cost > 0.0f)
        for (float& e : l.energia)
            e -= cost;
    if (const float cap = params.max_energy; cap > 0.0f)
        for (float& e : l.energia)
            e = e > cap ? cap : e;
    for (std::uint32_t& age : l.edad)
        ++age;
    bury_the_dead(world, params);
    // Stops at the largest value instead of wrapping to 0.
    if (world.tick != std::numeric_limits<std::uint64_t>::max()) ++world.tick;
}

void run(World& world, const SimParams& params, std::uint64_t n) {
    for (std::uint64_t k = 0; k < n; ++k)
        tick(world, params);
}

}  // namespace tick
}  // namespace florvane
