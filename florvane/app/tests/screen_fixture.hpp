#pragma once
// Florvane as the screen tests and benchmarks run it: the application's
// model, messages, `update`, views and keys, but a start that is the same at
// every run. `init` takes the first model without the periodic tick or the
// configuration watcher (through `init_from`, from a `FirstModelAhead` the
// program began, its first plan cooked) and dispatches one `AnimFrame`, so
// that the first plan is requested when there is none yet; then a script
// (fixture_script.hpp) runs, one step once the step before has been applied
// and no job is outstanding. The first view whose plan has quads writes the
// start-up milestone "primer-mapa"; the update after which the script is done
// and no job runs writes "guion-terminado" (once).
//
// Options come from the environment, read by `init`:
//
//     FLORVANE_FIXTURE_TICKS=<n>        n `Tick`s before the script
//     FLORVANE_FIXTURE_TRAILS=1         trails on (before the ticks)
//     FLORVANE_FIXTURE_3D=1             the 3D mode on (before the ticks)
//     FLORVANE_FIXTURE_PERIODIC_TICK=1  the 90 ms tick runs, as in the program
//     FLORVANE_FIXTURE_SCRIPT=<text>    the script, one step a line
//     FLORVANE_FIXTURE_SIZE=<w>x<h>     the window's size (1120x720 unset)
//
// A process runs one fixture at a time: the script's progress is the type's.

#include "fixture_script.hpp"

#include <florvane-app/florvane.hpp>
#include <florvane-app/start.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace florvane::testing {

inline constexpr std::string_view kFirstMapMilestone = "primer-mapa";
inline constexpr std::string_view kScriptDoneMilestone = "guion-terminado";

struct FixtureOptions {
    std::uint64_t ticks = 0;
    bool trails = false;
    bool mode_3d = false;
    bool periodic_tick = false;
    std::string script;
    std::pair<double, double> window_size = Florvane::window_size();

    // From the FLORVANE_FIXTURE_* variables; an unset variable keeps the
    // default, a number or size that does not parse is an error naming the
    // variable.
    [[nodiscard]] static std::expected<FixtureOptions, std::string> from_env();

    // The steps: trails and 3D mode, the ticks, then the script's own.
    [[nodiscard]] std::expected<std::vector<ScriptStep>, std::string> steps() const;
};

struct ScreenFixture {
    using Model = florvane::Model;
    using Msg = florvane::Msg;

    // Ends the process through the runtime's fatal start when the options or
    // the script do not parse.
    static Model init(const AppHandle& handle);
    // The same start over the model `ahead` made while the window opened.
    static Model init_from(FirstModelAhead& ahead, const AppHandle& handle);
    static Model update(Model model, Msg message, const AppHandle& handle);
    static vossmer::compositor::View<Msg> view(const Model& model);
    static std::optional<vossmer::compositor::View<Msg>> view_overlay(const Model& model) {
        return Florvane::view_overlay(model);
    }
    static std::optional<Msg> on_key(const Model& model, const vossmer::input::KeyEvent& key) {
        return Florvane::on_key(model, key);
    }
    static std::string title() { return Florvane::title(); }
    // FLORVANE_FIXTURE_SIZE's, else the program's; the options are checked
    // again, fatally, by `init`.
    static std::pair<double, double> window_size();

    // Whether the script has run to its end.
    static bool script_done() { return runner.done(); }

    // The first model (from `ahead` when given, else made here) with the
    // options applied as `init` starts it: the periodic tick when asked, one
    // `AnimFrame`, and the script's runner.
    static Model start(const FixtureOptions& options, const AppHandle& handle,
                       FirstModelAhead* ahead = nullptr);
    static inline ScriptRunner runner;
    static inline bool map_shown = false;
    static inline bool settled_reported = false;
};

// The fixture's model run to the end of its script without a window: every
// message the jobs and the script post is applied in order on this thread.
// Without the periodic tick only; for benchmarks.
Model settled_model(const FixtureOptions& options);

}  // namespace florvane::testing
