/*
 * Each frame, scans a node array where every node's subtree is the index range from itself up to
 * its subtree_end, and proposes subtrees that stayed unchanged long enough to be cached as a
 * boundary. describir turns one proposal into a text line. observar keeps one record per candidate
 * start index, holding its end, a content hash and a count of consecutive still frames. It then
 * swaps this frame's records into previous_, so the next call compares against them. The counts
 * only mean consecutive frames if observar runs once per frame over the same node order.
 */
#include "vossmer-compositor/sugerencia.hpp"

#include <algorithm>
#include <utility>

#include <suite-base/utf8.hpp>

#include "decimal.hpp"
#include "vossmer-compositor/cache.hpp"

namespace vossmer::compositor {
namespace {

// Half-open range [start, end); an empty index is never inside it.
bool within(std::optional<std::size_t> index, std::size_t start, std::size_t end) {
    return index && *index >= start && *index < end;
}

// Returns the text of the first node in [start, end) that carries one, or nothing when none does.
std::optional<std::string> first_text(BaseNodes nodes, std::size_t start, std::size_t end) {
    for (std::size_t k = start; k < end; ++k)
        if (nodes[k].text) return nodes[k].text->text;
    return std::nullopt;
}

}  // namespace

std::vector<SugerenciaBoundary> DetectorBoundaries::observar(BaseNodes nodes, const ComputedLayout& layout,
                                                             std::optional<std::size_t> hovered,
                                                             std::optional<std::size_t> drop_target) {
    const std::size_t n = nodes.size();
    // Uncacheable nodes before each index, so a subtree's test is one subtraction.
    uncacheable_before_.assign(n + 1, 0);
    for (std::size_t k = 0; k < n; ++k)
        uncacheable_before_[k + 1] = uncacheable_before_[k] + (cache::is_uncacheable(nodes[k]) ? 1 : 0);

    current_.clear();
    std::vector<SugerenciaBoundary> out;
    std::vector<std::size_t> layers;   // ends of layer-affecting subtrees
    std::vector<std::size_t> covered;  // ends of boundaries and suggested subtrees
    for (std::size_t k = 0; k < n; ++k) {
        const NodeBase& node = nodes[k];
        // Clamped to n so lookups into the n+1 entry prefix array at end stay in range.
        const std::size_t end = std::min(node.subtree_end, n);
        // Subtrees nest, so after popping every recorded end at or before k, the stacks hold only
        // subtrees that enclose k.
        while (!layers.empty() && layers.back() <= k)
            layers.pop_back();
        while (!covered.empty() && covered.back() <= k)
            covered.pop_back();
        const bool layer_affecting = cache::is_layer_affecting(node);
        // Runs on every path out of the loop body, so a layer-affecting node's descendants are
        // always seen with its end on the stack and are skipped.
        const auto next = [&] {
            if (layer_affecting) layers.push_back(end);
        };
        // A node that already is a boundary is not proposed again, and it covers all its
        // descendants.
        if (node.rare().boundary_id) {
            covered.push_back(end);
            next();
            continue;
        }
        // Skips nodes under a boundary, a proposal or a layer-affecting ancestor, small subtrees,
        // subtrees holding the hovered or drop-target index, and subtrees with an uncacheable
        // node. For the last test, equal prefix counts at k and end mean none of [k, end) is
        // uncacheable.
        if (!covered.empty() || !layers.empty() || end - k < min_nodes || within(hovered, k, end) ||
            within(drop_target, k, end) || uncacheable_before_[end] != uncacheable_before_[k]) {
            next();
            continue;
        }
        const Rect rect = layout.get(node.layout_node).value_or(Rect{});
        const std::uint64_t hash = cache::boundary_hash(nodes, layout, k, end, rect.x, rect.y);
        // Example: start 4, seen with the same end and hash in the two previous calls, reaches
        // frames 3. Any change of end or hash resets the count to 1.
        std::uint32_t frames = 1;
        if (const Still* before = previous_.find(k); before && before->end == end && before->hash == hash)
            frames = before->frames + 1;
        // current_ was cleared above, so starts that are not candidates this frame lose their
        // count.
        current_.insert_or_assign(k, Still{end, hash, frames});
        // Once proposed, the subtree is pushed as covered, so none of its descendants is proposed
        // in the same frame.
        if (frames >= min_frames) {
            out.push_back({first_text(nodes, k, end), k, end - k, rect, frames});
            covered.push_back(end);
        }
        next();
    }
    // previous_ now holds this frame. current_ keeps stale entries until the next call clears it.
    std::swap(previous_, current_);
    return out;
}

namespace sugerencia {

std::string describir(const SugerenciaBoundary& s) {
    constexpr std::size_t label_chars = 28;
    // Builds e.g. "  nodo 5 · 12 nodos · (x,y w×h) · 3 cuadros quieto «label»", with the rect
    // numbers written by append_shortest.
    std::string out = "  nodo " + std::to_string(s.index) + " · " + std::to_string(s.nodes) + " nodos · (";
    detail::append_shortest(out, s.rect.x);
    out += ',';
    detail::append_shortest(out, s.rect.y);
    out += ' ';
    detail::append_shortest(out, s.rect.w);
    out += "×";
    detail::append_shortest(out, s.rect.h);
    out += ") · " + std::to_string(s.frames) + " cuadros quieto";
    if (s.label) {
        // Up to the 28th character, never splitting a sequence.
        const std::string& label = *s.label;
        out += " «" + label.substr(0, suite::utf8_prefix_length(label, label_chars)) + "»";
    }
    return out;
}

}  // namespace sugerencia
}  // namespace vossmer::compositor
