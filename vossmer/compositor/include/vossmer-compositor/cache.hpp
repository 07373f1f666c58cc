#pragma once
// Repaint boundaries: subtrees an application marks with `boundary_id` are
// recorded once into a scene of their own, relative to the boundary node's
// origin, and replayed while the hash of everything that sets their pixels
// stays the same. Entries live one frame unless used again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <vossmer-raster/huella.hpp>
#include <vossmer-raster/paint.hpp>
#include <vossmer-raster/scene.hpp>

#include "vossmer-compositor/computed_layout.hpp"
#include "vossmer-compositor/id_map.hpp"
#include "vossmer-compositor/node.hpp"

namespace vossmer::text {
class Typesetter;
}

namespace vossmer::compositor {

// One recorded boundary: its scene, relative to the boundary's origin, and
// the `boundary_hash` it was recorded for.
struct CacheEntry {
    raster::Scene scene;
    std::uint64_t hash = 0;
};

// The recorded boundaries of one window, by boundary key. A frame starts with
// `begin_frame`, replays or records each boundary it paints, and ends with `gc`.
class RepaintCache {
  public:
    // Boundaries replayed and recorded anew since the cache was made (never reset).
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;

    // An empty cache.
    RepaintCache() = default;

    // Forgets which keys the last frame used.
    void begin_frame() { used_.clear(); }
    // Drops every entry this frame did not use.
    void gc();
    // Drops every entry.
    void clear() {
        entries_.clear();
        used_.clear();
    }

    // The scene stored under `key` when it was recorded for `hash`: counts a
    // hit and marks the key used. Null when there is no such entry.
    const raster::Scene* replay(std::uint64_t key, std::uint64_t hash);
    // A fresh, empty scene stored under `key` for `hash` (replacing any older
    // entry) for the caller to record into: counts a miss and marks the key used.
    raster::Scene& record(std::uint64_t key, std::uint64_t hash);

    const CacheEntry* entry(std::uint64_t key) const { return entries_.find(key); }
    std::size_t size() const { return entries_.size(); }

  private:
    IdMap<CacheEntry> entries_;
    IdMap<bool> used_;
};

namespace cache {

// A node that opens a layer or moves its subtree: no boundary is taken, and no
// subtree examined, strictly inside one (the node itself may be a boundary).
bool is_layer_affecting(const NodeBase& node);

// A node whose pixels cannot be replayed from a recording: it has a painter of
// any kind, an image mask, an enter/exit, hero or ripple animation, or is
// sticky (its shift depends on where its boundary sits).
bool is_uncacheable(const NodeBase& node);

// Whether some node of [start, end) is uncacheable.
bool subtree_uncacheable(BaseNodes nodes, std::size_t start, std::size_t end);

// A boundary to paint through the cache: its root, the root's subtree end and its key.
struct Boundary {
    std::size_t index = 0;
    std::size_t end = 0;
    std::uint64_t key = 0;
    friend constexpr bool operator==(const Boundary&, const Boundary&) = default;
};

// The nodes with `boundary_id` that are not strictly inside a layer-affecting
// node, in pre-order. Nested boundaries are listed too; painting passes over
// those inside one already handled.
std::vector<Boundary> collect_boundaries(BaseNodes nodes);

// Feeds one colour (r, g, b, a as float bit patterns) into a boundary hash.
void hash_color(const raster::Color& color, raster::huella::Hasher& hasher);

// The hash of everything painting reads from the nodes [start, end) except
// the hover and drop colours and the handlers, with rects relative to (ox, oy),
// so a subtree that only moved hashes the same. Equal inputs hash equal in
// every run. An `end` past the nodes stops the process.
std::uint64_t boundary_hash(BaseNodes nodes, const ComputedLayout& layout, std::size_t start, std::size_t end,
                            float ox, float oy);

// Paints the whole tree into `scene`, replaying each repaint boundary the
// cache holds for its current hash and recording the others. Boundaries that
// hold the hovered or drop-target node, and uncacheable ones, are painted
// directly; the nodes between boundaries too. Starts the cache's frame and
// ends it with `gc`, so entries no boundary used this frame are dropped.
void paint_cached(raster::Scene& scene, BaseNodes nodes, const ComputedLayout& layout,
                  text::Typesetter& typesetter, std::optional<std::size_t> hovered,
                  std::optional<std::size_t> drop_target, RepaintCache& cache);

}  // namespace cache
}  // namespace vossmer::compositor
