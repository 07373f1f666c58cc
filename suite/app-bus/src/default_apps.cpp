/*
 * Provides the built-in application table in two forms: as `AppEntry` values from
 * `default_entries`, and as TOML description files that `seed_default_apps` writes into the folder
 * `apps_dir` names. Each table row becomes an entry through `entry_of`, and `seed_text` renders a
 * seeded entry as key lines plus a `[launch]` section. Seeding runs only when the folder has no
 * `.toml` file yet, so it happens at most once per folder; after that the user's files are left
 * alone. Seeding returns the number of files written, or the first creation or write error.
 */
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include <app-bus/registry.hpp>

#include "file_io.hpp"
#include "suite-base/user_dirs.hpp"
#include "text.hpp"

namespace appbus {
namespace fs = std::filesystem;

namespace {

// One built-in application. Every text here is written unescaped into seeded
// description files, so none may hold a double quote, a backslash or a line
// break.
struct BuiltinApp {
    // Also the seeded file's name stem, so "qelt" is written as "qelt.toml".
    std::string_view id;
    std::string_view label;
    std::string_view icon;  // one character
    // Becomes the `Exec` command with no arguments.
    std::string_view exec;
    std::string_view category;                // "sistema", "trabajo", "medios" or "zorel"
    // Exact MIME types or prefixes ending in "/"; `AppEntry::handles_mime` matches "image/"
    // against "image/png". Empty places may appear in any position and are skipped, not treated as
    // an end marker.
    std::array<std::string_view, 4> handles;  // unused places empty
};

// clang-format off
constexpr std::array<BuiltinApp, 34> kBuiltinApps = {{
    {"florvane", "Florvane",            "◈", "florvane", "zorel",   {}},
    {"qelt",     "Qelt Ajustes",        "⚙", "qelt",     "sistema", {}},
    {"tresk",    "Tresk Idiomas",       "文", "tresk",    "sistema", {"text/x-fluent"}},
    {"vandrimo", "Vandrimo",            "☰", "vandrimo", "sistema", {"application/toml"}},
    {"pemrith",  "Pemrith Sesión",      "⌂", "pemrith",  "sistema", {}},
    {"dovrint",  "Dovrint Marca",       "✦", "dovrint",  "medios",  {"image/svg+xml"}},
    {"lurmak",   "Lurmak Archivos",     "▤", "lurmak",   "trabajo", {"inode/directory"}},
    {"vintrel",  "Vintrel Editor",      "✎", "vintrel",  "trabajo",
     {"text/", "application/json", "application/toml", "application/x-shellscript"}},
    {"serenk",   "Serenk Terminal",     "▮", "serenk",   "sistema", {}},
    {"ondral",   "Ondral Navegador",    "◎", "ondral",   "zorel",
     {"text/html", "application/xhtml+xml", "x-scheme-handler/http", "x-scheme-handler/https"}},
    {"kestrum",  "Kestrum Correo",      "✉", "kestrum",  "trabajo", {"x-scheme-handler/mailto", "message/rfc822"}},
    {"pawlet",   "Pawlet Imágenes",     "▣", "pawlet",   "medios",  {"image/"}},
    {"musvar",   "Musvar Música",       "♪", "musvar",   "medios",  {"audio/", "application/ogg"}},
    {"telvid",   "Telvid Vídeo",        "▶", "telvid",   "medios",  {"video/"}},
    {"dorrak",   "Dorrak Documentos",   "▥", "dorrak",   "trabajo", {"application/pdf", "application/epub+zip"}},
    {"hestrel",  "Hestrel Hojas",       "▦", "hestrel",  "trabajo",
     {"text/csv", "application/vnd.oasis.opendocument.spreadsheet"}},
    {"bremik",   "Bremik Calendario",   "◷", "bremik",   "trabajo", {"text/calendar"}},
    {"quoril",   "Quoril Contactos",    "☺", "quoril",   "trabajo", {"text/vcard"}},
    {"zendra",   "Zendra Notas",        "✐", "zendra",   "trabajo", {"text/markdown", "text/plain"}},
    {"calvet",   "Calvet Calculadora",  "±", "calvet",   "zorel",   {}},
    {"rimvel",   "Rimvel Archivador",   "▧", "rimvel",   "sistema",
     {"application/zip", "application/x-tar", "application/gzip", "application/x-7z-compressed"}},
    {"nurath",   "Nurath Monitor",      "◔", "nurath",   "sistema", {}},
    {"teskol",   "Teskol Tienda",       "◇", "teskol",   "sistema", {"x-scheme-handler/teskol"}},
    {"ambrik",   "Ambrik Dibujo",       "✏", "ambrik",   "medios",  {"image/png", "image/jpeg", "image/svg+xml"}},
    {"fennor",   "Fennor Grabadora",    "●", "fennor",   "medios",  {"audio/x-wav"}},
    {"lisket",   "Lisket Lector",       "❧", "lisket",   "zorel",   {"application/rss+xml", "application/atom+xml"}},
    {"morvan",   "Morvan Mapas",        "⌖", "morvan",   "zorel",   {"x-scheme-handler/geo"}},
    {"sulvek",   "Sulvek Mensajes",     "✆", "sulvek",   "zorel",   {"x-scheme-handler/sulvek"}},
    {"pirrel",   "Pirrel Fuentes",      "ℱ", "pirrel",   "medios",  {"font/"}},
    {"gamrit",   "Gamrit Juegos",       "♞", "gamrit",   "zorel",   {}},
    {"oskel",    "Oskel Capturas",      "◫", "oskel",    "medios",  {}},
    {"tuvren",   "Tuvren Asistente",    "✧", "tuvren",   "zorel",   {"x-scheme-handler/tuvren"}},
    {"varnel",   "Varnel Descargas",    "⇩", "varnel",   "sistema",
     {"application/x-bittorrent", "x-scheme-handler/magnet"}},
    {"yorvik",   "Yorvik Escáner",      "⎙", "yorvik",   "trabajo", {"image/tiff"}},
}};
// clang-format on

// The built-in applications that get a description file in a fresh folder.
constexpr std::array<std::string_view, 11> kSeedIds = {
    "florvane", "qelt",   "vandrimo", "vintrel", "lurmak", "ondral",
    "kestrum",  "pawlet", "musvar",   "dorrak",  "serenk",
};

// Used by `seed_text` only when an entry has no icon or category; entries built by `entry_of`
// always carry both.
constexpr std::string_view kNoIcon = "○";
constexpr std::string_view kNoCategory = "zorel";

// Copies every view into owned strings so the entry outlives nothing it borrows; handles become a
// vector of only the non-empty places.
AppEntry entry_of(const BuiltinApp& row) {
    AppEntry entry{.launch = Exec{std::string(row.exec)},
                   .id = std::string(row.id),
                   .label = std::string(row.label),
                   .handles = {},
                   .icon = std::string(row.icon),
                   .category = std::string(row.category)};
    for (std::string_view handle : row.handles)
        if (!handle.empty()) entry.handles.emplace_back(handle);
    return entry;
}

// The seven-line description file of a seeded application; the values go in
// unescaped, which the table's values allow.
std::string seed_text(const AppEntry& entry, const Exec& exec) {
    // Each key becomes one line, so "qelt" gives `label = "Qelt Ajustes"` with nothing escaped.
    const auto line = [](std::string_view key, std::string_view value) {
        return std::string(key) + " = \"" + std::string(value) + "\"\n";
    };
    // Yields four key lines, a blank line, "[launch]" and the exec line: seven lines in all.
    return line("id", entry.id) + line("label", entry.label) +
           line("icon", entry.icon.value_or(std::string(kNoIcon))) +
           line("category", entry.category.value_or(std::string(kNoCategory))) + "\n[launch]\n" +
           line("exec", exec.exec);
}

// Reports whether any direct child has a `.toml` extension; a folder that does not exist or cannot
// be listed sets `ec` and counts as empty, so seeding still goes ahead.
bool holds_description_file(const fs::path& dir) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".toml") return true;
    return false;
}

}  // namespace

// Keeps table order, so callers see the rows in the order they are listed above.
std::vector<AppEntry> default_entries() {
    std::vector<AppEntry> entries;
    entries.reserve(kBuiltinApps.size());
    for (const BuiltinApp& row : kBuiltinApps)
        entries.push_back(entry_of(row));
    return entries;
}

std::expected<std::size_t, IoError> seed_default_apps() {
    const auto dir = apps_dir();
    // Both "no config home" and "already populated" return 0 files written rather than an error. A
    // single `.toml` of any name is enough to skip seeding entirely.
    if (!dir || holds_description_file(*dir)) return 0;
    std::error_code ec;
    // Needed because the folder may not exist yet; `create_directories` succeeds without error
    // when it already exists.
    fs::create_directories(*dir, ec);
    if (ec) return std::unexpected(io_error_from_errno(ec.value(), "no se pudo crear " + text::quoted(*dir)));

    const std::vector<AppEntry> builtins = default_entries();
    std::size_t written = 0;
    // Only the ids in `kSeedIds` are written, not the whole table: 11 files on a successful run.
    for (std::string_view id : kSeedIds) {
        const auto row =
            std::find_if(builtins.begin(), builtins.end(), [&](const AppEntry& e) { return e.id == id; });
        // An id with no table row is skipped silently, not treated as an error.
        if (row == builtins.end()) continue;
        const auto* exec = std::get_if<Exec>(&row->launch);
        // Only an `Exec` launch has a command line to put under `[launch]`; other launch kinds are
        // skipped.
        if (exec == nullptr) continue;
        const fs::path file = *dir / (std::string(id) + ".toml");
        // A failure stops the loop and drops the count. Files written before it stay on disk, so a
        // later call finds them and seeds nothing more.
        if (auto ok = write_file(file, seed_text(*row, *exec)); !ok)
            return std::unexpected(std::move(ok.error()));
        ++written;
    }
    return written;
}

// Config home plus "vandrimo/apps"; for example, $C gives $C/vandrimo/apps. Returns none when
// `suite::config_home` yields none, which makes seeding a no-op.
std::optional<fs::path> apps_dir() {
    const std::optional<fs::path> config = suite::config_home();
    if (!config) return std::nullopt;
    return *config / "vandrimo" / "apps";
}

}  // namespace appbus
