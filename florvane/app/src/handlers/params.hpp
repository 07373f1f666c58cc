#pragma once
// The side panel's parameters and switches, the map's rendering options, the
// two cameras, the side panel's tab and scroll, and a changed suite
// configuration. Out-of-range changes are clamped; a change that is not a
// number leaves its field as it was.

#include <florvane-app/model.hpp>
#include <florvane-app/msg.hpp>
#include <florvane-app/update.hpp>

#include <array>

namespace florvane {

// The scroll limit in pixels of each side-panel tab, in tab order ("Mundo",
// "Conceptos", "ψ", "Lab", "Vista"), and the pixels of one wheel unit.
inline constexpr std::array<float, 5> kPanelScrollLimits{1700.0f, 1000.0f, 900.0f, 2280.0f, 500.0f};
inline constexpr float kPanelScrollStep = 28.0f;
// The concepts tab's limit leaves room for its editor below the eight concepts
// of the built-in scenarios; a longer list moves the editor down, and the
// limit with it, so that the editor can always be scrolled to.
inline constexpr std::size_t kConceptsInScrollLimit = 8;
inline constexpr float kMinZoom = 0.4f, kMaxZoom = 16.0f, kZoomStep = 1.1f;
// The pan's bound either way, in pixels: far beyond any map at any zoom, and
// small enough that the sum of two finite changes stays finite.
inline constexpr float kMaxPan = 1.0e6f;
inline constexpr float kOrbitPerPixel = 0.008f;  // radians
inline constexpr float kMaxPitch = 1.45f;        // radians, either way
inline constexpr float kMinCamDistance = 96.0f, kMaxCamDistance = 720.0f;
inline constexpr std::uint32_t kAndinaTerraces = 3;
inline constexpr std::uint32_t kPsiPolicyPeriod = 20;  // ticks, when none was set

// Parameters.

// The slot's field plus the change into [0, maximum]; the two whole-number
// slots through a 32-bit float, truncated (a change below one unit may move
// nothing). In force from the next tick.
Model on_msg(Model model, const msg::BumpParam& bump, const AppHandle& handle);
// The relief weight into [-2, 2]; the five weights copied into the physics'
// relief when synced.
Model on_msg(Model model, const msg::BumpZWeight& bump, const AppHandle& handle);
// Turning sync on copies the weights at once; turning it off keeps the relief.
Model on_msg(Model model, const msg::ToggleSyncRelieve& toggle, const AppHandle& handle);
// Turning the fifth trait on gives every agent that lacks one 0.5.
Model on_msg(Model model, const msg::ToggleBigFive& toggle, const AppHandle& handle);
// Fixed and the argmax of traits in turn; a fixed policy without a period
// gets 20 ticks first.
Model on_msg(Model model, const msg::TogglePsiPolicy& toggle, const AppHandle& handle);

// The map's rendering options.

// Terraces 3 when off, else off.
Model on_msg(Model model, const msg::ToggleAndina& toggle, const AppHandle& handle);
// Compuesto, the five heatmaps in layer order, Tribus (tribes clustered on
// entering it, so its first plan is labelled), and Compuesto again.
Model on_msg(Model model, const msg::CycleRenderMode& cycle, const AppHandle& handle);
Model on_msg(Model model, const msg::ToggleTrails& toggle, const AppHandle& handle);
Model on_msg(Model model, const msg::ToggleTexture& toggle, const AppHandle& handle);

// The scroll limit of the model's tab (the first tab's for an index past the
// last), in pixels.
float panel_scroll_limit(const Model& model);

// Brings `panel_scroll` back within the limit of the model's tab, which a
// shorter concept list lowers (cleared, deleted, sown or loaded concepts, a
// reseed, the restart after an extinction): `update` runs it after every
// message, so the panel never stays scrolled past its content.
void keep_panel_scroll_in_limit(Model& model);

// The side panel: a tab opens at its top; the scroll stays in [0, its limit].
Model on_msg(Model model, const msg::SelectPanelTab& select, const AppHandle& handle);
Model on_msg(Model model, const msg::ScrollPanel& scroll, const AppHandle& handle);

// The 2D camera. Panning stays within ±1e6 pixels either way (a change that is
// not finite is ignored) and does not recook the plan; the zoom is the
// projector's scale, × 1.1 per step into [0.4, 16]. Both set `interacted`; the
// reset does not.
Model on_msg(Model model, const msg::PanCamera& pan, const AppHandle& handle);
Model on_msg(Model model, const msg::ZoomCamera& zoom, const AppHandle& handle);
Model on_msg(Model model, const msg::ResetCamera& reset, const AppHandle& handle);

// The 3D view. Turning it on writes the live world into it at once. The orbit
// turns 0.008 rad a pixel, the yaw unwrapped (a change that is not finite is
// ignored), the pitch in [-1.45, 1.45]; the zoom's factor is 1 + change / 10
// in [0.5, 1.5], the distance in [96, 720].
Model on_msg(Model model, const msg::ToggleMode3d& toggle, const AppHandle& handle);
Model on_msg(Model model, const msg::Orbit3d& orbit, const AppHandle& handle);
Model on_msg(Model model, const msg::Zoom3d& zoom, const AppHandle& handle);

// The theme of the new configuration (the current one for an unknown name)
// and its locale when it differs from the one in force (an unknown locale
// keeps it, silently).
Model on_msg(Model model, const msg::ConfigChanged& changed, const AppHandle& handle);

}  // namespace florvane
