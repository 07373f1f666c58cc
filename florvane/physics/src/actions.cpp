/*
 * Carries out an agent's action for one tick: moving to the best-scored neighbouring cell,
 * extracting materia, syncing traits to the cell, trading or fighting with a partner, and
 * replicating. step reads the agent's action byte and dispatches to one of these, after an
 * optional abundance replication. A TickIndex pointer runs through the internal versions. When it
 * is given, moves and births are reported to it and nearest-agent searches use it; otherwise they
 * go through nearest_indexed over the context's buckets. replicar also keeps the context's density
 * counts, buckets and poorest pair current, so agents stepped later in the same tick see the
 * child.
 */
#include "florvane-physics/actions.hpp"

#include "float_ops.hpp"
#include "nearest_scan.hpp"

#include <florvane-physics/tick_index.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace florvane {

namespace {

using ops::clamp;
using ops::fmax;
using ops::fmin;
using ops::kLowest;
using ops::sq;

// Agent i's cell, found from its position clamped into the grid.
std::uint64_t cell_index(const World& w, std::uint64_t i) {
    const auto [cx, cy] = w.grid.clamp_cell(w.lemmings.x[i], w.lemmings.y[i]);
    return w.grid.index(cx, cy);
}

float distance2(const Lemmings& l, std::uint64_t i, std::uint64_t j) {
    return sq(l.x[i] - l.x[j]) + sq(l.y[i] - l.y[j]);
}

}  // namespace

// The relief of a cell: the five layers weighted by params.relieve in the order materia, psique,
// poder, oro, degradacion, summed left to right.
float relieve_at(const World& world, std::uint64_t cell, const SimParams& params) {
    const Grid& g = world.grid;
    const auto& w = params.relieve;
    return (((w[0] * g.materia[cell] + w[1] * g.psique[cell]) + w[2] * g.poder[cell]) + w[3] * g.oro[cell]) +
           w[4] * g.degradacion[cell];
}

namespace {

// The actions with the tick's index, when given, kept up to date and searched.
void mover(World& world, std::uint64_t i, const SimParams& params, TickIndex* index) {
    Grid& g = world.grid;
    Lemmings& l = world.lemmings;
    const auto [cx, cy] = g.clamp_cell(l.x[i], l.y[i]);
    const float h0 = relieve_at(world, g.index(cx, cy), params);
    const Psi& psi = l.psi[i];

    struct Step {
        int dx, dy;
    };
    // Candidates are tried in this order, and a later one must score strictly higher, so ties go
    // to east, then west, south, north.
    static constexpr std::array<Step, 4> kSteps = {
        {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};  // east, west, south, north
    // A score that is not a number never beats best. With no scorable neighbour, as on a 1 × 1
    // grid, chosen stays {0, 0} and h1 stays h0.
    float best = kLowest;
    float h1 = h0;
    Step chosen{0, 0};
    for (const Step& s : kSteps) {
        // Off-grid neighbours are judged from the clamped cell (cx, cy), not from the raw
        // position.
        if ((s.dx < 0 && cx == 0) || (s.dx > 0 && cx + 1 >= g.width) || (s.dy < 0 && cy == 0) ||
            (s.dy > 0 && cy + 1 >= g.height))
            continue;
        const std::uint64_t j = g.index(cx + s.dx, cy + s.dy);
        const float h = relieve_at(world, j, params);
        // Each trait weighs one layer of the neighbour: orden draws toward materia, miedo away
        // from poder, curiosidad toward psique and corruptibilidad toward oro. Only the uphill
        // part of the relief change is charged.
        const float score =
            ((g.materia[j] * psi[kOrden] - g.poder[j] * psi[kMiedo]) + g.psique[j] * psi[kCuriosidad]) +
            g.oro[j] * psi[kCorruptibilidad] - fmax(h - h0, 0.0f) * params.climb_cost;
        if (score > best) {
            best = score;
            h1 = h;
            chosen = s;
        }
    }
    const float max_x = static_cast<float>(g.width - 1);
    const float max_y = static_cast<float>(g.height - 1);
    // Staying put is not among the options, so the best neighbour is taken even when it scores
    // low. The step is move_speed long, and the position is clamped to [0, width - 1] × [0, height
    // - 1].
    l.x[i] = clamp(l.x[i] + static_cast<float>(chosen.dx) * params.move_speed, 0.0f, max_x);
    l.y[i] = clamp(l.y[i] + static_cast<float>(chosen.dy) * params.move_speed, 0.0f, max_y);
    const float mod = params.psi_effect_modulation;
    // The cost is charged even for a zero step. Example: move_cost 1, miedo 0.4 and modulation 1
    // give 1 × max(1 + 0.2, 0) = 1.2, plus climb_cost times any rise in relief to the chosen cell.
    l.energia[i] -= params.climb_cost * fmax(h1 - h0, 0.0f) +
                    params.move_cost * fmax(1.0f + psi[kMiedo] * (mod * 0.5f), 0.0f);
    // Reported after the position changes, so the tick's index holds the new coordinates for later
    // nearest searches.
    if (index != nullptr) index->moved(world, i);
}

std::optional<std::uint64_t> nearest_of(const World& world, std::uint64_t i, const TickIndex* index) {
    // The tick's index gives the same answer as nearest_indexed as long as positions change only
    // through moved and born.
    if (index != nullptr && index->on()) return index->nearest(world, i);
    return nearest_indexed(world, i);
}

}  // namespace

void act_mover(World& world, std::uint64_t i, const SimParams& params) {
    mover(world, i, params, nullptr);
}

void act_extraer(World& world, std::uint64_t i, const SimParams& params) {
    Lemmings& l = world.lemmings;
    const std::uint64_t c = cell_index(world, i);
    // Corruptibilidad scales the take. Example: corruptibilidad 0.5, modulation 1 and extract_rate
    // 2 give u = 1.5 and a wanted 3; a cell with materia 2 yields 2, and a cell with negative
    // materia yields 0.
    const float u = fmax(1.0f + l.psi[i][kCorruptibilidad] * params.psi_effect_modulation, 0.0f);
    const float take = fmax(fmin(world.grid.materia[c], params.extract_rate * u), 0.0f);
    world.grid.materia[c] -= take;
    l.energia[i] += take;
    // Degradation grows by u × degr_per_extract whatever was taken, even from an empty cell.
    world.grid.degradacion[c] += u * params.degr_per_extract;
}

void act_sincronizar(World& world, std::uint64_t i, const SimParams& params) {
    const Grid& g = world.grid;
    const std::uint64_t c = cell_index(world, i);
    // The layers map onto traits 0 to 3 as materia, poder, psique, oro, and each trait moves
    // sync_rate of its gap toward its layer.
    const Psi target = {g.materia[c], g.poder[c], g.psique[c], g.oro[c]};
    Psi& psi = world.lemmings.psi[i];
    for (std::size_t k = 0; k < 4; ++k)
        psi[k] = psi[k] + params.sync_rate * (target[k] - psi[k]);
}

namespace {

using F4 = float __attribute__((vector_size(16)));

// The least of e[from, to) under `<`, starting from m: a value that is not a
// number never wins. Four lanes, then the lanes folded; which zero comes out of
// a tie between -0 and +0 does not matter to the caller, which compares with ==.
float least(const std::vector<float>& e, std::uint64_t from, std::uint64_t to, float m) {
    std::uint64_t k = from;
    // The vector path runs only from eight values on; shorter ranges, and the tail after the last
    // full group of four, go through the scalar loop.
    if (to - from >= 8) {
        F4 lanes = {m, m, m, m};
        for (; k + 4 <= to; k += 4) {
            F4 v;
            // memcpy loads four floats regardless of their alignment.
            std::memcpy(&v, e.data() + k, sizeof v);
            // A lane comparison with NaN is false, so the lane keeps its value and NaN never
            // enters the minimum, provided m itself is a number.
            lanes = v < lanes ? v : lanes;
        }
        for (int lane = 0; lane < 4; ++lane)
            m = lanes[lane] < m ? lanes[lane] : m;
    }
    for (; k < to; ++k)
        m = e[k] < m ? e[k] : m;
    return m;
}

// The agent j != i with the lowest energy, scanning in index order: the first one
// is taken, a later one only when strictly lower. That is the first agent holding
// the least energy, unless the first one's energy is not a number, which then
// stays.
std::optional<std::uint64_t> poorest_by_scan(const std::vector<float>& e, std::uint64_t i) {
    const std::uint64_t n = e.size();
    // Index 0 unless i is 0; with no agents, or with only agent 0 and i = 0, there is no partner.
    const std::uint64_t first = i == 0 ? 1 : 0;
    if (first >= n) return std::nullopt;
    // A NaN first energy is returned at once: least would never replace it, and the equality scan
    // below could not find it.
    if (std::isnan(e[first])) return first;
    float m = e[first];
    // The ranges before and after i are folded separately, so i's own energy is never counted.
    if (first < i) m = least(e, first, std::min(i, n), m);
    if (i + 1 < n) m = least(e, i + 1, n, m);
    // The first j ≠ i equal to the minimum wins. Example: energies {3, 1, 1} and i = 1 give first
    // = 0 and m = 3, then 1 from index 2; the scan skips 0 and 1 and returns 2.
    for (std::uint64_t j = first; j < n; ++j)
        if (j != i && e[j] == m) return j;
    return first;  // not reached: m is one of the energies
}

// Whether the context holds a poorest pair whose indices are agents: the tick's
// burials leave it naming indices past the population until the next rebuild.
bool has_live_pair(const TickCtx& ctx, std::uint64_t population) {
    return ctx.poorest && *ctx.poorest < population &&
           (!ctx.second_poorest || *ctx.second_poorest < population);
}

std::optional<std::uint64_t> poorest_partner(const World& world, std::uint64_t i) {
    const TickCtx& ctx = world.ctx;
    // A stale or unbuilt pair falls back to a full scan. Otherwise the context's poorest is the
    // partner, unless it is i itself; then the second poorest is the partner, which may be empty.
    if (!has_live_pair(ctx, world.lemmings.size())) return poorest_by_scan(world.lemmings.energia, i);
    if (*ctx.poorest != i) return ctx.poorest;
    return ctx.second_poorest;
}

void intercambiar(World& world, std::uint64_t i, const SimParams& params, const TickIndex* index) {
    const std::optional<std::uint64_t> partner =
        params.trade_target == TradeTarget::Poorest ? poorest_partner(world, i) : nearest_of(world, i, index);
    if (!partner) return;
    Lemmings& l = world.lemmings;
    const Psi& psi = l.psi[i];
    // Orden raises the offer and corruptibilidad lowers it. Example: orden 0.6, corruptibilidad
    // 0.2, modulation 1 and trade_amount 1 give 1.4; with energy 1 the agent gives 1, and with
    // negative energy it gives 0.
    const float amount =
        fmax(1.0f + (psi[kOrden] - psi[kCorruptibilidad]) * params.psi_effect_modulation, 0.0f) *
        params.trade_amount;
    const float give = fmax(fmin(amount, l.energia[i]), 0.0f);
    l.energia[i] -= give;
    l.energia[*partner] += give;
}

void degradar(World& world, std::uint64_t i, const SimParams& params, const TickIndex* index) {
    const std::optional<std::uint64_t> victim = nearest_of(world, i, index);
    if (!victim) return;
    Lemmings& l = world.lemmings;
    const Psi& psi = l.psi[i];
    const float damage =
        fmax(1.0f + (psi[kCorruptibilidad] - psi[kMiedo]) * params.psi_effect_modulation, 0.0f) *
        params.fight_damage;
    // Damage is capped by the victim's energy, and the attacker gains only absorb_frac of what was
    // taken. Example: damage 2 against a victim holding 1.5 takes 1.5, and absorb_frac 0.5 returns
    // 0.75.
    const float take = fmax(fmin(damage, l.energia[*victim]), 0.0f);
    l.energia[*victim] -= take;
    l.energia[i] += take * params.absorb_frac;
}

void replicar(World& world, std::uint64_t i, const SimParams& params, TickIndex* index) {
    Lemmings& l = world.lemmings;
    Grid& g = world.grid;
    TickCtx& ctx = world.ctx;
    // A max_population of zero means no limit. The density test needs both density params and a
    // built density grid.
    if (params.max_population != 0 && l.size() >= params.max_population) return;
    if (params.density_block != 0 && params.density_cap != 0 && ctx.density_block_size != 0 &&
        !ctx.density.empty()) {
        const auto [cx, cy] = g.clamp_cell(l.x[i], l.y[i]);
        const std::uint64_t b = ctx.density_block_size;
        // The block of the parent's cell in a density grid of ctx.density_cols columns; a block
        // already at density_cap forbids the birth.
        const std::uint64_t block = (cy / b) * ctx.density_cols + cx / b;
        if (block < ctx.density.size() && ctx.density[block] >= params.density_cap) return;
    }
    // Orden lowers the threshold, but never below a tenth of it. Example: orden 1 and modulation 1
    // give 0.7 × replicate_threshold, and the energy must be strictly above that.
    const float threshold = fmax(1.0f + params.psi_effect_modulation * (-0.3f) * l.psi[i][kOrden], 0.1f) *
                            params.replicate_threshold;
    if (l.energia[i] <= threshold) return;

    const float child_energy = params.child_energy_frac * l.energia[i];
    l.energia[i] -= child_energy;
    static constexpr std::array<std::array<float, 2>, 4> kDirections = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    // The direction comes from age plus index modulo 4, with no random draw. Example: age 5 and
    // index 2 give 7 % 4 = 3, which is north.
    const auto& d = kDirections[(static_cast<std::uint64_t>(l.edad[i]) + i) % 4];
    const float x = clamp(l.x[i] + d[0], 0.0f, static_cast<float>(g.width - 1));
    const float y = clamp(l.y[i] + d[1], 0.0f, static_cast<float>(g.height - 1));
    // A parent without a fifth-trait entry gives the child 0.5.
    const float psi5 = i < l.psi5.size() ? l.psi5[i] : 0.5f;
    // Traits and action are copied before the spawn, so no reference into the agent arrays is held
    // while the child is created.
    const Psi psi = l.psi[i];
    const std::uint8_t action = l.action[i];
    // Judged against the population before the birth. Otherwise a stale pair index equal to the
    // old size would pass as live, because it would then name the child.
    const bool live_pair = has_live_pair(ctx, l.size());
    const std::uint64_t j = l.spawn_big5(x, y, child_energy, psi, psi5);
    // The child inherits the parent's action.
    l.action[j] = action;

    const auto [ccx, ccy] = g.clamp_cell(x, y);
    // The child counts toward the density of its own block, so later births in this tick see it.
    if (ctx.density_block_size != 0 && !ctx.density.empty()) {
        const std::uint64_t b = ctx.density_block_size;
        const std::uint64_t block = (ccy / b) * ctx.density_cols + ccx / b;
        if (block < ctx.density.size()) ++ctx.density[block];
    }
    if (ctx.bucket_size != 0 && !ctx.buckets.empty()) {
        const std::uint64_t bs = ctx.bucket_size;
        const std::uint64_t bucket = (ccy / bs) * ctx.bucket_cols + ccx / bs;
        if (bucket < ctx.buckets.size()) {
            ctx.buckets[bucket].push_back(static_cast<std::uint32_t>(j));
            // The tick's index hears of the birth only when the child entered a context bucket,
            // which keeps the two in step.
            if (index != nullptr) index->born(world, j);
        }
    }
    // Only a live pair is updated. The child becomes poorest if strictly poorer than the current
    // poorest, which moves the old poorest to second. Otherwise it takes second if that is empty
    // or strictly richer than the child. Ties keep the existing agents.
    if (live_pair) {
        if (l.energia[*ctx.poorest] > l.energia[j]) {
            ctx.second_poorest = ctx.poorest;
            ctx.poorest = j;
        } else if (!ctx.second_poorest || l.energia[*ctx.second_poorest] > l.energia[j]) {
            ctx.second_poorest = j;
        }
    }
}

void step(World& world, std::uint64_t i, const SimParams& params, TickIndex* index) {
    Lemmings& l = world.lemmings;
    // Abundance replication comes before the action, only when abundance_threshold is positive and
    // only for agents not under a hack timer. An agent whose action is Replicar may therefore
    // replicate twice in one step.
    if (params.abundance_threshold > 0.0f && l.hack_timer[i] == 0 &&
        l.energia[i] > params.abundance_threshold)
        replicar(world, i, params, index);
    // An action value outside the six cases matches nothing, and the agent does nothing further.
    switch (static_cast<Action>(l.action[i])) {
        case Action::Mover:
            return mover(world, i, params, index);
        case Action::Extraer:
            return act_extraer(world, i, params);
        case Action::Sincronizar:
            return act_sincronizar(world, i, params);
        case Action::Intercambiar:
            return intercambiar(world, i, params, index);
        case Action::Replicar:
            return replicar(world, i, params, index);
        case Action::Degradar:
            return degradar(world, i, params, index);
    }
}

}  // namespace

void act_intercambiar(World& world, std::uint64_t i, const SimParams& params) {
    intercambiar(world, i, params, nullptr);
}
void act_degradar(World& world, std::uint64_t i, const SimParams& params) {
    degradar(world, i, params, nullptr);
}
void act_replicar(World& world, std::uint64_t i, const SimParams& params) {
    replicar(world, i, params, nullptr);
}

void step_lemming(World& world, std::uint64_t i, const SimParams& params) {
    step(world, i, params, nullptr);
}
void step_lemming(World& world, std::uint64_t i, const SimParams& params, TickIndex& index) {
    step(world, i, params, &index);
}

std::optional<std::uint64_t> nearest(const Lemmings& lemmings, std::uint64_t i) {
    std::optional<std::uint64_t> best;
    float best_d = 0;
    for (std::uint64_t j = 0; j < lemmings.size(); ++j) {
        if (j == i) continue;
        const float d = distance2(lemmings, i, j);
        // A later agent must be strictly closer, so ties keep the lowest index. There is no result
        // when i is the only agent.
        if (!best || d < best_d) {
            best = j;
            best_d = d;
        }
    }
    return best;
}

std::optional<std::uint64_t> nearest_indexed(const World& world, std::uint64_t i) {
    const TickCtx& ctx = world.ctx;
    if (ctx.bucket_size == 0 || ctx.buckets.empty()) return nearest(world.lemmings, i);
    NearestScan scan(world.lemmings, i);
    // The scan keeps the best candidate over the buckets walk_rings visits; kNone means the walk
    // found no other agent.
    const std::uint64_t best =
        walk_rings(world, i, scan, [&](std::uint64_t bucket) { scan.scan(ctx.buckets[bucket]); });
    if (best == NearestScan::kNone) return std::nullopt;
    return best;
}

std::uint8_t select_action_argmax(const Psi& psi, const SimParams& params) {
    const auto& w = params.action_weights;
    auto score = [&](std::size_t a) {
        return ((w[a][0] * psi[0] + w[a][1] * psi[1]) + w[a][2] * psi[2]) + w[a][3] * psi[3];
    };
    // A later action must score strictly higher, so ties go to the lowest action number.
    float best = fmax(score(0), kLowest);
    std::uint8_t choice = 0;
    for (std::uint8_t a = 1; a < kActionCount; ++a) {
        const float s = score(a);
        if (s > best) {
            best = s;
            choice = a;
        }
    }
    return choice;
}

}  // namespace florvane
