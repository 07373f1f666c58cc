/*
 * Builds the application registry from three sources: built-in default entries, .toml description
 * files in the applications folder, and desktop entries. discover reads the files alone.
 * with_defaults keys the defaults by id and lays each file over the entry with the same id. Both
 * merged constructors then add the desktop entries whose lower-cased label is new, and the
 * constructor sorts every registry by label. Lookups scan that sorted list linearly, and open_with
 * starts the first handler of a MIME type. parse_entry and entry_to_toml convert between AppEntry
 * and the file form.
 */
#include <app-bus/registry.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <unordered_set>

#include <app-bus/desktop_entries.hpp>
#include <suite-base/utf8.hpp>

#include "file_io.hpp"
#include "text.hpp"

namespace appbus {
namespace fs = std::filesystem;

namespace {

void sort_by_label(std::vector<AppEntry>& entries) {
    // std::sort is not stable, so entries with equal labels may end up in either order relative to
    // each other.
    std::sort(entries.begin(), entries.end(),
              [](const AppEntry& a, const AppEntry& b) { return a.label < b.label; });
}

// The description files of the applications folder, in listing order.
std::vector<AppEntry> read_description_files() {
    std::vector<AppEntry> entries;
    const auto dir = apps_dir();
    if (!dir) return entries;
    std::error_code ec;
    fs::directory_iterator it(*dir, ec);
    // increment(ec) is used instead of ++ so that a listing error ends the loop instead of
    // throwing; a folder that cannot be opened gives an empty list.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        if (path.extension() != ".toml") continue;
        const auto text = read_utf8_file(path, kMaxAppFileBytes);
        // A file that cannot be read or parsed is reported and skipped, so one broken description
        // does not keep the others out.
        if (!text) {
            report("app-bus: no se pudo leer " + text::quoted(path) + ": " + text.error().message);
            continue;
        }
        auto entry = parse_entry(*text);
        if (!entry) {
            report("app-bus: " + text::quoted(path) + " no declara una app válida");
            continue;
        }
        entries.push_back(std::move(*entry));
    }
    return entries;
}

// A description file laid over the built-in entry of the same id.
void merge_into(AppEntry& entry, AppEntry file) {
    // Launch and label always come from the file, while icon and category come from it only when
    // the file sets them. The handles become the union of both lists: the built-in ones first,
    // then new ones from the file, with duplicates skipped.
    entry.launch = std::move(file.launch);
    entry.label = std::move(file.label);
    if (file.icon) entry.icon = std::move(file.icon);
    if (file.category) entry.category = std::move(file.category);
    for (std::string& handle : file.handles)
        if (std::find(entry.handles.begin(), entry.handles.end(), handle) == entry.handles.end())
            entry.handles.push_back(std::move(handle));
}

// Appends the desktop entries whose lower-cased label no entry has yet, then
// sorts: the shared tail of the merged constructors.
AppRegistry with_desktop_entries(std::vector<AppEntry> entries) {
    std::unordered_set<std::string> labels;
    for (const AppEntry& entry : entries)
        labels.insert(text::lower_case(entry.label));
    // insert(...).second is false for a label already present, so a desktop entry whose label
    // matches an existing app ignoring case is dropped; for example, "Editor" is dropped when an
    // app labelled "editor" exists.
    for (AppEntry& desktop : discover_desktop_entries())
        if (labels.insert(text::lower_case(desktop.label)).second) entries.push_back(std::move(desktop));
    return AppRegistry(std::move(entries));
}

}  // namespace

AppRegistry::AppRegistry(std::vector<AppEntry> entries) : entries_(std::move(entries)) {
    sort_by_label(entries_);
}

AppRegistry AppRegistry::discover() {
    return AppRegistry(read_description_files());
}

AppRegistry AppRegistry::discover_merged() {
    return with_desktop_entries(discover().entries_);
}

AppRegistry AppRegistry::with_defaults() {
    std::map<std::string, AppEntry> by_id;
    // If the defaults repeat an id, try_emplace keeps the first entry with that id.
    for (AppEntry& entry : default_entries())
        by_id.try_emplace(entry.id, std::move(entry));
    // A file whose id has no default is added as it is. If two files share an id, the first one is
    // inserted and the later one is merged over it.
    for (AppEntry& file : AppRegistry::discover().entries_) {
        if (auto it = by_id.find(file.id); it != by_id.end())
            merge_into(it->second, std::move(file));
        else
            by_id.emplace(file.id, std::move(file));
    }
    // The map yields entries in id order; the final order comes from the label sort in the
    // AppRegistry constructor.
    std::vector<AppEntry> entries;
    entries.reserve(by_id.size());
    for (auto& [id, entry] : by_id)
        entries.push_back(std::move(entry));
    return with_desktop_entries(std::move(entries));
}

const AppEntry* AppRegistry::get(std::string_view id) const {
    for (const AppEntry& entry : entries_)
        if (entry.id == id) return &entry;
    return nullptr;
}

std::vector<const AppEntry*> AppRegistry::in_category(std::string_view category) const {
    std::vector<const AppEntry*> found;
    for (const AppEntry& entry : entries_)
        if (entry.category && *entry.category == category) found.push_back(&entry);
    return found;
}

std::vector<const AppEntry*> AppRegistry::handlers_for(std::string_view mime) const {
    std::vector<const AppEntry*> found;
    for (const AppEntry& entry : entries_)
        if (entry.handles_mime(mime)) found.push_back(&entry);
    return found;
}

std::expected<std::optional<OpenedWith>, IoError> AppRegistry::open_with(std::string_view mime,
                                                                         std::string_view target) const {
    const std::vector<const AppEntry*> handlers = handlers_for(mime);
    // Having no handler is not an error: the result is an empty optional inside a successful
    // expected.
    if (handlers.empty()) return std::optional<OpenedWith>();
    // The first handler in label order is the one that is started.
    const AppEntry* handler = handlers.front();
    auto process = handler->open(target);
    if (!process) return std::unexpected(std::move(process.error()));
    return std::optional<OpenedWith>(OpenedWith{handler, std::move(*process)});
}

std::optional<AppEntry> parse_entry(std::string_view text) {
    auto file = AppFile::from_toml(text);
    if (!file) return std::nullopt;
    LaunchFile& l = file->launch;
    Launch launch;
    // When a file sets more than one launch kind, exec wins over action, and action wins over
    // wasm; a file with none of them is rejected.
    if (l.exec)
        launch = Exec{std::move(*l.exec), std::move(l.args)};
    else if (l.action)
        launch = Action{std::move(*l.action)};
    else if (l.wasm)
        launch = Wasm{std::move(*l.wasm), std::move(l.grant)};
    else
        return std::nullopt;
    return AppEntry{.launch = std::move(launch),
                    .id = std::move(file->id),
                    .label = std::move(file->label),
                    .handles = std::move(file->handles),
                    .icon = std::move(file->icon),
                    .category = std::move(file->category)};
}

std::expected<std::string, AppFileError> entry_to_toml(const AppEntry& entry) {
    AppFile file{.id = entry.id,
                 .label = entry.label,
                 .icon = entry.icon,
                 .category = entry.category,
                 .handles = entry.handles,
                 .launch = {}};
    // Only the field of the alternative that the entry holds is filled in; the other launch fields
    // keep their default values.
    if (const auto* exec = std::get_if<Exec>(&entry.launch))
        file.launch = LaunchFile{.exec = exec->exec, .args = exec->args};
    else if (const auto* action = std::get_if<Action>(&entry.launch))
        file.launch = LaunchFile{.action = action->name};
    else if (const auto* wasm = std::get_if<Wasm>(&entry.launch))
        file.launch = LaunchFile{.wasm = wasm->wasm, .grant = wasm->grant};
    return file.to_toml();
}

}  // namespace appbus
