/*
 * Tests UTF-8 decoding with replacement characters, the white-space predicate, and the test
 * helpers TempDir, ScopedEnv, LogCapture and StdoutCapture. For each helper it checks that the
 * process is left as it was found.
 */
#include <suite-base/utf8.hpp>
#include <suite-testing/log_capture.hpp>
#include <suite-testing/temp_env.hpp>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(DecodeUtf8, OneReplacementPerMaximalInvalidSubpart) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string expected;
    };
    // A cut sequence that was a valid prefix gives one U+FFFD for all its bytes, and the byte
    // after it is decoded afresh; a byte that cannot extend a valid prefix gets its own U+FFFD, so
    // the overlong, surrogate and too-large rows give one per byte.
    const Case cases[] = {
        {"ascii", "ab", U"ab"},
        {"two three four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600"},
        {"stray continuation bytes", "\x80\xBF", U"\uFFFD\uFFFD"},
        {"truncated three-byte sequence",
         "\xE2\x82"
         "a",
         U"\uFFFD"
         "a"},
        {"truncated at the end", "a\xF0\x9F\x98", U"a\uFFFD"},
        {"overlong lead", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"overlong three-byte form", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"lead never valid", "\xF5\xFF", U"\uFFFD\uFFFD"},
        {"broken by a new lead", "\xE2\xC3\xA9", U"\uFFFD\u00E9"},
        {"empty", "", U""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(suite::decode_utf8(c.bytes), c.expected);
    }
    // Decoding starts at byte offset 1 and reports the code point and the number of bytes it took.
    const suite::Utf8Step step = suite::decode_utf8_at("x\xF0\x9F\x98\x80", 1);
    EXPECT_EQ(step.cp, U'\U0001F600');
    EXPECT_EQ(step.length, 4u);
}

TEST(IsWhiteSpace, ThePropertyAndItsNeighbours) {
    // Every code point in this list must count as white space, and none of the nearby ones in the
    // next list may.
    for (char32_t c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005, 0x200A, 0x2028,
                       0x2029, 0x202F, 0x205F, 0x3000})
        EXPECT_TRUE(suite::is_white_space(c)) << std::hex << static_cast<unsigned>(c);
    for (char32_t c : {0x08, 0x0E, 0x1F, 0x21, 0x200B, 0x180E, 0xFEFF, 0x2060, 0xFFFD})
        EXPECT_FALSE(suite::is_white_space(c)) << std::hex << static_cast<unsigned>(c);
}

TEST(TempDir, PointsVariablesAtItAndCleansUp) {
    ::setenv("FV_TEST_HOME", "before", 1);
    ::unsetenv("FV_TEST_OTHER");
    std::filesystem::path root;
    {
        suite::testing::TempDir dir{"FV_TEST_HOME", "FV_TEST_OTHER"};
        root = dir.path();
        EXPECT_EQ(std::string(std::getenv("FV_TEST_HOME")), root.native());
        EXPECT_EQ(std::string(std::getenv("FV_TEST_OTHER")), root.native());
        dir.write("a/b/c.txt", "hola");
        EXPECT_EQ(dir.read("a/b/c.txt"), "hola");
        // A missing file reads as empty.
        EXPECT_EQ(dir.read("missing"), "");
    }
    // Leaving the scope removed the directory, restored the set variable and unset the one that
    // was absent.
    EXPECT_FALSE(std::filesystem::exists(root));
    EXPECT_EQ(std::string(std::getenv("FV_TEST_HOME")), "before");
    EXPECT_EQ(std::getenv("FV_TEST_OTHER"), nullptr);
    {
        // A nullopt value unsets the variable for this scope only.
        suite::testing::ScopedEnv unset("FV_TEST_HOME", std::nullopt);
        EXPECT_EQ(std::getenv("FV_TEST_HOME"), nullptr);
    }
    EXPECT_EQ(std::string(std::getenv("FV_TEST_HOME")), "before");
}

TEST(LogCapture, RegistersOrAttachesAndLeavesNoTrace) {
    {
        // No logger has this name yet, so the capture registers one; the default pattern writes
        // the level name and then the message.
        suite::testing::LogCapture log("fv-test-logger");
        spdlog::get("fv-test-logger")->warn("uno {}", 1);
        EXPECT_EQ(log.text(), "warning uno 1\n");
        EXPECT_EQ(log.count("uno"), 1);
    }
    // The registered logger was dropped from the registry.
    EXPECT_EQ(spdlog::get("fv-test-logger"), nullptr);

    auto existing = std::make_shared<spdlog::logger>("fv-test-existing");
    {
        // This logger is not registered, so the capture only attaches its sink, here with a
        // pattern of the logger name and the message.
        suite::testing::LogCapture log(existing, "%n %v");
        existing->info("dos");
        EXPECT_EQ(log.text(), "fv-test-existing dos\n");
    }
    // The capture's sink was the logger's only sink, and it is gone.
    EXPECT_TRUE(existing->sinks().empty());
}

TEST(StdoutCapture, TakesWhatIsPrinted) {
    suite::testing::StdoutCapture out;
    std::printf("linea\n");
    // text() flushes the printf buffer before the file is read, so the line is there without an
    // explicit flush.
    EXPECT_EQ(out.text(), "linea\n");
}

}  // namespace
