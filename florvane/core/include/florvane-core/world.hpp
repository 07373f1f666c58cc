#pragma once
// The records of one simulated society: the grid of five layers, the agents as
// parallel columns, the concepts on the map and the per-tick caches. A World is a
// plain value: copied for a plan's recipe and into the rewind history (which
// keeps most snapshots as differences against the next), and moved between
// threads.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace florvane {

// What an agent does in its step; stored as a byte, ids fixed.
enum class Action : std::uint8_t {
    Mover = 0,
    Extraer = 1,
    Sincronizar = 2,
    Intercambiar = 3,
    Replicar = 4,
    Degradar = 5
};
inline constexpr std::uint8_t kActionCount = 6;

// The era label the application shows for a world.
enum class Epoch : std::uint8_t { Colapso, Hambruna, Imperio, EdadDeOro, Auge, Equilibrio };
std::string_view to_string(Epoch epoch);

// Stops the process: cell `idx` is past the end of the layer called `name`.
[[noreturn, gnu::noinline]] void layer_index_out_of_range(const std::vector<float>& layer, std::uint64_t idx,
                                                          const char* name);

// Cell `idx` of a grid layer, checked; small so that it inlines where cells
// are read in bulk (the message is built only on the way out).
inline float layer_at(const std::vector<float>& layer, std::uint64_t idx, const char* name) {
    if (idx >= layer.size()) [[unlikely]]
        layer_index_out_of_range(layer, idx, name);
    return layer[idx];
}

// Width × height cells with five f32 layers, row-major: cell (x, y) is x + y × width.
struct Grid {
    std::vector<float> materia;
    std::vector<float> psique;
    std::vector<float> poder;
    std::vector<float> oro;
    std::vector<float> degradacion;
    std::uint64_t width = 0;
    std::uint64_t height = 0;

    Grid() = default;
    // Five layers of width × height zeros.
    Grid(std::uint64_t width, std::uint64_t height);

    std::uint64_t cell_count() const { return width * height; }
    std::uint64_t index(std::uint64_t cx, std::uint64_t cy) const { return cx + cy * width; }

    // The cell of a position: floor, then clamped into the grid; NaN goes to 0.
    // Stops the process on a grid without cells.
    std::pair<std::uint64_t, std::uint64_t> clamp_cell(float x, float y) const {
        // Positions inside the grid, the common case, floor by truncation.
        if (x >= 0.0f && y >= 0.0f && x < static_cast<float>(width) && y < static_cast<float>(height))
            return {std::min(static_cast<std::uint64_t>(x), width - 1),
                    std::min(static_cast<std::uint64_t>(y), height - 1)};
        return clamp_cell_slow(x, y);
    }

    bool operator==(const Grid&) const = default;

  private:
    std::pair<std::uint64_t, std::uint64_t> clamp_cell_slow(float x, float y) const;
};

// The four traits, in this order.
enum Trait : std::size_t { kOrden = 0, kMiedo = 1, kCuriosidad = 2, kCorruptibilidad = 3 };
using Psi = std::array<float, 4>;

// The agents as eight parallel columns of equal length; agent i is entry i of each.
// Removal swaps the last agent in, so indices are not stable across ticks.
struct Lemmings {
    std::vector<float> x;
    std::vector<float> y;
    std::vector<std::uint32_t> edad;
    std::vector<float> energia;
    std::vector<Psi> psi;
    std::vector<std::uint8_t> action;
    std::vector<std::uint32_t> hack_timer;
    std::vector<float> psi5;

    std::uint64_t size() const { return x.size(); }
    bool empty() const { return x.empty(); }

    // Appends an agent aged 0 doing Mover, free of hacks; returns its index.
    std::uint64_t spawn_big5(float x, float y, float energia, const Psi& psi, float psi5);
    std::uint64_t spawn(float x, float y, float energia, const Psi& psi) {
        return spawn_big5(x, y, energia, psi, 0.5f);
    }
    // Swap-remove of agent i from every column; psi5 only when it reaches i.
    // Stops the process on an index out of range.
    void remove(std::uint64_t i);
    // Makes psi5 exactly as long as the population (0.5 for missing entries).
    void ensure_psi5_len();
    void reserve(std::uint64_t n);

    bool operator==(const Lemmings&) const = default;
};

// Per-tick additions to four layers at a concept's centre.
struct LayerMods {
    float materia = 0;
    float psique = 0;
    float poder = 0;
    float oro = 0;
    bool operator==(const LayerMods&) const = default;
};

namespace trigger {
struct Always {
    bool operator==(const Always&) const = default;
};
// Matches an agent whose energy is strictly below the value.
struct EnergiaBajo {
    float value = 0;
    bool operator==(const EnergiaBajo&) const = default;
};
// Matches an agent whose age is strictly above the value.
struct EdadSobre {
    std::uint32_t value = 0;
    bool operator==(const EdadSobre&) const = default;
};
}  // namespace trigger
using Trigger = std::variant<trigger::Always, trigger::EnergiaBajo, trigger::EdadSobre>;

// An action forced on agents inside a concept's radius.
struct BehaviorHack {
    Trigger trigger;
    std::uint8_t forced_action = 0;
    std::uint32_t duration = 0;
    bool operator==(const BehaviorHack&) const = default;
};

// A pull of the traits of agents inside a concept's radius toward a target.
struct Persuasion {
    Psi target_psi{};
    float rate = 0;
    bool operator==(const Persuasion&) const = default;
};

struct Concepto {
    std::string id;
    std::uint32_t sprite_id = 0;
    float pos_x = 0;
    float pos_y = 0;
    float radius = 0;
    LayerMods mods;
    std::optional<BehaviorHack> hack;
    std::optional<Persuasion> persuasion;
    bool operator==(const Concepto&) const = default;
};

// The concepts on the map; list order is the order of effects and hack precedence.
struct Conceptos {
    std::vector<Concepto> items;

    std::uint64_t add(Concepto c);
    void clear() { items.clear(); }
    // Swap-remove; stops the process on an index out of range.
    void remove(std::uint64_t i);

    bool operator==(const Conceptos&) const = default;
};

// Caches the tick rebuilds before its agent loop; a snapshot, extended only by births.
struct TickCtx {
    std::optional<std::uint64_t> poorest;
    std::optional<std::uint64_t> second_poorest;
    std::vector<std::uint32_t> density;
    std::uint64_t density_cols = 0;
    std::vector<std::vector<std::uint32_t>> buckets;
    std::uint64_t bucket_cols = 0;
    std::uint64_t bucket_rows = 0;
    std::uint32_t density_block_size = 0;
    std::uint32_t bucket_size = 0;

    bool operator==(const TickCtx&) const = default;
};

struct World {
    TickCtx ctx;
    Grid grid;
    Lemmings lemmings;
    Conceptos conceptos;
    std::uint64_t tick = 0;

    World() = default;
    // A grid of zeros, no agents, no concepts, an empty context, tick 0.
    World(std::uint64_t width, std::uint64_t height) : grid(width, height) {}

    bool operator==(const World&) const = default;
};

}  // namespace florvane
