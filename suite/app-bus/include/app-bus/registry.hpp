#pragma once
// The applications a user can start and which of them open a kind of file or
// link, gathered from three sources: the suite's description files in the
// per-user applications folder, a built-in table of the suite's applications,
// and the desktop environment's desktop entries.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <app-bus/app_entry.hpp>
#include <app-bus/app_file.hpp>
#include <app-bus/process.hpp>

namespace appbus {

// What `AppRegistry::open_with` used: the handler, and the process it started
// (none when the handler's launch is not `Exec`).
struct OpenedWith {
    const AppEntry* handler;
    std::optional<Process> process;
};

// A plain value built once by a constructor; its entries are sorted by label
// (byte order, no case folding; the order of equal labels is not fixed). Every
// constructor reads the folders and the environment afresh and never fails.
class AppRegistry {
  public:
    // The entries sorted by label.
    explicit AppRegistry(std::vector<AppEntry> entries);

    // The description files of `apps_dir` (not its subfolders; extension
    // exactly "toml"). An unreadable or invalid file is reported by one line on
    // standard error and left out.
    static AppRegistry discover();
    // The description files, then the desktop entries whose lower-cased label
    // is not yet taken (full Unicode lower-casing).
    static AppRegistry discover_merged();
    // The built-in entries with the description files merged over them by id
    // (launch and label replaced, icon and category replaced when the file has
    // them, new handles appended), then the desktop entries as in
    // `discover_merged`.
    static AppRegistry with_defaults();

    const std::vector<AppEntry>& entries() const { return entries_; }

    // The first entry whose id equals `id` byte for byte; null when none does.
    const AppEntry* get(std::string_view id) const;
    // The entries whose category equals `category` byte for byte.
    std::vector<const AppEntry*> in_category(std::string_view category) const;
    // The entries for which `handles_mime(mime)` holds.
    std::vector<const AppEntry*> handlers_for(std::string_view mime) const;

    // Opens `target` with the first handler of `mime` only (`AppEntry::open`);
    // later handlers are never tried. None when no entry handles the type; the
    // start error of the first handler is passed on unchanged.
    [[nodiscard]] std::expected<std::optional<OpenedWith>, IoError> open_with(std::string_view mime,
                                                                              std::string_view target) const;

  private:
    std::vector<AppEntry> entries_;
};

// The entry a description file declares: its launch is the first present of
// "exec" (with "args"), "action" and "wasm" (with "grant"). None when the text
// does not read as a description file or declares no launch.
std::optional<AppEntry> parse_entry(std::string_view text);

// The description file of an entry; only the keys of its launch kind are
// written.
[[nodiscard]] std::expected<std::string, AppFileError> entry_to_toml(const AppEntry& entry);

// The 34 built-in applications of the suite, in table order.
std::vector<AppEntry> default_entries();

// Writes a description file for each seeded built-in application into an
// applications folder that holds no description file yet, creating the folder.
// Gives the number of files written: 0 when there is no applications folder
// or it already holds a description file; the first creation or write error.
[[nodiscard]] std::expected<std::size_t, IoError> seed_default_apps();

// The per-user applications folder: "vandrimo/apps" in the per-user
// configuration folder ($XDG_CONFIG_HOME when absolute, else ~/.config). None
// when there is no home folder.
std::optional<std::filesystem::path> apps_dir();

}  // namespace appbus
