#pragma once
// Texts of controls one line high: a button's label, a slider's label and
// value, a menu row, a list row. Such a text stays on its one line; when it
// is too long for its box it ends in "…" instead of wrapping under the
// control's edge.

#include <utility>

#include <vossmer-compositor/view.hpp>

namespace vossmer::controls {

// The view with its text (if any) kept on one line, shortened with an
// ellipsis to its box's width.
template <typename Msg>
compositor::View<Msg> one_line(compositor::View<Msg> view) {
    if (view.attrs.text) {
        view.attrs.text->max_lines = 1;
        view.attrs.text->ellipsis = true;
    }
    return view;
}

}  // namespace vossmer::controls
