// Hostile files and handlers around the registry and launching: files that are
// not small regular files, TOML nested past what the parser can take, queries
// that never end, shells wrapped around handlers, NUL bytes, relative
// programs, inherited descriptors and foreign schemes. Every test is bounded in
// time, so a regression fails instead of hanging.

#include <app-bus/app_file.hpp>
#include <app-bus/desktop_entries.hpp>
#include <app-bus/launch.hpp>
#include <app-bus/registry.hpp>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <suite-testing/temp_env.hpp>

#include "../src/reaper.hpp"
#include "fake_programs.hpp"

namespace {

namespace fs = std::filesystem;
using appbus::AppEntry;
using appbus::AppRegistry;
using appbus::Command;
using appbus::Exec;
using appbus::IoErrorKind;
using suite::testing::ScopedEnv;
using suite::testing::TempDir;
using Lines = std::vector<std::string>;
using namespace std::string_literals;

// Ends the test process when a test takes longer than `seconds`.
struct Deadline {
    // alarm's default SIGALRM action ends the whole test binary, so a hang becomes a failure
    // instead of a stuck run. A process has only one pending alarm, so a second Deadline would
    // replace the first.
    explicit Deadline(unsigned seconds) { ::alarm(seconds); }
    // Cancels the pending alarm, so this test's timer cannot end a later test.
    ~Deadline() { ::alarm(0); }
};

// The applications folder and the desktop entry folders, temporary and empty.
struct Folders {
    TempDir config{"XDG_CONFIG_HOME"};
    TempDir data{"XDG_DATA_HOME"};
    TempDir system;
    // With the empty `system` folder alone in XDG_DATA_DIRS, no desktop entry installed on the
    // machine reaches the registry under test.
    ScopedEnv dirs{"XDG_DATA_DIRS", system.path().native()};

    // The path the tests write through config.write("vandrimo/apps/..."); the registry reads
    // description files from here.
    fs::path apps() const { return config.file("vandrimo/apps"); }
    fs::path desktops() const { return data.file("applications"); }
};

// A file of `size` bytes with no block written.
void sparse_file(const fs::path& path, off_t size) {
    // A failed ASSERT in this void helper only returns from the helper, and the calling test goes
    // on.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // ftruncate grows the file without writing data, so the file reports over a megabyte while
    // using no blocks.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

// Keeps the registry's order, so comparing these lines checks order as well as content.
Lines labels(const AppRegistry& registry) {
    Lines out;
    for (const AppEntry& e : registry.entries())
        out.push_back(e.label);
    return out;
}

TEST(HostileFiles, TheRegistrySkipsWhatIsNotASmallRegularFile) {
    Deadline deadline(30);
    Folders f;
    f.config.write("vandrimo/apps/ok.toml", "id = \"ok\"\nlabel = \"OK\"\n[launch]\nexec = \"ok\"\n");
    f.data.write("applications/ok.desktop", "[Desktop Entry]\nType=Application\nName=Desk OK\nExec=ok\n");
    // A name that would steer a terminal: its CSI must reach the line escaped.
    f.config.write("vandrimo/apps/csi\u009b2J.toml", "id = \n");
    // Each folder gets a FIFO, a symlink to a device and an oversized sparse file, each named with
    // the extension that folder's reader looks for, so none is skipped by name alone.
    for (const fs::path& dir : {f.apps(), f.desktops()}) {
        const std::string ext = dir == f.apps() ? ".toml" : ".desktop";
        // Opening a FIFO for reading blocks until a writer appears, and none ever does. A reader
        // that opened it without checking would hang until the deadline.
        ASSERT_EQ(::mkfifo((dir / ("pipe" + ext)).c_str(), 0600), 0);
        // A regular-looking name leading to a character device whose reads never reach an end.
        fs::create_symlink("/dev/zero", dir / ("zero" + ext));
        // (1 << 20) + 1 = 1048577 bytes, one byte past 1 MiB, which the test expects to be over
        // the maximum size.
        sparse_file(dir / ("huge" + ext), (off_t{1} << 20) + 1);
    }

    // The registry reports unreadable files on stderr, so stderr is captured around discovery
    // only.
    testing::internal::CaptureStderr();
    const AppRegistry registry = AppRegistry::discover_merged();
    const std::string err = testing::internal::GetCapturedStderr();

    // Only the two valid files survive, and the desktop entry's label comes first.
    EXPECT_EQ(labels(registry), (Lines{"Desk OK", "OK"}));
    struct Line {
        std::string file;
        std::string says;
    };
    // Desktop entries that cannot be read stay silent, but for the too large.
    const Line lines[] = {
        {"vandrimo/apps/pipe.toml", ": no es un archivo regular\n"},
        {"vandrimo/apps/zero.toml", ": no es un archivo regular\n"},
        {"vandrimo/apps/huge.toml", ": supera el tamaño máximo\n"},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.file);
        // Each message names the full path in double quotes and ends with the reason and a
        // newline.
        const std::string expected =
            "app-bus: no se pudo leer \"" + f.config.file(line.file).native() + "\"" + line.says;
        EXPECT_NE(err.find(expected), std::string::npos) << err;
    }
    const std::string huge_desktop = "app-bus: no se pudo leer \"" +
                                     (f.desktops() / "huge.desktop").native() +
                                     "\": supera el tamaño máximo\n";
    EXPECT_NE(err.find(huge_desktop), std::string::npos) << err;
    EXPECT_NE(err.find("csi\\u{9b}2J.toml\" no declara una app válida"), std::string::npos) << err;
    // The raw byte itself must never reach stderr.
    EXPECT_EQ(err.find("\u009b"), std::string::npos);
    // Five lines: pipe.toml, zero.toml, huge.toml, huge.desktop and the csi file. This proves the
    // desktop FIFO and the desktop device link write nothing.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 5) << err;
}

// dotted(3) gives "k.k.k". Any count below 2 gives "k".
std::string dotted(int segments) {
    std::string key = "k";
    for (int i = 1; i < segments; ++i)
        key += ".k";
    return key;
}

// A description file with `extra` lines before its launch table.
std::string description(std::string_view extra) {
    // `extra` lands in the root table before [launch], so a case changes only the keys under test
    // and the file stays valid otherwise.
    return "id = \"d\"\nlabel = \"D\"\n" + std::string(extra) + "\n[launch]\nexec = \"d\"\n";
}

TEST(HostileFiles, TomlNestedTooDeepIsRefusedBeforeTheParser) {
    Deadline deadline(30);
    // Nesting goes one level past 256: 257 opening brackets followed by 257 closing ones.
    std::string arrays = "x = " + std::string(257, '[') + std::string(257, ']');
    std::string tables = "x = ";
    // Five inline tables, each keyed by 60 segments, so 5 × 60 = 300 key segments in all, although
    // each key alone is under 64.
    for (int i = 0; i < 5; ++i)
        tables += "{ " + dotted(60) + " = ";
    tables += "1" + std::string(5, '}');
    struct Case {
        const char* name;
        std::string text;
        bool refused;
    };
    // 64 segments pass and 65 fail, so the per-key limit lies between them. A 64-segment header
    // plus a 64-segment key also passes, so header and key are not summed against that limit.
    const Case cases[] = {
        {"a key of 64 segments", description(dotted(64) + " = 1"), false},
        {"a key of 65 segments", description(dotted(65) + " = 1"), true},
        {"a header of 65 segments", description("[" + dotted(65) + "]\nv = 1"), true},
        {"an array table header of 65 segments", description("[[" + dotted(65) + "]]\nv = 1"), true},
        {"a header and its key adding up", description("[" + dotted(64) + "]\n" + dotted(64) + " = 1"),
         false},
        {"dots in strings, comments and numbers do not count",
         description("s = \"" + dotted(100) + "\"\nm = '''\n" + dotted(100) + "\n'''\n# " + dotted(100) +
                     "\nf = 1.5\n'" + dotted(100) + "' = 2"),
         false},
        {"257 nested arrays", description(arrays), true},
        {"inline tables whose dotted keys add up past 256", description(tables), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parses the text directly, with no registry or files involved.
        const auto file = appbus::AppFile::from_toml(c.text);
        if (c.refused) {
            ASSERT_FALSE(file.has_value());
            EXPECT_EQ(file.error().kind, appbus::AppFileErrorKind::too_deep) << file.error().message;
        } else {
            // gtest evaluates the streamed message only on failure, so error() is called only when
            // there is no value.
            EXPECT_TRUE(file.has_value()) << file.error().message;
        }
    }
}

// What reading one text gave, on a thread of its own with a small stack.
struct SmallStackRead {
    std::string text;
    std::optional<appbus::AppFileErrorKind> error;
    // Stays false unless the thread body ran to its end, which catches a thread that never ran or
    // died early.
    bool done = false;
};

// Has the void*(void*) shape that pthread_create needs. The argument is the SmallStackRead owned
// by the test.
void* read_on_small_stack(void* arg) {
    auto* read = static_cast<SmallStackRead*>(arg);
    const auto file = appbus::AppFile::from_toml(read->text);
    if (!file) read->error = file.error().kind;
    // Written last. pthread_join orders every write here before the test reads `read`.
    read->done = true;
    return nullptr;
}

TEST(HostileFiles, ThirtyThousandSegmentsFailOnASmallStackInsteadOfCrashing) {
    Deadline deadline(30);
    for (const std::string& text :
         {description(dotted(30000) + " = 1"), description("[" + dotted(30000) + "]")}) {
        SCOPED_TRACE(text.size());
        SmallStackRead read{.text = text, .error = std::nullopt};
        pthread_attr_t attr;
        ASSERT_EQ(::pthread_attr_init(&attr), 0);
        // 256 × 1024 = 262144 bytes, far below glibc's usual default thread stack. A 30000-segment
        // input must be refused before it can use up that stack, since an overflow would end the
        // whole binary.
        ASSERT_EQ(::pthread_attr_setstacksize(&attr, 256 * 1024), 0);
        pthread_t thread;
        ASSERT_EQ(::pthread_create(&thread, &attr, read_on_small_stack, &read), 0);
        ::pthread_join(thread, nullptr);
        ::pthread_attr_destroy(&attr);
        EXPECT_TRUE(read.done);
        EXPECT_EQ(read.error, appbus::AppFileErrorKind::too_deep);
    }
}

// The state letter of a process in /proc ('Z' for a zombie); none when gone.
std::optional<char> process_state(pid_t pid) {
    // /proc/<pid>/stat reads as "pid (comm) S ...". A vanished process yields an empty string.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may itself hold ')' or spaces, so the search starts from the
    // last ')'. The state letter sits two characters after it.
    const std::size_t close = stat.rfind(')');
    // Covers a missing file and a line cut off before the state letter.
    if (close == std::string::npos || close + 2 >= stat.size()) return std::nullopt;
    return stat[close + 2];
}

// Whether `pid` is gone or a zombie (killed, waiting for whoever adopted it),
// looked at for up to five seconds.
bool stopped(pid_t pid) {
    // Polls every 20 ms for up to 5 seconds, about 250 looks.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (true) {
        const auto state = process_state(pid);
        // A zombie no longer runs. Reaping it falls to its own parent, which this test does not
        // wait for.
        if (!state || *state == 'Z') return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(HostileHandlers, TheBrowserQueryIsStoppedWhenItHangs) {
    Deadline deadline(60);
    fake::FakePath fake;
    struct Case {
        const char* name;
        const char* script;
    };
    // Each records the pid of a process it leaves behind in "<out>/left".
    const Case cases[] = {
        {"never exits", "echo $$ > \"$FV_FAKE_OUT/left\"; exec /bin/sleep 1000"},
        {"exits while its child keeps the output open",
         "/bin/sleep 1000 & echo $! > \"$FV_FAKE_OUT/left\"; echo firefox.desktop; exit 0"},
        {"closes its output and stays alive",
         "echo $$ > \"$FV_FAKE_OUT/left\"; exec >&-; exec /bin/sleep 1000"},
        {"prints without end",
         "echo $$ > \"$FV_FAKE_OUT/left\"; while :; do echo aaaaaaaaaaaaaaaaaaaaaaaa; done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewrites the single xdg-mime for each case, so the cases share one PATH.
        fake.program("xdg-mime", c.script);
        const auto start = std::chrono::steady_clock::now();
        testing::internal::CaptureStderr();
        const std::optional<std::string> browser = appbus::default_browser();
        const std::string err = testing::internal::GetCapturedStderr();
        const auto took = std::chrono::steady_clock::now() - start;

        EXPECT_EQ(browser, std::nullopt);
        // Well under the 60-second deadline, so the query's own time limit is what ends each case.
        EXPECT_LT(took, std::chrono::seconds(10));
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("app-bus: consulta del navegador detenida: \"xdg-mime\""), std::string::npos)
            << err;
        const std::string left = fake.out.read("left");
        ASSERT_FALSE(left.empty());
        // default_browser must also stop the process each script leaves behind, including the
        // background sleep in the second case.
        EXPECT_TRUE(stopped(std::stoi(left)));
        // Removed so that the next case cannot read a stale pid.
        fs::remove(fake.out.file("left"));
    }
}

// Given to Reaper as its way to start a thread. Returning false leaves the reaper without one,
// which threaded() confirms below.
bool cannot_start_thread(appbus::detail::Reaper&) {
    return false;
}

// argv is taken by value so that the nullptr terminator is added to a copy. posix_spawn uses
// `program` as given, with no PATH search, and passes this process's environment. Returns -1 when
// the spawn fails.
pid_t spawn_raw(const char* program, std::vector<char*> argv) {
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Blocks until `pid` has ended, without reaping it.
void await_end(pid_t pid) {
    siginfo_t info{};
    // WNOWAIT waits for the exit but leaves the zombie, so the reaper still has something to
    // collect. Only EINTR retries; any other error ends the wait.
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
}

bool reaped(pid_t pid) {
    int status = 0;
    // WNOHANG returns 0 for a child still running. Only ECHILD shows that someone has already
    // reaped `pid`.
    return ::waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD;
}

TEST(Reaper, WithoutAThreadEndedChildrenAreReapedAtTheNextCall) {
    Deadline deadline(30);
    appbus::detail::Reaper reaper(cannot_start_thread);
    std::string sleep_seconds = "1000";
    // sleep needs a mutable char*, so the argument lives in a std::string. This child stays
    // running to keep one entry pending.
    const pid_t running = spawn_raw("/bin/sleep", {const_cast<char*>("sleep"), sleep_seconds.data()});
    ASSERT_GT(running, 0);
    reaper.adopt(running);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const pid_t pid = spawn_raw("/bin/true", {const_cast<char*>("true")});
        ASSERT_GT(pid, 0);
        // The child has already ended before adopt, so adopt itself must reap it, as no thread
        // will.
        await_end(pid);
        reaper.adopt(pid);
        EXPECT_TRUE(reaped(pid));
    }
    EXPECT_FALSE(reaper.threaded());
    EXPECT_EQ(reaper.pending(), 1u);  // still running

    ::kill(running, SIGKILL);
    await_end(running);
    // Without a thread, poll is what collects the killed child.
    reaper.poll();
    EXPECT_TRUE(reaped(running));
    EXPECT_EQ(reaper.pending(), 0u);
}

// A PATH of fake programs with the real shell and the tools its scripts use.
struct ShellPath : fake::FakePath {
    ShellPath() {
        // PATH holds only `bin`, so the shell and the tools its scripts name are linked in beside
        // the fake programs.
        for (const char* tool : {"/bin/sh", "/usr/bin/touch", "/bin/cat", "/bin/echo"})
            fs::create_symlink(tool, bin.file(fs::path(tool).filename().native()));
    }
};

TEST(HostileHandlers, NoShellFindsTheTargetInsideItsScript) {
    Deadline deadline(30);
    ShellPath fake;
    Folders f;
    // Any run of `touch` on this path creates it, so its absence proves no target text ever
    // reached a shell as script.
    const std::string marker = fake.out.file("M").native();
    f.config.write("vandrimo/apps/sh.toml",
                   "id = \"sh\"\nlabel = \"Sh\"\nhandles = [\"text/plain\"]\n[launch]\nexec = \"sh\"\n"
                   "args = [\"-c\", \"echo %f\"]\n");
    f.data.write(
        "applications/sh.desktop",
        "[Desktop Entry]\nType=Application\nName=Desk\nMimeType=text/x-desk;\nExec=sh -c \"echo %f\"\n");
    const AppRegistry registry = AppRegistry::discover_merged();

    struct Case {
        const char* name;
        std::optional<std::string> browser;  // open_url when set, else open_with
        const char* mime;
        std::string target;
    };
    const Case cases[] = {
        {"BROWSER with %s after a shell's script", "sh -c :;%s", "", "http://x/;touch " + marker},
        {"BROWSER with %s inside the script", "sh -c echo%s", "", "http://x/;touch${IFS}" + marker},
        {"description file running echo %f in a shell", {}, "text/plain", "/none;touch " + marker},
        {"desktop entry quoting echo %f for a shell", {}, "text/x-desk", "/none;touch " + marker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A nullopt unsets BROWSER, so the two registry cases run without it.
        ScopedEnv browser("BROWSER", c.browser);
        std::optional<appbus::Process> process;
        if (c.browser) {
            auto opened = appbus::open_url(c.target);
            ASSERT_TRUE(opened.has_value()) << opened.error().message;
            process = std::move(*opened);
        } else {
            auto opened = registry.open_with(c.mime, c.target);
            ASSERT_TRUE(opened.has_value()) << opened.error().message;
            // open_with succeeds with an optional result whose own process is optional, and both
            // must be present here.
            ASSERT_TRUE(opened->has_value() && (*opened)->process.has_value());
            process = std::move(*(*opened)->process);
        }
        (void)process->wait();
        EXPECT_FALSE(fs::exists(marker));
    }
}

TEST(HostileHandlers, ExecLinesFollowTheDesktopEntryQuotingRules) {
    Deadline deadline(30);
    Folders f;
    struct Case {
        const char* name;
        std::string exec;
        std::optional<Exec> launch;  // none: the entry is rejected
        Lines opened;                // the arguments when opened with "t"
    };
    const Case cases[] = {
        {"a quoted program path with spaces",
         R"("/opt/My App/bin/app" --flag)",
         Exec{"/opt/My App/bin/app", {"--flag"}},
         {"--flag", "t"}},
        {"a field code inside a quoted script",
         R"(sh -c "cmd %f")",
         Exec{"sh", {"-c", "cmd "}},
         {"-c", "cmd ", "t"}},
        {"the four escapes inside quotes",
         R"(p "q\"\\\`\$" "\n")",
         Exec{"p", {"q\"\\`$", "\\n"}},
         {"q\"\\`$", "\\n", "t"}},
        {"%% decoded once", "p %%f 100%% %%", Exec{"p", {"%%f", "100%", "%"}}, {"%f", "100%", "%", "t"}},
        {"a quoted field code alone goes", R"(p "%f" "")", Exec{"p", {""}}, {"", "t"}},
        {"an option with its value in one word", "p --file=%f", Exec{"p", {"--file="}}, {"--file=", "t"}},
        {"an open quote rejects the entry", R"(p "open)", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.data.write("applications/q.desktop",
                     "[Desktop Entry]\nType=Application\nName=Q\nExec=" + c.exec + "\n");
        const std::vector<AppEntry> found = appbus::discover_desktop_entries();
        if (!c.launch) {
            // A rejected Exec line drops the whole entry rather than keeping a cut command.
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        const auto* exec = std::get_if<Exec>(&found[0].launch);
        ASSERT_NE(exec, nullptr);
        EXPECT_EQ(*exec, *c.launch);
        EXPECT_EQ(appbus::expand_target(exec->args, "t"), c.opened);
    }

    // Started without a target, a literal percent sign is decoded once too.
    fake::FakePath fake;
    fake.recorder("rec");
    f.data.write("applications/q.desktop",
                 "[Desktop Entry]\nType=Application\nName=Q\nExec=rec --fmt=%%u 100%%\n");
    const std::vector<AppEntry> found = appbus::discover_desktop_entries();
    ASSERT_EQ(found.size(), 1u);
    // spawn without a target still decodes %% once: "%%u" becomes "%u" and "100%%" becomes "100%".
    auto process = found[0].spawn();
    ASSERT_TRUE(process.has_value() && process->has_value());
    EXPECT_EQ((*process)->wait(), 0);
    EXPECT_EQ(fake.lines("rec"), (Lines{"--fmt=%u", "100%"}));
}

TEST(HostileHandlers, NulBytesRefuseTheLaunchInsteadOfCuttingTheText) {
    Deadline deadline(30);
    fake::FakePath fake;
    fake.recorder("viewer");
    fake.recorder("xdg-open");
    // Unset, so open_url falls to the xdg-open recorder, which would record a URL that got
    // through.
    ScopedEnv browser("BROWSER", std::nullopt);
    const AppEntry viewer{.launch = Exec{"viewer", {"%f"}}, .id = "v", .label = "V"};
    struct Case {
        const char* name;
        std::function<std::optional<appbus::IoError>()> launch;
    };
    // Turns any expected-like launch result into its error, or nullopt on success.
    const auto error_of = [](auto result) -> std::optional<appbus::IoError> {
        if (result) return std::nullopt;
        return result.error();
    };
    const Case cases[] = {
        {"target", [&] { return error_of(viewer.open("safe.txt\0--evil"s)); }},
        {"URL", [&] { return error_of(appbus::open_url("http://a/\0--evil"s)); }},
        {"program",
         [&] { return error_of(AppEntry{.launch = Exec{"viewer\0x"s}, .id = "n", .label = "N"}.spawn()); }},
        {"argument",
         [&] {
             return error_of(AppEntry{.launch = Exec{"viewer", {"a\0b"s}}, .id = "n", .label = "N"}.spawn());
         }},
        {"variable",
         [&] {
             return error_of(Command{"viewer", {}, {{"X", "a\0b"s}}}.start());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = c.launch();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind, IoErrorKind::invalid_input) << error->message;
    }
    // Neither recorder ran, so each refusal came before any process started.
    EXPECT_FALSE(fs::exists(fake.out.file("viewer")));
    EXPECT_FALSE(fs::exists(fake.out.file("xdg-open")));
}

// Runs the scope in `dir`, and back in the folder it started in afterwards.
struct InFolder {
    // Default member initializers run before the constructor body, so this holds the folder from
    // before the change.
    fs::path before = fs::current_path();
    explicit InFolder(const fs::path& dir) { fs::current_path(dir); }
    ~InFolder() { fs::current_path(before); }
};

TEST(HostileHandlers, RelativeProgramsAndPathEntriesRunNothing) {
    Deadline deadline(30);
    fake::FakePath fake;
    fake.recorder("xdg-open");
    TempDir here;
    const std::string marker = fake.out.file("ran").native();
    // Each name is an executable script that creates the marker, so running any of them through a
    // relative lookup would show.
    for (const char* name : {"prog", "evil/prog", "bin/prog", "http:/x"}) {
        here.write(name, "#!/bin/sh\n: > \"" + marker + "\"\n");
        ::chmod(here.file(name).c_str(), 0755);
    }
    // With the working folder at `here`, each relative name below would resolve to one of those
    // scripts.
    InFolder cwd(here.path());
    struct Case {
        const char* name;
        const char* path;
        std::function<std::expected<appbus::Process, appbus::IoError>()> start;
        IoErrorKind kind;
    };
    const Case cases[] = {
        {"a relative program path", nullptr, [] { return Command{"evil/prog"}.start(); },
         IoErrorKind::invalid_input},
        {"an empty PATH entry", ":", [] { return Command{"prog"}.start(); }, IoErrorKind::not_found},
        {"relative PATH entries", ".:bin", [] { return Command{"prog"}.start(); }, IoErrorKind::not_found},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ScopedEnv> path;
        // Only cases that name a PATH replace it, for the length of the case.
        if (c.path) path.emplace("PATH", c.path);
        const auto started = c.start();
        ASSERT_FALSE(started.has_value());
        EXPECT_EQ(started.error().kind, c.kind) << started.error().message;
    }
    {
        // The URL would name "./http:/x" as the program; xdg-open opens it.
        SCOPED_TRACE("BROWSER turning the URL into a program");
        // With BROWSER of only %s, the whole URL would become the candidate program.
        ScopedEnv browser("BROWSER", "%s");
        auto process = appbus::open_url("http://x");
        ASSERT_TRUE(process.has_value()) << process.error().message;
        EXPECT_EQ(process->wait(), 0);
        // The URL reaches xdg-open alone, as its single argument.
        EXPECT_EQ(fake.lines("xdg-open"), Lines{"http://x"});
    }
    // Checked once after every case: none of the scripts in `here` ever ran.
    EXPECT_FALSE(fs::exists(marker));
}

TEST(HostileHandlers, ChildrenSeeNoDescriptorOfTheHost) {
    Deadline deadline(30);
    fake::FakePath fake;
    fake.program("fds",
                 "if [ -e /proc/self/fd/77 ]; then echo open; else echo closed; fi > \"$FV_FAKE_OUT/fds\"");
    const int leaked = ::open("/dev/null", O_RDONLY);  // no close-on-exec, as careless host code does
    ASSERT_GE(leaked, 0);
    // dup2 leaves FD_CLOEXEC clear on the new descriptor, so descriptor 77 would be inherited
    // across exec unless the launcher closes it.
    ASSERT_EQ(::dup2(leaked, 77), 77);
    ::close(leaked);
    ASSERT_EQ(::fcntl(77, F_GETFD) & FD_CLOEXEC, 0);
    auto process = Command{"fds"}.start();
    ::close(77);
    ASSERT_TRUE(process.has_value()) << process.error().message;
    EXPECT_EQ(process->wait(), 0);
    EXPECT_EQ(fake.lines("fds"), Lines{"closed"});
}

TEST(HostileHandlers, UrlTargetsPassOnlyTheOpenableSchemes) {
    Deadline deadline(30);
    fake::FakePath fake;
    fake.recorder("viewer");
    fake.recorder("xdg-open");
    ScopedEnv browser("BROWSER", std::nullopt);
    // One viewer handles both the scheme handler type and plain text, so each case differs only in
    // the target.
    const AppRegistry registry({
        {.launch = Exec{"viewer", {"%u"}},
         .id = "v",
         .label = "V",
         .handles = {"x-scheme-handler/", "text/plain"}},
    });
    struct Case {
        const char* name;
        const char* mime;  // open_with with it; open_url when empty
        const char* target;
        bool refused;
    };
    const Case cases[] = {
        {"javascript through its scheme handler", "x-scheme-handler/javascript", "javascript:alert(1)", true},
        {"data URL as a file", "text/plain", "data:text/plain,x", true},
        {"https through its scheme handler", "x-scheme-handler/https", "https://a/b", false},
        {"relative file URL", "text/plain", "file:notes.txt", true},
        {"file URL with a host", "text/plain", "file://host/x", true},
        {"absolute file URL", "text/plain", "file:///tmp/x", false},
        {"a path is not a URL", "text/plain", "/tmp/a:b", false},
        {"open_url: relative file URL", "", "file:notes.txt", true},
        {"open_url: file URL in capitals", "", "FILE:///tmp/x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view mime = c.mime;
        const char* program = mime.empty() ? "xdg-open" : "viewer";
        // Removes the record left by an earlier case, so absence or content reflects this case
        // alone.
        fs::remove(fake.out.file(program));
        std::optional<appbus::IoError> error;
        std::optional<appbus::Process> process;
        if (mime.empty()) {
            auto r = appbus::open_url(c.target);
            if (r)
                process = std::move(*r);
            else
                error = r.error();
        } else {
            auto r = registry.open_with(mime, c.target);
            if (r)
                process = std::move(*(*r)->process);
            else
                error = r.error();
        }
        if (c.refused) {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->kind, IoErrorKind::invalid_input);
            EXPECT_FALSE(fs::exists(fake.out.file(program)));
        } else {
            ASSERT_TRUE(process.has_value()) << error->message;
            EXPECT_EQ(process->wait(), 0);
            EXPECT_EQ(fake.lines(program), Lines{c.target});
        }
    }
}

}  // namespace
