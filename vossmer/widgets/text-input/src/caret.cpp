/*
 * Times the caret's blink and its slide toward a new position, and logs sudden changes of the
 * field's measured width to a file. visible_en and perseguir depend only on their arguments and
 * the CaretEstilo settings. The log path is a process-wide setting guarded by a mutex:
 * fijar_ruta_log_jitter sets it, ruta_log_jitter reads it, and avisar_ancho_inestable appends one
 * line through it.
 */
#include "vossmer-text-input/caret.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include <suite-base/user_dirs.hpp>

namespace vossmer::text_input {

namespace {

// The process-wide path setting: absent until a caller sets it.
struct JitterPath {
    std::mutex lock;
    // Outer optional empty means never set, so the default folder is used; set to nullopt means no
    // log; set to a path means that path.
    std::optional<std::optional<std::filesystem::path>> chosen;
};

JitterPath& jitter_path() {
    static JitterPath setting;
    return setting;
}

std::optional<std::filesystem::path> default_folder() {
    if (auto cache = suite::absolute_env("XDG_CACHE_HOME")) return *cache / "vossmer";
    if (auto home = suite::home_dir()) return *home / ".cache" / "vossmer";
    return std::nullopt;
}

// Creates every missing folder of `folder` with mode 0700.
void make_private_folders(const std::filesystem::path& folder) {
    // Builds the path one component at a time. Folders that already exist are left as they are,
    // and the first other failure stops the walk.
    std::filesystem::path at;
    for (const std::filesystem::path& part : folder) {
        at /= part;
        if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

}  // namespace

// The caret shows while blinking is off and for retardo ms after ultima_ms, then alternates in
// phases of periodo ms, starting with on. Example: retardo 500, periodo 530 and 1100 ms elapsed
// give (1100 − 500) / 530 = 1, which is odd, so the caret is hidden.
bool CaretEstilo::visible_en(std::uint64_t now_ms, std::uint64_t ultima_ms) const {
    if (!parpadea) return true;
    // A clock that went backwards counts as no time elapsed.
    const std::uint64_t elapsed = now_ms > ultima_ms ? now_ms - ultima_ms : 0;
    if (elapsed < retardo) return true;
    return ((elapsed - retardo) / std::max<std::uint64_t>(periodo, 1)) % 2 == 0;
}

PasoCaret perseguir(double tx, double ty, double cx, double cy, bool running, double elapsed_ms,
                    const CaretEstilo& estilo, bool jump) {
    const double dx = tx - cx, dy = ty - cy;
    // Snaps to the target when at rest and already within half a pixel, when a jump is asked for,
    // on any vertical change, or with chasing turned off.
    if ((!running && std::fabs(dx) < 0.5) || jump || std::fabs(dy) > 0.5 || !estilo.persigue)
        return {tx, ty, false};
    // Longer moves use a larger time constant. Example: dx 100 with distancia_ref 200 gives k 0.5;
    // with tau_corto 40 and tau_largo 120, tau is 80, and a 16 ms frame gives alpha 1 − e^−0.2 ≈
    // 0.18.
    const double k = std::fmin(std::fabs(dx) / std::fmax(estilo.distancia_ref, 1.0), 1.0);
    const double tau = estilo.tau_corto + (double{estilo.tau_largo} - estilo.tau_corto) * k;
    // Each step covers at most half the remaining distance, however long the frame.
    const double alpha = std::fmin(1.0 - std::exp(-elapsed_ms / std::fmax(tau, 1.0)), 0.5);
    const double x = cx + dx * alpha, y = cy + dy * alpha;
    if (std::fabs(tx - x) <= 0.5 && std::fabs(ty - y) <= 0.5) return {tx, ty, false};
    return {x, y, true};
}

std::optional<std::filesystem::path> ruta_log_jitter() {
    JitterPath& setting = jitter_path();
    {
        const std::lock_guard guard(setting.lock);
        if (setting.chosen) return *setting.chosen;
    }
    if (auto folder = default_folder()) return *folder / "input-jitter.log";
    return std::nullopt;
}

void fijar_ruta_log_jitter(std::optional<std::filesystem::path> ruta) {
    JitterPath& setting = jitter_path();
    const std::lock_guard guard(setting.lock);
    setting.chosen = std::move(ruta);
}

void avisar_ancho_inestable(float antes, float despues) {
    if (!(antes > 1.0f) || !(std::fabs(antes - despues) >= 1.0f)) return;
    // n counts from 0, so at most 200 lines are written per process.
    const std::uint64_t n = VECES.fetch_add(1, std::memory_order_relaxed);
    if (n > 199) return;
    bool by_default = false;
    {
        JitterPath& setting = jitter_path();
        const std::lock_guard guard(setting.lock);
        by_default = !setting.chosen.has_value();
    }
    const std::optional<std::filesystem::path> path = ruta_log_jitter();
    if (!path) return;
    // Only the default folder is created; the folder of a chosen path must already exist.
    if (by_default) make_private_folders(path->parent_path());
    // A new file gets mode 0600; O_NOFOLLOW makes the open fail if the last component is a
    // symbolic link.
    const int fd = ::open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    char line[96];
    const int len = std::snprintf(line, sizeof line, "#%llu ancho %.1f -> %.1f\n",
                                  static_cast<unsigned long long>(n), double{antes}, double{despues});
    if (len > 0) {
        // snprintf returns the length it wanted, so a longer line is cut to what fits in the
        // buffer.
        const auto size = static_cast<std::size_t>(std::min<int>(len, sizeof line - 1));
        [[maybe_unused]] const ssize_t written = ::write(fd, line, size);
    }
    ::close(fd);
}

}  // namespace vossmer::text_input
