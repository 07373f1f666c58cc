#pragma once
// The main window's logical inner size when it opens (`Florvane::window_size`).
// Menus and toasts follow the window's current size instead: the overlays are
// built for it and the toast stack keeps to its lower-right corner by layout;
// `menubar_spec` starts from this size until the overlay sets the current one.

namespace florvane {

inline constexpr float kWindowWidth = 1120.0f;
inline constexpr float kWindowHeight = 720.0f;

}  // namespace florvane
