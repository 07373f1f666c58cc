/*
 * Holds the separator constructor and keyboard stepping through a list of menu rows, skipping any
 * row that is a separator or disabled.
 */
#include "vossmer-context-menu/item.hpp"

namespace vossmer::context_menu {

// Disabled as well as marked, so a check on either field skips it.
ContextMenuItem ContextMenuItem::separator_row() {
    ContextMenuItem row;
    row.enabled = false;
    row.separator = true;
    return row;
}

std::int64_t step_highlight(std::span<const ContextMenuItem> rows, std::int64_t current,
                            std::int32_t direction) {
    const auto n = static_cast<std::int64_t>(rows.size());
    if (n == 0) return -1;
    std::int64_t position = current;
    // With nothing highlighted (-1), the start sits just outside the end in the direction of
    // travel. The first step then lands on row 0 going down, or on the last row going up.
    if (position == -1) position = direction < 0 ? n : -1;
    // At most n steps, so each row is tried once. Example: with nine edit rows where only 5 and 8
    // are enabled, stepping +1 from 8 wraps to 0 and walks on to 5. With nothing selectable, the
    // result is -1.
    for (std::int64_t tries = 0; tries < n; ++tries) {
        std::int64_t next = 0;
        // On int64 overflow the next position is pushed just past an end, so the wrap below sends
        // it to the first or last row.
        if (__builtin_add_overflow(position, static_cast<std::int64_t>(direction), &next))
            next = direction > 0 ? n : -1;
        if (next >= n) next = 0;
        if (next < 0) next = n - 1;
        position = next;
        const ContextMenuItem& row = rows[static_cast<std::size_t>(position)];
        if (!row.separator && row.enabled) return position;
    }
    return -1;
}

}  // namespace vossmer::context_menu
