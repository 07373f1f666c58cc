/*
 * Turns screen-fixture script text into steps and feeds them to the running app one at a time.
 * parse_script reads one line at a time and chooses the kind of step by its first word in
 * kStepRows. Each kind then finds its parser in a further table: kMessageRows or a search over
 * payload-free Msg alternatives, kFieldRows, or kWaitRows. Each parser gives either a Msg to
 * dispatch or a ModelEdit closure, with an optional ready predicate. ScriptRunner::after_update is
 * called after each update. It runs edits at once and dispatches messages one at a time, and only
 * while no psi or plan job is pending. Parse errors are Spanish texts that parse_script tags with
 * the 1-based line.
 */
#include "fixture_script.hpp"

#include <florvane-app/lab.hpp>
#include <vossmer-controls/toast_model.hpp>
#include <vossmer-ui/handle.hpp>

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace florvane::testing {
namespace {

using Words = std::vector<std::string_view>;

// Only spaces and tabs separate words, and runs of them give no empty words, so "  msg  A\t1"
// gives ["msg", "A", "1"]. Each word is a view into `line`, which rest_of relies on to find
// offsets.
Words split_words(std::string_view line) {
    Words words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The rest of the line from its `index`-th word on, as written.
std::string_view rest_of(std::string_view line, const Words& words, std::size_t index) {
    // An index past the last word gives an empty view.
    if (index >= words.size()) return {};
    // The offset comes from the difference of two pointers, which holds only because the words
    // view this same `line`. Inner spacing is kept, so "Escenario  guardado" keeps both spaces.
    const auto from = static_cast<std::size_t>(words[index].data() - line.data());
    return line.substr(from);
}

template <class T>
std::expected<T, std::string> number(std::string_view word) {
    T value{};
    // The whole word must be consumed, so "12x" is rejected, and so is a value out of range for T.
    // std::from_chars accepts no leading '+'.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size())
        return std::unexpected("«" + std::string(word) + "» no es un número");
    return value;
}

// The arguments of a row: exactly `count` words.
std::expected<void, std::string> expect_count(const Words& args, std::size_t count) {
    // The count must match exactly: more words fail just as fewer do.
    if (args.size() == count) return {};
    return std::unexpected("espera " + std::to_string(count) + " argumentos, hay " +
                           std::to_string(args.size()));
}

template <class M>
std::expected<Msg, std::string> two_floats(const Words& args) {
    if (auto counted = expect_count(args, 2); !counted) return std::unexpected(counted.error());
    // Both words are parsed before either is checked, so when both are bad the error of the first
    // is reported.
    const auto a = number<float>(args[0]);
    const auto b = number<float>(args[1]);
    if (!a) return std::unexpected(a.error());
    if (!b) return std::unexpected(b.error());
    return Msg{M{*a, *b}};
}

template <class M, class T>
std::expected<Msg, std::string> one_number(const Words& args) {
    if (auto counted = expect_count(args, 1); !counted) return std::unexpected(counted.error());
    const auto value = number<T>(args[0]);
    if (!value) return std::unexpected(value.error());
    return Msg{M{*value}};
}

// The messages with a payload a script may send, by name.
struct MessageRow {
    std::string_view name;
    std::expected<Msg, std::string> (*parse)(const Words& args);
};

// Rows are matched by exact, case-sensitive name in parse_message. Messages without a payload need
// no row here, because payload_free finds them from the variant itself.
constexpr std::array kMessageRows{
    MessageRow{"MenubarOpen",
               [](const Words& args) -> std::expected<Msg, std::string> {
                   if (auto counted = expect_count(args, 1); !counted)
                       return std::unexpected(counted.error());
                   // "none" becomes an empty optional index; any other word must parse as a
                   // std::size_t.
                   if (args[0] == "none") return Msg{msg::MenubarOpen{std::nullopt}};
                   const auto menu = number<std::size_t>(args[0]);
                   if (!menu) return std::unexpected(menu.error());
                   return Msg{msg::MenubarOpen{*menu}};
               }},
    MessageRow{"MenubarNav", one_number<msg::MenubarNav, std::int32_t>},
    MessageRow{"EditMenuStep", one_number<msg::EditMenuStep, std::int32_t>},
    MessageRow{"OpenEditMenu", two_floats<msg::OpenEditMenu>},
    MessageRow{"CanvasClick", two_floats<msg::CanvasClick>},
    MessageRow{"DragConcepto", two_floats<msg::DragConcepto>},
    MessageRow{"PanCamera", two_floats<msg::PanCamera>},
    MessageRow{"ZoomCamera", one_number<msg::ZoomCamera, float>},
    MessageRow{"Orbit3d", two_floats<msg::Orbit3d>},
    MessageRow{"Zoom3d", one_number<msg::Zoom3d, float>},
    MessageRow{"BumpRewind", one_number<msg::BumpRewind, float>},
    MessageRow{"ScrollPanel", one_number<msg::ScrollPanel, float>},
    MessageRow{"SelectConcepto", one_number<msg::SelectConcepto, std::uint64_t>},
    MessageRow{"SelectPanelTab", one_number<msg::SelectPanelTab, std::uint8_t>},
    MessageRow{"DismissToast", one_number<msg::DismissToast, std::uint64_t>},
    MessageRow{"BumpPhaseSteps", one_number<msg::BumpPhaseSteps, std::int32_t>},
    MessageRow{"BumpPhaseTicks", one_number<msg::BumpPhaseTicks, std::int32_t>},
    MessageRow{"BumpPhaseReps", one_number<msg::BumpPhaseReps, std::int32_t>},
    MessageRow{"MenuCommand",
               [](const Words& args) -> std::expected<Msg, std::string> {
                   if (auto counted = expect_count(args, 1); !counted)
                       return std::unexpected(counted.error());
                   // The word is copied into a std::string, since `args` views the script text.
                   return Msg{msg::MenuCommand{std::string(args[0])}};
               }},
};

// A message without payload, by the name `name_of` gives it.
std::optional<Msg> payload_free(std::string_view name) {
    std::optional<Msg> found;
    // Expands at compile time over the indices 0 to kMsgCount-1 of Msg. Only empty alternative
    // types are candidates. Each one is built and its name_of compared with `name`, and the first
    // match is kept.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        const auto try_one = [&]<std::size_t N>() {
            using M = std::variant_alternative_t<N, Msg>;
            if constexpr (std::is_empty_v<M>) {
                if (!found && name_of(Msg{M{}}) == name) found = Msg{M{}};
            }
        };
        (try_one.template operator()<I>(), ...);
    }
    (std::make_index_sequence<kMsgCount>{});
    return found;
}

std::expected<ScriptStep, std::string> parse_message(std::string_view, const Words& words) {
    if (words.empty()) return std::unexpected(std::string("falta el nombre del mensaje"));
    const std::string_view name = words[0];
    // The arguments are the words after the message name. They are copied into a new vector so
    // that row parsers see index 0 as the first argument.
    const Words args(words.begin() + 1, words.end());
    // Table rows are tried before the payload-free search, so a name in both resolves through its
    // row.
    for (const MessageRow& row : kMessageRows)
        if (row.name == name) {
            auto message = row.parse(args);
            if (!message) return std::unexpected(message.error());
            return message_step(std::move(*message));
        }
    if (std::optional<Msg> message = payload_free(name)) {
        // A payload-free message followed by any word is an error, not a silently ignored
        // argument.
        if (!args.empty()) return std::unexpected(std::string(name) + " no lleva argumentos");
        return message_step(std::move(*message));
    }
    return std::unexpected("mensaje desconocido «" + std::string(name) + "»");
}

// "set toast <info|success|error> <seconds> <text...>": a toast of that kind
// with the next id, expiring the seconds after the model's toast clock's now;
// no expiry job runs.
std::expected<ModelEdit, std::string> set_toast(std::string_view line, const Words& words) {
    using vossmer::controls::Toast;
    using vossmer::controls::ToastKind;
    // There must be at least three words: the kind, the seconds and at least one word of text.
    if (words.size() < 3) return std::unexpected(std::string("espera tipo, segundos y texto"));
    constexpr std::array<std::pair<std::string_view, ToastKind>, 3> kKinds{
        {{"info", ToastKind::Info}, {"success", ToastKind::Success}, {"error", ToastKind::Error}}};
    std::optional<ToastKind> kind;
    for (const auto& [word, value] : kKinds)
        if (words[0] == word) kind = value;
    if (!kind) return std::unexpected("tipo de aviso desconocido «" + std::string(words[0]) + "»");
    const auto seconds = number<std::uint32_t>(words[1]);
    if (!seconds) return std::unexpected(seconds.error());
    // Everything is captured by value, and the expiry is computed when the step runs, not when it
    // is parsed. "3600" gives a toast that expires one hour after the step applies.
    return [kind = *kind, ttl = std::chrono::seconds(*seconds),
            text = std::string(rest_of(line, words, 2))](Model& model) {
        Toast toast;
        toast.message = text;
        toast.kind = kind;
        // Takes the model's next id and advances it, so toasts set by several steps get distinct
        // ids.
        toast.id = model.next_toast_id++;
        // A toast clock set on the model, such as a fixed one, takes precedence over the real
        // Toast::Clock.
        const auto now = model.toast_clock ? model.toast_clock->now() : Toast::Clock::now();
        toast.expires_at = now + ttl;
        model.toasts.push_back(std::move(toast));
    };
}

std::expected<ModelEdit, std::string> set_interacted(std::string_view, const Words& words) {
    if (auto counted = expect_count(words, 1); !counted) return std::unexpected(counted.error());
    const auto value = number<int>(words[0]);
    if (!value) return std::unexpected(value.error());
    // Any nonzero integer turns the flag on: "2" and "-1" give true, and "0" gives false.
    return [on = *value != 0](Model& model) { model.interacted = on; };
}

// The count of a "set lab" or "set band": 0 to 200.
std::expected<std::uint64_t, std::string> ring_count(const Words& words) {
    if (auto counted = expect_count(words, 1); !counted) return std::unexpected(counted.error());
    const auto count = number<std::uint64_t>(words[0]);
    if (!count) return std::unexpected(count.error());
    // The bound is kLabCapacity. A count of 0 passes and gives an edit that only clears.
    if (*count > kLabCapacity)
        return std::unexpected("«" + std::string(words[0]) + "» pasa de " + std::to_string(kLabCapacity));
    return *count;
}

// The sample index is the only input that varies, so every run produces the same numbers.
float wave(std::uint64_t i, float rate, float phase) {
    return std::sin(static_cast<float>(i) * rate + phase);
}

// "set lab <n>": the history replaced by n samples of slow waves, the same
// at every run: polarisation between 0.04 and 0.22, Moran's I within ±0.6, a
// population about 1800, three tribes and a few components and loops.
std::expected<ModelEdit, std::string> set_lab(std::string_view, const Words& words) {
    const auto count = ring_count(words);
    if (!count) return std::unexpected(count.error());
    return [n = *count](Model& model) {
        // The history is cleared first, so a later "set lab" replaces an earlier one and does not
        // append to it.
        model.lab.clear();
        for (std::uint64_t i = 0; i < n; ++i) {
            LabSample s;
            for (std::size_t k = 0; k < 4; ++k) {
                const auto fk = static_cast<float>(k);
                // For k=0 and i=0 this gives 0.13 + 0 + 0.06·sin(0) = 0.13. Each k raises the
                // centre by 0.015, and the wave adds ±0.06.
                s.polar[k] = 0.13f + 0.03f * fk * 0.5f + 0.06f * wave(i, 0.09f, 1.3f * fk);
                s.moran[k] = 0.55f * wave(i, 0.05f, 0.9f * fk);
            }
            // Population 1800 ± 400 stays between 1400 and 2200, and the tribes stay at 500 or
            // more, 400 or more and 250 or more. Since every value is non-negative, the cast to
            // unsigned never wraps.
            s.population = static_cast<std::uint32_t>(std::lround(1800.0f + 400.0f * wave(i, 0.04f, 0.0f)));
            s.tribes = {static_cast<std::uint32_t>(std::lround(700.0f + 200.0f * wave(i, 0.06f, 0.0f))),
                        static_cast<std::uint32_t>(std::lround(550.0f + 150.0f * wave(i, 0.05f, 2.0f))),
                        static_cast<std::uint32_t>(std::lround(350.0f + 100.0f * wave(i, 0.08f, 1.0f)))};
            // betti0 = 4 ± 3 lies in [1, 7], and betti1 = 2 ± 2 lies in [0, 4], so neither goes
            // negative before the cast.
            s.betti0 = static_cast<std::uint32_t>(std::lround(4.0f + 3.0f * wave(i, 0.11f, 0.0f)));
            s.betti1 = static_cast<std::uint32_t>(std::lround(2.0f + 2.0f * wave(i, 0.07f, 0.5f)));
            model.lab.push(s);
        }
    };
}

// "set band <n>": the ensemble's band replaced by n samples of six living
// replicas whose means follow the history's waves.
std::expected<ModelEdit, std::string> set_band(std::string_view, const Words& words) {
    const auto count = ring_count(words);
    if (!count) return std::unexpected(count.error());
    return [n = *count](Model& model) {
        model.band.clear();
        for (std::uint64_t i = 0; i < n; ++i) {
            EnsembleSample s;
            for (std::size_t k = 0; k < 4; ++k) {
                const auto fk = static_cast<float>(k);
                // The same centres as set_lab, but with a smaller amplitude (0.05) and a phase
                // shifted by 0.3 (0.2 for Moran).
                s.polar_mean[k] = 0.13f + 0.03f * fk * 0.5f + 0.05f * wave(i, 0.09f, 1.3f * fk + 0.3f);
                // The standard deviations stay positive: polar 0.01–0.03 and Moran 0.06–0.14.
                s.polar_sd[k] = 0.02f + 0.01f * wave(i, 0.13f, fk);
                s.moran_mean[k] = 0.5f * wave(i, 0.05f, 0.9f * fk + 0.2f);
                s.moran_sd[k] = 0.1f + 0.04f * wave(i, 0.1f, fk);
            }
            // Every sample reports six living replicas.
            s.alive = 6;
            model.band.push(s);
        }
    };
}

// "set phase_lab.progress <done> <total>" marks a sweep running that far
// (no job runs); "set phase_lab.progress none" marks none.
std::expected<ModelEdit, std::string> set_phase_progress(std::string_view, const Words& words) {
    // "none" counts only as the sole word. Anything else must be exactly two unsigned numbers.
    if (words.size() == 1 && words[0] == "none")
        return [](Model& model) { model.phase_lab.progress.reset(); };
    if (auto counted = expect_count(words, 2); !counted) return std::unexpected(counted.error());
    const auto done = number<std::uint64_t>(words[0]);
    const auto total = number<std::uint64_t>(words[1]);
    if (!done) return std::unexpected(done.error());
    if (!total) return std::unexpected(total.error());
    // The two numbers are not compared, so a `done` above `total` is accepted as written.
    return [progress = std::pair(*done, *total)](Model& model) { model.phase_lab.progress = progress; };
}

// The fields a script may set, by name.
struct FieldRow {
    std::string_view name;
    std::expected<ModelEdit, std::string> (*parse)(std::string_view line, const Words& args);
};

constexpr std::array kFieldRows{
    FieldRow{"toast", set_toast},
    FieldRow{"interacted", set_interacted},
    FieldRow{"lab", set_lab},
    FieldRow{"band", set_band},
    FieldRow{"phase_lab.progress", set_phase_progress},
};

// `line` here is the text after "set", which field parsers such as set_toast slice. The returned
// step has no ready predicate, so it runs as soon as no job is outstanding.
std::expected<ScriptStep, std::string> parse_edit(std::string_view line, const Words& words) {
    if (words.empty()) return std::unexpected(std::string("falta el campo"));
    const Words args(words.begin() + 1, words.end());
    for (const FieldRow& row : kFieldRows)
        if (row.name == words[0]) {
            auto edit = row.parse(line, args);
            if (!edit) return std::unexpected(edit.error());
            // The step's line is set here but replaced by the full line in parse_script.
            return ScriptStep{std::string(line), std::move(*edit), {}};
        }
    return std::unexpected("campo desconocido «" + std::string(words[0]) + "»");
}

// What a "wait" step waits for, by the field it names: the step runs once
// `over` holds.
struct WaitRow {
    std::string_view name;
    bool (*over)(const Model& model);
};

constexpr std::array kWaitRows{
    // While a phase sweep runs.
    WaitRow{"phase_lab.progress", [](const Model& model) { return !model.phase_lab.progress; }},
    // Until the ensemble has posted a sample.
    WaitRow{"band", [](const Model& model) { return !model.band.empty(); }},
};

std::expected<ScriptStep, std::string> parse_wait(std::string_view line, const Words& words) {
    if (auto counted = expect_count(words, 1); !counted) return std::unexpected(counted.error());
    for (const WaitRow& row : kWaitRows)
        if (row.name == words[0]) return ScriptStep{std::string(line), ModelEdit([](Model&) {}), row.over};
    return std::unexpected("no se puede esperar «" + std::string(words[0]) + "»");
}

// The kinds of step, by their first word.
struct StepRow {
    std::string_view keyword;
    std::expected<ScriptStep, std::string> (*parse)(std::string_view line, const Words& words);
};

constexpr std::array kStepRows{
    StepRow{"msg", parse_message},
    StepRow{"set", parse_edit},
    StepRow{"wait", parse_wait},
};

}  // namespace

std::string ScriptError::text() const {
    return "guion:" + std::to_string(line) + ": " + what;
}

ScriptStep message_step(Msg message) {
    return ScriptStep{"msg " + std::string(name_of(message)), std::move(message), {}};
}

std::expected<std::vector<ScriptStep>, ScriptError> parse_script(std::string_view text) {
    std::vector<ScriptStep> steps;
    std::size_t number = 0;
    // Only '\n' ends a line. A trailing newline leaves the text empty and ends the loop without
    // adding an empty line.
    while (!text.empty()) {
        // Every line counts, including blank and comment lines, so the numbers in errors match the
        // text as written.
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const Words words = split_words(line);
        // '#' marks a comment only at the start of the first word, so "  # x" is skipped but "msg
        // A # x" is not.
        if (words.empty() || words[0].starts_with('#')) continue;
        const StepRow* row = nullptr;
        for (const StepRow& candidate : kStepRows)
            if (candidate.keyword == words[0]) row = &candidate;
        if (!row)
            return std::unexpected(ScriptError{number, "paso desconocido «" + std::string(words[0]) + "»"});
        // The step's own words start after its keyword; `line` keeps them all.
        const std::string_view own = rest_of(line, words, 1);
        // The parser gets the words after the keyword and the text from the second word on.
        auto step = row->parse(own, Words(words.begin() + 1, words.end()));
        if (!step) return std::unexpected(ScriptError{number, step.error()});
        // Overwrites any line the parser set with the full line, keyword included.
        step->line = std::string(line);
        steps.push_back(std::move(*step));
    }
    // Text that is empty or holds only comments gives an empty vector.
    return steps;
}

bool no_job_outstanding(const Model& model) {
    // Both the psi and the plan pending flags must be clear.
    return !model.psi_pending && !model.plan_pending;
}

bool no_fade_running(const Model& model) {
    // A fade counts as done once the motion clock has reached its start plus its duration. Both
    // menus' fades must be done.
    const auto now = vossmer::motion::Clock::now();
    const auto done = [now](const vossmer::motion::Tween<float>& fade) {
        return now >= fade.start + fade.duration;
    };
    return done(model.menubar_fade) && done(model.edit_menu_fade);
}

void ScriptRunner::after_update(Model& model, const Msg& applied, const AppHandle& handle) {
    // Only a message equal to the awaited one clears it. Unrelated messages that update applies in
    // between leave the runner waiting.
    if (awaiting_ && *awaiting_ == applied) awaiting_.reset();
    // Edits run back to back within one call. The loop stops after dispatching a message, or while
    // a job is pending, and resumes on a later after_update call.
    while (!awaiting_ && next_ < steps_.size() && no_job_outstanding(model)) {
        ScriptStep& step = steps_[next_];
        // Returns without advancing, so the step is checked again only when some later message
        // reaches update.
        if (step.ready && !step.ready(model)) return;
        // The index advances before the action runs, so no step ever runs twice.
        ++next_;
        if (auto* edit = std::get_if<ModelEdit>(&step.action)) {
            (*edit)(model);
            continue;
        }
        // The message is recorded before it is dispatched, so the loop exits and the next step
        // waits until update reports this message as applied.
        awaiting_ = std::get<Msg>(step.action);
        handle.dispatch(*awaiting_);
    }
}

}  // namespace florvane::testing
