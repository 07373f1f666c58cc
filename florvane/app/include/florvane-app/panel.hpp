#pragma once
// The side panel beside the map: a fixed head (title, tab row, play/pause,
// reseed) and one of five tabs, in one column that the wheel scrolls. Built
// afresh from the model at every view build; every control only returns a
// message. The tab builders append their rows to the content's children, in
// order, with the two palettes the panel makes once per build.

#include <florvane-app/model.hpp>
#include <florvane-app/msg.hpp>
#include <florvane-app/panel_measures.hpp>
#include <florvane-sim/psi_metrics.hpp>
#include <florvane-sim/world_stats.hpp>
#include <vossmer-compositor/view.hpp>
#include <vossmer-controls/button_look.hpp>
#include <vossmer-controls/slider_values.hpp>
#include <vossmer-raster/geometry.hpp>
#include <vossmer-theme/theme.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace florvane {

using PanelView = vossmer::compositor::View<Msg>;
using PanelRows = std::vector<PanelView>;

// The tab's label ("Mundo", "Conceptos", "ψ", "Lab", "Vista"); "Mundo" for an
// index past the last.
std::string_view panel_tab_label(std::uint8_t tab);

// The captions' size 11, also the compact size of the controls' texts.
inline constexpr float kCompactTextSize = 11.0f;

// The palettes every control of the panel shares. Buttons: background
// `pressed`, hover `active`, text `text`, radius 5. Sliders: track `pressed`,
// fill `accent_alt`, hover `active`, label `text_secondary`, value `text`,
// radius 5, row 26, label 56, value 44, track 90 × 12, no gradient. The
// compact ones are the same with their texts at the captions' size 11, for
// the fixed labels too long for one line at the controls' own size.
struct PanelPalettes {
    vossmer::controls::ButtonPalette button;
    vossmer::controls::SliderPalette slider;
    vossmer::controls::ButtonPalette compact_button;
    vossmer::controls::SliderPalette compact_slider;

    static PanelPalettes from_theme(const vossmer::theme::Theme& theme);
};

// The whole panel: 240 wide, full height, clipping its content, sending
// `ScrollPanel` (dy) for every wheel movement offered to it.
PanelView side_panel(const Model& model, const WorldStats& stats, const PsiMetrics& psi,
                     const vossmer::theme::Theme& theme);

// Building blocks.

// A leaf 100 % wide and 18 high showing the text start-aligned; a text too
// long for one line (a note in a long locale) wraps and the leaf grows with
// its lines instead of running into the row below.
PanelView label_view(std::string text, float size, vossmer::theme::Rgba colour);

// A 1 px line 100 % wide in the theme's `border`, between sections.
PanelView divider(const vossmer::theme::Theme& theme);

// A row 100 % × 28, gap 6: a 34 × 26 button "−" sending `decrement`, the label
// taking the rest (size 11, `text`, centred), a 34 × 26 button "+" sending
// `increment`.
PanelView stepper_row(std::string_view label, Msg decrement, Msg increment,
                      const vossmer::controls::ButtonPalette& palette, const vossmer::theme::Theme& theme);

// The outline of the rectangle between (x, y) and (x + w, y + h), corners
// ordered (a negative size is accepted), with quarter-circle corners of radius
// |r| limited to half the shorter side.
vossmer::raster::BezPath rounded_rect_path(double x, double y, double w, double h, double r);

// The slider "objetivo N" of the stability loop's target, over [0, 4000],
// sending `BumpStabilityTarget`; its label at the compact size.
PanelView target_slider(const Model& model, const PanelPalettes& palettes);

// A row 100 % × 20: the label taking the rest of the width (size 12,
// `text_secondary`, left) and the value 90 wide (size 12, `text`, right).
PanelView stat_row(std::string_view label, std::string_view value, const vossmer::theme::Theme& theme);

// SipHash-1-3 (one compression round per 8-byte block, three finalisation
// rounds) of the bytes under the keys (k0, k1).
std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> bytes);

// A stable key of a text for enter animations: SipHash-1-3 with zero keys over
// its UTF-8 bytes followed by one byte 0xFF. The same in every run.
std::uint64_t key_of(std::string_view text);

// The panel's numbers. `fixed` rounds the float's exact value to the given
// decimals, ties to even; `fixed_signed` puts "+" before a value without a
// minus sign. NaN shows "NaN", infinities "inf" and "-inf" (signed: "+inf").
std::string fixed(float value, int decimals);
std::string fixed_signed(float value, int decimals);

// The tabs. Each appends its rows, in order, to `rows`.

void append_mundo_tab(PanelRows& rows, const Model& model, const WorldStats& stats,
                      const vossmer::theme::Theme& theme, const PanelPalettes& palettes);
void append_conceptos_tab(PanelRows& rows, const Model& model, const vossmer::theme::Theme& theme,
                          const PanelPalettes& palettes);
void append_psi_tab(PanelRows& rows, const Model& model, const WorldStats& stats, const PsiMetrics& psi,
                    const vossmer::theme::Theme& theme, const PanelPalettes& palettes);
void append_lab_tab(PanelRows& rows, const Model& model, const WorldStats& stats,
                    const vossmer::theme::Theme& theme, const PanelPalettes& palettes);
// The laboratory tab's phase-diagram section (its settings, the sweep, the
// diagram and its legend), ended by a divider.
void append_phase_section(PanelRows& rows, const Model& model, const vossmer::theme::Theme& theme,
                          const PanelPalettes& palettes);
void append_vista_tab(PanelRows& rows, const Model& model, const vossmer::theme::Theme& theme,
                      const PanelPalettes& palettes);

// The era label the world tab shows ("colapso" … "equilibrio").
std::string_view era_label(const WorldStats& stats);

// The animation keys of the listed concepts, in list order: `key_of(id)` for
// the first concept with an id, and for its k-th repeat `key_of` of the id, a
// 0x00 byte and k in decimal, so every row keys apart.
std::vector<std::uint64_t> concept_keys(const Conceptos& conceptos);

}  // namespace florvane
