#pragma once
// The tests' usual box: a view placed at (x, y) of its parent, w × h.

#include <vossmer-compositor/view.hpp>
#include <vossmer-layout/style.hpp>

namespace vossmer::ui::test_views {

template <typename Msg>
compositor::View<Msg> placed(float x, float y, float w, float h) {
    compositor::View<Msg> view;
    view.attrs.style.position = layout::Position::absolute;
    view.attrs.style.inset = {layout::Dimension::length(y), layout::Dimension::automatic(),
                              layout::Dimension::automatic(), layout::Dimension::length(x)};
    view.attrs.style.size = {layout::Dimension::length(w), layout::Dimension::length(h)};
    return view;
}

}  // namespace vossmer::ui::test_views
