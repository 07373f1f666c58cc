/*
 * Tests the scenario JSON reader and writer for SimParams, Conceptos and their parts. It covers
 * the writer's exact indented layout, reading by key in any order or by position in arrays, tagged
 * variants, the values given to absent optional parameters, and error texts with line and column.
 * It also checks that a failed read leaves its target unchanged, and that random records and
 * awkward ids survive a write followed by a read. Most checks go through from_json_text and
 * to_json_text; one drives JsonReader with read_json directly.
 */
#include <florvane-core/scenario_json.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace florvane {
namespace {

// The sixteen keys a SimParams object must hold, with distinct values.
const char* const kRequiredParams =
    R"("move_speed": 1, "move_cost": 0.5, "extract_rate": 2, "degr_per_extract": 0.25,)"
    R"( "sync_rate": 0.1, "trade_amount": 3, "replicate_threshold": 80, "child_energy_frac": 0.5,)"
    R"( "fight_damage": 4, "absorb_frac": 0.75, "desperation_threshold": 5, "max_edad": 600,)"
    R"( "diffusion_rate": 0.125, "entropy_rate": 0.01, "relieve": [1, 0, 0.5, 0, 0.25], "climb_cost": 0.3)";

// Wraps the sixteen required members in braces. extra is placed after climb_cost, so it must begin
// with a comma.
std::string params_text(const std::string& extra = "") {
    return std::string("{") + kRequiredParams + extra + "}";
}

template <class T>
std::string read_error(std::string_view text) {
    // Turns a read into text, either the error's message or "no error", so the error table can
    // compare plain strings.
    auto result = from_json_text<T>(text);
    if (result) return "no error";
    return to_string(result.error());
}

// The shared sample record. mods are given in the order materia, psique, poder, oro, and the hack
// as trigger, forced_action, duration, which is the order the array forms use. persuasion stays
// empty and is written as null.
Concepto iglesia() {
    Concepto c;
    c.id = "iglesia";
    c.sprite_id = 1;
    c.pos_x = 16;
    c.pos_y = 16;
    c.radius = 10;
    c.mods = {-0.05f, 0.4f, 0.1f, 0.0f};
    c.hack = BehaviorHack{trigger::EnergiaBajo{18.0f}, 2, 40};
    return c;
}

TEST(ScenarioJson, WritesConceptsInTheFixedLayout) {
    Conceptos conceptos;
    conceptos.add(iglesia());
    Concepto sol;
    sol.id = "sol";
    sol.hack = BehaviorHack{trigger::EdadSobre{80}, 0, 5};
    sol.persuasion = Persuasion{{1.0f, 0.0f, 0.5f, 0.25f}, 0.01f};
    conceptos.add(sol);
    // Pins the writer's layout: two-space indent, every float with a decimal point, integers bare,
    // an empty optional as null. Members left at their defaults are still written, as the sol
    // record shows.
    EXPECT_EQ(to_json_text(conceptos),
              R"({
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
    },
    {
      "id": "sol",
      "sprite_id": 0,
      "pos_x": 0.0,
      "pos_y": 0.0,
      "radius": 0.0,
      "mods": {
        "materia": 0.0,
        "psique": 0.0,
        "poder": 0.0,
        "oro": 0.0
      },
      "hack": {
        "trigger": {
          "EdadSobre": 80
        },
        "forced_action": 0,
        "duration": 5
      },
      "persuasion": {
        "target_psi": [
          1.0,
          0.0,
          0.5,
          0.25
        ],
        "rate": 0.01
      }
    }
  ]
})");
    // An empty list closes on its own line. The two reads check that what is written loads back
    // equal.
    EXPECT_EQ(to_json_text(Conceptos{}), "{\n  \"items\": []\n}");
    EXPECT_EQ(from_json_text<Conceptos>(to_json_text(conceptos)), conceptos);
    EXPECT_EQ(from_json_text<Conceptos>("{\n  \"items\": []\n}"), Conceptos{});
}

TEST(ScenarioJson, WritesEveryParameterInTableOrder) {
    auto params = from_json_text<SimParams>(params_text());
    // ASSERT ends the test here on failure, since the lines below dereference params.
    ASSERT_TRUE(params) << to_string(params.error());
    // Written from a record read with only the required keys, so the optional members show what
    // the reader fills in. max_energy, for one, comes out as 0.0.
    const std::string text = to_json_text(*params);
    const char* keys[] = {"move_speed",
                          "move_cost",
                          "extract_rate",
                          "degr_per_extract",
                          "sync_rate",
                          "trade_amount",
                          "replicate_threshold",
                          "child_energy_frac",
                          "fight_damage",
                          "absorb_frac",
                          "desperation_threshold",
                          "abundance_threshold",
                          "trade_target",
                          "max_edad",
                          "metabolic_cost",
                          "diffusion_rate",
                          "entropy_rate",
                          "relieve",
                          "climb_cost",
                          "season_period",
                          "season_amplitude",
                          "regrowth_rate",
                          "carrying_capacity",
                          "psi_effect_modulation",
                          "action_policy",
                          "action_weights",
                          "policy_reeval_period",
                          "social_radius",
                          "contagion_rate",
                          "homophily_threshold",
                          "big_five",
                          "action_weights_ext",
                          "max_population",
                          "density_block",
                          "density_cap",
                          "field_saturation",
                          "max_energy"};
    // Each search starts where the previous key was found, so the keys must appear in exactly this
    // order, each at the start of a line indented by two spaces.
    std::size_t at = 0;
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        const std::size_t found = text.find("\n  \"" + std::string(key) + "\": ", at);
        ASSERT_NE(found, std::string::npos);
        at = found;
    }
    // Enums are written as strings, integer fields without a decimal point, and relieve with one
    // number per line.
    EXPECT_NE(text.find("\"trade_target\": \"Poorest\",\n"), std::string::npos);
    EXPECT_NE(text.find("\"max_edad\": 600,\n"), std::string::npos);
    EXPECT_NE(text.find("\"relieve\": [\n    1.0,\n    0.0,\n    0.5,\n    0.0,\n    0.25\n  ],"),
              std::string::npos);
    EXPECT_NE(text.find("\"action_weights\": [\n    [\n      0.0,\n      -0.5,"), std::string::npos);
    EXPECT_NE(text.find("\"big_five\": false,"), std::string::npos);
    // The text ends with max_energy and the closing brace, with no newline after it.
    EXPECT_TRUE(text.ends_with("\"max_energy\": 0.0\n}"));
}

TEST(ScenarioJson, AbsentOptionalParametersTakeTheReaderDefaults) {
    auto params = from_json_text<SimParams>(params_text());
    ASSERT_TRUE(params) << to_string(params.error());
    // Members not set here must equal those of a default-constructed SimParams. For the enums and
    // the weight tables, the reader must produce the values set here.
    SimParams expected;
    expected.move_speed = 1;
    expected.move_cost = 0.5f;
    expected.extract_rate = 2;
    expected.degr_per_extract = 0.25f;
    expected.sync_rate = 0.1f;
    expected.trade_amount = 3;
    expected.replicate_threshold = 80;
    expected.child_energy_frac = 0.5f;
    expected.fight_damage = 4;
    expected.absorb_frac = 0.75f;
    expected.desperation_threshold = 5;
    expected.max_edad = 600;
    expected.diffusion_rate = 0.125f;
    expected.entropy_rate = 0.01f;
    expected.relieve = {1, 0, 0.5f, 0, 0.25f};
    expected.climb_cost = 0.3f;
    expected.trade_target = TradeTarget::Poorest;
    expected.action_policy = ActionPolicy::Fixed;
    expected.action_weights = {{{0.0f, -0.5f, 1.0f, 0.0f},
                                {0.6f, 0.0f, 0.0f, 0.8f},
                                {0.0f, 0.0f, 1.0f, 0.0f},
                                {1.0f, -0.4f, 0.0f, 0.0f},
                                {1.0f, 0.0f, 0.0f, 0.0f},
                                {0.0f, -0.8f, 0.0f, 1.0f}}};
    expected.action_weights_ext = {0.4f, 0.0f, 0.6f, 0.8f, 0.0f, -0.2f};
    // Compares whole records, so an unexpected value in any member fails here.
    EXPECT_EQ(*params, expected);

    // The array form: the sixteen required members are not all at the front, so
    // the shortest accepted array ends with climb_cost (member 19).
    auto short_array = from_json_text<SimParams>(
        "[1, 0.5, 2, 0.25, 0.1, 3, 80, 0.5, 4, 0.75, 5, 0, \"Poorest\", 600, 0, 0.125, 0.01,"
        " [1, 0, 0.5, 0, 0.25], 0.3]");
    // The zeros in slots 12 and 15 and "Poorest" in slot 13 fill abundance_threshold,
    // metabolic_cost and trade_target, and must equal what expected holds for them.
    ASSERT_TRUE(short_array) << to_string(short_array.error());
    EXPECT_EQ(*short_array, expected);
}

TEST(ScenarioJson, ReadsFreeLayoutsArrayFormsAndTaggedObjects) {
    // The layout of the built-in scenarios: members on one line, no persuasion.
    auto builtin = from_json_text<Conceptos>(R"({"items": [
        {"id": "iglesia", "sprite_id": 1, "pos_x": 16.0, "pos_y": 16.0, "radius": 10.0,
         "mods": {"materia": -0.05, "psique": 0.40, "poder": 0.10, "oro": 0.00},
         "hack": {"trigger": {"EnergiaBajo": 18.0}, "forced_action": 2, "duration": 40}},
        {"id": "banco", "pos_x": 8, "pos_y": 4, "radius": 6,
         "mods": {"materia": 0, "psique": 0, "poder": 0, "oro": 1}, "hack": null,
         "extra": {"ignored": [1, {"deep": [null, true]}]}}
    ]})");
    // An unknown member is skipped together with all its nested values, "hack": null reads as no
    // hack, and an absent sprite_id reads as 0.
    ASSERT_TRUE(builtin) << to_string(builtin.error());
    ASSERT_EQ(builtin->items.size(), 2u);
    EXPECT_EQ(builtin->items[0], iglesia());
    EXPECT_EQ(builtin->items[1].sprite_id, 0u);
    EXPECT_EQ(builtin->items[1].pos_x, 8.0f);
    EXPECT_FALSE(builtin->items[1].hack);
    EXPECT_FALSE(builtin->items[1].persuasion);

    // Positional form: id, sprite_id, pos_x, pos_y, radius, mods, hack. The eighth member,
    // persuasion, may be left off, and integers are accepted where floats are expected.
    auto arrays = from_json_text<Concepto>(
        R"(["iglesia", 1, 16, 16, 10, [-0.05, 0.4, 0.1, 0], [{"EnergiaBajo": 18}, 2, 40]])");
    ASSERT_TRUE(arrays) << to_string(arrays.error());
    EXPECT_EQ(*arrays, iglesia());

    struct TriggerCase {
        const char* json;
        Trigger expected;
    };
    const TriggerCase triggers[] = {
        {R"("Always")", trigger::Always{}},
        {R"({"Always": null})", trigger::Always{}},
        {R"({ "EnergiaBajo" : 18 })", trigger::EnergiaBajo{18.0f}},
        {R"({"EdadSobre": 80})", trigger::EdadSobre{80}},
    };
    // A unit variant reads from a bare string or from a one-key map holding null. A variant with a
    // value needs the map form, and spaces around the key are allowed.
    for (const TriggerCase& c : triggers) {
        SCOPED_TRACE(c.json);
        auto t = from_json_text<Trigger>(c.json);
        ASSERT_TRUE(t) << to_string(t.error());
        EXPECT_EQ(*t, c.expected);
    }
    // TradeTarget and ActionPolicy accept the same two forms as a unit trigger.
    EXPECT_EQ(from_json_text<TradeTarget>(R"({"Nearest": null})"), TradeTarget::Nearest);
    EXPECT_EQ(from_json_text<ActionPolicy>(R"("PsiArgmax")"), ActionPolicy::PsiArgmax);
    // The writer picks the short form: Always as a bare string, and a variant with a value as a
    // one-key map.
    EXPECT_EQ(to_json_text(Trigger{trigger::EdadSobre{80}}), "{\n  \"EdadSobre\": 80\n}");
    EXPECT_EQ(to_json_text(Trigger{trigger::Always{}}), "\"Always\"");

    // forced_action is not checked against the actions; an integer is a number.
    auto hack = from_json_text<BehaviorHack>(R"({"duration": 1, "forced_action": 9, "trigger": "Always"})");
    // Keys are accepted in any order; here trigger comes last.
    ASSERT_TRUE(hack);
    EXPECT_EQ(hack->forced_action, 9);
    // Tiny numbers round to zero; the f32 limit itself is accepted.
    auto mods = from_json_text<LayerMods>("[1e-60, -1e-60, 3.4028235e38, 16]");
    ASSERT_TRUE(mods);
    EXPECT_EQ(mods->materia, 0.0f);
    // The sign survives the underflow, so psique holds -0.0, which == alone cannot tell apart from
    // 0.0.
    EXPECT_TRUE(std::signbit(mods->psique));
    EXPECT_EQ(mods->poder, 3.4028235e38f);
    EXPECT_EQ(mods->oro, 16.0f);
}

TEST(ScenarioJson, ErrorsNameTheProblemAndItsPosition) {
    using Read = std::string (*)(std::string_view);
    // Each case pairs a reader for one type with an input text and the exact message expected.
    struct Case {
        Read read;
        std::string json;
        std::string message;
    };
    // Without move_speed and climb_cost; the error is at the closing brace.
    std::string params_without = params_text();
    // First removes ", "climb_cost": 0.3", which is 19 characters, then removes "move_speed": 1
    // and its comma after the brace. Only move_speed, the first in table order, is named in the
    // error.
    params_without.erase(params_without.find(", \"climb_cost\""), 19);
    params_without.erase(1, std::string_view(R"("move_speed": 1, )").size());
    const std::string ext = params_text(", \"action_weights_ext\": [1, 2, 3, 4, 5]");
    const std::string rows = params_text(", \"action_weights\": [[1, 2, 3, 4], [1]]");
    // Swaps the written relieve array for other text, leaving every other member as params_text
    // writes it.
    const auto with_relieve = [](std::string_view relieve) {
        std::string text = params_text();
        const std::string_view written = "[1, 0, 0.5, 0, 0.25]";
        return text.replace(text.find(written), written.size(), relieve);
    };
    const std::string relieve4 = with_relieve("[1, 0, 0.5, 0]");
    const std::string relieve6 = with_relieve("[1, 0, 0.5, 0, 0.25, 9]");
    // Turns a 0-based offset into the 1-based column the messages use.
    auto column = [](std::size_t offset) { return " at line 1 column " + std::to_string(offset + 1); };
    // Every message ends with a 1-based line and column, and positions follow a pattern. A missing
    // member is reported at the closing brace, a duplicate at the opening quote of its second key,
    // and a wrong type at the value's first character. A short array is reported at its closing
    // bracket, and an extra element is reported as trailing characters at that element. For
    // example, {"rate": 1, "x": 0, "rate": 2} fails at column 21, the quote before the second
    // rate.
    const Case cases[] = {
        // Missing and duplicate keys.
        {read_error<Conceptos>, "{}", "missing field `items` at line 1 column 2"},
        {read_error<LayerMods>, R"({"materia": 1, "psique": 2, "poder": 3})",
         "missing field `oro` at line 1 column 39"},
        {read_error<Concepto>, R"({"id": "x", "pos_x": 1, "pos_y": 1, "mods": [0, 0, 0, 0]})",
         "missing field `radius` at line 1 column 57"},
        {read_error<SimParams>, params_without,
         "missing field `move_speed`" + column(params_without.size() - 1)},
        {read_error<BehaviorHack>, "{\n  \"duration\": 1,\n  \"duration\": 1\n}",
         "duplicate field `duration` at line 3 column 3"},
        {read_error<Persuasion>, R"({"rate": 1, "x": 0, "rate": 2})",
         "duplicate field `rate` at line 1 column 21"},
        // A record as another kind of value.
        {read_error<Concepto>, "5", "invalid type: integer `5`, expected struct Concepto at line 1 column 1"},
        {read_error<SimParams>, R"( "x")",
         "invalid type: string \"x\", expected struct SimParams at line 1 column 2"},
        {read_error<LayerMods>, "null", "invalid type: null, expected struct LayerMods at line 1 column 1"},
        {read_error<BehaviorHack>, "true",
         "invalid type: boolean `true`, expected struct BehaviorHack at line 1 column 1"},
        {read_error<Persuasion>, "1.5",
         "invalid type: floating point `1.5`, expected struct Persuasion at line 1 column 1"},
        {read_error<Conceptos>, "\"items\"",
         "invalid type: string \"items\", expected struct Conceptos at line 1 column 1"},
        // Array forms that stop before a required member.
        {read_error<SimParams>, "[]",
         "invalid length 0, expected struct SimParams with 37 elements at line 1 column 2"},
        {read_error<Concepto>, R"(["a", 1, 2.0])",
         "invalid length 3, expected struct Concepto with 8 elements at line 1 column 13"},
        {read_error<LayerMods>, "[1, 2]",
         "invalid length 2, expected struct LayerMods with 4 elements at line 1 column 6"},
        {read_error<BehaviorHack>, R"(["Always"])",
         "invalid length 1, expected struct BehaviorHack with 3 elements at line 1 column 10"},
        {read_error<Persuasion>, "[[1, 2, 3, 4]]",
         "invalid length 1, expected struct Persuasion with 2 elements at line 1 column 14"},
        {read_error<Conceptos>, "[]",
         "invalid length 0, expected struct Conceptos with 1 element at line 1 column 2"},
        // Fixed-size arrays.
        {read_error<Persuasion>, R"({"target_psi": [1, 2, 3], "rate": 1})",
         "invalid length 3, expected an array of length 4 at line 1 column 24"},
        {read_error<SimParams>, ext,
         "invalid length 5, expected an array of length 6" + column(ext.size() - 2)},
        {read_error<SimParams>, rows,
         "invalid length 1, expected an array of length 4" + column(rows.size() - 3)},
        {read_error<SimParams>, relieve4,
         "invalid length 4, expected an array of length 5" + column(relieve4.find("0]") + 1)},
        {read_error<SimParams>, relieve6, "trailing characters" + column(relieve6.find("9]"))},
        {read_error<Persuasion>, R"({"target_psi": [1, 2, 3, 4, 5], "rate": 1})",
         "trailing characters at line 1 column 29"},
        {read_error<Persuasion>, R"({"target_psi": {}, "rate": 1})",
         "invalid type: map, expected an array of length 4 at line 1 column 16"},
        {read_error<LayerMods>, "[1, 2, 3, 4, 5]", "trailing characters at line 1 column 14"},
        {read_error<LayerMods>, "[1, 2, 3, 4] 5", "trailing characters at line 1 column 14"},
        // Variant names.
        {read_error<TradeTarget>, R"("Richest")",
         "unknown variant `Richest`, expected `Nearest` or `Poorest` at line 1 column 1"},
        {read_error<ActionPolicy>, R"("fixed")",
         "unknown variant `fixed`, expected `Fixed` or `PsiArgmax` at line 1 column 1"},
        {read_error<Trigger>, R"("always")",
         "unknown variant `always`, expected one of `Always`, `EnergiaBajo`, `EdadSobre` at line 1 column 1"},
        {read_error<Trigger>, R"({"Nunca": null})",
         "unknown variant `Nunca`, expected one of `Always`, `EnergiaBajo`, `EdadSobre` at line 1 column 2"},
        {read_error<Trigger>, R"("EnergiaBajo")",
         "invalid type: unit variant, expected newtype variant at line 1 column 1"},
        {read_error<Trigger>, R"("EdadSobre")",
         "invalid type: unit variant, expected newtype variant at line 1 column 1"},
        {read_error<Trigger>, "5", "expected value at line 1 column 1"},
        {read_error<Trigger>, "[]", "expected value at line 1 column 1"},
        {read_error<TradeTarget>, "true", "expected value at line 1 column 1"},
        {read_error<ActionPolicy>, "null", "expected value at line 1 column 1"},
        {read_error<TradeTarget>, R"({"Poorest": null, "Nearest": null})",
         "expected value at line 1 column 17"},
        {read_error<Trigger>, R"({"EdadSobre": 1, "x": 1})", "expected value at line 1 column 16"},
        {read_error<Trigger>, R"({"Always": 1})",
         "invalid type: integer `1`, expected unit at line 1 column 12"},
        {read_error<ActionPolicy>, R"({"Fixed": []})",
         "invalid type: sequence, expected unit at line 1 column 11"},
        // Members of the wrong kind.
        {read_error<Conceptos>, R"({"items": {}})",
         "invalid type: map, expected a sequence at line 1 column 11"},
        {read_error<LayerMods>, R"([1, "2", 3, 4])",
         "invalid type: string \"2\", expected f32 at line 1 column 5"},
        {read_error<LayerMods>, "[null, 0, 0, 0]", "invalid type: null, expected f32 at line 1 column 2"},
        {read_error<SimParams>, params_text(", \"max_edad\": 6000.0").replace(1, 0, "\"big_five\": 1, "),
         "invalid type: integer `1`, expected a boolean at line 1 column 14"},
        {read_error<Concepto>, R"({"id": 5})",
         "invalid type: integer `5`, expected a string at line 1 column 8"},
        {read_error<BehaviorHack>, R"(["Always", 1.5, 1])",
         "invalid type: floating point `1.5`, expected u8 at line 1 column 12"},
        {read_error<BehaviorHack>, R"(["Always", 1, 1e2])",
         "invalid type: floating point `100.0`, expected u32 at line 1 column 15"},
        {read_error<Trigger>, R"({"EdadSobre": 1.5})",
         "invalid type: floating point `1.5`, expected u32 at line 1 column 15"},
        {read_error<Trigger>, R"({"EnergiaBajo": "1"})",
         "invalid type: string \"1\", expected f32 at line 1 column 17"},
        // Integers out of range and numbers beyond f32.
        {read_error<BehaviorHack>, R"(["Always", 300, 1])",
         "invalid value: integer `300`, expected u8 at line 1 column 12"},
        {read_error<BehaviorHack>, R"(["Always", 1, -1])",
         "invalid value: integer `-1`, expected u32 at line 1 column 15"},
        {read_error<BehaviorHack>, R"(["Always", 1, 4294967296])",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 15"},
        {read_error<BehaviorHack>, R"(["Always", 1, 99999999999999999999999])",
         "invalid value: integer `99999999999999999999999`, expected u32 at line 1 column 15"},
        {read_error<LayerMods>, "[1e39, 0, 0, 0]",
         "invalid value: floating point `1e+39`, expected f32 at line 1 column 2"},
        {read_error<LayerMods>, "[-3.5e38, 0, 0, 0]",
         "invalid value: floating point `-3.5e+38`, expected f32 at line 1 column 2"},
        {read_error<LayerMods>, "[1e400, 0, 0, 0]",
         "invalid value: floating point `1e400`, expected f32 at line 1 column 2"},
        // Syntax inside a record ends the read too.
        {read_error<LayerMods>, R"({"materia": 1,})", "trailing comma at line 1 column 15"},
        {read_error<Conceptos>, R"({"x": [1, 2)", "EOF while parsing a list at line 1 column 12"},
    };
    // Length messages give the full member count, such as 37 for SimParams, even though 19 members
    // suffice. A float is refused for an integer field even when it is whole, and 1e2 is quoted as
    // 100.0. An integer too large for 64 bits is quoted as written. The read stops at the first
    // error, so big_five fails before the second max_edad is reached.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(c.read(c.json), c.message);
    }
    // max_edad holding a fraction.
    EXPECT_TRUE(read_error<SimParams>(params_text(", \"max_edad\": 6000.0"))
                    .starts_with("duplicate field `max_edad`"));
    // The same fraction in the only max_edad fails on its type. So in the check above, the
    // duplicate key is caught before its value is read.
    EXPECT_TRUE(
        read_error<SimParams>(std::string(params_text()).replace(params_text().find("600,"), 3, "6000.0"))
            .starts_with("invalid type: floating point `6000.0`, expected u32"));
}

TEST(ScenarioJson, AFailedReadLeavesTheCallersRecordAlone) {
    Conceptos mine;
    mine.add(iglesia());
    const Conceptos before = mine;
    JsonReader reader(R"({"items": [{"id": "nuevo", "pos_x": 1, "pos_y": 1, "radius": 1,
        "mods": [0, 0, 0, 0]}, {"id": 5}]})");
    // The first item reads fine and the second fails on its id. mine must still hold only iglesia,
    // so nothing read before the failure reaches the target.
    EXPECT_FALSE(read_json(reader, mine));
    EXPECT_EQ(mine, before);
}

// ---- Round trip of random records ---------------------------------------------

class RandomRecords {
  public:
    // A fixed seed gives the same records on every run, so a failure repeats.
    explicit RandomRecords(std::uint32_t seed) : rng_(seed) {}

    // Half of the attempts take a raw bit pattern, retried until finite, which reaches subnormals,
    // -0.0 and the extremes. The rest give whole numbers from -1000 to 1000, or uniform values in
    // [-1, 1).
    float finite() {
        while (true) {
            switch (rng_() % 4) {
                case 0:
                    return static_cast<float>(static_cast<int>(rng_() % 2001) - 1000);
                case 1:
                    return std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng_);
                default: {
                    const std::uint32_t bits = rng_();
                    float value;
                    std::memcpy(&value, &bits, sizeof value);
                    // A non-finite pattern leaves the switch without returning, and the loop draws
                    // again.
                    if (std::isfinite(value)) return value;
                }
            }
        }
    }
    // One value in three is below 10; the rest span all of u32. The choice takes one draw and the
    // value another.
    std::uint32_t u32() { return rng_() % 3 == 0 ? rng_() % 10 : rng_(); }
    std::string text() {
        // The pieces cover JSON punctuation, escapes, control bytes and multi-byte UTF-8, all
        // valid UTF-8, so ids round-trip byte for byte. The last piece is a one-byte view whose
        // data() reads as an empty C string, so appending it with += would add nothing.
        static const char* const pieces[] = {
            "a", "Z",  "\"", "\\", "\n", "\t", "\x01", "\x1f", "/",
            "ñ", "日", "😀",  " ",  "{",  "]",  ",",    ":",    std::string_view("\0", 1).data()};
        std::string s;
        // Zero to eleven pieces, so an empty id is possible.
        const int n = static_cast<int>(rng_() % 12);
        for (int i = 0; i < n; ++i) {
            const std::size_t k = rng_() % std::size(pieces);
            // The NUL piece is pushed as a character so it actually lands in the id.
            if (k == std::size(pieces) - 1)
                s.push_back('\0');
            else
                s += pieces[k];
        }
        return s;
    }
    Trigger trigger() {
        switch (rng_() % 3) {
            case 0:
                return trigger::Always{};
            case 1:
                return trigger::EnergiaBajo{finite()};
            default:
                return trigger::EdadSobre{u32()};
        }
    }
    SimParams params() {
        SimParams p;
        // Together with the lines below, fills each of the 37 written members: 25 floats here, 6
        // integers, 2 enums, big_five and the three arrays.
        for (float* f :
             {&p.move_speed,       &p.move_cost,      &p.extract_rate,          &p.degr_per_extract,
              &p.sync_rate,        &p.trade_amount,   &p.replicate_threshold,   &p.child_energy_frac,
              &p.fight_damage,     &p.absorb_frac,    &p.desperation_threshold, &p.abundance_threshold,
              &p.metabolic_cost,   &p.diffusion_rate, &p.entropy_rate,          &p.climb_cost,
              &p.season_amplitude, &p.regrowth_rate,  &p.carrying_capacity,     &p.psi_effect_modulation,
              &p.social_radius,    &p.contagion_rate, &p.homophily_threshold,   &p.field_saturation,
              &p.max_energy})
            *f = finite();
        for (std::uint32_t* u : {&p.max_edad, &p.season_period, &p.policy_reeval_period, &p.max_population,
                                 &p.density_block, &p.density_cap})
            *u = u32();
        // Each enum is cast from 0 or 1, matching the two variants each one's error message lists.
        p.trade_target = static_cast<TradeTarget>(rng_() % 2);
        p.action_policy = static_cast<ActionPolicy>(rng_() % 2);
        p.big_five = rng_() % 2 == 1;
        for (float& f : p.relieve)
            f = finite();
        for (auto& row : p.action_weights)
            for (float& f : row)
                f = finite();
        for (float& f : p.action_weights_ext)
            f = finite();
        return p;
    }
    Conceptos conceptos() {
        Conceptos cs;
        // Zero to three items. hack and persuasion are each present half of the time.
        const int n = static_cast<int>(rng_() % 4);
        for (int i = 0; i < n; ++i) {
            Concepto c;
            c.id = text();
            c.sprite_id = u32();
            c.pos_x = finite();
            c.pos_y = finite();
            c.radius = finite();
            c.mods = {finite(), finite(), finite(), finite()};
            // The cast keeps the low byte, so forced_action takes any value from 0 to 255.
            if (rng_() % 2) c.hack = BehaviorHack{trigger(), static_cast<std::uint8_t>(rng_()), u32()};
            if (rng_() % 2) c.persuasion = Persuasion{{finite(), finite(), finite(), finite()}, finite()};
            cs.add(std::move(c));
        }
        return cs;
    }

  private:
    std::mt19937 rng_;
};

// Written, read back and written again: the same record and the same text
// (the text also tells -0.0 from 0.0, which == does not).
TEST(ScenarioJson, RandomFiniteRecordsRoundTripExactly) {
    RandomRecords random(20261214);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        const SimParams params = random.params();
        // This local params_text hides the helper of the same name for the rest of the loop body.
        const std::string params_text = to_json_text(params);
        auto params_back = from_json_text<SimParams>(params_text);
        ASSERT_TRUE(params_back) << to_string(params_back.error());
        EXPECT_EQ(*params_back, params);
        EXPECT_EQ(to_json_text(*params_back), params_text);

        const Conceptos conceptos = random.conceptos();
        const std::string conceptos_text = to_json_text(conceptos);
        auto conceptos_back = from_json_text<Conceptos>(conceptos_text);
        // The written text is printed on failure, where a bad id or number is easiest to see.
        ASSERT_TRUE(conceptos_back) << to_string(conceptos_back.error()) << "\n" << conceptos_text;
        EXPECT_EQ(*conceptos_back, conceptos);
        EXPECT_EQ(to_json_text(*conceptos_back), conceptos_text);
    }
}

TEST(ScenarioJson, NonFiniteNumbersAreWrittenAsNullAndRefused) {
    SimParams params;
    params.move_speed = std::nanf("");
    params.max_energy = -INFINITY;
    const std::string text = to_json_text(params);
    EXPECT_NE(text.find("\"move_speed\": null,"), std::string::npos);
    EXPECT_NE(text.find("\"max_energy\": null\n"), std::string::npos);
    EXPECT_EQ(read_error<SimParams>(text), "invalid type: null, expected f32 at line 2 column 17");
}

// Whatever is saved loads: an id holding bytes that are not UTF-8 is written
// with U+FFFD in their place and reads back as that.
TEST(ScenarioJson, IdsThatAreNotUtf8RoundTripToTheReplacementCharacter) {
    struct Case {
        std::string id;
        std::string loaded;
    };
    // Writing never fails on a bad id, and reading returns the replaced text, not the bytes. Valid
    // sequences after a bad byte, as in the last case, pass through unchanged.
    const Case cases[] = {
        {"igl\xFFsia", "igl\uFFFDsia"},
        {"\xE2\x82", "\uFFFD"},                    // a cut sequence is one replacement
        {"\xC0\xAF", "\uFFFD\uFFFD"},              // an overlong form, one per byte
        {"\xED\xA0\x80x", "\uFFFD\uFFFD\uFFFDx"},  // an encoded surrogate
        {"a\x80\x80\xF0\x9F\x98\x80", "a\uFFFD\uFFFD\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded);
        Conceptos conceptos;
        // iglesia supplies every other member, so only the id varies between cases.
        conceptos.items.push_back(iglesia());
        conceptos.items[0].id = c.id;
        auto back = from_json_text<Conceptos>(to_json_text(conceptos));
        ASSERT_TRUE(back) << to_string(back.error());
        ASSERT_EQ(back->items.size(), 1u);
        EXPECT_EQ(back->items[0].id, c.loaded);
    }
}

}  // namespace
}  // namespace florvane
