/*
 * Tests Localizer, which holds catalogs of Fluent source keyed by tag and builds a bundle for the
 * current locale on first use. t and t_args format a message, with or without arguments, and
 * return the id itself when no message is found. The default catalogs are es-PE, qu-PE and en-US,
 * and es-PE is current until set_locale changes it. set_locale fails, leaving the locale as it
 * was, for tags that are not catalogued byte for byte. Formatting and adding errors go as warnings
 * to the "tresk-localize" logger, which LogCapture reads, and bundles_built counts builds. The
 * free functions t, t_args, set_locale, current_locale and process_localizer share one
 * process-wide state, so each of their tests runs in a child process.
 */
#include "tresk-localize/localize.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <latch>
#include <thread>

#include <suite-testing/log_capture.hpp>

namespace tresk {
namespace {

using suite::testing::LogCapture;

// The two marks are U+2068 and U+2069, which a bundle adds around variables when isolating.
bool has_isolation_marks(std::string_view text) {
    return text.find("\u2068") != std::string_view::npos || text.find("\u2069") != std::string_view::npos;
}

TEST(Localizer, TellingRowsInEveryLocale) {
    struct Case {
        std::string_view tag;
        std::string_view status_line;
        std::string_view load_named;
        std::string_view active_count;
        std::string_view pause;
        std::string_view population;
    };
    // Each locale has the same ids. The status line must come out without isolation marks even
    // though it holds two variables.
    const Case cases[] = {
        {"es-PE", "florvane · campo medio   ·   época 2   ·   tick 5678", "✓ Cargar «andes»", "3 activos",
         "‖  Pausar", "Población"},
        {"qu-PE", "florvane · chawpi pampa   ·   pacha 2   ·   tick 5678", "✓ «andes» apamuy", "3 kawsachkan",
         "‖  Samay", "Runa hunt'ay"},
        {"en-US", "florvane · mean field   ·   epoch 2   ·   tick 5678", "✓ Load «andes»", "3 active",
         "‖  Pause", "Population"},
    };
    Localizer localizer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ASSERT_TRUE(localizer.set_locale(c.tag));
        EXPECT_EQ(localizer.current_locale(), c.tag);
        const std::string status =
            localizer.t_args("florvane-status-line", {{"epoch", "2"}, {"tick", "5678"}});
        EXPECT_EQ(status, c.status_line);
        EXPECT_FALSE(has_isolation_marks(status));
        EXPECT_EQ(localizer.t_args("florvane-btn-load-named", {{"name", "andes"}}), c.load_named);
        EXPECT_EQ(localizer.t_args("florvane-active-count", {{"count", "3"}}), c.active_count);
        EXPECT_EQ(localizer.t("florvane-btn-pause"), c.pause);
        EXPECT_EQ(localizer.t("florvane-stat-population"), c.population);
    }
}

// Twenty rounds, each with two threads released together by the latch, so both first lookups race.
// A count of 1 shows that only one bundle was built. Without set_locale the locale is es-PE.
TEST(Localizer, FirstLookupBuildsSpanishOnceEvenWhenThreadsRace) {
    for (int round = 0; round < 20; ++round) {
        Localizer localizer;
        std::latch start(2);
        std::array<std::string, 2> seen;
        auto lookup = [&](std::size_t i) {
            start.arrive_and_wait();
            seen[i] = localizer.t("florvane-btn-pause");
        };
        std::thread a(lookup, 0), b(lookup, 1);
        a.join();
        b.join();
        EXPECT_EQ(seen[0], "‖  Pausar");
        EXPECT_EQ(seen[1], "‖  Pausar");
        EXPECT_EQ(localizer.bundles_built(), 1u);
        EXPECT_EQ(localizer.current_locale(), "es-PE");
    }
}

TEST(Localizer, UnusableTagsFailAndKeepTheLocale) {
    Localizer localizer;
    ASSERT_TRUE(localizer.set_locale("qu-PE"));
    const std::uint64_t built = localizer.bundles_built();
    // Tags are matched byte for byte; a tag that is not even an identifier but
    // has no overrides is simply not catalogued.
    for (std::string_view tag : {"fr-FR", "es", "es-pe", "es_PE", "", "no es un tag"}) {
        SCOPED_TRACE(tag);
        auto result = localizer.set_locale(tag);
        ASSERT_FALSE(result);
        // A failed set_locale carries the kind, the tag as given and an empty detail.
        EXPECT_EQ(result.error(), (LocalizeError{LocalizeErrorKind::NotCatalogued, std::string(tag), ""}));
        EXPECT_EQ(localizer.current_locale(), "qu-PE");
        EXPECT_EQ(localizer.t("florvane-btn-pause"), "‖  Samay");
    }
    EXPECT_EQ(to_string(localizer.set_locale("fr-FR").error()), "locale 'fr-FR' no está catalogado");
    // Failed set_locale calls built no bundle.
    EXPECT_EQ(localizer.bundles_built(), built);
}

TEST(Localizer, CatalogWithInvalidTagGivesInvalidLocale) {
    // Custom catalogs replace the defaults. The tag "x y" is catalogued, so the failure comes from
    // parse_language_id and not from the lookup.
    const std::array<Catalog, 2> catalogs{{{"es-PE", "a = b"}, {"x y", "a = c"}}};
    Localizer localizer(catalogs);
    auto result = localizer.set_locale("x y");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, LocalizeErrorKind::InvalidLocale);
    EXPECT_EQ(to_string(result.error()),
              "identificador de locale inválido 'x y': la subetiqueta de idioma no es válida");
    // The first catalog, es-PE, is the current locale and stays so.
    EXPECT_EQ(localizer.current_locale(), "es-PE");
}

TEST(Localizer, CatalogWithSyntaxErrorsIsUnusableAsAWhole) {
    const std::array<Catalog, 2> catalogs{
        {{"es-PE", "# roto\nok = sí\nmal valor\notro = }"}, {"en-US", "ok = yes"}}};
    Localizer localizer(catalogs);
    auto result = localizer.set_locale("es-PE");
    ASSERT_FALSE(result);
    // All syntax errors are listed, joined by "; ". "mal valor" stops at column 5, where "=" was
    // expected, and in "otro = }" the brace at column 8 has no opening brace.
    EXPECT_EQ(to_string(result.error()),
              "parseando catálogo de 'es-PE': línea 3, columna 5: se esperaba «=»; "
              "línea 4, columna 8: «}» sin «{» que lo abra");

    // The fallback to the default finds nothing to build: every lookup is its id.
    ASSERT_TRUE(localizer.set_locale("en-US"));
    EXPECT_EQ(localizer.t("ok"), "yes");
    // Only the en-US bundle counts as built. The failed es-PE attempt did not.
    EXPECT_EQ(localizer.bundles_built(), 1u);
    Localizer fresh(catalogs);
    EXPECT_EQ(fresh.t("ok"), "ok");
    EXPECT_EQ(fresh.current_locale(), "es-PE");
}

TEST(Localizer, UnknownIdComesBackAsItself) {
    Localizer localizer;
    // Lookups are exact: letter case and a trailing blank make a different id, and an empty id
    // comes back empty. Arguments do not change this.
    for (std::string_view id : {"no-such-message", "", "florvane-BTN-pause", "florvane-btn-pause "}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(localizer.t(id), id);
        EXPECT_EQ(localizer.t_args(id, {{"count", "3"}}), id);
    }
}

TEST(Localizer, MissingArgumentWarnsAndGivesTheReplacement) {
    LogCapture log{"tresk-localize"};
    Localizer localizer;
    // Both the call without arguments and the one whose arguments lack "count" give the
    // placeholder. Each call logs one line.
    EXPECT_EQ(localizer.t("florvane-active-count"), "{$count} activos");
    EXPECT_EQ(localizer.t_args("florvane-active-count", {{"other", "1"}}), "{$count} activos");
    const std::string text = log.text();
    EXPECT_NE(text.find("warning errores formateando 'florvane-active-count' en locale 'es-PE' "
                        "errors=[UnknownVariable { name: \"count\" }]"),
              std::string::npos)
        << text;
    // One warning per lookup.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST(Localizer, AReferenceChainPastTheLimitGivesAPlaceholderAndWarns) {
    std::string chain;
    for (int i = 0; i < 200; ++i)
        chain += "link" + std::to_string(i) + " = { link" + std::to_string(i + 1) + " }\n";
    LogCapture log{"tresk-localize"};
    Localizer localizer;
    // The override adds the chain to es-PE. The same placeable budget as in Bundle applies, so the
    // 101st reference, to link101, becomes the placeholder.
    ASSERT_TRUE(localizer.register_override("es-PE", chain + "link200 = fin"));
    ASSERT_TRUE(localizer.set_locale("es-PE"));
    EXPECT_EQ(localizer.t("link0"), "{link101}");
    EXPECT_NE(log.text().find("errores formateando 'link0' en locale 'es-PE' "
                              "errors=[TooManyPlaceables { name: \"link101\" }]"),
              std::string::npos)
        << log.text();
}

TEST(Localizer, LaterArgumentOfTheSameNameWins) {
    Localizer localizer;
    // Pairs with the same name are applied in order, so the later value 2 wins.
    EXPECT_EQ(localizer.t_args("florvane-active-count", {{"count", "1"}, {"count", "2"}}), "2 activos");
}

TEST(Localizer, FirstOfARepeatedIdWinsAndIsReported) {
    const std::array<Catalog, 1> catalogs{
        {{"es-PE", "# repetido\nsave = Guardar\nsave = Grabar\nload = Cargar"}}};
    LogCapture log{"tresk-localize"};
    Localizer localizer(catalogs);
    // The embedded catalog repeats "save". The first definition is used, and the repeat is logged
    // when the bundle is built.
    EXPECT_EQ(localizer.t("save"), "Guardar");
    EXPECT_EQ(localizer.t("load"), "Cargar");
    EXPECT_NE(log.text().find("errores al añadir recurso embebido a bundle 'es-PE' "
                              "errs=[Overriding { kind: \"message\", id: \"save\" }]"),
              std::string::npos)
        << log.text();
}

// The process-wide functions share one state for the life of the process, so
// each of these checks runs in a fresh process of its own and reports through
// its exit status.
[[noreturn]] void racing_first_lookups() {
    // The same race as above, but through the free functions. The result is reported as the exit
    // status because EXPECT_EXIT runs this in a child process.
    std::array<std::string, 2> seen;
    std::latch start(2);
    auto lookup = [&](std::size_t i) {
        start.arrive_and_wait();
        seen[i] = t("florvane-btn-pause");
    };
    std::thread a(lookup, 0), b(lookup, 1);
    a.join();
    b.join();
    const bool ok = seen[0] == "‖  Pausar" && seen[1] == "‖  Pausar" && current_locale() == "es-PE" &&
                    process_localizer().bundles_built() == 1;
    std::exit(ok ? 0 : 1);
}

[[noreturn]] void switching_locale() {
    // A failed set_locale must leave qu-PE in force for both t and t_args.
    const bool ok = set_locale("qu-PE").has_value() && t("florvane-btn-pause") == "‖  Samay" &&
                    !set_locale("fr-FR").has_value() && current_locale() == "qu-PE" &&
                    t_args("florvane-active-count", {{"count", "3"}}) == "3 kawsachkan";
    std::exit(ok ? 0 : 1);
}

// The threadsafe death test style runs the child by re-executing the test binary. The child
// therefore starts with fresh process-wide state, and threads are allowed in it.
class ProcessLocalizer : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ProcessLocalizer, LookupBeforeSetLocaleUsesSpanish) {
    // The empty pattern accepts any stderr output, so only the exit code decides.
    EXPECT_EXIT(racing_first_lookups(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ProcessLocalizer, SetLocaleSwitchesEveryLookup) {
    EXPECT_EXIT(switching_locale(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tresk
