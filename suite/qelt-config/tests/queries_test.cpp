// Queries over the sections and the registry of named AI providers.

#include <gtest/gtest.h>

#include <functional>

#include "qelt-config/config.hpp"

namespace qelt {
namespace {

// The cases show the lookup ignores letter case but nothing else. "SunSet" gives "Sunset", while
// surrounding whitespace, an empty string, an unknown name or a non-ASCII letter gives nothing.
TEST(Queries, CanonicalThemeName) {
    struct Case {
        const char* variant;
        std::optional<std::string_view> name;
    };
    const Case cases[] = {
        {"DARK", "Dark"}, {"aurora", "Aurora"}, {"SunSet", "Sunset"}, {"light", "Light"},
        {"rUxO", "Ruxo"}, {" dark", {}},        {"dark\n", {}},       {"", {}},
        {"karvon", {}},   {"d\xC3\xA1rk", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        EXPECT_EQ(canonical_theme_name(c.variant), c.name);
    }
}

// "natural" is accepted only in lowercase, after trimming surrounding whitespace. That whitespace
// includes the UTF-8 no-break space and the ideographic space. "Natural", "natural x" and an empty
// value all read as false.
TEST(Queries, WheelDirections) {
    struct Case {
        const char* value;
        bool natural;
    };
    const Case cases[] = {
        {"natural", true},    {"  natural \n", true}, {"\xC2\xA0natural\xE3\x80\x80", true},
        {"Natural", false},   {"reverso", false},     {"", false},
        {"natural x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The first field of EntradaConfig feeds raton_natural and the second feeds
        // touchpad_natural.
        EXPECT_EQ((EntradaConfig{c.value, ""}.raton_natural()), c.natural);
        EXPECT_EQ((EntradaConfig{"", c.value}.touchpad_natural()), c.natural);
        // Each flag reads only its own field, so a natural touchpad value never makes the mouse
        // flag true.
        EXPECT_FALSE((EntradaConfig{"", c.value}.raton_natural()));
    }
}

// A module missing from the map counts as enabled. The first toggle therefore stores false, the
// second stores true, and the map keeps one entry for the name throughout.
TEST(Queries, ModuleSwitches) {
    QeltConfig c;
    c.modules.clear();
    EXPECT_TRUE(c.module_enabled("nuevo"));
    c.toggle_module("nuevo");
    EXPECT_FALSE(c.module_enabled("nuevo"));
    c.toggle_module("nuevo");
    EXPECT_TRUE(c.module_enabled("nuevo"));
    EXPECT_EQ(c.modules.count("nuevo"), 1u);
    // A default record carries its own module table. An explicit false disables only that entry,
    // and the other default modules stay enabled.
    QeltConfig d;
    d.modules["pemrith"] = false;
    EXPECT_FALSE(d.module_enabled("pemrith"));
    EXPECT_TRUE(d.module_enabled("talvine"));
}

TEST(Queries, ProviderIsSetAndWakeWord) {
    // is_set depends only on the trimmed backend, the first field. A blank backend is unset even
    // with every other field filled, and " x " is set with all the rest empty.
    EXPECT_FALSE((LlmSettings{" \t", "m", "k", "e", "a"}.is_set()));
    EXPECT_TRUE((LlmSettings{" x ", "", "", "", ""}.is_set()));
    // effective_llamado trims the wake word and falls back to "talvine" when nothing is left; "
    // hola " becomes "hola".
    EXPECT_EQ((VozSettings{"", "", "  ", false, false}.effective_llamado()), "talvine");
    EXPECT_EQ((VozSettings{"", "", " hola ", false, false}.effective_llamado()), "hola");
}

// Three providers "IA", "IA 2", "IA 3" behind an unnamed principal.
AiConfig three() {
    // Each of the four entries gets a distinct backend, so the resolve tests can tell from the
    // backend alone which entry was chosen.
    AiConfig ai;
    ai.llm.backend = "principal-backend";
    ai.agregar_ia();
    ai.agregar_ia();
    ai.agregar_ia();
    ai.ias[0].llm.backend = "b1";
    ai.ias[1].llm.backend = "b2";
    ai.ias[2].llm.backend = "b3";
    return ai;
}

std::vector<std::string> names(const AiConfig& ai) {
    return ai.nombres();
}

// With principal_nombre empty, the principal is listed as "principal". A taken name gets " 2"
// appended, and blank input gets "IA". duplicar_ia appends " copia" and then numbers further
// copies, copies the settings, and returns nullopt for an unknown name.
TEST(AiRegistry, NamingAddingAndDuplicating) {
    AiConfig ai;
    EXPECT_EQ(names(ai), (std::vector<std::string>{"principal"}));
    EXPECT_EQ(ai.nombre_ia_unico("principal"), "principal 2");
    EXPECT_EQ(ai.nombre_ia_unico("  "), "IA");
    EXPECT_EQ(ai.agregar_ia(), "IA");
    EXPECT_EQ(ai.agregar_ia(), "IA 2");
    EXPECT_EQ(ai.agregar_ia(), "IA 3");
    ai.ias[0].llm.model = "m";
    EXPECT_EQ(ai.duplicar_ia("IA"), "IA copia");
    EXPECT_EQ(ai.duplicar_ia("IA"), "IA copia 2");
    // The last copy carries the model set on "IA" above, so duplication copies the settings and
    // not only the name.
    EXPECT_EQ(ai.ias.back().llm.model, "m");
    EXPECT_EQ(ai.duplicar_ia("principal"), "principal copia");
    EXPECT_EQ(ai.duplicar_ia("nadie"), std::nullopt);
    EXPECT_EQ(names(ai), (std::vector<std::string>{"principal", "IA", "IA 2", "IA 3", "IA copia",
                                                   "IA copia 2", "principal copia"}));
}

// Each case turns a copy of the starting registry into the expected one and compares the whole
// registry, routes included. A refused change must therefore leave everything exactly as it was.
TEST(AiRegistry, ChangesTable) {
    struct Case {
        const char* name;
        std::function<bool(AiConfig&)> change;
        bool result;
        std::function<void(AiConfig&)> expect;  // edits the starting registry into the expected one
    };
    const Case cases[] = {
        {"rename to a taken name", [](AiConfig& a) { return a.renombrar_ia("IA", "  IA 2 "); }, false,
         [](AiConfig&) {}},
        {"rename to blank", [](AiConfig& a) { return a.renombrar_ia("IA", " "); }, false, [](AiConfig&) {}},
        {"rename to the label", [](AiConfig& a) { return a.renombrar_ia("IA", "principal"); }, false,
         [](AiConfig&) {}},
        {"rename a missing one", [](AiConfig& a) { return a.renombrar_ia("nadie", "x"); }, false,
         [](AiConfig&) {}},
        {"rename to itself", [](AiConfig& a) { return a.renombrar_ia("IA", "IA"); }, true, [](AiConfig&) {}},
        {"rename the principal", [](AiConfig& a) { return a.renombrar_ia("principal", " local "); }, true,
         [](AiConfig& a) {
             // Renaming the principal stores the trimmed name in principal_nombre and rewrites the
             // route that named "principal".
             a.principal_nombre = "local";
             a.por_rol["chat"] = "local";
         }},
        {"rename a provider updates routes", [](AiConfig& a) { return a.renombrar_ia("IA", "Otra"); }, true,
         [](AiConfig& a) {
             // Every por_rol and por_app route that named the provider follows the rename. The
             // route to "IA 3" is left alone.
             a.ias[0].nombre = "Otra";
             a.por_rol["code"] = "Otra";
             a.por_app["app"] = "Otra";
         }},
        {"delete the label", [](AiConfig& a) { return a.eliminar_ia("principal"); }, false, [](AiConfig&) {}},
        {"delete a missing one", [](AiConfig& a) { return a.eliminar_ia("nadie"); }, false, [](AiConfig&) {}},
        {"delete drops its routes", [](AiConfig& a) { return a.eliminar_ia("IA"); }, true,
         [](AiConfig& a) {
             // Deleting a provider removes its entry and every route that pointed at it, while
             // routes to other providers remain.
             a.ias.erase(a.ias.begin());
             a.por_rol.erase("code");
             a.por_app.erase("app");
         }},
        {"set a field", [](AiConfig& a) { return a.set_ia_campo("IA 2", "api_key", " k "); }, true,
         [](AiConfig& a) { a.ias[1].llm.api_key = " k "; }},
        {"set a principal field", [](AiConfig& a) { return a.set_ia_campo("principal", "model", "m"); }, true,
         [](AiConfig& a) { a.llm.model = "m"; }},
        {"set alcance is refused", [](AiConfig& a) { return a.set_ia_campo("IA", "alcance", "x"); }, false,
         [](AiConfig&) {}},
        {"set on a missing one", [](AiConfig& a) { return a.set_ia_campo("nadie", "model", "x"); }, false,
         [](AiConfig&) {}},
        {"make principal swaps places", [](AiConfig& a) { return a.hacer_principal("IA 2"); }, true,
         [](AiConfig& a) {
             // hacer_principal swaps places. The chosen provider's settings and name become the
             // principal's, and the former principal's settings take over its slot under the label
             // "principal".
             LlmSettings former = a.llm;
             a.llm = a.ias[1].llm;
             a.principal_nombre = "IA 2";
             a.ias[1] = NamedLlm{"principal", former};
         }},
        {"make the principal principal", [](AiConfig& a) { return a.hacer_principal("principal"); }, false,
         [](AiConfig&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AiConfig start = three();
        // Routes are added after three(), so that renames and deletes have routes to rewrite or
        // drop. The "other" route checks that unrelated routes survive.
        start.por_rol = {{"chat", "principal"}, {"code", "IA"}};
        start.por_app = {{"app", "IA"}, {"other", "IA 3"}};
        AiConfig expected = start;
        c.expect(expected);
        AiConfig changed = start;
        EXPECT_EQ(c.change(changed), c.result);
        EXPECT_EQ(changed, expected);
    }
}

// An app route takes precedence over the role route. With "code" and "typo" the result is the
// principal and not b2, because the app's target "IA 9" does not exist. An app without a route
// leaves the role in force, as "unmapped" shows. Blank or removed targets fall back to the
// principal.
TEST(AiRegistry, ResolveFallsBackToThePrincipal) {
    AiConfig ai = three();
    ai.por_rol = {{"code", "IA 2"}, {"blank", "  "}, {"gone", "IA"}};
    ai.por_app = {{"editor", "IA 3"}, {"typo", "IA 9"}, {"main", "principal"}};
    // This delete also drops the "gone" route that pointed at "IA", so "gone" later resolves as if
    // it were unmapped.
    ASSERT_TRUE(ai.eliminar_ia("IA"));
    struct Case {
        std::optional<std::string_view> rol, app;
        std::string backend;
    };
    const Case cases[] = {
        {{}, {}, "principal-backend"},     {"code", {}, "b2"},
        {"code", "editor", "b3"},          {"code", "typo", "principal-backend"},
        {"gone", {}, "principal-backend"}, {"blank", {}, "principal-backend"},
        {"code", "unmapped", "b2"},        {{}, "main", "principal-backend"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rol.value_or("-")) + "/" + std::string(c.app.value_or("-")));
        EXPECT_EQ(ai.resolve(c.rol, c.app).backend, c.backend);
    }
    EXPECT_EQ(ai.por_nombre("IA 2")->backend, "b2");
    // por_nombre returns a pointer into the registry: for the principal label it is the address of
    // ai.llm itself.
    EXPECT_EQ(ai.por_nombre("principal"), &ai.llm);
    EXPECT_EQ(ai.por_nombre("nadie"), nullptr);
}

}  // namespace
}  // namespace qelt
