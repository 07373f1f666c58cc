/*
 * Applies the world's concepts in three separate passes, each walking world.conceptos.items in
 * list order. The first adds layer modifiers to nearby cells, the second pulls nearby agents'
 * traits toward a target, and the third forces actions through hacks with a countdown timer.
 * Concepts apply one after another, so their effects on the same cell add up and their effects on
 * the same agent compound.
 */
#include "florvane-physics/concepts.hpp"

#include "cell_box.hpp"
#include "float_ops.hpp"

#include <cmath>
#include <variant>

namespace florvane {

using ops::sq;

void apply_conceptos(World& world) {
    Grid& g = world.grid;
    for (const Concepto& c : world.conceptos.items) {
        const float r = c.radius;
        // A radius that is not positive, including NaN, contributes nothing.
        if (!(r > 0.0f)) continue;
        const CellBox box = cell_box(g, c.pos_x, c.pos_y, r);
        const float r2 = r * r;
        for (std::int64_t y = box.y0; y <= box.y1; ++y) {
            for (std::int64_t x = box.x0; x <= box.x1; ++x) {
                const float d2 = sq(static_cast<float>(x) - c.pos_x) + sq(static_cast<float>(y) - c.pos_y);
                if (!(d2 <= r2)) continue;
                // Linear falloff: with radius 4, a cell 2 away gets half the modifiers.
                // degradacion is not touched here.
                const float f = 1.0f - std::sqrt(d2 / r2);
                const std::uint64_t i = g.index(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(y));
                g.materia[i] += c.mods.materia * f;
                g.psique[i] += c.mods.psique * f;
                g.poder[i] += c.mods.poder * f;
                g.oro[i] += c.mods.oro * f;
            }
        }
    }
}

void apply_persuasion(World& world) {
    Lemmings& l = world.lemmings;
    if (world.conceptos.items.empty() || l.empty()) return;
    for (const Concepto& c : world.conceptos.items) {
        if (!c.persuasion || !(c.radius > 0.0f) || !(c.persuasion->rate > 0.0f)) continue;
        const float r2 = c.radius * c.radius;
        const Persuasion& p = *c.persuasion;
        for (std::uint64_t a = 0; a < l.size(); ++a) {
            const float d2 = sq(l.x[a] - c.pos_x) + sq(l.y[a] - c.pos_y);
            if (!(d2 <= r2)) continue;
            // The pull is falloff times rate: rate 0.2 at half the radius moves each trait 10% of
            // its gap to the target.
            const float h = (1.0f - std::sqrt(d2 / r2)) * p.rate;
            for (std::size_t k = 0; k < 4; ++k)
                l.psi[a][k] = l.psi[a][k] + (p.target_psi[k] - l.psi[a][k]) * h;
        }
    }
}

namespace {

bool matches(const Trigger& trigger, const Lemmings& l, std::uint64_t j) {
    if (const auto* e = std::get_if<trigger::EnergiaBajo>(&trigger)) return l.energia[j] < e->value;
    if (const auto* a = std::get_if<trigger::EdadSobre>(&trigger)) return l.edad[j] > a->value;
    // Any other trigger kind always matches.
    return true;
}

}  // namespace

void apply_hacks(World& world) {
    Lemmings& l = world.lemmings;
    // Timers count down before the search, so an agent whose timer reaches 0 now can be hacked
    // again in the same call.
    for (std::uint32_t& timer : l.hack_timer)
        if (timer > 0) --timer;
    if (world.conceptos.items.empty()) return;
    for (std::uint64_t j = 0; j < l.size(); ++j) {
        if (l.hack_timer[j] != 0) continue;
        for (const Concepto& c : world.conceptos.items) {
            if (!c.hack) continue;
            const float d2 = sq(l.x[j] - c.pos_x) + sq(l.y[j] - c.pos_y);
            if (d2 > c.radius * c.radius) continue;
            if (!matches(c.hack->trigger, l, j)) continue;
            l.action[j] = c.hack->forced_action;
            l.hack_timer[j] = c.hack->duration;
            // Only the first matching concept in list order applies.
            break;
        }
    }
}

}  // namespace florvane
