// The layer files: merging, loading, sparse saves with the credentials split off.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include "qelt-config/config.hpp"
#include "qelt-config/paths.hpp"
#include "support.hpp"

namespace qelt {
namespace {

using namespace std::chrono_literals;
using testing::capture_log;
using testing::config_home;

// Parses fixture text, records a non-fatal failure on bad input, and returns null so the test goes
// on and fails at the comparison instead.
JsonValue parse(const std::string& text) {
    auto v = JsonValue::parse(text);
    EXPECT_TRUE(v) << to_string(v.error());
    return v ? std::move(*v) : JsonValue();
}

// Masks with 07777 to keep the permission, setuid, setgid and sticky bits and drop the file-type
// bits, so results compare directly with 0700 or 0600.
unsigned mode_of(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// merge_json lays the source over the destination. Where both sides are objects it recurses key by
// key. Any other pairing, including arrays, null, or a non-object at the top level, replaces the
// destination value whole.
TEST(MergeJson, ObjectsMergeKeyByKeyAndEverythingElseReplaces) {
    struct Case {
        const char* name;
        const char* destination;
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {"nested keys survive", R"({"a": {"x": 1, "y": 2}, "b": 3})", R"({"a": {"y": 5}})",
         R"({"a": {"x": 1, "y": 5}, "b": 3})"},
        {"arrays replaced", R"({"a": [1, 2, 3]})", R"({"a": [4]})", R"({"a": [4]})"},
        {"null replaces", R"({"a": {"x": 1}})", R"({"a": null})", R"({"a": null})"},
        {"top-level array replaces all", R"({"a": 1})", "[]", "[]"},
        {"object over scalar", R"({"a": 1})", R"({"a": {"b": 2}})", R"({"a": {"b": 2}})"},
        {"new keys inserted", "{}", R"({"z": {"y": true}})", R"({"z": {"y": true}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JsonValue d = parse(c.destination);
        merge_json(d, parse(c.source));
        EXPECT_EQ(d, parse(c.expected));
    }
}

// diff_sparse(base, full) keeps only what full holds that base does not hold equally, recursing
// into objects. Arrays differ as a whole, and keys missing from full are ignored. An object whose
// diff is empty is dropped, so m:{x:true} against m:{} yields nothing. Integer and floating kinds
// count as different, and equal scalars give an empty object, not null.
TEST(DiffSparse, KeepsOnlyWhatDiffers) {
    struct Case {
        const char* name;
        const char* base;
        const char* full;
        const char* expected;
    };
    const Case cases[] = {
        {"equal records", R"({"a": 1, "b": {"c": 2}})", R"({"a": 1, "b": {"c": 2}})", "{}"},
        {"changed nested key", R"({"a": 1, "b": {"c": 2, "d": 3}})", R"({"a": 1, "b": {"c": 2, "d": 4}})",
         R"({"b": {"d": 4}})"},
        {"new key copied", R"({"a": 1})", R"({"a": 1, "n": [1, {"x": 2}]})", R"({"n": [1, {"x": 2}]})"},
        {"removals not represented", R"({"a": 1, "b": 2})", R"({"a": 1})", "{}"},
        {"array differs whole", R"({"a": [1, 2]})", R"({"a": [1, 3]})", R"({"a": [1, 3]})"},
        {"emptied object dropped", R"({"m": {"x": true}})", R"({"m": {}})", "{}"},
        {"number kinds differ", R"({"a": 1})", R"({"a": 1.0})", R"({"a": 1.0})"},
        {"scalars equal", "3", "3", "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(diff_sparse(parse(c.base), parse(c.full)), parse(c.expected));
    }
}

// extraer_secretos moves credential keys such as api_key, token and password out of v and into a
// returned object that mirrors their paths. Each key is taken whole at any object depth, whatever
// its value. A key that only contains such a word, like secretive, stays. Arrays are not searched.
TEST(ExtraerSecretos, TakesCredentialsAtAnyDepth) {
    JsonValue v = parse(R"({"ai": {"llm": {"api_key": "k", "model": "m"}, "x": {"token": {"deep": 1}}},
        "password": "p", "keep": {"secretive": "no"}, "empty": {}, "list": [{"api_key": "in-array"}]})");
    JsonValue secrets = extraer_secretos(v);
    EXPECT_EQ(secrets,
              parse(R"({"ai": {"llm": {"api_key": "k"}, "x": {"token": {"deep": 1}}}, "password": "p"})"));
    // Objects left empty in v are pruned: both ai.x, emptied by the move, and the "empty" object
    // that was already empty.
    EXPECT_EQ(v, parse(R"({"ai": {"llm": {"model": "m"}}, "keep": {"secretive": "no"},
        "list": [{"api_key": "in-array"}]})"));
    JsonValue scalar = JsonValue::unsigned_integer(4);
    // A non-object yields an empty secrets object and is left unchanged.
    EXPECT_EQ(extraer_secretos(scalar), JsonValue::object());
    EXPECT_EQ(scalar, JsonValue::unsigned_integer(4));
}

TEST(Load, NoFilesGivesTheDefaults) {
    auto home = config_home();
    auto log = capture_log();
    EXPECT_EQ(QeltConfig::load(), QeltConfig{});
    // With no layer files present, the merge with no upper cutoff is just the defaults rendered as
    // JSON.
    EXPECT_EQ(efectiva_hasta(std::nullopt), QeltConfig{}.to_json_value());
    // A missing file counts as an absent layer, not as a read failure.
    EXPECT_EQ(log.text(), "") << "a missing file is silent";
}

// Precedence from bottom to top is defaults, config.json, credenciales.json, then context.json,
// and each layer is merged with merge_json.
TEST(Load, LayersMergeInOrder) {
    auto home = config_home();
    home.write("qelt/config.json", R"({"theme_variant": "dark", "lang": "qu-PE",
        "ai": {"llm": {"model": "user", "backend": "user"}, "ias": [{"nombre": "a"}, {"nombre": "b"}]},
        "modules": {"x": false}})");
    home.write("qelt/credenciales.json", R"({"ai": {"llm": {"api_key": "cred", "backend": "cred"}}})");
    home.write("qelt/context.json",
               R"({"theme_variant": "light", "ai": {"llm": {"backend": "ctx"}, "ias": [{"nombre": "c"}]}})");
    QeltConfig c = QeltConfig::load();
    EXPECT_EQ(c.theme_variant, "light");  // context over user
    EXPECT_EQ(c.lang, "qu-PE");
    EXPECT_EQ(c.ai.llm.backend, "ctx");   // context over credentials over user
    EXPECT_EQ(c.ai.llm.api_key, "cred");  // credentials over user
    EXPECT_EQ(c.ai.llm.model, "user");    // other keys of the lower object survive
    ASSERT_EQ(c.ai.ias.size(), 1u);       // arrays are replaced, not concatenated
    EXPECT_EQ(c.ai.ias[0].nombre, "c");
    // The user layer's modules object merges into the default map, so the count stays seven while
    // x turns false.
    EXPECT_EQ(c.modules.size(), 7u);  // a layer cannot remove a default module
    EXPECT_FALSE(c.modules.at("x"));

    // efectiva_hasta(L) merges only the layers below L. Below Context it holds the user theme and
    // the credentials backend. Below User, and below System, only the defaults remain.
    JsonValue before_context = efectiva_hasta(ConfigLayer::Context);
    EXPECT_EQ(*before_context.find("theme_variant"), JsonValue("dark"));
    EXPECT_EQ(*before_context.find("ai")->find("llm")->find("backend"), JsonValue("cred"));
    EXPECT_EQ(efectiva_hasta(ConfigLayer::User), QeltConfig{}.to_json_value());
    EXPECT_EQ(efectiva_hasta(ConfigLayer::System), QeltConfig{}.to_json_value());
}

// A layer that fails to parse is skipped with one warning that names its file, and the other
// layers still apply.
TEST(Load, BrokenLayersWarnAndFallBack) {
    auto home = config_home();
    {
        auto log = capture_log();
        home.write("qelt/config.json", R"({"lang": "qu-PE"})");
        home.write("qelt/context.json", "{\"theme_variant\": ");
        QeltConfig c = QeltConfig::load();
        EXPECT_EQ(c.lang, "qu-PE") << "the other layers still apply";
        // aurora is the default theme_variant, because the broken context layer contributed
        // nothing.
        EXPECT_EQ(c.theme_variant, "aurora");
        EXPECT_EQ(log.count("qelt-config: parse failed"), 1);
        EXPECT_NE(log.text().find("context.json"), std::string::npos);
        EXPECT_NE(log.text().find("warning qelt_config"), std::string::npos);
    }
    {
        home.write("qelt/context.json", "[]");
        // Decoding happens after merging. A top-level array in context replaces the whole merged
        // tree, decoding then fails, and every layer is lost, including the user's lang.
        EXPECT_EQ(QeltConfig::load(), QeltConfig{})
            << "a top-level array replaces everything and fails to decode";
        home.write("qelt/context.json", R"({"talvine_opacidad": 92.0})");
        auto log = capture_log();
        EXPECT_EQ(QeltConfig::load(), QeltConfig{}) << "one wrong value falls back to the defaults whole";
        EXPECT_EQ(log.count("qelt-config: decode failed"), 1);
        EXPECT_NE(log.text().find("context.json"), std::string::npos) << log.text();
        // The decode warning gives a type mismatch: talvine_opacidad expects an 8-bit unsigned,
        // but 92.0 parses as floating. It never repeats the offending value.
        EXPECT_NE(log.text().find("invalid type: floating point, expected u8"), std::string::npos)
            << log.text();
        EXPECT_EQ(log.text().find("92.0"), std::string::npos) << "never the value";
    }
    {
        std::filesystem::remove(home.file("qelt/context.json"));
        // A directory where the file belongs fails at the read step, not at parse, and the other
        // layers still load.
        std::filesystem::create_directory(home.file("qelt/context.json"));  // unreadable as a file
        auto log = capture_log();
        EXPECT_EQ(QeltConfig::load().lang, "qu-PE");
        EXPECT_EQ(log.count("qelt-config: read failed"), 1);
    }
}

// What a user may leave where a layer file belongs, other than a file.
enum class Hostile { named_pipe, directory, dangling_link };

// Replaces the file at path with a named pipe, a directory, or a symbolic link to a sibling that
// does not exist. The remove step clears whatever the test fixture had written there.
void put_hostile(Hostile kind, const std::filesystem::path& path) {
    std::filesystem::remove(path);
    switch (kind) {
        case Hostile::named_pipe:
            ASSERT_TRUE(testing::make_fifo(path));
            break;
        case Hostile::directory:
            std::filesystem::create_directory(path);
            break;
        case Hostile::dangling_link:
            std::filesystem::create_symlink(path.parent_path() / "nowhere.json", path);
            break;
    }
}

// Runs each of the three non-file kinds in each of the three layer files. Load must skip only that
// file, log one read failure carrying its full path, and finish within a second. A pipe with no
// writer can block an open, so returns_within also receives release_fifo_reader for that path.
TEST(Load, WhatIsNotAFileIsALayerThatFailedToRead) {
    struct Place {
        const char* file;
        // credenciales.json has no ConfigLayer of its own, so load_layer is checked only for the
        // other two files.
        std::optional<ConfigLayer> layer;  // for load_layer
    };
    const Place places[] = {
        {"config.json", ConfigLayer::User},
        {"credenciales.json", std::nullopt},
        {"context.json", ConfigLayer::Context},
    };
    const std::pair<Hostile, const char*> kinds[] = {
        {Hostile::named_pipe, "named pipe"},
        {Hostile::directory, "directory"},
        {Hostile::dangling_link, "dangling symbolic link"},
    };
    for (const auto& [kind, kind_name] : kinds) {
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(kind_name) + " as " + place.file);
            auto home = config_home();
            home.write("qelt/config.json", R"({"lang": "qu-PE"})");
            home.write("qelt/credenciales.json", R"({"ai": {"llm": {"api_key": "k"}}})");
            home.write("qelt/context.json", R"({"accent": "ctx"})");
            const auto path = home.file("qelt/" + std::string(place.file));
            put_hostile(kind, path);
            // The expected record is the defaults plus what the two intact files provide.
            QeltConfig expected;
            const std::string file = place.file;
            if (file != "config.json") expected.lang = "qu-PE";
            if (file != "credenciales.json") expected.ai.llm.api_key = "k";
            if (file != "context.json") expected.accent = "ctx";

            auto log = capture_log();
            QeltConfig loaded;
            ASSERT_TRUE(testing::returns_within(
                1s, [&] { loaded = QeltConfig::load(); }, [&] { testing::release_fifo_reader(path); }));
            EXPECT_EQ(loaded, expected);
            EXPECT_EQ(log.count("qelt-config: read failed"), 1) << log.text();
            EXPECT_NE(log.text().find(path.native()), std::string::npos) << log.text();
            // load_layer is checked only for files that have their own layer; credenciales.json
            // skips this step.
            if (!place.layer) continue;
            std::optional<QeltConfig> alone = QeltConfig{};
            ASSERT_TRUE(testing::returns_within(
                1s, [&] { alone = QeltConfig::load_layer(*place.layer); },
                [&] { testing::release_fifo_reader(path); }));
            EXPECT_EQ(alone, std::nullopt);
            // load_layer returns nullopt on a read failure and logs it again, which brings the
            // count to two.
            EXPECT_EQ(log.count("qelt-config: read failed"), 2) << log.text();
        }
    }
}

// load_layer reads a single file and never merges. A missing file gives nullopt, and System also
// gives nullopt here.
TEST(LoadLayer, ReadsOneFileOnItsOwn) {
    auto home = config_home();
    EXPECT_EQ(QeltConfig::load_layer(ConfigLayer::User), std::nullopt);
    EXPECT_EQ(QeltConfig::load_layer(ConfigLayer::System), std::nullopt);
    home.write("qelt/config.json", R"({"lang": "qu-PE"})");
    home.write("qelt/context.json", R"({"accent": "x"})");
    auto user = QeltConfig::load_layer(ConfigLayer::User);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->lang, "qu-PE");
    // The present file is decoded over the defaults alone, so accent keeps its default.
    EXPECT_EQ(user->accent, "karvon") << "no merging with other layers";
    auto log = capture_log();
    // Duplicate keys are a parse failure in a layer file, even though JsonValue::parse keeps the
    // later value. The error names the field but not its values.
    home.write("qelt/config.json", R"({"lang": "a", "lang": "b"})");
    EXPECT_EQ(QeltConfig::load_layer(ConfigLayer::User), std::nullopt);
    EXPECT_EQ(log.count("qelt-config: parse failed"), 1);
    EXPECT_NE(log.text().find("duplicate field `lang`"), std::string::npos);
}

// Saving the defaults gives an empty diff, so config.json holds a compact "{}". The folder ends up
// 0700 and the file 0600, no credentials file appears, and the directory count of one confirms
// that no temporary file is left.
TEST(Save, DefaultsWriteAnEmptyObjectAndNoCredentials) {
    auto home = config_home();
    auto written = QeltConfig{}.save();
    ASSERT_TRUE(written) << to_string(written.error());
    EXPECT_EQ(*written, home.file("qelt/config.json"));
    EXPECT_EQ(home.read("qelt/config.json"), "{}");
    EXPECT_FALSE(std::filesystem::exists(home.file("qelt/credenciales.json")));
    EXPECT_EQ(mode_of(home.file("qelt")), 0700u);
    EXPECT_EQ(mode_of(home.file("qelt/config.json")), 0600u);
    // Only the target remains: no temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.file("qelt")), {}), 1);
}

TEST(Save, CredentialsAreSplitOff) {
    auto home = config_home();
    // The stale credentials content is replaced whole, not merged with the new secrets.
    home.write("qelt/credenciales.json", R"({"stale": true})");
    QeltConfig c;
    c.ai.llm.api_key = "sk-secret";
    c.lang = "qu-PE";
    ASSERT_TRUE(c.save());
    // save runs the sparse diff against the defaults and then splits off the secrets. config.json
    // gets the rest in pretty form, and credenciales.json gets only the secret path. Loading
    // merges both files back into an equal record.
    EXPECT_EQ(home.read("qelt/config.json"), "{\n  \"lang\": \"qu-PE\"\n}");
    EXPECT_EQ(home.read("qelt/credenciales.json"),
              "{\n  \"ai\": {\n    \"llm\": {\n      \"api_key\": \"sk-secret\"\n    }\n  }\n}");
    EXPECT_EQ(mode_of(home.file("qelt/credenciales.json")), 0600u);
    EXPECT_EQ(QeltConfig::load(), c);

    // Without secrets the credentials file goes away.
    c.ai.llm.api_key.clear();
    // With no secret left, the credentials file is deleted rather than written as {}.
    ASSERT_TRUE(c.save());
    EXPECT_FALSE(std::filesystem::exists(home.file("qelt/credenciales.json")));
}

TEST(Save, ProvidersWithKeysMoveWholeToTheCredentials) {
    auto home = config_home();
    QeltConfig c;
    // NamedLlm takes a name, then the fields backend, model, api_key, endpoint and alcance in that
    // order, as the expected credentials JSON below shows.
    c.ai.ias = {NamedLlm{"IA", {"b", "m", "sk-provider", "", ""}}, NamedLlm{"IA 2", {"b2", "", "", "", ""}}};
    c.ai.principal_nombre = "main";
    ASSERT_TRUE(c.save());
    const std::string user = home.read("qelt/config.json");
    // Because one provider holds a key, the whole ias array moves to the credentials file, keyless
    // "IA 2" included. Arrays are never split, so config.json keeps only principal_nombre.
    EXPECT_EQ(user.find("sk-provider"), std::string::npos);
    EXPECT_EQ(user.find("ias"), std::string::npos);
    EXPECT_EQ(parse(user), parse(R"({"ai": {"principal_nombre": "main"}})"));
    EXPECT_EQ(parse(home.read("qelt/credenciales.json")), parse(R"({"ai": {"ias": [
        {"nombre": "IA", "backend": "b", "model": "m", "api_key": "sk-provider", "endpoint": "", "alcance": ""},
        {"nombre": "IA 2", "backend": "b2", "model": "", "api_key": "", "endpoint": "", "alcance": ""}]}})"));
    EXPECT_EQ(QeltConfig::load(), c) << "the merge still yields the same configuration";

    // Providers without keys stay in the user layer.
    c.ai.ias[0].llm.api_key.clear();
    ASSERT_TRUE(c.save());
    EXPECT_NE(home.read("qelt/config.json").find("\"ias\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(home.file("qelt/credenciales.json")));
    EXPECT_EQ(QeltConfig::load(), c);
}

TEST(Save, ContextLayerIsTheDifferenceFromTheUserLayer) {
    auto home = config_home();
    home.write("qelt/config.json", R"({"accent": "x", "ai": {"llm": {"backend": "b"}}})");
    home.write("qelt/credenciales.json", R"({"ai": {"llm": {"api_key": "k"}}})");
    QeltConfig c = QeltConfig::load();
    c.lang = "qu-PE";
    // save_to(Context) diffs against the merge of the layers below context (defaults, user and
    // credentials), so only the changed lang is written.
    auto written = c.save_to(ConfigLayer::Context);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, home.file("qelt/context.json"));
    EXPECT_EQ(home.read("qelt/context.json"), "{\n  \"lang\": \"qu-PE\"\n}");

    // Credentials stay in the context layer when they differ there.
    c.ai.llm.api_key = "context-key";
    // A key that differs from the credentials layer is kept in context.json instead of being split
    // off, and credenciales.json stays byte for byte as it was.
    ASSERT_TRUE(c.save_to(ConfigLayer::Context));
    EXPECT_NE(home.read("qelt/context.json").find("context-key"), std::string::npos);
    EXPECT_EQ(home.read("qelt/credenciales.json"), R"({"ai": {"llm": {"api_key": "k"}}})");
}

TEST(Save, UserLayerWritesEveryDifferenceFromTheDefaults) {
    auto home = config_home();
    home.write("qelt/context.json", R"({"lang": "en-US"})");
    QeltConfig c = QeltConfig::load();
    ASSERT_TRUE(c.save());
    // save() to the user layer diffs against the defaults only, so a value that came from context,
    // like lang, is written into config.json.
    EXPECT_EQ(home.read("qelt/config.json"), "{\n  \"lang\": \"en-US\"\n}");
}

TEST(Save, EmptiedObjectsAreNotSaved) {
    auto home = config_home();
    QeltConfig c;
    c.modules.clear();
    // An emptied map differs from the defaults only by removals, which diff_sparse does not
    // record, so nothing is written for it.
    ASSERT_TRUE(c.save());
    EXPECT_EQ(home.read("qelt/config.json"), "{}");
}

TEST(Save, FailuresAreValues) {
    {
        auto home = config_home();
        // The System layer has no per-user folder, so save_to reports NoConfigDir instead of
        // writing.
        auto system = QeltConfig{}.save_to(ConfigLayer::System);
        ASSERT_FALSE(system);
        EXPECT_EQ(system.error().kind, ConfigErrorKind::NoConfigDir);
        // A file where the folder should be.
        std::ofstream(home.file("qelt")) << "x";
        // A regular file named qelt where the folder belongs makes save fail with Io, and its
        // message starts with "io: ".
        auto blocked = QeltConfig{}.save();
        ASSERT_FALSE(blocked);
        EXPECT_EQ(blocked.error().kind, ConfigErrorKind::Io);
        EXPECT_EQ(to_string(blocked.error()).rfind("io: ", 0), 0u);
    }
    {
        // A credentials step that fails ends the save before the layer file is touched.
        auto home = config_home();
        home.write("qelt/config.json", R"({"lang": "en-US"})");
        // Making credenciales.json a non-empty directory makes the credentials step fail for both
        // records: with_key must write there, and without_key must get rid of the file.
        std::filesystem::create_directories(home.file("qelt/credenciales.json") / "blocked");
        QeltConfig with_key;
        with_key.ai.llm.api_key = "sk-secret";
        QeltConfig without_key;
        without_key.accent = "x";
        // Each failed save leaves config.json untouched, and its error text never contains the
        // secret.
        for (const QeltConfig* record : {&with_key, &without_key}) {
            auto failed = record->save();
            ASSERT_FALSE(failed);
            EXPECT_EQ(failed.error().kind, ConfigErrorKind::Io);
            EXPECT_EQ(to_string(failed.error()).find("sk-secret"), std::string::npos);
            EXPECT_EQ(home.read("qelt/config.json"), R"({"lang": "en-US"})");
        }
        // The two entries are config.json and the blocking credenciales.json directory.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.file("qelt")), {}), 2)
            << "no temporary file is left behind";
    }
    EXPECT_EQ(to_string(ConfigError{ConfigErrorKind::NoConfigDir, {}}),
              "no hay carpetas de configuración por usuario en esta plataforma");
}

TEST(Secrets, AreHiddenWhenARecordIsPrinted) {
    QeltConfig c;
    c.ai.llm.api_key = "sk-MARKER-1";
    c.ai.ias = {NamedLlm{"IA", {"b", "", "sk-MARKER-2", "", ""}}};
    c.agente.sesion = "MARKER-session";
    c.agente.concesion_path = "/MARKER/grant";
    std::ostringstream out;
    // Streaming a record shows secret fields only as <oculto>: both api_key values, sesion and
    // concesion_path. Ordinary fields such as backend print as normal JSON text.
    out << c << c.ai.llm << c.ai.ias[0] << c.agente;
    EXPECT_EQ(out.str().find("MARKER"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\"api_key\": \"<oculto>\""), std::string::npos);
    EXPECT_NE(out.str().find("\"backend\": \"b\""), std::string::npos);
}

TEST(Secrets, NeverReachTheLog) {
    auto home = config_home();
    const std::string marker = "sk-MARKER-42";
    auto log = capture_log();
    // Each text hides the marker where it fails differently: an unclosed value, a raw control
    // character, a bare token, trailing text, a wrong type, or a duplicate key.
    const std::string broken[] = {
        R"({"ai": {"llm": {"api_key": ")" + marker + R"(" )",
        R"({"ai": {"llm": {"api_key": ")" + marker + "\x01\"}}}",
        R"({"ai": {"llm": {"api_key": )" + marker + "}}}",
        R"({"token": ")" + marker + R"("} trailing )" + marker,
        R"({"ai": {"llm": {"api_key": [")" + marker + R"("]}}})",
        R"({"ai": {"ias": [{"api_key": ")" + marker + R"(", "api_key": ")" + marker + R"("}]}})",
    };
    // Each broken text goes into both the user and credentials files, and both load paths run, so
    // every failure path gets a chance to log.
    for (const auto& text : broken) {
        home.write("qelt/credenciales.json", text);
        home.write("qelt/config.json", text);
        (void)QeltConfig::load();
        (void)QeltConfig::load_layer(ConfigLayer::User);
    }
    // The minimum counts show the failures were really logged, so the absent marker means messages
    // omit the value, not that nothing was written.
    EXPECT_GE(log.count("qelt-config: parse failed"), 8);
    EXPECT_GE(log.count("qelt-config: decode failed"), 1);
    EXPECT_EQ(log.text().find("MARKER"), std::string::npos) << log.text();
}

}  // namespace
}  // namespace qelt
