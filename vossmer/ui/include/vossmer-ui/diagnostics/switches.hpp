#pragma once
// The UI runtime's environment switches. Each switch is a pure rule over the
// variable's raw bytes (namespace `switches`, what the tests exercise) and an
// accessor that reads the variable once per process, on first use, into a cell
// that any thread may read; only `timing_activo` reads afresh at every call.
// Values are compared exactly: never trimmed or lower-cased (but for the
// pieces of XDG_CURRENT_DESKTOP), and a malformed value silently gives the
// default. A value that is not valid UTF-8 counts as one that cannot be read.
//
// The profiler's periods are `perf::interval` and `perf::boundary_hint`
// (perf.hpp), the watchdog's thresholds `vigia::umbral_ms` and
// `vigia::umbral_view_ms` (vigia.hpp).

#include <cstdint>
#include <optional>
#include <string_view>

namespace vossmer::ui {

namespace switches {

// The raw bytes of `name`; empty optional when it is unset.
[[nodiscard]] std::optional<std::string_view> leer(const char* name);

// A profiler period: off (empty) when unset, not UTF-8, empty or exactly "0";
// otherwise the value read as an unsigned decimal number ("+" at most once, in
// front, then digits and nothing else, fitting 64 bits) when that is at least
// 2, else `por_defecto`.
[[nodiscard]] std::optional<std::uint64_t> periodo(std::optional<std::string_view> raw,
                                                   std::uint64_t por_defecto);

// A threshold in milliseconds: the whole value as a decimal floating-point
// number (optional sign; digits with an optional fraction, ".5" and "5."
// included, and an optional exponent; or "inf", "infinity", "nan" in any
// letter case). `por_defecto` when unset, not UTF-8, empty or not of that
// form: no blanks, no hexadecimal, no "nan(...)". Out-of-range magnitudes give
// an infinity or a zero of their sign.
[[nodiscard]] double umbral(std::optional<std::string_view> raw, double por_defecto);

// On unless the value is exactly "off", "no" or "0" (unset or not UTF-8: on).
[[nodiscard]] bool salvo_apagado(std::optional<std::string_view> raw);

// On when set to valid UTF-8 other than exactly "0" (the empty value is on).
[[nodiscard]] bool salvo_cero(std::optional<std::string_view> raw);

// On when set to any valid UTF-8 value, the empty one included.
[[nodiscard]] bool presente(std::optional<std::string_view> raw);

// On when set at all, whatever the bytes.
[[nodiscard]] bool presente_sin_mas(std::optional<std::string_view> raw);

// True when some ":"-separated piece, trimmed of Unicode white space, is
// "pemrith" in any ASCII letter case; unset or not UTF-8: false.
[[nodiscard]] bool escritorio_aplica_la_rueda(std::optional<std::string_view> raw);

}  // namespace switches

// VOSSMER_VSYNC_FRAMES (default on).
bool modo_vsync_activo();
// VOSSMER_FRAME_CALLBACK: whether `notificar_present` gives the windowing
// library its pre-present notification (default on).
bool frame_callback_activo();
// VOSSMER_DEBUG_KEY: the key diagnostic line (default off).
bool sonda_teclas_activa();
// Presence switches of the over-layer pass and the redraw (default off).
bool over_off();         // VOSSMER_OVER_OFF
bool over_fullframe();   // VOSSMER_OVER_FULLFRAME
bool over_nocache();     // VOSSMER_OVER_NOCACHE
bool skip_habilitado();  // VOSSMER_SKIP
bool over_debug();       // VOSSMER_DEBUG_OVER
// KALDE_CLICK_DIAG: the click diagnostics (default off).
bool click_diag_enabled();
// VOSSMER_TIMING, read at every call: whether the start-up milestones are
// written.
bool timing_activo();
// XDG_CURRENT_DESKTOP: the desktop applies the wheel direction itself.
bool la_sesion_ya_aplica_la_rueda();

}  // namespace vossmer::ui
