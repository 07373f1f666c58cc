#pragma once
// The side panel's measures: its tabs, the fixed sizes its rows are built
// from, and where they put the rename field, for the handlers that scroll the
// panel to it.

#include <cstddef>
#include <cstdint>

namespace florvane {

// The panel's width in pixels.
inline constexpr float kPanelWidth = 240.0f;

// The tabs in `panel_tab` order; any other index shows the first.
inline constexpr std::size_t kPanelTabCount = 5;
inline constexpr std::uint8_t kTabMundo = 0;
inline constexpr std::uint8_t kTabConceptos = 1;
inline constexpr std::uint8_t kTabPsi = 2;
inline constexpr std::uint8_t kTabLab = 3;
inline constexpr std::uint8_t kTabVista = 4;

// The panel's fixed measures in pixels: the padding around its scrolled
// column, the gap between its rows, and the height of a divider, of a caption
// of one line, of the tab row and of a button.
inline constexpr float kPanelPadding = 14.0f;
inline constexpr float kPanelGap = 10.0f;
inline constexpr float kDividerHeight = 1.0f;
inline constexpr float kCaptionHeight = 18.0f;
inline constexpr float kTabRowHeight = 26.0f;
inline constexpr float kButtonHeight = 30.0f;

// How far below the top of the scrolled column the tab's content starts: the
// padding and the head's rows (title, tabs, play/pause, reseed, divider).
float panel_content_top();

// How far below the top of the scrolled column the concepts tab puts the
// rename field when the tab lists `count` concepts (one of them selected, so at
// least one): every row above the field is one line or one control high, so
// this is their sum.
float rename_field_top(std::size_t count);

}  // namespace florvane
