/*
 * Tests reading and writing AppFile through from_toml and to_toml: each test builds TOML text or
 * an AppFile value, runs one direction or both, and compares the whole struct or the error's kind
 * and message. Reading is checked for defaults, the several shapes launch may take (table, inline
 * table, dotted keys, positional array) and unknown keys being skipped. Failures are checked for
 * giving exactly one error, chosen by document order. Writing is checked for key order, leaving
 * out absent optional texts, round trips through escaping, and refusing invalid UTF-8.
 */
#include <app-bus/app_file.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using appbus::AppFile;
using appbus::AppFileErrorKind;
using appbus::LaunchFile;

// Only id, label and a launch table are given: icon and category stay empty optionals, handles an
// empty list, and launch equals a LaunchFile with exec alone set.
TEST(AppFile, MinimalFileTakesDefaults) {
    const auto file = AppFile::from_toml(R"(
id = "vintrel"
label = "Vintrel"
[launch]
exec = "vintrel"
)");
    ASSERT_TRUE(file.has_value()) << file.error().message;
    EXPECT_EQ(file->id, "vintrel");
    EXPECT_EQ(file->label, "Vintrel");
    EXPECT_FALSE(file->icon.has_value());
    EXPECT_FALSE(file->category.has_value());
    EXPECT_TRUE(file->handles.empty());
    EXPECT_EQ(file->launch, (LaunchFile{.exec = "vintrel"}));
}

TEST(AppFile, ReadsEveryFormOfLaunchAndSkipsUnknownKeys) {
    struct Case {
        const char* name;
        const char* text;
        AppFile expected;
    };
    // Expected values are built positionally as id, label, icon, category, handles, then launch as
    // exec, args, action, wasm, grant. In the first case, version, [env] and timeout are unknown
    // and skipped, and the triple-quoted label keeps its newline. An empty positional array, or
    // launch.args = [], gives the same value as leaving the keys out.
    const Case cases[] = {
        {"full file with unknown keys at root and in launch",
         R"(version = 3
id = 'lurmak'
label = """Lurmak
dos"""
icon = "🗂"
category = "Oficina"
handles = ["text/plain", "image/"]
[env]
X = 1
[launch]
exec = "lurmak"
args = ["--open", "{path}"]
timeout = 5.5
action = "abrir"
wasm = "abc123"
grant = "fs"
)",
         {"lurmak",
          "Lurmak\ndos",
          "🗂",
          "Oficina",
          {"text/plain", "image/"},
          {"lurmak", {"--open", "{path}"}, "abrir", "abc123", "fs"}}},
        {"inline table",
         R"(id = "a"
label = "A"
launch = { action = "mostrar" })",
         {"a", "A", {}, {}, {}, {.action = "mostrar"}}},
        {"dotted keys",
         R"(id = "a"
label = "A"
launch.exec = "prog"
launch.args = []
)",
         {"a", "A", {}, {}, {}, {.exec = "prog"}}},
        {"positional launch",
         R"(id = "a"
label = "A"
launch = ["prog", ["-v", "x"]])",
         {"a", "A", {}, {}, {}, {.exec = "prog", .args = {"-v", "x"}}}},
        {"positional launch, all five",
         R"(id = "a"
label = "A"
launch = ["p", [], "act", "hash", "g"])",
         {"a", "A", {}, {}, {}, {"p", {}, "act", "hash", "g"}}},
        {"empty positional launch",
         R"(id = "a"
label = "A"
launch = [])",
         {"a", "A", {}, {}, {}, {}}},
        {"exec and wasm both read",
         R"(id = "a"
label = "A"
[launch]
exec = "p"
wasm = "h")",
         {"a", "A", {}, {}, {}, {.exec = "p", .wasm = "h"}}},
    };
    // ASSERT_TRUE returns from the whole test body, so the first case that fails to parse stops
    // the cases after it from running.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = AppFile::from_toml(c.text);
        ASSERT_TRUE(file.has_value()) << file.error().message;
        EXPECT_EQ(*file, c.expected);
    }
}

TEST(AppFile, EachBadFileGivesOneError) {
    struct Case {
        const char* name;
        const char* text;
        AppFileErrorKind kind;
        const char* message;  // nullptr: only the kind is checked
    };
    // Messages are compared exactly, so their wording is part of what is tested. In the "first of
    // two type errors" case, label = 1 comes before id = 2, so the label error is reported, and
    // the missing launch is not. Syntax cases pin only the kind.
    const Case cases[] = {
        {"no id, no label", "[launch]\nexec = \"p\"\n", AppFileErrorKind::missing_field,
         "missing field `id`"},
        {"no label", "id = \"a\"\n[launch]\n", AppFileErrorKind::missing_field, "missing field `label`"},
        {"no launch", "id = \"a\"\nlabel = \"A\"\n", AppFileErrorKind::missing_field,
         "missing field `launch`"},
        {"keys are case-sensitive", "ID = \"a\"\nlabel = \"A\"\n[launch]\n", AppFileErrorKind::missing_field,
         "missing field `id`"},
        {"launch as a string", "id = \"a\"\nlabel = \"A\"\nlaunch = \"prog\"\n",
         AppFileErrorKind::invalid_type, "invalid type: string \"prog\", expected struct LaunchFile"},
        {"launch as a number", "id = \"a\"\nlabel = \"A\"\nlaunch = 3\n", AppFileErrorKind::invalid_type,
         "invalid type: integer `3`, expected struct LaunchFile"},
        {"handles as one string", "id = \"a\"\nlabel = \"A\"\nhandles = \"text/plain\"\n[launch]\n",
         AppFileErrorKind::invalid_type, "invalid type: string \"text/plain\", expected a sequence"},
        {"handles with a number", "id = \"a\"\nlabel = \"A\"\nhandles = [\"a\", 2]\n[launch]\n",
         AppFileErrorKind::invalid_type, "invalid type: integer `2`, expected a string"},
        {"id as a boolean", "id = true\nlabel = \"A\"\n[launch]\n", AppFileErrorKind::invalid_type,
         "invalid type: boolean `true`, expected a string"},
        {"label as a float", "id = \"a\"\nlabel = 2.0\n[launch]\n", AppFileErrorKind::invalid_type,
         "invalid type: floating point `2.0`, expected a string"},
        {"icon as a table", "id = \"a\"\nlabel = \"A\"\nicon = {}\n[launch]\n",
         AppFileErrorKind::invalid_type, "invalid type: map, expected a string"},
        {"args as a string", "id = \"a\"\nlabel = \"A\"\n[launch]\nargs = \"-v\"\n",
         AppFileErrorKind::invalid_type, "invalid type: string \"-v\", expected a sequence"},
        {"positional exec as array", "id = \"a\"\nlabel = \"A\"\nlaunch = [[]]\n",
         AppFileErrorKind::invalid_type, "invalid type: sequence, expected a string"},
        {"positional launch too long",
         "id = \"a\"\nlabel = \"A\"\nlaunch = [\"a\",[],\"b\",\"c\",\"d\",\"e\"]\n",
         AppFileErrorKind::invalid_length, "invalid length 6, expected 5 elements in sequence"},
        // The first problem in document order wins over a later one and over missing keys.
        {"first of two type errors", "label = 1\nid = 2\n", AppFileErrorKind::invalid_type,
         "invalid type: integer `1`, expected a string"},
        {"malformed TOML", "id = \"a\nlabel = \"A\"\n", AppFileErrorKind::syntax, nullptr},
        {"repeated key", "id = \"a\"\nid = \"b\"\nlabel = \"A\"\n[launch]\n", AppFileErrorKind::syntax,
         nullptr},
        {"not TOML at all", "{\"id\": \"a\"}", AppFileErrorKind::syntax, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = AppFile::from_toml(c.text);
        ASSERT_FALSE(file.has_value());
        EXPECT_EQ(file.error().kind, c.kind);
        if (c.message != nullptr) {
            EXPECT_EQ(file.error().message, c.message);
        }
        // Every error of any kind must carry a non-empty message, and to_string of the error must
        // give exactly that message.
        EXPECT_FALSE(file.error().message.empty());
        EXPECT_EQ(to_string(file.error()), file.error().message);
    }
}

TEST(AppFile, SyntaxErrorNamesTheLine) {
    // The doubled "=" is on the second line, so the message must contain "línea 2". Only that
    // substring is checked, not the rest of the wording.
    const auto file = AppFile::from_toml("id = \"a\"\nlabel = = \"A\"\n");
    ASSERT_FALSE(file.has_value());
    EXPECT_NE(file.error().message.find("línea 2"), std::string::npos) << file.error().message;
}

TEST(AppFile, WritesKeysInOrderAndLeavesOutAbsentTexts) {
    // Absent icon and category produce no lines, but empty handles and args are still written as
    // [], and a blank line precedes the [launch] header. Reading that text back must give the same
    // value.
    const AppFile bare{"a", "A", {}, {}, {}, {}};
    const auto text = bare.to_toml();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "id = \"a\"\nlabel = \"A\"\nhandles = []\n\n[launch]\nargs = []\n");
    EXPECT_EQ(AppFile::from_toml(*text), bare);

    const AppFile full{"a", "A", "i", "c", {"x/"}, {"e", {"1", "2"}, "act", "w", "g"}};
    EXPECT_EQ(full.to_toml(),
              "id = \"a\"\nlabel = \"A\"\nicon = \"i\"\ncategory = \"c\"\nhandles = [\"x/\"]\n\n[launch]\n"
              "exec = \"e\"\nargs = [\"1\", \"2\"]\naction = \"act\"\nwasm = \"w\"\ngrant = \"g\"\n");
}

TEST(AppFile, RoundTripsAwkwardTexts) {
    // Quotes, backslashes, a tab, a newline, the bytes 0x07 and 0x7F, non-ASCII letters, an emoji
    // and texts that look like TOML syntax must all survive to_toml followed by from_toml. The
    // category is present but empty, and it must come back as an empty string, not as absent.
    const AppFile file{
        "id \"quoted\" \\ back",
        "tab\there\nnewline, bell \x07 del \x7F ñandú 🦙",
        "'single'",
        "",
        {"", "a=b", "[x]", "# not a comment"},
        {"/usr/bin/prog with space", {"{path}", "--x=\"y\"", "\r\n"}, {}, "ü", {}},
    };
    const auto text = file.to_toml();
    ASSERT_TRUE(text.has_value()) << text.error().message;
    const auto back = AppFile::from_toml(*text);
    ASSERT_TRUE(back.has_value()) << back.error().message << "\n" << *text;
    EXPECT_EQ(*back, file);
}

TEST(AppFile, WritingInvalidUtf8Fails) {
    // Invalid UTF-8 in one handle must make writing fail with invalid_text, and the message must
    // name the handles field.
    AppFile file{"a", "A", {}, {}, {"ok", "bad\xFF"}, {}};
    const auto text = file.to_toml();
    ASSERT_FALSE(text.has_value());
    EXPECT_EQ(text.error().kind, AppFileErrorKind::invalid_text);
    EXPECT_NE(text.error().message.find("handles"), std::string::npos);

    // With handles cleared, bad text in launch.grant alone must still make writing fail; only the
    // failure itself is checked here.
    file.handles = {};
    file.launch.grant = "\xED\xA0\x80";  // an encoded surrogate
    EXPECT_FALSE(file.to_toml().has_value());
}

}  // namespace
