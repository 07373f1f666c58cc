// The wheel-direction flags follow the suite configuration: seeded from a load
// and rewritten by a configuration watcher whenever the user file changes.

#include <vossmer-input/wheel.hpp>

#include <qelt-config/config.hpp>
#include <qelt-config/watcher.hpp>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include <suite-testing/temp_env.hpp>

namespace {

using vossmer::input::fijar_politica_rueda;
using vossmer::input::politica_rueda;
using vossmer::input::PoliticaRueda;
using namespace std::chrono_literals;

// The user layer of the configuration home with these two wheel directions.
void write_entrada(const suite::testing::TempDir& home, const char* raton, const char* touchpad) {
    home.write("qelt/config.json", std::string(R"({"entrada": {"rueda_raton": ")") + raton +
                                       R"(", "rueda_touchpad": ")" + touchpad + "\"}}");
}

// Wakes the test whenever the watcher has applied a configuration.
struct Applied {
    std::mutex mutex;
    std::condition_variable changed;

    bool wait_for(PoliticaRueda expected) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 30s, [&] { return politica_rueda() == expected; });
    }
};

TEST(WheelPolicy, FlagsFollowTheConfiguration) {
    suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    write_entrada(home, " natural ", "Natural");
    const qelt::QeltConfig start = qelt::QeltConfig::load();
    fijar_politica_rueda(start.entrada.raton_natural(), start.entrada.touchpad_natural());
    // Blanks around the word are trimmed; a capital letter is not "natural".
    EXPECT_EQ(politica_rueda(), (PoliticaRueda{true, false}));

    Applied applied;
    auto watcher = qelt::ConfigWatcher::spawn(
        [set = qelt::wheel_policy_callback(fijar_politica_rueda), &applied](qelt::QeltConfig config) mutable {
            {
                std::lock_guard lock(applied.mutex);
                set(std::move(config));
            }
            applied.changed.notify_all();
        });
    ASSERT_TRUE(watcher.has_value());

    write_entrada(home, "clasico", "natural");
    EXPECT_TRUE(applied.wait_for({false, true}));
    write_entrada(home, "natural", "natural");
    EXPECT_TRUE(applied.wait_for({true, true}));
    write_entrada(home, "", "");
    EXPECT_TRUE(applied.wait_for({false, false}));
}

}  // namespace
