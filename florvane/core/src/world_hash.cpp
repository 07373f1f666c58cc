/*
 * Folds the world state into one FNV-1a value: grid size and layers, each agent column, each
 * concepto field by field, and finally the tick. The order in which fields are fed is part of the
 * result, so reordering these lines or adding a field changes the hash of every world.
 */
#include "florvane-core/world_hash.hpp"

#include <suite-base/fnv1a.hpp>

#include <span>
#include <variant>

namespace florvane {

namespace {

using suite::Fnv1a;

template <typename T>
void column(Fnv1a& h, const std::vector<T>& values) {
    // The length goes in before the values so that column boundaries count. Moving a value from
    // the end of one column to the start of the next changes the hash.
    h.u64(values.size());
    h.span(std::span<const T>(values));
}

}  // namespace

std::uint64_t world_hash(const World& world) {
    Fnv1a h;
    const Grid& g = world.grid;
    h.u64(g.width);
    h.u64(g.height);
    for (const auto* layer : {&g.materia, &g.psique, &g.poder, &g.oro, &g.degradacion})
        column(h, *layer);
    const Lemmings& l = world.lemmings;
    column(h, l.x);
    column(h, l.y);
    column(h, l.edad);
    column(h, l.energia);
    column(h, l.psi);
    column(h, l.action);
    column(h, l.hack_timer);
    column(h, l.psi5);
    h.u64(world.conceptos.items.size());
    for (const Concepto& c : world.conceptos.items) {
        h.text(c.id);
        h.u32(c.sprite_id);
        h.f32(c.pos_x);
        h.f32(c.pos_y);
        h.f32(c.radius);
        h.f32(c.mods.materia);
        h.f32(c.mods.psique);
        h.f32(c.mods.poder);
        h.f32(c.mods.oro);
        // A presence byte comes before each optional, so an absent hack cannot hash the same as a
        // present one whose bytes happen to match what follows.
        h.u8(c.hack.has_value());
        if (c.hack) {
            // The variant index is hashed first. Always carries no payload, so only the other two
            // triggers add a value.
            h.u8(static_cast<std::uint8_t>(c.hack->trigger.index()));
            if (const auto* e = std::get_if<trigger::EnergiaBajo>(&c.hack->trigger)) h.f32(e->value);
            if (const auto* a = std::get_if<trigger::EdadSobre>(&c.hack->trigger)) h.u32(a->value);
            h.u8(c.hack->forced_action);
            h.u32(c.hack->duration);
        }
        h.u8(c.persuasion.has_value());
        if (c.persuasion) {
            for (float t : c.persuasion->target_psi)
                h.f32(t);
            h.f32(c.persuasion->rate);
        }
    }
    h.u64(world.tick);
    return h.value();
}

}  // namespace florvane
