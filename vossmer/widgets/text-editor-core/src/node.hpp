#pragma once
// The rope's two node kinds. A leaf holds up to kLeafCapacity bytes of whole
// characters (a CR LF pair may straddle two leaves); a branch holds up to
// kMaxChildren children with their summaries. Every leaf sits at the same
// depth, and only the root may be empty.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vossmer-text-editor-core/nucleo.hpp"

namespace vossmer::editor::detail {

// A leaf with its header fills one kilobyte.
inline constexpr std::size_t kLeafCapacity = 1012;
// Leaves cut from a long text are filled up to this: room for a line's worth
// of typing before a leaf splits, and for the cut to fall back to a
// character start.
inline constexpr std::size_t kLeafFill = kLeafCapacity - 64;
// A leaf below this merges with a neighbour after a removal.
inline constexpr std::size_t kLeafMinimum = kLeafCapacity / 4;
inline constexpr std::size_t kMaxChildren = 16;
inline constexpr std::size_t kMinChildren = kMaxChildren / 4;

struct Leaf : Node {
    std::uint16_t len = 0;
    char data[kLeafCapacity];

    Leaf() { leaf = true; }
    std::string_view text() const { return {data, len}; }
};

struct Branch : Node {
    std::uint8_t count = 0;
    Summary infos[kMaxChildren];
    Node* kids[kMaxChildren];  // each holds one reference
};

inline const Leaf* as_leaf(const Node* n) {
    return static_cast<const Leaf*>(n);
}
inline Leaf* as_leaf(Node* n) {
    return static_cast<Leaf*>(n);
}
inline const Branch* as_branch(const Node* n) {
    return static_cast<const Branch*>(n);
}
inline Branch* as_branch(Node* n) {
    return static_cast<Branch*>(n);
}

}  // namespace vossmer::editor::detail
