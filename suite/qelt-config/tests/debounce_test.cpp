// The watcher's debounce, driven by a script of what each wait on the channel
// gives and when: no threads, no sleeping.

#include "qelt-config/debounce.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace qelt {
namespace {

using namespace std::chrono_literals;
using Clock = Debounce::Clock;

// One wait of the debounce thread: what it gave and the time it returned,
// in milliseconds from the start.
struct Wait {
    Received got;
    int at;
};

struct Outcome {
    std::vector<std::optional<int>> deadlines;  // the time limit of each wait; none: no limit
    std::vector<int> reloads;                   // when each reload happened
};

// Runs the debounce over `script`; once the script is used up the channel closes.
Outcome run_script(const std::vector<Wait>& script) {
    const Clock::time_point start{};
    Clock::time_point now = start;
    auto ms = [&](Clock::time_point t) {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(t - start).count());
    };
    Outcome run;
    std::size_t next = 0;
    run_debounce(
        200ms,
        [&](std::optional<Clock::time_point> deadline) {
            run.deadlines.push_back(deadline ? std::optional<int>(ms(*deadline)) : std::nullopt);
            if (next == script.size()) return Received::closed;
            now = start + std::chrono::milliseconds(script[next].at);
            return script[next++].got;
        },
        [&] { return now; }, [&] { run.reloads.push_back(ms(now)); });
    return run;
}

TEST(Debounce, OneReloadPerBurstAfterTheQuietTime) {
    const auto event = Received::event, timeout = Received::timeout, closed = Received::closed;
    const std::optional<int> none;
    struct Case {
        const char* name;
        std::vector<Wait> script;
        std::vector<int> reloads;
        std::vector<std::optional<int>> deadlines;
    };
    const Case cases[] = {
        {"three writes 50 ms apart: one reload, 200 ms after the third",
         {{event, 0}, {event, 50}, {event, 100}, {timeout, 300}},
         {300},
         {none, 200, 250, 300, none}},
        {"dropped while idle: the thread ends without a call", {{closed, 0}}, {}, {none}},
        {"dropped during a burst: the reload is dropped", {{event, 0}, {closed, 120}}, {}, {none, 200}},
        {"a change during the callback (which returns at 260): a second reload 200 ms later",
         {{event, 0}, {timeout, 200}, {event, 260}, {timeout, 460}},
         {200, 460},
         {none, 200, none, 460, none}},
        {"a wait that returns early does not end the quiet time",
         {{event, 0}, {timeout, 150}, {timeout, 200}},
         {200},
         {none, 200, 200, none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = run_script(c.script);
        EXPECT_EQ(run.reloads, c.reloads);
        EXPECT_EQ(run.deadlines, c.deadlines);
    }
}

}  // namespace
}  // namespace qelt
