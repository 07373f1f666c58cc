/*
 * Checks that config_dir() and the three file paths built on it follow the XDG rule. An absolute
 * XDG_CONFIG_HOME is used as the base, while a relative, empty or unset one falls back to
 * HOME/.config. In both cases "qelt" is appended, and each file name then goes inside that folder.
 */
#include "qelt-config/paths.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <suite-testing/temp_env.hpp>

namespace qelt {
namespace {

struct EnvCase {
    const char* name;
    const char* xdg;   // nullptr: unset
    const char* home;  // nullptr: unset
    std::optional<std::filesystem::path> expected;
};

TEST(ConfigDir, FollowsXdgRules) {
    const EnvCase cases[] = {
        {"absolute xdg", "/tmp/xdg", "/home/u", std::filesystem::path("/tmp/xdg/qelt")},
        {"relative xdg is ignored", "rel/xdg", "/home/u", std::filesystem::path("/home/u/.config/qelt")},
        {"empty xdg is ignored", "", "/home/u", std::filesystem::path("/home/u/.config/qelt")},
        {"unset xdg", nullptr, "/home/u", std::filesystem::path("/home/u/.config/qelt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Turns a null case field into std::nullopt so that ScopedEnv unsets the variable. An
        // empty string instead sets it empty, which the "empty xdg" case needs to stay different
        // from "unset xdg".
        const auto value = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
        suite::testing::ScopedEnv xdg("XDG_CONFIG_HOME", value(c.xdg));
        suite::testing::ScopedEnv home("HOME", value(c.home));
        EXPECT_EQ(config_dir(), c.expected);
        // Asserted rather than expected, because the dereferences below need a value; every case
        // here has a usable HOME.
        ASSERT_TRUE(user_config_path());
        EXPECT_EQ(*user_config_path(), *c.expected / "config.json");
        EXPECT_EQ(*context_config_path(), *c.expected / "context.json");
        EXPECT_EQ(*credentials_path(), *c.expected / "credenciales.json");
    }
}

}  // namespace
}  // namespace qelt
