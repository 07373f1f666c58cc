#pragma once
// The screen fixture's script: steps run one at a time, each only once no
// psi or plan job is outstanding and the message of the step before has been
// applied, so that every run reaches the same state. A step either dispatches
// a message through the runtime's handle or sets fields of the model directly
// where a state is easier to write than to reach (a toast that lives an hour).
//
// The text is one step a line; blank lines and lines starting with '#' are
// skipped:
//
//     msg <MessageName> [arguments]   a message, as `update` gets it
//     set <field> [arguments]         fields of the model, set directly
//     wait <field>                    nothing, once the field says so
//
// The fields that can be set: `toast`, `interacted`, `lab <n>` and `band <n>`
// (n samples, at most 200, of fixed waves), `phase_lab.progress <done>
// <total>` or `none`. `wait phase_lab.progress` waits while a phase sweep
// runs, `wait band` until the ensemble's band holds a sample. Both words are looked up in tables
// (fixture_script.cpp): a new message with a payload, a new field or a new kind of step is one more row.

#include <florvane-app/model.hpp>
#include <florvane-app/msg.hpp>
#include <florvane-app/update.hpp>

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace florvane::testing {

// A change of the model that a step makes without a message.
using ModelEdit = std::function<void(Model&)>;

struct ScriptStep {
    std::string line;  // as written, for error texts
    std::variant<Msg, ModelEdit> action;
    // What the model must show, besides no outstanding job, before the step
    // runs; none: nothing more.
    std::function<bool(const Model&)> ready;
};

// "guion:<line>: <what>", in Spanish like the other diagnostics.
struct ScriptError {
    std::size_t line = 0;  // 1-based
    std::string what;

    std::string text() const;
};

// The steps of a script text, or the first line that does not parse.
[[nodiscard]] std::expected<std::vector<ScriptStep>, ScriptError> parse_script(std::string_view text);

// A step that dispatches `message`.
ScriptStep message_step(Msg message);

// Runs the steps against the model `update` has just produced.
class ScriptRunner {
  public:
    ScriptRunner() = default;
    explicit ScriptRunner(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}

    // Call after every `update` with the message it applied: notes that the
    // step's own message has arrived, then runs every step that may run now
    // (edits at once; a message is dispatched and the next step waits for it).
    void after_update(Model& model, const Msg& applied, const AppHandle& handle);

    // Whether every step has run and its message been applied.
    bool done() const { return next_ == steps_.size() && !awaiting_; }
    std::size_t remaining() const { return steps_.size() - next_; }

  private:
    std::vector<ScriptStep> steps_;
    std::size_t next_ = 0;
    std::optional<Msg> awaiting_;
};

// No psi or plan job is running.
bool no_job_outstanding(const Model& model);

// Neither menu is still fading in.
bool no_fade_running(const Model& model);

}  // namespace florvane::testing
