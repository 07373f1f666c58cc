/*
 * Tests the user's scenario pack: where `pack.json` is placed, how it loads and saves, the
 * built-in scenario texts, and the world seeded from them. Loading gives either an `Escenario` or
 * a `NoEscenario` reason. It reads the newer envelope form or the older concepts-only form, skips
 * one byte-order mark, refuses files over the size cap, and brings out-of-range values into range.
 * Each outcome is also checked by the exact lines written to standard error, captured by
 * `with_stderr`. Saving writes an exact text, creates missing folders, replaces a symbolic link,
 * and keeps the previous file when a write fails. It also refuses any text too big to read back.
 */
#include <florvane-app/scenario_file.hpp>

#include <florvane-core/start_params.hpp>
#include <florvane-core/worldgen.hpp>
#include <suite-testing/log_capture.hpp>
#include <suite-testing/temp_env.hpp>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace florvane {
namespace {

namespace fs = std::filesystem;
using suite::testing::ScopedEnv;
using suite::testing::TempDir;
using Lines = std::vector<std::string>;

// Runs `f` and gives its result with the lines it wrote to standard error.
template <class F>
auto with_stderr(F&& f) {
    // The flush before capturing keeps earlier buffered output out of the capture. The flush after
    // makes sure everything `f` wrote is in it.
    std::fflush(stderr);
    testing::internal::CaptureStderr();
    auto result = f();
    std::fflush(stderr);
    return std::pair{std::move(result), suite::testing::lines_of(testing::internal::GetCapturedStderr())};
}

Lines entries_of(const fs::path& folder) {
    Lines names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().native());
    // Sorted so that comparisons do not depend on the order in which the directory lists its
    // entries.
    std::sort(names.begin(), names.end());
    return names;
}

// Weights not at their defaults, so a round trip would show if they were lost.
const ZWeights kWeights{0.02f, -0.075f, 0.4f, 0.0f, 1.3f};

// The sprite, radius and modifiers are fixed, so concepts differ only by id, position and hack.
Concepto concepto(std::string id, float x, float y, std::optional<BehaviorHack> hack = std::nullopt) {
    Concepto c;
    c.id = std::move(id);
    c.sprite_id = 3;
    c.pos_x = x;
    c.pos_y = y;
    c.radius = 6.5f;
    c.mods = {0.1f, -0.25f, 0.0f, 0.75f};
    c.hack = std::move(hack);
    return c;
}

// Two concepts, one with a hack and one without.
Conceptos two_conceptos() {
    Conceptos cs;
    // One concept with a hack and one without cover both the object and the null forms of "hack"
    // in the saved text.
    cs.add(concepto("iglesia", 16.0f, 16.5f, BehaviorHack{trigger::EnergiaBajo{18.0f}, 2, 40}));
    cs.add(concepto("mercado", 40.0f, 40.0f));
    return cs;
}

// ---- Where the file lives ---------------------------------------------------

TEST(UserPackFolder, AbsoluteConfigHomeElseTheHomeFoldersConfig) {
    TempDir home;
    // HOME points into the temporary folder, so the `.config/florvane` fallback is made there.
    ScopedEnv home_env("HOME", home.path().native());
    const fs::path xdg = home.path() / "xdg";
    struct Case {
        const char* name;
        std::optional<std::string> xdg_config_home;
        fs::path expected;
    };
    // Only an absolute XDG_CONFIG_HOME is used. A relative, empty or unset one falls back to
    // HOME's `.config`.
    const Case cases[] = {
        {"absolute", xdg.native(), xdg / "florvane"},
        {"relative", "relative/xdg", home.path() / ".config/florvane"},
        {"empty", "", home.path() / ".config/florvane"},
        {"unset", std::nullopt, home.path() / ".config/florvane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env("XDG_CONFIG_HOME", c.xdg_config_home);
        EXPECT_EQ(user_pack_folder(), c.expected);
        // The public forms go there, and read the environment at every call.
        auto [saved, lines] =
            with_stderr([] { return save_user_escenario(start_params(), kWeights, two_conceptos()); });
        ASSERT_TRUE(saved);
        EXPECT_EQ(*saved, c.expected / "pack.json");
        EXPECT_EQ(lines, Lines{"florvane · escenario guardado en " + (c.expected / "pack.json").native()});
        auto [loaded, load_lines] = with_stderr([] { return load_user_escenario(); });
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->conceptos, two_conceptos());
        // Three cases share the fallback folder, so it is removed to keep each case's load reading
        // only what that case saved.
        fs::remove_all(c.expected);
    }
}

TEST(UserPackFolder, WithoutAFolderLoadingIsSilentAndSavingSaysWhy) {
    // With no folder at all, loading reports `no_file` and writes nothing.
    auto [loaded, load_lines] = with_stderr([] { return load_user_escenario_or_reason(std::nullopt); });
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), NoEscenario::no_file);
    EXPECT_EQ(load_lines, Lines{});
    EXPECT_FALSE(load_user_escenario(std::nullopt));

    auto [saved, lines] = with_stderr(
        [] { return save_user_escenario(std::nullopt, start_params(), kWeights, two_conceptos()); });
    ASSERT_FALSE(saved);
    // Saving without a folder fails, and the same reason goes to standard error after the
    // "florvane · " prefix.
    EXPECT_EQ(lines, Lines{"florvane · " + saved.error()});
    EXPECT_EQ(saved.error(), "la plataforma no ofrece carpetas por usuario: el escenario no se guardó");
}

// ---- Loading ----------------------------------------------------------------

// What is placed where "pack.json" belongs.
enum class Entry { text, directory, fifo, dangling_link };

struct LoadCase {
    const char* name;
    Entry entry;
    std::string text;
    // The expected lines; "<path>" stands for the file's path.
    Lines lines;
    // When `escenario` is set, the load must succeed with it; `reason` is then unused.
    std::optional<Escenario> escenario;  // none: the reason below
    NoEscenario reason;
};

const std::string kLoadedLine = "florvane · escenario cargado desde <path>";

// A text read as `escenario`, with the range line when one is given.
LoadCase read_as(const char* name, std::string text, Escenario escenario, Lines lines = {kLoadedLine}) {
    // The reason is filled only because the struct needs one; `check_load` reads it only when no
    // scenario is expected.
    return {name, Entry::text, std::move(text), std::move(lines), std::move(escenario), NoEscenario::no_file};
}

LoadCase refused(const char* name, std::string text, Lines lines, NoEscenario reason) {
    return {name, Entry::text, std::move(text), std::move(lines), std::nullopt, reason};
}

LoadCase no_file_at(const char* name, Entry entry) {
    return {name, entry, {}, {}, std::nullopt, NoEscenario::no_file};
}

// A scenario of the older form: concepts only.
Escenario older(Conceptos conceptos) {
    // The older form carries neither parameters nor weights.
    return {std::nullopt, std::nullopt, std::move(conceptos)};
}

void place(const TempDir& dir, const LoadCase& c) {
    // Each case builds the entry under a fresh temporary folder, at the path the loader reads.
    const fs::path path = dir.file("florvane/pack.json");
    fs::create_directories(path.parent_path());
    switch (c.entry) {
        case Entry::text:
            dir.write("florvane/pack.json", c.text);
            break;
        case Entry::directory:
            fs::create_directory(path);
            break;
        case Entry::fifo:
            // A named pipe with no writer, which a reader opening it for reading would wait on.
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Entry::dangling_link:
            // The link's target is never created, so the link dangles.
            fs::create_symlink(dir.file("missing.json"), path);
            break;
    }
}

void check_load(const LoadCase& c) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    place(dir, c);
    const fs::path path = dir.file("florvane/pack.json");
    auto [loaded, lines] = with_stderr([&] { return load_user_escenario_or_reason(path.parent_path()); });
    Lines expected;
    for (std::string line : c.lines) {
        // 6 is the length of "<path>"; only its first occurrence in a line is replaced.
        if (auto at = line.find("<path>"); at != std::string::npos) line.replace(at, 6, path.native());
        expected.push_back(line);
    }
    EXPECT_EQ(lines, expected);
    if (c.escenario) {
        ASSERT_TRUE(loaded) << static_cast<int>(loaded.error());
        EXPECT_EQ(*loaded, *c.escenario);
    } else {
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error(), c.reason);
    }
    // The optional form agrees.
    auto [optional, ignored] = with_stderr([&] { return load_user_escenario(path.parent_path()); });
    EXPECT_EQ(optional.has_value(), c.escenario.has_value());
}

TEST(LoadUserEscenario, EachFormOfFileGivesItsScenarioReasonAndLines) {
    const Escenario full{start_params(), kWeights, two_conceptos()};
    const LoadCase cases[] = {
        read_as("full envelope", to_json_text(full), full),
        read_as("older form", to_json_text(two_conceptos()), older(two_conceptos())),
        read_as("empty older form", R"({"items": []})", older({})),
        read_as("envelope without parameters", R"({"weights": null, "conceptos": {"items": []}})", older({})),
        refused("parameter of the wrong type",
                R"({"params": {"move_speed": "rápido"}, "conceptos": {"items": []}})",
                {"florvane · escenario malformado: invalid type: string \"rápido\", expected f32 at line 1 "
                 "column 27",
                 "florvane · pack corrupto: missing field `items` at line 1 column 64"},
                NoEscenario::damaged),
        refused("key without its closing quote, ten characters", "\"conceptos",
                {"florvane · pack corrupto: EOF while parsing a string at line 1 column 11"},
                NoEscenario::damaged),
        refused("invalid UTF-8 outside strings", "{\"items\": []}\xC0\xAF", {}, NoEscenario::damaged),
        refused("invalid UTF-8 inside a string", "{\"items\": [{\"id\": \"\xED\xA0\x80\"}]}", {},
                NoEscenario::damaged),
        refused("empty file", "", {"florvane · pack corrupto: EOF while parsing a value at line 1 column 1"},
                NoEscenario::damaged),
    };
    for (const LoadCase& c : cases)
        check_load(c);
}

// A pack saved by an editor that starts UTF-8 files with a byte-order mark
// reads as it would without one; only one mark is skipped, and a save writes
// none.
TEST(LoadUserEscenario, OneLeadingByteOrderMarkIsSkipped) {
    const std::string mark = "\xEF\xBB\xBF";
    const Escenario full{start_params(), kWeights, two_conceptos()};
    const LoadCase cases[] = {
        read_as("envelope after a mark", mark + to_json_text(full), full),
        read_as("older form after a mark", mark + to_json_text(two_conceptos()), older(two_conceptos())),
        refused("a mark alone", mark,
                {"florvane · pack corrupto: EOF while parsing a value at line 1 column 1"},
                NoEscenario::damaged),
        refused("two marks", mark + mark + R"({"items": []})",
                {"florvane · pack corrupto: expected value at line 1 column 1"}, NoEscenario::damaged),
    };
    for (const LoadCase& c : cases)
        check_load(c);

    TempDir dir;
    auto [saved, lines] = with_stderr(
        [&] { return save_user_escenario(dir.file("florvane"), start_params(), kWeights, two_conceptos()); });
    ASSERT_TRUE(saved);
    // Saving writes the text with no mark in front.
    EXPECT_FALSE(dir.read("florvane/pack.json").starts_with(mark));
}

TEST(LoadUserEscenario, NothingAtThePathIsNoFile) {
    TempDir dir;
    auto [loaded, lines] = with_stderr([&] { return load_user_escenario_or_reason(dir.file("florvane")); });
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), NoEscenario::no_file);
    EXPECT_EQ(lines, Lines{});
    // A file where the folder should be: still nothing at the path.
    dir.write("florvane", "{}");
    auto [through_file, more] =
        with_stderr([&] { return load_user_escenario_or_reason(dir.file("florvane")); });
    ASSERT_FALSE(through_file);
    EXPECT_EQ(through_file.error(), NoEscenario::no_file);
    EXPECT_EQ(more, Lines{});
}

TEST(LoadUserEscenario, SomethingOtherThanAFileIsNoFileAnsweredAtOnce) {
    const LoadCase cases[] = {
        no_file_at("directory", Entry::directory),
        no_file_at("named pipe", Entry::fifo),
        no_file_at("dangling symbolic link", Entry::dangling_link),
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        place(dir, c);
        const fs::path folder = dir.file("florvane");
        std::fflush(stderr);
        testing::internal::CaptureStderr();
        // Run on another thread with a one-second wait, so a load that blocks on opening a pipe
        // shows as unanswered instead of hanging the test.
        auto answer = std::async(std::launch::async, [&] { return load_user_escenario_or_reason(folder); });
        const bool answered = answer.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
        if (!answered && c.entry == Entry::fifo) {
            // Release a reader stuck in the open, so the test ends.
            const int writer = ::open(dir.file("florvane/pack.json").c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        }
        auto loaded = answer.get();
        // No line is written for any of these entries.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(answered);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error(), NoEscenario::no_file);
    }
}

TEST(LoadUserEscenario, AFileOverTheSizeCapIsNotRead) {
    TempDir dir;
    const fs::path path = dir.file("florvane/pack.json");
    // A valid older-form text, so only the size refuses it.
    std::string text = R"({"items": []})";
    // Padding with spaces keeps the text valid. At 5 × 1024 × 1024 = 5242880 bytes it is larger
    // than the cap, so only its size is refused.
    text.resize(5 * 1024 * 1024, ' ');
    dir.write("florvane/pack.json", text);
    auto [loaded, lines] = with_stderr([&] { return load_user_escenario_or_reason(path.parent_path()); });
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), NoEscenario::damaged);
    EXPECT_EQ(lines, Lines{"florvane · pack demasiado grande: " + path.native() + " (5242880 bytes)"});

    // At the cap it is read.
    text.resize(kPackSizeCap);
    dir.write("florvane/pack.json", text);
    auto [at_cap, more] = with_stderr([&] { return load_user_escenario_or_reason(path.parent_path()); });
    EXPECT_TRUE(at_cap);
}

TEST(LoadUserEscenario, ValuesOutOfTheEditorsRangesAreBroughtIntoThem) {
    Conceptos out_of_range;
    // Worked clamps as the expected values below show. Position −5 becomes 0 and 1e9 becomes 239.
    // Radius 1e9 becomes 20 and 0.1 becomes 0.5. Modifiers −3 and 1.5 become −1 and 1. Threshold
    // 250 becomes 100, action 9 becomes 5, and duration 0 becomes 1.
    Concepto far = concepto("lejos", -5.0f, 1e9f, BehaviorHack{trigger::EnergiaBajo{250.0f}, 9, 0});
    far.radius = 1e9f;
    far.mods = {-3.0f, 1.5f, 0.25f, -1.0f};
    out_of_range.add(far);
    // Age 5000 becomes 1000 and duration 900 becomes 500. Position 239, 0 and action 5 are already
    // inside their ranges and stay.
    Concepto small = concepto("chico", 239.0f, 0.0f, BehaviorHack{trigger::EdadSobre{5000}, 5, 900});
    small.radius = 0.1f;
    out_of_range.add(small);
    // Weights −2.5 and 7 become −2 and 2. The others are inside their ranges and are kept.
    const Escenario stored{start_params(), ZWeights{-2.5f, 2.0f, 7.0f, -0.0f, 1.3f}, out_of_range};

    Conceptos kept;
    Concepto far_kept = concepto("lejos", 0.0f, 239.0f, BehaviorHack{trigger::EnergiaBajo{100.0f}, 5, 1});
    far_kept.radius = 20.0f;
    far_kept.mods = {-1.0f, 1.0f, 0.25f, -1.0f};
    kept.add(far_kept);
    Concepto small_kept = concepto("chico", 239.0f, 0.0f, BehaviorHack{trigger::EdadSobre{1000}, 5, 500});
    small_kept.radius = 0.5f;
    kept.add(small_kept);
    // 13 values: eight of the first concept (position, radius, two modifiers, the hack's threshold,
    // action and duration), three of the second (radius, age, duration) and two weights.
    check_load(read_as("out of range", to_json_text(stored),
                       Escenario{start_params(), ZWeights{-2.0f, 2.0f, 2.0f, -0.0f, 1.3f}, kept},
                       {"florvane · escenario: 13 valores fuera de rango ajustados", kLoadedLine}));

    // Values at the edges and inside stay bit for bit, without the line.
    Conceptos edges;
    // Values set exactly at the limits, tiny values and a negative zero, none of which may be
    // adjusted.
    Concepto edge = concepto("borde", 0.0f, 239.0f, BehaviorHack{trigger::EnergiaBajo{1e-30f}, 0, 500});
    edge.radius = 0.5f;
    edge.mods = {-1.0f, 1.0f, -0.0f, 1e-38f};
    edges.add(edge);
    Concepto top = concepto("tope", 1e-30f, 238.99998f, BehaviorHack{trigger::EdadSobre{0}, 5, 1});
    top.radius = 20.0f;
    edges.add(top);
    // No parameters, so the envelope carries only weights and concepts.
    const Escenario inside{std::nullopt, ZWeights{-2.0f, 2.0f, 1e-30f, -0.0f, 0.0f}, edges};
    TempDir dir;
    dir.write("florvane/pack.json", to_json_text(inside));
    auto [loaded, lines] = with_stderr([&] { return load_user_escenario(dir.file("florvane")); });
    EXPECT_EQ(lines, Lines{"florvane · escenario cargado desde " + dir.file("florvane/pack.json").native()});
    ASSERT_TRUE(loaded);
    // The shortest text that reads back tells every bit, the sign of zero included.
    EXPECT_EQ(to_json_text(*loaded), to_json_text(inside));
    EXPECT_TRUE(std::signbit(loaded->conceptos.items[0].mods.poder));
    EXPECT_TRUE(std::signbit(loaded->weights->oro));
}

// ---- Saving -----------------------------------------------------------------

// The text of start_params(), kWeights and two_conceptos(): two spaces, "params" first, every
// member of every record, no line break after the closing brace.
constexpr std::string_view kSavedText = R"({
  "params": {
    "move_speed": 1.0,
    "move_cost": 0.06,
    "extract_rate": 2.5,
    "degr_per_extract": 0.02,
    "sync_rate": 0.1,
    "trade_amount": 1.5,
    "replicate_threshold": 28.0,
    "child_energy_frac": 0.45,
    "fight_damage": 4.0,
    "absorb_frac": 0.55,
    "desperation_threshold": 4.0,
    "abundance_threshold": 50.0,
    "trade_target": "Poorest",
    "max_edad": 6000,
    "metabolic_cost": 0.05,
    "diffusion_rate": 0.02,
    "entropy_rate": 0.004,
    "relieve": [
      1.0,
      0.0,
      0.0,
      0.0,
      0.0
    ],
    "climb_cost": 0.05,
    "season_period": 0,
    "season_amplitude": 0.0,
    "regrowth_rate": 0.004,
    "carrying_capacity": 40.0,
    "psi_effect_modulation": 0.0,
    "action_policy": "Fixed",
    "action_weights": [
      [
        0.0,
        -0.5,
        1.0,
        0.0
      ],
      [
        0.6,
        0.0,
        0.0,
        0.8
      ],
      [
        0.0,
        0.0,
        1.0,
        0.0
      ],
      [
        1.0,
        -0.4,
        0.0,
        0.0
      ],
      [
        1.0,
        0.0,
        0.0,
        0.0
      ],
      [
        0.0,
        -0.8,
        0.0,
        1.0
      ]
    ],
    "policy_reeval_period": 0,
    "social_radius": 0.0,
    "contagion_rate": 0.0,
    "homophily_threshold": 0.0,
    "big_five": false,
    "action_weights_ext": [
      0.4,
      0.0,
      0.6,
      0.8,
      0.0,
      -0.2
    ],
    "max_population": 6000,
    "density_block": 0,
    "density_cap": 0,
    "field_saturation": 150.0,
    "max_energy": 150.0
  },
  "weights": {
    "materia": 0.02,
    "psique": -0.075,
    "poder": 0.4,
    "oro": 0.0,
    "degradacion": 1.3
  },
  "conceptos": {
    "items": [
      {
        "id": "iglesia",
        "sprite_id": 3,
        "pos_x": 16.0,
        "pos_y": 16.5,
        "radius": 6.5,
        "mods": {
          "materia": 0.1,
          "psique": -0.25,
          "poder": 0.0,
          "oro": 0.75
        },
        "hack": {
          "trigger": {
            "EnergiaBajo": 18.0
          },
          "forced_action": 2,
          "duration": 40
        },
        "persuasion": null
      },
      {
        "id": "mercado",
        "sprite_id": 3,
        "pos_x": 40.0,
        "pos_y": 40.0,
        "radius": 6.5,
        "mods": {
          "materia": 0.1,
          "psique": -0.25,
          "poder": 0.0,
          "oro": 0.75
        },
        "hack": null,
        "persuasion": null
      }
    ]
  }
})";

TEST(SaveUserEscenario, WritesTheEnvelopeTextExactly) {
    TempDir dir;
    auto [saved, lines] = with_stderr(
        [&] { return save_user_escenario(dir.file("florvane"), start_params(), kWeights, two_conceptos()); });
    ASSERT_TRUE(saved);
    EXPECT_EQ(lines, Lines{"florvane · escenario guardado en " + dir.file("florvane/pack.json").native()});
    EXPECT_EQ(dir.read("florvane/pack.json"), kSavedText);
}

TEST(SaveUserEscenario, WhatIsSavedLoadsBackEqual) {
    TempDir dir;
    // The folder and its missing ancestors are made.
    const fs::path folder = dir.file("a/b/florvane");
    SimParams params = start_params();
    params.regrowth_rate = 0.3f;  // above its slider's range: parameters are kept as stored
    params.trade_target = TradeTarget::Nearest;
    const ZWeights weights{1.0f, 0.25f, -0.3f, 0.5f, -2.0f};
    Conceptos conceptos = two_conceptos();
    // A persuasion on the second concept, so its save and load are checked too.
    conceptos.items[1].persuasion = Persuasion{{0.9f, 0.1f, 0.5f, 0.2f}, 0.01f};
    auto [saved, lines] =
        with_stderr([&] { return save_user_escenario(folder, params, weights, conceptos); });
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, folder / "pack.json");
    auto [loaded, more] = with_stderr([&] { return load_user_escenario(folder); });
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->params, params);
    EXPECT_EQ(loaded->weights, weights);
    EXPECT_EQ(loaded->conceptos, conceptos);
}

TEST(SaveUserEscenario, AnIdThatIsNotUtf8SavesAFileThatLoads) {
    TempDir dir;
    Conceptos conceptos;
    // The id holds one byte that is not valid UTF-8. The save still succeeds, and the file still
    // loads.
    conceptos.add(concepto("caf\xC3\xA9 \xFF roto", 1.0f, 2.0f));
    auto [saved, lines] = with_stderr(
        [&] { return save_user_escenario(dir.file("florvane"), start_params(), kWeights, conceptos); });
    ASSERT_TRUE(saved);
    auto [loaded, more] = with_stderr([&] { return load_user_escenario(dir.file("florvane")); });
    ASSERT_TRUE(loaded);
    // Only the invalid byte comes back changed; the rest of the id is kept as written.
    EXPECT_EQ(loaded->conceptos.items.at(0).id, "caf\xC3\xA9 \xEF\xBF\xBD roto");
}

TEST(SaveUserEscenario, AWriteThatFailsMidwayLeavesThePreviousFile) {
    TempDir dir;
    const fs::path folder = dir.file("florvane");
    const fs::path path = folder / "pack.json";
    auto [first, ignored] =
        with_stderr([&] { return save_user_escenario(folder, start_params(), kWeights, {}); });
    ASSERT_TRUE(first);
    const std::string before = dir.read("florvane/pack.json");

    Conceptos many;
    // 200 concepts make a text large enough that half its size cuts the write off partway.
    for (int i = 0; i < 200; ++i)
        many.add(concepto("c" + std::to_string(i), 1.0f, 1.0f));
    const std::size_t size = to_json_text(Escenario{start_params(), kWeights, many}).size();
    std::fflush(stderr);
    testing::internal::CaptureStderr();
    // Forking keeps the file size limit and the ignored signal inside the child only.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file size limit binds root as well; without the signal the write fails with EFBIG.
        const rlimit limit{size / 2, size / 2};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
        auto saved = save_user_escenario(folder, start_params(), kWeights, many);
        std::fflush(stderr);
        ::_exit(saved ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const Lines lines = suite::testing::lines_of(testing::internal::GetCapturedStderr());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    // "File too large" is the system's message for EFBIG.
    EXPECT_EQ(lines, Lines{"florvane · error escribiendo " + path.native() + ": File too large"});
    EXPECT_EQ(dir.read("florvane/pack.json"), before);
    // The previous file is intact, and no other entry is left in the folder.
    EXPECT_EQ(entries_of(folder), Lines{"pack.json"});
}

TEST(SaveUserEscenario, ADirectoryInPlaceOfTheFileIsAFailureThatChangesNothing) {
    TempDir dir;
    const fs::path folder = dir.file("florvane");
    // A non-empty directory at the file's path, so it cannot be replaced by a file.
    dir.write("florvane/pack.json/kept", "x");
    auto [saved, lines] =
        with_stderr([&] { return save_user_escenario(folder, start_params(), kWeights, {}); });
    ASSERT_FALSE(saved);
    const std::string line = "error escribiendo " + (folder / "pack.json").native() + ": Is a directory";
    EXPECT_EQ(saved.error(), line);
    EXPECT_EQ(lines, Lines{"florvane · " + line});
    EXPECT_EQ(entries_of(folder), Lines{"pack.json"});
    // The failed save removes nothing: the directory and its content remain.
    EXPECT_EQ(entries_of(folder / "pack.json"), Lines{"kept"});
}

TEST(SaveUserEscenario, ASymbolicLinkInPlaceOfTheFileIsReplaced) {
    TempDir dir;
    const fs::path folder = dir.file("florvane");
    dir.write("elsewhere.json", "ajeno");
    fs::create_directories(folder);
    // The file's path is a link pointing outside the pack folder.
    fs::create_symlink(dir.file("elsewhere.json"), folder / "pack.json");
    auto [saved, lines] =
        with_stderr([&] { return save_user_escenario(folder, start_params(), kWeights, {}); });
    ASSERT_TRUE(saved);
    EXPECT_FALSE(fs::is_symlink(folder / "pack.json"));
    // The link is replaced by a regular file, and its former target keeps its own content.
    EXPECT_EQ(dir.read("elsewhere.json"), "ajeno");
    EXPECT_EQ(dir.read("florvane/pack.json"), to_json_text(Escenario{start_params(), kWeights, {}}));
}

TEST(SaveUserEscenario, AFolderThatCannotBeMadeIsAFailure) {
    TempDir dir;
    // A plain file where a parent folder should be, so the pack folder cannot be made under it.
    dir.write("archivo", "x");
    const fs::path folder = dir.file("archivo/florvane");
    auto [saved, lines] =
        with_stderr([&] { return save_user_escenario(folder, start_params(), kWeights, {}); });
    ASSERT_FALSE(saved);
    EXPECT_EQ(lines, Lines{"florvane · no pude crear " + folder.native() + ": Not a directory"});
}

TEST(SaveUserEscenario, ATextTooBigToBeReadBackIsNotWritten) {
    TempDir dir;
    const fs::path folder = dir.file("florvane");
    auto [first, ignored] =
        with_stderr([&] { return save_user_escenario(folder, start_params(), kWeights, {}); });
    ASSERT_TRUE(first);
    Conceptos huge;
    // An id as long as the cap alone makes the whole text exceed the cap.
    huge.add(concepto(std::string(kPackSizeCap, 'x'), 1.0f, 1.0f));
    const std::size_t size = to_json_text(Escenario{start_params(), kWeights, huge}).size();
    auto [saved, lines] =
        with_stderr([&] { return save_user_escenario(folder, start_params(), kWeights, huge); });
    ASSERT_FALSE(saved);
    EXPECT_EQ(lines, Lines{"florvane · error serializando escenario: el texto ocupa " + std::to_string(size) +
                           " bytes, más de los 4194304 que se leen"});
    // The refused save leaves the previous file as it was.
    EXPECT_EQ(dir.read("florvane/pack.json"), to_json_text(Escenario{start_params(), kWeights, {}}));
}

// ---- The built-in scenarios -------------------------------------------------

BehaviorHack energia_bajo(float threshold, std::uint8_t action, std::uint32_t duration) {
    return {trigger::EnergiaBajo{threshold}, action, duration};
}
BehaviorHack edad_sobre(std::uint32_t age, std::uint8_t action, std::uint32_t duration) {
    return {trigger::EdadSobre{age}, action, duration};
}
BehaviorHack always(std::uint8_t action, std::uint32_t duration) {
    return {trigger::Always{}, action, duration};
}

Concepto builtin(const char* id, std::uint32_t sprite, float x, float y, float radius, LayerMods mods,
                 std::optional<BehaviorHack> hack) {
    // Built-in concepts carry no persuasion.
    return {id, sprite, x, y, radius, mods, hack, std::nullopt};
}

struct BuiltinCase {
    const char* name;
    std::vector<Concepto> conceptos;
};

// The four sets, value by value.
const std::vector<BuiltinCase>& builtin_tables() {
    // The order of the tables must match the order of `builtin_escenarios()`, since both are
    // matched by index.
    static const std::vector<BuiltinCase> tables{
        {"default",
         {
             builtin("iglesia", 1, 16, 16, 10, {-0.05f, 0.40f, 0.10f, 0.00f}, energia_bajo(18.0f, 2, 40)),
             builtin("banco-central", 2, 64, 18, 9, {0.00f, -0.05f, 0.25f, -0.15f}, always(1, 25)),
             builtin("comuna", 3, 18, 60, 12, {0.18f, 0.05f, -0.10f, 0.00f}, energia_bajo(10.0f, 3, 30)),
             builtin("laboratorio-rebelde", 4, 64, 62, 9, {-0.02f, 0.25f, -0.05f, 0.00f},
                     edad_sobre(80, 4, 15)),
             builtin("imperio", 5, 40, 8, 14, {-0.08f, -0.05f, 0.45f, 0.10f}, edad_sobre(60, 5, 35)),
             builtin("casino", 6, 10, 40, 8, {-0.04f, 0.10f, -0.02f, 0.20f}, always(1, 12)),
             builtin("mercado", 7, 40, 40, 11, {0.05f, 0.02f, 0.00f, 0.06f}, always(3, 18)),
             builtin("templo-andino", 8, 70, 72, 10, {0.06f, 0.22f, -0.02f, 0.02f},
                     energia_bajo(25.0f, 2, 50)),
         }},
        {"andes",
         {
             builtin("templo-andino", 8, 40, 12, 14, {0.10f, 0.35f, -0.05f, 0.02f},
                     energia_bajo(22.0f, 2, 60)),
             builtin("ayllu-norte", 3, 16, 28, 14, {0.25f, 0.08f, -0.12f, 0.00f}, energia_bajo(14.0f, 3, 35)),
             builtin("ayllu-sur", 3, 62, 56, 14, {0.25f, 0.08f, -0.12f, 0.00f}, energia_bajo(14.0f, 3, 35)),
             builtin("mina-de-altura", 7, 12, 68, 8, {-0.10f, -0.03f, 0.05f, 0.18f}, always(1, 30)),
             builtin("tambo", 5, 40, 44, 9, {0.08f, 0.05f, 0.02f, 0.05f}, always(3, 22)),
             builtin("ayllu-este", 3, 68, 22, 12, {0.22f, 0.06f, -0.10f, 0.00f}, energia_bajo(14.0f, 3, 35)),
         }},
        {"mesopotamia",
         {
             builtin("zigurat", 1, 36, 24, 12, {-0.04f, 0.32f, 0.18f, 0.00f}, energia_bajo(20.0f, 2, 45)),
             builtin("palacio", 5, 52, 20, 11, {-0.06f, -0.02f, 0.38f, 0.08f}, edad_sobre(50, 5, 25)),
             builtin("bazar", 7, 28, 48, 12, {0.06f, 0.04f, 0.00f, 0.10f}, always(3, 18)),
             builtin("campo-de-cebada", 3, 16, 64, 14, {0.22f, 0.02f, -0.06f, 0.00f}, std::nullopt),
             builtin("casa-de-tablillas", 4, 62, 60, 9, {-0.02f, 0.18f, 0.10f, 0.02f}, edad_sobre(70, 2, 30)),
             builtin("irrigacion", 3, 48, 50, 10, {0.16f, 0.00f, -0.02f, 0.00f}, std::nullopt),
         }},
        {"capitalismo",
         {
             builtin("reserva-federal", 2, 40, 16, 18, {0.00f, -0.06f, 0.40f, -0.20f}, always(1, 30)),
             builtin("broker-norte", 2, 64, 24, 9, {-0.04f, 0.05f, 0.10f, 0.15f}, always(1, 20)),
             builtin("broker-sur", 2, 16, 56, 9, {-0.04f, 0.05f, 0.10f, 0.15f}, always(1, 20)),
             builtin("casino-vip", 6, 16, 32, 8, {-0.06f, 0.12f, -0.02f, 0.25f}, always(1, 14)),
             builtin("mall", 7, 28, 56, 13, {0.04f, 0.10f, 0.02f, 0.10f}, always(3, 14)),
             builtin("agencia-de-prensa", 4, 56, 56, 13, {-0.02f, 0.35f, 0.05f, 0.00f},
                     edad_sobre(40, 2, 25)),
             builtin("barriada", 3, 12, 68, 11, {0.10f, -0.05f, -0.15f, -0.05f}, energia_bajo(8.0f, 3, 25)),
             builtin("barriada-norte", 3, 70, 8, 10, {0.10f, -0.05f, -0.15f, -0.05f},
                     energia_bajo(8.0f, 3, 25)),
         }},
    };
    return tables;
}

TEST(BuiltinEscenarios, HoldEveryValueOfTheirTables) {
    const auto builtins = builtin_escenarios();
    ASSERT_EQ(builtins.size(), builtin_tables().size());
    for (std::size_t i = 0; i < builtins.size(); ++i) {
        const BuiltinCase& expected = builtin_tables()[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(builtins[i].name, expected.name);
        // Each built-in text is read as a concepts-only text.
        auto read = conceptos_from_text(builtins[i].text);
        ASSERT_TRUE(read) << to_string(read.error());
        ASSERT_EQ(read->items.size(), expected.conceptos.size());
        for (std::size_t k = 0; k < expected.conceptos.size(); ++k) {
            SCOPED_TRACE(expected.conceptos[k].id);
            EXPECT_EQ(read->items[k], expected.conceptos[k]);
        }
        // The older form, every key written: "hack" null where there is none, no "persuasion".
        EXPECT_EQ(builtins[i].text.find("\"conceptos\""), std::string_view::npos);
        EXPECT_EQ(builtins[i].text.find("persuasion"), std::string_view::npos);
    }
}

TEST(BuiltinEscenarios, DefaultConceptosIsTheDefaultSet) {
    EXPECT_EQ(default_conceptos().items, builtin_tables()[0].conceptos);
}

TEST(BuiltinEscenarios, AMalformedConceptsTextGivesTheReadersError) {
    auto read = conceptos_from_text(R"({"items": [{"id": 3}]})");
    ASSERT_FALSE(read);
    // The error text is the reader's own message, with the line and column of the offending value.
    EXPECT_EQ(to_string(read.error()), "invalid type: integer `3`, expected a string at line 1 column 19");
}

// ---- The world factory ------------------------------------------------------

TEST(SeedAppWorld, TakesTheUserScenariosConceptsElseTheDefaultOnes) {
    TempDir config{"XDG_CONFIG_HOME"};
    // With no pack in the temporary config home, the world gets the default concepts and nothing
    // is written.
    auto [fresh, lines] = with_stderr([] { return seed_app_world(11); });
    EXPECT_EQ(lines, Lines{});
    EXPECT_EQ(fresh.conceptos, default_conceptos());
    EXPECT_EQ(fresh.grid.width, kAppWorldSize);
    EXPECT_EQ(fresh.lemmings.x.size(), kAppWorldAgents);

    SimParams params = start_params();
    params.move_speed = 3.0f;
    auto [saved, ignored] = with_stderr([&] {
        // The parameters and weights saved differ from the start ones, so taking them would make
        // the world differ from the one expected below.
        return save_user_escenario(params, ZWeights{2.0f, 2.0f, 2.0f, 2.0f, 2.0f}, two_conceptos());
    });
    ASSERT_TRUE(saved);
    auto [next, next_lines] = with_stderr([] { return seed_app_world(11); });
    EXPECT_EQ(next_lines, Lines{"florvane · escenario cargado desde " + saved->native()});
    EXPECT_EQ(next.conceptos, two_conceptos());
    // Nothing but the concepts is taken from the file, and the same seed gives the same world.
    EXPECT_EQ(next, worldgen::seed(11, kAppWorldSize, kAppWorldAgents, two_conceptos()));
    auto [again, again_lines] = with_stderr([] { return seed_app_world(11); });
    // The same seed with the same file gives an equal world again.
    EXPECT_EQ(again, next);
}

}  // namespace
}  // namespace florvane
