#include <app-bus/desktop_entries.hpp>

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <set>
#include <utility>

#include <suite-base/utf8.hpp>

#include "desktop_file.hpp"
#include "file_io.hpp"
#include "text.hpp"

namespace appbus {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDefaultDataDirs = "/usr/local/share:/usr/share";
constexpr int kMaxDepth = 32;

struct CategoryRow {
    std::string_view key;
    std::string_view value;
};

// The primary category table: the first row, in this order, that a piece of
// the Categories value names decides.
constexpr std::array<CategoryRow, 13> kPrimaryCategories = {{
    {"AudioVideo", "Multimedia"},
    {"Audio", "Multimedia"},
    {"Video", "Multimedia"},
    {"Development", "Desarrollo"},
    {"Education", "Educación"},
    {"Game", "Juegos"},
    {"Graphics", "Gráficos"},
    {"Network", "Internet"},
    {"Office", "Oficina"},
    {"Science", "Ciencia"},
    {"Settings", "Configuración"},
    {"System", "Sistema"},
    {"Utility", "Accesorios"},
}};

constexpr std::string_view kFallbackCategory = "Otros";

// What one desktop file says, before it is accepted or rejected.
struct DesktopFields {
    std::optional<std::string> name;
    std::optional<std::string> exec;
    std::optional<std::string> type;
    std::optional<std::string> icon;
    std::string categories;
    std::vector<std::string> mime_types;
    bool hidden = false;
    bool no_display = false;
};

DesktopFields read_fields(std::string_view text) {
    DesktopFields f;
    bool in_main_group = false;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = text::trim(line);
        if (line.empty()) continue;
        if (line.starts_with('[')) {
            in_main_group = line == "[Desktop Entry]";
            continue;
        }
        if (!in_main_group || line.starts_with('#')) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = text::trim(line.substr(0, eq));
        const std::string value(text::trim(line.substr(eq + 1)));
        if (key == "Name") {
            if (!f.name) f.name = value;
        } else if (key == "Exec") {
            f.exec = value;
        } else if (key == "Type") {
            f.type = value;
        } else if (key == "Icon") {
            f.icon = value;
        } else if (key == "Categories") {
            f.categories = value;
        } else if (key == "MimeType") {
            f.mime_types.clear();
            for (std::string_view piece : text::split_non_empty(value, ';'))
                f.mime_types.emplace_back(piece);
        } else if (key == "Hidden") {
            f.hidden = value == "true";
        } else if (key == "NoDisplay") {
            f.no_display = value == "true";
        }
    }
    return f;
}

// The Exec value as words by the desktop entry rules: words are separated by
// white space outside double quotes; inside them a backslash escapes '"', '`',
// '$' and itself. "%%" is a literal "%"; every other field code ("%f", "%U",
// "%i"...) is dropped wherever it stands, and a word made only of field codes
// goes with them (the target is appended when the entry is opened). None when
// a quote is left open.
std::optional<std::vector<std::string>> exec_words(std::string_view exec) {
    static constexpr std::string_view kEscapable = "\"`$\\";
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    bool dropped = false;
    bool quoted = false;
    const auto end_word = [&] {
        if (in_word && !(word.empty() && dropped)) words.push_back(std::move(word));
        word.clear();
        in_word = dropped = false;
    };
    for (std::size_t i = 0; i < exec.size();) {
        const char c = exec[i];
        const char next = i + 1 < exec.size() ? exec[i + 1] : '\0';
        if (!quoted) {
            const suite::Utf8Step step = suite::decode_utf8_at(exec, i);
            if (suite::is_white_space(step.cp)) {
                end_word();
                i += step.length;
                continue;
            }
        }
        in_word = true;
        if (c == '"') {
            quoted = !quoted;
            ++i;
        } else if (quoted && c == '\\' && i + 1 < exec.size() &&
                   kEscapable.find(next) != std::string_view::npos) {
            word += next;
            i += 2;
        } else if (c == '%' && i + 1 < exec.size()) {
            if (next == '%')
                word += '%';
            else
                dropped = true;
            i += 2;
        } else {
            word += c;
            ++i;
        }
    }
    if (quoted) return std::nullopt;
    end_word();
    return words;
}

// A literal argument in the form `expand_target` reads: "%" written "%%"
// where it would otherwise start a code, so that it is decoded exactly once.
std::string as_argument(std::string_view literal) {
    std::string out;
    out.reserve(literal.size());
    for (std::size_t i = 0; i < literal.size(); ++i) {
        out += literal[i];
        const char next = i + 1 < literal.size() ? literal[i + 1] : '\0';
        if (literal[i] == '%' && (next == '%' || next == 'f' || next == 'u')) out += '%';
    }
    return out;
}

std::optional<AppEntry> entry_of(std::string id, DesktopFields f) {
    if (f.no_display || f.hidden) return std::nullopt;
    if (f.type != "Application" || !f.name || !f.exec) return std::nullopt;
    const std::optional<std::vector<std::string>> words = exec_words(*f.exec);
    if (!words || words->empty() || f.name->empty()) return std::nullopt;
    Exec launch{words->front()};
    for (std::size_t i = 1; i < words->size(); ++i)
        launch.args.push_back(as_argument((*words)[i]));
    return AppEntry{.launch = std::move(launch),
                    .id = std::move(id),
                    .label = std::move(*f.name),
                    .handles = std::move(f.mime_types),
                    .icon = std::move(f.icon),
                    .category = categoria_primaria(f.categories)};
}

}  // namespace

std::optional<AppEntry> detail::desktop_entry_from_text(std::string id, std::string_view text) {
    return entry_of(std::move(id), read_fields(text));
}

namespace {

// The file's path relative to the walk's root (the whole path when it lies
// elsewhere), "/" written as "-".
std::string desktop_file_id(const fs::path& root, const fs::path& file) {
    fs::path relative = file.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") relative = file;
    std::string id = text::lossy_utf8(relative.native());
    for (char& c : id)
        if (c == '/') c = '-';
    return id;
}

// One walk from a root: the ids and folders met so far and the entries found.
struct Walk {
    const fs::path& root;
    std::unordered_set<std::string>& seen_ids;
    std::vector<AppEntry>& out;
    std::set<std::pair<dev_t, ino_t>> entered = {};

    void folder(const fs::path& dir, int depth) {
        if (depth > kMaxDepth) return;
        struct stat st {};
        if (::stat(dir.c_str(), &st) != 0) return;
        if (!entered.emplace(st.st_dev, st.st_ino).second) return;

        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const fs::path& path = it->path();
            std::error_code kind_error;
            if (fs::is_directory(path, kind_error)) {
                folder(path, depth + 1);
                continue;
            }
            if (path.extension() == ".desktop") file(path);
        }
    }

    void file(const fs::path& path) {
        std::string id = desktop_file_id(root, path);
        if (!seen_ids.insert(id).second) return;
        const auto text = read_utf8_file(path, kMaxAppFileBytes);
        if (!text) {
            // Other failures stay silent; a file this large is a mistake worth naming.
            if (text.error().kind == IoErrorKind::too_large)
                report("app-bus: no se pudo leer " + text::quoted(path) + ": " + text.error().message);
            return;
        }
        if (auto entry = detail::desktop_entry_from_text(std::move(id), *text))
            out.push_back(std::move(*entry));
    }
};

// The user's folder and then the system folders, in discovery order.
std::vector<fs::path> desktop_folders() {
    std::vector<fs::path> folders;
    const char* data_home = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (data_home != nullptr && fs::path(data_home).is_absolute())
        folders.push_back(fs::path(data_home) / "applications");
    else if (home != nullptr && fs::path(home).is_absolute())
        folders.push_back(fs::path(home) / ".local/share" / "applications");

    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view system = kDefaultDataDirs;
    if (dirs != nullptr && *dirs != '\0' && suite::is_valid_utf8(dirs)) system = dirs;
    for (std::string_view piece : text::split_non_empty(system, ':')) {
        const fs::path dir(piece);
        // A relative entry would read commands from whatever folder we were
        // started in.
        if (dir.is_absolute()) folders.push_back(dir / "applications");
    }
    return folders;
}

}  // namespace

void collect_desktop_dir(const fs::path& root, const fs::path& folder,
                         std::unordered_set<std::string>& seen_ids, std::vector<AppEntry>& out) {
    Walk walk{root, seen_ids, out};
    walk.folder(folder, 0);
}

std::vector<AppEntry> discover_desktop_entries() {
    std::unordered_set<std::string> seen_ids;
    std::vector<AppEntry> out;
    for (const fs::path& folder : desktop_folders())
        collect_desktop_dir(folder, folder, seen_ids, out);
    return out;
}

std::string categoria_primaria(std::string_view categories) {
    const std::vector<std::string_view> pieces = text::split_non_empty(categories, ';');
    for (const CategoryRow& row : kPrimaryCategories)
        for (std::string_view piece : pieces)
            if (text::ascii_iequal(piece, row.key)) return std::string(row.value);
    return std::string(kFallbackCategory);
}

bool es_navegador(const AppEntry& entry) {
    return entry.handles_mime("x-scheme-handler/https") || entry.handles_mime("x-scheme-handler/http") ||
           entry.handles_mime("text/html");
}

std::vector<AppEntry> installed_browsers() {
    std::vector<AppEntry> browsers;
    for (AppEntry& entry : discover_desktop_entries())
        if (es_navegador(entry)) browsers.push_back(std::move(entry));
    return browsers;
}

}  // namespace appbus
