// The text decoders: key tables, forms, duplicates, counts, budget, errors.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "qelt-config/config.hpp"

namespace qelt {
namespace {

// One accepted text and the record it must decode to.
struct Good {
    const char* name;
    std::string text;
    std::function<void(QeltConfig&)> expect;  // edits the default record into the expected one
};

// Each text is decoded with from_json_text and must equal the default record after the case's
// edit. Cases with an empty edit check that the text leaves every field at its default, for
// example unknown keys of any shape or a key spelt with a different capital letter.
TEST(DecodeText, ReadsTheQeltConfigKeyTable) {
    const Good cases[] = {
        {"empty object", " \n{ }\n\n", [](QeltConfig&) {}},
        {"empty array", "[]", [](QeltConfig&) {}},
        {"array by position", R"(["dark", "belmora"])",
         [](QeltConfig& c) {
             // An array fills fields by position: the first element is theme_variant, the second
             // accent, and the fields after them keep their defaults.
             c.theme_variant = "dark";
             c.accent = "belmora";
         }},
        {"capital Lang is unknown", R"({"Lang": "qu-PE"})", [](QeltConfig&) {}},
        {"escaped key matches", R"({"l\u0061ng": "qu-PE"})", [](QeltConfig& c) { c.lang = "qu-PE"; }},
        {"modules taken whole", R"({"modules": {"x": false}})",
         [](QeltConfig& c) {
             // A map value replaces the default map whole instead of merging into it; the
             // empty-modules case shows this by clearing the map.
             c.modules = {{"x", false}};
         }},
        {"modules repeated key keeps the later", R"({"modules": {"x": false, "x": true}})",
         [](QeltConfig& c) {
             // Inside a map a repeated key is not an error and the later value wins. A repeated
             // struct field is refused instead, as duplicate_field in the refused cases.
             c.modules = {{"x", true}};
         }},
        {"empty modules", R"({"modules": {}})", [](QeltConfig& c) { c.modules.clear(); }},
        {"unknown values of any shape, repeated",
         R"({"zz": [1, {"a": [null, {}]}], "zz": null, "yy": {"k": "v"}, "xx": -1.5e3})", [](QeltConfig&) {}},
        {"counts at their limits",
         R"({"talvine_opacidad": 255, "wallpaper_interval_hours": 4294967295,
             "cuota": {"historias": 18446744073709551615}})",
         [](QeltConfig& c) {
             // Each count is at its type's maximum: 255 for the opacity, 2^32-1 for the hours and
             // 2^64-1 for historias. The refused cases show that one more fails.
             c.talvine_opacidad = 255;
             c.wallpaper_interval_hours = 4294967295u;
             c.cuota.historias = 18446744073709551615ull;
         }},
        {"opacity zero", R"({"talvine_opacidad": 0})", [](QeltConfig& c) { c.talvine_opacidad = 0; }},
        {"dovrint array of one flag", R"({"dovrint": [false]})",
         [](QeltConfig& c) { c.dovrint.reactiva = false; }},
        {"entrada array of one string", R"({"entrada": ["natural"]})",
         [](QeltConfig& c) { c.entrada.rueda_raton = "natural"; }},
        {"entrada with one key", R"({"entrada": {"rueda_raton": " natural "}})",
         [](QeltConfig& c) { c.entrada.rueda_raton = " natural "; }},
        {"voz array of two strings", R"({"ai": {"voz": ["w", "p"]}})",
         [](QeltConfig& c) {
             // The two-element voz array sets stt, then tts.
             c.ai.voz.stt = "w";
             c.ai.voz.tts = "p";
         }},
        {"por_rol repeated key and byte order", R"({"ai": {"por_app": {"b": "x", "a": "y", "b": "z"}}})",
         [](QeltConfig& c) {
             // The repeated key b keeps its later value z; a is read as usual.
             c.ai.por_app = {{"a", "y"}, {"b", "z"}};
         }},
        {"agente switches", R"({"agente": {"root": null, "observe": false, "network": true}})",
         [](QeltConfig& c) {
             // root given as null leaves the record at its default; only observe and network
             // change.
             c.agente.observe = false;
             c.agente.network = true;
         }},
        {"agente array of 12",
         R"({"agente": ["p", true, null, null, null, null, null, null, false, "v", "s", 7]})",
         [](QeltConfig& c) {
             // Twelve positional elements: the first three feed perfil, observe and root, and the
             // last three feed vencimiento, sesion and concedido_en. The elements in between leave
             // the record equal to its default for the fields they fill, and the positions past
             // the twelfth stay at their defaults.
             c.agente.perfil = "p";
             c.agente.observe = true;
             c.agente.root = false;
             c.agente.vencimiento = "v";
             c.agente.sesion = "s";
             c.agente.concedido_en = 7;
         }},
        {"agente lists", R"({"agente": {"escritorios": [], "autoridades": ["k1", "k1"], "equipos": ["a"]}})",
         [](QeltConfig& c) {
             // Lists keep order and repeats, so k1 given twice is two entries; an empty
             // escritorios list equals the default.
             c.agente.autoridades = {"k1", "k1"};
             c.agente.equipos = {"a"};
         }},
        {"named providers, flattened",
         R"({"ai": {"ias": [{"nombre": "IA", "backend": "b"}, {"model": "m", "llm": {"model": "no"}, "z": [[1]]}]}})",
         [](QeltConfig& c) {
             // Provider settings sit beside nombre in the same object. A nested llm object and
             // unknown keys inside a provider are ignored, so the second provider gets only model.
             c.ai.ias = {NamedLlm{"IA", LlmSettings{"b", "", "", "", ""}},
                         NamedLlm{"", LlmSettings{"", "m", "", "", ""}}};
         }},
        {"LlmSettings keys are exact", R"({"ai": {"llm": {"Model": "x", "model ": "y"}}})",
         [](QeltConfig&) {}},
    };
    // Each case starts from a default record edited by expect. The ASSERT prints the decode error
    // before any comparison.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QeltConfig expected;
        c.expect(expected);
        auto got = QeltConfig::from_json_text(c.text);
        ASSERT_TRUE(got) << to_string(got.error());
        EXPECT_EQ(*got, expected);
    }
}

// One refused text, the error kind it must give and, if message is set, its exact message.
struct Bad {
    const char* name;
    std::string text;
    DecodeErrorKind kind;
    const char* message;  // exact message, or nullptr to check the kind only
};

// Covers wrong types for each section, numbers out of range or of the wrong kind, repeated struct
// fields, surplus array elements and commas, and raw JSON faults. A malformed value where another
// kind is expected must report the JSON fault, not invalid_type.
TEST(DecodeText, RefusesWhatTheRulesRefuse) {
    // The cases pin these splits. A negative or oversized integer is invalid_value, while 92.0, -0
    // and 1e2 give invalid_type. A number past 2^64 also gives invalid_type. A repeated field is
    // reported even when its second value is missing. A leading byte-order mark is a syntax error.
    const Bad cases[] = {
        {"top level string", R"("x")", DecodeErrorKind::invalid_type,
         "invalid type: string, expected struct QeltConfig"},
        {"top level null", "null", DecodeErrorKind::invalid_type,
         "invalid type: null, expected struct QeltConfig"},
        {"ai as number", R"({"ai": 1})", DecodeErrorKind::invalid_type,
         "invalid type: integer, expected struct AiConfig"},
        {"llm as string", R"({"ai": {"llm": "x"}})", DecodeErrorKind::invalid_type,
         "invalid type: string, expected struct LlmSettings"},
        {"named as array", R"({"ai": {"ias": [[]]}})", DecodeErrorKind::invalid_type,
         "invalid type: sequence, expected struct NamedLlm"},
        {"voz as boolean", R"({"ai": {"voz": true}})", DecodeErrorKind::invalid_type,
         "invalid type: boolean, expected struct VozSettings"},
        {"semantic as null", R"({"ai": {"semantic": null}})", DecodeErrorKind::invalid_type,
         "invalid type: null, expected struct SemanticSettings"},
        {"cuota as string", R"({"cuota": "x"})", DecodeErrorKind::invalid_type,
         "invalid type: string, expected struct CuotaSettings"},
        {"entrada as null", R"({"entrada": null})", DecodeErrorKind::invalid_type,
         "invalid type: null, expected struct EntradaConfig"},
        {"agente as number", R"({"agente": 2.5})", DecodeErrorKind::invalid_type,
         "invalid type: floating point, expected struct AgenteSettings"},
        {"dovrint as string", R"({"dovrint": "x"})", DecodeErrorKind::invalid_type,
         "invalid type: string, expected struct DovrintSettings"},
        {"lang null", R"({"lang": null})", DecodeErrorKind::invalid_type,
         "invalid type: null, expected a string"},
        {"flag as string", R"({"timefmt_24h": "true"})", DecodeErrorKind::invalid_type,
         "invalid type: string, expected a boolean"},
        {"opacity 256", R"({"talvine_opacidad": 256})", DecodeErrorKind::invalid_value,
         "invalid value: integer, expected u8"},
        {"opacity -1", R"({"talvine_opacidad": -1})", DecodeErrorKind::invalid_value,
         "invalid value: integer, expected u8"},
        {"opacity 92.0", R"({"talvine_opacidad": 92.0})", DecodeErrorKind::invalid_type,
         "invalid type: floating point, expected u8"},
        {"opacity \"92\"", R"({"talvine_opacidad": "92"})", DecodeErrorKind::invalid_type,
         "invalid type: string, expected u8"},
        {"opacity -0", R"({"talvine_opacidad": -0})", DecodeErrorKind::invalid_type, nullptr},
        {"opacity 1e2", R"({"talvine_opacidad": 1e2})", DecodeErrorKind::invalid_type, nullptr},
        {"hours 2^32", R"({"wallpaper_interval_hours": 4294967296})", DecodeErrorKind::invalid_value,
         nullptr},
        {"historias 2^64", R"({"cuota": {"historias": 18446744073709551616}})", DecodeErrorKind::invalid_type,
         nullptr},
        {"dim -1", R"({"ai": {"semantic": {"dim": -1}}})", DecodeErrorKind::invalid_value, nullptr},
        {"dim 2.0", R"({"ai": {"semantic": {"dim": 2.0}}})", DecodeErrorKind::invalid_type, nullptr},
        {"wake null", R"({"ai": {"voz": {"wake": null}}})", DecodeErrorKind::invalid_type, nullptr},
        {"wake 1", R"({"ai": {"voz": {"wake": 1}}})", DecodeErrorKind::invalid_type, nullptr},
        {"modules as array", R"({"modules": [true]})", DecodeErrorKind::invalid_type,
         "invalid type: sequence, expected a map"},
        {"module switch as string", R"({"modules": {"x": "no"}})", DecodeErrorKind::invalid_type, nullptr},
        {"por_rol number value", R"({"ai": {"por_rol": {"r": 1}}})", DecodeErrorKind::invalid_type, nullptr},
        {"ias as object", R"({"ai": {"ias": {}}})", DecodeErrorKind::invalid_type,
         "invalid type: map, expected a sequence"},
        {"autoridades as string", R"({"agente": {"autoridades": "k"}})", DecodeErrorKind::invalid_type,
         nullptr},
        {"autoridades null", R"({"agente": {"autoridades": null}})", DecodeErrorKind::invalid_type, nullptr},
        {"revocado null", R"({"agente": {"revocado": null}})", DecodeErrorKind::invalid_type, nullptr},
        {"switch misspelt", R"({"agente": {"root": nul}})", DecodeErrorKind::syntax, nullptr},
        // Broken JSON in the place of a value of another kind is a syntax error, not a wrong kind.
        {"flag misspelt", R"({"timefmt_24h": nul})", DecodeErrorKind::syntax, nullptr},
        {"string misspelt as a literal", R"({"lang": tru})", DecodeErrorKind::syntax, nullptr},
        {"broken number for a string", R"({"lang": 1.})", DecodeErrorKind::syntax, nullptr},
        {"unterminated string for a flag", R"({"timefmt_24h": "abc)", DecodeErrorKind::end_of_input, nullptr},
        {"broken string for a section", R"({"ai": "a\qb"})", DecodeErrorKind::invalid_string, nullptr},
        {"switch as string", R"({"agente": {"observe": "yes"}})", DecodeErrorKind::invalid_type, nullptr},
        {"escritorios string", R"({"agente": {"escritorios": ["1"]}})", DecodeErrorKind::invalid_type,
         nullptr},
        {"escritorios negative", R"({"agente": {"escritorios": [-1]}})", DecodeErrorKind::invalid_value,
         nullptr},
        {"escritorios fraction", R"({"agente": {"escritorios": [1.5]}})", DecodeErrorKind::invalid_type,
         nullptr},
        {"concedido_en beyond 64 bits", R"({"agente": {"concedido_en": 18446744073709551616}})",
         DecodeErrorKind::invalid_type, nullptr},
        {"accent twice", R"({"accent": "a", "accent": "b"})", DecodeErrorKind::duplicate_field,
         "duplicate field `accent`"},
        {"accent twice without a value", R"({"accent": "a", "accent")", DecodeErrorKind::duplicate_field,
         "duplicate field `accent`"},
        {"lang twice", R"({"lang": "a", "lang": "b"})", DecodeErrorKind::duplicate_field,
         "duplicate field `lang`"},
        {"switch null then true", R"({"agente": {"observe": null, "observe": true}})",
         DecodeErrorKind::duplicate_field, "duplicate field `observe`"},
        {"nombre twice", R"({"ai": {"ias": [{"nombre": "a", "nombre": "b"}]}})",
         DecodeErrorKind::duplicate_field, "duplicate field `nombre`"},
        {"flattened model twice", R"({"ai": {"ias": [{"model": "a", "model": "b"}]}})",
         DecodeErrorKind::duplicate_field, "duplicate field `model`"},
        {"flattened key not a string", R"({"ai": {"ias": [{"backend": null}]}})",
         DecodeErrorKind::invalid_type, "invalid type: null, expected a string"},
        {"flattened syntax error first", R"({"ai": {"ias": [{"model": 1, "x": tru}]}})",
         DecodeErrorKind::syntax, nullptr},
        {"malformed unknown value", R"({"zz": [1, }, "lang": "x"})", DecodeErrorKind::syntax, nullptr},
        {"dovrint array of three", R"({"dovrint": [true, false, true]})",
         DecodeErrorKind::trailing_characters, nullptr},
        {"dovrint surplus comma", R"({"dovrint": [true, false, ]})", DecodeErrorKind::trailing_comma,
         nullptr},
        {"ai array of eight", R"({"ai": [{}, "", [], {}, {}, {}, {}, 1]})",
         DecodeErrorKind::trailing_characters, nullptr},
        {"comma before brace", R"({"lang": "x",})", DecodeErrorKind::trailing_comma, nullptr},
        {"comma before bracket", R"(["x",])", DecodeErrorKind::trailing_comma, nullptr},
        {"trailing text", R"({} {})", DecodeErrorKind::trailing_characters, "trailing characters"},
        {"byte-order mark", "\xEF\xBB\xBF{}", DecodeErrorKind::syntax, nullptr},
        {"ends inside", R"({"lang": "x")", DecodeErrorKind::end_of_input, nullptr},
        {"empty text", "", DecodeErrorKind::end_of_input, nullptr},
        {"key not a string", R"({lang: "x"})", DecodeErrorKind::syntax, nullptr},
        {"raw control character", "{\"lang\": \"a\x01\"}", DecodeErrorKind::invalid_string, nullptr},
    };
    // Each refused text must fail with the listed kind; the message is compared only when the case
    // gives one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = QeltConfig::from_json_text(c.text);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().kind, c.kind) << to_string(got.error());
        if (c.message) {
            EXPECT_EQ(got.error().message, c.message);
        }
        EXPECT_TRUE(got.error().where) << "text errors carry a position";
    }
}

// Each section type decodes on its own through decode_text, by the same rules that apply inside
// QeltConfig.
TEST(DecodeText, SectionDecodersStandAlone) {
    auto ai = decode_text<AiConfig>(R"({"zz": 1})");
    ASSERT_TRUE(ai);
    // An unknown key on its own leaves AiConfig at its default.
    EXPECT_EQ(*ai, AiConfig{});
    EXPECT_EQ(decode_text<AgenteSettings>("[]").value(), AgenteSettings{});
    EXPECT_EQ(decode_text<NamedLlm>("{}").value(), NamedLlm{});
    // NamedLlm accepts only an object, so even an empty array is refused with invalid_type.
    auto named_array = decode_text<NamedLlm>("[]");
    ASSERT_FALSE(named_array);
    EXPECT_EQ(named_array.error().message, "invalid type: sequence, expected struct NamedLlm");
    // Twenty-two elements, one more than the positional form of AgenteSettings takes: the 22nd
    // gives trailing_characters, so 21 fit.
    auto agente22 = decode_text<AgenteSettings>(
        R"(["", null, null, null, null, null, null, null, null, "", "", 0, false, false, [], "", [], [], [], [], [], 1])");
    ASSERT_FALSE(agente22);
    EXPECT_EQ(agente22.error().kind, DecodeErrorKind::trailing_characters);
}

TEST(DecodeText, ErrorPositionPointsAtTheFault) {
    auto got = QeltConfig::from_json_text("{\n  \"lang\": \"es\",\n  \"accent\": 5\n}");
    ASSERT_FALSE(got);
    ASSERT_TRUE(got.error().where);
    EXPECT_EQ(got.error().where->line, 3u);
    EXPECT_EQ(got.error().where->column, 13u);
    EXPECT_EQ(to_string(got.error()), "invalid type: integer, expected a string at line 3 column 13");
}

// Budget::start is 128 and entering a level with one left fails, so 127 levels may be open. An
// unknown key inside a provider is captured as a value, and its arrays count against the same
// budget.
TEST(DecodeText, NestingBudgetCountsRecordsMapsListsAndCapturedValues) {
    auto deep_capture = [](int depth) {
        // Builds depth nested empty arrays as the value of the unknown key x inside one provider.
        return R"({"ai": {"ias": [{"x": )" + std::string(depth, '[') + std::string(depth, ']') + "}]}}";
    };
    // QeltConfig, ai, ias and the provider hold four levels: 123 more fit.
    EXPECT_TRUE(QeltConfig::from_json_text(deep_capture(123)));
    // 124 arrays plus the four held levels make 128, one past the limit, which gives
    // recursion_limit.
    auto over = QeltConfig::from_json_text(deep_capture(124));
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().kind, DecodeErrorKind::recursion_limit);
}

// An unknown top-level key is skipped by skip_value, which uses no budget and no recursion. A
// million nested arrays therefore pass, and the key after them is still read.
TEST(DecodeText, DeepUnknownValuesAreSkippedWithoutRecursion) {
    const int depth = 1'000'000;
    std::string closed =
        R"({"zz": )" + std::string(depth, '[') + std::string(depth, ']') + R"(, "lang": "qu-PE"})";
    auto skipped = QeltConfig::from_json_text(closed);
    ASSERT_TRUE(skipped) << to_string(skipped.error());
    EXPECT_EQ(skipped->lang, "qu-PE");

    // A million unclosed braces must fail with an error rather than exhaust the stack.
    std::string unclosed = R"({"zz": )" + std::string(depth, '{');
    auto broken = QeltConfig::from_json_text(unclosed);
    ASSERT_FALSE(broken);

    // Alternating objects and arrays that never close must end with end_of_input.
    std::string mixed = R"({"zz": )";
    for (int i = 0; i < depth / 2; ++i)
        mixed += R"({"a":[)";
    auto end = QeltConfig::from_json_text(mixed);
    ASSERT_FALSE(end);
    EXPECT_EQ(end.error().kind, DecodeErrorKind::end_of_input);
}

// No error message, from the decoder or from JsonValue::parse, may contain any of the text it
// read. Each text places the marker next to a fault, a repeated key or a cut-off end.
TEST(DecodeText, ErrorsNeverQuoteTheInput) {
    const std::string marker = "sk-MARKER-0123456789";
    const std::string texts[] = {
        R"({"ai": {"llm": {"api_key": ")" + marker + R"(", "model": 5}}})",
        R"({"ai": {"llm": {"api_key": 5, "x": ")" + marker + R"(" }}})",
        R"({"ai": {"ias": [{"api_key": ")" + marker + R"(", "api_key": "x"}]}})",
        R"({"ai": {"llm": {"api_key": ")" + marker + "\x01\"}}}",
        R"({"ai": {"llm": {"api_key": ")" + marker,
        R"({"talvine_opacidad": ")" + marker + R"("})",
        R"({"ai": {"llm": {"api_key": )" + marker + "}}}",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        auto got = QeltConfig::from_json_text(text);
        ASSERT_FALSE(got);
        EXPECT_EQ(to_string(got.error()).find("MARKER"), std::string::npos) << to_string(got.error());
        // Some of these texts are valid JSON that QeltConfig still refuses, so parse may succeed;
        // its error is checked only when it fails.
        auto value = JsonValue::parse(text);
        if (!value) {
            EXPECT_EQ(to_string(value.error()).find("MARKER"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace qelt
