#pragma once
// Live reload of the suite configuration: watches the user and context layer
// files and, 200 ms after the last change of a burst, loads the effective
// configuration afresh and hands it to a callback on a thread of its own.

#include <chrono>
#include <concepts>
#include <expected>
#include <functional>
#include <memory>

#include "qelt-config/config_error.hpp"

namespace qelt {

// The callback's argument; callers that spawn a watcher include config.hpp.
struct QeltConfig;

// The quiet time that ends a burst of changes.
inline constexpr std::chrono::milliseconds debounce_quiet{200};

class ConfigWatcher {
  public:
    using Callback = std::move_only_function<void(QeltConfig)>;

    // Starts watching the configuration folder (created when missing) and the
    // debounce thread "qelt-config-debounce" (named "qelt-config-deb", the first
    // 15 bytes). There is no initial call: load the configuration first.
    // Changes to "credenciales.json" alone give no reload. Errors: NoConfigDir,
    // Io (the folder cannot be created), Watch (the watch cannot start); nothing
    // stays running after an error.
    template <class F>
    requires std::invocable<F&, QeltConfig>
    [[nodiscard]] static std::expected<ConfigWatcher, ConfigError> spawn(F callback) {
        return spawn_callback(Callback(std::move(callback)));
    }
    [[nodiscard]] static std::expected<ConfigWatcher, ConfigError> spawn_callback(Callback callback);

    ConfigWatcher(ConfigWatcher&&) noexcept;
    ConfigWatcher& operator=(ConfigWatcher&&) noexcept;
    // Stops the watches and ends the debounce thread; a reload or callback
    // already running finishes first (a reload never waits on a file, see
    // `QeltConfig::load`), a pending burst is dropped without a call.
    ~ConfigWatcher();

  private:
    struct State;
    explicit ConfigWatcher(std::unique_ptr<State> state);
    void stop();
    std::unique_ptr<State> state_;
};

// A watcher callback that passes the wheel directions of each new record,
// `entrada.raton_natural()` then `entrada.touchpad_natural()`, to `fijar`
// (the input layer's wheel-direction policy setter).
ConfigWatcher::Callback wheel_policy_callback(
    std::function<void(bool raton_natural, bool touchpad_natural)> fijar);

}  // namespace qelt
