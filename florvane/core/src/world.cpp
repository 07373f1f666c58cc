/*
 * Provides the storage under the world state: a grid of five float layers of width times height
 * cells each, an agent table kept as parallel columns that share one index per agent, and a
 * growable list of Concepto records. Agents and conceptos are removed by moving the last entry
 * into the freed slot. That makes removal constant time but renumbers the last entry, so any index
 * held across a removal must be updated. Bad indices are reported through suite::fatal with the
 * sizes involved.
 */
#include "florvane-core/world.hpp"

#include <suite-base/check.hpp>
#include <suite-base/saturate.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace florvane {

// Builds the message from the layer's name, its cell count and the offending index, then passes it
// to suite::fatal.
void layer_index_out_of_range(const std::vector<float>& layer, std::uint64_t idx, const char* name) {
    suite::fatal("índice fuera de rango: la capa " + std::string(name) + " tiene " +
                 std::to_string(layer.size()) + " celdas y el índice es " + std::to_string(idx));
}

std::string_view to_string(Epoch epoch) {
    static constexpr std::array<std::string_view, 6> kLabels = {"colapso",     "hambruna", "imperio",
                                                                "edad-de-oro", "auge",     "equilibrio"};
    // Indexes the label table by the enum's underlying value, so the six labels must stay in the
    // same order as the Epoch enumerators.
    return kLabels[static_cast<std::size_t>(epoch)];
}

Grid::Grid(std::uint64_t w, std::uint64_t h)
    : materia(w * h, 0.0f),
      psique(w * h, 0.0f),
      poder(w * h, 0.0f),
      oro(w * h, 0.0f),
      degradacion(w * h, 0.0f),
      width(w),
      height(h) {}

namespace {

// Maps a coordinate to a cell on one axis by taking the floor and clamping it to [0, extent - 1].
// With extent 10, -0.3 gives 0 and 12.7 gives 9. extent must be at least 1, or extent - 1 wraps.
std::uint64_t clamp_axis(float v, std::uint64_t extent) {
    const std::int64_t cell = suite::saturate_cast<std::int64_t>(std::floor(v));
    if (cell <= 0) return 0;
    return std::min(static_cast<std::uint64_t>(cell), extent - 1);
}

}  // namespace

std::pair<std::uint64_t, std::uint64_t> Grid::clamp_cell_slow(float x, float y) const {
    suite::check(width >= 1 && height >= 1, "clamp_cell sobre una grilla sin celdas");
    return {clamp_axis(x, width), clamp_axis(y, height)};
}

std::uint64_t Lemmings::spawn_big5(float px, float py, float e, const Psi& p, float p5) {
    // The returned index is the size before the pushes, which is the slot every column fills next.
    const std::uint64_t index = size();
    x.push_back(px);
    y.push_back(py);
    edad.push_back(0);
    energia.push_back(e);
    psi.push_back(p);
    action.push_back(static_cast<std::uint8_t>(Action::Mover));
    hack_timer.push_back(0);
    psi5.push_back(p5);
    return index;
}

namespace {

template <typename T>
void swap_remove(std::vector<T>& column, std::uint64_t i) {
    // The last element overwrites slot i and the tail is dropped, so the order of elements is not
    // kept.
    column[i] = std::move(column.back());
    column.pop_back();
}

}  // namespace

void Lemmings::remove(std::uint64_t i) {
    const std::uint64_t n = size();
    if (i >= n)
        suite::fatal("Lemmings::remove: índice " + std::to_string(i) + " fuera de rango (" +
                     std::to_string(n) + " agentes)");
    // Every column is treated the same way so that one index still names one agent. The agent that
    // was last now lives at i.
    swap_remove(x, i);
    swap_remove(y, i);
    swap_remove(edad, i);
    swap_remove(energia, i);
    swap_remove(psi, i);
    swap_remove(action, i);
    swap_remove(hack_timer, i);
    // A psi5 column out of step with the others (empty, or short after births into
    // an empty one) is ignored by its readers; keep it from stopping the process.
    if (i < psi5.size()) swap_remove(psi5, i);
}

void Lemmings::ensure_psi5_len() {
    // Pads psi5 with 0.5 for agents that lack an entry, or trims it if it is longer, so that its
    // length equals the agent count.
    psi5.resize(size(), 0.5f);
}

void Lemmings::reserve(std::uint64_t n) {
    x.reserve(n);
    y.reserve(n);
    edad.reserve(n);
    energia.reserve(n);
    psi.reserve(n);
    action.reserve(n);
    hack_timer.reserve(n);
    psi5.reserve(n);
}

std::uint64_t Conceptos::add(Concepto c) {
    items.push_back(std::move(c));
    return items.size() - 1;
}

void Conceptos::remove(std::uint64_t i) {
    if (i >= items.size())
        suite::fatal("Conceptos::remove: índice " + std::to_string(i) + " fuera de rango (" +
                     std::to_string(items.size()) + " conceptos)");
    swap_remove(items, i);
}

}  // namespace florvane
