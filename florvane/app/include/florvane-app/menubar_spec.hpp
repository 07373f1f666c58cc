#pragma once
// The menu bar's views wired to the application's messages.

#include <florvane-app/msg.hpp>

#include <app-bus/menu.hpp>
#include <vossmer-context-menu/menubar.hpp>
#include <vossmer-theme/theme.hpp>

#include <cstddef>
#include <optional>

namespace florvane {

inline constexpr float kMenubarHeight = 30.0f;

// The bar over `menus` with `open` open: a title click gives `MenubarOpen` with
// its index (none closes), a chosen row `MenuCommand` with a copy of its
// command; a 30 px bar, and the dropdown kept inside the main window's first
// size until the caller sets the window's current one (the overlay does). The
// result refers to `menus` and `theme`: both must outlive it.
[[nodiscard]] vossmer::context_menu::MenuBarSpec<Msg> menubar_spec(const appbus::AppMenu& menus,
                                                                   std::optional<std::size_t> open,
                                                                   const vossmer::theme::Theme& theme);

}  // namespace florvane
