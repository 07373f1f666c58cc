// The screen fixture's script: what each line parses to, which lines fail and
// where, and the runner's pace (one message at a time, none while a job runs,
// edits at once).

#include "fixture_script.hpp"
#include "app_testing.hpp"

#include <florvane-app/start.hpp>
#include <vossmer-clipboard/clipboard.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace florvane::testing {
namespace {

// Parsing turns each script line into a step that is either a message or a model edit; the two
// edits are then applied to a fresh first model to check what they set.
TEST(FixtureScript, LinesParseToMessagesAndEdits) {
    // The script mixes a comment line, a blank line, an indented line, a decimal and an integer
    // argument, and a toast text with a doubled space. Comment and blank lines give no step, so
    // the nine lines yield seven steps: five messages first, then two model edits.
    const auto steps = parse_script(
        "# the dropdown\n"
        "msg MenubarOpen 1\n"
        "\n"
        "  msg MenubarNav -1\n"
        "msg OpenEditMenu 200.5 100\n"
        "msg RenameConcepto\n"
        "msg MenuCommand sim.toggle\n"
        "set toast error 3600 No se pudo  guardar\n"
        "set interacted 1\n");
    ASSERT_TRUE(steps) << steps.error().text();
    ASSERT_EQ(steps->size(), 7u);
    const std::vector<Msg> messages{msg::MenubarOpen{1}, msg::MenubarNav{-1},
                                    msg::OpenEditMenu{200.5f, 100.0f}, msg::RenameConcepto{},
                                    msg::MenuCommand{"sim.toggle"}};
    for (std::size_t i = 0; i < messages.size(); ++i) {
        // The trace carries the step's own script line, so a mismatch names the line that produced
        // it.
        SCOPED_TRACE((*steps)[i].line);
        ASSERT_TRUE(std::holds_alternative<Msg>((*steps)[i].action));
        EXPECT_EQ(std::get<Msg>((*steps)[i].action), messages[i]);
    }

    // The toast id is read before the edits run, so the test can check that the toast edit takes
    // the model's next id and advances that counter by exactly one.
    Model model = first_model(std::make_unique<vossmer::clipboard::MemClipboard>());
    const std::uint64_t id = model.next_toast_id;
    std::get<ModelEdit>((*steps)[5].action)(model);
    std::get<ModelEdit>((*steps)[6].action)(model);
    ASSERT_EQ(model.toasts.size(), 1u);
    // The doubled space survives parsing: the text after the kind and the seconds is kept as
    // written.
    EXPECT_EQ(model.toasts[0].message, "No se pudo  guardar");
    EXPECT_EQ(model.toasts[0].kind, vossmer::controls::ToastKind::Error);
    EXPECT_EQ(model.toasts[0].id, id);
    EXPECT_EQ(model.next_toast_id, id + 1);
    // An argument of 3600 gives an expiry more than 59 minutes past the toast clock's present, so
    // the number is read as seconds.
    EXPECT_GT(model.toasts[0].expires_at, model.toast_clock->now() + std::chrono::minutes(59));
    EXPECT_TRUE(model.interacted);
}

// Each bad script must fail with exactly the given text, prefixed by "guion:" and the 1-based
// line. The case that starts with a newline shows that blank lines still count toward that number.
// The lab count is capped at 200, and the progress field needs two numbers or "none".
TEST(FixtureScript, ErrorsNameTheLine) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases{
        {"espera 3", "guion:1: paso desconocido «espera»"},
        {"wait 3", "guion:1: no se puede esperar «3»"},
        {"set lab 201", "guion:1: «201» pasa de 200"},
        {"set band", "guion:1: espera 1 argumentos, hay 0"},
        {"set phase_lab.progress 4", "guion:1: espera 2 argumentos, hay 1"},
        {"msg Nada", "guion:1: mensaje desconocido «Nada»"},
        {"\nmsg MenubarNav x", "guion:2: «x» no es un número"},
        {"msg MenubarNav", "guion:1: espera 1 argumentos, hay 0"},
        {"msg Tick 3", "guion:1: Tick no lleva argumentos"},
        {"set toast aviso 3 hola", "guion:1: tipo de aviso desconocido «aviso»"},
        {"set toast info 3", "guion:1: espera tipo, segundos y texto"},
        {"set zoom 2", "guion:1: campo desconocido «zoom»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto steps = parse_script(c.text);
        ASSERT_FALSE(steps);
        EXPECT_EQ(steps.error().text(), c.error);
    }
}

TEST(FixtureScript, LabFieldsAndTheSweepWait) {
    // "set lab" and "set band" fill histories of the given lengths. phase_lab.progress takes a
    // done and total pair, or "none" to clear it. The wait line becomes a step with a ready
    // predicate instead of an edit.
    auto steps = parse_script(
        "set lab 200\nset band 150\nset phase_lab.progress 40 100\nset phase_lab.progress none\n"
        "wait phase_lab.progress\nmsg BumpPhaseSteps -2\n");
    ASSERT_TRUE(steps) << steps.error().text();
    ASSERT_EQ(steps->size(), 6u);
    Model model = first_model(std::make_unique<vossmer::clipboard::MemClipboard>());
    std::get<ModelEdit>((*steps)[0].action)(model);
    std::get<ModelEdit>((*steps)[1].action)(model);
    ASSERT_EQ(model.lab.size(), 200u);
    ASSERT_EQ(model.band.size(), 150u);
    // Waves: the samples differ, stay in their ranges, and every replica lives.
    EXPECT_NE(model.lab[0], model.lab[50]);
    for (std::uint64_t i = 0; i < model.lab.size(); ++i) {
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_GE(model.lab[i].polar[k], 0.0f);
            EXPECT_LE(std::abs(model.lab[i].moran[k]), 1.0f);
        }
        EXPECT_GT(model.lab[i].population, 0u);
    }
    // The newest band entry, index 149 of 150, shows 6 alive.
    EXPECT_EQ(model.band[149].alive, 6u);
    // Set twice, the rings hold the same again.
    const LabHistory lab = model.lab;
    std::get<ModelEdit>((*steps)[0].action)(model);
    // Applying the same edit again gives an equal history, so the generated lab samples do not
    // depend on what was there before and do not grow.
    EXPECT_EQ(model.lab, lab);

    std::get<ModelEdit>((*steps)[2].action)(model);
    EXPECT_EQ(model.phase_lab.progress, std::optional(std::pair<std::uint64_t, std::uint64_t>(40, 100)));
    // The wait holds while the sweep runs.
    const ScriptStep& wait = (*steps)[4];
    // The wait's predicate is false while progress is set (40 of 100) and true once the "none"
    // edit clears it.
    ASSERT_TRUE(wait.ready);
    EXPECT_FALSE(wait.ready(model));
    std::get<ModelEdit>((*steps)[3].action)(model);
    EXPECT_FALSE(model.phase_lab.progress);
    EXPECT_TRUE(wait.ready(model));
    EXPECT_EQ(std::get<Msg>((*steps)[5].action), Msg(msg::BumpPhaseSteps{-2}));

    // In a runner, the step after the wait goes out only once the sweep is over.
    Recorder recorder;
    auto waiting = parse_script("wait phase_lab.progress\nmsg TogglePlay\n");
    ASSERT_TRUE(waiting);
    ScriptRunner runner(std::move(*waiting));
    model.phase_lab.progress = std::pair<std::uint64_t, std::uint64_t>(3, 16);
    // With progress at 3 of 16, the runner holds at the wait and sends nothing, so both steps
    // remain.
    runner.after_update(model, msg::AnimFrame{}, recorder.handle());
    EXPECT_EQ(runner.remaining(), 2u);
    model.phase_lab.progress.reset();
    runner.after_update(model, msg::AnimFrame{}, recorder.handle());
    // Once progress is cleared, the next update passes the wait and sends TogglePlay.
    EXPECT_EQ(recorder.wait_for(1), (std::vector<Msg>{msg::TogglePlay{}}));
}

TEST(FixtureScript, RunnerWaitsForTheMessageAndForJobs) {
    Recorder recorder;
    const AppHandle handle = recorder.handle();
    auto steps = parse_script("msg TogglePlay\nset interacted 1\nmsg Reseed\n");
    ASSERT_TRUE(steps);
    ScriptRunner runner(std::move(*steps));
    Model model = first_model(std::make_unique<vossmer::clipboard::MemClipboard>());

    // A job outstanding: nothing runs.
    model.plan_pending = true;
    runner.after_update(model, msg::AnimFrame{}, handle);
    EXPECT_EQ(runner.remaining(), 3u);

    // The first message goes out; the edit after it waits for its arrival.
    model.plan_pending = false;
    runner.after_update(model, msg::AnimFrame{}, handle);
    EXPECT_EQ(recorder.wait_for(1), (std::vector<Msg>{msg::TogglePlay{}}));
    // Another AnimFrame does not run the edit, because the runner waits until an update carries
    // the message it sent.
    runner.after_update(model, msg::AnimFrame{}, handle);
    EXPECT_FALSE(model.interacted);

    // Its arrival lets the edit run and the next message go out.
    runner.after_update(model, msg::TogglePlay{}, handle);
    EXPECT_TRUE(model.interacted);
    EXPECT_EQ(recorder.wait_for(2), (std::vector<Msg>{msg::TogglePlay{}, msg::Reseed{}}));
    EXPECT_FALSE(runner.done());
    // The runner counts as done only after Reseed arrives, not when it is sent.
    runner.after_update(model, msg::Reseed{}, handle);
    EXPECT_TRUE(runner.done());
}

}  // namespace
}  // namespace florvane::testing
