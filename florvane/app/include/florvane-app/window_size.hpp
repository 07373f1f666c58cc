#pragma once
// The main window's logical inner size: the size it opens at, and the one the
// menu bar, the edit menu and the toasts are laid out against.

namespace florvane {

inline constexpr float kWindowWidth = 1120.0f;
inline constexpr float kWindowHeight = 720.0f;

}  // namespace florvane
