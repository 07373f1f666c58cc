#pragma once
// The painters of the drawings, one per icon, named path_ and the icon's name,
// except where icons share one: the chevrons (an angle), skip and seek (a
// direction), volume (waves or a cross), mirror (an axis) and rotate (a turn).
// "record" is path_circle (12, 12, 5, 20) and "circle" is path_circulo. Each
// returns a new path in grid units holding exactly the drawing's elements.

#include <vossmer-raster/geometry.hpp>

namespace vossmer::icons {

enum class Direction : bool { forward, back };
enum class Sound : bool { waves, muted };
enum class Axis : bool { vertical, horizontal };
enum class Turn : bool { anticlockwise, clockwise };

// Files, editing marks, chevrons and notices.
raster::BezPath path_file();
raster::BezPath path_folder();
raster::BezPath path_folder_open();
raster::BezPath path_save();
raster::BezPath path_open();
raster::BezPath path_plus();
raster::BezPath path_minus();
raster::BezPath path_x();
raster::BezPath path_check();
raster::BezPath path_edit();
raster::BezPath path_trash();
// The up chevron turned clockwise on the screen by `degrees` about (12, 12).
raster::BezPath path_chevron(double degrees);
raster::BezPath path_home();
raster::BezPath path_search();
raster::BezPath path_info();
raster::BezPath path_warning();
raster::BezPath path_error();
raster::BezPath path_bell();
raster::BezPath path_settings();
raster::BezPath path_more();

// Media controls.
raster::BezPath path_play();
raster::BezPath path_pause();
raster::BezPath path_stop();
raster::BezPath path_skip(Direction direction);
raster::BezPath path_seek(Direction direction);
raster::BezPath path_volume(Sound sound);
raster::BezPath path_repeat();
raster::BezPath path_shuffle();
raster::BezPath path_equalizer();

// Content and everyday objects.
raster::BezPath path_camera();
raster::BezPath path_gauge();
raster::BezPath path_image();
raster::BezPath path_music();
raster::BezPath path_film();
raster::BezPath path_archive();
raster::BezPath path_code();
// The drawing of "file", then three text lines.
raster::BezPath path_file_text();
raster::BezPath path_link();
raster::BezPath path_font();
raster::BezPath path_grid();
raster::BezPath path_rows();
raster::BezPath path_table();
raster::BezPath path_columns();
raster::BezPath path_globe();
raster::BezPath path_mountain();
raster::BezPath path_leaf();
raster::BezPath path_user();
raster::BezPath path_droplet();
raster::BezPath path_clock();
raster::BezPath path_power();
raster::BezPath path_mail();
raster::BezPath path_keyboard();
raster::BezPath path_palette();
raster::BezPath path_lock();
raster::BezPath path_key();
raster::BezPath path_monitor();
raster::BezPath path_sparkle();
raster::BezPath path_mic();
raster::BezPath path_mouse();
raster::BezPath path_cloud();
raster::BezPath path_moon();
raster::BezPath path_refresh();
raster::BezPath path_puzzle();
raster::BezPath path_copy();

// Editing tools.
raster::BezPath path_move();
raster::BezPath path_eyedropper();
raster::BezPath path_marquee();
raster::BezPath path_bucket();
raster::BezPath path_brush();
raster::BezPath path_eraser();
raster::BezPath path_gradient();
raster::BezPath path_wand();
raster::BezPath path_lasso();
raster::BezPath path_polygon();
raster::BezPath path_type();
raster::BezPath path_stamp();
raster::BezPath path_bandage();
raster::BezPath path_pen();

// Layer, selection, clipboard and crop commands.
raster::BezPath path_layers();
// The drawing of "marquee", then a check mark.
raster::BezPath path_select_all();
raster::BezPath path_expand();
raster::BezPath path_contract();
raster::BezPath path_scissors();
raster::BezPath path_paste();
raster::BezPath path_duplicate();
raster::BezPath path_crop();
raster::BezPath path_trim();
raster::BezPath path_mask();
raster::BezPath path_invert();
raster::BezPath path_mirror(Axis axis);

// Shapes.
raster::BezPath path_square();
raster::BezPath path_circulo();
raster::BezPath path_rounded_square();
raster::BezPath path_star();
raster::BezPath path_hexagon();
raster::BezPath path_line();

// Image adjustments.
raster::BezPath path_flatten();
raster::BezPath path_rotate(Turn turn);
raster::BezPath path_shadow();
raster::BezPath path_brightness();
raster::BezPath path_contrast();
raster::BezPath path_color_wheel();
raster::BezPath path_blur();
raster::BezPath path_levels();
raster::BezPath path_curve();
raster::BezPath path_segment();
raster::BezPath path_heart();
raster::BezPath path_upscale();

}  // namespace vossmer::icons
