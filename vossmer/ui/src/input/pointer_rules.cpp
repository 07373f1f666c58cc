/*
 * Pointer rules for the window loop: slop distance, double-tap qualification, fling velocity from
 * recent drag samples, click rect fallback, mapping cursor shapes, and the text of click
 * diagnostics. The functions hold no state; callers pass in the last tap, the sample deque and the
 * layout data.
 */
#include "vossmer-ui/input/pointer_rules.hpp"

#include <vossmer-compositor/capas.hpp>

#include <fmt/core.h>

#include <cmath>

namespace vossmer::ui {

bool beyond(const PointerPosition& from, double x, double y, double slop) {
    // Euclidean distance, strict: a move of exactly slop does not count as beyond.
    return std::hypot(x - from.x, y - from.y) > slop;
}

bool double_tap_qualifies(const std::optional<LastTap>& last, Instant now, double x, double y) {
    if (!last) return false;
    // If the clock reads at or before the last tap, elapsed is zero, so a backwards step still
    // counts as a quick second tap.
    const auto elapsed = now > last->at ? now - last->at : Instant::duration::zero();
    return elapsed <= kDoubleTapWindow && !beyond(last->position, x, y, kDoubleTapDistance);
}

DragVelocity compute_drag_velocity(const std::deque<DragSample>& samples, Instant now) {
    // The cutoff is `now` itself when 100 ms before it cannot be represented.
    constexpr auto window = std::chrono::duration_cast<Instant::duration>(kVelocityWindow);
    // Checks that now - window would not underflow the clock's minimum before subtracting.
    const bool representable = now.time_since_epoch() >= Instant::duration::min() + window;
    const Instant cutoff = representable ? now - window : now;
    double sum_x = 0.0;
    double sum_y = 0.0;
    std::optional<Instant> oldest;
    for (const DragSample& sample : samples) {
        // Samples older than the cutoff are ignored, and the deque's order does not matter because
        // the oldest kept sample is found by comparison.
        if (sample.at < cutoff) continue;
        sum_x += sample.dx;
        sum_y += sample.dy;
        if (!oldest || sample.at < *oldest) oldest = sample.at;
    }
    if (!oldest) return {};
    // Example: dx 10 at now-80 ms and dx 20 at now-40 ms give a span of 0.08 s and vx = 30 / 0.08
    // = 375 per second, as long as 0.08 passes kVelocityMinSpan.
    const float span = std::chrono::duration<float>(now - *oldest).count();
    // Written as a negated comparison so a NaN span also gives zero velocity, the same as an empty
    // or too-short window.
    if (!(span >= kVelocityMinSpan)) return {};
    return {static_cast<float>(sum_x) / span, static_cast<float>(sum_y) / span};
}

compositor::Rect click_rect_arguments(std::optional<compositor::Rect> rect, float x, float y) {
    // A missing rect, or one at most half a unit wide, becomes a zero-size rect at the click
    // point.
    if (rect && rect->w > 0.5f) return *rect;
    return {x, y, 0.0f, 0.0f};
}

CursorIcon cursor_icon_of(compositor::Cursor cursor) {
    // Relies on the two enums sharing numeric values below unset; unset and anything above it fall
    // back to the default cursor.
    if (cursor >= compositor::Cursor::unset) return CursorIcon::Default;
    return static_cast<CursorIcon>(static_cast<std::uint8_t>(cursor));
}

namespace {
// Whether node `index` lies in the subtree of an over-layer root.
bool in_over_layer(compositor::BaseNodes nodes, std::size_t index) {
    // Only roots at or before index can contain it; each root covers k up to subtree_end,
    // exclusive.
    for (std::size_t k = 0; k <= index && k < nodes.size(); ++k)
        if (nodes[k].over_layer && index < nodes[k].subtree_end) return true;
    return false;
}
}  // namespace

std::vector<std::string> click_diag_lines(double x, double y, bool cache_existed,
                                          std::optional<compositor::BaseNodes> nodes,
                                          const compositor::ComputedLayout* layout,
                                          std::optional<ClickDiagHit> hit) {
    std::vector<std::string> lines;
    lines.push_back(fmt::format("[click-diag] handle_left_press cursor=({:.0f},{:.0f}) cache={}", x, y,
                                cache_existed ? "vigente" : "frío→reconstruido"));
    // Without nodes and layout, only the first line (cursor plus cache state) is returned.
    if (!nodes || layout == nullptr) return lines;
    if (!hit) {
        lines.push_back(fmt::format("[click-diag] cursor=({:.0f},{:.0f}) sin hit", x, y));
    } else {
        lines.push_back(
            fmt::format("[click-diag] cursor=({:.0f},{:.0f}) GANA idx={} rect={} on_click={} "
                        "on_click_screen={} over_layer={}",
                        x, y, hit->index, compositor::capas::debug_rect(hit->rect), hit->on_click,
                        hit->on_click_screen, in_over_layer(*nodes, hit->index)));
    }
    for (std::size_t k = 0; k < nodes->size(); ++k) {
        const compositor::NodeBase& node = (*nodes)[k];
        if (!node.over_layer) continue;
        const auto rect = layout->get(node.layout_node);
        if (!rect) continue;
        // The containment test is half-open, so a cursor on a rect's right or bottom edge is
        // outside.
        if (!(rect->x <= x && x < rect->x + rect->w && rect->y <= y && y < rect->y + rect->h)) continue;
        lines.push_back(
            fmt::format("[click-diag]   over idx={} subtree_end={} rect=({:.0f},{:.0f},{:.0f},{:.0f}) → "
                        "contiene el cursor",
                        k, node.subtree_end, rect->x, rect->y, rect->w, rect->h));
    }
    return lines;
}

}  // namespace vossmer::ui
