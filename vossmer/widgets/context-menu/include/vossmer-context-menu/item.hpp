#pragma once
// One row of a floating menu, and the keyboard stepping over a list of rows
// that the edit menu and the menu bar share.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vossmer::context_menu {

// One row of a context menu, a menu-bar dropdown or the edit menu.
struct ContextMenuItem {
    std::string label;
    // Non-empty makes the row a submenu parent.
    std::vector<ContextMenuItem> children;
    // Shown at the right of the row.
    std::optional<std::string> shortcut;
    // A glyph: drawn as a line icon when the icon set knows it, else as text.
    std::optional<std::string> icon;
    // Disabled rows are dimmed and take no clicks and no hover.
    bool enabled = true;
    // The row is a separator line; the other fields are ignored.
    bool separator = false;
    // A destructive action: the label is drawn in the danger colour.
    bool danger = false;
    // A checkable row: true shows "✓" in the icon slot, false nothing there;
    // absent shows `icon`.
    std::optional<bool> checkmark;

    // A separator row: empty label, disabled.
    static ContextMenuItem separator_row();

    bool operator==(const ContextMenuItem&) const = default;
};

// The row the highlight moves to from `current` (-1 for none) by `direction`,
// wrapping at both ends and skipping separators and disabled rows; from none a
// negative step lands on the last choosable row and any other on the first.
// -1 when no row can be chosen. Out-of-range starts wrap like any position.
std::int64_t step_highlight(std::span<const ContextMenuItem> rows, std::int64_t current,
                            std::int32_t direction);

}  // namespace vossmer::context_menu
