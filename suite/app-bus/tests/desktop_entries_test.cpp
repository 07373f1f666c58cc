/*
 * Tests discover_desktop_entries, categoria_primaria, es_navegador and installed_browsers. Each
 * test sets up temporary user and system data folders with the TempDir and ScopedEnv helpers,
 * points XDG_DATA_HOME, XDG_DATA_DIRS or HOME at them, writes .desktop files under applications,
 * and compares the AppEntry values found. Cases cover key parsing, field codes in Exec, the hiding
 * rules, which file decides for one id, folder order, relative paths, link cycles and the depth
 * limit of the folder walk.
 */
#include <app-bus/desktop_entries.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <suite-testing/temp_env.hpp>

namespace {

namespace fs = std::filesystem;
using appbus::AppEntry;
using appbus::Exec;
using suite::testing::ScopedEnv;
using suite::testing::TempDir;
using Lines = std::vector<std::string>;

// A user data folder and two system data folders, and nothing else.
struct DataFolders {
    TempDir user{"XDG_DATA_HOME"};
    TempDir first;
    TempDir second;
    // first comes before second in the list, which the tests use to check precedence between
    // system folders.
    ScopedEnv dirs{"XDG_DATA_DIRS", first.path().native() + ":" + second.path().native()};
};

// Writes the group header, Type=Application, Name and Exec, the three keys the cases show are
// required. extra is appended as given and must end with its own newline.
std::string desktop_file(std::string_view name, std::string_view exec, std::string_view extra = "") {
    return "[Desktop Entry]\nType=Application\nName=" + std::string(name) + "\nExec=" + std::string(exec) +
           "\n" + std::string(extra);
}

// Labels keep discovery order, so tests that compare them unsorted also check order.
Lines labels(const std::vector<AppEntry>& entries) {
    Lines out;
    for (const AppEntry& e : entries)
        out.push_back(e.label);
    return out;
}

Lines sorted(Lines lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(DesktopEntries, ReadsOneFile) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<AppEntry> expected;  // none: the file is rejected
    };
    // Every case writes app.desktop, so the id is fixed. The category defaults to "Otros", the
    // result when no Categories entry maps to one.
    const auto app = [](Exec launch, std::string label, std::optional<std::string> icon = {},
                        std::string category = "Otros", Lines handles = {}) {
        return AppEntry{.launch = std::move(launch),
                        .id = "app.desktop",
                        .label = std::move(label),
                        .handles = std::move(handles),
                        .icon = std::move(icon),
                        .category = std::move(category)};
    };
    // The cases expect the following. CRLF endings, comments, spaces around "=" and around values
    // are tolerated, and Name[es] and X-Other are ignored. %U is dropped. Utility;Development maps
    // to Desarrollo. Empty MimeType pieces are skipped. The first Name wins even when empty, which
    // rejects the file, while other keys take their last value, so "Icon=" gives a present empty
    // icon. Only lowercase "true" hides. In Exec, %f is removed even inside "--file=%f", %%
    // becomes %, and quotes group "a b". An Exec left empty rejects the file. Unicode spaces are
    // trimmed and split like ASCII ones.
    const Case cases[] = {
        {"all keys read",
         "# comment\r\n[Desktop Entry]\r\n  Name = Visor  \r\nName[es]=Otro\r\nExec=visor --x "
         "%U\r\nType=Application\r\n"
         "Icon=visor\r\nCategories=Utility;Development;\r\nMimeType=image/png;;image/\r\nX-Other=1\r\n",
         app({"visor", {"--x"}}, "Visor", "visor", "Desarrollo", {"image/png", "image/"})},
        {"first Name wins, other keys the last",
         "[Desktop Entry]\nName=Uno\nName=Dos\nExec=a\nExec=b\nType=Link\nType=Application\nIcon=i\nIcon=\n",
         app({"b"}, "Uno", "")},
        {"empty first Name rejects", "[Desktop Entry]\nName=\nName=Dos\nExec=a\nType=Application\n",
         std::nullopt},
        {"keys in another group ignored",
         "[Desktop Entry]\nName=Uno\nExec=a\nType=Application\n[Desktop Action nueva]\nName=Otra\nExec=b\n"
         "Type=Link\nHidden=true\n",
         app({"a"}, "Uno")},
        {"keys before any group ignored", "Name=Uno\nExec=a\nType=Application\n[Desktop Entry]\nName=Dos\n",
         std::nullopt},
        {"True in capitals does not hide", "[Desktop Entry]\nName=U\nExec=a\nType=Application\nHidden=True\n",
         app({"a"}, "U")},
        {"Hidden=true hides", "[Desktop Entry]\nName=U\nExec=a\nType=Application\nHidden=true\n",
         std::nullopt},
        {"NoDisplay=true hides", "[Desktop Entry]\nName=U\nExec=a\nType=Application\nNoDisplay=true\n",
         std::nullopt},
        {"not an application", "[Desktop Entry]\nName=U\nExec=a\nType=Link\n", std::nullopt},
        {"no type", "[Desktop Entry]\nName=U\nExec=a\n", std::nullopt},
        {"no exec", "[Desktop Entry]\nName=U\nType=Application\n", std::nullopt},
        {"field codes",
         "[Desktop Entry]\nName=U\nType=Application\nExec=prog %f --file=%f %% 100%% %U \"a b\"\n",
         app({"prog", {"--file=", "%", "100%", "a b"}}, "U")},
        {"only field codes", "[Desktop Entry]\nName=U\nType=Application\nExec=%u %F\n", std::nullopt},
        {"white space of any kind",
         "[Desktop Entry]\nName=\u00a0U\u3000\nType=Application\u2003\nExec=\u3000prog\u00a0-x\u2003\n",
         app({"prog", {"-x"}}, "U")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh DataFolders for each case keeps that case's file alone, so a rejected file must
        // leave discovery empty.
        DataFolders data;
        data.user.write("applications/app.desktop", c.text);
        const std::vector<AppEntry> found = appbus::discover_desktop_entries();
        if (!c.expected) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], *c.expected);
    }
}

TEST(DesktopEntries, TheFirstFileOfAnIdDecides) {
    DataFolders data;
    // A user file hides a valid system file of the same id.
    data.user.write("applications/hidden.desktop", desktop_file("Oculta", "a", "Hidden=true\n"));
    data.first.write("applications/hidden.desktop", desktop_file("Sistema oculta", "a"));
    // Between system folders, the one listed first decides.
    data.first.write("applications/both.desktop", desktop_file("Primera", "a"));
    data.second.write("applications/both.desktop", desktop_file("Segunda", "a"));
    // A file in a subfolder takes the subfolder's name into its id.
    data.user.write("applications/kde/visor.desktop", desktop_file("Visor usuario", "a"));
    data.second.write("applications/kde-visor.desktop", desktop_file("Visor sistema", "a"));
    // Only the extension "desktop", in lower case, is read.
    data.user.write("applications/upper.DESKTOP", desktop_file("Mayúsculas", "a"));
    data.user.write("applications/notes.txt", desktop_file("Texto", "a"));
    // A file that is not UTF-8 is skipped.
    data.user.write("applications/latin1.desktop", desktop_file("Caf\xe9", "a"));

    const std::vector<AppEntry> found = appbus::discover_desktop_entries();
    // Of the nine files written, only two survive. The hidden user file suppresses its system
    // twin. both.desktop takes the first system folder's copy. kde/visor.desktop gets the id
    // kde-visor.desktop and beats the system file of that id. The .DESKTOP, .txt and non-UTF-8
    // files are skipped.
    EXPECT_EQ(sorted(labels(found)), (Lines{"Primera", "Visor usuario"}));
    for (const AppEntry& e : found) {
        if (e.label == "Visor usuario") {
            EXPECT_EQ(e.id, "kde-visor.desktop");
        }
    }
}

TEST(DesktopEntries, UserFolderComesFirstAndRelativeFoldersAreIgnored) {
    TempDir home;
    TempDir system;
    TempDir relative_target;
    home.write(".local/share/applications/h.desktop", desktop_file("Home", "a"));
    system.write("applications/s.desktop", desktop_file("Sistema", "a"));
    relative_target.write("applications/r.desktop", desktop_file("Relativa", "a"));
    // A path relative to the current directory; the checks below make sure it really does not
    // start with "/".
    const std::string relative = fs::relative(relative_target.path()).native();
    ASSERT_FALSE(relative.empty());
    ASSERT_NE(relative[0], '/');

    struct Case {
        const char* name;
        std::optional<std::string> data_home;
        std::optional<std::string> home;
        std::string data_dirs;
        Lines expected;
    };
    // A relative XDG_DATA_HOME is ignored in favour of HOME/.local/share, and an absolute one
    // replaces HOME entirely. With neither variable set there is no user folder. Relative and
    // empty pieces of XDG_DATA_DIRS are skipped. Labels are compared unsorted, so user entries
    // must come first.
    const Case cases[] = {
        {"relative XDG_DATA_HOME: HOME is used",
         relative,
         home.path().native(),
         system.path().native(),
         {"Home", "Sistema"}},
        {"absolute XDG_DATA_HOME replaces HOME",
         relative_target.path().native(),
         home.path().native(),
         system.path().native(),
         {"Relativa", "Sistema"}},
        {"neither: no user folder", std::nullopt, std::nullopt, system.path().native(), {"Sistema"}},
        {"relative system entries and empty pieces skipped",
         std::nullopt,
         std::nullopt,
         "::" + relative + "::" + system.path().native() + ":",
         {"Sistema"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv data_home("XDG_DATA_HOME", c.data_home);
        ScopedEnv home_env("HOME", c.home);
        ScopedEnv dirs("XDG_DATA_DIRS", c.data_dirs);
        EXPECT_EQ(labels(appbus::discover_desktop_entries()), c.expected);
    }
}

TEST(DesktopEntries, LinkCyclesAndDeepFoldersEnd) {
    DataFolders data;
    data.user.write("applications/top.desktop", desktop_file("Arriba", "a"));
    data.user.write("applications/sub/inner.desktop", desktop_file("Dentro", "a"));
    // up points to the applications folder and root to that folder itself, so both form loops. The
    // walk must still end, and must count Arriba and Dentro only once.
    fs::create_directory_symlink("..", data.user.file("applications/sub/up"));
    fs::create_directory_symlink(data.user.file("applications"), data.user.file("applications/sub/root"));

    // 32 folders below the root are walked, the 33rd is not.
    std::string deep = "applications";
    // at<depth>.desktop sits depth folders below applications in the first system folder, so
    // levels 1 to 32 are expected.
    for (int depth = 1; depth <= 33; ++depth) {
        deep += "/d";
        data.first.write(deep + "/at" + std::to_string(depth) + ".desktop",
                         desktop_file("Nivel " + std::to_string(depth), "a"));
    }

    const Lines found = labels(appbus::discover_desktop_entries());
    EXPECT_EQ(std::count(found.begin(), found.end(), "Arriba"), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), "Dentro"), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), "Nivel 32"), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), "Nivel 33"), 0);
    // 2 user entries plus 32 levels, which also shows the links added no duplicates.
    EXPECT_EQ(found.size(), 2u + 32u);
}

TEST(CategoriaPrimaria, TableOrderDecides) {
    struct Case {
        const char* categories;
        const char* expected;
    };
    // Categories are split on ";", empty pieces are skipped and matching ignores case ("game",
    // "EDUCATION"), but pieces are not trimmed, so " Game" gives Otros. When several match, the
    // table's order decides, not the string's: Utility;Development gives Desarrollo, and
    // Office;Network gives Internet.
    const Case cases[] = {
        {"", "Otros"},
        {"X-Custom;", "Otros"},
        {"game", "Juegos"},
        {"Utility;Development;", "Desarrollo"},
        {"Video;AudioVideo", "Multimedia"},
        {"Audio", "Multimedia"},
        {";;EDUCATION;;", "Educación"},
        {"Graphics;Office", "Gráficos"},
        {"Office;Network", "Internet"},
        {"Science;Settings", "Ciencia"},
        {"System;Settings", "Configuración"},
        {"Utility;System", "Sistema"},
        {"Utility", "Accesorios"},
        {" Game", "Otros"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.categories);
        EXPECT_EQ(appbus::categoria_primaria(c.categories), c.expected);
    }
}

TEST(Browsers, ThoseThatOpenWebLinksOrPages) {
    struct Case {
        Lines handles;
        bool browser;
    };
    // The https or http scheme handlers, or the prefixes "text/" and "x-scheme-handler/", make an
    // entry a browser. text/plain with ftp, or no handles at all, do not.
    const Case cases[] = {
        {{"x-scheme-handler/https"}, true},
        {{"x-scheme-handler/http"}, true},
        {{"text/"}, true},
        {{"x-scheme-handler/"}, true},
        {{"text/plain", "x-scheme-handler/ftp"}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.handles));
        EXPECT_EQ(appbus::es_navegador(
                      AppEntry{.launch = Exec{"a"}, .id = "a", .label = "A", .handles = c.handles}),
                  c.browser);
    }

    DataFolders data;
    // installed_browsers keeps discovered entries that qualify: text/html does, text/plain does
    // not.
    data.user.write("applications/web.desktop", desktop_file("Web", "web", "MimeType=text/html;\n"));
    data.user.write("applications/txt.desktop", desktop_file("Texto", "txt", "MimeType=text/plain;\n"));
    EXPECT_EQ(labels(appbus::installed_browsers()), Lines{"Web"});
}

}  // namespace
