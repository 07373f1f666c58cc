/*
 * Applies one external event to a world: apply_event uses std::visit to pick the overload for the
 * event's kind. Shock adds an amount that fades with distance to the cells of one layer. PsiNudge
 * does the same to the psi of agents within the radius. Spawn places new agents on a spiral around
 * a point, and Kill removes the agents inside a circle and then refreshes the tick context so that
 * it names only surviving indices.
 */
#include "florvane-physics/events.hpp"

#include "cell_box.hpp"
#include "float_ops.hpp"

#include <florvane-physics/tick.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace florvane {

using ops::clamp;
using ops::sq;

namespace {

// Degradacion, and any value outside the listed cases, falls through to the degradacion layer.
std::vector<float>& layer_of(Grid& g, LayerId id) {
    switch (id) {
        case LayerId::Materia:
            return g.materia;
        case LayerId::Psique:
            return g.psique;
        case LayerId::Poder:
            return g.poder;
        case LayerId::Oro:
            return g.oro;
        case LayerId::Degradacion:
            break;
    }
    return g.degradacion;
}

void apply(World& world, const event::Shock& e) {
    // A radius of zero, below zero or not a number does nothing. Shock, PsiNudge and Kill all use
    // this same guard.
    if (!(e.radius > 0.0f)) return;
    Grid& g = world.grid;
    std::vector<float>& layer = layer_of(g, e.layer);
    const CellBox box = cell_box(g, e.pos_x, e.pos_y, e.radius);
    const float r2 = e.radius * e.radius;
    for (std::int64_t y = box.y0; y <= box.y1; ++y)
        for (std::int64_t x = box.x0; x <= box.x1; ++x) {
            const float d2 = sq(static_cast<float>(x) - e.pos_x) + sq(static_cast<float>(y) - e.pos_y);
            if (!(d2 <= r2)) continue;
            // The weight falls linearly from 1 at the centre to 0 at the radius: radius 2 and
            // distance 1 give 0.5.
            const float f = 1.0f - std::sqrt(d2 / r2);
            layer[g.index(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(y))] += f * e.amount;
        }
}

void apply(World& world, const event::PsiNudge& e) {
    if (!(e.radius > 0.0f)) return;
    Lemmings& l = world.lemmings;
    const float r2 = e.radius * e.radius;
    for (std::uint64_t a = 0; a < l.size(); ++a) {
        const float d2 = sq(l.x[a] - e.pos_x) + sq(l.y[a] - e.pos_y);
        if (!(d2 <= r2)) continue;
        const float f = 1.0f - std::sqrt(d2 / r2);
        for (std::size_t k = 0; k < 4; ++k)
            l.psi[a][k] += f * e.dpsi[k];
    }
}

void apply(World& world, const event::Spawn& e) {
    if (e.count == 0) return;
    const Grid& g = world.grid;
    // std::fmax turns a spread below zero, or one that is not a number, into 0, and every agent
    // then lands on the clamped centre.
    const float s = std::fmax(e.spread, 0.0f);
    const std::uint8_t action = std::min<std::uint8_t>(e.action, 5);
    const float max_x = static_cast<float>(g.width - 1);
    const float max_y = static_cast<float>(g.height - 1);
    // The golden angle, about 2.4 radians. Turning by it for each agent while rho grows with the
    // square root of (j + 0.5) / count spreads the agents over a disc of radius s.
    const float golden = (3.0f - std::sqrt(5.0f)) * 3.14159265f;
    for (std::uint32_t j = 0; j < e.count; ++j) {
        float x = clamp(e.pos_x, 0.0f, max_x);
        float y = clamp(e.pos_y, 0.0f, max_y);
        if (e.count > 1 && s != 0.0f) {
            const float theta = static_cast<float>(j) * golden;
            const float rho = std::sqrt((static_cast<float>(j) + 0.5f) / static_cast<float>(e.count)) * s;
            x = clamp(e.pos_x + std::cos(theta) * rho, 0.0f, max_x);
            y = clamp(e.pos_y + std::sin(theta) * rho, 0.0f, max_y);
        }
        const std::uint64_t i = world.lemmings.spawn_big5(x, y, e.energia, e.psi, 0.5f);
        world.lemmings.action[i] = action;
    }
}

void apply(World& world, const event::Kill& e) {
    if (!(e.radius > 0.0f)) return;
    Lemmings& l = world.lemmings;
    const float r2 = e.radius * e.radius;
    const std::uint64_t before = l.size();
    // From the highest index down, so the indices still to remove stay valid.
    for (std::uint64_t a = l.size(); a-- > 0;)
        if (sq(l.x[a] - e.pos_x) + sq(l.y[a] - e.pos_y) <= r2) l.remove(a);
    // The removals moved agents to other indices: the context must not name the dead.
    if (l.size() != before) refresh_tick_ctx(world);
}

}  // namespace

void apply_event(World& world, const EventKind& e) {
    std::visit([&](const auto& kind) { apply(world, kind); }, e);
}

}  // namespace florvane
