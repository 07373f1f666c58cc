#pragma once
// The field's view mounted under a window-sized root and laid out with the
// text measured, as a frame lays it out; its nodes, rects and painters at hand.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vossmer-compositor-testing/laid.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-text-input/events.hpp>
#include <vossmer-text/typesetter.hpp>

namespace vossmer::text_input::testing {

// The message of the tests' application: the event whole.
struct FieldMsg {
    TextInputEvent event;
    bool operator==(const FieldMsg&) const = default;
};
using View = compositor::View<FieldMsg>;

inline FieldMsg wrap(TextInputEvent event) {
    return FieldMsg{std::move(event)};
}

// The field laid out with its text measured. Node 0 is the window, 1 the
// outer box, 2 the inner layer, 3 the text.
class Laid : public compositor::testing::Laid<FieldMsg> {
  public:
    static constexpr std::size_t outer = 1, inner = 2, text = 3;

    Laid(View view, float width, float height)
        : compositor::testing::Laid<FieldMsg>(std::move(view), width, height,
                                              compositor::testing::Texts::measured) {}
};

}  // namespace vossmer::text_input::testing
