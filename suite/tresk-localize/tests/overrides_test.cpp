/*
 * Tests overrides and the choice of starting locale. register_override adds Fluent source under a
 * tag. The source is filed under the catalogued locale of the same language when there is one, and
 * otherwise makes a locale of its own. Later sources win over earlier ones and over the built-in
 * catalog, and sources that fail to parse are skipped with a warning. load_overrides_from_dir
 * registers each readable ".ftl" file under its stem as tag and returns how many it loaded.
 * choose_locale, locale_tag_from_posix and init pick the starting locale from a system tag or the
 * environment, loading overrides first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include <suite-testing/log_capture.hpp>
#include <suite-testing/temp_env.hpp>

#include "tresk-localize/localize.hpp"

namespace tresk {
namespace {

using suite::testing::LogCapture;
using suite::testing::TempDir;
namespace fs = std::filesystem;

TEST(Overrides, ExtendTheCatalogOfTheSameLanguage) {
    Localizer localizer;
    // The language-only tag "es" merges into es-PE. The overridden message changes, the others
    // keep their catalog text, and no locale is added.
    ASSERT_TRUE(localizer.register_override("es", "florvane-btn-pause = ‖  Pausa"));
    ASSERT_TRUE(localizer.set_locale("es-PE"));
    EXPECT_EQ(localizer.t("florvane-btn-pause"), "‖  Pausa");
    EXPECT_EQ(localizer.t("florvane-stat-population"), "Población");
    EXPECT_EQ(localizer.available_locales(), (std::vector<std::string>{"es-PE", "qu-PE", "en-US"}));
}

TEST(Overrides, AreFiledUnderTheMatchingCatalogTag) {
    struct Case {
        std::string_view tag;
        std::string_view locale;  // where the override's message shows
    };
    // "es_AR" and "en-GB" land in the catalogued locale of their language, and "fr-FR" makes its
    // own. The mixed-case "EN-gb" is not filed under en-US but under its own locale, named exactly
    // as given.
    const Case cases[] = {
        {"es_AR", "es-PE"}, {"en-GB", "en-US"}, {"qu", "qu-PE"},
        {"qu-PE", "qu-PE"}, {"fr-FR", "fr-FR"}, {"EN-gb", "EN-gb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Localizer localizer;
        ASSERT_TRUE(localizer.register_override(c.tag, "probe = sí"));
        ASSERT_TRUE(localizer.set_locale(c.locale));
        EXPECT_EQ(localizer.t("probe"), "sí");
    }
}

TEST(Overrides, LaterSourcesWin) {
    Localizer localizer;
    // The later source wins for "florvane-btn-pause". The earlier source's "extra" stays, and
    // built-in messages such as "florvane-btn-resume" remain.
    ASSERT_TRUE(localizer.register_override("en-US", "florvane-btn-pause = first\nextra = one"));
    ASSERT_TRUE(localizer.register_override("en-US", "florvane-btn-pause = second"));
    ASSERT_TRUE(localizer.set_locale("en-US"));
    EXPECT_EQ(localizer.t("florvane-btn-pause"), "second");
    EXPECT_EQ(localizer.t("extra"), "one");
    EXPECT_EQ(localizer.t("florvane-btn-resume"), "▶  Resume");
}

TEST(Overrides, RegistrationEmptiesTheCacheAndTheNextLookupFallsBackToSpanish) {
    Localizer localizer;
    ASSERT_TRUE(localizer.set_locale("qu-PE"));
    // Registering empties the bundle cache. The next lookup then falls back to es-PE instead of
    // rebuilding qu-PE, and the current locale changes with it. set_locale is needed to use any
    // other locale again.
    ASSERT_TRUE(localizer.register_override("en-US", "florvane-btn-pause = Hold"));
    EXPECT_EQ(localizer.current_locale(), "qu-PE");
    EXPECT_EQ(localizer.t("florvane-btn-pause"), "‖  Pausar");
    EXPECT_EQ(localizer.current_locale(), "es-PE");
    ASSERT_TRUE(localizer.set_locale("en-US"));
    EXPECT_EQ(localizer.t("florvane-btn-pause"), "Hold");
}

TEST(Overrides, InvalidTagIsRejected) {
    Localizer localizer;
    auto result = localizer.register_override("no es un tag", "a = b");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, LocalizeErrorKind::InvalidLocale);
    EXPECT_EQ(to_string(result.error()),
              "identificador de locale inválido 'no es un tag': la subetiqueta de idioma no es válida");
    // The rejected tag adds no locale, so the three defaults remain.
    EXPECT_EQ(localizer.available_locales().size(), 3u);
}

TEST(Overrides, CreateLocalesOfTheirOwn) {
    Localizer localizer;
    ASSERT_TRUE(
        localizer.register_override("fr-FR", "florvane-btn-pause = ‖  Pause\nbonjour = Bonjour { $who }"));
    ASSERT_TRUE(localizer.set_locale("fr-FR"));
    EXPECT_EQ(localizer.t_args("bonjour", {{"who", "Ana"}}), "Bonjour Ana");
    // A locale made by overrides has no built-in messages, so their ids come back as themselves.
    EXPECT_EQ(localizer.t("florvane-stat-population"), "florvane-stat-population");
    EXPECT_EQ(localizer.available_locales(), (std::vector<std::string>{"es-PE", "qu-PE", "en-US", "fr-FR"}));
}

TEST(Overrides, SourcesThatDoNotParseAreSkippedWithAWarning) {
    LogCapture log{"tresk-localize"};
    Localizer localizer;
    ASSERT_TRUE(localizer.register_override("es-PE", "florvane-btn-pause = A"));
    ASSERT_TRUE(localizer.register_override("es-PE", "florvane-btn-pause = B\nroto"));
    ASSERT_TRUE(localizer.register_override("de-DE", "kaputt {"));
    ASSERT_TRUE(localizer.set_locale("es-PE"));
    EXPECT_EQ(localizer.t("florvane-btn-pause"), "A");
    EXPECT_NE(log.text().find("override de 'es-PE' no parsea — se omite errs=[SyntaxError { line: 2"),
              std::string::npos)
        << log.text();
    // A locale of unparsable sources alone still exists, empty.
    ASSERT_TRUE(localizer.set_locale("de-DE"));
    EXPECT_EQ(localizer.t("florvane-btn-pause"), "florvane-btn-pause");
}

TEST(Overrides, LoadsFtlFilesOfADirectory) {
    TempDir dir;
    // Only files with the lowercase ".ftl" extension load, so "notes.txt" and "x.FTL" are ignored
    // and the count is 1.
    dir.write("fr-FR.ftl", "florvane-btn-pause = ‖  Pause");
    dir.write("notes.txt", "florvane-btn-pause = no");
    dir.write("x.FTL", "florvane-btn-pause = no");
    Localizer localizer;
    EXPECT_EQ(localizer.load_overrides_from_dir(dir.path()), 1u);
    EXPECT_EQ(localizer.available_locales(), (std::vector<std::string>{"es-PE", "qu-PE", "en-US", "fr-FR"}));
    ASSERT_TRUE(localizer.set_locale("fr-FR"));
    EXPECT_EQ(localizer.t("florvane-btn-pause"), "‖  Pause");
}

TEST(Overrides, BadFilesAreLoggedAndSkipped) {
    TempDir dir;
    dir.write("en-US.ftl", "florvane-btn-pause = Hold");
    // The failures logged, each with its path and reason, are content that is not valid UTF-8, a
    // directory and a named pipe, both ending in ".ftl", and a file stem that is not a valid tag.
    // Only en-US.ftl is loaded.
    dir.write("latin1.ftl", "a = \xE9t\xE9");
    dir.write("bad tag.ftl", "a = b");
    fs::create_directory(dir.path() / "folder.ftl");
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.ftl").c_str(), 0600), 0);
    LogCapture log{"tresk-localize"};
    Localizer localizer;
    EXPECT_EQ(localizer.load_overrides_from_dir(dir.path()), 1u);
    const std::string text = log.text();
    EXPECT_NE(text.find("no se pudo leer override '" + (dir.path() / "latin1.ftl").string() +
                        "' e=\"el contenido no es UTF-8 válido\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("no se pudo leer override '" + (dir.path() / "folder.ftl").string() +
                        "' e=\"es un directorio\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("no se pudo leer override '" + (dir.path() / "pipe.ftl").string() +
                        "' e=\"no es un archivo regular\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("override '" + (dir.path() / "bad tag.ftl").string() +
                        "' inválido e=\"identificador de locale inválido 'bad tag'"),
              std::string::npos)
        << text;
    ASSERT_TRUE(localizer.set_locale("en-US"));
    EXPECT_EQ(localizer.t("florvane-btn-pause"), "Hold");
}

TEST(Overrides, MissingDirectoryCountsNothingAndLogsNothing) {
    LogCapture log{"tresk-localize"};
    Localizer localizer;
    // A missing directory is not an error: it yields 0 and logs nothing.
    EXPECT_EQ(localizer.load_overrides_from_dir("/nonexistent/tresk-localize/locales"), 0u);
    EXPECT_EQ(log.text(), "");
}

TEST(StartLocale, ChoosesTheBestKnownTag) {
    const std::vector<std::string> known = {"es-PE", "qu-PE", "en-US", "fr-FR"};
    struct Case {
        std::string_view system;
        std::string_view chosen;
    };
    // A known tag is taken as is, otherwise one of the same language, otherwise es-PE. An
    // underscore separator still matches. Uppercase "EN" is not matched and falls back to es-PE,
    // as does the empty string.
    const Case cases[] = {
        {"qu-PE", "qu-PE"}, {"en-GB", "en-US"}, {"es-MX", "es-PE"}, {"de-DE", "es-PE"},
        {"fr-CA", "fr-FR"}, {"en_AU", "en-US"}, {"EN-US", "es-PE"}, {"", "es-PE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        EXPECT_EQ(choose_locale(c.system, known), c.chosen);
    }
}

TEST(StartLocale, ReadsPosixLocaleNames) {
    struct Case {
        std::string_view posix;
        std::optional<std::string> tag;
    };
    // The encoding and the "@" modifier are dropped and "_" becomes "-". The C and POSIX locales,
    // with or without an encoding, and the empty string give no tag.
    const Case cases[] = {
        {"en_US.UTF-8", "en-US"}, {"qu_PE", "qu-PE"},      {"sr_RS@latin", "sr-RS"},  {"de", "de"},
        {"C", std::nullopt},      {"POSIX", std::nullopt}, {"C.UTF-8", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posix);
        EXPECT_EQ(locale_tag_from_posix(c.posix), c.tag);
    }
}

TEST(StartLocale, InitLoadsOverridesThenChoosesTheLocale) {
    {
        Localizer localizer;
        // Overrides are loaded before the locale is chosen, so fr-FR exists when fr-CA is matched
        // in the second block. With no system tag the result is es-PE.
        localizer.init(std::nullopt, "qu-PE");
        EXPECT_EQ(localizer.current_locale(), "qu-PE");
    }
    {
        TempDir dir;
        dir.write("fr-FR.ftl", "florvane-btn-pause = ‖  Pause");
        Localizer localizer;
        localizer.init(dir.path(), "fr-CA");
        EXPECT_EQ(localizer.current_locale(), "fr-FR");
        EXPECT_EQ(localizer.t("florvane-btn-pause"), "‖  Pause");
    }
    {
        Localizer localizer;
        localizer.init(std::nullopt, std::nullopt);
        EXPECT_EQ(localizer.current_locale(), "es-PE");
    }
}

// Runs in a process of its own: it changes the environment and the
// process-wide state.
bool init_from(const TempDir& home) {
    // The override file is "en.ftl" under XDG_CONFIG_HOME/qelt/locales, and it is filed under
    // en-US. LC_ALL is empty, LC_MESSAGES names en_GB and LANG names qu_PE. The expected en-US
    // shows that the empty LC_ALL is passed over and LC_MESSAGES is taken ahead of LANG.
    fs::create_directories(home.path() / "qelt" / "locales");
    std::ofstream(home.path() / "qelt" / "locales" / "en.ftl") << "florvane-btn-pause = Hold";
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "en_GB.UTF-8", 1);
    setenv("LANG", "qu_PE.UTF-8", 1);
    // With no arguments init reads the overrides directory and the locale from the environment set
    // above.
    init();
    return user_locales_dir() == home.path() / "qelt" / "locales" && current_locale() == "en-US" &&
           t("florvane-btn-pause") == "Hold";
}

[[noreturn]] void init_from_environment() {
    bool ok = false;
    {
        TempDir home;
        ok = init_from(home);
    }
    std::exit(ok ? 0 : 1);
}

class ProcessInit : public ::testing::Test {
  protected:
    // As for ProcessLocalizer, the child is a re-executed binary, so the changed environment and
    // process-wide state stay in it.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ProcessInit, FollowsTheEnvironment) {
    EXPECT_EXIT(init_from_environment(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tresk
