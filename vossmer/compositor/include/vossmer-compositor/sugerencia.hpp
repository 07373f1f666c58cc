#pragma once
// Boundary hints: a diagnostic that watches large subtrees that are not repaint
// boundaries and reports those whose pixels stay the same for many frames in a
// row, as candidates for `repaint_boundary`.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vossmer-compositor/computed_layout.hpp"
#include "vossmer-compositor/id_map.hpp"
#include "vossmer-compositor/node.hpp"
#include "vossmer-compositor/rect.hpp"

namespace vossmer::compositor {

// A subtree that stayed still long enough to be worth a repaint boundary.
struct SugerenciaBoundary {
    // The text of the subtree's first node that has one.
    std::optional<std::string> label;
    std::size_t index = 0;     // root node
    std::size_t nodes = 0;     // subtree size
    Rect rect;                 // the root's layout rect; zeros when it has none
    std::uint32_t frames = 0;  // consecutive frames with the same hash
    friend bool operator==(const SugerenciaBoundary&, const SugerenciaBoundary&) = default;
};

// Counts, per subtree, the consecutive frames its boundary hash stayed the
// same. History is one frame deep: a subtree not examined in a frame starts
// again at 1.
class DetectorBoundaries {
  public:
    static constexpr std::size_t default_min_nodes = 16;
    static constexpr std::uint32_t default_min_frames = 30;

    // Smallest subtree examined, and still frames needed for a suggestion.
    std::size_t min_nodes = default_min_nodes;
    std::uint32_t min_frames = default_min_frames;

    DetectorBoundaries() = default;
    static DetectorBoundaries con(std::size_t min_nodes, std::uint32_t min_frames) {
        DetectorBoundaries d;
        d.min_nodes = min_nodes;
        d.min_frames = min_frames;
        return d;
    }
    // Forgets every count.
    void clear() {
        previous_.clear();
        current_.clear();
    }

    // Examines one frame, outermost subtrees first: subtrees of at least
    // `min_nodes` nodes, not boundaries nor inside one, not strictly inside a
    // layer-affecting node, without the hovered or drop-target node and
    // cacheable. Returns those still for `min_frames` frames or more; their inner
    // subtrees are then not examined this frame.
    std::vector<SugerenciaBoundary> observar(BaseNodes nodes, const ComputedLayout& layout,
                                             std::optional<std::size_t> hovered,
                                             std::optional<std::size_t> drop_target);

  private:
    // By root index: the subtree end, its hash and its still frames.
    struct Still {
        std::size_t end = 0;
        std::uint64_t hash = 0;
        std::uint32_t frames = 0;
    };
    IdMap<Still> previous_;
    IdMap<Still> current_;
    std::vector<std::size_t> uncacheable_before_;
};

namespace sugerencia {

// "  nodo 12 · 20 nodos · (0,40 300×200) · 30 cuadros quieto «Título»": the
// label's first 28 characters, none without a label; floats in their shortest
// decimal form, integral ones without a point.
std::string describir(const SugerenciaBoundary& s);

}  // namespace sugerencia
}  // namespace vossmer::compositor
