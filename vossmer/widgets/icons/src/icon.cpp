/*
 * Maps each Icon value to its name and to a function that draws it, through one table indexed by
 * the enumeration's number. name() and path() both go through record(), which casts the icon to an
 * index and checks it is below icon_count before indexing. path() calls the stored function on
 * each request, so every caller gets a freshly built BezPath. Entries whose drawing needs a fixed
 * argument, such as an angle, a direction or an axis, wrap the shared painter in a captureless
 * lambda. The table's order therefore has to match the enumeration's numbering entry for entry.
 */
#include "vossmer-icons/icon.hpp"

#include <array>

#include <suite-base/check.hpp>

#include "drawings.hpp"

namespace vossmer::icons {

namespace {

// What the library knows of one icon: its name and the painter of its drawing.
struct IconRecord {
    // Returned as is by name(); the tests require every name to be distinct, non-empty and made
    // only of lowercase letters and underscores.
    std::string_view name;
    // A plain function pointer, so the table can be constexpr; a captureless lambda converts to it
    // implicitly, which is how the entries with fixed arguments fit in.
    raster::BezPath (*draw)();
};

// Position in this array is the icon's number: entry 8 is "check", and the tests fix Icon::check
// at 8. The chevrons are one painter turned by degrees: up is 0, right 90, down 180 and left 270.
constexpr std::array<IconRecord, icon_count> records{{
    {"file", path_file},
    {"folder", path_folder},
    {"folder_open", path_folder_open},
    {"save", path_save},
    {"open", path_open},
    {"plus", path_plus},
    {"minus", path_minus},
    {"x", path_x},
    {"check", path_check},
    {"edit", path_edit},
    {"trash", path_trash},
    {"chevron_up", [] { return path_chevron(0); }},
    {"chevron_down", [] { return path_chevron(180); }},
    {"chevron_left", [] { return path_chevron(270); }},
    {"chevron_right", [] { return path_chevron(90); }},
    {"home", path_home},
    {"search", path_search},
    {"info", path_info},
    {"warning", path_warning},
    {"error", path_error},
    {"bell", path_bell},
    {"settings", path_settings},
    {"more", path_more},
    {"play", path_play},
    {"pause", path_pause},
    {"stop", path_stop},
    {"skip_back", [] { return path_skip(Direction::back); }},
    {"skip_forward", [] { return path_skip(Direction::forward); }},
    {"rewind", [] { return path_seek(Direction::back); }},
    {"fast_forward", [] { return path_seek(Direction::forward); }},
    {"volume", [] { return path_volume(Sound::waves); }},
    {"volume_mute", [] { return path_volume(Sound::muted); }},
    {"repeat", path_repeat},
    {"shuffle", path_shuffle},
    {"record", [] { return path_circle(12, 12, 5, 20); }},
    {"equalizer", path_equalizer},
    {"camera", path_camera},
    {"gauge", path_gauge},
    {"image", path_image},
    {"music", path_music},
    {"film", path_film},
    {"archive", path_archive},
    {"code", path_code},
    {"file_text", path_file_text},
    {"link", path_link},
    {"font", path_font},
    {"grid", path_grid},
    {"rows", path_rows},
    {"table", path_table},
    {"columns", path_columns},
    {"globe", path_globe},
    {"mountain", path_mountain},
    {"leaf", path_leaf},
    {"user", path_user},
    {"droplet", path_droplet},
    {"clock", path_clock},
    {"power", path_power},
    {"mail", path_mail},
    {"keyboard", path_keyboard},
    {"palette", path_palette},
    {"lock", path_lock},
    {"key", path_key},
    {"monitor", path_monitor},
    {"sparkle", path_sparkle},
    {"mic", path_mic},
    {"mouse", path_mouse},
    {"cloud", path_cloud},
    {"moon", path_moon},
    {"refresh", path_refresh},
    {"puzzle", path_puzzle},
    {"copy", path_copy},
    {"move", path_move},
    {"eyedropper", path_eyedropper},
    {"marquee", path_marquee},
    {"bucket", path_bucket},
    {"brush", path_brush},
    {"eraser", path_eraser},
    {"gradient", path_gradient},
    {"wand", path_wand},
    {"lasso", path_lasso},
    {"polygon", path_polygon},
    {"type", path_type},
    {"stamp", path_stamp},
    {"bandage", path_bandage},
    {"pen", path_pen},
    {"layers", path_layers},
    {"select_all", path_select_all},
    {"expand", path_expand},
    {"contract", path_contract},
    {"scissors", path_scissors},
    {"paste", path_paste},
    {"duplicate", path_duplicate},
    {"crop", path_crop},
    {"trim", path_trim},
    {"mask", path_mask},
    {"invert", path_invert},
    {"mirror", [] { return path_mirror(Axis::vertical); }},
    {"mirror_v", [] { return path_mirror(Axis::horizontal); }},
    {"square", path_square},
    {"circle", path_circulo},
    {"rounded_square", path_rounded_square},
    {"star", path_star},
    {"hexagon", path_hexagon},
    {"line", path_line},
    {"flatten", path_flatten},
    {"rotate_cw", [] { return path_rotate(Turn::clockwise); }},
    {"rotate_ccw", [] { return path_rotate(Turn::anticlockwise); }},
    {"shadow", path_shadow},
    {"brightness", path_brightness},
    {"contrast", path_contrast},
    {"color_wheel", path_color_wheel},
    {"blur", path_blur},
    {"levels", path_levels},
    {"curve", path_curve},
    {"segment", path_segment},
    {"heart", path_heart},
    {"upscale", path_upscale},
}};

const IconRecord& record(Icon icon) {
    // An Icon made by casting an arbitrary integer can hold a number past the last entry, which is
    // why the next line checks it.
    const auto index = static_cast<std::size_t>(icon);
    // Guards the indexing below, so an out-of-range icon goes to suite::check rather than reading
    // past the end of records.
    suite::check(index < icon_count, "vossmer-icons: icon number out of range");
    return records[index];
}

}  // namespace

std::string_view name(Icon icon) {
    // The view refers to a string literal in the static table, so it stays valid for the life of
    // the program.
    return record(icon).name;
}

raster::BezPath path(Icon icon) {
    // The drawing is rebuilt on every call and returned by value, so each caller owns its own path
    // and can change it freely.
    return record(icon).draw();
}

}  // namespace vossmer::icons
