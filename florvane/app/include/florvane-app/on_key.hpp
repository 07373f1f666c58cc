#pragma once
// The keyboard shortcuts: what a key the runtime did not consume means for the
// open menu bar, the open edit menu, the rename field and the map.

#include <florvane-app/model.hpp>
#include <florvane-app/msg.hpp>

#include <vossmer-input/key_event.hpp>

#include <optional>

namespace florvane {

// At most one message for the key, by the first rule that applies: a release
// goes to the rename field while renaming and nowhere else; an open menu of
// the bar takes Enter, Escape and the arrows (left and right wrap over the
// menus) and swallows every other key; the open edit menu takes Enter,
// Escape, up and down and swallows the rest; while renaming Enter and Escape
// end the rename and every other key goes to the field; the space bar without
// Ctrl, Alt or Meta toggles play; "r" or "R" of one byte, whatever the
// modifiers, resets the camera. Auto-repeats count as presses.
[[nodiscard]] std::optional<Msg> on_key(const Model& model, const vossmer::input::KeyEvent& key);

}  // namespace florvane
