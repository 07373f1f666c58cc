#pragma once
// Measuring text with fixed defaults, and the self-contained text block the
// block functions lay out.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <vossmer-text/layout.hpp>
#include <vossmer-text/style.hpp>

namespace vossmer::text {

class Typesetter;

// One block of plain text; `text` is borrowed.
struct TextBlock {
    std::optional<std::string> family;
    std::optional<float> max_width;
    std::string_view text;
    RunBrush color;
    double x = 0.0;  // where the layout's top-left corner goes
    double y = 0.0;
    float font_size = 14.0f;
    float line_height = 1.2f;
    bool italic = false;
    TextAlignment alignment = TextAlignment::Start;
};

// Width of the text on one line (trailing white space excluded), measured by
// this thread's own typesetter, created on first use. 0 for an empty text,
// without creating the typesetter. Not re-entrant on one thread.
float text_width(std::string_view text, float font_size);
// The same with the given typesetter.
float text_width_with(Typesetter& ts, std::string_view text, float font_size);
// (width, height) of the block's layout.
std::pair<float, float> measure(Typesetter& ts, const TextBlock& block);
// The block's plain layout (shares the typesetter's cache).
Layout layout_block(Typesetter& ts, const TextBlock& block);

// Whether this thread has created its measuring typesetter yet.
bool measuring_typesetter_exists();

}  // namespace vossmer::text
