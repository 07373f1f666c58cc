/*
 * Tests the JSON form of Escenario and ZWeights. Covered are the byte-exact output of a worked
 * example, the writer's key order and nulls, inputs that read as an empty scenario, exact error
 * messages with their line and column, a limit on deep nesting, and 200 random finite scenarios
 * that must survive writing and reading unchanged.
 */
#include <florvane-scenario/escenario.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace florvane {
namespace {

// The writer's exact layout: two-space indentation, numbers with at least one decimal, and a null
// persuasion written out. There is no `params` key, because the scenario below has no parameters.
const char* const kWorkedExample = R"({
  "weights": {
    "materia": 1.0,
    "psique": 0.0,
    "poder": 0.0,
    "oro": 0.0,
    "degradacion": 0.0
  },
  "conceptos": {
    "items": [
      {
        "id": "iglesia",
        "sprite_id": 1,
        "pos_x": 16.0,
        "pos_y": 16.0,
        "radius": 10.0,
        "mods": {
          "materia": -0.05,
          "psique": 0.4,
          "poder": 0.1,
          "oro": 0.0
        },
        "hack": {
          "trigger": {
            "EnergiaBajo": 18.0
          },
          "forced_action": 2,
          "duration": 40
        },
        "persuasion": null
      }
    ]
  }
})";

// The same values as the text above. params stays empty, which is why the text has no "params"
// key.
Escenario worked_example() {
    Escenario e;
    e.weights = ZWeights{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    Concepto c;
    c.id = "iglesia";
    c.sprite_id = 1;
    c.pos_x = 16;
    c.pos_y = 16;
    c.radius = 10;
    c.mods = {-0.05f, 0.4f, 0.1f, 0.0f};
    c.hack = BehaviorHack{trigger::EnergiaBajo{18.0f}, 2, 40};
    e.conceptos.add(c);
    return e;
}

// On success this returns "no error", so a case that reads when it should fail shows up as a
// readable mismatch.
template <class T>
std::string read_error(std::string_view text) {
    auto result = from_json_text<T>(text);
    if (result) return "no error";
    return to_string(result.error());
}

TEST(Escenario, WritesTheWorkedExampleByteForByte) {
    EXPECT_EQ(to_json_text(worked_example()), kWorkedExample);
    auto back = from_json_text<Escenario>(kWorkedExample);
    ASSERT_TRUE(back) << to_string(back.error());
    EXPECT_EQ(*back, worked_example());
}

TEST(Escenario, WritesParamsFirstOnlyWhenPresentAndNullWeights) {
    Escenario e;
    // A default scenario leaves out `params`, writes `weights` as null, and still writes
    // `conceptos` with an empty item list.
    EXPECT_EQ(to_json_text(e), "{\n  \"weights\": null,\n  \"conceptos\": {\n    \"items\": []\n  }\n}");
    e.params = SimParams{};
    const std::string text = to_json_text(e);
    // A default SimParams writes its numbers as 0.0, with move_speed first.
    EXPECT_TRUE(text.starts_with("{\n  \"params\": {\n    \"move_speed\": 0.0,\n"));
    EXPECT_NE(text.find("\n    \"relieve\": [\n      0.0,\n"), std::string::npos);
    EXPECT_NE(text.find("\n    \"max_energy\": 0.0\n  },\n  \"weights\": null,\n"), std::string::npos);

    // The member writers on their own, as the application calls them.
    std::string out;
    JsonWriter w(out);
    w.begin_object();
    // Called on its own, the params writer writes null, whereas write_json on an Escenario leaves
    // the key out.
    write_params_member(w, nullptr);
    const ZWeights weights{0.5f, 0, 0, 0, 0};
    write_weights_member(w, &weights);
    write_conceptos_member(w, Conceptos{});
    w.end_object();
    EXPECT_EQ(out,
              "{\n  \"params\": null,\n  \"weights\": {\n    \"materia\": 0.5,\n    \"psique\": 0.0,\n"
              "    \"poder\": 0.0,\n    \"oro\": 0.0,\n    \"degradacion\": 0.0\n  },\n"
              "  \"conceptos\": {\n    \"items\": []\n  }\n}");
}

TEST(Escenario, EveryMemberIsOptional) {
    // Each of these reads as a default scenario. In the array form, members are taken by position
    // and null means absent. The object with only "items" has no key of its own, so it is skipped
    // like any unknown key.
    const char* empty_texts[] = {"{}",
                                 "[]",
                                 " [ ] ",
                                 R"({"params": null, "weights": null})",
                                 R"({"items": [{"id": "viejo"}]})",
                                 "[null, null]",
                                 R"([null, null, {"items": []}])"};
    for (const char* text : empty_texts) {
        SCOPED_TRACE(text);
        auto e = from_json_text<Escenario>(text);
        ASSERT_TRUE(e) << to_string(e.error());
        EXPECT_EQ(*e, Escenario{});
    }
    auto weights = from_json_text<ZWeights>("[1.0, 0.0, 0.0, 0.0, 0.0]");
    ASSERT_TRUE(weights);
    EXPECT_EQ(*weights, (ZWeights{1, 0, 0, 0, 0}));
}

TEST(Escenario, ErrorsOfTheScenarioAndWeights) {
    struct Case {
        std::string (*read)(std::string_view);
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {read_error<Escenario>, "[null, null, {\"items\": []}, 4]",
         "trailing characters at line 1 column 29"},
        {read_error<Escenario>, R"({"conceptos": null})",
         "invalid type: null, expected struct Conceptos at line 1 column 15"},
        {read_error<Escenario>, "\"x\"",
         "invalid type: string \"x\", expected struct Escenario at line 1 column 1"},
        {read_error<Escenario>, "{\"weights\": null, \"weights\": null}",
         "duplicate field `weights` at line 1 column 19"},
        {read_error<Escenario>, "{\n  \"weights\": {\"materia\": 1}\n}",
         "missing field `psique` at line 2 column 27"},
        {read_error<Escenario>, R"({"params": {"move_speed": 1}})",
         "missing field `move_cost` at line 1 column 28"},
        {read_error<ZWeights>, "[1, 2, 3, 4]",
         "invalid length 4, expected struct ZWeights with 5 elements at line 1 column 12"},
        {read_error<ZWeights>, "5", "invalid type: integer `5`, expected struct ZWeights at line 1 column 1"},
        {read_error<Escenario>, "{} x", "trailing characters at line 1 column 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(c.read(c.json), c.message);
    }
}

TEST(Escenario, MillionDeepNestingIsAnError) {
    const std::size_t depth = 1'000'000;
    // The brackets sit under the unknown key "x", so they are only skipped, yet nesting is still
    // counted. The error lands at column 135, on the 129th `[` after the 6-character `{"x": `
    // prefix.
    const std::string skipped = "{\"x\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
    auto e = from_json_text<Escenario>(skipped);
    ASSERT_FALSE(e);
    EXPECT_EQ(to_string(e.error()), "recursion limit exceeded at line 1 column 135");
    // Nesting through the records' own array forms stops at the first wrong kind.
    auto arrays = from_json_text<Escenario>(std::string(depth, '['));
    ASSERT_FALSE(arrays);
    EXPECT_EQ(to_string(arrays.error()), "invalid type: sequence, expected f32 at line 1 column 3");
}

TEST(Escenario, RandomFiniteScenariosRoundTripExactly) {
    std::mt19937 rng(6);
    // Random bit patterns are taken as floats and NaN and infinity are rejected. That leaves
    // subnormals and extreme exponents in play while keeping == comparison meaningful for the
    // round trip.
    auto finite = [&] {
        while (true) {
            const std::uint32_t bits = rng();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            if (std::isfinite(f)) return f;
        }
    };
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        Escenario e;
        if (rng() % 2) {
            SimParams p;
            p.move_speed = finite();
            p.max_edad = rng();
            p.relieve = {finite(), finite(), finite(), finite(), finite()};
            p.action_weights[5][3] = finite();
            p.big_five = rng() % 2;
            p.trade_target = TradeTarget::Nearest;
            p.action_policy = ActionPolicy::PsiArgmax;
            e.params = p;
        }
        if (rng() % 2) e.weights = ZWeights{finite(), finite(), finite(), finite(), finite()};
        for (int k = static_cast<int>(rng() % 3); k > 0; --k) {
            Concepto c;
            // A quote, a backslash and a newline in the id exercise string escaping.
            c.id = "c\"\\\n" + std::to_string(rng());
            c.pos_x = finite();
            c.mods.oro = finite();
            if (rng() % 2) c.hack = BehaviorHack{trigger::EdadSobre{static_cast<std::uint32_t>(rng())}, 5, 7};
            e.conceptos.add(c);
        }
        const std::string text = to_json_text(e);
        auto back = from_json_text<Escenario>(text);
        ASSERT_TRUE(back) << to_string(back.error());
        EXPECT_EQ(*back, e);
        // Writing what was read must give the same text again, so output is stable after one round
        // trip.
        EXPECT_EQ(to_json_text(*back), text);
    }
}

}  // namespace
}  // namespace florvane
