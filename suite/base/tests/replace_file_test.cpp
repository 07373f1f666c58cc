/*
 * Tests how replace_file chooses permission bits and that it leaves no extra file behind. Also
 * tests that create_dirs creates missing ancestors and refuses when a path component is a file.
 */
#include <suite-base/replace_file.hpp>
#include <suite-testing/temp_env.hpp>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

namespace {

// Returns the permission bits, including setuid, setgid and sticky, read without following a link;
// gives 0 when the path cannot be stat'ed.
unsigned mode_of(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

TEST(ReplaceFile, ModeRuleDecidesThePermissionBits) {
    struct Case {
        const char* name;
        suite::ReplaceMode mode;
        std::optional<unsigned> previous;  // bits of the file replaced, none when there is no file
        unsigned expected;
    };
    // owner_only gives 0600 with or without a previous file; keep_previous copies the replaced
    // file's bits, or gives 0600 when no file existed.
    const Case cases[] = {
        {"owner only, new file", suite::ReplaceMode::owner_only, std::nullopt, 0600},
        {"owner only, over a shared file", suite::ReplaceMode::owner_only, 0644, 0600},
        {"keep previous, new file", suite::ReplaceMode::keep_previous, std::nullopt, 0600},
        {"keep previous, over a shared file", suite::ReplaceMode::keep_previous, 0644, 0644},
        {"keep previous, over a group file", suite::ReplaceMode::keep_previous, 0640, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh directory, so no earlier case's file is replaced.
        suite::testing::TempDir dir;
        const auto target = dir.file("settings.json");
        if (c.previous) {
            dir.write("settings.json", "old");
            std::filesystem::permissions(target, static_cast<std::filesystem::perms>(*c.previous));
        }
        ASSERT_TRUE(suite::replace_file(target, "new", c.mode));
        EXPECT_EQ(dir.read("settings.json"), "new");
        EXPECT_EQ(mode_of(target), c.expected);
        // Exactly one entry remains, so no temporary file was left beside the target.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }
}

TEST(CreateDirs, MakesMissingAncestorsAndRefusesAFileOnTheWay) {
    suite::testing::TempDir dir;
    ASSERT_TRUE(suite::create_dirs(dir.file("a/b/c"), std::filesystem::perms::owner_all));
    // Intermediate directories get the requested mode too, not just the last one.
    EXPECT_EQ(mode_of(dir.file("a")), 0700u);
    EXPECT_EQ(mode_of(dir.file("a/b/c")), 0700u);
    // An existing directory counts as success.
    EXPECT_TRUE(suite::create_dirs(dir.file("a/b"), std::filesystem::perms::owner_all));

    dir.write("file", "x");
    auto r = suite::create_dirs(dir.file("file/sub"), std::filesystem::perms::owner_all);
    ASSERT_FALSE(r);
    // A regular file on the path makes the call fail with not_a_directory.
    EXPECT_EQ(r.error(), std::make_error_code(std::errc::not_a_directory));
}

}  // namespace
