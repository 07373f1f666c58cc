// The wheel-direction flags follow the suite configuration: seeded from a load
// and rewritten by a configuration watcher whenever the user file changes.

#include <vossmer-input/wheel.hpp>

#include <qelt-config/config.hpp>
#include <qelt-config/watcher.hpp>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace {

using vossmer::input::fijar_politica_rueda;
using vossmer::input::politica_rueda;
using vossmer::input::PoliticaRueda;
using namespace std::chrono_literals;

// A private configuration folder for the life of the object.
class ConfigHome {
  public:
    ConfigHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vossmer-rueda-XXXXXX").native();
        root_ = ::mkdtemp(pattern.data());
        ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
        std::filesystem::create_directories(root_ / "qelt");
    }
    ~ConfigHome() {
        ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    void write_entrada(const char* raton, const char* touchpad) const {
        std::ofstream(root_ / "qelt" / "config.json", std::ios::trunc)
            << R"({"entrada": {"rueda_raton": ")" << raton << R"(", "rueda_touchpad": ")" << touchpad
            << "\"}}";
    }

  private:
    std::filesystem::path root_;
};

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
    ConfigHome home;
    home.write_entrada(" natural ", "Natural");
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

    home.write_entrada("clasico", "natural");
    EXPECT_TRUE(applied.wait_for({false, true}));
    home.write_entrada("natural", "natural");
    EXPECT_TRUE(applied.wait_for({true, true}));
    home.write_entrada("", "");
    EXPECT_TRUE(applied.wait_for({false, false}));
}

}  // namespace
