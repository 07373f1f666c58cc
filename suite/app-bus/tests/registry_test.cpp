/*
 * Tests the app registry, which is fed by three sources. The first is the TOML description files
 * in the apps folder under the config home; the second is the built-in table from
 * default_entries(); the third is desktop entries in the XDG data folders. The tests cover how
 * these are merged, label ordering, the lookups, launching through open_with, and the round trip
 * between entries and TOML text. They also cover the rules the built-in table keeps and the
 * seeding of the apps folder. Each test builds a Folders, so discovery reads only fresh temporary
 * folders and never the user's real ones.
 */
#include <app-bus/registry.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include <suite-base/utf8.hpp>
#include <suite-testing/temp_env.hpp>

#include "fake_programs.hpp"

namespace {

namespace fs = std::filesystem;
using appbus::Action;
using appbus::AppEntry;
using appbus::AppRegistry;
using appbus::Exec;
using appbus::Wasm;
using suite::testing::ScopedEnv;
using suite::testing::TempDir;
using Lines = std::vector<std::string>;

// The applications folder and the desktop entry folders, all temporary and
// empty at the start.
struct Folders {
    TempDir config{"XDG_CONFIG_HOME"};
    TempDir data{"XDG_DATA_HOME"};
    TempDir system;
    // Points the system data folder list at one temporary folder, so desktop entries come only
    // from folders the test writes.
    ScopedEnv dirs{"XDG_DATA_DIRS", system.path().native()};

    fs::path apps() const { return config.file("vandrimo/apps"); }
    void app_file(std::string_view name, std::string_view text) const {
        config.write("vandrimo/apps/" + std::string(name), text);
    }
    // Writes a minimal desktop entry under root/applications whose only distinguishing value is
    // its Name, the label that merging compares.
    void desktop(const TempDir& root, std::string_view name, std::string_view label) const {
        root.write("applications/" + std::string(name),
                   "[Desktop Entry]\nType=Application\nName=" + std::string(label) + "\nExec=prog\n");
    }
};

// Labels in the order entries() yields them, so the comparisons below also check ordering.
Lines labels(const AppRegistry& registry) {
    Lines out;
    for (const AppEntry& e : registry.entries())
        out.push_back(e.label);
    return out;
}

// The built-in row with this id. The table is copied once into a static, so the returned reference
// stays valid. A missing id throws.
const AppEntry& builtin(std::string_view id) {
    static const std::vector<AppEntry> entries = appbus::default_entries();
    const auto it =
        std::find_if(entries.begin(), entries.end(), [&](const AppEntry& e) { return e.id == id; });
    if (it == entries.end()) throw std::runtime_error("no built-in " + std::string(id));
    return *it;
}

// The editor file overrides the built-in vintrel row: its exec, args and label win. Icon and
// category come from the built-in row, since the file sets neither.
TEST(Registry, FilesOverrideBuiltinsAndDesktopEntriesFillTheRest) {
    Folders f;
    f.app_file("editor.toml", R"(id = "vintrel"
label = "Editor"
handles = ["text/", "text/x-log"]
[launch]
exec = "mi-editor"
args = ["--nuevo"]
)");
    // Two files of one id: merged one after the other in label order.
    f.app_file(
        "a.toml",
        "id = \"extra\"\nlabel = \"Alfa\"\nicon = \"A\"\nhandles = [\"a/x\"]\n[launch]\nexec = \"a\"\n");
    // Zeta is read after Alfa, so its label and launch win, while Alfa's icon stays because Zeta
    // has none; handles join as a/x then a/y with the repeated a/x dropped, and no file gives a
    // category.
    f.app_file("z.toml",
               "id = \"extra\"\nlabel = \"Zeta\"\nhandles = [\"a/y\", \"a/x\"]\n[launch]\naction = \"z\"\n");
    // Desktop entries whose label a suite entry already has, up to case.
    f.desktop(f.data, "editor.desktop", "editor");
    // ÁRBOL and árbol differ only in case, beyond ASCII; the expected list keeps ÁRBOL from the
    // data home once, and editor and ZETA are dropped against Editor and Zeta.
    f.desktop(f.data, "arbol.desktop", "ÁRBOL");
    f.desktop(f.system, "arbol2.desktop", "árbol");
    f.desktop(f.system, "zeta.desktop", "ZETA");

    const AppRegistry merged = AppRegistry::with_defaults();
    const AppEntry* editor = merged.get("vintrel");
    ASSERT_NE(editor, nullptr);
    const AppEntry& row = builtin("vintrel");
    // Only text/x-log is appended to the built-in handles, so the file's text/ adds nothing to the
    // merged list.
    Lines handles = row.handles;
    handles.push_back("text/x-log");
    EXPECT_EQ(*editor, (AppEntry{.launch = Exec{"mi-editor", {"--nuevo"}},
                                 .id = "vintrel",
                                 .label = "Editor",
                                 .handles = handles,
                                 .icon = row.icon,
                                 .category = row.category}));
    const AppEntry* extra = merged.get("extra");
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(*extra, (AppEntry{.launch = Action{"z"},
                                .id = "extra",
                                .label = "Zeta",
                                .handles = {"a/x", "a/y"},
                                .icon = "A",
                                .category = std::nullopt}));

    // std::sort orders by bytes, so entries() must list labels in plain byte order, not by case or
    // locale.
    Lines expected;
    for (const AppEntry& e : appbus::default_entries())
        if (e.id != "vintrel") expected.push_back(e.label);
    for (const char* label : {"Editor", "Zeta", "ÁRBOL"})
        expected.emplace_back(label);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(labels(merged), expected);

    // Without the built-in table the two files of one id stay apart.
    EXPECT_EQ(labels(AppRegistry::discover_merged()), (Lines{"Alfa", "Editor", "Zeta", "ÁRBOL"}));
    EXPECT_EQ(labels(AppRegistry::discover()), (Lines{"Alfa", "Editor", "Zeta"}));
}

// Only files directly in the apps folder whose name ends in lowercase .toml are read, so
// upper.TOML and sub/nested.toml are skipped without a message.
TEST(Registry, DiscoverReadsOnlyTopLevelTomlFilesAndReportsBadOnes) {
    Folders f;
    const std::string valid = "id = \"a\"\nlabel = \"A\"\n[launch]\nexec = \"a\"\n";
    f.app_file("upper.TOML", valid);
    f.app_file("sub/nested.toml", valid);
    // Has both exec and action, yet still loads, as an Exec entry.
    f.app_file("both.toml", "id = \"b\"\nlabel = \"B\"\n[launch]\nexec = \"b\"\naction = \"x\"\n");
    f.app_file("none.toml", "id = \"n\"\nlabel = \"N\"\n[launch]\nargs = [\"x\"]\n");
    f.app_file("broken.toml", "id = \n");
    f.app_file("latin1.toml", "id = \"caf\xe9\"\nlabel = \"L\"\n[launch]\nexec = \"l\"\n");
    fs::create_directory(f.apps() / "folder.toml");

    testing::internal::CaptureStderr();
    const AppRegistry registry = AppRegistry::discover();
    const std::string err = testing::internal::GetCapturedStderr();

    ASSERT_EQ(registry.entries().size(), 1u);
    // The one entry loaded is both.toml's, with exec taking precedence over action.
    EXPECT_EQ(registry.entries()[0].launch, (appbus::Launch{Exec{"b"}}));
    // Messages name the file by its full path in double quotes.
    const auto quoted = [&](std::string_view name) { return "\"" + (f.apps() / name).native() + "\""; };
    // A file that parses but lacks a launch kind reports the same line as one that does not parse.
    // Invalid UTF-8 and a folder named like a file both fail at reading, followed by a reason the
    // test does not pin.
    for (const std::string& line : {"app-bus: " + quoted("none.toml") + " no declara una app válida\n",
                                    "app-bus: " + quoted("broken.toml") + " no declara una app válida\n",
                                    "app-bus: no se pudo leer " + quoted("latin1.toml") + ": ",
                                    "app-bus: no se pudo leer " + quoted("folder.toml") + ": "})
        EXPECT_NE(err.find(line), std::string::npos) << line << "\nin:\n" << err;
    // Exactly four newlines: one per bad file and nothing for the skipped names.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4) << err;
}

// A missing apps folder gives an empty registry rather than an error, and apps_dir() lies under
// the config home.
TEST(Registry, NoFolderNoFiles) {
    Folders f;
    EXPECT_TRUE(AppRegistry::discover().entries().empty());
    EXPECT_EQ(appbus::apps_dir(), f.apps());
}

// A handle ending in '/' matches any MIME type that starts with it; any other handle must equal
// the type. Both compare case-sensitively and keep parameters such as charset, so an empty handle
// matches only an empty type.
TEST(Registry, HandlesMatchExactlyOrByPrefix) {
    struct Case {
        const char* handle;
        const char* mime;
        bool matches;
    };
    const Case cases[] = {
        {"text/", "text/plain", true},
        {"text/", "text/", true},
        {"text/", "text", false},
        {"text/plain", "text/plain", true},
        {"text/plain", "text/plain2", false},
        {"text/plain", "Text/Plain", false},
        {"text/", "TEXT/plain", false},
        {"", "", true},
        {"", "text/plain", false},
        {"text/plain", "text/plain; charset=utf-8", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.handle) + " ~ " + c.mime);
        // The extra x/y handle never matches, showing that one matching handle in the list is
        // enough.
        const AppEntry entry{.launch = Exec{"a"}, .id = "a", .label = "A", .handles = {"x/y", c.handle}};
        EXPECT_EQ(entry.handles_mime(c.mime), c.matches);
    }
}

// Entries are sorted by label bytes, so Ä (a multi-byte UTF-8 label) sorts after c. get compares
// ids exactly, so "vintrel" misses "Vintrel". Of the two entries with id a, both are kept and get
// returns the one labelled A. in_category is case-sensitive too, and lookups return label order.
TEST(Registry, LookupsKeepLabelOrderAndCompareExactly) {
    const AppRegistry registry({
        {.launch = Exec{"c"}, .id = "c", .label = "c", .handles = {"text/"}, .category = "Oficina"},
        {.launch = Exec{"b"}, .id = "Vintrel", .label = "B", .handles = {"text/plain"}},
        {.launch = Exec{"a"}, .id = "a", .label = "Ä", .category = "oficina"},
        {.launch = Exec{"d"}, .id = "a", .label = "A", .category = "Oficina"},
    });
    EXPECT_EQ(labels(registry), (Lines{"A", "B", "c", "Ä"}));
    EXPECT_EQ(registry.get("vintrel"), nullptr);
    ASSERT_NE(registry.get("a"), nullptr);
    EXPECT_EQ(registry.get("a")->label, "A");
    const auto ids = [](const std::vector<const AppEntry*>& found) {
        Lines out;
        for (const AppEntry* e : found)
            out.push_back(e->label);
        return out;
    };
    EXPECT_EQ(ids(registry.in_category("Oficina")), (Lines{"A", "c"}));
    EXPECT_EQ(ids(registry.handlers_for("text/plain")), (Lines{"B", "c"}));
    EXPECT_TRUE(registry.handlers_for("image/png").empty());
}

// open_with asks only the first matching entry in label order and never falls back to a later one.
TEST(Registry, OpenWithUsesOnlyTheFirstHandler) {
    fake::FakePath fake;
    fake.recorder("viewer");
    const AppRegistry registry({
        {.launch = Action{"mostrar"}, .id = "a", .label = "A", .handles = {"text/plain"}},
        {.launch = Exec{"viewer", {"--ver", "%f"}}, .id = "b", .label = "B", .handles = {"text/", "image/"}},
        {.launch = Exec{"never"}, .id = "c", .label = "C", .handles = {"image/png"}},
    });

    // An Action handler is returned without starting a process, so the recorder never runs.
    auto by_action = registry.open_with("text/plain", "/tmp/x");
    ASSERT_TRUE(by_action.has_value());
    ASSERT_TRUE(by_action->has_value());
    EXPECT_EQ((*by_action)->handler->id, "a");
    EXPECT_FALSE((*by_action)->process.has_value());
    EXPECT_FALSE(fs::exists(fake.out.file("viewer")));

    // B comes before C in label order, so the viewer runs with %f replaced by the file path and
    // the never program is not tried.
    auto by_exec = registry.open_with("image/png", "/tmp/foto.png");
    ASSERT_TRUE(by_exec.has_value()) << by_exec.error().message;
    ASSERT_TRUE(by_exec->has_value());
    EXPECT_EQ((*by_exec)->handler->id, "b");
    ASSERT_TRUE((*by_exec)->process.has_value());
    EXPECT_EQ((*by_exec)->process->wait(), 0);
    EXPECT_EQ(fake.lines("viewer"), (Lines{"--ver", "/tmp/foto.png"}));

    // No handler is a success holding an empty result, not an error.
    auto nobody = registry.open_with("audio/ogg", "/tmp/a.ogg");
    ASSERT_TRUE(nobody.has_value());
    EXPECT_FALSE(nobody->has_value());

    const AppRegistry broken(
        {{.launch = Exec{"no-such-viewer"}, .id = "m", .label = "M", .handles = {"image/"}},
         {.launch = Exec{"viewer"}, .id = "n", .label = "N", .handles = {"image/"}}});
    // The first matching program cannot be started, so the whole call fails with not_found even
    // though N would work.
    auto failed = broken.open_with("image/png", "/tmp/x");
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind, appbus::IoErrorKind::not_found);
}

// Writing an entry as TOML and parsing it back gives the same entry, even with a quote or newline
// in the label and a non-ASCII icon.
TEST(DescriptionFiles, EntriesRoundTripThroughTheirText) {
    const AppEntry cases[] = {
        {.launch = Exec{"prog", {"--x", "%f"}},
         .id = "p",
         .label = "Prog \"citado\"",
         .handles = {"text/"},
         .icon = "✎",
         .category = "trabajo"},
        {.launch = Exec{"prog"}, .id = "p", .label = "P"},
        {.launch = Action{"mostrar"}, .id = "a", .label = "A", .handles = {"x/y"}},
        {.launch = Wasm{"abc123", "fs:read"}, .id = "w", .label = "W", .icon = "W"},
        {.launch = Wasm{"abc123"}, .id = "w", .label = "W\nen dos líneas"},
    };
    for (const AppEntry& entry : cases) {
        SCOPED_TRACE(entry.label);
        const auto text = appbus::entry_to_toml(entry);
        ASSERT_TRUE(text.has_value()) << text.error().message;
        EXPECT_EQ(appbus::parse_entry(*text), entry) << *text;
    }
    // Only the keys of the entry's launch kind are written.
    const auto action = appbus::entry_to_toml(cases[2]);
    ASSERT_TRUE(action.has_value());
    // Shows key order, the blank line before [launch], and that args = [] is written even for an
    // action entry.
    EXPECT_EQ(
        *action,
        "id = \"a\"\nlabel = \"A\"\nhandles = [\"x/y\"]\n\n[launch]\nargs = []\naction = \"mostrar\"\n");
}

// parse_entry picks exec over action over wasm. grant is kept only for wasm, and args only for
// exec. Without one of the three there is no entry.
TEST(DescriptionFiles, ParseEntryPicksTheLaunchKind) {
    struct Case {
        const char* name;
        const char* launch;
        std::optional<appbus::Launch> expected;
    };
    const Case cases[] = {
        {"exec before action and wasm",
         "exec = \"p\"\nargs = [\"a\"]\naction = \"x\"\nwasm = \"h\"\ngrant = \"g\"", Exec{"p", {"a"}}},
        {"action before wasm; args ignored", "args = [\"a\"]\naction = \"x\"\nwasm = \"h\"", Action{"x"}},
        {"wasm with its grant", "wasm = \"h\"\ngrant = \"g\"\nargs = [\"a\"]", Wasm{"h", "g"}},
        {"none of the three", "args = [\"a\"]\ngrant = \"g\"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The id keeps its surrounding spaces and an empty label is accepted.
        const auto entry =
            appbus::parse_entry("id = \" i \"\nlabel = \"\"\n[launch]\n" + std::string(c.launch));
        ASSERT_EQ(entry.has_value(), c.expected.has_value());
        if (!entry) continue;
        EXPECT_EQ(entry->launch, *c.expected);
        EXPECT_EQ(entry->id, " i ");
        EXPECT_EQ(entry->label, "");
    }
    EXPECT_FALSE(appbus::parse_entry("not toml").has_value());
}

// Built-in rows are checked so their texts need no escaping in a TOML basic string: non-empty
// valid UTF-8 without quote, backslash or control bytes. Each row must also have a unique id, an
// Exec launch without args, a one-code-point icon, one of four categories, and at most four
// handles with a slash.
TEST(BuiltinTable, RowsAreSafeToSeed) {
    const std::vector<AppEntry> entries = appbus::default_entries();
    ASSERT_EQ(entries.size(), 34u);
    const std::set<std::string> categories = {"sistema", "trabajo", "medios", "zorel"};
    std::set<std::string> ids;
    const auto safe = [](std::string_view text) {
        if (text.empty() || !suite::is_valid_utf8(text)) return false;
        return std::none_of(text.begin(), text.end(), [](char c) {
            return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        });
    };
    for (const AppEntry& e : entries) {
        SCOPED_TRACE(e.id);
        EXPECT_TRUE(ids.insert(e.id).second);
        const auto* exec = std::get_if<Exec>(&e.launch);
        ASSERT_NE(exec, nullptr);
        EXPECT_TRUE(exec->args.empty());
        ASSERT_TRUE(e.icon && e.category);
        for (std::string_view text :
             {std::string_view(e.id), std::string_view(e.label), std::string_view(exec->exec),
              std::string_view(*e.icon), std::string_view(*e.category)})
            EXPECT_TRUE(safe(text)) << text;
        EXPECT_EQ(suite::decode_utf8(*e.icon).size(), 1u) << *e.icon;
        EXPECT_TRUE(categories.contains(*e.category)) << *e.category;
        EXPECT_LE(e.handles.size(), 4u);
        for (const std::string& handle : e.handles)
            EXPECT_TRUE(safe(handle) && handle.find('/') != std::string::npos);
    }
}

// The first seeding writes 11 files, each named after its id and seven lines long. Each file
// parses back to its built-in row minus handles. A second call writes nothing because files now
// exist.
TEST(SeedDefaultApps, WritesOnlyIntoAFolderWithoutDescriptionFiles) {
    Folders f;
    const auto first = appbus::seed_default_apps();
    ASSERT_TRUE(first.has_value()) << first.error().message;
    EXPECT_EQ(*first, 11u);

    std::size_t files = 0;
    for (const auto& item : fs::directory_iterator(f.apps())) {
        ++files;
        const std::string name = item.path().filename().native();
        SCOPED_TRACE(name);
        const std::string text = f.config.read("vandrimo/apps/" + name);
        const auto entry = appbus::parse_entry(text);
        ASSERT_TRUE(entry.has_value()) << text;
        EXPECT_EQ(name, entry->id + ".toml");
        AppEntry row = builtin(entry->id);
        row.handles.clear();  // the template does not write them
        EXPECT_EQ(*entry, row);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
    }
    EXPECT_EQ(files, 11u);

    const auto second = appbus::seed_default_apps();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, 0u);

    // A folder holding one description file of its own is left alone.
    Folders g;
    g.app_file("mine.toml", "id = \"m\"\n");
    const auto third = appbus::seed_default_apps();
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(*third, 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(g.apps()), fs::directory_iterator()), 1);
}

// A plain file named vandrimo stands where the folder must be created, so seeding fails with a
// message that names it.
TEST(SeedDefaultApps, ReportsAFolderThatCannotBeMade) {
    Folders f;
    f.config.write("vandrimo", "a file where the folder should be");
    const auto seeded = appbus::seed_default_apps();
    ASSERT_FALSE(seeded.has_value());
    EXPECT_NE(seeded.error().message.find("vandrimo"), std::string::npos) << seeded.error().message;
}

}  // namespace
