// Live reload: debounce, which files count, shutdown and the wheel policy.

#include "qelt-config/watcher.hpp"

#include "qelt-config/config.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "support.hpp"

namespace qelt {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testing::config_home;

// Collects the callbacks of a watcher.
struct Calls {
    struct Call {
        QeltConfig config;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Call> calls;

    ConfigWatcher::Callback callback() {
        // The callback can run on a thread of the watcher. It appends under the mutex and wakes
        // waiters, so the test thread can block until calls arrive.
        return [this](QeltConfig c) {
            std::lock_guard lock(mutex);
            calls.push_back({std::move(c)});
            changed.notify_all();
        };
    }
    // Waits until at least `n` calls arrived or `limit` passed; returns the count.
    std::size_t wait_for(std::size_t n, Clock::duration limit) {
        std::unique_lock lock(mutex);
        // The predicate also counts calls made before the wait started and guards against spurious
        // wakeups.
        changed.wait_for(lock, limit, [&] { return calls.size() >= n; });
        return calls.size();
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return calls.size();
    }
};

// Generous for a loaded machine: a reload normally arrives about 200 ms after the last change.
constexpr auto arrival_limit = 10s;
// How long the tests wait to be sure that no reload comes.
constexpr auto silence = 800ms;

void write_file(const std::filesystem::path& p, const std::string& content) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
}

int threads_named(std::string_view name) {
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        std::getline(comm, line);
        n += line == name;
    }
    return n;
}

// Writing credenciales.json, a .tmp file or another .json file gives no reload within the silence
// period. Renaming the temporary file onto config.json gives exactly one, and that reload still
// merges the credentials written earlier.
TEST(ConfigWatcher, OnlyTheLayerFilesCount) {
    auto home = config_home();
    Calls calls;
    auto watcher = ConfigWatcher::spawn(calls.callback());
    ASSERT_TRUE(watcher) << to_string(watcher.error());
    ASSERT_TRUE(std::filesystem::is_directory(home.file("qelt"))) << "spawn creates the folder";
    write_file(home.file("qelt/credenciales.json"), R"({"ai": {"llm": {"api_key": "k"}}})");
    write_file(home.file("qelt/config.json.tmp"), R"({"accent": "nuevo"})");
    write_file(home.file("qelt/otro.json"), "{}");
    std::this_thread::sleep_for(silence);
    EXPECT_EQ(calls.count(), 0u);

    // Moving the temporary file onto the layer file counts.
    std::filesystem::rename(home.file("qelt/config.json.tmp"), home.file("qelt/config.json"));
    ASSERT_EQ(calls.wait_for(1, arrival_limit), 1u);
    std::lock_guard lock(calls.mutex);
    EXPECT_EQ(calls.calls[0].config.accent, "nuevo");
    EXPECT_EQ(calls.calls[0].config.ai.llm.api_key, "k") << "the reload merges the credentials too";
}

// After context.json is removed, the reload shows the lang from config.json. While the context
// layer was present, it overrode the user layer.
TEST(ConfigWatcher, DeletingTheContextLayerReloads) {
    auto home = config_home();
    home.write("qelt/config.json", R"({"lang": "qu-PE"})");
    home.write("qelt/context.json", R"({"lang": "en-US"})");
    Calls calls;
    auto watcher = ConfigWatcher::spawn(calls.callback());
    ASSERT_TRUE(watcher);
    std::filesystem::remove(home.file("qelt/context.json"));
    ASSERT_GE(calls.wait_for(1, arrival_limit), 1u);
    std::lock_guard lock(calls.mutex);
    EXPECT_EQ(calls.calls[0].config.lang, "qu-PE");
}

// Thread counts are taken relative to those found before spawn, so threads from other tests do not
// affect the result. Leaving the scope must end both watcher threads without any callback.
TEST(ConfigWatcher, DroppingAnIdleWatcherEndsItsThreads) {
    auto home = config_home();
    const int debounce_before = threads_named("qelt-config-deb");
    const int watch_before = threads_named("qelt-cfg-watch");
    Calls calls;
    {
        auto watcher = ConfigWatcher::spawn(calls.callback());
        ASSERT_TRUE(watcher);
        // The threads name themselves once running.
        for (auto deadline = Clock::now() + arrival_limit;
             threads_named("qelt-config-deb") == debounce_before && Clock::now() < deadline;)
            std::this_thread::yield();
        EXPECT_EQ(threads_named("qelt-config-deb"), debounce_before + 1);
    }
    EXPECT_EQ(threads_named("qelt-config-deb"), debounce_before);
    EXPECT_EQ(threads_named("qelt-cfg-watch"), watch_before);
    EXPECT_EQ(calls.count(), 0u);
}

TEST(ConfigWatcher, AFolderThatCannotBeCreatedIsAnIoError) {
    auto home = config_home();
    // A regular file named "qelt" stops spawn from creating the folder.
    std::ofstream(home.file("qelt")) << "a file where the folder should be";
    const int watch_before = threads_named("qelt-cfg-watch");
    Calls calls;
    auto watcher = ConfigWatcher::spawn(calls.callback());
    ASSERT_FALSE(watcher);
    EXPECT_EQ(watcher.error().kind, ConfigErrorKind::Io);
    // A failed spawn must leave no watch thread behind.
    EXPECT_EQ(threads_named("qelt-cfg-watch"), watch_before) << "nothing stays running";
}

// An ordinary open of a named pipe for reading waits for a writer. Neither the reload triggered by
// creating the pipe nor dropping the watcher may wait like that.
TEST(ConfigWatcher, ANamedPipeForTheUserLayerBlocksNeitherTheReloadNorTheDrop) {
    auto home = config_home();
    home.write("qelt/context.json", R"({"lang": "en-US"})");
    Calls calls;
    std::optional<ConfigWatcher> watcher;
    {
        auto spawned = ConfigWatcher::spawn(calls.callback());
        ASSERT_TRUE(spawned);
        // The watcher lives in an optional, so that it can be reset inside returns_within on
        // another thread.
        watcher.emplace(std::move(*spawned));
    }
    const auto pipe = home.file("qelt/config.json");
    ASSERT_TRUE(testing::make_fifo(pipe));
    // The outcome is stored instead of asserted, so that a hanging drop is still checked and
    // reported before the reload assertion.
    const bool reloaded = calls.wait_for(1, arrival_limit) >= 1;
    // If the drop takes too long, release_fifo_reader frees any reader blocked on the pipe, so the
    // thread can still be joined.
    EXPECT_TRUE(testing::returns_within(
        1s, [&] { watcher.reset(); }, [&] { testing::release_fifo_reader(pipe); }))
        << "dropping the watcher waited on the pipe";
    ASSERT_TRUE(reloaded) << "the reload waited on the pipe";
    std::lock_guard lock(calls.mutex);
    EXPECT_EQ(calls.calls[0].config.lang, "en-US") << "the other layers still apply";
}

// wheel_policy_callback turns a configuration into a pair of flags: mouse from the first entrada
// field and touchpad from the second. It is called directly first, then handed to a watcher.
TEST(WheelPolicy, TheFlagsFollowTheConfiguration) {
    auto home = config_home();
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<bool, bool>> policy;
    auto callback = wheel_policy_callback([&](bool mouse, bool touchpad) {
        std::lock_guard lock(m);
        policy.emplace_back(mouse, touchpad);
        cv.notify_all();
    });
    QeltConfig direct;
    direct.entrada = {"classic", " natural\n"};
    callback(direct);
    {
        std::lock_guard lock(m);
        ASSERT_EQ(policy.size(), 1u);
        EXPECT_EQ(policy[0], std::make_pair(false, true));
    }
    auto watcher = ConfigWatcher::spawn(std::move(callback));
    ASSERT_TRUE(watcher);
    // A plain truncating write of config.json counts as a change, not only a rename onto it.
    write_file(home.file("qelt/config.json"), R"({"entrada": {"rueda_raton": "natural"}})");
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, arrival_limit, [&] { return policy.size() >= 2; }));
    EXPECT_EQ(policy[1], std::make_pair(true, false));
}

}  // namespace
}  // namespace qelt
