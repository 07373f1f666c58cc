#pragma once
// Accessibility data of a view: the role the platform exposes and the texts
// and states that go with it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vossmer::compositor {

// The standard accessibility roles a node can take; `none` is exposed as a
// generic container, like a node without semantics.
enum class Role : std::uint8_t {
    button = 0,
    text_input = 1,
    heading = 2,
    check_box = 3,
    label = 4,
    link = 5,
    menu_item = 6,
    tab = 7,
    image = 8,
    slider = 9,
    group = 10,
    tab_list = 11,
    toolbar = 12,
    menu_bar = 13,
    menu = 14,
    list = 15,
    list_item = 16,
    tree = 17,
    tree_item = 18,
    table = 19,
    row = 20,
    cell = 21,
    column_header = 22,
    progress_indicator = 23,
    alert = 24,
    status = 25,
    tooltip = 26,
    switch_ = 27,
    dialog = 28,
    multi_line_text_input = 29,
    terminal = 30,
    splitter = 31,
    none = 32,
};

using SharedString = std::shared_ptr<const std::string>;

// Texts are absent when null; states are absent when empty.
struct SemanticsSpec {
    SharedString label;
    SharedString description;
    SharedString value;
    Role role = Role::none;
    std::optional<bool> checked;
    // Feeds the toggled state when `checked` is absent.
    std::optional<bool> pressed;
    std::optional<bool> expanded;
    std::optional<bool> disabled;
    std::optional<bool> readonly;
    std::optional<bool> required;
};

}  // namespace vossmer::compositor
