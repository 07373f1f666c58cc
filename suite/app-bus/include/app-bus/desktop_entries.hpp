#pragma once
// The applications that the desktop environment declares in freedesktop
// desktop entry files, read from the "applications" folders of the XDG data
// directories. Only the keys the registry needs are read: no localised keys,
// no escape sequences, no actions, no icon lookup.

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <app-bus/app_entry.hpp>

namespace appbus {

// Every accepted desktop file, in discovery order: the user's folder
// ($XDG_DATA_HOME/applications when that is absolute, else
// $HOME/.local/share/applications), then the absolute entries of
// XDG_DATA_DIRS (default "/usr/local/share:/usr/share") in order, each walked
// depth-first in listing order. The first file of a desktop-file id decides
// for that id, also when it is rejected (so a user file can hide a system
// one). Relative folders are ignored. Never fails; problems are silent.
std::vector<AppEntry> discover_desktop_entries();

// Appends the accepted entries of `folder` and its subfolders, walked as part
// of the discovery rooted at `root`; `seen_ids` holds the desktop-file ids
// already met. Symbolic links to folders are followed, but each folder is
// entered once (by device and inode) and the walk goes no deeper than 32
// folders below `folder`, so a link cycle ends.
void collect_desktop_dir(const std::filesystem::path& root, const std::filesystem::path& folder,
                         std::unordered_set<std::string>& seen_ids, std::vector<AppEntry>& out);

// The Spanish primary category of a Categories value ("Development;Utility;"
// gives "Desarrollo"): the first row of a fixed table, in table order, that one
// of the pieces names (ASCII case ignored); "Otros" when none does.
std::string categoria_primaria(std::string_view categories);

// Whether the entry opens https links, http links or HTML pages.
bool es_navegador(const AppEntry& entry);

// The discovered entries for which `es_navegador` holds, in discovery order.
std::vector<AppEntry> installed_browsers();

}  // namespace appbus
