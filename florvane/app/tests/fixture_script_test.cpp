// The screen fixture's script: what each line parses to, which lines fail and
// where, and the runner's pace (one message at a time, none while a job runs,
// edits at once).

#include "fixture_script.hpp"
#include "app_testing.hpp"

#include <florvane-app/start.hpp>
#include <vossmer-clipboard/clipboard.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace florvane::testing {
namespace {

TEST(FixtureScript, LinesParseToMessagesAndEdits) {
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
        SCOPED_TRACE((*steps)[i].line);
        ASSERT_TRUE(std::holds_alternative<Msg>((*steps)[i].action));
        EXPECT_EQ(std::get<Msg>((*steps)[i].action), messages[i]);
    }

    Model model = first_model(std::make_unique<vossmer::clipboard::MemClipboard>());
    const std::uint64_t id = model.next_toast_id;
    std::get<ModelEdit>((*steps)[5].action)(model);
    std::get<ModelEdit>((*steps)[6].action)(model);
    ASSERT_EQ(model.toasts.size(), 1u);
    EXPECT_EQ(model.toasts[0].message, "No se pudo  guardar");
    EXPECT_EQ(model.toasts[0].kind, vossmer::controls::ToastKind::Error);
    EXPECT_EQ(model.toasts[0].id, id);
    EXPECT_EQ(model.next_toast_id, id + 1);
    EXPECT_GT(model.toasts[0].expires_at, model.toast_clock->now() + std::chrono::minutes(59));
    EXPECT_TRUE(model.interacted);
}

TEST(FixtureScript, ErrorsNameTheLine) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases{
        {"wait 3", "guion:1: paso desconocido «wait»"},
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
    runner.after_update(model, msg::AnimFrame{}, handle);
    EXPECT_FALSE(model.interacted);

    // Its arrival lets the edit run and the next message go out.
    runner.after_update(model, msg::TogglePlay{}, handle);
    EXPECT_TRUE(model.interacted);
    EXPECT_EQ(recorder.wait_for(2), (std::vector<Msg>{msg::TogglePlay{}, msg::Reseed{}}));
    EXPECT_FALSE(runner.done());
    runner.after_update(model, msg::Reseed{}, handle);
    EXPECT_TRUE(runner.done());
}

}  // namespace
}  // namespace florvane::testing
