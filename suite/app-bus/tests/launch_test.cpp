/*
 * Checks how targets and URLs become command lines and how launched programs behave: expand_target
 * places a target in an argument list, resolve_open_command turns BROWSER into candidates ahead of
 * xdg-open and gio, and open_url, AppEntry::spawn and open, ProcessLauncher and default_browser
 * start recorder scripts from a private PATH. The recorders write their arguments and
 * XDG_DATA_DIRS into an output folder the tests read back. children() scans /proc for this
 * process's children, so the reaping checks can require that every launched program is collected
 * within a bounded wait.
 */
#include <app-bus/launch.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "fake_programs.hpp"

namespace {

using appbus::Action;
using appbus::AppEntry;
using appbus::Exec;
using appbus::IoErrorKind;
using appbus::LaunchOutcome;
using appbus::Wasm;
using suite::testing::ScopedEnv;
using Lines = std::vector<std::string>;

// The children of this process as (pid, state) pairs, read from /proc.
std::vector<std::pair<pid_t, char>> children() {
    std::vector<std::pair<pid_t, char>> found;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return found;
    while (const dirent* item = ::readdir(proc)) {
        const std::string name = item->d_name;
        // Only all-digit names in /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process that ends between the listing and the read gives no
        // line (the read fails with ESRCH), not an error.
        const int file = ::open(("/proc/" + name + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0) continue;
        // One read of 4096 bytes holds the whole stat line.
        char buffer[4096];
        const ssize_t read = ::read(file, buffer, sizeof buffer);
        ::close(file);
        if (read <= 0) continue;
        const std::string stat(buffer, static_cast<std::size_t>(read));
        // The command name may hold ')' or spaces, so parsing starts after the last ')'.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long ppid = 0;
        std::istringstream fields(stat.substr(close + 1));
        // Right after the name come the state letter and then the parent pid.
        fields >> state >> ppid;
        if (ppid == ::getpid()) found.emplace_back(std::stoi(name), state);
    }
    ::closedir(proc);
    return found;
}

// Waits a bounded time for every child of this process to end and be reaped;
// the children still there afterwards.
std::vector<std::pair<pid_t, char>> children_after_reaping() {
    // Rechecks every 20 ms for up to 20 seconds. Whatever is still listed at the end is returned,
    // zombies included.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<std::pair<pid_t, char>> left = children();
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left = children();
    }
    return left;
}

TEST(ExpandTarget, ReplacesPlaceholdersOrAppendsTheTarget) {
    struct Case {
        const char* name;
        Lines args;
        const char* target;
        Lines expected;
    };
    const Case cases[] = {
        {"option then %u", {"--new-window", "%u"}, "http://a", {"--new-window", "http://a"}},
        {"option alone", {"--new-window"}, "http://a", {"--new-window", "http://a"}},
        {"no arguments", {}, "/tmp/x", {"/tmp/x"}},
        {"an argument of codes only goes, the target is appended", {"%f%u"}, "t", {"t"}},
        {"code inside a longer argument: the target on its own", {"--file=%f"}, "/a b", {"--file=", "/a b"}},
        {"target holding a code is not searched", {"%f"}, "x%uy", {"x%uy"}},
        {"other codes copied, target appended", {"%F", "%U", "%s"}, "t", {"%F", "%U", "%s", "t"}},
        {"%% is one literal %", {"%%u"}, "t", {"%u", "t"}},
        {"code at the end cut short", {"50%"}, "t", {"50%", "t"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(appbus::expand_target(c.args, c.target), c.expected);
    }
}

TEST(ResolveOpenCommand, BrowserSettingThenTheTwoFallbacks) {
    const Lines xdg = {"xdg-open", "U"};
    const Lines gio = {"gio", "open", "U"};
    struct Case {
        const char* name;
        std::optional<std::string_view> browser;
        std::vector<Lines> expected;
    };
    const Case cases[] = {
        {"no setting", std::nullopt, {xdg, gio}},
        {"one program", "firefox", {{"firefox", "U"}, xdg, gio}},
        {"two programs, the second with %s",
         "lynx -dump:w3m %s --x=%s",
         {{"lynx", "-dump", "U"}, {"w3m", "U", "--x="}, xdg, gio}},
        {"blank pieces add nothing", " : ::\t: a :", {{"a", "U"}, xdg, gio}},
        {"words split at any white space", "b\u00a0-x\u3000%s", {{"b", "-x", "U"}, xdg, gio}},
        {"empty setting", "", {xdg, gio}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(appbus::resolve_open_command("U", c.browser), c.expected);
    }
}

TEST(OpenUrl, FallsBackAlongTheCandidates) {
    fake::FakePath fake;
    fake.recorder("gio");
    fake.recorder("xdg-open");
    struct Case {
        const char* name;
        std::optional<std::string> browser;
        bool with_xdg_open;
        const char* used;
        Lines args;
    };
    const Case cases[] = {
        {"browser setting first",
         "xdg-open --via-browser %s",
         true,
         "xdg-open",
         {"--via-browser", "https://a.b/c"}},
        {"missing browser, then xdg-open", "no-such-browser", true, "xdg-open", {"https://a.b/c"}},
        {"empty BROWSER is unset", "", true, "xdg-open", {"https://a.b/c"}},
        {"no xdg-open: gio", std::nullopt, false, "gio", {"open", "https://a.b/c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv browser("BROWSER", c.browser);
        // The removal lasts for the rest of the loop, so this case has to stay last.
        if (!c.with_xdg_open) std::filesystem::remove(fake.bin.file("xdg-open"));
        auto process = appbus::open_url("https://a.b/c");
        ASSERT_TRUE(process.has_value()) << process.error().message;
        EXPECT_EQ(process->wait(), 0);
        EXPECT_EQ(fake.lines(c.used), c.args);
        // Clears the record, so a later case using the same program reads only its own lines.
        std::filesystem::remove(fake.out.file(c.used));
    }
}

TEST(OpenUrl, ReportsTheLastStartErrorWhenNothingStarts) {
    fake::FakePath fake;
    // The fake PATH holds neither xdg-open nor gio, so all three candidates fail with not_found,
    // and the error comes from gio, the last one tried.
    ScopedEnv browser("BROWSER", "no-such-browser");
    auto process = appbus::open_url("http://a");
    ASSERT_FALSE(process.has_value());
    EXPECT_EQ(process.error().kind, IoErrorKind::not_found);
    EXPECT_NE(process.error().message.find("\"gio\""), std::string::npos) << process.error().message;
}

TEST(OpenUrl, PassesTheEnvironmentUnchanged) {
    fake::FakePath fake;
    fake.recorder("xdg-open");
    ScopedEnv browser("BROWSER", std::nullopt);
    ScopedEnv dirs("XDG_DATA_DIRS", std::nullopt);
    auto process = appbus::open_url("mailto:a@b.c");
    ASSERT_TRUE(process.has_value()) << process.error().message;
    ASSERT_EQ(process->wait(), 0);
    // open_url keeps XDG_DATA_DIRS unset, unlike an Exec spawn, which fills in a default (see
    // Spawn below).
    EXPECT_EQ(fake.lines("xdg-open.env"), Lines{"<unset>"});
}

TEST(Refusals, OptionLikeTargetsAndForeignSchemesStartNothing) {
    fake::FakePath fake;
    fake.recorder("xdg-open");
    fake.recorder("viewer");
    ScopedEnv browser("BROWSER", std::nullopt);
    const AppEntry viewer{.launch = Exec{"viewer", {"%f"}}, .id = "v", .label = "V"};

    struct Case {
        const char* name;
        const char* text;
        bool as_url;
        bool refused;
    };
    const Case cases[] = {
        {"URL that looks like an option", "--help", true, true},
        {"javascript URL", "javascript:alert(1)", true, true},
        {"ftp URL", "ftp://a/b", true, true},
        {"plain path", "/etc/passwd", true, true},
        {"scheme letters in capitals are fine", "HTTPS://a", true, false},
        {"file URL", "file:///tmp/x", true, false},
        {"target that looks like an option", "-rf", false, true},
        {"same file written as a path", "./-rf", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* program = c.as_url ? "xdg-open" : "viewer";
        std::filesystem::remove(fake.out.file(program));
        std::optional<appbus::Process> process;
        std::optional<appbus::IoError> error;
        if (c.as_url) {
            auto r = appbus::open_url(c.text);
            if (r)
                process = std::move(*r);
            else
                error = r.error();
        } else {
            auto r = viewer.open(c.text);
            if (r)
                process = std::move(**r);
            else
                error = r.error();
        }
        if (c.refused) {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->kind, IoErrorKind::invalid_input);
            EXPECT_FALSE(error->message.empty());
            EXPECT_FALSE(std::filesystem::exists(fake.out.file(program)));
        } else {
            ASSERT_TRUE(process.has_value()) << error->message;
            ASSERT_EQ(process->wait(), 0);
            EXPECT_EQ(fake.lines(program), Lines{c.text});
        }
    }
}

TEST(Spawn, EachLaunchKindGetsItsCommandLineAndEnvironment) {
    fake::FakePath fake;
    fake.recorder("app");
    fake.recorder("vossmer-wasm-open");
    struct Case {
        const char* name;
        AppEntry entry;
        std::optional<std::string> data_dirs;
        const char* program;
        Lines args;
        const char* seen_data_dirs;
    };
    const Case cases[] = {
        {"exec, XDG_DATA_DIRS unset",
         {.launch = Exec{"app", {"-a", "b c"}}, .id = "x", .label = "X"},
         std::nullopt,
         "app",
         {"-a", "b c"},
         "/usr/local/share:/usr/share"},
        {"exec, XDG_DATA_DIRS blank",
         {.launch = Exec{"app"}, .id = "x", .label = "X"},
         " \t",
         "app",
         {},
         "/usr/local/share:/usr/share"},
        {"exec, XDG_DATA_DIRS set",
         {.launch = Exec{"app"}, .id = "x", .label = "X"},
         "/opt/share",
         "app",
         {},
         "/opt/share"},
        {"wasm with grant and label",
         {.launch = Wasm{"abc", "fs:read"}, .id = "w", .label = "Mi módulo"},
         std::nullopt,
         "vossmer-wasm-open",
         {"--hash", "abc", "--grant", "fs:read", "--name", "Mi módulo"},
         "<unset>"},
        {"wasm, empty label, no grant",
         {.launch = Wasm{"abc"}, .id = "w", .label = ""},
         " ",
         "vossmer-wasm-open",
         {"--hash", "abc"},
         " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv dirs("XDG_DATA_DIRS", c.data_dirs);
        auto process = c.entry.spawn();
        ASSERT_TRUE(process.has_value()) << process.error().message;
        ASSERT_TRUE(process->has_value());
        ASSERT_EQ((*process)->wait(), 0);
        EXPECT_EQ(fake.lines(c.program), c.args);
        EXPECT_EQ(fake.lines(std::string(c.program) + ".env"), Lines{c.seen_data_dirs});
    }
}

TEST(Spawn, ActionsAndWasmModulesOpenNothing) {
    fake::FakePath fake;
    fake.recorder("vossmer-wasm-open");
    const AppEntry action{.launch = Action{"mostrar"}, .id = "a", .label = "A"};
    const AppEntry wasm{.launch = Wasm{"abc"}, .id = "w", .label = "W"};
    for (const AppEntry* entry : {&action, &wasm}) {
        SCOPED_TRACE(entry->id);
        // open succeeds but gives no process for an action or a wasm module.
        auto opened = entry->open("/tmp/x");
        ASSERT_TRUE(opened.has_value());
        EXPECT_FALSE(opened->has_value());
    }
    auto spawned = action.spawn();
    ASSERT_TRUE(spawned.has_value());
    EXPECT_FALSE(spawned->has_value());
    // The wasm runner never ran, not even through open.
    EXPECT_FALSE(std::filesystem::exists(fake.out.file("vossmer-wasm-open")));
}

TEST(ProcessLauncher, ReportsStartedNothingOrTheFailureText) {
    fake::FakePath fake;
    fake.recorder("app");
    appbus::ProcessLauncher launcher;
    struct Case {
        const char* name;
        AppEntry entry;
        LaunchOutcome::Kind kind;
    };
    const Case cases[] = {
        {"exec", {.launch = Exec{"app"}, .id = "x", .label = "X"}, LaunchOutcome::Kind::started},
        {"action", {.launch = Action{"a"}, .id = "a", .label = "A"}, LaunchOutcome::Kind::nothing_started},
        {"missing program",
         {.launch = Exec{"no-such-app"}, .id = "m", .label = "M"},
         LaunchOutcome::Kind::failed},
        {"missing runner",
         {.launch = Wasm{"h", "secreto"}, .id = "w", .label = "W"},
         LaunchOutcome::Kind::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LaunchOutcome outcome = launcher.launch(c.entry);
        EXPECT_EQ(outcome.kind, c.kind);
        if (c.kind == LaunchOutcome::Kind::failed) {
            // The failure text is in Spanish and must carry this phrase.
            EXPECT_NE(outcome.failure.find("no se pudo iniciar"), std::string::npos) << outcome.failure;
            // The failure names the program, never its arguments (the grant).
            EXPECT_EQ(outcome.failure.find("secreto"), std::string::npos) << outcome.failure;
        }
    }
    EXPECT_TRUE(children_after_reaping().empty());  // before the fake folder goes
}

TEST(DefaultBrowser, ReadsTheQueryOutput) {
    fake::FakePath fake;
    struct Case {
        const char* name;
        const char* body;  // nullptr: no xdg-mime at all
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"id with blanks around",
         "printf '%s|' \"$@\" > \"$FV_FAKE_OUT/args\"; echo 'noise' >&2; "
         "printf '  ondral.desktop \\n'",
         "ondral.desktop"},
        {"only white space", "printf ' \\n\\t'", std::nullopt},
        {"failing query that prints an id", "echo x.desktop; exit 3", "x.desktop"},
        {"invalid bytes replaced", "printf 'a\\377b\\n'", "a\uFFFDb"},
        {"no query program", nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.body != nullptr)
            fake.program("xdg-mime", c.body);
        else
            std::filesystem::remove(fake.bin.file("xdg-mime"));
        EXPECT_EQ(appbus::default_browser(), c.expected);
    }
    // Only the first case's script writes "args", and later cases never touch it, so this checks
    // the arguments of that first query.
    EXPECT_EQ(fake.out.read("args"), "query|default|x-scheme-handler/https|");
}

TEST(Reaping, NoZombieIsLeftAfterLaunches) {
    fake::FakePath fake;
    fake.recorder("app");
    fake.recorder("xdg-open");
    ScopedEnv browser("BROWSER", std::nullopt);
    appbus::ProcessLauncher launcher;
    const AppEntry app{.launch = Exec{"app"}, .id = "x", .label = "X"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(launcher.launch(app).kind, LaunchOutcome::Kind::started);
        // The returned process object is dropped at once, and its child must still be reaped.
        ASSERT_TRUE(app.open("/tmp/x").has_value());  // dropped at once
        ASSERT_TRUE(appbus::open_url("https://a").has_value());
        (void)appbus::default_browser();
    }
    // The fake programs end at once: every one must be collected.
    for (const auto& [pid, state] : children_after_reaping())
        ADD_FAILURE() << "child " << pid << " left in state " << state;
}

}  // namespace
