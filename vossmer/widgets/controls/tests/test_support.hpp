#pragma once
// The controls' tests: their message type, and a view mounted and laid out in
// a window of a given size, with each node's rect and painter at hand.

#include <cstdint>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include <vossmer-compositor-testing/laid.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-text/typesetter.hpp>

namespace vossmer::controls::testing {

struct Pressed {
    int id = 0;
    friend bool operator==(const Pressed&, const Pressed&) = default;
};
struct Changed {
    int slot = 0;
    float delta = 0.0f;
    friend bool operator==(const Changed&, const Changed&) = default;
};
struct Dismissed {
    std::uint64_t id = 0;
    friend bool operator==(const Dismissed&, const Dismissed&) = default;
};
using Msg = std::variant<Pressed, Changed, Dismissed>;
using View = compositor::View<Msg>;

// A view mounted under a root of the window's size and laid out by style
// alone (every text in these controls sits in a box of fixed size).
using Laid = compositor::testing::Laid<Msg>;

inline std::string label_of(const compositor::NodeBase& node) {
    return node.semantics && node.semantics->label ? *node.semantics->label : std::string("<none>");
}
inline std::string value_of(const compositor::NodeBase& node) {
    return node.semantics && node.semantics->value ? *node.semantics->value : std::string("<none>");
}
inline compositor::Role role_of(const compositor::NodeBase& node) {
    return node.semantics ? node.semantics->role : compositor::Role::none;
}

}  // namespace vossmer::controls::testing
