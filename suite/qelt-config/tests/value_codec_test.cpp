// Value decoding, value encoding and the round trips between records, values and text.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "qelt-config/config.hpp"

namespace qelt {
namespace {

// A parse failure is recorded as a test failure, but a null JsonValue is still returned so the
// calling test can go on and report more.
JsonValue parse(const std::string& text) {
    auto v = JsonValue::parse(text);
    EXPECT_TRUE(v) << to_string(v.error());
    return v ? std::move(*v) : JsonValue();
}

// A record with every field away from its default.
QeltConfig everything_set() {
    // The values sit at their limits: 255 is the u8 maximum, 4294967295 the u32 maximum and
    // 18446744073709551615 the u64 maximum. The strings carry a quote, a backslash, a tab and a
    // non-ASCII key to exercise escaping. The list of providers ends with one that has an empty
    // name and default settings.
    QeltConfig c;
    c.theme_variant = "dark";
    c.accent = "belmora \"quoted\"";
    c.lang = "qu-PE";
    c.timefmt_24h = false;
    c.confirmar_destructivas = false;
    c.modules = {{"x", false}, {"\xC3\xA9", true}};
    c.dientes_outside = true;
    c.sidebar_docked = false;
    c.talvine_opacidad = 255;
    c.wallpaper_provider = "p";
    c.wallpaper_interval_hours = 4294967295u;
    c.wallpaper_kind = "k";
    c.wallpaper_anim_path = "/a\\b";
    c.wallpaper_procedural = "tab\there";
    c.ai.llm = {"b", "m", "key", "e", "a"};
    c.ai.principal_nombre = "main";
    c.ai.ias = {NamedLlm{"IA", {"b2", "m2", "k2", "e2", "a2"}}, NamedLlm{"", {}}};
    c.ai.por_rol = {{"r", "IA"}};
    c.ai.por_app = {{"app", "main"}};
    c.ai.semantic = {true, "/run/s", 18446744073709551615ull};
    c.ai.voz = {"w", "p", "hola", true, true};
    c.cuota = {"/bin/c", 18446744073709551615ull};
    c.entrada = {"natural", "classic"};
    c.dovrint = {false, false};
    c.agente.perfil = "p";
    c.agente.observe = true;
    c.agente.compositor = false;
    c.agente.control_plane = true;
    c.agente.deploy = false;
    c.agente.unit_restart = true;
    c.agente.identity_bus = false;
    c.agente.network = true;
    // root is set to false explicitly here, next to the true switches, so the round trip covers
    // both values being written out.
    c.agente.root = false;
    c.agente.vencimiento = "2030";
    c.agente.sesion = "s";
    c.agente.concedido_en = 12;
    c.agente.revocado = true;
    c.agente.exigir_firma = true;
    c.agente.autoridades = {"k1"};
    c.agente.concesion_path = "/g";
    c.agente.escritorios = {1, 2};
    c.agente.unidades = {"u"};
    c.agente.deploy_origenes = {"o"};
    c.agente.deploy_destinos = {"d"};
    c.agente.equipos = {"e"};
    return c;
}

TEST(Defaults, EveryRecordStartsAtItsTableValues) {
    QeltConfig c;
    EXPECT_EQ(c.theme_variant, "aurora");
    EXPECT_EQ(c.accent, "karvon");
    EXPECT_EQ(c.lang, "es-PE");
    EXPECT_TRUE(c.timefmt_24h);
    EXPECT_TRUE(c.confirmar_destructivas);
    EXPECT_EQ(c.modules, (std::map<std::string, bool>{{"fendrow", true},
                                                      {"lurmak", true},
                                                      {"pemrith", true},
                                                      {"talvine", true},
                                                      {"tobrisk", true},
                                                      {"vintrel", true}}));
    EXPECT_FALSE(c.dientes_outside);
    EXPECT_TRUE(c.sidebar_docked);
    EXPECT_EQ(c.talvine_opacidad, 92);
    EXPECT_EQ(c.wallpaper_interval_hours, 6u);
    EXPECT_TRUE(c.wallpaper_provider.empty() && c.wallpaper_kind.empty() && c.wallpaper_anim_path.empty() &&
                c.wallpaper_procedural.empty());
    // The whole AI section is compared with its default first and then field by field, so a
    // failure points at the field that differs.
    EXPECT_EQ(c.ai, AiConfig{});
    EXPECT_EQ(c.ai.llm, (LlmSettings{"", "", "", "", ""}));
    EXPECT_TRUE(c.ai.principal_nombre.empty() && c.ai.ias.empty() && c.ai.por_rol.empty() &&
                c.ai.por_app.empty());
    EXPECT_EQ(c.ai.semantic, (SemanticSettings{false, "", 0}));
    EXPECT_EQ(c.ai.voz, (VozSettings{"", "", "", false, false}));
    EXPECT_EQ(c.cuota, (CuotaSettings{"", 0}));
    EXPECT_EQ(c.entrada, (EntradaConfig{"", ""}));
    EXPECT_EQ(c.dovrint, (DovrintSettings{true, true}));
    const AgenteSettings& a = c.agente;
    // Every agente switch starts falsy. The encode test further down shows that unset switches are
    // left out of the output, while one set to false is written.
    EXPECT_FALSE(a.observe || a.compositor || a.control_plane || a.deploy || a.unit_restart ||
                 a.identity_bus || a.network || a.root);
    EXPECT_EQ(a.concedido_en, 0u);
    EXPECT_FALSE(a.revocado || a.exigir_firma);
    EXPECT_TRUE(a.perfil.empty() && a.vencimiento.empty() && a.sesion.empty() && a.concesion_path.empty());
    EXPECT_TRUE(a.autoridades.empty() && a.escritorios.empty() && a.unidades.empty() &&
                a.deploy_origenes.empty() && a.deploy_destinos.empty() && a.equipos.empty());
}

// Decoding accepts positional arrays, so ["dark"] fills theme_variant, the first member. A
// repeated key keeps its later value. Unknown keys of any shape are skipped, including "Lang",
// which differs from "lang" only in case. A null switch stays unset.
TEST(DecodeValue, FollowsTheKeyTablesWithoutDuplicates) {
    struct Case {
        const char* name;
        std::string text;
        std::function<void(QeltConfig&)> expect;
    };
    const Case cases[] = {
        {"defaults alone", QeltConfig{}.to_json_value().to_pretty_text(), [](QeltConfig&) {}},
        {"array of one string", R"(["dark"])", [](QeltConfig& c) { c.theme_variant = "dark"; }},
        {"repeated key keeps the later", R"({"accent": "a", "accent": "b"})",
         [](QeltConfig& c) { c.accent = "b"; }},
        {"unknown keys of any shape", R"({"Lang": {"x": [1, {}]}, "zz": null})", [](QeltConfig&) {}},
        {"dovrint array", R"({"dovrint": [false]})", [](QeltConfig& c) { c.dovrint.reactiva = false; }},
        {"switch null stays unset", R"({"agente": {"observe": null}})", [](QeltConfig&) {}},
        {"named provider drops unknown keys",
         R"({"ai": {"ias": [{"nombre": "n", "model": "m", "zz": [1]}]}})",
         [](QeltConfig& c) {
             c.ai.ias = {NamedLlm{"n", {"", "m", "", "", ""}}};
         }},
        {"por_rol in key order", R"({"ai": {"por_rol": {"b": "1", "a": "2"}}})",
         [](QeltConfig& c) {
             c.ai.por_rol = {{"a", "2"}, {"b", "1"}};
         }},
        {"counts at their limits", R"({"talvine_opacidad": 255, "wallpaper_interval_hours": 4294967295})",
         [](QeltConfig& c) {
             c.talvine_opacidad = 255;
             c.wallpaper_interval_hours = 4294967295u;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QeltConfig expected;
        c.expect(expected);
        auto got = QeltConfig::from_json_value(parse(c.text));
        ASSERT_TRUE(got) << to_string(got.error());
        EXPECT_EQ(*got, expected);
    }
}

// Wrong kinds at the top level name "struct QeltConfig". An array of twenty elements is one too
// many for the nineteen members the encode test counts. Elements are decoded in order before the
// surplus is reported, so twenty_bad fails on its third element with a type error instead of a
// length error.
TEST(DecodeValue, RefusesWrongKindsAndLengths) {
    struct Case {
        const char* name;
        JsonValue value;
        DecodeErrorKind kind;
        const char* message;
    };
    JsonValue twenty = parse(
        R"(["dark", "karvon", "es-PE", true, true, {}, false, true, 92, "", 6, "", "", "", {}, {}, {}, {}, {}, {}])");
    JsonValue twenty_bad = twenty;
    // Index 2 is the third element, lang, which expects a string; an integer there must fail.
    twenty_bad.as_array()[2] = JsonValue::unsigned_integer(3);
    const Case cases[] = {
        {"number", JsonValue::unsigned_integer(1), DecodeErrorKind::invalid_type,
         "invalid type: integer, expected struct QeltConfig"},
        {"string", JsonValue("x"), DecodeErrorKind::invalid_type,
         "invalid type: string, expected struct QeltConfig"},
        {"null", JsonValue(), DecodeErrorKind::invalid_type,
         "invalid type: null, expected struct QeltConfig"},
        {"twenty elements", twenty, DecodeErrorKind::invalid_length,
         "invalid length 20, expected fewer elements in array"},
        {"twenty with a bad third", twenty_bad, DecodeErrorKind::invalid_type,
         "invalid type: integer, expected a string"},
        {"opacity 256", parse(R"({"talvine_opacidad": 256})"), DecodeErrorKind::invalid_value, nullptr},
        {"opacity -1", parse(R"({"talvine_opacidad": -1})"), DecodeErrorKind::invalid_value, nullptr},
        {"opacity 92.0", parse(R"({"talvine_opacidad": 92.0})"), DecodeErrorKind::invalid_type,
         "invalid type: floating point, expected u8"},
        {"hours 2^32", parse(R"({"wallpaper_interval_hours": 4294967296})"), DecodeErrorKind::invalid_value,
         nullptr},
        {"lang null", parse(R"({"lang": null})"), DecodeErrorKind::invalid_type, nullptr},
        {"switch as string", parse(R"({"agente": {"observe": "yes"}})"), DecodeErrorKind::invalid_type,
         nullptr},
        {"named as array", parse(R"({"ai": {"ias": [[]]}})"), DecodeErrorKind::invalid_type,
         "invalid type: sequence, expected struct NamedLlm"},
        {"flattened null", parse(R"({"ai": {"ias": [{"api_key": null}]}})"), DecodeErrorKind::invalid_type,
         "invalid type: null, expected a string"},
        {"por_rol as array", parse(R"({"ai": {"por_rol": []}})"), DecodeErrorKind::invalid_type, nullptr},
        {"entrada array of three", parse(R"({"entrada": ["a", "b", "c"]})"), DecodeErrorKind::invalid_length,
         "invalid length 3, expected fewer elements in array"},
        {"section expectation", parse(R"({"ai": {"semantic": 1}})"), DecodeErrorKind::invalid_type,
         "invalid type: integer, expected struct SemanticSettings"},
        {"ai as string", parse(R"({"ai": "x"})"), DecodeErrorKind::invalid_type,
         "invalid type: string, expected struct AiConfig"},
        {"llm as boolean", parse(R"({"ai": {"llm": true}})"), DecodeErrorKind::invalid_type,
         "invalid type: boolean, expected struct LlmSettings"},
        {"voz as null", parse(R"({"ai": {"voz": null}})"), DecodeErrorKind::invalid_type,
         "invalid type: null, expected struct VozSettings"},
        {"cuota as float", parse(R"({"cuota": 1.5})"), DecodeErrorKind::invalid_type,
         "invalid type: floating point, expected struct CuotaSettings"},
        {"entrada as string", parse(R"({"entrada": "natural"})"), DecodeErrorKind::invalid_type,
         "invalid type: string, expected struct EntradaConfig"},
        {"dovrint as boolean", parse(R"({"dovrint": false})"), DecodeErrorKind::invalid_type,
         "invalid type: boolean, expected struct DovrintSettings"},
        {"agente as negative", parse(R"({"agente": -1})"), DecodeErrorKind::invalid_type,
         "invalid type: integer, expected struct AgenteSettings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = QeltConfig::from_json_value(c.value);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().kind, c.kind) << got.error().message;
        if (c.message) {
            EXPECT_EQ(got.error().message, c.message);
        }
        // Decoding a value has no source text, so no error may carry a position.
        EXPECT_FALSE(got.error().where) << "value errors have no position";
    }
}

// A default record encodes to nineteen top-level keys, listed in sorted order. Agente leaves out
// its unset switches and its empty lists, except autoridades, which is written even when empty.
// The default ai object has no ias, por_rol or por_app.
TEST(Encode, LeavesOutOnlyTheListedMembers) {
    JsonValue v = QeltConfig{}.to_json_value();
    ASSERT_TRUE(v.is_object());
    EXPECT_EQ(v.as_object().size(), 19u);
    std::string agente_keys;
    for (const auto& [k, _] : v.find("agente")->as_object())
        agente_keys += k + " ";
    EXPECT_EQ(agente_keys,
              "autoridades concedido_en concesion_path exigir_firma perfil revocado sesion vencimiento ");
    EXPECT_EQ(*v.find("agente")->find("autoridades"), JsonValue::array());
    EXPECT_EQ(*v.find("ai"),
              parse(R"({"llm": {"backend": "", "model": "", "api_key": "", "endpoint": "", "alcance": ""},
        "principal_nombre": "", "semantic": {"enabled": false, "socket": "", "dim": 0},
        "voz": {"stt": "", "tts": "", "llamado": "", "wake": false, "manos_libres": false}})"));
    EXPECT_EQ(*v.find("modules"), parse(R"({"fendrow": true, "lurmak": true, "pemrith": true, "talvine": true,
        "tobrisk": true, "vintrel": true})"));
    EXPECT_EQ(*v.find("talvine_opacidad"), JsonValue::unsigned_integer(92));

    AgenteSettings a;
    a.root = false;
    // Even an explicitly assigned empty list is left out, so leaving a list out depends only on
    // its being empty.
    a.equipos = {};
    JsonValue encoded = encode_value(a);
    ASSERT_NE(encoded.find("root"), nullptr);
    EXPECT_EQ(*encoded.find("root"), JsonValue(false));
    EXPECT_EQ(encode_value(a).find("observe"), nullptr);
    EXPECT_EQ(encode_value(a).find("equipos"), nullptr);

    AiConfig ai;
    // A named provider is encoded flat: nombre sits beside the LlmSettings fields rather than in a
    // nested object, which matches the "flattened null" decode case.
    ai.ias = {NamedLlm{"n", {"b", "", "", "", ""}}};
    EXPECT_EQ(
        *encode_value(ai).find("ias"),
        parse(
            R"([{"nombre": "n", "backend": "b", "model": "", "api_key": "", "endpoint": "", "alcance": ""}])"));
    EXPECT_EQ(encode_value(ai).find("por_rol"), nullptr);
}

// Pretty text indents by two spaces per level and writes keys in sorted order. The u64 maximum
// comes out as an exact integer.
TEST(Encode, PrettyTextOfTheWrittenExamples) {
    EXPECT_EQ(encode_value(DovrintSettings{}).to_pretty_text(),
              "{\n  \"reactiva\": true,\n  \"titila_idle\": true\n}");
    EXPECT_EQ(encode_value(VozSettings{}).to_pretty_text(),
              "{\n  \"llamado\": \"\",\n  \"manos_libres\": false,\n  \"stt\": \"\",\n  \"tts\": \"\",\n"
              "  \"wake\": false\n}");
    CuotaSettings cuota{"", 18446744073709551615ull};
    EXPECT_EQ(encode_value(cuota).to_pretty_text(),
              "{\n  \"certificador_bin\": \"\",\n  \"historias\": 18446744073709551615\n}");
    const std::string text = QeltConfig{}.to_json_value().to_pretty_text();
    EXPECT_LT(text.find("\"accent\""), text.find("\"agente\""));
    EXPECT_LT(text.find("\"agente\""), text.find("\"ai\""));
    // Finding the whole modules block at the position of its key checks both the four-space
    // indentation of the nested entries and the sorted order of the module names.
    EXPECT_EQ(
        text.find(
            "\n  \"modules\": {\n    \"fendrow\": true,\n    \"lurmak\": true,\n    \"pemrith\": true,\n"
            "    \"talvine\": true,\n    \"tobrisk\": true,\n    \"vintrel\": true\n  },"),
        text.find("\n  \"modules\""));
}

// Each record must survive being encoded to a value and to pretty text. unset_vs_false checks that
// a switch set to false comes back as false and not as unset.
TEST(RoundTrip, RecordToValueToRecordAndThroughText) {
    AgenteSettings only_root_false;
    only_root_false.root = false;
    QeltConfig unset_vs_false;
    unset_vs_false.agente = only_root_false;
    const QeltConfig records[] = {QeltConfig{}, everything_set(), unset_vs_false};
    for (const auto& record : records) {
        SCOPED_TRACE(record.to_json_value().to_pretty_text());
        auto from_value = QeltConfig::from_json_value(record.to_json_value());
        ASSERT_TRUE(from_value) << to_string(from_value.error());
        EXPECT_EQ(*from_value, record);
        auto from_text = QeltConfig::from_json_text(record.to_json_value().to_pretty_text());
        ASSERT_TRUE(from_text) << to_string(from_text.error());
        EXPECT_EQ(*from_text, record);
    }
}

}  // namespace
}  // namespace qelt
