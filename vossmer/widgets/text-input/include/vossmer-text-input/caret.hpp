#pragma once
// The rich input's caret: it blinks only after a pause in typing and glides to
// a new position instead of jumping. Beside it, a diagnostic that logs a
// measured width changing under a caret that should stand still.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace vossmer::text_input {

// How the rich input draws its caret.
struct CaretEstilo {
    // After activity the caret stays visible this long before it blinks (ms).
    std::uint64_t retardo = 500;
    // Each visible and each hidden phase of the blink (ms); 0 counts as 1.
    std::uint64_t periodo = 530;
    // The caret's width in px, read by the rich input's view.
    float grosor = 1.5f;
    // Glide time constant of long moves (ms).
    float tau_largo = 90.0f;
    // A move this long (px) or longer counts as long; below 1 counts as 1.
    float distancia_ref = 120.0f;
    // Glide time constant of very short moves (ms).
    float tau_corto = 30.0f;
    bool parpadea = true;
    bool persigue = true;

    // Whether the caret is drawn at `now_ms` after activity at `ultima_ms`; a
    // clock before the activity counts as no time elapsed.
    bool visible_en(std::uint64_t now_ms, std::uint64_t ultima_ms) const;

    bool operator==(const CaretEstilo&) const = default;
};

// The caret's next drawn position and whether it is still moving.
struct PasoCaret {
    double x = 0.0;
    double y = 0.0;
    bool moving = false;
    bool operator==(const PasoCaret&) const = default;
};

// One glide step from (cx, cy) towards (tx, ty) after `elapsed_ms`: a jump
// when not running and less than half a pixel away, when `jump` is set, when
// the line changed (|dy| > 0.5) or gliding is off; else at most half the
// remaining distance, with a time constant that grows with the move's length.
// Within half a pixel on both axes it lands on the target and stops.
PasoCaret perseguir(double tx, double ty, double cx, double cy, bool running, double elapsed_ms,
                    const CaretEstilo& estilo, bool jump);

// Width warnings of the process so far; the first 200 are written.
inline std::atomic<std::uint64_t> VECES{0};

// Where the width diagnostic appends its lines. The default is
// $XDG_CACHE_HOME/vossmer/input-jitter.log, else ~/.cache/vossmer/input-jitter.log;
// none (nothing written) without a home folder.
std::optional<std::filesystem::path> ruta_log_jitter();
// Replaces the path for the rest of the process; none writes nothing.
void fijar_ruta_log_jitter(std::optional<std::filesystem::path> ruta);

// Appends "#n ancho <before> -> <after>" (one decimal each) when a width that
// had been measured (above 1) changed by 1 px or more, for the first 200
// warnings of the process. The file is opened without following a symbolic
// link and created with mode 0600 (its folder 0700 when it is the default);
// every failure is ignored.
void avisar_ancho_inestable(float antes, float despues);

}  // namespace vossmer::text_input
